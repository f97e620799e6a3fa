#pragma once
// Communication speed test of the command tester: one request sent over and over with the packet
// gap off, counting the exchanges whose reply has the expected length; optional text report.
#include "devicelib/QMR8642K_32.h"
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

// What a run needs, taken from the dialog and the port object when the test starts.
struct SSpeedTestRun {
  int32_t hDevice = -1;
  int nTimeout = 200;
  bool bGapOn = false;  // the port's packet gap before the test, restored after it
  int nGapMs = 0;
  QByteArray request;   // the frame as sent (CRC included)
  QString strRequestText;  // as typed, upper-cased
  bool bRecord = false;
  QString strFolder;    // where the report goes
};

// The run's connections to the outside; empty members take the real clock, library and nothing.
struct SSpeedTestHooks {
  std::function<uint32_t()> tickMs;
  std::function<QDateTime()> localTime;
  std::function<int32_t(int32_t h, int32_t enable, int32_t gapMs)> enableGap;
  std::function<void(WPARAM code, LPARAM l)> postState;  // tester state codes 0, 6, 1
  std::function<void(const QString&)> showStatistics;
  std::function<void(const QString&)> message;
};

struct SSpeedTestResult {
  uint32_t nMatches = 0;
  uint32_t nElapsedMs = 0;
  QString strStatistics;
  QString strReportPath;  // empty without record mode
  bool bReportFailed = false;  // record mode: the report could not be opened or written (the user was told)
};

// Runs until running is cleared or an exchange fails.
SSpeedTestResult RunSpeedTest(const SSpeedTestRun& run, const std::atomic<int>& running,
                              const SSpeedTestHooks& hooks);

// "统计：\n通信速度..."; an elapsed time of 0 gives the rate 0.
QString SpeedStatisticsText(uint32_t matches, uint32_t elapsedMs);
// yyyyMMddhhmmss
QString SpeedTestTimeStamp(const QDateTime& t);
// Report path in folder; info null when the module did not tell its identity. Suffix bytes that
// are not letters or digits become '_' so the bus cannot shape the file name.
QString SpeedTestReportPath(const QString& folder, const _QMR8642K_DEVICE_INFO* info, const QDateTime& start);

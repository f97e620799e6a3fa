/*
 * Measures how many request and reply exchanges a port manages per second, and can log them to a
 * text file. RunSpeedTest does the work on the calling thread: it switches the packet gap off,
 * repeats the request until it is stopped or an exchange fails, then reports the statistics and
 * sets the gap again. The hooks stand between it and the clock, the gap call and the user
 * interface. The other functions make the report's name, lines and texts.
 */
#include "app/SpeedTest.h"

#include "app/CmdBuilders.h"
#include "platform/TextUtil.h"
#include "platform/Thread.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

enum : WPARAM { kStateSpeedStart = 0, kStateSpeedEnd = 1, kStateExchange = 6 };

// Only the low byte counts, so callers shift the byte they want into place. Ranges are compared
// directly, which keeps the result independent of the locale: 0x41 gives A, 0x2F gives an
// underscore.
QChar SafeSuffixChar(int byte) {
  const char c = char(byte & 0xFF);
  const bool safe = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return safe ? QChar::fromLatin1(c) : QLatin1Char('_');
}

// The report is a text file as the program's others are: CP936 with CRLF line ends.
QByteArray ReportLine(QByteArray text) { return text.replace("\n", "\r\n") + "\r\n"; }

// Opens the file anew for each call, and counts as failed if the open, a short write or the flush
// fails.
bool AppendToReport(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::Append)) return false;
  return f.write(bytes) == bytes.size() && f.flush();
}

// Said once when the report cannot be opened or a write to it fails: the user learns where it failed.
QString ReportFailureText(const QString& path) {
  return QStringLiteral("测试记录文件无法写入，请检查该文件夹是否可写：\n") + QDir::toNativeSeparators(path);
}

}  // namespace

QString SpeedStatisticsText(uint32_t matches, uint32_t elapsedMs) {
  // An elapsed time of 0 would divide by zero. The fraction is cut off, not rounded: 50 matches in
  // 1,500 ms are 33.3 per second and show as 33.
  const int rate = elapsedMs == 0 ? 0 : int(double(matches) / double(elapsedMs) * 1000.0);
  return QString::asprintf("统计：\n通信速度%d(次/秒)\n通信时间%0.2f秒\n通信总次数%lu次", rate,
                           double(elapsedMs) / 1000.0, static_cast<unsigned long>(matches));
}

QString SpeedTestTimeStamp(const QDateTime& t) {
  // Every field has a fixed width, so stamps sort by time as plain text: 5 March 2024, 07:08:09
  // gives 20240305070809.
  const QDate d = t.date();
  const QTime c = t.time();
  return QString::asprintf("%02d%02d%02d%02d%02d%02d", d.year(), d.month(), d.day(), c.hour(), c.minute(),
                           c.second());
}

QString SpeedTestReportPath(const QString& folder, const _QMR8642K_DEVICE_INFO* info, const QDateTime& start) {
  QString name;
  if (!info) {
    name = QStringLiteral("QMR8642K_SpeedTestReport_") + SpeedTestTimeStamp(start);
  } else {
    const uint32_t v = uint32_t(info->nFirmwareVersion);
    // The suffix goes in high byte first, then low byte. The version prints its three low hex
    // digits, so 0x0123 becomes V1.23.
    name = QString::asprintf("QMR-%02x", unsigned(info->nDeviceType)) + SafeSuffixChar(info->nModelSuffix >> 8) +
           SafeSuffixChar(info->nModelSuffix) + QString::asprintf("_V%x.%x%x", (v >> 8) & 0xF, (v >> 4) & 0xF, v & 0xF) +
           QStringLiteral("_SpeedTestReport_") + SpeedTestTimeStamp(start);
  }
  return folder + QLatin1Char('/') + name + QStringLiteral(".txt");
}

SSpeedTestResult RunSpeedTest(const SSpeedTestRun& run, const std::atomic<int>& running,
                              const SSpeedTestHooks& hooks) {
  const auto tick = [&] { return hooks.tickMs ? hooks.tickMs() : kiv::tickCountMs(); };
  const auto now = [&] { return hooks.localTime ? hooks.localTime() : QDateTime::currentDateTime(); };
  const auto gap = [&](int32_t on, int32_t ms) {
    return hooks.enableGap ? hooks.enableGap(run.hDevice, on, ms) : QMR8642K_EnablePacketsGap(run.hDevice, on, ms);
  };
  const auto post = [&](WPARAM code, LPARAM l) {
    if (hooks.postState) hooks.postState(code, l);
  };

  SSpeedTestResult result;
  // Taken before the report is opened, so the measured time includes opening and writing it, and
  // the rate in record mode does too.
  const uint32_t startTick = tick();
  post(kStateSpeedStart, 0);
  gap(0, 0);

  QFile report;
  if (run.bRecord) {
    const QDateTime start = now();
    _QMR8642K_DEVICE_INFO info{};
    // The first byte of the request is used as the module address; an empty request asks address
    // 0.
    const int address = run.request.isEmpty() ? 0 : uint8_t(run.request[0]);
    const bool known = QMR8642K_GetDeviceInfo(run.hDevice, address, &info) != 0;
    result.strReportPath = SpeedTestReportPath(run.strFolder, known ? &info : nullptr, start);
    report.setFileName(result.strReportPath);
    if (!report.open(QIODevice::Append)) {
      // Told at once: the test still measures, and the user knows nothing is recorded.
      report.setFileName(QString());
      result.bReportFailed = true;
      if (hooks.message) hooks.message(ReportFailureText(result.strReportPath));
    }
  }

  const int expected = ExpectedReplyLength(reinterpret_cast<const uint8_t*>(run.request.constData()),
                                           int(run.request.size()));
  const QByteArray requestText = kiv::WideToOem(run.strRequestText);
  uint8_t reply[kFrameBufferSize];
  char replyText[3 * kFrameBufferSize + 1];
  // The flag is read before each exchange, so clearing it lets a running exchange finish or time
  // out first. k counts every pass, including those that are not matches.
  for (LPARAM k = 0; running.load(); ++k) {
    post(kStateExchange, k);
    const QDateTime sent = now();
    // Set again on each pass, because the call receives it by address and may change it.
    int32_t length = std::min(expected, kFrameBufferSize);
    const int32_t got = QMR8642K_WriteReadChar(run.hDevice, reinterpret_cast<const uint8_t*>(run.request.constData()),
                                               int32_t(run.request.size()), reply, &length, run.nTimeout);
    if (got <= 0) {
      if (hooks.message) hooks.message(QStringLiteral("通信失败，退出测试，请排除问题"));
      break;
    }
    // A reply of another length is neither counted nor recorded, but unlike a failed exchange it
    // does not end the test.
    if (got != expected) continue;
    ++result.nMatches;
    if (report.isOpen()) {
      const QByteArray sentLine = ReportLine(SpeedTestTimeStamp(sent).toLatin1() + ":S:" + requestText);
      kiv::BytesToHexText(got, reply, replyText);
      const QByteArray replyLine =
          ReportLine(SpeedTestTimeStamp(now()).toLatin1() + ":R:" + QByteArray(replyText, 3 * got));
      if (report.write(sentLine) != sentLine.size() || report.write(replyLine) != replyLine.size() ||
          !report.flush())
        result.bReportFailed = true;
    }
  }
  // Closed before AppendToReport opens the same file again for the statistics.
  report.close();

  // Unsigned subtraction stays right when the tick counter wraps once during the run: from
  // 0xFFFFFF00 to 0x100 is 512 ms.
  result.nElapsedMs = tick() - startTick;
  result.strStatistics = SpeedStatisticsText(result.nMatches, result.nElapsedMs);
  if (hooks.showStatistics) hooks.showStatistics(result.strStatistics);
  if (run.bRecord && !report.fileName().isEmpty()) {
    // A write that failed on the way (full or lost medium): the report is incomplete, and said so.
    if (!AppendToReport(result.strReportPath, ReportLine(kiv::WideToOem(result.strStatistics))))
      result.bReportFailed = true;
    if (result.bReportFailed && hooks.message) hooks.message(ReportFailureText(result.strReportPath));
  }
  post(kStateSpeedEnd, 0);
  // Sets the gap the caller recorded in run. A failed exchange leaves the loop by break, not by
  // return, so this is reached in that case as well.
  gap(run.bGapOn ? 1 : 0, run.nGapMs);
  return result;
}

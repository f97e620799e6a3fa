#pragma once
// "手动发送命令": type a Modbus RTU frame as hex text, send it once or at an interval on the selected
// port or on a port the dialog opens itself, see the replies; command builders and a speed test.
#include "core/LineSettings.h"
#include "app/SpeedTest.h"
#include "platform/Event.h"
#include "platform/Messages.h"
#include "platform/WinTypes.h"

#include <QDialog>

#include <atomic>
#include <functional>

class CMakeCmdByAddr;
class CMakeCmdByDeviceType;
class CQMR8642K_RS485;
class CRS485Doc;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
namespace kiv {
class WorkerThread;
}

class CSelfCmdTest : public QDialog, public kiv::MessageTarget, public kiv::LineSettings {
  Q_OBJECT
 public:
  enum {
    IDD = 235,
    IDC_OPEN = 1357,
    IDC_CLOSE = 1358,
    IDC_SEND_TEXT = 1349,
    IDC_HEX_SEND = 1351,
    IDC_ADD_CRC = 1583,
    IDC_TIMED = 1398,
    IDC_INTERVAL = 1575,
    IDC_SEND_HISTORY = 1354,
    IDC_RECV_HISTORY = 1355,
    IDC_CLEAR_SEND = 1353,
    IDC_CLEAR_RECV = 1352,
    IDC_FUNCTION = 1344,
    IDC_FUNCTION_HELP = 1356,
    IDC_BUILDER_TAB = 2540,
    IDC_COMMAND = 1360,
    IDC_MAKE = 2196,
    IDC_COPY_TO_SEND = 2197,
    IDC_SOURCE_SEND_BOX = 2599,
    IDC_SOURCE_COMMAND_BOX = 2598,
    IDC_SPEED_TEST = 2198,
    IDC_SPEED_RECORD = 2200,
    IDC_SPEED_STOP = 2199,
    IDC_SPEED_PROGRESS = 2625,
    IDC_SPEED_STATISTICS = 2626,
  };
  // WM_TESTER_STATE codes.
  enum { kSpeedStart = 0, kSpeedEnd = 1, kSendStart = 2, kSendEnd = 3, kTimedStart = 4, kTimedEnd = 5, kExchange = 6 };
  static constexpr int kMaxTextLength = 255;
  static constexpr int kHistoryLimit = 10000;

  explicit CSelfCmdTest(QWidget* parent = nullptr);
  ~CSelfCmdTest() override;

  void OnInitDialog();
  void OnBnClickedOpen();
  void OnBnClickedClose();
  void SendFrame();
  void OnBnClickedTimed();
  // mode 0 timed sending, 1 speed test, 2 speed test with report; 1 when a worker was started.
  int StartWorker(int mode);
  void StopWorker();
  void OnSelchangeDataBits();
  void OnSelchangeStopBits();
  void OnSelchangeFunction();
  void OnBnClickedMake();
  void OnBnClickedCopyToSend();
  void OnBnClickedSpeedStop();
  // Close box: stops the worker, does what "关闭" does, ends the dialog.
  void OnClose();
  // Stops the worker and closes a port the dialog opened that has no module; runs once.
  void DestroyWindow();

  LRESULT onMessage(unsigned msg, WPARAM w, LPARAM l) override;

  CQMR8642K_RS485* Port() const { return m_pPort; }
  bool IsSharedPort() const { return m_bSharedPort; }
  bool WorkerRunning() const;

  // Test seams for the speed test: clock, local time and packet-gap call.
  SSpeedTestHooks m_SpeedHooks;
  SSpeedTestResult m_LastSpeedResult;  // written by the worker, read after it ended

 protected:
  void done(int result) override;
  void accept() override {}  // Enter does nothing
  void closeEvent(QCloseEvent* event) override;

 private:
  void EnablePortBoxes(bool enable);
  void OnTesterState(WPARAM code, LPARAM l);
  bool PrepareSpeedRequest(SSpeedTestRun* run);
  unsigned TimedSendThreadProc();
  void AppendHistory(const QString& sent, const QString& received);
  void Log(const QString& message);
  void BuildControls();

  CRS485Doc* m_pDoc = nullptr;
  CQMR8642K_RS485* m_pPort = nullptr;
  bool m_bSharedPort = false;
  bool m_bOwnPort = false;  // the dialog opened (or took over) a port without modules
  int m_nCmdSource = 0;
  std::atomic<int> m_bTimedSend{0};
  std::atomic<int> m_bSpeedTest{0};
  kiv::WorkerThread* m_pThread = nullptr;
  kiv::Event m_WakeEvent{false, false};
  int m_nInterval = 1000;
  bool m_bRecord = false;
  SSpeedTestRun m_SpeedRun;
  bool m_bDestroyed = false;

  CMakeCmdByDeviceType* m_pPageByType = nullptr;
  CMakeCmdByAddr* m_pPageByAddr = nullptr;
  QTabWidget* m_pTab = nullptr;
  QPlainTextEdit* m_pSendHistory = nullptr;
  QPlainTextEdit* m_pRecvHistory = nullptr;
  QPlainTextEdit* m_pHelp = nullptr;
  QProgressBar* m_pProgress = nullptr;
  QLabel* m_pStatistics = nullptr;
};

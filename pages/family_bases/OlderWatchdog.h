#pragma once
// The host side of a first-series module's software watchdog, shared by the DI/DO pages and the
// analog output pages: the watchdog group, the heartbeat timer, start and stop with the status poll
// timer, reset, status read, and the watchdog off when the page goes. What differs between pages
// (control numbers, texts, checks) is the Setup.
// A status poll tick hands its reads to an armed page worker and shows the result when it arrives;
// the next tick polls only after that (the tick guard). A heartbeat tick hands its call to another
// armed worker the same way, so a silent module never holds the window.

#include "pages/base/PageWorker.h"
#include "pages/base/ReadInterval.h"
#include "pages/base/ReadValue.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class CBaseDlgClass;
class QGridLayout;
class QGroupBox;
class QWidget;
namespace kiv {
class TimerHost;
}

namespace kiv {

// Texts of the application's string table entries 57346 and 57347.
inline constexpr char kWatchdogOverflowText[] =
    "看门狗溢出,模块将被设置为安全值.所有的输出命令将被忽略.您必须复位看门狗后才能进行操作!";
inline constexpr char kHostLostText[] = "主机掉线,模块进入安全模式;所有的输出命令将被忽略.直到看门狗被复位!";
inline constexpr unsigned kStatusPollMs = 1000;
inline constexpr int kResetStatusReads = 10;  // status reads after a reset, up to the first that answers
inline constexpr int kMaxTripOutputs = 16;    // outputs a poll re-reads after a trip

// The numbered controls of a watchdog group; readStatus 0: the group has no read-status button.
struct WatchdogControls {
  int heartbeatMs, hostIsOk, timeoutMs, startStop, reset, readStatus, status;
};

// The group's captions.
struct WatchdogTexts {
  const char* group = "软件看门狗";
  const char* heartbeatLabel = "间隔时间";
  const char* hostIsOk = "发送Host is OK";
  const char* statusNote = "0:OK, \n1:Host is down";
};

class OlderWatchdog {
 public:
  struct Setup {
    unsigned heartbeatTimer;
    unsigned statusTimer;
    // Worker thread, when a poll found the module tripped: the outputs it switched to (nonzero =
    // read); null: no outputs are read.
    std::function<int(uint8_t*)> readOutputs = {};
    // The heartbeat call (nonzero = done); null: QMR8642K_HostIsOK.
    std::function<int(int32_t handle, int address)> heartbeat = {};
    bool pollShowsEveryStatus = false;  // a poll shows "0" for every status but 1
    bool statusTimerPolls = true;       // false: no status timer; the page polls the status itself
    int timeoutDivisor = 100;           // the typed time-out over this is sent (1: as typed)
    const char* timeoutUnit = "mS";
    bool timeoutWriteChecked = true;    // a failed time-out write is logged and the start ends there
    bool timeoutRangeChecked = false;   // a typed time-out that is no number or past what one register
                                        // holds (0..65535 times the divisor) is refused
    bool resetReadsStatus = true;       // false: a reset shows "0" whatever the module says
    bool timeoutRead = false;           // the page reads the module's time-out: the edit is empty until
                                        // then (else it starts at "5000")
    WatchdogTexts texts = {};
    WatchdogControls controls = {};
  };

  OlderWatchdog(CBaseDlgClass& page, kiv::TimerHost& timers, Setup setup);
  OlderWatchdog(const OlderWatchdog&) = delete;
  OlderWatchdog& operator=(const OlderWatchdog&) = delete;

  // The group with its controls in grid rows 0..3; a page adds its own rows below.
  QGroupBox* CreateGroup(QWidget* parent, int numberWidth);
  QGridLayout* Grid() const { return m_pGrid; }
  // Status read at initialisation; false when it failed (the page logs its own text).
  bool ReadStatus();
  // Interval "1000", time-out "5000" and the status by the status rule.
  void ShowDefaults();

  void OnBnClickedHostIsOk();
  // The heartbeat as its page's acquisition: the box switches it on and off, the period is its
  // edit's integer (0: the platform's shortest period) on the heartbeat timer; a text that is no
  // integer gets the box and the period in force stays (at first the 1000 ms shown).
  kiv::SAcquisition HeartbeatAcquisition() const;
  void OnBnClickedStartWatchdog();
  void OnBnClickedResetWatchdog();
  void OnBnClickedReadWatchdogStatus();
  // Reset, then up to ten status reads; false when the reset failed.
  bool ResetWatchdog();
  // Heartbeat and status poll ticks; false for another timer.
  bool OnTimer(unsigned id);
  // Before the window goes: the timers and the poll end, the module's watchdog is switched off.
  void SwitchOff();

  int32_t Status() const { return m_Status.ValueOr(0); }
  // A status the page read itself.
  void SetStatus(int32_t status) { m_Status = kiv::ReadOf(status); }
  // A status read by the page (or not), kept and shown by the status rule (not read: empty).
  void ShowStatus(const kiv::ReadValue<int32_t>& status) {
    m_Status = status;
    ShowStatus();
  }
  bool StatusRead() const { return m_Status.IsRead(); }
  // A page that reads the module's time-out tells it here (nullopt: its read failed); a refused
  // time-out write then puts the edit back on it (empty when not known).
  void HoldTimeout(std::optional<QString> text) { m_TimeoutHeld = kiv::ReadText::FromOptional(std::move(text)); }
  // The time-out the module holds, read or written (a page that reads it).
  bool TimeoutHeld() const { return m_TimeoutHeld && m_TimeoutHeld->IsRead(); }
  void SetStatusText(const QString& text);
  bool Running() const;  // started from this page and not stopped
  bool Tripped() const { return m_Status.ValueOr(0) == 1; }
  bool StatusPollPending() const { return !m_bStatusGuard; }
  bool HeartbeatPending() const { return !m_bHeartbeatGuard; }
  // "0"/"1" of a watchdog status: 0 and 2 are OK, anything else shows as tripped.
  static QString StatusText(int32_t status);
  const QString& OverflowText() const { return m_strOverflow; }
  const QString& HostLostText() const { return m_strHostLost; }

  std::function<void(const uint8_t* states)> onTripOutputs;  // UI thread: outputs a poll re-read
  std::function<void()> afterStopped;                        // after the module's watchdog was closed
  std::function<void()> afterStarted;                        // after the module's watchdog was enabled

 private:
  struct StatusJob {  // taken on the UI thread at the tick
    int32_t hDevice;
    int address;
    std::function<int(uint8_t*)> readOutputs;
  };
  struct StatusPoll {
    kiv::ReadValue<int32_t> status;
    kiv::ReadValue<std::array<uint8_t, kMaxTripOutputs>> states;  // the outputs after a trip
  };
  struct HeartbeatJob {  // taken on the UI thread at the tick
    int32_t hDevice;
    int address;
    std::function<int(int32_t handle, int address)> heartbeat;
  };
  static StatusPoll PollStatus(const StatusJob& job, kiv::WorkerCycle& cycle);
  static bool Beat(const HeartbeatJob& job, kiv::WorkerCycle& cycle);
  void OnStatusPolled(const StatusPoll& poll);
  // The status as last read, or an empty field when it was not.
  void ShowStatus();
  void Heartbeat();
  void StartWatchdog();
  void StopWatchdog();

  CBaseDlgClass& m_Page;
  kiv::TimerHost& m_Timers;
  Setup m_Setup;
  QGridLayout* m_pGrid = nullptr;
  kiv::ReadValue<int32_t> m_Status;  // the status last read: not read while its read fails
  // The time-out the module holds as the edit shows it, once a page that reads it told it.
  std::optional<kiv::ReadText> m_TimeoutHeld;
  static constexpr int kFirstHeartbeatMs = 1000;  // the period shown at opening
  int m_nHeartbeatMs = kFirstHeartbeatMs;
  int m_bHeartbeatGuard = 1;
  int m_bStatusGuard = 1;
  QString m_strOverflow;  // string table 57346
  QString m_strHostLost;  // string table 57347
  kiv::PageWorker<StatusJob, StatusPoll> m_StatusPoller;
  kiv::PageWorker<HeartbeatJob, bool> m_Heartbeat;
};

}  // namespace kiv

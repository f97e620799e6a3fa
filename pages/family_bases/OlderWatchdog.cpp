/*
 * Runs a module's software watchdog from a page: builds its controls, sends heartbeats, starts,
 * stops and resets the watchdog, and shows its status. Button handlers call the module directly,
 * while timer ticks copy the handle and address into a job for a worker whose result comes back
 * through a callback. Each of the two tick paths has a guard flag that is 0 while a request is
 * under way, so a slow module loses ticks instead of piling up requests. The last status read is
 * kept in m_Status, which polls, resets and manual reads all replace. SwitchOff must run before
 * the page goes.
 */
#include "pages/family_bases/OlderWatchdog.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/Timers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstdint>

namespace kiv {

namespace form = kiv::form;

namespace {
const char* const kStartWatchdogText = "启动看门狗";
const char* const kStopWatchdogText = "停止看门狗";
}  // namespace

OlderWatchdog::OlderWatchdog(CBaseDlgClass& page, kiv::TimerHost& timers, Setup setup)
    : m_Page(page),
      m_Timers(timers),
      m_Setup(std::move(setup)),
      m_strOverflow(QString::fromUtf8(kWatchdogOverflowText).left(200)),
      m_strHostLost(QString::fromUtf8(kHostLostText).left(200)),
      m_StatusPoller(&page, kiv::WorkerMode::Armed, &OlderWatchdog::PollStatus),
      m_Heartbeat(&page, kiv::WorkerMode::Armed, &OlderWatchdog::Beat) {
  m_StatusPoller.onResult([this](const StatusPoll& poll) { OnStatusPolled(poll); });
  m_Heartbeat.setFailurePause(0);  // the tick paces the beats
  // Reopens the guard whether the beat succeeded or failed; otherwise one failed beat would end
  // the heartbeat.
  m_Heartbeat.onRow([this](bool) { m_bHeartbeatGuard = 1; });
}

QGroupBox* OlderWatchdog::CreateGroup(QWidget* parent, int numberWidth) {
  const WatchdogControls& c = m_Setup.controls;
  const WatchdogTexts& t = m_Setup.texts;
  auto* watchdog = new QGroupBox(QString::fromUtf8(t.group), parent);
  // Kept so that Grid() can hand it to the page for more rows; null until this call.
  auto* wg = m_pGrid = new QGridLayout(watchdog);
  auto number = [&](int id, const char* text) {
    return form::edit(id, watchdog, numberWidth, Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(text));
  };
  auto unit = [&](const char* text) { return new QLabel(QString::fromUtf8(text), watchdog); };
  form::labelledRow(wg, 0, QString::fromUtf8(t.heartbeatLabel),
                    {number(c.heartbeatMs, "1000"), unit("mS"),
                     kiv::makeControl<QCheckBox>(c.hostIsOk, QString::fromUtf8(t.hostIsOk), watchdog)});
  form::labelledRow(wg, 1, QStringLiteral("超时时间"),
                    {number(c.timeoutMs, m_Setup.timeoutRead ? "" : "5000"), unit(m_Setup.timeoutUnit),
                     kiv::makeControl<form::Toggle>(c.startStop, QString::fromUtf8(kStartWatchdogText),
                                                    QString::fromUtf8(kStopWatchdogText), watchdog)});
  wg->addWidget(form::button(c.reset, QStringLiteral("复位看门狗"), watchdog), 2, 3);
  if (c.readStatus) wg->addWidget(form::button(c.readStatus, QStringLiteral("读看门狗状态"), watchdog), 3, 3);
  // Status field and its note span rows 2 and 3, beside the reset and read buttons.
  wg->addWidget(form::valueEdit(c.status, watchdog, numberWidth, Qt::AlignCenter), 2, 1, 2, 1, Qt::AlignVCenter);
  wg->addWidget(new QLabel(QString::fromUtf8(t.statusNote), watchdog), 2, 0, 2, 1);

  QWidget* page = &m_Page;
  kiv::onClicked(page, c.hostIsOk, [this] { OnBnClickedHostIsOk(); });
  kiv::onClicked(page, c.startStop, [this] { OnBnClickedStartWatchdog(); });
  kiv::onClicked(page, c.reset, [this] { OnBnClickedResetWatchdog(); });
  if (c.readStatus) kiv::onClicked(page, c.readStatus, [this] { OnBnClickedReadWatchdogStatus(); });
  return watchdog;
}

// A failure leaves the earlier m_Status in place, so callers that must not show an old value clear
// it themselves.
bool OlderWatchdog::ReadStatus() {
  int32_t status = 0;
  if (QMR8642K_GetWatchdogStatus(m_Page.Handle(), m_Page.m_nAddress, &status) == 0) return false;
  SetStatus(status);
  return true;
}

// Overwrites both edits, so a page showing the module's own time-out has to fill it in after this
// call. The heartbeat period in force is not touched.
void OlderWatchdog::ShowDefaults() {
  kiv::setItemText(&m_Page, m_Setup.controls.heartbeatMs, QStringLiteral("1000"));
  kiv::setItemText(&m_Page, m_Setup.controls.timeoutMs, QStringLiteral("5000"));
  ShowStatus();
}

void OlderWatchdog::ShowStatus() { kiv::ShowRead(&m_Page, m_Setup.controls.status, m_Status.Map(StatusText)); }

void OlderWatchdog::SetStatusText(const QString& text) { kiv::setItemText(&m_Page, m_Setup.controls.status, text); }

QString OlderWatchdog::StatusText(int32_t status) {
  return status == 0 || status == 2 ? QStringLiteral("0") : QStringLiteral("1");
}

// ---- heartbeat ----

void OlderWatchdog::OnBnClickedHostIsOk() {
  if (kiv::isChecked(&m_Page, m_Setup.controls.hostIsOk) == kiv::BST_CHECKED) {
    // A text that is no integer gets the box; the period in force stays.
    m_nHeartbeatMs = m_Page.TakeInterval(m_Setup.controls.heartbeatMs, HeartbeatAcquisition().rule, m_nHeartbeatMs);
    // The text is read only at this click; locking the edit prevents a later change that would not
    // reach the running timer.
    kiv::enableItem(&m_Page, m_Setup.controls.heartbeatMs, false);
    // A negative period would turn into a huge unsigned one, so -5 becomes 0.
    m_Timers.SetTimer(m_Setup.heartbeatTimer, unsigned(std::max(0, m_nHeartbeatMs)));  // 0: the platform's shortest period
  } else {
    kiv::enableItem(&m_Page, m_Setup.controls.heartbeatMs, true);
    m_Timers.KillTimer(m_Setup.heartbeatTimer);
  }
}

// One check box is both start and stop control. The click handler takes its interval rule from
// here too, so both read the edit alike.
kiv::SAcquisition OlderWatchdog::HeartbeatAcquisition() const {
  const WatchdogControls& c = m_Setup.controls;
  return {.host = &m_Page, .edit = c.heartbeatMs, .start = c.hostIsOk, .stop = c.hostIsOk,
          .rule = {kiv::IntervalText::BoxKeeps, kFirstHeartbeatMs}, .timer = m_Setup.heartbeatTimer};
}

void OlderWatchdog::Heartbeat() {
  // A tick during a pending beat is dropped, not queued.
  if (!m_bHeartbeatGuard) return;
  m_bHeartbeatGuard = 0;  // until the worker has made the call
  m_Heartbeat.request(HeartbeatJob{m_Page.Handle(), m_Page.m_nAddress, m_Setup.heartbeat});
}

// Worker thread: one heartbeat; a failed one is a log row (a run of them one row), the next tick
// beats again.
bool OlderWatchdog::Beat(const HeartbeatJob& job, kiv::WorkerCycle& cycle) {
  // A page's own heartbeat call gets the module address; the default one takes the handle alone.
  const bool done = job.heartbeat ? job.heartbeat(job.hDevice, job.address) != 0 : QMR8642K_HostIsOK(job.hDevice) != 0;
  if (!done) cycle.fail(QStringLiteral("发送Host is OK失败"));
  return done;
}

// True means the timer belongs here, even if the tick did nothing because the port is closed or a
// request is pending.
bool OlderWatchdog::OnTimer(unsigned id) {
  if (id == m_Setup.heartbeatTimer) {
    if (m_Page.Port()) Heartbeat();
    return true;
  }
  if (id != m_Setup.statusTimer) return false;
  if (m_Page.Port() && m_bStatusGuard) {
    m_bStatusGuard = 0;  // until the poll's result is shown
    m_StatusPoller.request(StatusJob{m_Page.Handle(), m_Page.m_nAddress, m_Setup.readOutputs});
  }
  return true;
}

// ---- status poll ----

// Worker thread: the status read, and after a trip the outputs it switched to.
OlderWatchdog::StatusPoll OlderWatchdog::PollStatus(const StatusJob& job, kiv::WorkerCycle& cycle) {
  StatusPoll poll;
  int32_t status = 0;
  poll.status = kiv::FromCall(QMR8642K_GetWatchdogStatus(job.hDevice, job.address, &status), status);
  if (!poll.status) {
    cycle.fail(QStringLiteral("取得看门狗状态失败"));
    return poll;
  }
  if (status == 1 && job.readOutputs) {
    std::array<uint8_t, kMaxTripOutputs> states{};
    poll.states = kiv::FromCall(job.readOutputs(states.data()), states);
    // The poll still returns status 1 with the outputs unread, so the trip is reported even when
    // its outputs are unknown.
    if (!poll.states) cycle.fail(QStringLiteral("读取DO数字量输出失败"));
  }
  return poll;
}

void OlderWatchdog::OnStatusPolled(const StatusPoll& poll) {
  m_bStatusGuard = 1;
  // Stored before onTripOutputs runs, so that callback already finds Tripped() true.
  m_Status = poll.status;
  if (!m_Status) {
    ShowStatus();  // not read while its read fails
    return;
  }
  if (m_Status.Value() == 1) {
    if (poll.states && onTripOutputs) onTripOutputs(poll.states.Value().data());
    ShowStatus();
    // Logged at each poll that finds status 1, not only at the first.
    m_Page.Log(m_strHostLost);
  } else if (m_Setup.pollShowsEveryStatus) {
    // Status 3 gives "0" here, whereas ShowStatus would give "1".
    SetStatusText(QStringLiteral("0"));
  } else {
    ShowStatus();  // also after a run of failed polls: the field is the module's again
  }
}

// ---- start, stop, reset, status ----

void OlderWatchdog::OnBnClickedStartWatchdog() {
  if (!m_Page.Port()) return;
  if (Running())
    StopWatchdog();
  else
    StartWatchdog();
}

// The button's own state is the record of running; it changes only after the module accepted the
// enable or close call.
bool OlderWatchdog::Running() const { return form::toggleItem(&m_Page, m_Setup.controls.startStop)->isOn(); }

void OlderWatchdog::StartWatchdog() {
  const int32_t h = m_Page.Handle();
  const int address = m_Page.m_nAddress;
  // What the register holds in the typed unit, or the call's width only; a text that is no
  // number never sets the time-out.
  const int64_t divisor = m_Setup.timeoutDivisor;
  // With a divisor of 100 and one register holding up to 65535, the checked range is 0 to 6553500.
  const kiv::StoredRange range{0, m_Setup.timeoutRangeChecked ? int64_t(kiv::kOneRegister.max) * divisor : INT32_MAX};
  const std::optional<int64_t> typed = kiv::CheckStoredItem(&m_Page, m_Setup.controls.timeoutMs, range);
  if (!typed) return;
  // The register counts whole steps of the divisor: a time between two steps takes the next one
  // (the one below where the next is past what the edit takes), and the edit shows the time written.
  int64_t steps = (*typed + divisor - 1) / divisor;
  // With divisor 100, a typed 250 gives 3 steps, or 300. Without the range check, 2147483647
  // rounds up to 2147483700, past INT32_MAX, so one step less is sent: 2147483600.
  if (steps * divisor > range.max) --steps;
  const bool written = QMR8642K_SetWatchdogTimeoutVal(h, address, int32_t(steps)) != 0;
  // Where the write is not checked, a refused time-out does not stop the start, and the edit keeps
  // the typed text.
  if (!written && m_Setup.timeoutWriteChecked) {
    m_Page.Log(QStringLiteral("设置看门狗溢出时间失败"));
    if (m_TimeoutHeld) kiv::ShowRead(&m_Page, m_Setup.controls.timeoutMs, *m_TimeoutHeld);
    return;
  }
  if (written && steps * divisor != *typed)
    kiv::setItemText(&m_Page, m_Setup.controls.timeoutMs, QString::number(steps * divisor));
  // Taken after the edit was corrected, so a later refusal restores the rounded time. Pages that
  // never called HoldTimeout stay without a held value.
  if (written && m_TimeoutHeld) m_TimeoutHeld = kiv::ReadOf(kiv::itemText(&m_Page, m_Setup.controls.timeoutMs));
  // On refusal the button stays off and the edit open, but the time-out just written remains in
  // the module.
  if (!QMR8642K_EnableWatchdog(h, address)) {
    m_Page.Log(QStringLiteral("启动看门狗失败"));
    return;
  }
  kiv::enableItem(&m_Page, m_Setup.controls.timeoutMs, false);
  if (m_Setup.statusTimerPolls) m_Timers.SetTimer(m_Setup.statusTimer, kStatusPollMs);
  form::toggleItem(&m_Page, m_Setup.controls.startStop)->setOn(true);
  if (afterStarted) afterStarted();
}

void OlderWatchdog::StopWatchdog() {
  const int32_t h = m_Page.Handle();
  const int address = m_Page.m_nAddress;
  if (!QMR8642K_CloseWatchdog(h, address)) {
    m_Page.Log(QStringLiteral("停止看门狗失败"));  // still running: the status is polled on
    return;
  }
  if (m_Setup.statusTimerPolls) {
    // The timer ends before the worker, so no tick can request another poll in between.
    m_Timers.KillTimer(m_Setup.statusTimer);
    m_StatusPoller.stop();  // a poll under way is shown first
  }
  kiv::enableItem(&m_Page, m_Setup.controls.timeoutMs, true);
  // Running() is still true inside this callback, as the button is switched off last.
  if (afterStopped) afterStopped();
  // Changes the field only; m_Status keeps the last value read.
  SetStatusText(QStringLiteral("0"));
  form::toggleItem(&m_Page, m_Setup.controls.startStop)->setOn(false);
}

// True means the module took the reset, even if the status could not be read afterwards.
bool OlderWatchdog::ResetWatchdog() {
  if (!QMR8642K_ResetWatchdogStatus(m_Page.Handle(), m_Page.m_nAddress)) {
    m_Page.Log(QStringLiteral("复位看门狗失败"));  // the status shown stays the module's
    return false;
  }
  if (!m_Setup.resetReadsStatus) {
    ShowStatus(kiv::ReadOf(int32_t(0)));  // the reset taken: the module's status is OK
    return true;
  }
  bool read = false;
  // Ends at the first read that answers, whatever status it brings; only failed reads are
  // repeated.
  for (int i = 0; i < kResetStatusReads && !read; ++i) read = ReadStatus();
  if (!read) {
    m_Status = {};
    m_Page.Log(QStringLiteral("取得看门狗状态失败"));
  }
  ShowStatus();
  return true;
}

void OlderWatchdog::OnBnClickedResetWatchdog() {
  if (m_Page.Port()) ResetWatchdog();
}

void OlderWatchdog::OnBnClickedReadWatchdogStatus() {
  if (!m_Page.Port()) return;
  if (!ReadStatus()) {
    m_Status = {};
    m_Page.Log(QStringLiteral("取得看门狗状态失败"));
  }
  ShowStatus();
}

void OlderWatchdog::SwitchOff() {
  m_Timers.KillTimer(m_Setup.heartbeatTimer);
  m_Heartbeat.stop();
  // A beat cut off by the stop must not leave the guard closed.
  m_bHeartbeatGuard = 1;
  if (m_Setup.statusTimerPolls) m_Timers.KillTimer(m_Setup.statusTimer);
  m_StatusPoller.stop();
  // Sent whether or not this page started the watchdog; with no port open there is no call.
  if (m_Page.Port() && !QMR8642K_CloseWatchdog(m_Page.Handle(), m_Page.m_nAddress))
    m_Page.Log(QStringLiteral("停止看门狗失败"));
}

}  // namespace kiv

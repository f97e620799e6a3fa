#include "pages/later_series/CQMR3312.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ContinueAfter.h"
#include "pages/base/ReadForm.h"
#include "pages/family_bases/OlderWatchdog.h"
#include "pages/base/SafeTimeSetting.h"
#include "pages/later_series/Models.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {
namespace qmr3312 {

namespace form = kiv::form;
using kiv::later_series::kRelays3312;

namespace relay_ids {
constexpr int kCaption = 1463;
constexpr int kAutoRead = 1398;
constexpr int kStatus = 1016;
constexpr int kReset = 1014;
}  // namespace relay_ids

constexpr int kNumberWidth = 40;  // dialog units of the mask and number edits
constexpr kiv::SafeTimeRow kRelaySafeTime{.call = kiv::SafeTimeCall::Watchdog, .editWidth = kNumberWidth,
                                          .hint = "(禁用:0 使能范围:5~65535)", .hintAt = kiv::SafeTimeHint::Below};
constexpr int kResetStatusReads = 10;  // status reads after a reset, up to the first that answers
const char* const kTripped = "看门狗置位";
const char* const kRelayReadFailure = "读取DO数字量输出失败";

}  // namespace qmr3312
}  // namespace

// What the page reads at its start, shown together.
struct CQMR3312::Startup {
  Ask asked;
  kiv::ReadValue<int32_t> suffix, status, time;  // not read: failed or not asked
  kiv::dio::ModuleMasks masks;
  kiv::ReadValue<std::array<uint8_t, kRelays>> relays;
};

CQMR3312::CQMR3312(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_pVariant(&kiv::VariantOf(kiv::later_series::kVariants3312, 0)),
      m_Masks(*this, kRelays, qmr3312::kRelays3312.hexDigits, {.upperCase = false}),
      m_Outputs(*this, qmr3312::kRelays3312, m_Masks),
      m_FirstReads(this),
      m_Poller(this, kiv::WorkerMode::Paced, &CQMR3312::PollRelays),
      m_StatusReader(this, kiv::WorkerMode::Armed, &CQMR3312::PollStatus),
      m_ResetReader(this, kiv::WorkerMode::Once, &CQMR3312::ReadAfterReset) {
  m_FirstReads.setRunAcrossPasses(true);  // asked again after a silence: failing alike is no new row
  m_Poller.setPacing(kiv::Pacing::AfterEnd);
  m_Poller.setInterval(kPollMs);
  m_Poller.onRow([this](const RelayPoll& r) {
    ++m_nPolls;
    if (r.read) m_Outputs.Refresh(r.states.data(), false);  // the mask entries stay as typed
    else m_Outputs.Forget();
    if (!r.read) m_bAskAgain = true;
    else AskAgain();
  });
  m_StatusReader.setFailurePause(0);  // the tick paces the reads
  m_StatusReader.onRow([this](const StatusPoll& s) {
    ++m_nStatusReads;
    if (!s.read) return;  // the stored status stays, and so does what the edit shows
    m_WatchdogStatus = kiv::ReadOf(s.status);
    ShowStatus(s.status);
  });
  m_ResetReader.onRow([this](const StatusPoll& s) { ShowResetStatus(s); });
}

CQMR3312::~CQMR3312() = default;

// ---- layout ----

void CQMR3312::CreateControls(unsigned) {
  using namespace qmr3312;
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_pVariant->caption), relay_ids::kCaption);
  QGroupBox* outputs = m_Outputs.CreateGroup(outer, [this](int ch) { OnBnClickedRelay(ch); });

  auto* values = new QGroupBox(outer);  // safe and power-on values
  auto* valuesGrid = new QGridLayout(values);
  m_Masks.CreateRows(valuesGrid, 0, kNumberWidth);
  valuesGrid->addWidget(kiv::makeControl<QCheckBox>(relay_ids::kAutoRead, QStringLiteral("自动读取"), values), 2, 0, 1, 2);

  auto* right = new QVBoxLayout;
  right->addWidget(values);
  right->addWidget(CreateWatchdog(outer));
  right->addStretch(1);
  auto* columns = new QHBoxLayout(outer);
  columns->addWidget(outputs);
  columns->addLayout(right);
  columns->addStretch(1);

  kiv::onClicked(this, relay_ids::kAutoRead, [this] { OnBnClickedAutoRead(); });
  kiv::onClicked(this, kRelaySafeTime.buttonId, [this] { OnBnClickedSetSafeTime(); });
  kiv::onClicked(this, relay_ids::kReset, [this] { OnBnClickedResetWatchdog(); });
}

QWidget* CQMR3312::CreateWatchdog(QWidget* parent) {
  using namespace qmr3312;
  auto* watchdog = new QGroupBox(QStringLiteral("软件看门狗"), parent);
  auto* grid = new QGridLayout(watchdog);
  int next = 0;
  kiv::safeTimeRow(grid, 0, watchdog, kRelaySafeTime, &next);
  form::labelledRow(grid, next, QStringLiteral("状态"),
                    {form::valueEdit(relay_ids::kStatus, watchdog, kNumberWidth, Qt::AlignCenter), nullptr,
                     form::button(relay_ids::kReset, QStringLiteral("复位"), watchdog)});
  return watchdog;
}

// ---- start ----

bool CQMR3312::OnInitDialog() {
  // The dialog framework's own initialisation: no tooltips on this page.
  if (!FindPort()) return false;
  StartReads(Ask{}, true);
  return true;
}

void CQMR3312::StartReads(const Ask& ask, bool first) {
  const Job job = Snapshot();
  m_FirstReads.start([this, job, ask, first](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
    auto s = std::make_shared<Startup>(ReadAtStart(job, ask, cycle));
    return [this, s, first] { first ? ShowStartup(*s) : ShowStartupAgain(*s); };
  }, first);
}

CQMR3312::Ask CQMR3312::Missing() const {
  return {.identity = !m_Suffix, .status = !m_WatchdogStatus, .time = !m_SafeTime,
          .powerOn = !m_Masks.PowerOnKnown(), .safe = !m_Masks.SafeKnown(), .relays = !m_bEntriesShown};
}

void CQMR3312::AskAgain() {
  if (!m_bAskAgain || !m_bStarted || m_bClosing || m_FirstReads.isRunning()) return;
  m_bAskAgain = false;
  if (const Ask ask = Missing(); ask.any()) StartReads(ask, false);
}

CQMR3312::Job CQMR3312::Snapshot() const {
  return {Handle(), &DO(), m_nAddress, m_pVariant->registerAccess};
}

// Worker thread: the identity (which decides how the relays are read), the watchdog status, the
// safe-communication time, the power-on and safe values and the relays; each failed read of those
// asked for is the pass's failure (the relays' failures are the poll's).
CQMR3312::Startup CQMR3312::ReadAtStart(const Job& job, const Ask& ask, kiv::WorkerCycle& cycle) {
  using namespace qmr3312;
  Startup s;
  s.asked = ask;
  _QMR8642K_DEVICE_INFO info{};
  if (ask.identity && QMR8642K_GetDeviceInfo(job.hDevice, job.address, &info) != 0) s.suffix = kiv::ReadOf(int32_t(info.nModelSuffix));
  if (ask.identity && !s.suffix) cycle.fail(QStringLiteral("获取设备信息失败"));
  const bool registers =
      s.suffix ? kiv::VariantOf(kiv::later_series::kVariants3312, s.suffix.Value()).registerAccess : job.registerAccess;
  if (cycle.stopping()) return s;
  int32_t value = 0;
  if (ask.status) s.status = kiv::FromCall(QMR8642K_GetWatchdogStatus(job.hDevice, job.address, &value), value);
  if (ask.status && !s.status) cycle.fail(QStringLiteral("取得看门狗状态失败"));  // the status edit stays empty
  if (ask.time) s.time = kiv::FromCall(kiv::ReadSafeTime(job.hDevice, job.address, kRelaySafeTime, &value), value);
  if (ask.time && !s.time) cycle.fail(QStringLiteral("获取安全通信时间失败"));  // no time shown as read
  if (cycle.stopping()) return s;
  s.masks = kiv::dio::OutputMasks::ReadMasks(*job.dio, job.address, kRelays, ask.powerOn, ask.safe);
  if (s.masks.PowerOnFailed()) cycle.fail(QStringLiteral("获取上电值失败"));
  if (s.masks.SafeFailed()) cycle.fail(QStringLiteral("获取安全值失败"));
  std::array<uint8_t, kRelays> relays{};
  if (ask.relays)
    s.relays = kiv::FromCall(kiv::ReadRelays(job.hDevice, *job.dio, job.address, registers, relays.data(), kRelays), relays);
  return s;
}

// The variant of the identity read (none read: the first one's calls).
void CQMR3312::TakeIdentity(const Startup& s) {
  using namespace qmr3312;
  if (!s.suffix && m_Suffix) return;
  m_Suffix = m_Suffix.Refreshed(s.suffix);
  m_pVariant = &kiv::VariantOf(kiv::later_series::kVariants3312, m_Suffix.ValueOr(0));  // none read: the first one's
  m_strModel = QString::fromUtf8(m_pVariant->model);
  kiv::setItemText(this, relay_ids::kCaption, QString::fromUtf8(m_pVariant->caption));
}

void CQMR3312::ShowStartup(const Startup& s) {
  using namespace qmr3312;
  TakeIdentity(s);
  m_WatchdogStatus = s.status;
  m_SafeTime = s.time;
  if (m_SafeTime) kiv::ShowSafeTime(this, kRelaySafeTime, m_SafeTime.Value());
  if (m_SafeTime.ValueOr(0) != 0) StartStatusTimer();
  m_Masks.ShowModuleValues(s.masks);
  m_Outputs.Init(s.relays.IsRead(), s.relays.ValueOr({}).data());
  m_bEntriesShown = s.relays.IsRead();
  m_bTripLogged = Tripped();
  if (m_bTripLogged) Log(QString::fromUtf8(kTripped));
  kiv::ShowRead(this, relay_ids::kStatus, m_WatchdogStatus.Map(kiv::OlderWatchdog::StatusText));
  kiv::setCheck(this, relay_ids::kAutoRead, kiv::BST_CHECKED);
  StartPoll();
  m_bStarted = true;
  m_bAskAgain = Missing().any();
}

void CQMR3312::ShowStartupAgain(const Startup& s) {
  using namespace qmr3312;
  if (m_bClosing) return;
  const bool access = m_pVariant->registerAccess;
  TakeIdentity(s);
  if (s.status && !m_WatchdogStatus) {
    m_WatchdogStatus = s.status;
    ShowStatus(s.status.Value());
  }
  if (s.time && !m_SafeTime) {
    m_SafeTime = s.time;
    kiv::ShowSafeTime(this, kRelaySafeTime, s.time.Value());
    if (s.time.Value() != 0) StartStatusTimer();
  }
  m_Masks.ShowModuleValues(s.masks);
  if (s.relays) {
    m_Outputs.Refresh(s.relays.Value().data());  // the rows and both mask entries
    m_bEntriesShown = true;
  }
  // The relays are read as the variant the identity gave.
  if (access != m_pVariant->registerAccess && m_Poller.isRunning()) {
    m_Poller.stop();
    StartPoll();
  }
}

// ---- relays ----

void CQMR3312::OnBnClickedRelay(int ch) {
  using namespace qmr3312;
  bool written = false;
  m_Outputs.Toggle(ch, Tripped(), QString::fromUtf8(kTripped), [&](const uint8_t* states) {
    written = kiv::WriteRelays(Handle(), m_nAddress, m_pVariant->registerAccess, states, kRelays) != 0;
    return written ? 1 : 0;
  }, [this](uint8_t* states) {
    using namespace qmr3312;
    return kiv::ReadRelays(Handle(), DO(), m_nAddress, m_pVariant->registerAccess, states, kRelays);
  });
  if (!written) return;
  std::array<uint8_t, kRelays> states{};
  if (kiv::ReadRelays(Handle(), DO(), m_nAddress, m_pVariant->registerAccess, states.data(), kRelays))
    m_Outputs.Refresh(states.data());  // the rows and both mask entries
  else
    Log(QString::fromUtf8(kRelayReadFailure));
}

void CQMR3312::OnBnClickedAutoRead() {
  using namespace qmr3312;
  if (kiv::isChecked(this, relay_ids::kAutoRead) == kiv::BST_CHECKED)
    StartPoll();
  else
    m_Poller.stop();
}

void CQMR3312::StartPoll() {
  if (m_pPort && !m_bClosing) m_Poller.start(Snapshot());
}

// Worker thread: one read of the relays.
CQMR3312::RelayPoll CQMR3312::PollRelays(const Job& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3312;
  RelayPoll r;
  r.read = kiv::ReadRelays(job.hDevice, *job.dio, job.address, job.registerAccess, r.states.data(), kRelays) != 0;
  if (!r.read) cycle.fail(QString::fromUtf8(kRelayReadFailure));
  return r;
}

// ---- watchdog ----

void CQMR3312::OnBnClickedSetSafeTime() {
  using namespace qmr3312;
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, kRelaySafeTime, [this](const QString& text) { Log(text); }, m_SafeTime);
  if (w.outcome == kiv::SafeTimeWrite::Refused) return;  // nothing written, the polling as it was
  // Written or not, the time typed decides the status polling.
  m_SafeTime = w.held;
  if (w.value != 0) {
    StartStatusTimer();
    return;
  }
  StopStatusTimer();
  m_bStatusAfterOff = true;
  kiv::ContinueAfter(this, kStatusAfterOffMs, [this] {
    m_bStatusAfterOff = false;
    if (!m_bClosing) m_StatusReader.request(Snapshot());
  });
}

void CQMR3312::StartStatusTimer() {
  if (m_bWatchdogTimer) return;
  SetTimer(kStatusTimer, kStatusMs);
  m_bWatchdogTimer = true;
}

void CQMR3312::StopStatusTimer() {
  if (!m_bWatchdogTimer) return;
  KillTimer(kStatusTimer);
  m_bWatchdogTimer = false;
}

// A tick while the time is in force hands the status read to the worker; a read still under way
// skips the tick.
void CQMR3312::OnTimer(unsigned) {
  if (m_bWatchdogTimer && m_pPort && !m_bClosing) m_StatusReader.request(Snapshot());
}

// Worker thread: one status read.
CQMR3312::StatusPoll CQMR3312::PollStatus(const Job& job, kiv::WorkerCycle& cycle) {
  StatusPoll s;
  s.read = QMR8642K_GetWatchdogStatus(job.hDevice, job.address, &s.status) != 0;
  if (!s.read) cycle.fail(QStringLiteral("取得看门狗状态失败"));
  return s;
}

void CQMR3312::ShowStatus(int32_t status) {
  using namespace qmr3312;
  if (status == 0 || status == 2) {
    m_bTripLogged = false;
    kiv::setItemText(this, relay_ids::kStatus, QStringLiteral("0"));
  } else if (status == 1) {
    if (!m_bTripLogged) Log(QString::fromUtf8(kTripped));
    m_bTripLogged = true;
    kiv::setItemText(this, relay_ids::kStatus, QStringLiteral("1"));
  }
}

void CQMR3312::OnBnClickedResetWatchdog() {
  if (!QMR8642K_ResetWatchdogStatus(Handle(), m_nAddress)) {
    Log(QStringLiteral("复位看门狗失败"));
    return;
  }
  if (m_bClosing) return;
  m_bResetPending = true;
  m_ResetReader.start(Snapshot());
}

// Worker thread: the status after a reset, up to the first read that answers.
CQMR3312::StatusPoll CQMR3312::ReadAfterReset(const Job& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3312;
  StatusPoll s;
  for (int i = 0; i < kResetStatusReads && !s.read && !cycle.stopping(); ++i)
    s.read = QMR8642K_GetWatchdogStatus(job.hDevice, job.address, &s.status) != 0;
  return s;
}

void CQMR3312::ShowResetStatus(const StatusPoll& s) {
  using namespace qmr3312;
  m_bResetPending = false;
  if (!s.read) {
    Log(QStringLiteral("取得看门狗状态失败"));
    return;  // no answer: the stored status stays, and so does what the edit shows
  }
  m_WatchdogStatus = kiv::ReadOf(s.status);
  if (!Tripped()) m_bTripLogged = false;
  kiv::ShowRead(this, relay_ids::kStatus, m_WatchdogStatus.Map(kiv::OlderWatchdog::StatusText));
}

// ---- closing ----

void CQMR3312::OnClose() {
  // Every way out switches the module's watchdog off, whether or not a time was set.
  if (m_pPort) QMR8642K_CloseWatchdog(Handle(), m_nAddress);
  m_Poller.stop();
  StopStatusTimer();
}

void CQMR3312::closeEvent(QCloseEvent* event) {
  OnClose();
  CBaseDlgClass::closeEvent(event);
}

bool CQMR3312::DestroyWindow() {
  m_bClosing = true;
  OnClose();
  return CBaseDlgClass::DestroyWindow();
}

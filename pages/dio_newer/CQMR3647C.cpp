#include "pages/dio_newer/CQMR3647C.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/RecordedRow.h"
#include "pages/base/SafeCommSetting.h"
#include "pages/base/SafeTimeSetting.h"
#include "pages/dio_newer/CDealCommunication.h"
#include "pages/dio_newer/CQMR3647C_DI.h"
#include "pages/dio_newer/CQMR3647C_DO.h"
#include "pages/dio_newer/CQMR3647N.h"
#include "pages/dio_newer/NewerDOModels.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
namespace qmr3647c {

using namespace kiv::dio_newer;
namespace form = kiv::form;
namespace pageids = kiv::dio_newer::tabids;
constexpr int kDIKind = 4, kDOKind = 8;
constexpr kiv::SafeTimeRow kSafeTime{.call = kiv::SafeTimeCall::Watchdog, .editId = pageids::kSafeTime,
                                      .buttonId = 0, .caption = "时间", .hint = "范围:5~65535\n禁用:0"};
constexpr int kTabsMinWidth = 360, kTabsMinHeight = 230;
}  // namespace qmr3647c
}  // namespace

CQMR3647C::CQMR3647C(const kiv::pages::PageRow& row, int nComPort, int nAddress, const kiv::dio_newer::SDIDOTabModel& model)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model),
      m_pShared(std::make_shared<kiv::dio_newer::SDIDOShared>()),
      m_ReadBack(this, kiv::WorkerMode::Once, &CQMR3647C::ReadBack),
      m_Poller(this, kiv::WorkerMode::Paced, &CQMR3647C::PollStates) {
  using namespace qmr3647c;
  // No mode until one is read: the poller reads no channel value, the file gets no field.
  for (auto& m : m_pShared->diModes) m = -1;
  for (auto& m : m_pShared->doModes) m = -1;
  m_ReadBack.setRunAcrossPasses(true);  // a read asked again that fails alike is no new row
  m_SafeCommReads.SetOneOff(true);
  m_Poller.setInterval(kPollPeriodMs);
  m_Poller.setPacing(kiv::Pacing::AfterEnd);
  m_Poller.onRow([this](const PollResult& poll) { OnStatesPolled(poll); });
}

// ---- template ----

void CQMR3647C::CreateControls(unsigned) {
  using namespace qmr3647c;
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.caption), pageids::kCaption);
  auto* safe = new QGroupBox(QStringLiteral("安全通信"), outer);
  auto* grid = new QGridLayout(safe);
  auto* mode = kiv::makeControl<QComboBox>(pageids::kSafeMode, safe);
  for (const char* text : kSafeModeTexts) kiv::addComboItem(mode, QString::fromUtf8(text));
  // No mode until the module's is read (not 超时后复位).
  kiv::ShowRead(mode, kiv::ReadValue<int>());
  form::labelledRow(grid, 0, QStringLiteral("模式"), {static_cast<QWidget*>(mode)});
  grid->addWidget(mode, 0, 1, 1, 3);
  kiv::safeTimeRow(grid, 1, safe, kSafeTime);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(form::button(pageids::kSetSafe, QStringLiteral("设置"), safe));
  buttons->addWidget(form::button(pageids::kGetSafe, QStringLiteral("获取"), safe));
  grid->addLayout(buttons, 3, 0, 1, 4);

  m_pRecorderFrame = kiv::makeControl<QGroupBox>(pageids::kRecorderFrame, outer);
  new QVBoxLayout(m_pRecorderFrame);
  auto* top = new QHBoxLayout;
  top->addWidget(safe);
  top->addWidget(m_pRecorderFrame, 1);

  auto* autoRead = new QHBoxLayout;
  autoRead->addWidget(kiv::makeControl<QCheckBox>(pageids::kAutoRead, QStringLiteral("自动读取"), outer));
  autoRead->addWidget(new QLabel(QStringLiteral("*当勾选后，会循环获取状态"), outer));
  autoRead->addStretch(1);

  m_pTabs = kiv::makeControl<QTabWidget>(pageids::kTabs, outer);
  m_pTabs->setMinimumSize(kiv::dluX(font(), kTabsMinWidth), kiv::dluY(font(), kTabsMinHeight));
  auto* column = new QVBoxLayout(outer);
  column->addLayout(top);
  column->addLayout(autoRead);
  if (m_Model.note) column->addWidget(new QLabel(QString::fromUtf8(m_Model.note), outer));
  column->addWidget(m_pTabs, 1);

  kiv::onClicked(this, pageids::kSetSafe, [this] { OnBnClickedSetSafe(); });
  kiv::onClicked(this, pageids::kGetSafe, [this] { OnBnClickedGetSafe(); });
  kiv::onClicked(this, pageids::kAutoRead, [this] { OnBnClickedAutoRead(); });
}

// ---- initialisation ----

bool CQMR3647C::OnInitDialog() {
  using namespace qmr3647c;
  // No tooltips on this page. Without a port nothing is built and no worker ever starts.
  if (!FindPort()) {
    kiv::appMessageBox(this, QStringLiteral("无法获取设备信息"));
    return false;
  }
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 2, kDIKind | kDOKind);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, m_pRecorderFrame);
  m_pRecorderFrame->layout()->addWidget(m_pRecorder);
  m_pRecorder->show();

  m_pDITab = new CQMR3647C_DI(this, m_Model, *Row(), m_nComPort, m_nAddress);
  m_pDOTab = new CQMR3647C_DO(this, m_Model, *Row(), m_nComPort, m_nAddress);
  for (CBaseDlgClass* tab : {static_cast<CBaseDlgClass*>(m_pDITab), static_cast<CBaseDlgClass*>(m_pDOTab)})
    tab->SetContext(Context());
  m_pDITab->Create(m_Model.diTabTemplate, m_pTabs);
  m_pTabs->addTab(m_pDITab, QStringLiteral("DI"));
  m_pDOTab->Create(m_Model.doTabTemplate, m_pTabs);
  m_pTabs->addTab(m_pDOTab, QStringLiteral("DO"));
  m_pTabs->setCurrentIndex(0);
  connect(m_pDITab->ChannelTabs(), &QTabWidget::currentChanged, this, [this](int i) {
    if (i >= 0) m_pShared->diShown = i;
  });
  connect(m_pDOTab->ChannelTabs(), &QTabWidget::currentChanged, this, [this](int i) {
    if (i >= 0) m_pShared->doShown = i;
  });

  kiv::setCheck(this, pageids::kAutoRead, kiv::BST_CHECKED);
  StartReadBack(kAllParts);
  StartPoller();
  return true;
}

void CQMR3647C::StartReadBack(unsigned parts, bool again) {
  // The previous pass ends first: its end clears the run flag the new pass sets.
  if (m_ReadBack.isRunning()) m_ReadBack.finish();
  if (!m_pPort || Closing()) return;
  m_bReadBackAgain = again;
  m_pShared->readBackRunning = true;
  m_ReadBack.start({Handle(), m_nAddress, parts, this, m_pShared});
}

bool CQMR3647C::AskAgain() {
  if (!m_pPort || Closing() || m_ReadBack.isRunning() || m_pShared->readBackRunning) return false;
  if (!m_bWatchdogUnread && !m_bDIUnread && !m_bDOUnread) return false;
  // Only what is unread: a part read whole is not read again (its fields stay as the module gave them).
  StartReadBack((m_bWatchdogUnread ? kWatchdogPart : 0u) | (m_bDIUnread ? kDIPart : 0u) | (m_bDOUnread ? kDOPart : 0u),
                true);
  return true;
}

// Lost: a read of a read-back not asking again failed (asked once more when a poll answers). A
// read-back asking again does not ask again by itself: what it could not read waits for the polls
// to find the module gone and back, so a refused read is not asked each poll.
void CQMR3647C::NoteUnread(bool& unread, bool asked, bool read, bool failed) {
  if (!asked) return;
  unread = failed;
  if (!m_bReadBackAgain && (!read || failed)) m_bModuleLost = true;
}

void CQMR3647C::StartPoller() {
  if (!m_pPort || Closing()) return;
  m_Poller.start({Handle(), m_nAddress, m_pShared});
}

// ---- messages ----

LRESULT CQMR3647C::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  using namespace qmr3647c;
  const int ch = int(wParam);
  switch (msg) {
    case WM_PAGE_BUSY:
      return OnBusy(wParam);
    case WM_PAGE_SAVE_ROW:
      SaveRows();
      return 0;
    case WM_DI_SET_MODE: case WM_DI_SET_REVERSE: case WM_DI_SET_FILTER: case WM_DI_SET_LOW_WIDTH:
    case WM_DI_SET_HIGH_WIDTH: case WM_DI_SET_COUNT_INIT: case WM_DI_SET_COUNT_ENABLE: case WM_DI_CLEAR_COUNT:
    case WM_DI_CLEAR_OVERFLOW: case WM_DI_CLEAR_LATCH:
      OnDIRequest(msg, ch, uint32_t(lParam));
      return 0;
    case WM_DO_WRITE_STATE: case WM_DO_SET_MODE: case WM_DO_SET_DELAY_LOW_TO_HIGH: case WM_DO_SET_DELAY_HIGH_TO_LOW:
    case WM_DO_SET_LOW_WIDTH: case WM_DO_SET_HIGH_WIDTH: case WM_DO_SET_PULSE_COUNT: case WM_DO_SET_APPEND_COUNT:
    case WM_DO_STOP_PULSE: case WM_DO_CLEAR_APPEND_COUNT:
      OnDORequest(msg, ch, uint32_t(lParam));
      return 0;
    case WM_DI_APPLY_MODE:
      if (lParam) ApplyToAllInputs(*reinterpret_cast<const SDIApplyRecord*>(lParam));
      return 0;
    case WM_DO_APPLY_MODE:
      if (lParam) ApplyToAllOutputs(*reinterpret_cast<const SDOApplyRecord*>(lParam));
      return 0;
    case WM_DO_SET_SAFE_POWERON:
      if (wParam == 1 && lParam) OnSafePowerOn(reinterpret_cast<const int32_t*>(lParam));
      if (wParam == 0) OnSafePowerOn(nullptr);
      return 0;
    default:
      return CBaseDlgClass::onMessage(msg, wParam, lParam);
  }
}

// Guards nest (a request inside a read-back, a read-back started by a request): the wait cursor
// and the mouse are taken by the outermost and given back when it ends.
LRESULT CQMR3647C::OnBusy(WPARAM wParam) {
  if (wParam == 0) {
    if (m_nBusyDepth++ == 0) OnPageBusy(0, 0);
  } else if (m_nBusyDepth > 0 && --m_nBusyDepth == 0) {
    OnPageBusy(1, 0);
  }
  return 0;
}

// ---- safe communication ----

void CQMR3647C::OnBnClickedSetSafe() {
  using namespace qmr3647c;
  CDealCommunication busy(this);
  // A refused time writes neither the time nor the mode.
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, kSafeTime, [this](const QString& text) { Log(text); }, m_WatchdogTime);
  if (w.outcome == kiv::SafeTimeWrite::Refused) return;
  m_WatchdogTime = w.held;
  // No selection (the module's mode has no row, or was never read): no mode is written.
  const int mode = kiv::comboSelection(kiv::comboItem(this, pageids::kSafeMode));
  if (mode < 0) return;
  const std::optional<int32_t> held =
      kiv::WriteSafeModeShown(this, pageids::kSafeMode, Handle(), m_nAddress, mode, [this](const QString& text) { Log(text); });
  if (held) m_WatchdogMode = kiv::ReadOf(*held);
}

void CQMR3647C::OnBnClickedGetSafe() {
  CDealCommunication busy(this);
  ReadSafeComm();
}

void CQMR3647C::ReadSafeComm() {
  using namespace qmr3647c;
  int32_t time = 0;
  const bool timeRead = kiv::ReadSafeTime(Handle(), m_nAddress, kSafeTime, &time);
  QStringList failures;
  if (!timeRead) failures << QStringLiteral("读取安全通信时间失败");
  const std::optional<int32_t> mode =
      kiv::ReadSafeMode(Handle(), m_nAddress, [&failures](const QString& text) { failures << text; });
  m_SafeCommReads.SetBook(kiv::FailureBook::Of(this));
  for (const QString& row : m_SafeCommReads.Pass(failures)) Log(row);
  m_SafeCommReads.Close(true);
  StoreWatchdog(timeRead ? std::optional(time) : std::nullopt, mode);
}

void CQMR3647C::StoreWatchdog(std::optional<int32_t> time, std::optional<int32_t> mode) {
  using namespace qmr3647c;
  NoteUnread(m_bWatchdogUnread, true, time || mode, !time || !mode);
  // A setting read before keeps its value (and its field) when a re-read fails.
  const auto freshTime = kiv::ReadValue<int32_t>::FromOptional(time), freshMode = kiv::ReadValue<int32_t>::FromOptional(mode);
  m_WatchdogTime = m_WatchdogTime.Refreshed(freshTime);
  m_WatchdogMode = m_WatchdogMode.Refreshed(freshMode);
  if (freshTime) kiv::ShowSafeTime(this, kSafeTime, freshTime.Value());
  // A mode without a row selects none.
  if (freshMode) kiv::ShowRead(this, pageids::kSafeMode, freshMode.Map([](int32_t m) { return int(m); }));
}

// ---- auto read ----

void CQMR3647C::OnBnClickedAutoRead() {
  using namespace qmr3647c;
  // A read-back in progress runs to its end.
  if (m_ReadBack.isRunning()) m_ReadBack.finish();
  m_Poller.stop();
  if (kiv::isChecked(this, pageids::kAutoRead) != kiv::BST_CHECKED) return;
  AskAgain();  // reading on again also asks for what the page could not read so far
  StartPoller();
}

// ---- CSV ----

void CQMR3647C::SetDIHeader() {
  using namespace qmr3647c;
  if (!m_pRecorder) return;
  TabValues modes{};
  for (int ch = 0; ch < kTabChannels; ++ch) modes[size_t(ch)] = m_pShared->diModes[size_t(ch)];
  m_pRecorder->SetHeader(CQMR3647N::DIHeader(modes.data(), kTabChannels, true), 1, kDIKind);
}

void CQMR3647C::SetDOHeader() {
  using namespace qmr3647c;
  if (!m_pRecorder) return;
  TabValues modes{};
  for (int ch = 0; ch < kTabChannels; ++ch) modes[size_t(ch)] = m_pShared->doModes[size_t(ch)];
  m_pRecorder->SetHeader(CQMR3647N::DOHeader(modes.data(), kTabChannels), 1, kDOKind);
}

// Input state in modes 0, 2, 3; the count in mode 1; the frequency in mode 4 (the count and the
// frequency of the channel the poll read); other modes no field.
std::optional<kiv::ReadText> CQMR3647C::DIRowField(int ch, const PollResult& r) const {
  using namespace qmr3647c;
  const auto outcome = [](const auto& asked) { return asked.value_or(typename std::decay_t<decltype(asked)>::value_type()); };
  const bool polled = ch == r.diChannel;
  switch (m_pShared->diModes[size_t(ch)]) {
    case 0: case 2: case 3:
      return outcome(r.diStates).Map([ch](const TabValues& v) { return QString::number(v[size_t(ch)]); });
    case 1:
      return polled ? outcome(r.count).Map([](uint32_t n) { return UnsignedText(n); }) : kiv::ReadText();
    case 4:
      if (!polled) return kiv::ReadText();
      return outcome(r.frequency).Map([this](uint32_t f) {
        return m_Model.frequencyInHz ? QString::asprintf("%.1f", double(f) / 10.0) : UnsignedText(f);
      });
    default:
      return std::nullopt;
  }
}

void CQMR3647C::SaveRows() {
  if (m_LastPoll) SaveRows(*m_LastPoll);
}

void CQMR3647C::SaveRows(const PollResult& r) {
  using namespace qmr3647c;
  if (!m_pRecorder) return;
  const QDateTime now = QDateTime::currentDateTime();
  CRecordRow diRow(now), doRow(now);
  const kiv::ReadValue<TabValues> doStates = r.doStates.value_or(kiv::ReadValue<TabValues>());
  for (int ch = 0; ch < kTabChannels; ++ch) {
    if (const auto field = DIRowField(ch, r)) diRow.Field(*field);
    doRow.Field(doStates.Map([ch](const TabValues& v) { return QString::number(v[size_t(ch)]); }));
  }
  m_pRecorder->WriteLine(diRow.Line(), 1, kDIKind);
  m_pRecorder->WriteLine(doRow.Line(), 1, kDOKind);
}

// ---- closing ----

bool CQMR3647C::DestroyWindow() {
  m_pShared->closing = true;
  m_ReadBack.stop();
  m_Poller.stop();
  if (m_pDITab) m_pDITab->DestroyWindow();
  if (m_pDOTab) m_pDOTab->DestroyWindow();
  m_nBusyDepth = 0;
  return CBaseDlgClass::DestroyWindow();
}

#include "dialogs/analog/CRegisterAIPage.h"

#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/AIParamLists.h"
#include "dialogs/analog/CAIDlg.h"
#include "dialogs/analog/CAIList.h"
#include "dialogs/analog/CDlgAICommonList.h"
#include "dialogs/analog/CDlgCommonSet.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CFrameParam.h"
#include "pages/base/CFrameParamView.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/SafeTimeSetting.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace {
namespace register_ai_page {

using namespace kiv::register_ai;
namespace ids = kiv::register_ai::regids;

constexpr int kEditWidth = 40;      // dialog units
constexpr int kSettingsWidth = 175;
constexpr int kTabMinWidth = 780;   // pixels: two AI rows side by side
constexpr int kRecorderHeight = 70;

// Holding register 514 itself (edit 1005, button 1013), or the library's calls (edit 1283, button 1351).
kiv::SafeTimeRow SafeTimeRowOf(const SRegisterAIModel& m) {
  kiv::SafeTimeRow r{.editId = ids::kSafeTime, .buttonId = ids::kSetSafeTime, .editWidth = kEditWidth,
                     .caption = m.safeTimeCaption, .hint = "(禁用:0 使能范围:5~65535)"};  // a note, not a check
  if (m.safeTime == SafeTime::Watchdog514) {
    r.call = kiv::SafeTimeCall::Holding;
    r.reg = m.safeTimeRegister;
    r.editId = ids::kWatchdog;
    r.buttonId = ids::kSetWatchdog;
    r.failure = "设置看门狗时间失败";
  } else if (m.safeTime == SafeTime::WatchdogCalls) {
    r.call = kiv::SafeTimeCall::Watchdog;
  }
  return r;
}
int ChannelsOf(const SRegisterAIModel& model, const kiv::pages::PageRow& row) {
  int n = std::min(row.channels.ai, kMaxRegisterChannels);
  if (model.channelLimit > 0) n = std::min(n, model.channelLimit);
  return std::max(n, 0);
}

}  // namespace register_ai_page
}  // namespace

CRegisterAIPage::CRegisterAIPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_nDeviceType(row.code),
      m_nChannels(register_ai_page::ChannelsOf(model, row)), m_Model(model) {
  using namespace register_ai_page;
  const SRecordDefaults& d = model.records;
  for (int k = 0; k < m_nChannels; ++k) {
    SAnalogChannelParam& r = m_ChannelParam[size_t(k)];
    r.bConvert = d.convert;
    r.bUpDownLimit = d.upDownLimit;
    r.bEnableToDevice = d.enableToDevice;
    r.bDirectScale = d.directScale;
    r.bUnit = d.unit;
    r.bLineResistance = d.lineResistance;
    r.bEnabled = d.enabled;
    r.byStatus = d.status;
    r.fFullScale = d.fullScale;
    r.wConvertMode = d.convertMode;
    r.wDataType = d.dataType;
    r.nUnitBytes = d.unitBytes;
    r.fMultiplier = 1.0f;
    r.bHistory = model.history;
    r.bKB = model.kb;
    r.strName = QStringLiteral("AI%1").arg(k);
    m_ChannelFormat[size_t(k)].nChannel = k;
  }
  if (model.fixedMask) m_EnableMask = kiv::ReadOf(uint32_t(model.fixedMask));  // an enable word the page fixes is known
  for (const SRegisterRange& r : model.ranges)
    m_Ranges.push_back({QString::fromUtf8(r.caption), r.code, r.min, r.max, 0.1f, QString::fromUtf8(r.unit)});
}

CRegisterAIPage::~CRegisterAIPage() {
  m_pParamWnd.reset();
  m_pParamThread.reset();
  m_pAcquireThread.reset();
  m_pUploadThread.reset();
}

int CRegisterAIPage::SafeTimeEdit() const {
  using namespace register_ai_page;
  return SafeTimeRowOf(m_Model).editId;
}

// ---- layout ----

void CRegisterAIPage::CreateControls(unsigned) {
  using namespace register_ai_page;
  // The settings and the recorder above the channel tab: side by side they would not leave the
  // tab its two rows of channels in the host's width.
  QGroupBox* outer = kiv::form::outerGroup(this, QString::fromUtf8(m_Model.caption), m_Model.captionId);
  auto* rows = new QVBoxLayout(outer);
  auto* top = new QHBoxLayout;
  rows->addLayout(top);
  auto* column = new QVBoxLayout;
  top->addLayout(column);
  BuildSettings(column);
  column->addStretch(1);
  auto* frame = kiv::makeControl<QGroupBox>(ids::kRecorderFrame, outer);
  frame->setMinimumHeight(kRecorderHeight);
  auto* right = new QVBoxLayout;
  right->addWidget(frame);
  AddPanels(right, outer);
  right->addStretch(1);
  top->addLayout(right);
  top->addStretch(1);
  auto* tab = kiv::makeControl<QTabWidget>(ids::kTab, outer);
  tab->setMinimumWidth(kTabMinWidth);
  rows->addWidget(tab, 1);
  if (auto* page = qobject_cast<QVBoxLayout*>(layout())) page->setStretch(0, 1);  // the tab takes the height
  MakePanels(tab, frame);
  ConnectControls();
}

void CRegisterAIPage::BuildSettings(QVBoxLayout* column) {
  using namespace register_ai_page;
  QWidget* parent = column->parentWidget();
  const int width = kiv::dluX(font(), kSettingsWidth);
  auto* safe = new QGroupBox(QStringLiteral("安全通信参数"), parent);
  safe->setFixedWidth(width);
  auto* grid = new QGridLayout(safe);
  int next = 0;
  kiv::safeTimeRow(grid, 0, safe, SafeTimeRowOf(m_Model), &next);
  AddSafeRows(grid, next, safe);
  column->addWidget(safe);

  auto* read = new QGroupBox(QStringLiteral("数据读取"), parent);
  read->setFixedWidth(width);
  auto* readColumn = new QVBoxLayout(read);
  auto* interval = new QGroupBox(QStringLiteral("读数间隔"), read);
  auto* intervalRow = new QHBoxLayout(interval);
  auto* intervalEdit = kiv::form::edit(ids::kInterval, interval);
  intervalEdit->setFixedWidth(kiv::dluX(font(), kEditWidth));
  intervalRow->addWidget(intervalEdit);
  intervalRow->addWidget(new QLabel(QStringLiteral("ms"), interval));
  intervalRow->addStretch(1);
  readColumn->addWidget(interval);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(kiv::form::button(ids::kParamConfig, QStringLiteral("参数配置"), read));
  if (m_Model.checkBox) buttons->addWidget(kiv::makeControl<QCheckBox>(ids::kStart, QStringLiteral("AI"), read));
  else buttons->addWidget(new kiv::form::Toggle(QStringLiteral("开始采集"), QStringLiteral("停止采集"), read));
  if (!m_Model.checkBox) kiv::setControlId(buttons->itemAt(1)->widget(), ids::kStart);
  AddReadControls(buttons, read);
  readColumn->addLayout(buttons);
  if (m_Model.readAllButton || m_Model.upload) {
    auto* more = new QHBoxLayout;
    if (m_Model.readAllButton) more->addWidget(kiv::form::button(ids::kReadAll, QStringLiteral("获取所有参数"), read));
    if (m_Model.upload) more->addWidget(kiv::makeControl<QCheckBox>(ids::kUpload, QStringLiteral("主动上传使能"), read));
    more->addStretch(1);
    readColumn->addLayout(more);
  }
  column->addWidget(read);
}

void CRegisterAIPage::MakePanels(QTabWidget* tab, QGroupBox* recorderFrame) {
  new QVBoxLayout(recorderFrame);  // the recorder panel's, made once the port is found
  tab->clear();
  m_pAIList = new CAIList(m_nDeviceType, nullptr, m_strModel, m_nAddress, m_nChannels, m_ChannelParam.data(),
                          m_Ranges.data(), m_Model.listRanges, &m_EnableMask, m_ChannelFormat.data(), this);
  m_pAIList->m_bConverts = m_Model.conversion;
  m_pAIList->Create(CAIList::IDD, tab);
  tab->addTab(m_pAIList, QStringLiteral("AI"));
  AddTabs(tab);
}

void CRegisterAIPage::ConnectControls() {
  using namespace register_ai_page;
  kiv::onClicked(this, ids::kStart, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, ids::kParamConfig, [this] { OnBnClickedParamConfig(); });
  kiv::onClicked(this, SafeTimeRowOf(m_Model).buttonId, [this] { OnBnClickedSetWatchdogTime(); });
  if (m_Model.readAllButton) kiv::onClicked(this, ids::kReadAll, [this] { OnBnClickedReadAllParams(); });
  if (m_Model.upload) kiv::onClicked(this, ids::kUpload, [this] { OnBnClickedAutoUpload(); });
  auto* interval = kiv::itemAs<QLineEdit>(this, ids::kInterval);
  // While a reading runs with the edit free, the worker's interval follows the edit as long as it
  // holds an integer; any other text leaves the interval in force. Idle, the edit is taken when a
  // reading starts (TakeIntervalEdit), so a text typed on the way ("1" of "10") never runs.
  connect(interval, &QLineEdit::textChanged, this, [this] {
    if (!m_bAcquiring && !ReadsOutputs()) return;
    bool ok = false;
    const long long ms = kiv::itemInt(this, ids::kInterval, &ok);
    if (ok && ms >= 0 && ms <= std::numeric_limits<int>::max()) SetInterval(int(ms));
  });
}

// A reading switch about to turn on: while the edit is free (nothing reads yet) its text is taken;
// a refused text gives its box and the interval in force stays.
void CRegisterAIPage::TakeIntervalEdit() {
  using namespace register_ai_page;
  if (m_bAcquiring || OutputsHoldSettings()) return;  // the edit is locked: its text is the one in force
  SetInterval(TakeInterval(ids::kInterval, GetAcquisitions().front().rule, m_nInterval));
}

// Box 2576 is Start and Stop; the edit is read on every pass.
kiv::Acquisitions CRegisterAIPage::GetAcquisitions() {
  using namespace register_ai_page;
  return {{.edit = ids::kInterval, .start = ids::kStart, .stop = ids::kStart,
           .rule = {kiv::IntervalText::BoxKeeps, kRegisterIntervalMs}}};
}

void CRegisterAIPage::SetInterval(int ms) {
  m_nInterval = ms;
  if (m_pAcquireThread) m_pAcquireThread->setInterval(ms);
}

// ---- initialisation ----

bool CRegisterAIPage::OnInitDialog() {
  using namespace register_ai_page;
  const bool portFound = CBaseDlgClass::OnInitDialog();
  m_pAIList->m_pPort = m_pPort;  // the list was made before the port was found
  MakeWorkers();
  kiv::setItemText(this, ids::kInterval, QString::number(kRegisterIntervalMs));
  SetInterval(kRegisterIntervalMs);
  if (!portFound) return false;
  auto* frame = kiv::itemAs<QGroupBox>(this, ids::kRecorderFrame);
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, m_Model.dateHeader ? 2 : 1,
                                     m_Model.recorderKinds);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, frame);
  frame->layout()->addWidget(m_pRecorder);
  m_pRecorder->show();
  // The safe time or watchdog word is read first in the first pass, on the page's worker.
  // A model whose every pass reads the time first needs no start-up read of it.
  m_StartupRead = StartupReadOf();
  kiv::BeginReading(this);  // until the first pass is shown
  m_pAIList->m_pWave->ClearData();
  m_bReadingParams = m_Model.lockFirstPass;
  UpdateControls();
  StartParamPass();
  return true;
}

CRegisterAIPage::Startup CRegisterAIPage::StartupReadOf() const {
  using namespace register_ai_page;
  if (m_Model.safeTime != SafeTime::Watchdog514 && !m_Model.paramWatchdogTime)
    return m_Model.safeTime == SafeTime::NamedCalls ? Startup::NamedSafeTime : Startup::WatchdogSafeTime;
  return m_Model.startupWatchdogRead ? Startup::WatchdogWord : Startup::None;
}

void CRegisterAIPage::TakeSafeTime(const kiv::ReadValue<int32_t>& time) { m_SafeTime = m_SafeTime.Refreshed(time); }

void CRegisterAIPage::ShowSafeTime() {
  kiv::ShowRead(this, SafeTimeEdit(), m_SafeTime.Map([](int32_t t) { return QString::number(t); }));
}

// The edit's text checked (refused: its box, nothing written) and written. A write the module
// refused, a row, leaves the edit on the time it holds: read again, or the one read before when
// that read fails too (empty only when never read), never on the refused text.
kiv::SafeTimeWrite CRegisterAIPage::WriteSafeTimeEdit() {
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, register_ai_page::SafeTimeRowOf(m_Model), [this](const QString& t) { Log(t); }, m_SafeTime);
  if (w.outcome != kiv::SafeTimeWrite::Refused) TakeSafeTime(w.held);
  return w;
}

// ---- handlers ----

void CRegisterAIPage::OnBnClickedStart() {
  using namespace register_ai_page;
  const bool on = m_Model.checkBox ? kiv::isChecked(this, ids::kStart) != 0 : !m_bAcquiring;
  if (on) TakeIntervalEdit();
  SetAcquiring(on);
}

void CRegisterAIPage::SetAcquiring(bool on) {
  using namespace register_ai_page;
  m_bAcquiring = on ? 1 : 0;
  if (!m_Model.checkBox) kiv::form::toggleItem(this, ids::kStart)->setOn(on);
  UpdateControls();
  if (m_Model.checkBox)
    for (int k = 0; k < m_nChannels; ++k)
      if (CAIDlg* row = m_pAIList->m_pRows[size_t(k)]) kiv::enableItem(row, CAIDlg::IDC_ENABLE, !on);
  if (on) m_RecordColumns.Fix(m_nChannels, [this](int k) { return InCsvHeader(k); });
  if (on) AskAgain();
  // Ranges asked again first: the header comes once they are read (TakeParams).
  const bool headerAfterRanges = on && m_bParamsRead && m_bRangesMissing;
  if (m_pRecorder && (on || !m_Model.keepHeaderOnStop) && !headerAfterRanges)  // none without a port
    m_pRecorder->SetHeader(on ? CsvHeader() : QString(), 1, CSaveFile::kAI);
  Rearm();
}

// Armed while the inputs or the outputs are read; once the parameters are read. Ranges a pass
// could not read are asked again first (the pass arms when it ends).
void CRegisterAIPage::Rearm() {
  // A pass under way ends first; what it could not read is then asked again (TakeParams).
  if ((m_bAcquiring || ReadsOutputs()) && !m_bParamsRead && m_pParamThread && m_pParamThread->isRunning())
    m_bAskedInPass = true;
  if ((m_bAcquiring || ReadsOutputs()) && m_bParamsRead && m_bRangesMissing && m_pParamThread) {
    m_bParamsRead = 0;
    m_bRangesAgain = true;
    StartParamPass();
    return;
  }
  if (m_bAcquiring || ReadsOutputs()) ArmAcquisition();
  else if (m_pAcquireThread) m_pAcquireThread->disarm();
}

void CRegisterAIPage::OnBnClickedSetWatchdogTime() {
  using namespace register_ai_page;
  // A time past the register (70000) is refused, not cut to its low 16 bits.
  SafeTimeSet(WriteSafeTimeEdit());
}

void CRegisterAIPage::OnBnClickedParamConfig() {
  m_bWindowOpen = true;
  UpdateControls();
  kiv::param::OpenRequest request{
      .lists = {kiv::dialogs_analog::ParamListMakers()},
      .widen = 30,
      .addCategories = [this](CDlgParam& window) {
        window.AddAICategories(m_ChannelParam.data(), m_nChannels, m_nDeviceType, m_pPort, m_strModel,
                               m_nAddress, m_Ranges.data(), int(m_Ranges.size()), m_pAIList->m_pRows.data(),
                               m_ChannelFormat.data());
        AddMoreCategories(window);
      }};
  CompleteParamRequest(request);
  kiv::param::OpenParamWindow(this, m_pParamWnd, request);
  if (!m_Model.families.empty()) RestrictRangesToFamilies();
}

void CRegisterAIPage::OnBnClickedReadAllParams() {
  m_pParamThread->finish();
  m_bReadingParams = true;
  UpdateControls();
  m_bParamsRead = 0;
  m_StartupRead = StartupReadOf();  // the safe time is read again with the rest
  StartParamPass();
}

// Each channel's range list offers only its family; a range in no family offers only itself.
void CRegisterAIPage::RestrictRangesToFamilies() {
  using namespace register_ai_page;
  auto* common = m_pParamWnd && m_pParamWnd->Frame() && m_pParamWnd->Frame()->m_pFormView
                     ? dynamic_cast<CDlgAICommonList*>(m_pParamWnd->Frame()->m_pFormView->List(QStringLiteral("量程设置")))
                     : nullptr;
  if (!common) return;
  m_ChannelFamilies.assign(size_t(m_nChannels), {});
  for (int k = 0; k < m_nChannels; ++k) {
    const uint16_t code = m_ChannelParam[size_t(k)].wRange;
    std::vector<SRangeTableEntry>& table = m_ChannelFamilies[size_t(k)];
    // A code of several families takes the last of them.
    std::span<const SRegisterRange> found;
    for (std::span<const SRegisterRange> family : m_Model.families)
      for (const SRegisterRange& r : family)
        if (r.code == code) found = family;
    for (const SRegisterRange& r : found)
      table.push_back({QString::fromUtf8(r.caption), r.code, r.min, r.max, 0.1f, QString::fromUtf8(r.unit)});
    if (table.empty()) {
      QString caption = QString::number(code);
      for (const SRangeTableEntry& e : m_Ranges)
        if (e.nCode == code) caption = e.strName;
      table.push_back({caption, code, 0, 0, 0.1f, QString()});
      table.push_back({QString(), kiv::analog::kNoRange, 0, 0, 0.1f, QString()});
    }
    if (CDlgCommonSet* row = common->CommonRow(k)) row->FillRangeCombo(table.data());
  }
}

LRESULT CRegisterAIPage::OnPageRefresh() {
  m_bWindowOpen = false;
  UpdateControls();
  // The page's time: empty until a read gave one, the last one read after a failed read.
  if (m_Model.refreshShowsSafeTime) ShowSafeTime();
  if (m_bAcquiring || ReadsOutputs()) ArmAcquisition();  // the window may have changed the conversion settings
  return 0;
}

LRESULT CRegisterAIPage::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAGE_REFRESH) return OnPageRefresh();
  return CBaseDlgClass::onMessage(msg, wParam, lParam);
}

// Acquisition and the upload lock each other's controls; the parameter window and a holding
// parameter pass lock both. The interval stays free unless acquiring.
void CRegisterAIPage::UpdateControls() {
  using namespace register_ai_page;
  const bool held = m_bWindowOpen || m_bReadingParams || m_bUploading;
  const bool reading = m_bAcquiring || OutputsHoldSettings();
  kiv::enableItem(this, ids::kStart, !held);
  // A model whose window leaves its button free opens a new window over the old one.
  const bool window = m_bWindowOpen && m_Model.windowLocksParamButton;
  kiv::enableItem(this, ids::kParamConfig, !(window || m_bReadingParams || m_bUploading) && !reading);
  kiv::enableItem(this, ids::kInterval, !reading);
  EnableMoreControls(held);
  if (m_Model.readAllButton) kiv::enableItem(this, ids::kReadAll, !held && !m_bAcquiring);
  if (m_Model.upload) kiv::enableItem(this, ids::kUpload, !held && !m_bAcquiring);
}

bool CRegisterAIPage::DestroyWindow() {
  m_pParamWnd.reset();
  if (m_bUploading) EndUpload(true);
  return CBaseDlgClass::DestroyWindow();
}

#include "dialogs/analog/COneTemplatePage.h"

#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/AIFamily.h"
#include "dialogs/analog/CDialogAIAMM.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/RecordedRow.h"
#include "pages/base/SafeTimeSetting.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {
namespace one_template_page {

using namespace kiv::one_template;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Codes above the cap of a capped range become the cap (channel-indexed codes).
template <class Code>
void CapCodes(const SReadSnapshot& s, const kiv::analog::SAIFormatSettings& settings, Code* codes) {
  if (s.cappedRange < 0) return;
  for (int n = 0; n < s.channels && size_t(n) < settings.channels.size(); ++n)
    if (settings.channels[size_t(n)].nRange == s.cappedRange && int32_t(codes[n]) > s.cappedCode)
      codes[n] = Code(s.cappedCode);
}

SReading ReadCodes(const SReadSnapshot& s, kiv::WorkerCycle& cycle) {
  SReading r;
  const int last = s.channels - 1;
  std::array<uint16_t, kMaxOneTemplateChannels> words{};
  SChannelReads c;
  int ok = 0;
  switch (s.read) {
    case ReadCall::Word: ok = QMR8642K_ReadDeviceAD_WORD(s.handle, s.address, words.data(), 0, last); break;
    case ReadCall::WordAtRegister0:
      ok = QMR8642K_ReadDeviceAD_WORD_Addr(s.handle, s.address, 0, words.data(), 0, last);
      break;
    case ReadCall::AveragingInt:
    case ReadCall::Meter: ok = QMR8642K_AMM_AD_ReadWORD(s.handle, s.address, c.codes.data(), 0, last); break;
  }
  if (!ok) {
    // Every failed reading is a row (the rule of runs makes a silence one row and its end another).
    cycle.fail(s.failure.isEmpty() ? QStringLiteral("数据读取失败!") : s.failure);
    return r;
  }
  const auto settings = s.feed->Current();
  std::array<QString, kMaxOneTemplateChannels> texts;  // the page formats its own texts
  if (s.read == ReadCall::Meter) {
    kiv::analog::FormatMeterCodes(*settings, false, s.deviceType, s.channels, false, c.codes.data(), c.values.data(),
                                  texts.data());
  } else if (s.read == ReadCall::AveragingInt) {
    CapCodes(s, *settings, c.codes.data());
    kiv::analog::FormatIntCodes(*settings, s.channels, s.fullScale, c.codes.data(), c.values.data(), texts.data());
  } else {
    CapCodes(s, *settings, words.data());
    for (int n = 0; n < s.channels; ++n) c.codes[size_t(n)] = words[size_t(n)];
    kiv::analog::FormatWordCodes(*settings, s.channels, s.fullScale, words.data(), c.values.data(), texts.data());
  }
  r.channels = kiv::ReadOf(c);
  return r;
}

}  // namespace one_template_page
}  // namespace

COneTemplatePage::COneTemplatePage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model),
      m_nChannels(std::clamp(row.channels.ai, 1, kiv::one_template::kMaxOneTemplateChannels)), m_nDeviceType(row.code),
      m_nReadInterval(model.firstIntervalMs), m_nWaveRawMax(model.waveRawMax), m_nFullScale(model.fullScale),
      m_Read(model.read) {
  using namespace one_template_page;
  for (const SRangeItem& item : model.ranges) m_Ranges.push_back({Utf8(item.name), item.code});
}

COneTemplatePage::~COneTemplatePage() = default;

// ---- template ----

namespace {
namespace one_template_page {

constexpr int kEditW = 48, kHintW = 54, kWaveH = 170;  // dialog units

QLabel* Label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

QGroupBox* Frame(int id, QWidget* parent) {
  auto* frame = kiv::makeControl<QGroupBox>(id, parent);
  new QVBoxLayout(frame);
  return frame;
}

}  // namespace one_template_page
}  // namespace

// The outer box holds the settings beside the recorder, the extra row of a variant, the AI panel
// and the waveform, which takes the height left.
void COneTemplatePage::CreateControls(unsigned) {
  using namespace one_template_page;
  const SOneTemplateIds& id = m_Model.ids;
  QGroupBox* outer = kiv::form::outerGroup(this, Utf8(m_Model.caption), id.caption);
  auto* column = new QVBoxLayout(outer);
  auto* top = new QHBoxLayout;
  column->addLayout(top);
  auto* settings = new QGridLayout;
  if (m_Model.settingsFrame) {
    QGroupBox* frame = kiv::makeControl<QGroupBox>(m_Model.settingsFrame, outer);
    frame->setLayout(settings);
    top->addWidget(frame);
    BuildSettings(frame, settings);
  } else {
    top->addLayout(settings);
    BuildSettings(outer, settings);
  }
  top->addWidget(Frame(id.recorderFrame, outer), 1);
  auto* extra = new QHBoxLayout;
  column->addLayout(extra);
  CreateExtraControls(outer, extra);
  column->addWidget(Frame(id.aiFrame, outer));
  QGroupBox* wave = Frame(id.waveFrame, outer);
  wave->setMinimumHeight(kiv::dluY(wave->font(), kWaveH));
  column->addWidget(wave, 1);
  // The outer box takes the page's height: the waveform grows with the host.
  if (auto* page = qobject_cast<QVBoxLayout*>(layout())) page->setStretch(0, 1);

  if (m_Model.safeTime) kiv::onClicked(this, id.setSafeTime, [this] { OnBnClickedSetSafeTime(); });
  kiv::onClicked(this, id.start, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, id.stop, [this] { OnBnClickedStop(); });
}

// Read interval with start and stop; the safe-communication time with its button and range.
void COneTemplatePage::BuildSettings(QWidget* parent, QGridLayout* grid) {
  using namespace one_template_page;
  if (m_Model.rowFrames) {
    BuildFramedRows(parent, grid);
    return;
  }
  const SOneTemplateIds& id = m_Model.ids;
  auto* reading = new QHBoxLayout;
  if (m_Model.intervalHint) {  // two lines, as the template's static
    QLabel* hint = Label(QStringLiteral("读数间隔需大于理论值"), parent);
    hint->setWordWrap(true);
    hint->setFixedWidth(kiv::dluX(hint->font(), kHintW));
    reading->addWidget(hint);
  }
  reading->addWidget(kiv::form::button(id.start, QStringLiteral("开始采集"), parent));
  reading->addWidget(kiv::form::button(id.stop, QStringLiteral("停止采集"), parent));
  reading->addStretch(1);
  QHBoxLayout* safeTime = nullptr;  // a template without the safe time has one row
  if (m_Model.safeTime) {
    safeTime = new QHBoxLayout;
    safeTime->addWidget(kiv::form::button(id.setSafeTime, QStringLiteral("设置"), parent));
    safeTime->addWidget(Label(Utf8(m_Model.safeTimeRange), parent));
    safeTime->addStretch(1);
  }
  if (m_Model.sampleRateCombo) {  // its own row below the others
    auto* rate = kiv::makeControl<QComboBox>(m_Model.sampleRateCombo, parent);
    for (const char* text : {"10Hz", "100Hz"}) rate->addItem(Utf8(text));
    kiv::setComboSelection(rate, -1);
    QObject::connect(rate, qOverload<int>(&QComboBox::activated), this, [this] { OnSampleRateChange(); });
    kiv::form::labelledRow(grid, 2, QStringLiteral("采样率"), {rate});
  }
  const struct {
    const char* caption;
    int edit;
    const char* unit;
    QHBoxLayout* rest;
  } rows[] = {{"读数间隔", id.interval, m_Model.intervalUnit, reading},
              {"安全通信时间", id.safeTime, "*0.1s", safeTime}};
  for (int r = 0; r < (safeTime ? 2 : 1); ++r) {
    kiv::form::labelledRow(grid, r, Utf8(rows[r].caption),
                           {kiv::form::edit(rows[r].edit, parent, kEditW), Label(Utf8(rows[r].unit), parent)});
    grid->addLayout(rows[r].rest, r, 3);
  }
  grid->setRowStretch(3, 1);
}

void COneTemplatePage::PlaceInFrame(QWidget* panel, int frameId) {
  QWidget* frame = kiv::item(this, frameId);
  if (!panel || !frame || !frame->layout()) return;
  frame->layout()->addWidget(panel);
}

// ---- initialisation ----

bool COneTemplatePage::OnInitDialog() {
  using namespace one_template_page;
  // The page base's tooltip set-up is not used on these pages.
  m_pReader = std::make_unique<ReadWorker>(this, kiv::WorkerMode::Paced, ReadStep());
  m_pReader->setDisplayThrottle(kDisplayThrottleMs);
  m_pReader->onRow([this](const Reading& r) { OnReading(r); });
  m_pReader->onResult([this](const Reading& r) { OnPageShowData(r); });  // a part not read shows none
  if (!FindPort()) {
    if (m_Model.noPortBox) kiv::appMessageBox(this, QStringLiteral("未找到设备信息，操作无效。"), kiv::MB_OK);
    return false;
  }
  if (StartsWithPass()) StartPass();
  else BuildPanels();
  return true;
}

// A row with the safe time reads it in the pass, never on the UI thread.
bool COneTemplatePage::StartsWithPass() const { return m_Model.startPassOnWorker || m_Model.safeTime; }

bool COneTemplatePage::PanelReadsLater() const { return m_Model.panelReadsLater || StartsWithPass(); }

// The start-up reads on the worker; the panels when they are in, then the AI panel's own first
// reads. The page is in its reading state until those are shown.
void COneTemplatePage::StartPass() {
  kiv::BeginReading(this);
  m_pStartPass = std::make_unique<kiv::PageWorker<StartSnapshot, StartRead>>(this, kiv::WorkerMode::Once, StartReads());
  m_pStartPass->onRow([this](const StartRead& r) {
    if (!m_pStartPass->isStopping()) ShowStartPass(r);
  });
  m_pStartPass->start({.handle = Handle(), .address = m_nAddress, .model = &m_Model, .safeTime = m_Model.safeTime,
                       .identity = ReadsSuffix(), .sampleRate = m_Model.sampleRateCombo != 0});
}

COneTemplatePage::StartStep COneTemplatePage::StartReads() {
  return [](const StartSnapshot& s, kiv::WorkerCycle& cycle) {
    StartRead r;
    if (s.identity) ReadIdentityInto(s, r);
    if (s.safeTime && !cycle.stopping()) ReadSafeTimeInto(s, r);
    if (s.sampleRate && !cycle.stopping()) {
      int32_t code = 0;
      r.sampleRate = kiv::FromCall(QMR8642K_GetDevSampleRate(s.handle, s.address, &code), code);
    }
    return r;
  };
}

void COneTemplatePage::ReadIdentityInto(const StartSnapshot& s, StartRead& r) {
  using kiv::one_template::SIdentity;
  _QMR8642K_DEVICE_INFO info{};
  const int ok = QMR8642K_GetDeviceInfo(s.handle, s.address, &info);
  r.identity = kiv::FromCall(ok, SIdentity{.deviceType = int32_t(info.nDeviceType),
                                           .modelSuffix = int32_t(info.nModelSuffix),
                                           .firmware = int32_t(info.nFirmwareVersion)});
}

void COneTemplatePage::ShowStartPass(const StartRead& r) {
  using namespace one_template_page;
  // The page's own part first: a variant it takes from the identity names every row that follows.
  if (r.more) r.more();
  // A time not read leaves the edit empty.
  if (m_Model.safeTime && r.safeTime) {
    TakeSafeTime(r.safeTime.Value());
  } else if (m_Model.safeTime) {
    Log(QStringLiteral("获取安全通信时间失败"));
  }
  if (ReadsSuffix()) TakeIdentity(r);
  if (m_Model.sampleRateCombo) TakeSampleRate(r.sampleRate);
  BuildPanels();
  m_pPanelReads = std::make_unique<kiv::FirstReads>(this);
  kiv::FirstReadsStep more = MoreFirstReads();
  if (!more) {
    m_pPanelReads->start(PanelFirstReads());
    return;
  }
  m_pPanelReads->start([panel = PanelFirstReads(), more](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
    kiv::FirstReadsShow first = panel(cycle);
    kiv::FirstReadsShow then = cycle.stopping() ? kiv::FirstReadsShow() : more(cycle);
    return [first, then] {
      if (first) first();
      if (then) then();
    };
  });
}

// The row's caption and, from its firmware on, range table for a module of the row's suffix; then
// the page's own choice.
void COneTemplatePage::TakeIdentity(const kiv::one_template::SStartRead& r) {
  using namespace one_template_page;
  const SIdentityRow& id = m_Model.identity;
  if (!r.identity) Log(QStringLiteral("获取设备信息失败"));  // the plain variant
  if (id.suffix) {
    if (!r.identity && id.failureBox) kiv::appMessageBox(this, Utf8(id.failureBox), kiv::MB_OK);
    if (r.identity && r.identity.Value().modelSuffix == id.suffix) {
      if (id.caption) kiv::setItemText(this, m_Model.ids.caption, Utf8(id.caption));
      if (!id.ranges.empty() && r.identity.Value().firmware >= id.firmware) {
        m_Ranges.clear();
        for (const SRangeItem& item : id.ranges) m_Ranges.push_back({Utf8(item.name), item.code});
      }
    }
  }
  TakeSuffix(r.identity.Map([](const kiv::one_template::SIdentity& i) { return i.modelSuffix; }));
}

// Waveform, AI panel and recorder in their frames; the interval and the buttons.
void COneTemplatePage::BuildPanels() {
  using namespace one_template_page;
  const SOneTemplateIds& id = m_Model.ids;
  m_pWaveForm = new CDialogWaveForm(m_nChannels, 0, 0, m_nWaveRawMax, 1, m_strModel, 0);
  m_pWaveForm->SetContext(Context());
  m_pWaveForm->Create(CDialogWaveForm::IDD, this);
  PlaceInFrame(m_pWaveForm, id.waveFrame);
  m_pWaveForm->show();

  ChooseVariant();
  if (m_Model.shownCaption) kiv::setItemText(this, id.caption, Utf8(m_Model.shownCaption));
  m_pDialogAI = MakeAIPanel();
  PlaceInFrame(m_pDialogAI, id.aiFrame);
  m_pDialogAI->show();

  m_pSaveData = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pSaveData->Create(IDD_SAVE_DATA_CSV, this);
  PlaceInFrame(m_pSaveData, id.recorderFrame);
  m_pSaveData->show();

  kiv::setItemText(this, id.interval, QString::number(kDefaultReadIntervalMs));
  kiv::enableItem(this, id.start, true);
  kiv::enableItem(this, id.stop, m_Model.stopAlwaysEnabled);
}

CAIPanel* COneTemplatePage::MakeMeterPanel() {
  auto* panel = new CDialogAIAMM(m_Ranges, false, m_nAddress, m_nDeviceType, m_pPort, m_strModel, m_pWaveForm, this);
  panel->SetContext(Context());
  if (PanelReadsLater()) panel->ReadsLater();
  panel->Create(CDialogAIAMM::IDD, this);
  return panel;
}

CAIPanel* COneTemplatePage::MakeAIPanel() {
  if (m_Model.meterPanel) return MakeMeterPanel();
  auto* panel = new CDialogAI(m_Ranges, m_nAddress, m_nDeviceType, m_pPort, m_nChannels, m_strModel,
                              m_pWaveForm, this);
  panel->SetContext(Context());
  if (PanelReadsLater()) panel->ReadsLater();
  panel->Create(CDialogAI::IDD, this);
  return panel;
}

kiv::FirstReadsStep COneTemplatePage::PanelFirstReads() const {
  QPointer<CAIPanel> panel = m_pDialogAI;
  if (!panel) return [](kiv::WorkerCycle&) { return kiv::FirstReadsShow(); };
  return [panel, read = panel->FirstReadStep()](kiv::WorkerCycle&) -> kiv::FirstReadsShow {
    const CAIPanel::SFirstRead first = read();
    return [panel, first] {
      if (panel) panel->ShowFirstRead(first);
    };
  };
}

COneTemplatePage::ReadWorker::Step COneTemplatePage::ReadStep() const { return one_template_page::ReadCodes; }

// ---- acquisition ----

void COneTemplatePage::DoDataExchange() {
  m_nReadInterval = TakeInterval(m_Model.ids.interval, {kiv::IntervalText::BoxKeeps}, m_nReadInterval);
}

kiv::Acquisitions COneTemplatePage::GetAcquisitions() {
  const kiv::one_template::SOneTemplateIds& id = m_Model.ids;
  return {{.host = this, .edit = id.interval, .start = id.start, .stop = id.stop,
           .rule = {kiv::IntervalText::BoxKeeps, m_Model.firstIntervalMs}}};
}

void COneTemplatePage::LockChannelControls(bool locked) {
  using namespace one_template_page;
  m_pDialogAI->EnableChannelControls(m_nChannels, !locked);
  if (m_Model.lockEnableAll) kiv::enableItem(m_pDialogAI, CAIPanel::IDC_ENABLE_ALL, !locked);
  const SOneTemplateIds& id = m_Model.ids;
  kiv::enableItem(this, id.interval, !locked);
  kiv::enableItem(this, id.start, !locked);
  kiv::enableItem(this, id.stop, locked || m_Model.stopAlwaysEnabled);
}

bool COneTemplatePage::InColumns(int n) const {
  if (m_Model.columnsByChannelShown) return m_bChannelShown[size_t(n)] != 0;
  return m_Model.columnsByEnable ? m_pDialogAI->ShowsChannel(n) : m_pDialogAI->IsChannelChecked(n);
}

QString COneTemplatePage::RangeUnit(int32_t code) const {
  float mn = 0, mx = 0;
  QString unit;
  if (!kiv::analog::RangeLimits(m_pDialogAI->Family().unitLimits, uint32_t(code), mn, mx, unit)) return {};
  return unit;
}

kiv::ReadValue<int32_t> COneTemplatePage::ChannelRange(int n) const {
  return m_pDialogAI->RangeCode(n);
}

QString COneTemplatePage::RangeText(int32_t code) const {
  for (const SRangeEntry& r : m_Ranges)
    if (r.nCode == code) return r.strName;
  return {};
}

// "Time", then "AI<n>(<unit>)" of each channel in the columns: the user's unit when the channel
// has one, else that of its range (raw codes too: the column's quantity stays named).
QString COneTemplatePage::CsvHeader() const {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int n = 0; n < m_nChannels; ++n) {
    if (!InColumns(n)) continue;
    const kiv::ReadValue<int32_t> range = ChannelRange(n);
    // A range never read has none.
    const kiv::ReadText unit = m_pDialogAI->m_bCustom[size_t(n)]
                                   ? kiv::ReadOf(m_pDialogAI->m_strUnit[size_t(n)])
                                   : range.Map([this](int32_t code) { return RangeUnit(code); });
    QString field = QStringLiteral("AI%1(%2)").arg(n).arg(unit.ValueOr(QString()));
    if (m_Model.headerRangeText)
      field += QStringLiteral("(%1)").arg(range.Map([this](int32_t code) { return RangeText(code); }).ValueOr({}));
    header += PadCsvField(field);
  }
  AddColumns(header);
  return header;
}

void COneTemplatePage::OnBnClickedStart() {
  using namespace one_template_page;
  if (!m_pDialogAI) return;  // no port: the page has no panels and does nothing
  DoDataExchange();
  m_pDialogAI->ReadUnread();  // enables and ranges the first read did not get fix the columns and units
  StartAgain();                // and the settings the start-up pass did not get
  m_pWaveForm->ClearData();
  LockChannelControls(true);
  m_bRunning = 1;
  m_RecordColumns.Fix(m_nChannels, [this](int n) { return InColumns(n); });
  m_pSaveData->SetHeader(CsvHeader(), 1, CSaveFile::kSingle);
  ShowValuesNotRead();  // nothing of an earlier run
  m_pReader->setInterval(m_nReadInterval);
  // A worker still ending after a Stop is joined first: two never run.
  m_pReader->start({.handle = Handle(), .address = m_nAddress, .channels = m_nChannels, .read = m_Read,
                    .fullScale = m_nFullScale, .deviceType = m_nDeviceType, .failure = Utf8(m_Model.readFailure),
                    .cappedRange = m_Model.cappedRange, .cappedCode = m_Model.cappedCode, .feed = m_pDialogAI->Feed()});
}

void COneTemplatePage::OnBnClickedStop() {
  if (!m_pDialogAI) return;
  m_pSaveData->SetHeader(QString(), 1, CSaveFile::kSingle);
  m_bRunning = 0;
  if (m_Model.joinOnStop) m_pReader->stop();  // joins the reading in progress
  else m_pReader->requestStop();  // ends after its reading in progress; the next Start joins it
  LockChannelControls(false);
}

// ---- messages ----

LRESULT COneTemplatePage::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHANNEL_SHOW && m_Model.curveFollowsChannel) return OnChannelShow(wParam, lParam);
  return CBaseDlgClass::onMessage(msg, wParam, lParam);
}

bool COneTemplatePage::DestroyWindow() {
  m_bRunning = 0;
  StopWorkers();  // joins the reading in progress
  if (m_pSaveData && m_pSaveData->IsRecording()) m_pSaveData->StopRecording();
  return CBaseDlgClass::DestroyWindow();
}

#include "pages/family_bases/CEightChannelAIPage.h"

#include "core/OperationLog.h"
#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/RecordedRow.h"
#include "pages/family_bases/IntervalInForce.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLayout>

#include <algorithm>
#include <utility>

namespace {
namespace eight_channel_ai_page {
using namespace kiv::eight_channel;

constexpr int kValueRegister = 0;
constexpr int kShowThrottleMs = 100;
constexpr int32_t kWaveRawMax65536 = 65536;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The channel enables of the module-owned and register-map rows; false when the module did not give them.
bool ReadModuleEnables(const SEightChannelModel& m, int32_t h, int32_t a, int channels, Channels<uint8_t>& enables) {
  if (const SChannelRegisters* g = m.registers) {
    uint16_t mask = 0;
    if (QMR8642K_ReadMultiRegsUInt16(h, a, g->enableMask, 1, &mask) == 0) return false;
    for (int ch = 0; ch < channels; ++ch) enables[size_t(ch)] = (mask >> ch) & 1;
    return true;
  }
  const int last = channels - 1;
  if (m.averagingRead) return QMR8642K_AMM_AD_GetChanEnableSts(h, a, enables.data(), 0, last) != 0;
  if (m.channelCalls == ChannelCalls::InputRange) return QMR8642K_GetChanEnableSts(h, a, enables.data(), channels) != 0;
  return QMR8642K_GetDeviceADStatus(h, a, channels, enables.data()) != 0;
}

// The channel settings of a register-map model; what is not read stays unread.
void ReadChannelRegisters(const SParamSnapshot& s, SParamResult& r) {
  const SEightChannelModel& m = *s.model;
  const SChannelRegisters& g = *m.registers;
  r.safeTimeOk = kiv::ReadSafeTime(s.handle, s.address, SafeTimeRowOf(m), &r.safeTime);
  if (!r.safeTimeOk) r.logs << QString::fromUtf8(g.safeTimeFailure);
  r.enablesOk = ReadModuleEnables(m, s.handle, s.address, s.channels, r.enables);
  if (!r.enablesOk) r.logs << QString::fromUtf8(g.enablesFailure);
  Channels<uint16_t> codes{};
  r.rangesOk = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, g.firstRange, s.channels, codes.data()) != 0;
  if (r.rangesOk) {
    for (int ch = 0; ch < s.channels; ++ch) r.ranges[size_t(ch)] = codes[size_t(ch)];
    r.rangeRead.fill(1);
  } else {
    r.logs << QString::fromUtf8(g.rangesFailure);
  }
}

// Each channel's range by itself: every answered one is taken; true when all were.
bool ReadRangesOneByOne(int32_t handle, int32_t address, int channels, Channels<int32_t>& ranges, Channels<uint8_t>& read) {
  bool ok = true;
  for (int ch = 0; ch < channels; ++ch) {
    read[size_t(ch)] = QMR8642K_GetModeAD(handle, address, &ranges[size_t(ch)], ch) != 0 ? 1 : 0;
    ok = ok && read[size_t(ch)];
  }
  return ok;
}

// The environment temperature of the named-call modules, which report it 40 degrees high.
constexpr float kAmbientOffset = 40;

SParamResult ReadParams(const SParamSnapshot& s, kiv::WorkerCycle&) {
  const SEightChannelModel& m = *s.model;
  if (m.sampling) {
    SParamResult r;
    ReadSamplingParams(s, r);
    return r;
  }
  if (m.registers) {
    SParamResult r;
    if (m.enableOwner == EnableOwner::Module && !s.again) r.logs << QStringLiteral("进行界面参数初始化......");
    ReadChannelRegisters(s, r);
    return r;
  }
  const int last = s.channels - 1;
  const bool inputRange = m.channelCalls == ChannelCalls::InputRange;
  SParamResult r;
  // A row goes to the log as its read ends, under the variant's model text once the identity
  // (read first) named one; rows of a page that learns its variant later wait for it.
  QString model = s.modelText;
  const bool logNow = s.log && (!m.readIdentity || m.identityFirst);
  const auto note = [&](const char* text) {
    if (logNow) s.log->Add(model, s.address, QString::fromUtf8(text));
    else r.logs << QString::fromUtf8(text);
  };
  const auto identity = [&] {
    _QMR8642K_DEVICE_INFO info{};
    r.identityOk = QMR8642K_GetDeviceInfo(s.handle, s.address, &info) != 0;
    if (!r.identityOk) note("获取设备信息失败");  // under the page's model text: no variant was named
    r.suffix = uint16_t(info.nModelSuffix);
    const uint16_t suffix = r.identityOk ? r.suffix : 0;
    for (const SVariant& v : m.variants)
      if (v.suffix == suffix && v.model) model = QString::fromUtf8(v.model);
  };
  if (m.readIdentity && m.identityFirst) identity();
  if (m.enableOwner == EnableOwner::Module && !s.again) note("进行界面参数初始化......");
  if (m.safeTime != SafeTime::None)
    r.safeTimeOk = kiv::ReadSafeTime(s.handle, s.address, SafeTimeRowOf(m), &r.safeTime);
  if (m.safeTime != SafeTime::None && !r.safeTimeOk) note("获取安全通信时间失败");
  if (m.ambient && m.ambient->atStart) {
    float reading = 0;
    r.ambientOk = QMR8642K_GetEnvironmentTemp(s.handle, s.address, &reading) != 0;
    if (r.ambientOk) r.ambient = reading - kAmbientOffset;
    else note("读取环境温度失败");
  }
  const auto enables = [&] {
    if (m.enableOwner == EnableOwner::Page) return;
    r.enablesOk = ReadModuleEnables(m, s.handle, s.address, s.channels, r.enables);
    if (!r.enablesOk) note("获取AI通道使能状态失败");
  };
  if (!m.rangesBeforeEnables) enables();
  const int rangesAt = m.rangeReadRegister >= 0 ? m.rangeReadRegister : m.rangeRegister;
  if (rangesAt >= 0)
    r.rangesOk = QMR8642K_GetModeAD_Multi_Addr(s.handle, s.address, rangesAt, r.ranges.data(), 0, last) != 0;
  else if (inputRange)
    r.rangesOk = QMR8642K_GetInputRange_Multi(s.handle, s.address, r.ranges.data(), 0, last) != 0;
  else if (m.rangesOneByOne)
    r.rangesOk = ReadRangesOneByOne(s.handle, s.address, s.channels, r.ranges, r.rangeRead);
  else
    r.rangesOk = QMR8642K_GetModeAD_Multi(s.handle, s.address, r.ranges.data(), 0, last) != 0;
  if (!m.rangesOneByOne) r.rangeRead.fill(r.rangesOk ? 1 : 0);
  if (!r.rangesOk) note(m.enableOwner == EnableOwner::Module ? "获取AI量程状态失败" : "获取AD量程失败");
  if (m.rangesBeforeEnables) enables();
  if (m.convertModeRegister >= 0) {
    uint8_t bytes[2] = {};
    r.convertModeOk = QMR8642K_ReadMultiRegs(s.handle, s.address, m.convertModeRegister, 1, bytes) != 0;
    if (r.convertModeOk) r.convertMode = bytes[0] * 256 + bytes[1];
    else note("获取数据转换方式失败");
  }
  if (m.readIdentity && !m.identityFirst) identity();
  return r;
}

SAcquireResult ReadCodes(const SAcquireSnapshot& s, kiv::WorkerCycle& cycle) {
  SAcquireResult r;
  const int last = s.channels - 1;
  if (s.sampling) {
    r.ok = ReadSamplingValues(s.handle, s.address, *s.sampling, r.codes.data());
    if (!r.ok) cycle.fail(QStringLiteral("数据读取失败!"));
    return r;
  }
  if (s.averaging) {
    r.ok = QMR8642K_AMM_AD_ReadWORD(s.handle, s.address, r.codes.data(), 0, last) != 0;
  } else if (s.words) {
    Channels<uint16_t> words{};
    r.ok = (s.namedWords ? QMR8642K_ReadDeviceAD_WORD(s.handle, s.address, words.data(), 0, last)
                         : QMR8642K_ReadDeviceAD_WORD_Addr(s.handle, s.address, kValueRegister, words.data(), 0, last)) != 0;
    for (int ch = 0; ch < kEightChannels; ++ch) r.codes[size_t(ch)] = words[size_t(ch)];
  } else {
    r.ok = QMR8642K_ReadDeviceAD(s.handle, s.address, r.codes.data(), 0, last) != 0;
  }
  if (!r.ok) {
    cycle.fail(QString::fromUtf8(s.readFailure));
    return r;
  }
  if (!s.breakFlags) return r;
  // The flags decide between a value and "8888.8": rows that drop a reading without them.
  if (s.breakCoils >= 0) {
    if (QMR8642K_ReadCoils(s.handle, s.address, s.breakCoils, s.channels, r.open.data()) != 0) return r;
    r.ok = false;
    cycle.fail(QStringLiteral("获取断偶状态失败!"));
    return r;
  }
  const bool flagsOk = s.words ? QMR8642K_GetDeviceDI_Addr(s.handle, s.address, kValueRegister, r.open.data(), 0, last) != 0
                               : QMR8642K_GetDeviceDI(s.handle, s.address, r.open.data(), s.channels) != 0;
  if (!flagsOk && s.breakFailureDrops) {
    r.ok = false;
    cycle.fail(QStringLiteral("获取断偶状态失败!"));
  } else if (!flagsOk) {
    r.open.fill(0);
    cycle.fail(QStringLiteral("获取断偶状态失败!"));
  }
  return r;
}

}  // namespace eight_channel_ai_page
}  // namespace

CEightChannelAIPage::CEightChannelAIPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_Model(model),
      m_nChannels(std::clamp(row.channels.ai, 0, int(std::min(model.ids.valueIds.size(), size_t(kiv::eight_channel::kEightChannels))))) {
  m_nReadInterval = IntervalRule().firstMs;
}

CEightChannelAIPage::~CEightChannelAIPage() = default;

// ---- start-up ----

bool CEightChannelAIPage::OnInitDialog() {
  using namespace eight_channel_ai_page;
  m_pParamThread = std::make_unique<ParamReader>(this, kiv::WorkerMode::Once, ReadParams);
  m_pParamThread->onRow([this](const SParamResult& r) { TakeParams(r); });
  m_pAcquireThread = std::make_unique<Acquirer>(this, kiv::WorkerMode::Paced, ReadCodes);
  m_pAcquireThread->setDisplayThrottle(kShowThrottleMs);
  m_pAcquireThread->onRow([this](const SAcquireResult& r) { TakeReading(r); });
  m_pAcquireThread->onResult([this](const SAcquireResult&) { OnPageShowData(); });
  // The plain dialog initialisation, or the page base's with its watchdog tooltip.
  if (!(m_Model.watchdogTooltips ? CBaseDlgClass::OnInitDialog() : FindPort() != nullptr)) {
    if (m_Model.noPortBox) kiv::appMessageBox(this, QStringLiteral("未找到设备信息，操作无效。"), kiv::MB_OK);
    return false;
  }
  SetControlState(0);
  kiv::setItemText(this, eight_ids::kInterval, QString::number(m_Model.defaultInterval));
  // The page's own enables start on; the module's show no state until read.
  if (m_Model.enableOwner == EnableOwner::Page) {
    Channels<uint8_t> on{};
    on.fill(1);
    m_Enables = kiv::ReadOf(on);
  }
  for (int ch = 0; ch < ChannelCount(); ++ch) ShowEnable(ch);
  if (m_Model.tooltips) {
    if (!m_Model.watchdogTooltips) m_ToolTip.Create(this);  // else the base's, with its watchdog tool
    m_ToolTip.Activate(true);
    if (m_Model.ids.copyEnable)
      m_ToolTip.AddTool(kiv::item(this, m_Model.ids.copyEnable), Utf8(m_Model.copyEnableTip));
    if (m_Model.ids.copyRange) m_ToolTip.AddTool(kiv::item(this, m_Model.ids.copyRange), QStringLiteral("量程向下复制"));
  }
  if (m_Model.panelsAtStart && !m_Model.readIdentity) CreatePanels();
  kiv::BeginReading(this);  // until the module's settings are shown
  m_pParamThread->start({.handle = Handle(), .address = m_nAddress, .model = &m_Model, .channels = ChannelCount(),
                         .log = Context().log, .modelText = m_strModel});
  return true;
}

void CEightChannelAIPage::TakeParams(const kiv::eight_channel::SParamResult& r) {
  using namespace eight_channel_ai_page;
  // The variant first, so that the log rows, files and panels carry its model text.
  if (m_Model.readIdentity) ApplyVariant(r.identityOk ? r.suffix : 0);
  for (const QString& text : r.logs) Log(text);
  // What was read before keeps its value where the pass could not read it again.
  m_SafeTime = m_SafeTime.Refreshed(kiv::FromCall(r.safeTimeOk, r.safeTime));
  if (r.enablesOk) {
    Channels<uint8_t> enables{};
    for (int ch = 0; ch < ChannelCount(); ++ch) enables[size_t(ch)] = r.enables[size_t(ch)] ? 1 : 0;
    m_Enables = kiv::ReadOf(enables);
  }
  // Each channel whose code was read takes it; the others keep what they had (or stay unread).
  for (int ch = 0; ch < kEightChannels; ++ch)
    m_Ranges[size_t(ch)] = m_Ranges[size_t(ch)].Refreshed(kiv::FromCall(r.rangeRead[size_t(ch)], r.ranges[size_t(ch)]));
  for (int ch = 0; ch < ChannelCount(); ++ch)
    if (r.rangeRead[size_t(ch)] || !m_Ranges[size_t(ch)]) SetRangeLimits(ch);
  m_ConvertMode = m_ConvertMode.Refreshed(kiv::FromCall(r.convertModeOk, r.convertMode));
  m_Ambient = m_Ambient.Refreshed(kiv::FromCall(r.ambientOk, r.ambient));
  CreatePanels();
  const bool starting = m_bStartAfterParams;
  const bool rereading = std::exchange(m_bRereading, false);
  if (m_Model.enableOwner == EnableOwner::Module) {
    OnPageParamsRead();
    if (!starting && !rereading) Log(QStringLiteral("结束界面初始化......"));
  } else {
    ShowSafeTimeRead();
    // Enables the module does not report: every channel counts as enabled and stays so.
    m_bEnablesLocked = m_Model.enableOwner == EnableOwner::ReadAtOpen && !m_Enables;
    for (int ch = 0; ch < ChannelCount(); ++ch) {
      ShowRangeBox(ch);
      ShowUnit(ch);
      if (m_Model.enableOwner != EnableOwner::ReadAtOpen) continue;
      ShowEnable(ch);
      if (m_Enables) kiv::setItemText(this, m_Model.ids.valueIds[size_t(ch)], QStringLiteral(" "));
    }
    ShowConvertMode();
    SyncEnableAll();
    if (m_Model.axisAtStart) UpdateWaveAxis(true);
  }
  if (m_Model.sampling) TakeSampling(r.sampling);
  SetControlState(m_bRunning ? 2 : rereading ? 3 : 1);
  m_bParamsShown = true;
  if (kiv::IsReading(this)) kiv::EndReading(this);
  if (m_bRunning) RefreshRunHeader();  // units read during the run
  if (!r.rangesOk && !rereading && !m_Model.sampling && m_Model.enableOwner != EnableOwner::Module)
    kiv::messageBox(this, QStringLiteral("获取AD量程失败"), QStringLiteral("Kiv"));
  if (!starting) return;
  m_bStartAfterParams = false;
  StartAcquisition();
}

bool CEightChannelAIPage::ParamsComplete() const {
  using namespace eight_channel_ai_page;
  if (m_Model.safeTime != SafeTime::None && !m_SafeTime) return false;
  if (m_Model.enableOwner == EnableOwner::Module && !m_Enables) return false;
  if (m_Model.convertModeRegister >= 0 && !m_ConvertMode) return false;
  for (int ch = 0; ch < ChannelCount(); ++ch)
    if (!m_Ranges[size_t(ch)]) return false;
  return true;
}

bool CEightChannelAIPage::ReadEnablesBeforeWrite() {
  using namespace eight_channel_ai_page;
  if (!EnablesUnread()) return true;
  Channels<uint8_t> flags{};
  if (!ReadModuleEnables(m_Model, Handle(), m_nAddress, ChannelCount(), flags)) {
    Log(m_Model.registers ? QString::fromUtf8(m_Model.registers->enablesFailure) : QStringLiteral("获取AI通道使能状态失败"));
    return false;
  }
  for (uint8_t& f : flags) f = f ? 1 : 0;
  m_Enables = kiv::ReadOf(flags);
  return true;
}

bool CEightChannelAIPage::EnablesUnread() const { return !m_Enables; }

uint8_t CEightChannelAIPage::Enabled(int nChannel) const {
  using namespace eight_channel_ai_page;
  if (m_Enables) return m_Enables.Value()[size_t(nChannel)];
  return m_Model.enableOwner == EnableOwner::Module ? 0 : 1;
}

void CEightChannelAIPage::TakeEnable(int nChannel, uint8_t on) {
  Channels<uint8_t> enables{};
  for (int ch = 0; ch < ChannelCount(); ++ch) enables[size_t(ch)] = Enabled(ch);
  enables[size_t(nChannel)] = on;
  m_Enables = kiv::ReadOf(enables);
}

bool CEightChannelAIPage::DirectMode() const {
  return m_ConvertMode.ValueOr(kiv::eight_channel::kLinearMapping) != kiv::eight_channel::kLinearMapping;
}

// A module-owned box shows the module's state, or none while it was not read.
void CEightChannelAIPage::ShowEnable(int nChannel) {
  using namespace eight_channel_ai_page;
  kiv::ShowRead(this, eight_ids::kFirstEnable + nChannel,
                m_Enables.Map([nChannel](const Channels<uint8_t>& e) { return e[size_t(nChannel)] != 0; }));
}

void CEightChannelAIPage::ApplyVariant(uint16_t suffix) {
  using namespace eight_channel_ai_page;
  for (const SVariant& v : m_Model.variants)
    if (v.suffix == suffix) {
      if (v.model) m_strModel = Utf8(v.model);
      kiv::setItemText(this, m_Model.captionId, Utf8(v.caption));
      m_fFullScale = v.fullScale;
      m_nResolution = v.fullScale == 4095 ? 2 : 1;
      return;
    }
}

void CEightChannelAIPage::CreatePanels() {
  using namespace eight_channel_ai_page;
  if (m_pWaveForm) return;
  const bool over65536 = m_Model.conversion == Conversion::Divide65536 || m_Model.conversion == Conversion::CurrentCodes;
  const int32_t rawMin = m_Model.sampling ? m_Model.sampling->waveRawMin : 0;
  const int32_t rawMax = m_Model.sampling ? m_Model.sampling->waveRawMax : over65536 ? kWaveRawMax65536 : m_fFullScale;
  m_pWaveForm = new CDialogWaveForm(ChannelCount(), 0, rawMin, rawMax, 1, m_strModel, 0);
  m_pWaveForm->SetContext(Context());
  m_pWaveForm->Create(CDialogWaveForm::IDD, this);
  PlaceInFrame(m_pWaveForm, WaveFrameId(m_Model.ids));
  m_pSaveDlg = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pSaveDlg->Create(IDD_SAVE_DATA_CSV, this);
  PlaceInFrame(m_pSaveDlg, m_Model.ids.recorderFrame);
}

void CEightChannelAIPage::PlaceInFrame(QWidget* panel, int frameId) {
  auto* frame = kiv::itemAs<QGroupBox>(this, frameId);
  if (!frame || !panel) return;
  frame->layout()->addWidget(panel);
  panel->show();
}

void CEightChannelAIPage::SetControlState(int nState) {
  using namespace eight_channel_ai_page;
  const SEightChannelIds& id = m_Model.ids;
  const bool ready = nState == 1 || nState == 3;
  const bool moduleOwned = m_Model.enableOwner == EnableOwner::Module;
  std::vector<int> idleOnly = {eight_ids::kInterval, id.start};
  for (int other : {id.copyRange, id.copyEnable})
    if (other) idleOnly.push_back(other);
  // "Enable all" goes with the channel boxes.
  if (id.enableAll && !m_Model.enablesWhileAcquiring) idleOnly.push_back(id.enableAll);
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    if (!m_Model.enablesWhileAcquiring) idleOnly.push_back(eight_ids::kFirstEnable + ch);
    if (!m_Model.rangesLocked) idleOnly.push_back(eight_ids::kFirstRange + ch);
  }
  // The module-owned page locks its settings while acquiring; the others keep them usable.
  std::vector<int> settings = {ExportId(id), ImportId(id)};
  if (m_Model.safeTime != SafeTime::None) settings.push_back(eight_ids::kSetSafeTime);
  if (m_Model.convertModeLocked) settings.push_back(eight_ids::kConvertMode);
  for (int c : idleOnly) kiv::enableItem(this, c, ready);
  if (m_bEnablesLocked) {
    for (int c : {id.copyEnable, id.enableAll})
      if (c) kiv::enableItem(this, c, false);
    for (int ch = 0; ch < ChannelCount(); ++ch) kiv::enableItem(this, eight_ids::kFirstEnable + ch, false);
  }
  for (int c : settings) kiv::enableItem(this, c, ready || (nState == 2 && !moduleOwned));
  const bool displayLocked = nState == 2 && m_Model.displayLockedWhileAcquiring;
  for (int c : {eight_ids::kDataFormat, RestoreDisplayId(id)}) kiv::enableItem(this, c, nState != 0 && !displayLocked);
  if (m_Model.snapshot) kiv::enableItem(this, m_Model.snapshot, nState != 0);
  kiv::enableItem(this, id.stop, nState == 2 || (nState == 1 && m_Model.stopEnabledWhenReady));
  if (nState != 0) return;
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    kiv::setItemText(this, m_Model.ids.valueIds[size_t(ch)], QString());
    kiv::setItemText(this, m_Model.ids.unitIds[size_t(ch)], QString());
  }
}

// ---- acquisition ----

// The header of the recording's columns (the enabled channels at Start); a unit changed while
// recording gives a new header of the same columns. Raw codes have no unit.
QString CEightChannelAIPage::CsvHeader() const {
  using namespace eight_channel_ai_page;
  Channels<uint8_t> columns{};
  for (int ch = 0; ch < ChannelCount(); ++ch) columns[size_t(ch)] = Enabled(ch);
  if (m_bRunning && m_RecordColumns.IsFixed())
    for (int ch = 0; ch < ChannelCount(); ++ch) columns[size_t(ch)] = m_RecordColumns.Has(ch) ? 1 : 0;
  Channels<QString> units = m_strUnit;
  for (int ch = 0; ch < ChannelCount(); ++ch)
    if (m_nShowType[size_t(ch)] == kShowRaw) units[size_t(ch)].clear();
  if (m_Model.rangeTextHeader) {
    Channels<QString> ranges;
    for (int ch = 0; ch < ChannelCount(); ++ch) {
      const int i = m_Ranges[size_t(ch)] ? RangeNameIndex(m_Model.ranges, m_Ranges[size_t(ch)].Value()) : -1;
      if (i >= 0) ranges[size_t(ch)] = Utf8(m_Model.ranges[size_t(i)].caption);
    }
    QString header;
    BuildChannelCsvHeader(units.data(), header, QStringLiteral("AI"), ChannelCount(), columns.data(), ranges.data());
    return header;
  }
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    if (!columns[size_t(ch)]) continue;
    const bool bare = m_Model.rawColumnBare && m_nShowType[size_t(ch)] == kShowRaw;
    header += PadCsvField(bare ? QStringLiteral("AI%1").arg(ch) : QStringLiteral("AI%1(%2)").arg(ch).arg(units[size_t(ch)]));
  }
  return header;
}

void CEightChannelAIPage::OnBnClickedStart() {
  using namespace eight_channel_ai_page;
  m_nReadInterval = TakeInterval(eight_ids::kInterval, IntervalRule(), m_nReadInterval);
  if (m_bStartAfterParams) return;  // the pass under way starts it
  // What the start-up could not read is read again first: nothing converts or records with a
  // setting the module did not give.
  if (!ParamsComplete() || m_bRereading) {
    m_bStartAfterParams = true;
    kiv::enableItem(this, m_Model.ids.start, false);
    if (!m_bRereading) ReadParamsAgain();
    m_bRereading = false;
    return;
  }
  StartAcquisition();
}

void CEightChannelAIPage::ReadParamsAgain() {
  m_pParamThread->start({.again = true, .handle = Handle(), .address = m_nAddress, .model = &m_Model,
                         .channels = ChannelCount(), .log = Context().log, .modelText = m_strModel});
}

void CEightChannelAIPage::StartAcquisition() {
  using namespace eight_channel_ai_page;
  if (m_pWaveForm) m_pWaveForm->ClearData();
  m_bRunning = true;
  m_bRereadAsked = false;
  SetControlState(2);
  m_RecordColumns.Fix(ChannelCount(), [this](int ch) { return Enabled(ch) != 0; });
  m_strRunHeader = CsvHeader();
  if (m_pSaveDlg) m_pSaveDlg->SetHeader(m_strRunHeader, 1, CSaveFile::kSingle);
  m_pAcquireThread->setInterval(m_nReadInterval);
  m_pAcquireThread->start({.handle = Handle(), .address = m_nAddress, .words = m_Model.readWords,
                           .namedWords = m_Model.namedWordRead, .channels = ChannelCount(),
                           .breakFlags = m_Model.conversion == Conversion::Temperature,
                           .averaging = m_Model.averagingRead, .breakFailureDrops = m_Model.breakFailureDrops,
                           .breakCoils = m_Model.registers ? m_Model.registers->breakCoils : -1,
                           .sampling = m_Model.sampling, .readFailure = m_Model.readFailure});
}

kiv::Acquisitions CEightChannelAIPage::GetAcquisitions() {
  using namespace eight_channel_ai_page;
  return {{.edit = eight_ids::kInterval, .start = m_Model.ids.start, .stop = m_Model.ids.stop, .rule = IntervalRule()}};
}

kiv::SIntervalRule CEightChannelAIPage::IntervalRule() const {
  return kiv::IntervalInForce(m_Model.interval, m_Model.defaultInterval);
}

void CEightChannelAIPage::OnBnClickedStop() {
  if (m_pSaveDlg) m_pSaveDlg->SetHeader(QString(), 1, CSaveFile::kSingle);
  m_bRunning = false;
  m_pAcquireThread->stop();
  SetControlState(3);
}

void CEightChannelAIPage::TakeReading(const kiv::eight_channel::SAcquireResult& r) {
  using namespace eight_channel_ai_page;
  ++m_nReadings;
  if (!m_bRunning) return;
  if (!r.ok) {  // no value while the module does not give one: nothing shown, drawn or recorded
    m_Values.fill(kiv::ReadText());
    return;
  }
  m_nCodes = r.codes;
  m_bBreak = r.open;
  for (int ch = 0; ch < kEightChannels; ++ch) m_wCodes[size_t(ch)] = uint16_t(r.codes[size_t(ch)]);
  ConvertSamples(QDateTime::currentDateTime());
  // The module answers again: what its start-up could not read is asked for once more.
  if (!ParamsComplete() && !m_bRereadAsked && !m_bStartAfterParams) {
    m_bRereadAsked = m_bRereading = true;
    ReadParamsAgain();
  }
  if (m_pWaveForm) {
    if (m_Model.conversion == Conversion::Temperature) {
      // Direct mode: signed tenths of a degree; linear: the code as it came.
      Channels<int32_t> samples = m_nCodes;
      if (m_ConvertMode.ValueOr(kLinearMapping) == kDirectTemperature)
        for (int32_t& v : samples) v = int16_t(uint16_t(v));
      m_pWaveForm->AddSamplesI32(m_fValues.data(), samples.data());
    } else if (m_Model.readWords)
      m_pWaveForm->AddSamplesU16(m_fValues.data(), m_wCodes.data());
    else
      m_pWaveForm->AddSamplesI32(m_fValues.data(), m_nCodes.data());
  }
  if (m_pSaveDlg && m_pSaveDlg->IsRecording()) OnPageSaveRowTexts();
}

void CEightChannelAIPage::ConvertSamples(const QDateTime& at) {
  for (int ch = 0; ch < ChannelCount(); ++ch) ConvertChannel(ch, at);
}

void CEightChannelAIPage::ConvertChannel(int nChannel, const QDateTime& at) {
  const size_t i = size_t(nChannel);
  QString text;
  ConvertSample(m_Model, m_fFullScale, Show(nChannel), m_nCodes[i], m_fValues[i], text);
  m_Values[i] = text.isEmpty() ? kiv::ReadText() : kiv::ReadText::Of(text, at);
}

kiv::eight_channel::SChannelShow CEightChannelAIPage::Show(int nChannel) const {
  const size_t i = size_t(nChannel);
  return {.range = m_Ranges[i].ValueOr(0), .showType = m_nShowType[i], .max = m_fMax[i], .min = m_fMin[i],
          .convertMode = m_ConvertMode.ValueOr(kiv::eight_channel::kLinearMapping), .open = m_bBreak[i] != 0,
          .known = m_Ranges[i].IsRead() && (m_Model.convertModeRegister < 0 || m_ConvertMode.IsRead())};
}

LRESULT CEightChannelAIPage::OnPageSaveRowTexts() {
  CRecordRow row(QDateTime::currentDateTime());
  row.Columns(m_RecordColumns, [this](int ch) -> std::optional<QString> {
    if (!Enabled(ch)) return std::nullopt;
    return m_Values[size_t(ch)].Optional();
  });
  if (m_pSaveDlg) m_pSaveDlg->WriteLine(row.Line(), 1, CSaveFile::kSingle);
  return 0;
}

LRESULT CEightChannelAIPage::OnPageShowData() {
  ++m_nShown;
  for (int ch = 0; ch < ChannelCount(); ++ch)
    kiv::ShowRead(this, m_Model.ids.valueIds[size_t(ch)], Enabled(ch) ? m_Values[size_t(ch)] : kiv::ReadText());
  if (m_pWaveForm) m_pWaveForm->RedrawSeries();
  return 0;
}

LRESULT CEightChannelAIPage::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_FORMAT_CHANGED) return OnFormatChanged(reinterpret_cast<const SChannelFormat*>(wParam), int(lParam));
  if (msg == WM_PAGE_PARAMS_READ) return OnPageParamsRead();
  return CBaseDlgClass::onMessage(msg, wParam, lParam);
}

// ---- closing ----

bool CEightChannelAIPage::DestroyWindow() {
  m_bRunning = false;
  m_bStartAfterParams = m_bRereading = false;
  StopWorkers();
  if (m_pSaveDlg && m_pSaveDlg->IsRecording()) m_pSaveDlg->StopRecording();
  m_ToolTip.DestroyWindow();
  return CBaseDlgClass::DestroyWindow();
}

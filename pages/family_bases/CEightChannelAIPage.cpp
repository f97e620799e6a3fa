/*
 * Runs the page of an analog input module with up to eight channels, with the model row deciding
 * which calls, conversions and controls apply. A one-shot worker reads the settings in ReadParams
 * and hands them to TakeParams, which fills the page and unlocks it. Start then runs a paced
 * worker over ReadCodes; TakeReading converts, plots and records each reading, and OnPageShowData
 * paints the texts. Settings and readings travel as ReadValue, so something never read stays
 * distinct from a real zero. If settings are missing, Start has them read again before the run
 * begins.
 */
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

// The channel enables of the module-owned and register-map rows (each 0 or 1), as the module gave them.
kiv::ReadValue<Channels<uint8_t>> ReadModuleEnables(const SEightChannelModel& m, int32_t h, int32_t a, int channels) {
  // Three sources are possible: a mask register, the averaging modules' own call, or one of two
  // named calls chosen by channelCalls. Channels past the count stay 0.
  Channels<uint8_t> enables{};
  if (const SChannelRegisters* g = m.registers) {
    uint16_t mask = 0;
    const int32_t ok = QMR8642K_ReadMultiRegsUInt16(h, a, g->enableMask, 1, &mask);
    // Bit ch of the mask belongs to channel ch, so a mask of 0x05 enables channels 0 and 2.
    for (int ch = 0; ch < channels; ++ch) enables[size_t(ch)] = (mask >> ch) & 1;
    return kiv::FromCall(ok, enables);
  }
  const int last = channels - 1;
  const int32_t ok = m.averagingRead ? QMR8642K_AMM_AD_GetChanEnableSts(h, a, enables.data(), 0, last)
                     : m.channelCalls == ChannelCalls::InputRange ? QMR8642K_GetChanEnableSts(h, a, enables.data(), channels)
                                                                   : QMR8642K_GetDeviceADStatus(h, a, channels, enables.data());
  // Brings any nonzero byte to 1, so that these calls give the same 0 or 1 as the mask register
  // does.
  for (uint8_t& e : enables) e = e ? 1 : 0;
  return kiv::FromCall(ok, enables);
}

// Channels 0..channels-1 of a block read: each the call's outcome.
void TakeRangeBlock(int32_t result, const Channels<int32_t>& codes, int channels, Channels<kiv::ReadValue<int32_t>>& into) {
  // The block has a single outcome, so one failed call leaves each of its channels unread, unlike
  // the reads of ReadRangesOneByOne.
  for (int ch = 0; ch < channels; ++ch) into[size_t(ch)] = kiv::FromCall(result, codes[size_t(ch)]);
}

kiv::ReadValue<int32_t> ReadSafeTimeOf(const SParamSnapshot& s) {
  int32_t time = 0;
  return kiv::FromCall(kiv::ReadSafeTime(s.handle, s.address, SafeTimeRowOf(*s.model), &time), time);
}

// The channel settings of a register-map model; what is not read stays unread.
void ReadChannelRegisters(const SParamSnapshot& s, SParamResult& r) {
  // The three reads are independent: a failure adds its row to the log list and the next read
  // still takes place.
  const SEightChannelModel& m = *s.model;
  const SChannelRegisters& g = *m.registers;
  r.safeTime = ReadSafeTimeOf(s);
  if (!r.safeTime) r.logs << QString::fromUtf8(g.safeTimeFailure);
  r.enables = ReadModuleEnables(m, s.handle, s.address, s.channels);
  if (!r.enables) r.logs << QString::fromUtf8(g.enablesFailure);
  Channels<uint16_t> words{};
  const int32_t ok = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, g.firstRange, s.channels, words.data());
  Channels<int32_t> codes{};
  // The registers are 16 bits wide, while range codes are kept as int32_t throughout the page, so
  // the words are widened without a sign.
  std::copy(words.begin(), words.end(), codes.begin());
  TakeRangeBlock(ok, codes, s.channels, r.ranges);
  if (!ok) r.logs << QString::fromUtf8(g.rangesFailure);
}

// Each channel's range by itself: every answered one is taken.
void ReadRangesOneByOne(int32_t handle, int32_t address, int channels, Channels<kiv::ReadValue<int32_t>>& ranges) {
  for (int ch = 0; ch < channels; ++ch) {
    int32_t code = 0;
    ranges[size_t(ch)] = kiv::FromCall(QMR8642K_GetModeAD(handle, address, &code, ch), code);
  }
}

// The environment temperature of the named-call modules, which report it 40 degrees high.
constexpr float kAmbientOffset = 40;

// Gathers the settings in one pass on the worker thread and touches no control. Sampling and
// register-map models take their own short paths; the others go through the named calls below. A
// failed read notes its row and the pass goes on, so the result may be partly read.
SParamResult ReadParams(const SParamSnapshot& s, kiv::WorkerCycle&) {
  const SEightChannelModel& m = *s.model;
  if (m.sampling) {
    SParamResult r;
    ReadSamplingParams(s, r);
    return r;
  }
  if (m.registers) {
    SParamResult r;
    // The start message belongs to the first pass; a repeated pass, marked by again, leaves it
    // out.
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
  // Captures model by reference, so rows noted after identity() has found a variant carry that
  // variant's name.
  const auto note = [&](const char* text) {
    if (logNow) s.log->Add(model, s.address, QString::fromUtf8(text));
    else r.logs << QString::fromUtf8(text);
  };
  const auto identity = [&] {
    _QMR8642K_DEVICE_INFO info{};
    const int32_t ok = QMR8642K_GetDeviceInfo(s.handle, s.address, &info);
    r.suffix = kiv::FromCall(ok, uint16_t(info.nModelSuffix));
    if (!r.suffix) note("获取设备信息失败");  // under the page's model text: no variant was named
    // An unread suffix counts as 0 here, the same fallback TakeParams uses, so the log and the
    // page agree on the variant.
    for (const SVariant& v : m.variants)
      if (v.suffix == r.suffix.ValueOr(0) && v.model) model = QString::fromUtf8(v.model);
  };
  if (m.readIdentity && m.identityFirst) identity();
  if (m.enableOwner == EnableOwner::Module && !s.again) note("进行界面参数初始化......");
  if (m.safeTime != SafeTime::None) {
    r.safeTime = ReadSafeTimeOf(s);
    if (!r.safeTime) note("获取安全通信时间失败");
  }
  if (m.ambient && m.ambient->atStart) {
    float reading = 0;
    const int32_t ok = QMR8642K_GetEnvironmentTemp(s.handle, s.address, &reading);
    // A raw reading of 65 becomes 25 degrees.
    r.ambient = kiv::FromCall(ok, reading - kAmbientOffset);
    if (!r.ambient) note("读取环境温度失败");
  }
  // Held as a lambda because the model decides whether the enables are read before or after the
  // ranges. Where the page owns the enables there is nothing to read, and r.enables stays unread.
  const auto enables = [&] {
    if (m.enableOwner == EnableOwner::Page) return;
    r.enables = ReadModuleEnables(m, s.handle, s.address, s.channels);
    if (!r.enables) note("获取AI通道使能状态失败");
  };
  if (!m.rangesBeforeEnables) enables();
  // A separate read register takes precedence over the general range register; a negative number
  // means the model has none, and the named calls are used.
  const int rangesAt = m.rangeReadRegister >= 0 ? m.rangeReadRegister : m.rangeRegister;
  // Reading one by one applies just to the plain named call. A model with a range register or with
  // the input-range calls is read as a block even if the flag is set.
  if (m.rangesOneByOne && rangesAt < 0 && !inputRange) {
    ReadRangesOneByOne(s.handle, s.address, s.channels, r.ranges);
  } else {
    Channels<int32_t> codes{};
    const int32_t ok = rangesAt >= 0 ? QMR8642K_GetModeAD_Multi_Addr(s.handle, s.address, rangesAt, codes.data(), 0, last)
                       : inputRange  ? QMR8642K_GetInputRange_Multi(s.handle, s.address, codes.data(), 0, last)
                                     : QMR8642K_GetModeAD_Multi(s.handle, s.address, codes.data(), 0, last);
    TakeRangeBlock(ok, codes, s.channels, r.ranges);
  }
  // With single reads some channels may have answered; one gap is enough for the failure row, but
  // the codes that were read are kept.
  if (!r.AllRangesRead(s.channels))
    note(m.enableOwner == EnableOwner::Module ? "获取AI量程状态失败" : "获取AD量程失败");
  if (m.rangesBeforeEnables) enables();
  if (m.convertModeRegister >= 0) {
    uint8_t bytes[2] = {};
    const int32_t ok = QMR8642K_ReadMultiRegs(s.handle, s.address, m.convertModeRegister, 1, bytes);
    // The high byte comes first: bytes 00 01 give mode 1, bytes 01 00 give 256.
    r.convertMode = kiv::FromCall(ok, bytes[0] * 256 + bytes[1]);
    if (!r.convertMode) note("获取数据转换方式失败");
  }
  // With a late identity the rows were held back in r.logs, and TakeParams writes them after it
  // has applied the variant.
  if (m.readIdentity && !m.identityFirst) identity();
  return r;
}

// The break flags of a reading (worker thread): not read when their read failed.
kiv::ReadValue<Channels<uint8_t>> ReadBreakFlags(const SAcquireSnapshot& s) {
  // Break coils win over the other two sources; without them the choice follows how the values are
  // read, by words or by the named call.
  Channels<uint8_t> open{};
  const int32_t ok = s.breakCoils >= 0 ? QMR8642K_ReadCoils(s.handle, s.address, s.breakCoils, s.channels, open.data())
                     : s.words ? QMR8642K_GetDeviceDI_Addr(s.handle, s.address, kValueRegister, open.data(), 0, s.channels - 1)
                               : QMR8642K_GetDeviceDI(s.handle, s.address, open.data(), s.channels);
  return kiv::FromCall(ok, open);
}

// One acquisition cycle on the worker thread. A failed value read returns r.codes unread and
// reports the reason through cycle.fail, which TakeReading then sees as a reading without values.
SAcquireResult ReadCodes(const SAcquireSnapshot& s, kiv::WorkerCycle& cycle) {
  SAcquireResult r;
  const int last = s.channels - 1;
  Channels<int32_t> codes{};
  // Sampling models have a read of their own and leave here, so the break flags are not asked for.
  if (s.sampling) {
    r.codes = kiv::FromCall(ReadSamplingValues(s.handle, s.address, *s.sampling, codes.data()), codes);
    if (!r.codes) cycle.fail(QStringLiteral("数据读取失败!"));
    return r;
  }
  int32_t ok = 0;
  if (s.averaging) {
    ok = QMR8642K_AMM_AD_ReadWORD(s.handle, s.address, codes.data(), 0, last);
  } else if (s.words) {
    // Words are widened into the common int32_t array without a sign, so 0xFFFF arrives as 65535;
    // a signed meaning is applied later, where the conversion needs it.
    Channels<uint16_t> words{};
    ok = s.namedWords ? QMR8642K_ReadDeviceAD_WORD(s.handle, s.address, words.data(), 0, last)
                      : QMR8642K_ReadDeviceAD_WORD_Addr(s.handle, s.address, kValueRegister, words.data(), 0, last);
    std::copy(words.begin(), words.end(), codes.begin());
  } else {
    ok = QMR8642K_ReadDeviceAD(s.handle, s.address, codes.data(), 0, last);
  }
  r.codes = kiv::FromCall(ok, codes);
  if (!r.codes) {
    cycle.fail(QString::fromUtf8(s.readFailure));
    return r;
  }
  if (!s.breakFlags) return r;
  // The flags decide between a value and the open-sensor text: without them no channel has a
  // text; rows that drop the reading leave its codes untaken too.
  r.open = ReadBreakFlags(s);
  if (r.open) return r;
  // Clearing the codes makes TakeReading drop the whole reading. Otherwise the codes stay: the
  // value texts are still blank, because Show() needs the flags, but the samples reach the wave
  // form.
  if (s.breakCoils >= 0 || s.breakFailureDrops) r.codes = {};
  cycle.fail(QStringLiteral("获取断偶状态失败!"));
  return r;
}

}  // namespace eight_channel_ai_page
}  // namespace

// Looks at the first channels entries alone, since those past the module's count were not asked
// for and would make the answer false. The count must not exceed the array's size.
bool kiv::eight_channel::SParamResult::AllRangesRead(int channels) const {
  return std::all_of(ranges.begin(), ranges.begin() + channels, [](const auto& r) { return r.IsRead(); });
}

// The channel count is held between 0 and the smaller of the model's value ids and eight, because
// later loops index fixed eight-entry arrays and the id lists with it. A row with 16 inputs is cut
// to 8, a negative count becomes 0.
CEightChannelAIPage::CEightChannelAIPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_Model(model),
      m_nChannels(std::clamp(row.channels.ai, 0, int(std::min(model.ids.valueIds.size(), size_t(kiv::eight_channel::kEightChannels))))) {
  // A starting value for the interval until Start takes the one in the edit.
  m_nReadInterval = IntervalRule().firstMs;
}

CEightChannelAIPage::~CEightChannelAIPage() = default;

// ---- start-up ----

bool CEightChannelAIPage::OnInitDialog() {
  using namespace eight_channel_ai_page;
  // The settings reader runs once per start, the acquirer repeats at its interval. Converting and
  // recording hang on the acquirer's onRow and painting on its onResult, which keeps the throttled
  // display apart from the record.
  m_pParamThread = std::make_unique<ParamReader>(this, kiv::WorkerMode::Once, ReadParams);
  m_pParamThread->onRow([this](const SParamResult& r) { TakeParams(r); });
  m_pAcquireThread = std::make_unique<Acquirer>(this, kiv::WorkerMode::Paced, ReadCodes);
  m_pAcquireThread->setDisplayThrottle(kShowThrottleMs);
  m_pAcquireThread->onRow([this](const SAcquireResult& r) { TakeReading(r); });
  m_pAcquireThread->onResult([this](const SAcquireResult&) { OnPageShowData(); });
  // The plain dialog initialisation, or the page base's with its watchdog tooltip.
  if (!(m_Model.watchdogTooltips ? CBaseDlgClass::OnInitDialog() : FindPort() != nullptr)) {
    // Leaving here means no settings pass is started, so nothing is sent to a missing port.
    if (m_Model.noPortBox) kiv::appMessageBox(this, QStringLiteral("未找到设备信息，操作无效。"), kiv::MB_OK);
    return false;
  }
  // State 0 keeps the controls locked and clears the placeholder texts until TakeParams sets
  // another state.
  SetControlState(0);
  kiv::setItemText(this, eight_ids::kInterval, QString::number(m_Model.defaultInterval));
  // The page's own enables start on; the module's show no state until read.
  if (m_Model.enableOwner == EnableOwner::Page) {
    Channels<uint8_t> on{};
    on.fill(1);
    // Marks the page's own enables as read, so Enabled() and ShowEnable() treat them like states
    // that came from a module.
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
  // The panels take the model text and full scale when they are made, so a model that still has to
  // learn its variant waits for TakeParams.
  if (m_Model.panelsAtStart && !m_Model.readIdentity) CreatePanels();
  kiv::BeginReading(this);  // until the module's settings are shown
  // The snapshot carries a pointer to m_Model and the log, not copies, so both must outlive the
  // pass.
  m_pParamThread->start({.handle = Handle(), .address = m_nAddress, .model = &m_Model, .channels = ChannelCount(),
                         .log = Context().log, .modelText = m_strModel});
  return true;
}

// Ends every settings pass, whichever of three reasons it had: opening the page, a Start that
// waited for missing settings, or a repeat asked for during a run. The flags m_bStartAfterParams
// and m_bRereading tell them apart and decide on log rows, the message box and whether acquisition
// follows.
void CEightChannelAIPage::TakeParams(const kiv::eight_channel::SParamResult& r) {
  using namespace eight_channel_ai_page;
  // The variant first, so that the log rows, files and panels carry its model text.
  // A variant not named (identity not read) is the row's suffix-0 entry, if it has one.
  if (m_Model.readIdentity) ApplyVariant(r.suffix.ValueOr(0));
  for (const QString& text : r.logs) Log(text);
  // What was read before keeps its value where the pass could not read it again.
  m_SafeTime = m_SafeTime.Refreshed(r.safeTime);
  m_Enables = m_Enables.Refreshed(r.enables);
  // Each channel whose code was read takes it; the others keep what they had (or stay unread).
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    const size_t i = size_t(ch);
    m_Ranges[i] = m_Ranges[i].Refreshed(r.ranges[i]);
    // Limits are set for a newly read code or for a channel that still has none. A channel that
    // merely kept its earlier code keeps its limits too.
    if (r.ranges[i] || !m_Ranges[i]) SetRangeLimits(ch);
  }
  m_ConvertMode = m_ConvertMode.Refreshed(r.convertMode);
  m_Ambient = m_Ambient.Refreshed(r.ambient);
  // Does nothing from the second pass on, because the panels then exist.
  CreatePanels();
  const bool starting = m_bStartAfterParams;
  // The flag is cleared while it is read, so the next pass is not mistaken for a repeat.
  const bool rereading = std::exchange(m_bRereading, false);
  if (m_Model.enableOwner == EnableOwner::Module) {
    OnPageParamsRead();
    if (!starting && !rereading) Log(QStringLiteral("结束界面初始化......"));
  } else {
    ShowSafeTimeRead();
    // Enables that should have been read at opening but were not lock their boxes in
    // SetControlState below; a later pass that reads them lifts the lock.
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
  // A run in progress stays in state 2. A repeat that ends after Stop gives state 3, as Stop
  // itself did, and an ordinary pass gives state 1.
  SetControlState(m_bRunning ? 2 : rereading ? 3 : 1);
  m_bParamsShown = true;
  if (kiv::IsReading(this)) kiv::EndReading(this);
  if (m_bRunning) RefreshRunHeader();  // units read during the run
  // The box is meant for a pass the user is waiting on. Repeats during a run stay silent, and
  // module-owned and sampling models are left to their log rows.
  if (!r.AllRangesRead(ChannelCount()) && !rereading && !m_Model.sampling && m_Model.enableOwner != EnableOwner::Module)
    kiv::messageBox(this, QStringLiteral("获取AD量程失败"), QStringLiteral("Kiv"));
  if (!starting) return;
  m_bStartAfterParams = false;
  // The run starts even if the pass left gaps: ConvertChannel leaves such channels without a
  // value, and TakeReading asks for the settings once more when the module answers.
  StartAcquisition();
}

// Asks just for the settings this model has. Enables count only when the module owns them, and the
// ambient temperature is not needed for a run.
bool CEightChannelAIPage::ParamsComplete() const {
  using namespace eight_channel_ai_page;
  if (m_Model.safeTime != SafeTime::None && !m_SafeTime) return false;
  if (m_Model.enableOwner == EnableOwner::Module && !m_Enables) return false;
  if (m_Model.convertModeRegister >= 0 && !m_ConvertMode) return false;
  for (int ch = 0; ch < ChannelCount(); ++ch)
    if (!m_Ranges[size_t(ch)]) return false;
  return true;
}

// Call this before changing one enable of a module whose states are unknown, and give up the
// change if it returns false. Otherwise TakeEnable would fill the other channels with the assumed
// states of Enabled(). The read happens in the calling thread.
bool CEightChannelAIPage::ReadEnablesBeforeWrite() {
  using namespace eight_channel_ai_page;
  if (!EnablesUnread()) return true;
  m_Enables = ReadModuleEnables(m_Model, Handle(), m_nAddress, ChannelCount());
  if (!m_Enables)
    Log(m_Model.registers ? QString::fromUtf8(m_Model.registers->enablesFailure) : QStringLiteral("获取AI通道使能状态失败"));
  return m_Enables.IsRead();
}

bool CEightChannelAIPage::EnablesUnread() const { return !m_Enables; }

uint8_t CEightChannelAIPage::Enabled(int nChannel) const {
  using namespace eight_channel_ai_page;
  if (m_Enables) return m_Enables.Value()[size_t(nChannel)];
  // Without a reading, a module-owned channel counts as off and any other as on, so unknown module
  // states neither show nor record values.
  return m_Model.enableOwner == EnableOwner::Module ? 0 : 1;
}

// Rebuilds the whole set around the changed channel, because the enables are one value that is
// either read or not. Whatever Enabled() assumed for the others becomes a known state here.
void CEightChannelAIPage::TakeEnable(int nChannel, uint8_t on) {
  Channels<uint8_t> enables{};
  for (int ch = 0; ch < ChannelCount(); ++ch) enables[size_t(ch)] = Enabled(ch);
  enables[size_t(nChannel)] = on;
  m_Enables = kiv::ReadOf(enables);
}

// A mode never read counts as linear mapping, so the answer is then false.
bool CEightChannelAIPage::DirectMode() const {
  return m_ConvertMode.ValueOr(kiv::eight_channel::kLinearMapping) != kiv::eight_channel::kLinearMapping;
}

// A module-owned box shows the module's state, or none while it was not read.
void CEightChannelAIPage::ShowEnable(int nChannel) {
  using namespace eight_channel_ai_page;
  kiv::ShowRead(this, eight_ids::kFirstEnable + nChannel,
                m_Enables.Map([nChannel](const Channels<uint8_t>& e) { return e[size_t(nChannel)] != 0; }));
}

// Must run before CreatePanels, which passes the model text and full scale on. The first entry
// with the suffix wins, and a suffix not in the table leaves caption, text and scale as they were.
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
  // The wave form's raw span comes from the sampling row if there is one, is 0 to 65536 for these
  // two conversions, and otherwise runs from 0 to the variant's full scale, 4095 for example.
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

// A model without the frame leaves the panel unplaced. A frame that exists must already have a
// layout.
void CEightChannelAIPage::PlaceInFrame(QWidget* panel, int frameId) {
  auto* frame = kiv::itemAs<QGroupBox>(this, frameId);
  if (!frame || !panel) return;
  frame->layout()->addWidget(panel);
  panel->show();
}

// Sets the controls for one of four states: 0 before the settings are shown, 1 ready after a pass,
// 2 acquiring, 3 stopped. An id of 0 stands for a control the model lacks and is skipped where ids
// are optional.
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
  // Must follow the loop above, which would otherwise enable these boxes again.
  if (m_bEnablesLocked) {
    for (int c : {id.copyEnable, id.enableAll})
      if (c) kiv::enableItem(this, c, false);
    for (int ch = 0; ch < ChannelCount(); ++ch) kiv::enableItem(this, eight_ids::kFirstEnable + ch, false);
  }
  // While acquiring, these stay usable unless the module owns the enables; in state 0 they are
  // locked for each model.
  for (int c : settings) kiv::enableItem(this, c, ready || (nState == 2 && !moduleOwned));
  const bool displayLocked = nState == 2 && m_Model.displayLockedWhileAcquiring;
  for (int c : {eight_ids::kDataFormat, RestoreDisplayId(id)}) kiv::enableItem(this, c, nState != 0 && !displayLocked);
  if (m_Model.snapshot) kiv::enableItem(this, m_Model.snapshot, nState != 0);
  // Some models leave Stop usable in state 1 as well, but not in state 3.
  kiv::enableItem(this, id.stop, nState == 2 || (nState == 1 && m_Model.stopEnabledWhenReady));
  if (nState != 0) return;
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    ForgetValue(ch);
    kiv::setItemText(this, m_Model.ids.unitIds[size_t(ch)], QString());  // the placeholders go
  }
}

// ---- acquisition ----

// The header of the recording's columns (the enabled channels at Start); a unit changed while
// recording gives a new header of the same columns. Raw codes have no unit.
QString CEightChannelAIPage::CsvHeader() const {
  using namespace eight_channel_ai_page;
  Channels<uint8_t> columns{};
  for (int ch = 0; ch < ChannelCount(); ++ch) columns[size_t(ch)] = Enabled(ch);
  // During a run the columns fixed at Start apply, not the present enables; otherwise a box
  // switched off in between would shift the header against the rows.
  if (m_bRunning && m_RecordColumns.IsFixed())
    for (int ch = 0; ch < ChannelCount(); ++ch) columns[size_t(ch)] = m_RecordColumns.Has(ch) ? 1 : 0;
  Channels<QString> units = m_strUnit;
  for (int ch = 0; ch < ChannelCount(); ++ch)
    if (m_nShowType[size_t(ch)] == kShowRaw) units[size_t(ch)].clear();
  if (m_Model.rangeTextHeader) {
    Channels<QString> ranges;
    for (int ch = 0; ch < ChannelCount(); ++ch) {
      // A range that is unread or not in the table gives -1, and the channel's range text stays
      // empty.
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
    // With the unit V, channel 3 is headed AI3(V). Showing raw codes it becomes AI3 where the
    // model asks for bare columns and AI3() where it does not, since the unit was cleared above.
    const bool bare = m_Model.rawColumnBare && m_nShowType[size_t(ch)] == kShowRaw;
    header += PadCsvField(bare ? QStringLiteral("AI%1").arg(ch) : QStringLiteral("AI%1(%2)").arg(ch).arg(units[size_t(ch)]));
  }
  return header;
}

void CEightChannelAIPage::OnBnClickedStart() {
  using namespace eight_channel_ai_page;
  m_nReadInterval = TakeInterval(eight_ids::kInterval, IntervalRule(), m_nReadInterval);
  // A second press while the start is pending still takes the new interval but queues no second
  // pass.
  if (m_bStartAfterParams) return;  // the pass under way starts it
  // What the start-up could not read is read again first: nothing converts or records with a
  // setting the module did not give.
  if (!ParamsComplete() || m_bRereading) {
    // TakeParams sees this flag when the pass ends and starts the acquisition itself.
    m_bStartAfterParams = true;
    kiv::enableItem(this, m_Model.ids.start, false);
    // A repeat already under way is used instead of starting another. Clearing m_bRereading then
    // makes TakeParams treat it as a pass the user waits for, with its message box.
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

// The order matters: the columns are fixed before the header is built from them, and the recorder
// has its header before the worker can deliver a first reading.
void CEightChannelAIPage::StartAcquisition() {
  using namespace eight_channel_ai_page;
  if (m_pWaveForm) m_pWaveForm->ClearData();
  m_bRunning = true;
  // Allows each run one repeated settings pass of its own, asked for in TakeReading.
  m_bRereadAsked = false;
  SetControlState(2);
  m_RecordColumns.Fix(ChannelCount(), [this](int ch) { return Enabled(ch) != 0; });
  m_strRunHeader = CsvHeader();
  if (m_pSaveDlg) m_pSaveDlg->SetHeader(m_strRunHeader, 1, CSaveFile::kSingle);
  m_pAcquireThread->setInterval(m_nReadInterval);
  // The worker gets copies of the flags it needs. Break flags are requested for temperature
  // models, and -1 says that there are no break coils.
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
  // Cleared before the worker is stopped, so that a reading still on its way is dropped by
  // TakeReading.
  m_bRunning = false;
  m_pAcquireThread->stop();
  SetControlState(3);
}

// Takes over one cycle's result in a fixed order: codes and flags first, then conversion, then the
// wave form and the recorder, which both use the converted values.
void CEightChannelAIPage::TakeReading(const kiv::eight_channel::SAcquireResult& r) {
  using namespace eight_channel_ai_page;
  // Counts deliveries, including failed ones and those that arrive after Stop.
  ++m_nReadings;
  if (!m_bRunning) return;
  if (!r.codes) {  // no value while the module does not give one: nothing shown, drawn or recorded
    m_Values.fill(kiv::ReadText());
    return;
  }
  m_nCodes = r.codes.Value();
  m_Open = r.open;
  // Keeps the low 16 bits for the wave form's word samples. Unused channels hold 0, so running
  // over all eight entries is harmless.
  for (int ch = 0; ch < kEightChannels; ++ch) m_wCodes[size_t(ch)] = uint16_t(m_nCodes[size_t(ch)]);
  // One time stamp serves all channels of the reading.
  ConvertSamples(QDateTime::currentDateTime());
  // The module answers again: what its start-up could not read is asked for once more.
  if (!ParamsComplete() && !m_bRereadAsked && !m_bStartAfterParams) {
    // Both flags are set before the pass starts: the first stops the following readings from
    // asking again, the second tells TakeParams that this is a background repeat.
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

// Fills two results that must agree: the number in m_fValues for the wave form and the text in
// m_Values for display and recording. If a needed setting is unread, the number is 0 and the text
// unread.
void CEightChannelAIPage::ConvertChannel(int nChannel, const QDateTime& at) {
  const size_t i = size_t(nChannel);
  const kiv::ReadValue<kiv::eight_channel::SChannelShow> show = Show(nChannel);
  if (!show) m_fValues[i] = 0;  // nothing converts with a setting never read
  m_Values[i] = show.Map([&](const kiv::eight_channel::SChannelShow& settings) {
    QString text;
    ConvertSample(m_Model, m_fFullScale, settings, m_nCodes[i], m_fValues[i], text);
    // An empty text from the conversion counts as no value, so no time stamp is attached to it.
    return text.isEmpty() ? kiv::ReadText() : kiv::ReadText::Of(text, at);
  });
}

// Collects what one channel's conversion needs, and is itself unread as soon as one needed part
// is. Changing what is needed here changes which channels go blank after a failed settings read.
kiv::ReadValue<kiv::eight_channel::SChannelShow> CEightChannelAIPage::Show(int nChannel) const {
  using namespace kiv::eight_channel;
  const size_t i = size_t(nChannel);
  const auto show = [&](int32_t range, int mode, bool open) {
    return SChannelShow{.range = range, .showType = m_nShowType[i], .max = m_fMax[i], .min = m_fMin[i],
                        .convertMode = mode, .open = open};
  };
  // A row with break flags takes the channel's flag; a raw code takes neither range nor mode.
  const kiv::ReadValue<bool> open = m_Model.conversion == Conversion::Temperature && !m_Model.sampling
                                        ? m_Open.Map([i](const Channels<uint8_t>& f) { return f[i] != 0; })
                                        : kiv::ReadOf(false);
  // Range 0 and linear mapping are mere fillers, so raw codes can be shown even when the range was
  // never read.
  if (m_nShowType[i] == kShowRaw) return open.Map([&](bool o) { return show(0, kLinearMapping, o); });
  // A model without a mode register has no mode to wait for and is treated as linear.
  if (m_Model.convertModeRegister < 0)
    return kiv::Combine([&](int32_t range, bool o) { return show(range, kLinearMapping, o); }, m_Ranges[i], open);
  return kiv::Combine(show, m_Ranges[i], m_ConvertMode, open);
}

// Writes the texts of the latest conversion along the columns fixed at Start. A channel switched
// off since then, or one without a value, supplies nothing, while its column remains.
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
  // A disabled channel is shown like an unread one, so its last value does not linger in the box.
  for (int ch = 0; ch < ChannelCount(); ++ch)
    kiv::ShowRead(this, m_Model.ids.valueIds[size_t(ch)], Enabled(ch) ? m_Values[size_t(ch)] : kiv::ReadText());
  if (m_pWaveForm) m_pWaveForm->RedrawSeries();
  return 0;
}

LRESULT CEightChannelAIPage::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  // wParam carries a pointer to the format, which must stay valid until this call returns; lParam
  // carries the accompanying number.
  if (msg == WM_FORMAT_CHANGED) return OnFormatChanged(reinterpret_cast<const SChannelFormat*>(wParam), int(lParam));
  if (msg == WM_PAGE_PARAMS_READ) return OnPageParamsRead();
  return CBaseDlgClass::onMessage(msg, wParam, lParam);
}

// ---- closing ----

bool CEightChannelAIPage::DestroyWindow() {
  // The flags go first so that a late result neither records a row nor starts an acquisition. The
  // workers are then stopped before the recording is closed and the base destroys the window.
  m_bRunning = false;
  m_bStartAfterParams = m_bRereading = false;
  StopWorkers();
  if (m_pSaveDlg && m_pSaveDlg->IsRecording()) m_pSaveDlg->StopRecording();
  m_ToolTip.DestroyWindow();
  return CBaseDlgClass::DestroyWindow();
}

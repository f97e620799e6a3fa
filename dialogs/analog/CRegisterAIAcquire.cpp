// The register-level pages' workers, code formatting and CSV rows.
#include "dialogs/analog/CRegisterAIPage.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/AOChannelData.h"
#include "dialogs/analog/CAIList.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "pages/base/RecordedRow.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"

#include <QDateTime>

#include <algorithm>
#include <utility>

namespace kiv::register_ai {

QString DateTimeFields(const QDateTime& time) {
  const QDate d = time.date();
  const QTime t = time.time();
  return QString::asprintf("%d-%02d-%02d,%02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                           t.second());
}

}  // namespace kiv::register_ai

namespace {
namespace register_ai_acquire {

using namespace kiv::register_ai;

constexpr int kSetRegisters[kValueSets] = {reg::kData, reg::kHisMax, reg::kHisMin};
const char* const kSetFailures[kValueSets] = {"读取AI数据失败", "读取AI历史最大值失败", "读取AI历史最小值失败"};

constexpr int kRelayRegister = 16;  // relay coils, channel-indexed
constexpr int kInputRegister = 0;   // digital inputs

// The digital input and relay states a reading brings first.
void ReadSwitches(const SDataSnapshot& s, SDataReading& r, kiv::WorkerCycle& cycle) {
  if (s.diChannels > 0) {
    std::vector<uint8_t> states(static_cast<size_t>(s.diChannels));
    if (QMR8642K_GetDeviceDI_Addr(s.handle, s.address, kInputRegister, states.data(), 0, s.diChannels - 1))
      r.diStates = states;
    else cycle.fail(QStringLiteral("获取DI状态失败"));
  }
  if (s.doChannels > 0) {
    std::vector<uint8_t> states(static_cast<size_t>(s.doChannels));
    if (QMR8642K_DO_GetValue_Addr(s.handle, s.address, kRelayRegister, states.data(), 0, s.doChannels - 1))
      r.doStates = states;
    else cycle.fail(QStringLiteral("获取DO状态失败"));
  }
}

// The channels' data: alarm states, status, the current values and the history sets.
void ReadInputs(const SDataSnapshot& s, SDataReading& r, kiv::WorkerCycle& cycle) {
  const int n = s.channels;
  if (s.alarmStates) {
    std::vector<uint8_t> states(static_cast<size_t>(n));
    if (QMR8642K_ReadDiscretes(s.handle, s.address, s.alarmStates, n, states.data())) r.alarmStates = states;
    else cycle.fail(QStringLiteral("读取AI报警状态失败"));
  }
  if (s.status) {
    std::vector<uint8_t> status(static_cast<size_t>(n));
    if (QMR8642K_ReadDiscretes(s.handle, s.address, reg::kStatus, n, status.data())) r.status = status;
    else cycle.fail(QStringLiteral("读取AI状态失败"));
  }
  for (int set = 0; set < (s.history ? kValueSets : 1); ++set) {
    if (set > 0 && cycle.stopping()) break;
    bool ok = true;
    if (!s.converting) {
      std::vector<uint16_t> codes(static_cast<size_t>(n));
      ok = QMR8642K_ReadInputRegsUInt16(s.handle, s.address, kSetRegisters[set], n, codes.data()) != 0;
      if (ok) r.codes[size_t(set)] = codes;
    } else {
      r.converted[size_t(set)] =
          reg::ReadConvertedData(s.handle, s.address, kSetRegisters[set], n, s.dataType, s.byteOrder, ok);
    }
    if (!ok) cycle.fail(QString::fromUtf8(kSetFailures[set]));
    if (!ok && set == kCurrent) r.failed = true;
  }
}

SDataReading ReadData(const SDataSnapshot& s, kiv::WorkerCycle& cycle) {
  SDataReading r;
  r.converting = s.converting;
  r.dataType = s.dataType;
  r.inputs = s.inputs;
  ReadSwitches(s, r, cycle);
  if (s.outputs > 0) {
    r.outputs = true;
    std::vector<uint16_t> codes(static_cast<size_t>(s.outputs));
    if (QMR8642K_ReadInputRegsUInt16(s.handle, s.address, kiv::ao::kOutputReg, s.outputs, codes.data()))
      r.outputCodes = codes;
    else cycle.fail(QStringLiteral("读取AO输出值失败"));
  }
  if (s.inputs && !cycle.stopping()) ReadInputs(s, r, cycle);
  if (s.more && !cycle.stopping()) s.more(r, cycle);
  return r;
}

// Spans of the bipolar ranges: value = code / 65535 x span - span / 2.
struct SSpan {
  uint16_t range;
  float span;
};
constexpr SSpan kSpans[] = {{1, 30}, {2, 100}, {3, 200}, {5, 1000}, {6, 2}, {7, 5}, {10, 40}};

// Channel k's raw value of a value set, when the reading brought it.
kiv::ReadValue<uint32_t> RawValue(const SDataReading& r, int set, int k) {
  const size_t i = size_t(k);
  if (!r.converting) {
    const auto& codes = r.codes[size_t(set)];
    return codes && i < codes->size() ? kiv::ReadOf(uint32_t((*codes)[i])) : kiv::ReadValue<uint32_t>();
  }
  const auto& data = r.converted[size_t(set)];
  if (!data) return {};
  if (i < data->words.size()) return kiv::ReadOf(uint32_t(data->words[i]));
  return i < data->raw32.size() ? kiv::ReadValue<uint32_t>::FromOptional(data->raw32[i]) : kiv::ReadValue<uint32_t>();
}

// Channel k's alarm lamp from a read of the states.
kiv::ReadValue<bool> AlarmState(const std::optional<std::vector<uint8_t>>& states, int k) {
  return states ? kiv::ReadOf((*states)[size_t(k)] != 0) : kiv::ReadValue<bool>();
}

// Whether the reading brought every channel's current value: a waveform sample draws no other
// (a failed read, a data type the module does not have or a byte order it has no code for).
bool BroughtCurrentValues(const SDataReading& r, int channels) {
  const size_t n = size_t(channels);
  if (!r.converting) return r.codes[kCurrent] && r.codes[kCurrent]->size() >= n;
  const auto& data = r.converted[kCurrent];
  if (!data) return false;
  if (data->words.size() >= n) return true;
  return data->raw32.size() >= n && std::all_of(data->raw32.begin(), data->raw32.begin() + std::ptrdiff_t(n),
                                                [](const std::optional<uint32_t>& v) { return v.has_value(); });
}

}  // namespace register_ai_acquire
}  // namespace

// ---- workers ----

void CRegisterAIPage::MakeWorkers() {
  using namespace register_ai_acquire;
  m_pParamThread = std::make_unique<ParamReader>(
      this, kiv::WorkerMode::Once,
      [](const reg::SParamPlan& plan, kiv::WorkerCycle& cycle) {
        return reg::ReadParamBlock(plan, [&](const QString& t) { cycle.fail(t); }, [&] { return cycle.stopping(); });
      });
  m_pParamThread->onRow([this](const reg::SParamBlock& block) { TakeParams(block); });
  m_pAcquireThread = std::make_unique<Acquirer>(this, kiv::WorkerMode::Armed, ReadData);
  m_pAcquireThread->onRow([this](const SDataReading& reading) { TakeReading(reading); });
  if (m_Model.upload) MakeUploadWorker();
}

void CRegisterAIPage::StartParamPass() {
  if (!m_bParamsRead) m_pParamThread->start(ParamPlan());
}

kiv::register_ai::reg::SParamPlan CRegisterAIPage::ParamPlan() const {
  return {.handle = Handle(),
          .address = m_nAddress,
          .channels = m_nChannels,
          .watchdogTime = m_Model.paramWatchdogTime,
          .lineResistance = m_Model.records.lineResistance,
          .enableMask = m_Model.fixedMask == 0,
          .conversion = m_Model.conversion,
          .units = m_Model.units,
          .unitBytes = m_Model.records.unitBytes,
          .codes = m_Model.paramCodes,
          .kb = m_Model.kb,
          .kbAfterLimits = m_Model.kbAfterLimits,
          .unitsAfterRanges = m_Model.unitsAfterRanges,
          .outputs = m_Model.aoChannels,
          .outputRates = m_Model.outputRates,
          .rangeRegister = m_Model.rangeRegister,
          .watchdogRegister = m_Model.safeTimeRegister,
          .firmwareGate = m_Model.firmwareGate,
          .exactLimits = m_Model.exactLimits,
          .alarms = m_Model.alarms,
          .startup = m_StartupRead};
}

void CRegisterAIPage::TakeParams(const kiv::register_ai::reg::SParamBlock& block) {
  using namespace register_ai_acquire;
  if (block.stopped) return;
  TakeStartupRead(block);
  const reg::SParamPlan plan = ParamPlan();
  reg::StoreParamBlock(block, m_ChannelParam.data(), m_nChannels);
  // A firmware before the gate has no conversion: its data are codes.
  if (m_Model.conversion && block.firmware && !block.gated)
    for (SAnalogChannelParam& r : m_ChannelParam) kiv::known::Take<&SAnalogChannelParam::wConvertMode>(r, uint16_t(0));
  if (block.enableMask) m_EnableMask = kiv::ReadOf(uint32_t(*block.enableMask));  // a failed re-read keeps it
  if (m_Model.fixedMask)
    for (int k = 0; k < m_nChannels; ++k) m_ChannelParam[size_t(k)].bEnabled = uint8_t((m_EnableMask.Value() >> k) & 1);
  TakeSafeTime(kiv::ReadValue<int32_t>::FromOptional(block.safeTime));
  // The live alarm states and codes the pass asked for and did not get are not read.
  for (int k = 0; k < m_nChannels; ++k) {
    const size_t i = size_t(k);
    if (plan.alarms.mode) m_pAIList->m_AlarmStates[i] = AlarmState(block.alarmStates, k);
    if (m_Model.keepParamCodes && plan.codes)
      m_pAIList->m_Raw[i][kCurrent] = block.codes ? kiv::ReadOf(uint32_t((*block.codes)[i])) : kiv::ReadValue<uint32_t>();
  }
  TakeMoreParams(block);
  if (m_Model.keepParamCodes && plan.codes) {
    m_Status.fill({});  // the pass reads no status: a model with status inputs shows its codes at the first reading
    FormatChannelCodes();
    if (block.codes) {
      std::copy(block.codes->begin(), block.codes->end(), m_wCodes.begin());
      for (int k = 0; k < m_nChannels; ++k) {
        m_ChannelParam[size_t(k)].wCode = m_wCodes[size_t(k)];
        m_ChannelParam[size_t(k)].fValue = m_fValues[size_t(k)];
      }
    }
  }
  kiv::sendMessage(m_pAIList, WM_VALUES_READ, 0, 1);
  kiv::sendMessage(m_pAIList, WM_WAVE_SET_RANGE, 0, 0);
  m_bParamsRead = 1;
  // What the pass could not read the next Start asks again (the safe time or watchdog word too).
  m_bRangesMissing = !block.ranges || (m_Model.aoChannels > 0 && !block.outputs.ranges) ||
                     (m_Model.paramWatchdogTime && !block.safeTime) || m_StartupRead != Startup::None;
  // The run's header was made before its ranges were read: it takes their units now.
  if (std::exchange(m_bRangesAgain, false) && m_bAcquiring) m_pRecorder->SetHeader(CsvHeader(), 1, CSaveFile::kAI);
  m_bReadingParams = false;
  if (std::exchange(m_bAskedInPass, false) && m_bRangesMissing && (m_bAcquiring || ReadsOutputs())) {
    Rearm();  // a Start came while this pass ran and it missed some: one more pass before reading
    return;
  }
  if (m_Model.paramRefresh) OnPageRefresh();
  else if (m_bAcquiring || ReadsOutputs()) ArmAcquisition();
}

// The start-up read: the safe time or the watchdog word, each shown only when it was read.
void CRegisterAIPage::TakeStartupRead(const kiv::register_ai::reg::SParamBlock& block) {
  using namespace register_ai_acquire;
  if (kiv::IsReading(this)) kiv::EndReading(this);
  if (m_StartupRead == Startup::None) return;  // shown by the pass that read it
  // One the module did not give stays asked for: the next Start's pass reads it again.
  const std::optional<int32_t> time = m_Model.safeTime != SafeTime::Watchdog514 ? block.startupSafeTime
                                     : block.startupWatchdog ? std::optional<int32_t>(*block.startupWatchdog)
                                                             : std::nullopt;
  if (time) m_StartupRead = Startup::None;
  TakeSafeTime(kiv::ReadValue<int32_t>::FromOptional(time));
  ShowSafeTime();
}

// Acquisition waits for the parameters; it is armed once they are read.
void CRegisterAIPage::ArmAcquisition() {
  using namespace register_ai_acquire;
  if (!m_bParamsRead || !m_pAcquireThread) return;
  if (!m_bAcquiring && !ReadsOutputs()) {
    m_pAcquireThread->disarm();
    return;
  }
  SDataSnapshot snapshot{.handle = Handle(),
                         .address = m_nAddress,
                         .channels = m_nChannels,
                         .status = m_Model.statusInputs,
                         .history = m_Model.history,
                         .converting = Converting(),
                         .dataType = m_ChannelParam[0].wDataType,
                         .byteOrder = ByteOrder(),
                         .inputs = m_bAcquiring != 0,
                         .outputs = ReadsOutputs() ? m_Model.aoChannels : 0,
                         .alarmStates = m_Model.alarms.states};
  FillSnapshot(snapshot);
  m_pAcquireThread->arm(snapshot);
}

bool CRegisterAIPage::Converting() const { return m_Model.conversion && m_ChannelParam[0].wConvertMode != 0; }

bool CRegisterAIPage::DataKnown() const {
  using R = SAnalogChannelParam;
  using kiv::known::Is;
  const R& p = m_ChannelParam[0];
  if (!m_Model.conversion) return true;
  if (!Is<&R::wConvertMode>(p)) return false;
  if (p.wConvertMode == 0) return true;
  return Is<&R::wDataType>(p) && (!kiv::register_ai::reg::Is32Bit(p.wDataType) || Is<&R::wByteOrder>(p));
}

uint16_t CRegisterAIPage::ByteOrder() const {
  const uint16_t order = m_ChannelParam[0].wByteOrder;
  return m_Model.unknownOrderAsLittle && order > 3 ? 1 : order;
}

void CRegisterAIPage::TakeReading(const kiv::register_ai::SDataReading& r) {
  TakeOutputs(r);
  if (!r.inputs) return;
  ApplyReading(r);
  kiv::sendMessage(m_pAIList, WM_VALUES_READ, 0, 0);
  // The model may give a failed reading no row (its values show not read all the same).
  if (r.failed && m_Model.skipFailedReading) return;
  ++m_nReadings;
  if (m_pRecorder && m_pRecorder->IsRecording(CSaveFile::kAI)) OnPageSaveRow();
}

// A channel's status decides whether its value is a reading or "8888.8": a status not read this
// time leaves the values unknown too.
bool CRegisterAIPage::ValuesKnown(const kiv::register_ai::SDataReading& r) const {
  return DataKnown() && (!m_Model.statusInputs || r.status.has_value());
}

void CRegisterAIPage::ApplyReading(const kiv::register_ai::SDataReading& r) {
  using namespace register_ai_acquire;
  const int n = m_nChannels;
  for (int k = 0; k < n; ++k)
    m_Status[size_t(k)] = r.status ? kiv::ReadOf((*r.status)[size_t(k)]) : kiv::ReadValue<uint8_t>();
  for (int k = 0; k < n && m_Model.alarms.states && !m_bUploading; ++k) {  // a live reading: not read when it failed
    if (r.alarmStates) m_ChannelParam[size_t(k)].byAlarmState = (*r.alarmStates)[size_t(k)];
    m_pAIList->m_AlarmStates[size_t(k)] = AlarmState(r.alarmStates, k);
  }
  if (!ValuesKnown(r)) {  // no value, no sample
    m_pAIList->m_Raw.fill({});
    for (auto& texts : m_Texts) texts.fill({});
    return;
  }
  MarkValuesRead(r);
  if (!r.converting) {
    if (r.codes[kCurrent]) std::copy(r.codes[kCurrent]->begin(), r.codes[kCurrent]->end(), m_wCodes.begin());
    FormatChannelCodes();
    for (int k = 0; k < n; ++k) {
      SAnalogChannelParam& rec = m_ChannelParam[size_t(k)];
      rec.wCode = m_wCodes[size_t(k)];
      if (m_Model.statusInputs) rec.byStatus = m_Status[size_t(k)].ValueOr(rec.byStatus);
      rec.fValue = m_fValues[size_t(k)];
    }
    if (m_Model.history) ApplyHistory(r);
    if (BroughtCurrentValues(r, n)) m_pAIList->m_pWave->AddSamplesU16(m_fValues.data(), m_wCodes.data());
    return;
  }
  for (int set = 0; set < kValueSets; ++set)
    if (r.converted[size_t(set)]) reg::StoreConvertedData(*r.converted[size_t(set)], m_ChannelParam.data(), n, set);
  for (int k = 0; k < n; ++k) {
    const SAnalogChannelParam& rec = m_ChannelParam[size_t(k)];
    // The current value's text from the record as stored; the list formats the history sets.
    m_Texts[kCurrent][size_t(k)] = m_pAIList->m_Raw[size_t(k)][kCurrent].Map([&](uint32_t) {
      return kiv::ReadText::FromOptional(reg::ConvertedText(rec, m_ChannelParam[0].wDataType, m_Model.floatDecimals));
    });
    m_Texts[kHisMax][size_t(k)] = m_Texts[kHisMin][size_t(k)] = {};
    m_wCodes[size_t(k)] = rec.wCode;
    m_sCodes[size_t(k)] = rec.sCode;
    m_dwRaw32[size_t(k)] = rec.dwRaw;
    m_lRaw32[size_t(k)] = rec.lRaw;
    m_fRaw32[size_t(k)] = rec.fValue;
  }
  if (BroughtCurrentValues(r, n))
    m_pAIList->m_pWave->AddConvertedSamples(r.dataType, m_nDeviceType, m_wCodes.data(), m_sCodes.data(),
                                            m_dwRaw32.data(), m_lRaw32.data(), m_fRaw32.data(), m_ChannelParam.data());
}

// A channel's values are those this reading brought, set by set (a failed read brought none: the
// last reading's values are not shown as if read): a 32-bit value of a byte order the module has
// no code for, or a data type it has not, brought none either.
void CRegisterAIPage::MarkValuesRead(const kiv::register_ai::SDataReading& r) {
  using namespace register_ai_acquire;
  for (int k = 0; k < m_nChannels; ++k)
    for (int set = 0; set < kValueSets; ++set) m_pAIList->m_Raw[size_t(k)][size_t(set)] = RawValue(r, set, k);
}

// The history codes and values of the plain mode into the records (formatted with the current ones).
void CRegisterAIPage::ApplyHistory(const kiv::register_ai::SDataReading& r) {
  using namespace register_ai_acquire;
  for (int h = 0; h < 2; ++h) {
    const auto& codes = r.codes[size_t(kHisMax + h)];
    if (codes) std::copy(codes->begin(), codes->end(), m_wHisCodes[size_t(h)].begin());
  }
  for (int k = 0; k < m_nChannels; ++k) {
    SAnalogChannelParam& rec = m_ChannelParam[size_t(k)];
    rec.wHisMaxCode = m_wHisCodes[0][size_t(k)];
    rec.fHisMax = m_fHisValues[0][size_t(k)];
    rec.wHisMinCode = m_wHisCodes[1][size_t(k)];
    rec.fHisMin = m_fHisValues[1][size_t(k)];
  }
}

// ---- formatting ----

bool CRegisterAIPage::CodeToValue(uint16_t range, uint16_t code, float& value) {
  using namespace register_ai_acquire;
  for (const SSpan& s : kSpans)
    if (s.range == range) {
      value = float(code) / 65535.0f * s.span - s.span / 2;
      return true;
    }
  return false;
}

void CRegisterAIPage::FormatChannelCodes() {
  using namespace register_ai_acquire;
  for (int k = 0; k < m_nChannels; ++k) {
    const size_t i = size_t(k);
    auto& raw = m_pAIList->m_Raw[i];
    const auto text = [this, k](float& value) {
      return [this, k, &value](uint32_t code) { return FormatCode(k, uint16_t(code), value); };
    };
    // An invalid reading (status 1) is "8888.8" by any range; no status read, no value.
    const auto withStatus = [&](uint8_t status, uint32_t code) {
      if (status != 1) return FormatCode(k, uint16_t(code), m_fValues[i]);
      m_fValues[i] = 8888.8f;
      return kiv::ReadOf(QStringLiteral("8888.8"));
    };
    m_Texts[kCurrent][i] =
        m_Model.statusInputs ? kiv::Combine(withStatus, m_Status[i], raw[kCurrent]) : raw[kCurrent].Map(text(m_fValues[i]));
    m_Texts[kHisMax][i] = raw[kHisMax].Map(text(m_fHisValues[0][i]));
    m_Texts[kHisMin][i] = raw[kHisMin].Map(text(m_fHisValues[1][i]));
    // The list shows what the page converts: a code that converts to nothing shows no value.
    for (int set = 0; set < kValueSets; ++set)
      if (!m_Texts[size_t(set)][i]) raw[size_t(set)] = {};
  }
}

kiv::ReadText CRegisterAIPage::FormatCode(int k, uint16_t code, float& value) {
  using namespace register_ai_acquire;
  const SAnalogChannelParam& rec = m_ChannelParam[size_t(k)];
  const SChannelFormat& format = m_ChannelFormat[size_t(k)];
  // A range the module has not given converts nothing (the code shows).
  if (format.nFormat != 1 && !m_pAIList->Range(k)) {
    value = 0;
    return {};
  }
  switch (format.nFormat) {
    case 0: break;
    case 1: return kiv::ReadOf(QString::asprintf("%d", int(code)));
    case 2:
      value = RawToValue(m_nDeviceType, rec.wRange, code, m_Model.customFullScale, float(format.dMax),
                         float(format.dMin), rec.bDirectScale);
      return kiv::ReadOf(QString::asprintf("%.*f", m_Model.customDecimals, double(value)));
    default: return {};
  }
  QString text;  // the range formatters leave it empty for a code they have no row for
  switch (m_Model.format) {
    case RangeFormat::Range12:
      value = FormatRangeValue12(code, rec.wRange, m_Model.recordRangeFlag ? rec.bDirectScale : 0, text);
      break;
    case RangeFormat::Range: value = FormatRangeValue(rec.wRange, code, text); break;
    case RangeFormat::RangeFixed:
      value = FormatRangeValue(rec.wRange, code, text);
      if (!text.isEmpty()) text = QString::asprintf("%.*f", m_Model.rangeDecimals, double(value));
      break;
    case RangeFormat::SpanTable:
      if (CodeToValue(rec.wRange, code, value)) return kiv::ReadOf(QString::asprintf("%.3f", double(value)));
      // A range without a span: said once per channel and range.
      value = 0;
      if (m_BadModesLogged.insert({k, rec.wRange}).second) Log(QStringLiteral("错误的模式"));
      return {};
  }
  return text.isEmpty() ? kiv::ReadText() : kiv::ReadOf(text);
}

// ---- CSV ----

QString CRegisterAIPage::ChannelTitle(int k) const {
  const SAnalogChannelParam& rec = m_ChannelParam[size_t(k)];
  const SChannelFormat& format = m_ChannelFormat[size_t(k)];
  // No unit or caption of a range never read.
  const kiv::ReadValue<uint16_t> range = m_pAIList ? m_pAIList->Range(k) : kiv::ReadValue<uint16_t>();
  QString unit = range.Map([](uint16_t code) {
                      float min = 0, max = 0;
                      QString text;
                      GetRangeLimits(code, min, max, text);
                      return text;
                    }).ValueOr(QString());
  if (format.nFormat == 2) unit = format.strUnit;
  const QString name = QStringLiteral("AI%1").arg(k);
  if (m_Model.unitInConvertedHeader && rec.wConvertMode != 0) return QStringLiteral("%1(%2)").arg(name, rec.strUnit);
  if (format.nFormat < 0 || format.nFormat > 2) return {};
  if (format.nFormat == 2 && m_Model.customNameInHeader) return QStringLiteral("%1(%2)").arg(rec.strName, unit);
  if (!m_Model.rangeCaptionInHeader) return format.nFormat == 1 ? name : QStringLiteral("%1(%2)").arg(name, unit);
  const QString caption = range.Map([this](uint16_t code) {
                                 QString name;
                                 for (const SRangeTableEntry& e : m_Ranges)
                                   if (e.nCode == code) name = e.strName;
                                 return name;
                               }).ValueOr(QString());
  if (format.nFormat == 1) return QStringLiteral("%1(%2)").arg(name, caption);
  return QStringLiteral("%1(%2)(%3)").arg(name, unit, caption);
}

bool CRegisterAIPage::InCsvHeader(int k) const {
  return m_ChannelParam[size_t(k)].bEnabled && !ChannelTitle(k).isEmpty();
}

QString CRegisterAIPage::CsvHeader() const {
  QString header = m_Model.dateHeader ? PadCsvField(QString::fromUtf8(m_Model.dateHeader)) : QString();
  header += PadCsvField(QStringLiteral("Time"));
  for (int k = 0; k < m_nChannels; ++k)
    if (InCsvHeader(k)) header += PadCsvField(ChannelTitle(k));
  return header;
}

kiv::ReadText CRegisterAIPage::RowText(int k) const {
  using namespace register_ai_acquire;
  const size_t i = size_t(k);
  if (!m_ChannelParam[i].bEnabled) return {};
  const kiv::ReadText& text = m_Texts[kCurrent][i];
  if (!m_Model.statusInputs) return text;
  // A reading of any status but 0 is recorded as "8888.8".
  return kiv::Combine([](const QString& t, uint8_t status) { return status != 0 ? QStringLiteral("8888.8") : t; },
                      text, m_Status[i]);
}

// The channels of the Start's header; a channel switched off since, or whose value the reading did
// not bring, gets an empty field. A reading that brought no value gives no row.
void CRegisterAIPage::OnPageSaveRow() {
  using namespace register_ai_acquire;
  const QDateTime now = QDateTime::currentDateTime();
  CRecordRow row(m_Model.dateHeader ? DateTimeFields(now) : CsvRowTime(now));
  for (int k : m_RecordColumns.Channels()) row.Field(RowText(k));
  if (m_pRecorder) m_pRecorder->WriteLine(row.Line(), 1, CSaveFile::kAI);
}

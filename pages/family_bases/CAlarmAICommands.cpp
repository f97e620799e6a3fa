// Results, history resets of the average, alarm clears, the settings file and the alarm-settings
// dialog of the alarm input pages.
#include "pages/family_bases/CAlarmAIPage.h"

#include "core/DataUnit.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/family_bases/AIModuleAccess.h"
#include "pages/family_bases/AIModuleConfig.h"
#include "pages/base/ReadForm.h"
#include "pages/family_bases/CAlarmSettingsDlg.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/WindowMessages.h"


#include <algorithm>

namespace {
namespace alarm_ai_commands {

// A clear the module took: no alarm on a watched lamp, no state on one without alarm mode.
kiv::ReadValue<bool> NoAlarmIfWatched(int32_t mode) { return mode != 0 ? kiv::ReadOf(false) : kiv::ReadValue<bool>(); }

// Stands for a setting the page never read, in a file's record (no key the file can give).
constexpr int32_t kNotReadSetting = INT32_MIN;
int32_t Held(const kiv::ReadValue<int32_t>& v) { return v.ValueOr(kNotReadSetting); }
int32_t HeldAt(const kiv::ReadValue<std::vector<int32_t>>& v, size_t i) {
  return v && i < v.Value().size() ? v.Value()[i] : kNotReadSetting;
}
// What an import takes: read unless it is still the page's never-read setting.
kiv::ReadValue<int32_t> Taken(int32_t v) { return v == kNotReadSetting ? kiv::ReadValue<int32_t>() : kiv::ReadOf(v); }
kiv::ReadValue<std::vector<int32_t>> TakenBlock(const int32_t* values, int n) {
  std::vector<int32_t> block(values, values + n);
  const bool known = std::none_of(block.begin(), block.end(), [](int32_t v) { return v == kNotReadSetting; });
  return known ? kiv::ReadOf(std::move(block)) : kiv::ReadValue<std::vector<int32_t>>();
}
using namespace kiv::history_ai;
namespace aid = kiv::history_ai::alarm_ids;

}  // namespace alarm_ai_commands
}  // namespace

LRESULT CAlarmAIPage::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  using namespace alarm_ai_commands;
  switch (msg) {
    case WM_HI_ALARM_ENABLES:
    case WM_LO_ALARM_ENABLES: {
      const auto* modes = reinterpret_cast<const int32_t*>(lParam);
      if (!modes) return 1;
      return OnAlarmEnables(msg == WM_HI_ALARM_ENABLES, std::span<const int32_t>(modes, size_t(Channels())));
    }
    case WM_AVG_HI_ALARM_ENABLE: return OnAvgAlarmEnable(true, int32_t(lParam));
    case WM_AVG_LO_ALARM_ENABLE: return OnAvgAlarmEnable(false, int32_t(lParam));
    case WM_FORMAT_CHANGED: {
      const auto* format = reinterpret_cast<const SChannelFormat*>(wParam);
      const LRESULT r = OnFormatChanged(format, int(lParam));
      ShowAvgSettings();  // the average's unit follows the channels' formats
      return r;
    }
    default: return CHistoryAIPage::onMessage(msg, wParam, lParam);
  }
}

// ---- acquisition ----

void CAlarmAIPage::AddToSnapshot(kiv::history_ai::SAcquireSnapshot& s) {
  using namespace alarm_ai_commands;
  auto flag = [this](int box) { return kiv::isChecked(this, box) == kiv::BST_CHECKED ? 1 : 0; };
  m_bReadAvg = flag(aid::kReadAvg);
  m_bReadHiAlarm = flag(aid::kReadHiAlarm);
  m_bReadLoAlarm = flag(aid::kReadLoAlarm);
  // What this run does not read is not read (not the last run's).
  if (!m_bReadAvg) {
    m_AvgValue = m_AvgHistMax = m_AvgHistMin = kiv::ReadText();
    m_AvgHiAlarmState = m_AvgLoAlarmState = kiv::ReadValue<int32_t>();
  }
  if (!m_bReadHistMax) m_AvgHistMax = kiv::ReadText();  // the average's histories come with the channels'
  if (!m_bReadHistMin) m_AvgHistMin = kiv::ReadText();
  if (!m_bReadHiAlarm) m_HiAlarmState = kiv::ReadValue<std::vector<int32_t>>();
  if (!m_bReadLoAlarm) m_LoAlarmState = kiv::ReadValue<std::vector<int32_t>>();
  ShowChannelLamps(true);
  ShowChannelLamps(false);
  if (m_AlarmModel.average) {
    ShowAvgLamp(true);
    ShowAvgLamp(false);
    ShowAvgReadings();
  }
  s.average = m_AlarmModel.average;
  s.readAvg = m_AlarmModel.average && m_bReadAvg != 0;
  s.readHiAlarm = m_bReadHiAlarm != 0;
  s.readLoAlarm = m_bReadLoAlarm != 0;
}

void CAlarmAIPage::ShowResult(const kiv::history_ai::SAcquireResult& result) {
  using namespace alarm_ai_commands;
  if (!m_bVisible) return;
  const SAvgAlarmReadings& a = result.avg;
  // A read that ran and failed leaves its fields not read, not on the last reading's texts (one a
  // Stop cut off before it ran keeps them). The average is the cycle's first read.
  if (result.ValuesRead()) OnPageShowData();
  else if (result.codes) ShowReadings(ModelRow().ids->value, m_Values);
  const bool average = m_AlarmModel.average;
  if (average && m_bReadAvg) TakeAvgReading(a.avgCode, m_AvgValue);
  // One skip after a reset, whichever history display comes first.
  for (bool bMax : {true, false}) {
    ShowHistoryResult(bMax, result);
    const bool ran = (bMax ? result.histMaxCodes : result.histMinCodes).has_value();
    const kiv::ReadValue<int32_t>& code = bMax ? a.avgHistMaxCode : a.avgHistMinCode;
    kiv::ReadText& text = bMax ? m_AvgHistMax : m_AvgHistMin;
    if (ran && average && !code) text = kiv::ReadText();
    if (!code) continue;
    if (m_bSkipHistShow) {
      m_bSkipHistShow = 0;
      continue;
    }
    TakeAvgReading(code, text);
  }
  if (average) ShowAvgReadings();
  // States asked for and not read are unknown again, not the last ones read.
  for (bool bHi : {true, false}) {
    if (!(bHi ? m_bReadHiAlarm : m_bReadLoAlarm)) continue;
    (bHi ? m_HiAlarmState : m_LoAlarmState) = bHi ? a.hiStates : a.loStates;
    ShowChannelLamps(bHi);
    if (!m_AlarmModel.average) continue;
    (bHi ? m_AvgHiAlarmState : m_AvgLoAlarmState) = bHi ? a.avgHiState : a.avgLoState;
    if (m_bReadAvg) ShowAvgLamp(bHi);
  }
}

// ---- history resets of the average ----

void CAlarmAIPage::OnBnClickedResetAvgHistMax() { ResetAvgHistory(true, "复位历史最大值平均值失败"); }
void CAlarmAIPage::OnBnClickedResetAvgHistMin() { ResetAvgHistory(false, "复位历史最小值平均值失败"); }

// The average's reset follows whatever the channels' gave, on a module that has an average.
void CAlarmAIPage::OnBnClickedResetAllHistMax() {
  CHistoryAIPage::OnBnClickedResetAllHistMax();
  if (m_AlarmModel.average) ResetAvgHistory(true, m_AlarmModel.resetAllAvgMaxFailure);
}

void CAlarmAIPage::OnBnClickedResetAllHistMin() {
  CHistoryAIPage::OnBnClickedResetAllHistMin();
  if (m_AlarmModel.average) ResetAvgHistory(false, "复位历史平均最小值失败");
}

void CAlarmAIPage::ResetAvgHistory(bool bMax, const char* failure) {
  using namespace alarm_ai_commands;
  const SAvgAccess& avg = Access().average;
  if (!(bMax ? avg.resetHistMax : avg.resetHistMin)(Handle(), m_nAddress, 1)) {
    Log(QString::fromUtf8(failure));
    return;
  }
  m_bSkipHistShow = 1;
  // The reset value is gone from the module: the reading is the one read after it, or none.
  kiv::ReadText& text = bMax ? m_AvgHistMax : m_AvgHistMin;
  text = kiv::ReadText();
  if (m_bValuesShown) {
    int32_t code = 0;
    const int32_t ok = (bMax ? avg.histMax : avg.histMin)(Handle(), m_nAddress, &code);
    if (!ok) Log(bMax ? QStringLiteral("获取AI平均值历史最大值失败") : QStringLiteral("获取AI平均值历史最小值失败"));
    text = AvgText(kiv::FromCall(ok, code));
  }
  kiv::ShowRead(this, bMax ? aid::kAvgHistMax : aid::kAvgHistMin, text);
}

// ---- alarm clears ----

void CAlarmAIPage::Report(const char* failure) { Report(QStringList{QString::fromUtf8(failure)}); }

// Every failure is a log row; the rows that box their failures show them in one box.
void CAlarmAIPage::Report(const QStringList& failures) {
  if (failures.isEmpty()) return;
  for (const QString& text : failures) Log(text);
  if (!m_AlarmModel.failuresLogged) kiv::messageBox(this, failures.join(QLatin1Char('\n')), QString(), kiv::MB_OK);
}

bool CAlarmAIPage::ClearAlarm(bool bHi, int nChannel) {
  using namespace alarm_ai_commands;
  const int32_t zero = 0;
  const SAIModuleAccess::Write clear = bHi ? Access().clearHi : Access().clearLo;
  if (!clear(Handle(), m_nAddress, &zero, nChannel, nChannel)) {
    Report(bHi ? "清除设备AI上限报警状态失败" : "清除设备AI下限报警状态失败");
    return false;
  }
  // The stored state stays until the next state read.
  const size_t i = size_t(nChannel);
  SetLamp((bHi ? AlarmIds().hiLamp : AlarmIds().loLamp)[i], NoAlarmIfWatched(ChannelEntry(bHi ? m_HiAlarmMode : m_LoAlarmMode, nChannel)));
  return true;
}

bool CAlarmAIPage::ClearAvgAlarm(bool bHi) {
  using namespace alarm_ai_commands;
  const SAvgAccess& avg = Access().average;
  if (!(bHi ? avg.clearHi : avg.clearLo)(Handle(), m_nAddress, 0)) {
    Report(bHi ? "清除设备AI平均值上限报警状态失败" : "清除设备AI平均值下限报警状态失败");
    return false;
  }
  SetLamp(bHi ? aid::kAvgHiLamp : aid::kAvgLoLamp, NoAlarmIfWatched((bHi ? m_AvgHiAlarmMode : m_AvgLoAlarmMode).ValueOr(0)));
  return true;
}

void CAlarmAIPage::OnBnClickedClearHiAlarm(int nChannel) { ClearAlarm(true, nChannel); }
void CAlarmAIPage::OnBnClickedClearLoAlarm(int nChannel) { ClearAlarm(false, nChannel); }
void CAlarmAIPage::OnBnClickedClearAvgHiAlarm() { ClearAvgAlarm(true); }
void CAlarmAIPage::OnBnClickedClearAvgLoAlarm() { ClearAvgAlarm(false); }

void CAlarmAIPage::OnBnClickedCopyClearHiAlarm() {
  for (int ch = 0; ch < Channels(); ++ch) ClearAlarm(true, ch);
  if (AnyAveraging()) ClearAvgAlarm(true);
}

void CAlarmAIPage::OnBnClickedCopyClearLoAlarm() {
  for (int ch = 0; ch < Channels(); ++ch) ClearAlarm(false, ch);
  if (AnyAveraging()) ClearAvgAlarm(false);
}

// ---- read options ----

void CAlarmAIPage::OnBnClickedReadAll() {
  using namespace alarm_ai_commands;
  CHistoryAIPage::OnBnClickedReadAll();
  const bool all = kiv::isChecked(this, ids::kReadAll) == kiv::BST_CHECKED;
  for (int box : {aid::kReadHiAlarm, aid::kReadLoAlarm, aid::kReadAvg})
    kiv::setCheck(this, box, all ? kiv::BST_CHECKED : kiv::BST_UNCHECKED);
  m_bReadAvg = m_bReadHiAlarm = m_bReadLoAlarm = all ? 1 : 0;
}

// ---- alarm-settings dialog ----

void CAlarmAIPage::SetAlarmDialog(kiv::history_ai::IAlarmSettingsDialog* dialog) {
  using namespace alarm_ai_commands;
  m_pAlarmDlg = dialog;
  kiv::enableItem(this, aid::kAlarmSettings, dialog && ControlState() != 0);
}

void CAlarmAIPage::OnBnClickedAlarmSettings() {
  using namespace alarm_ai_commands;
  if (!m_pAlarmDlg) return;
  SAlarmDialogInit init;
  for (size_t i = 0; i < init.ranges.size() && int(i) < Channels(); ++i) {
    init.showTypes[i] = m_nShowTypes[i];
    init.ranges[i] = m_Ranges[i];  // unread: no scale for the values
    init.max[i] = m_fMax[i];
    init.min[i] = m_fMin[i];
  }
  init.avgRange = m_AvgRangeCode;
  m_pAlarmDlg->InitFromPage(init);
  m_pAlarmDlg->ShowDialog();
}

LRESULT CAlarmAIPage::OnAlarmEnables(bool bHi, std::span<const int32_t> modes) {
  auto& mine = bHi ? m_HiAlarmMode : m_LoAlarmMode;
  // An alarm switched off turns grey at once; the others take their colours at the next states.
  std::vector<int32_t> taken = mine.ValueOr(std::vector<int32_t>(size_t(Channels()), 0));
  for (int ch = 0; ch < Channels() && size_t(ch) < modes.size(); ++ch) {
    taken[size_t(ch)] = modes[ch];
    if (!modes[ch]) SetLamp((bHi ? AlarmIds().hiLamp : AlarmIds().loLamp)[size_t(ch)], kiv::ReadValue<bool>());
  }
  // Modes of only some channels leave a block never read as it was.
  if (mine || modes.size() >= size_t(Channels())) mine = kiv::ReadOf(std::move(taken));
  return 1;
}

LRESULT CAlarmAIPage::OnAvgAlarmEnable(bool bHi, int32_t mode) {
  using namespace alarm_ai_commands;
  (bHi ? m_AvgHiAlarmMode : m_AvgLoAlarmMode) = kiv::ReadOf(mode);
  if (!mode) SetLamp(bHi ? aid::kAvgHiLamp : aid::kAvgLoLamp, kiv::ReadValue<bool>());
  return 1;
}

// ---- settings file ----

void CAlarmAIPage::ReadAlarmSettingsForExport() {
  using namespace alarm_ai_commands;
  const int32_t h = Handle(), a = m_nAddress;
  const int last = Channels() - 1;
  const SAIModuleAccess& m = Access();
  // A failed read keeps what the page held before, with its row.
  auto read = [&](SAIModuleAccess::Read call, kiv::ReadValue<std::vector<int32_t>>& into, const char* failure) {
    std::vector<int32_t> values(size_t(Channels()), 0);
    const int32_t ok = call(h, a, values.data(), 0, last);
    into = into.Refreshed(kiv::FromCall(ok, std::move(values)));
    if (!ok) Report(failure);
  };
  auto readOne = [&](auto call, kiv::ReadValue<int32_t>& into, const char* failure) {
    int32_t value = 0;
    const auto ok = call(h, a, &value);
    into = into.Refreshed(kiv::FromCall(ok, value));
    if (!ok) Report(failure);
  };
  read(m.hiModes, m_HiAlarmMode, "获取AI上限报警模式失败");
  read(m.loModes, m_LoAlarmMode, "获取AI下限报警模式失败");
  if (m_AlarmModel.average) {
    readOne(m.average.hiMode, m_AvgHiAlarmMode, "获取AI平均值上限报警模式失败");
    readOne(m.average.loMode, m_AvgLoAlarmMode, "获取AI平均值下限报警模式失败");
  }
  read(m.hiValues, m_HiAlarmValue, "获取上限报警值失败");
  read(m.loValues, m_LoAlarmValue, "获取下限报警值失败");
  if (!m_AlarmModel.average) return;
  readOne(m.average.hiValue, m_AvgHiAlarmValue, "获取平均值上限报警值失败");
  readOne(m.average.loValue, m_AvgLoAlarmValue, "获取平均值下限报警值失败");
}

bool CAlarmAIPage::AlarmSettingsRead() const {
  const bool channels = m_HiAlarmMode && m_LoAlarmMode && m_HiAlarmValue && m_LoAlarmValue;
  if (!m_AlarmModel.average) return channels;
  return channels && m_AvgHiAlarmMode && m_AvgLoAlarmMode && m_AvgHiAlarmValue && m_AvgLoAlarmValue;
}

void CAlarmAIPage::FillConfig(SAIModuleConfig& cfg) const {
  using namespace alarm_ai_commands;
  FillChannelConfig(cfg, m_strModel, Channels(), [this](size_t i) {
    return SConfigChannel{Enabled(int(i)), m_Ranges[i].ValueOr(kNoRangeCode), m_nShowTypes[i], m_strUnits[i], m_fMax[i], m_fMin[i]};
  });
  cfg.averageKeys = m_AlarmModel.average;  // a module that does not average gave no average's keys
  // A setting never read goes in as never read: an import does not take it as the module's.
  cfg.nAvgUpAlarmMode = Held(m_AvgHiAlarmMode);
  cfg.nAvgDownAlarmMode = Held(m_AvgLoAlarmMode);
  cfg.nAvgUpAlarmVal = Held(m_AvgHiAlarmValue);
  cfg.nAvgDownAlarmVal = Held(m_AvgLoAlarmValue);
  for (int ch = 0; ch < Channels() && ch < kAIConfigMaxChannels; ++ch) {
    const size_t i = size_t(ch);
    cfg.nAvgEnable[i] = AvgEnabled(int(i));
    cfg.nUpAlarmMode[i] = HeldAt(m_HiAlarmMode, i);
    cfg.nDownAlarmMode[i] = HeldAt(m_LoAlarmMode, i);
    cfg.nUpAlarmVal[i] = HeldAt(m_HiAlarmValue, i);
    cfg.nDownAlarmVal[i] = HeldAt(m_LoAlarmValue, i);
  }
}

void CAlarmAIPage::OnBnClickedExportConfig() {
  using namespace alarm_ai_commands;
  const QString path = ChooseAIConfigFileToExport(*this, m_strModel);
  if (path.isEmpty()) return;
  // The file holds the module's settings: one the module did not give is not written as if it had.
  ReadAlarmSettingsForExport();
  if (!AlarmSettingsRead() || !RangesRead() || !m_Enables || (m_AlarmModel.average && !m_AvgEnables)) {
    Log(QStringLiteral("导出配置文件失败"));
    return;
  }
  SAIModuleConfig cfg;
  FillConfig(cfg);
  Log(WriteAIModuleConfigIni(path, cfg) ? QStringLiteral("导出配置文件成功") : QStringLiteral("导出配置文件失败"));
}

void CAlarmAIPage::TakeConfig(const SAIModuleConfig& cfg) {
  using namespace alarm_ai_commands;
  m_AvgHiAlarmValue = Taken(cfg.nAvgUpAlarmVal);
  m_AvgLoAlarmValue = Taken(cfg.nAvgDownAlarmVal);
  m_AvgHiAlarmMode = Taken(cfg.nAvgUpAlarmMode);
  m_AvgLoAlarmMode = Taken(cfg.nAvgDownAlarmMode);
  const int n = std::min(Channels(), int(kAIConfigMaxChannels));
  m_HiAlarmMode = TakenBlock(cfg.nUpAlarmMode, n);
  m_LoAlarmMode = TakenBlock(cfg.nDownAlarmMode, n);
  m_HiAlarmValue = TakenBlock(cfg.nUpAlarmVal, n);
  m_LoAlarmValue = TakenBlock(cfg.nDownAlarmVal, n);
  // Taken as the module's here; the import puts back what the page held when the write is refused.
  std::vector<int32_t> enables = EnablesOrNone();
  for (int ch = 0; ch < Channels() && ch < kAIConfigMaxChannels; ++ch) enables[size_t(ch)] = cfg.byEnable[ch] ? 1 : 0;
  m_Enables = kiv::ReadOf(std::move(enables));
  std::vector<int32_t> averaged = AvgEnablesOrNone();
  for (int ch = 0; ch < Channels() && ch < kAIConfigMaxChannels; ++ch) averaged[size_t(ch)] = cfg.nAvgEnable[ch];
  m_AvgEnables = kiv::ReadOf(std::move(averaged));
  for (int ch = 0; ch < Channels() && ch < kAIConfigMaxChannels; ++ch) {
    const size_t i = size_t(ch);
    m_Ranges[i] = cfg.nRange[i] == kNoRangeCode ? kiv::ReadValue<int32_t>() : kiv::ReadOf(cfg.nRange[i]);
    m_nShowTypes[i] = cfg.nShowType[i];
    if (m_nShowTypes[i] == kShowCustom) {
      m_strUnits[i] = cfg.strUnit[i];
      m_fMax[i] = cfg.fMax[i];
      m_fMin[i] = cfg.fMin[i];
    } else {
      RangeLimits(ch);
    }
  }
}

CAlarmAIPage::SImportTaken CAlarmAIPage::WriteImportedSettings() {
  using namespace alarm_ai_commands;
  const int32_t h = Handle(), a = m_nAddress;
  const int last = Channels() - 1;
  const SAIModuleAccess& m = Access();
  QStringList failures;
  auto check = [&failures](bool ok, const char* failure) {
    if (!ok) failures << QString::fromUtf8(failure);
    return ok;
  };
  SImportTaken t;
  // The module's enables are the bits of one write: all or none taken.
  t.enables = check(m.writeEnables(h, a, Channels(), m_Enables.Value().data()) == Channels(), m_AlarmModel.importEnablesFailure);
  if (!t.enables && m_AlarmModel.importStopsAtEnables) {
    Report(failures);
    return {false, false, false, false, false, false, false, false, false, false, false};
  }
  // A block with a channel's code never read nor imported is not sent.
  t.ranges = check(RangesRead() && m.setRanges(h, a, RangeCodes().data(), 0, last), m_AlarmModel.importRangesFailure);
  const bool average = m_AlarmModel.average;
  if (average)
    t.avgEnables = check(m.average.setEnables(h, a, m_AvgEnables.Value().data(), 0, last), m_AlarmModel.importAvgEnablesFailure);
  // A setting neither read nor in the file is not sent (its failure row stands for it).
  auto block = [&](SAIModuleAccess::Write call, const kiv::ReadValue<std::vector<int32_t>>& v, const char* failure) {
    return check(v && call(h, a, v.Value().data(), 0, last), failure);
  };
  auto one = [&](auto call, const kiv::ReadValue<int32_t>& v, const char* failure) {
    return check(v && call(h, a, v.Value()), failure);
  };
  t.hiModes = block(m.setHiModes, m_HiAlarmMode, "设置上限报警模式失败");
  t.loModes = block(m.setLoModes, m_LoAlarmMode, "设置下限报警模式失败");
  if (average) {
    t.avgHiMode = one(m.average.setHiMode, m_AvgHiAlarmMode, "设置平均值上限报警模式失败");
    t.avgLoMode = one(m.average.setLoMode, m_AvgLoAlarmMode, "设置平均值下限报警模式失败");
  }
  t.loValues = block(m.setLoValues, m_LoAlarmValue, "设置下限报警值失败！");
  t.hiValues = block(m.setHiValues, m_HiAlarmValue, "设置上限报警值失败！");
  if (average) {
    t.avgLoValue = one(m.average.setLoValue, m_AvgLoAlarmValue, "设置平均值下限报警值失败！");
    t.avgHiValue = one(m.average.setHiValue, m_AvgHiAlarmValue, "设置平均值上限报警值失败！");
  }
  Report(failures);
  return t;
}

// What the page holds, as the parameter pass brings it.
kiv::history_ai::SParamResult CAlarmAIPage::CurrentParams() const {
  using namespace alarm_ai_commands;
  // Only what the module gave or took counts as read (the ranges a block: every channel's or none).
  return {.safeTime = m_SafeTime,
          .ranges = RangesRead() ? kiv::ReadOf(RangeCodes()) : kiv::ReadValue<std::vector<int32_t>>(),
          .enables = m_Enables,
          .alarm = {.avgEnables = m_AvgEnables, .hiStates = m_HiAlarmState, .loStates = m_LoAlarmState,
                    .hiModes = m_HiAlarmMode, .loModes = m_LoAlarmMode, .avgHiState = m_AvgHiAlarmState,
                    .avgLoState = m_AvgLoAlarmState, .avgHiMode = m_AvgHiAlarmMode, .avgLoMode = m_AvgLoAlarmMode}};
}

void CAlarmAIPage::OnBnClickedImportConfig() {
  using namespace alarm_ai_commands;
  SAIModuleConfig held, cfg;
  FillConfig(held);  // what the file holds that the check refuses stays as the page holds it
  const SAIConfigCodes codes{.channels = Channels(),
                             .rangeTaken = [this](int32_t code) { return RangeRow(ModelRow().ranges, code) >= 0; },
                             .alarmModes = kAlarmModeCount};
  QString keysRefused;
  if (!ImportAIModuleConfig(*this, m_strModel, cfg, held, codes, keysRefused)) return;
  if (!keysRefused.isEmpty()) Log(keysRefused);
  // A range block write carries every channel: one neither read nor in the file makes it unsendable.
  for (int ch = 0; ch < Channels() && ch < kAIConfigMaxChannels; ++ch)
    if (!RangeRead(ch) && (ch >= cfg.nChannelCount || cfg.nRange[ch] == held.nRange[ch])) cfg.nRange[ch] = kNoRangeCode;
  // What the module refuses stays as the page held it: readings are scaled by imported ranges,
  // lamps follow imported modes, only once the module took them.
  const std::vector<kiv::ReadValue<int32_t>> heldRanges = m_Ranges;
  const kiv::ReadValue<std::vector<int32_t>> heldHiModes = m_HiAlarmMode, heldLoModes = m_LoAlarmMode,
                                             heldHiValues = m_HiAlarmValue, heldLoValues = m_LoAlarmValue;
  const kiv::ReadValue<std::vector<int32_t>> heldAvgEnables = m_AvgEnables;
  const kiv::ReadValue<int32_t> heldAvgHiMode = m_AvgHiAlarmMode, heldAvgLoMode = m_AvgLoAlarmMode,
                                heldAvgHiValue = m_AvgHiAlarmValue, heldAvgLoValue = m_AvgLoAlarmValue;
  const kiv::ReadValue<std::vector<int32_t>> heldEnables = m_Enables;
  const std::vector<int> heldShowTypes = m_nShowTypes;
  const std::vector<QString> heldUnits = m_strUnits;
  const std::vector<float> heldMax = m_fMax, heldMin = m_fMin;
  TakeConfig(cfg);
  const SImportTaken taken = WriteImportedSettings();
  if (!taken.enables && m_AlarmModel.importStopsAtEnables) {
    m_AvgEnables = heldAvgEnables;
    m_Ranges = heldRanges;
    m_Enables = heldEnables;
    m_HiAlarmMode = heldHiModes;
    m_LoAlarmMode = heldLoModes;
    m_HiAlarmValue = heldHiValues;
    m_LoAlarmValue = heldLoValues;
    m_nShowTypes = heldShowTypes;
    m_strUnits = heldUnits;
    m_fMax = heldMax;
    m_fMin = heldMin;
    return;
  }
  if (!taken.avgEnables) m_AvgEnables = heldAvgEnables;
  if (!taken.avgHiMode) m_AvgHiAlarmMode = heldAvgHiMode;
  if (!taken.avgLoMode) m_AvgLoAlarmMode = heldAvgLoMode;
  if (!taken.avgHiValue) m_AvgHiAlarmValue = heldAvgHiValue;
  if (!taken.avgLoValue) m_AvgLoAlarmValue = heldAvgLoValue;
  if (!taken.hiModes) m_HiAlarmMode = heldHiModes;
  if (!taken.loModes) m_LoAlarmMode = heldLoModes;
  if (!taken.hiValues) m_HiAlarmValue = heldHiValues;
  if (!taken.loValues) m_LoAlarmValue = heldLoValues;
  if (!taken.enables) m_Enables = heldEnables;
  if (!taken.ranges) {
    m_Ranges = heldRanges;
    for (int ch = 0; ch < Channels(); ++ch)
      if (m_nShowTypes[size_t(ch)] != kShowCustom) RangeLimits(ch);
  }
  // The imported display formats stay: the refill takes unit and limits from the range only for
  // the channels not in custom display.
  const std::vector<int> showTypes = m_nShowTypes;
  const std::vector<QString> units = m_strUnits;
  const std::vector<float> max = m_fMax, min = m_fMin;
  OnPageParamsRead(CurrentParams());
  for (int ch = 0; ch < Channels(); ++ch) {
    const size_t i = size_t(ch);
    if (showTypes[i] != kShowCustom) continue;
    m_strUnits[i] = units[i];
    m_fMax[i] = max[i];
    m_fMin[i] = min[i];
    ShowUnit(ch, true);
  }
  UpdateWaveRange();
  // A write the module refused has its row: the import is not told as done.
  if (taken.All() && keysRefused.isEmpty()) Log(QStringLiteral("导入配置文件成功"));
}

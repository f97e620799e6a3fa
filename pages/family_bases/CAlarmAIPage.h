#pragma once
// Base of the history input pages whose module also averages chosen channels and raises upper and
// lower limit alarms per channel and for the average: the history page with an averaging flag per
// channel, the average's row (value, range, unit, histories, resets, lamps, clears), the alarm
// lamps and clears of the channels, three more read options, the settings file and the page side
// of the alarm-settings dialog. Each model is an SAlarmAIModel row.
#include "pages/family_bases/CHistoryAIPage.h"

#include <QStringList>

#include <array>
#include <optional>

struct SAIModuleConfig;

namespace kiv::history_ai {

// Control ids of the average, the alarms and the averaging flags.
struct SAlarmIds {
  std::span<const int> avgEnable, hiLamp, loLamp, clearHi, clearLo;
};
extern const SAlarmIds kEightChannelAlarmIds;

namespace alarm_ids {
constexpr int kAvgEnableCopy = 2290, kClearAllHi = 2574, kClearAllLo = 2578;
constexpr int kReadHiAlarm = 1401, kReadLoAlarm = 1407, kReadAvg = 1402;
constexpr int kAvgValue = 1157, kAvgHistMax = 2553, kAvgHistMin = 2554, kAvgRange = 1160, kAvgUnit = 1598;
constexpr int kResetAvgMax = 2480, kResetAvgMin = 2481, kClearAvgHi = 2251, kClearAvgLo = 2252;
constexpr int kAvgHiLamp = 1373, kAvgLoLamp = 1374;
constexpr int kExport = 1354, kImport = 1356, kAlarmSettings = 1358;
}  // namespace alarm_ids

struct SAlarmDialogModel;

struct SAlarmAIModel {
  SHistoryAIModel history;   // ranges, formats, ids; .alarms = true
  const char* avgUnit;       // the average's unit in engineering display
  const SAlarmIds* alarmIds;
  bool average = true;       // the module averages chosen channels (the named calls)
  // Failures of clears, the export's reads and the import's writes go to the log (else a box).
  bool failuresLogged = false;
  // The import stops when the module refuses the enables (nothing else written, nothing shown).
  bool importStopsAtEnables = false;
  const char* importEnablesFailure = "导入AI使能参数失败";
  const char* importRangesFailure = "导入AI量程参数失败";
  const char* importAvgEnablesFailure = "导入AI平均使能参数失败";
  // The average's part of the history-maximum copy-down.
  const char* resetAllAvgMaxFailure = "复位历史平均最大值失败";
  // The page's own alarm-settings dialog, made hidden with the page (null: none).
  const SAlarmDialogModel* alarmDialog = nullptr;
  bool watchdogTips = false;           // the page base's watchdog tip on the safe time and the export
  bool copyDownsWhileReading = false;  // the reset and clear copy-downs stay usable before the parameters
};

// What the alarm-settings dialog is given when it is shown: display formats, ranges and limits.
struct SAlarmDialogInit {
  std::array<int32_t, 8> showTypes{};
  std::array<kiv::ReadValue<int32_t>, 8> ranges;  // not read where the page did not read one
  kiv::ReadValue<int32_t> avgRange;               // not read while the average has none
  std::array<float, 8> max{}, min{};
};

// The page's side of its alarm-settings dialog (the dialog lives as long as the page, only shown
// and hidden; it reports the modes it reads or writes back with the four enable messages).
class IAlarmSettingsDialog {
 public:
  virtual ~IAlarmSettingsDialog() = default;
  virtual void InitFromPage(const SAlarmDialogInit& init) = 0;
  virtual void ShowDialog() = 0;
};

}  // namespace kiv::history_ai

class CAlarmSettingsDlg;

class CAlarmAIPage : public CHistoryAIPage {
 public:
  using AlarmModel = kiv::history_ai::SAlarmAIModel;

  CAlarmAIPage(const AlarmModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CAlarmAIPage() override;

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  // Value and text of a raw code in engineering display (deviceType: the module's factory row code).
  static float CodeToCurrent(const AlarmModel& model, uint32_t deviceType, int32_t range, int32_t code,
                             QString& text);

  // Handlers, by control.
  void OnBnClickedAvgEnable(int nChannel);
  void OnBnClickedCopyAvgEnable();
  void OnBnClickedResetAvgHistMax();
  void OnBnClickedResetAvgHistMin();
  void OnBnClickedResetAllHistMax() override;
  void OnBnClickedResetAllHistMin() override;
  void OnBnClickedClearHiAlarm(int nChannel);
  void OnBnClickedClearLoAlarm(int nChannel);
  void OnBnClickedCopyClearHiAlarm();
  void OnBnClickedCopyClearLoAlarm();
  void OnBnClickedClearAvgHiAlarm();
  void OnBnClickedClearAvgLoAlarm();
  void OnBnClickedReadAll() override;
  void OnBnClickedExportConfig();
  void OnBnClickedImportConfig();
  void OnBnClickedAlarmSettings();
  // The alarm-settings dialog's modes of every channel (hi or lo), or of the average.
  LRESULT OnAlarmEnables(bool bHi, std::span<const int32_t> modes);
  LRESULT OnAvgAlarmEnable(bool bHi, int32_t mode);

  // The dialog "报警设置" shows (not owned; null: the button stays disabled).
  void SetAlarmDialog(kiv::history_ai::IAlarmSettingsDialog* dialog);
  // The page's own alarm-settings dialog, when its row has one.
  CAlarmSettingsDlg* AlarmDialog() const { return m_pOwnAlarmDlg.get(); }
  const AlarmModel& AlarmRow() const { return m_AlarmModel; }

  bool AvgChannelsSameRange();
  bool ShowTypesUniform() const;

  // ---- data model (besides the history page's) ----
  kiv::ReadValue<std::vector<int32_t>> m_AvgEnables;  // the averaging flags the module gave or took
  int32_t AvgEnabled(int nChannel) const {
    return m_AvgEnables && size_t(nChannel) < m_AvgEnables.Value().size() ? m_AvgEnables.Value()[size_t(nChannel)] : 0;
  }
  std::vector<int32_t> AvgEnablesOrNone() const { return m_AvgEnables.ValueOr(std::vector<int32_t>(size_t(Channels()), 0)); }
  int m_nAvgRefChannel = 0;
  // The average's range (AvgRange): not read while it has none (not read, none or differing ranges).
  kiv::ReadValue<int32_t> m_AvgRangeCode;
  // The range the channels the module averages share: not read while their flags or ranges are
  // not, none (read) when none averages or their ranges differ.
  kiv::ReadValue<std::optional<int32_t>> AvgRange() const;
  // The average's range caption and unit, from the averaging flags, the ranges and the display
  // formats (empty when nothing is averaged).
  kiv::ReadText AvgRangeText() const;
  kiv::ReadText AvgUnitText() const;
  // The average's readings: the text of the last one the averaging converted (it stays while the
  // averaged channels disagree, not shown), or not read.
  kiv::ReadText m_AvgValue, m_AvgHistMax, m_AvgHistMin;
  // The alarm modes and values as the module gave or took them.
  kiv::ReadValue<std::vector<int32_t>> m_HiAlarmMode, m_LoAlarmMode, m_HiAlarmValue, m_LoAlarmValue;
  kiv::ReadValue<int32_t> m_AvgHiAlarmMode, m_AvgLoAlarmMode, m_AvgHiAlarmValue, m_AvgLoAlarmValue;
  // A channel's entry of a read block (0 while not read: no alarm mode is watched).
  static int32_t ChannelEntry(const kiv::ReadValue<std::vector<int32_t>>& block, int nChannel) {
    return block && size_t(nChannel) < block.Value().size() ? block.Value()[size_t(nChannel)] : 0;
  }
  // The states of the last read (a refused or failed read: unknown again).
  kiv::ReadValue<std::vector<int32_t>> m_HiAlarmState, m_LoAlarmState;
  kiv::ReadValue<int32_t> m_AvgHiAlarmState, m_AvgLoAlarmState;
  int m_bReadAvg = 0, m_bReadHiAlarm = 0, m_bReadLoAlarm = 0;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool AveragingModule() const override { return m_AlarmModel.average; }
  void SetControlState(int nMode) override;
  void ShowReadFields() override;
  void AddColumns(std::vector<kiv::form::Column>& columns) override;
  void AddBelowTable(QWidget* outer, QGridLayout* grid, int row, std::span<const kiv::form::Column> columns) override;
  void AddSettingsButtons(std::vector<std::pair<int, const char*>>& buttons) override;
  void ShowMoreParams(const kiv::history_ai::SParamResult& params) override;
  void AfterRangeChange(int nChannel, bool bOk) override;
  void AfterRangeCopy(int nRow, bool bOk) override;
  void AfterEnableChange(bool bOk) override;
  void AfterRestoreDisplay() override;
  void AfterEnableCopy(int32_t state) override;
  void AfterEnableCopyRefused() override;
  void AddToSnapshot(kiv::history_ai::SAcquireSnapshot& s) override;
  void ShowResult(const kiv::history_ai::SAcquireResult& result) override;

 private:
  const kiv::history_ai::SAlarmIds& AlarmIds() const { return *m_AlarmModel.alarmIds; }
  bool AnyAveraging() const;
  bool AvgBoxChecked(int nChannel) const;
  void ConnectAlarmControls();
  // A lamp by the page's rule: red or green by the state when the alarm is on, else grey.
  // A lamp on the alarm state read (on or off), or in no state while it is not read or watched.
  void SetLamp(int id, const kiv::ReadValue<bool>& alarm);
  void ShowChannelLamps(bool bHi);
  void ShowAvgLamp(bool bHi);
  // The averaged channels share a range and every channel one display format: the average converts.
  bool AvgConverts();
  // The average's code converted; not read when the code was not or the averaging tests fail.
  kiv::ReadText AvgText(const kiv::ReadValue<int32_t>& code);
  // An average reading into its text: not read when its read failed, converted while the averaging
  // tests hold (else the text stays).
  void TakeAvgReading(const kiv::ReadValue<int32_t>& code, kiv::ReadText& text);
  // The average's readings on their edits (none while the averaging tests fail).
  void ShowAvgReadings();
  // The averaging flags read back after a change (bChanged: the module took it).
  void RefreshAvgEnables(bool bChanged);
  // The averaging flags on their boxes, with the average's range and unit.
  void ShowAvgEnables();
  // The average's range and unit as the page holds what they come from.
  void ShowAvgSettings();
  bool ReadAvgEnablesBeforeWrite();
  void ResetAvgHistory(bool bMax, const char* failure);
  bool ClearAlarm(bool bHi, int nChannel);
  bool ClearAvgAlarm(bool bHi);
  // A failure is a log row; on rows that box their failures also one box for all of them.
  void Report(const char* failure);
  void Report(const QStringList& failures);
  // The alarm modes and values read again for a file (each failure reported).
  void ReadAlarmSettingsForExport();
  // The page holds every alarm mode and value the module has (the average's too).
  bool AlarmSettingsRead() const;
  void FillConfig(SAIModuleConfig& cfg) const;
  void TakeConfig(const SAIModuleConfig& cfg);
  // What the module took of an import.
  struct SImportTaken {
    bool enables = true, ranges = true, hiModes = true, loModes = true, hiValues = true, loValues = true;
    bool avgEnables = true, avgHiMode = true, avgLoMode = true, avgHiValue = true, avgLoValue = true;
    bool All() const {
      return enables && ranges && hiModes && loModes && hiValues && loValues && avgEnables && avgHiMode && avgLoMode &&
             avgHiValue && avgLoValue;
    }
  };
  // The imported settings to the module, each failure reported (a stop at refused enables when the
  // row says so).
  SImportTaken WriteImportedSettings();
  kiv::history_ai::SParamResult CurrentParams() const;

  const AlarmModel& m_AlarmModel;
  kiv::history_ai::IAlarmSettingsDialog* m_pAlarmDlg = nullptr;
  std::unique_ptr<CAlarmSettingsDlg> m_pOwnAlarmDlg;
};

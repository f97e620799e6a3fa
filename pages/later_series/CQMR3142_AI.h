#pragma once
// The AI tab of the QMR-3142 page: the four inputs' on-board and custom ranges, values, units and
// alarm lamps, CSV recording and the waveform. A paced worker reads the 12-bit codes at the typed
// interval; the alarm states are read only when a display is due (every 100 ms at most, and only
// while the tab is in view); every cycle gives one CSV row. The settings live in the
// settings dialog (CQMR3142_AI_Set), which reports each change; the tab copies what it shows.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/base/RecordedRow.h"
#include "pages/later_series/CQMR3142Model.h"
#include "platform/StatePicture.h"

#include <array>
#include <atomic>
#include <memory>

class CQMR3142_AI_Set;
class CSaveDataDlg_csv;

class CQMR3142_AI : public CBaseDlgClass {
  Q_OBJECT

 public:
  // Start: a text that is not an integer brings the box, the interval before stays, and Start goes on.
  static constexpr kiv::SIntervalRule kIntervalRule{kiv::IntervalText::BoxKeeps, 1000};
  static constexpr int IDC_INTERVAL = 1282, IDC_START = 2218, IDC_STOP = 2219, IDC_CONFIG = 2392;
  static constexpr int IDC_CLEAR_ALARM = 2221, IDC_RECORDER_FRAME = 1726, IDC_WAVE_FRAME = 1746;
  static constexpr std::array<int, 4> IDC_RANGE = {1354, 1355, 1356, 1357};
  static constexpr std::array<int, 4> IDC_CUSTOM = {2317, 2318, 2319, 2320};
  static constexpr std::array<int, 4> IDC_VALUE = {1210, 1211, 1212, 1213};
  static constexpr std::array<int, 4> IDC_UNIT = {2209, 2210, 2211, 2212};
  static constexpr std::array<int, 4> IDC_LAMP = {2234, 2235, 2236, 2237};
  static constexpr std::array<int, 4> IDC_HISTORY_MAX = {2330, 2331, 2332, 2333};
  static constexpr std::array<int, 4> IDC_HISTORY_MIN = {2335, 2336, 2337, 2338};
  static constexpr int kShowThrottleMs = 100;
  // What the settings dialog reports as changed (SetChanged's `what`).
  enum Change { kAll = 0, kEnables, kRanges, kFormats, kAlarmsCleared, kAlarmModes };
  enum UiState { kInitial = 0, kStopped = 1, kRunning = 2 };

  CQMR3142_AI(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3142_AI() override;

  bool DestroyWindow() override;

  void OnBnClickedStart();
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedStop();
  void OnBnClickedClearAlarm();
  void OnBnClickedConfig();
  // The settings dialog's report: what changed, and 0 or the channel + 1 of a cleared alarm.
  void OnSetChanged(int what, int channel);
  void OnFormatChanged();
  // "Time", then "AI<i>(<unit>)" and "AlarmSts<i>" of every enabled channel.
  QString CsvHeader() const;

  CQMR3142_AI_Set* SettingsDialog() const { return m_pSet; }
  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  bool IsRunning() const { return m_bRunning; }
  bool SettingsArrived() const { return !m_bFirstSettings; }
  // Cycles of the current run that read codes, and displays shown (tests wait for them).
  int Cycles() const { return m_nCycles; }
  int Displays() const { return m_nDisplays; }
  bool WorkerRunning() const { return m_Acquirer.isRunning(); }
  int WorkerStarts() const { return m_Acquirer.starts(); }
  QString ValueText(int ch) const { return m_Texts[size_t(ch)].ValueOr(QString()); }
  const kiv::ReadValue<int32_t>& AlarmState(int ch) const { return m_AlarmStates[size_t(ch)]; }
  const kiv::ReadValue<kiv::later_series::mixed::AlarmModes>& AlarmModes() const { return m_AlarmModes; }
  const SWaveRange& WaveRange() const { return m_WaveRange; }

 signals:
  // The alarm modes were (re)read or written (not read when neither).
  void alarmModesChanged(const kiv::ReadValue<kiv::later_series::mixed::AlarmModes>& modes);

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // What the worker shares with the tab: whether a display may be shown.
  struct Shared {
    std::atomic<bool> visible{false};
    kiv::Clock::time_point lastShown{};  // worker thread only
    bool shownOnce = false;              // worker thread only
  };
  struct Job {
    int32_t handle = -1;
    int address = 0;
    int run = 0;
    kiv::Clock* clock = nullptr;
    std::shared_ptr<Shared> shared;
  };
  struct Reading {
    int run = 0;
    kiv::ReadValue<std::array<uint16_t, kiv::later_series::mixed::kChannels>> codes;
    bool show = false;      // a display is due
    kiv::ReadValue<kiv::later_series::mixed::Codes> alarms;  // read only when a display is due
  };
  static Reading Acquire(const Job& job, kiv::WorkerCycle& cycle);
  void OnReading(const Reading& r);
  void ConvertValues();
  void OnShowData();
  void OnSaveRow(bool alarmsRead);
  void SetUiState(int state);
  void UpdateWaveRange(bool enableChannels);
  bool ChannelsShareRange();
  // Enabled, or with an alarm mode, as read: false while not read.
  bool ChannelOn(int ch) const;
  bool AlarmModeOn(int ch) const;
  // The lamp of a channel: its alarm state while it is on and has an alarm mode, else not read.
  void ShowAlarmLamp(int ch);
  void CopyRange(int ch);
  void CopyFormat(int ch);
  void ClearAlarmShown(int ch);

  CDialogWaveForm* m_pWaveForm = nullptr;  // owned through the widget tree
  CSaveDataDlg_csv* m_pRecorder = nullptr;
  CQMR3142_AI_Set* m_pSet = nullptr;        // a window of its own, a child of the tab
  bool m_bFirstSettings = true;
  bool m_bRunning = false;
  int m_nRun = 0;
  int m_nCycles = 0;
  int m_nDisplays = 0;
  int m_nInterval = kIntervalRule.firstMs;
  std::array<uint16_t, kiv::later_series::mixed::kChannels> m_wCodes{};
  std::array<float, kiv::later_series::mixed::kChannels> m_fValues{};
  std::array<kiv::ReadText, kiv::later_series::mixed::kChannels> m_Texts;  // not read: the read failed or no range
  kiv::ReadValue<kiv::later_series::mixed::Codes> m_Ranges;  // as the settings window read or wrote them
  kiv::ReadValue<kiv::later_series::mixed::Bytes> m_Enabled;  // as the settings window read or wrote them
  std::array<QString, kiv::later_series::mixed::kChannels> m_strUnits;
  kiv::later_series::mixed::Codes m_nFormats{};
  std::array<float, kiv::later_series::mixed::kChannels> m_fCustomMax{}, m_fCustomMin{};
  int m_nFirstEnabled = 0;
  kiv::ReadValue<kiv::later_series::mixed::AlarmModes> m_AlarmModes;  // as the settings window holds them
  // The alarm states of the last display's read: not read when that read failed.
  std::array<kiv::ReadValue<int32_t>, kiv::later_series::mixed::kChannels> m_AlarmStates;
  CRecordColumns m_Columns;  // the recorded channels, fixed at Start
  SWaveRange m_WaveRange;
  std::shared_ptr<Shared> m_pShared = std::make_shared<Shared>();
  kiv::PageWorker<Job, Reading> m_Acquirer;
};

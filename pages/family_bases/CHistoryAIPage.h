#pragma once
// Base of the history-value input pages: per channel the live value with the module's history
// maximum and minimum, per-channel and all-channel history resets, ranges and enables (one by one
// or copied down from channel 0), the safe-communication time, display formats, the waveform and
// recorder panels. A parameter pass reads safe time, ranges and enables once; acquisition runs on
// a paced worker from Start to Stop. Each model is a row of HistoryAIModels; the channel count is
// the row's.
#include "pages/family_bases/HistoryAIModel.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadValue.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/PageWorker.h"
#include "pages/base/RecordedRow.h"
#include "platform/Form.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CCalibratel_AI;
namespace kiv {
struct SafeTimeRow;
}
class CSaveDataDlg_csv;
class QGridLayout;
class QGroupBox;
class QVBoxLayout;
struct SChannelFormat;

namespace kiv::history_ai {

struct SAIModuleAccess;

// The parameter pass: what it reads with, what it brings back.
struct SParamSnapshot {
  bool again = false;  // Start reads what the first pass could not: no progress rows
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 8;
  bool alarms = false;   // also the alarm states and alarm modes
  bool average = false;  // also the averaging flags and the average's alarm states and modes
  const SHistoryAIModel* model = nullptr;
};
// Averaging flags, alarm states and modes of the channels and of the average, each as its read
// gave it (not read when it failed or did not run).
struct SAlarmParams {
  kiv::ReadValue<std::vector<int32_t>> avgEnables, hiStates, loStates, hiModes, loModes;
  kiv::ReadValue<int32_t> avgHiState, avgLoState, avgHiMode, avgLoMode;
};
struct SParamResult {
  kiv::ReadValue<int32_t> safeTime;
  kiv::ReadValue<std::vector<int32_t>> ranges, enables;  // every channel's
  SAlarmParams alarm;
};
// The parameter pass's reads of averaging flags, alarm states and modes, each failure logged.
void ReadAlarmParams(const SParamSnapshot& s, SAlarmParams& r, kiv::WorkerCycle& cycle);

// One acquisition cycle: the flags and scales of the Start, the codes and texts it read.
struct SAcquireSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 8;
  uint32_t deviceType = 0;
  const SHistoryAIModel* model = nullptr;
  bool readValues = false, readHistMax = false, readHistMin = false;
  bool readAvg = false, readHiAlarm = false, readLoAlarm = false;  // pages with an average and alarms
  bool average = false;  // the history and alarm state reads take the average's too
  std::vector<SChannelScale> scales{};
};
// The average's reads (the history ones with their channels' histories) and the alarm states,
// each as its call gave it (not read when it failed or did not run).
struct SAvgAlarmReadings {
  kiv::ReadValue<int32_t> avgCode, avgHistMaxCode, avgHistMinCode, avgHiState, avgLoState;
  kiv::ReadValue<std::vector<int32_t>> hiStates, loStates;
};
struct SAcquireResult {
  // Each read's codes as its call gave them; none when the cycle did not run it (not asked, or a
  // Stop came first).
  using Codes = std::optional<kiv::ReadValue<std::vector<int32_t>>>;
  Codes codes, histMaxCodes, histMinCodes;
  bool ValuesRead() const { return codes && codes->IsRead(); }
  std::vector<float> values;
  // Per channel the value as read: its text, or not read (the read failed, or no range converts
  // the code). Empty when the read did not run.
  std::vector<kiv::ReadText> readings;
  SAvgAlarmReadings avg;
};

}  // namespace kiv::history_ai

class CHistoryAIPage : public CBaseDlgClass {
 public:
  using Model = kiv::history_ai::SHistoryAIModel;

  CHistoryAIPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CHistoryAIPage() override;

  // Ends acquisition, the parameter pass and recording, then the page base stops the workers.
  bool DestroyWindow() override;

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  // Handlers, by control (public so tests drive them as the user does).
  void OnBnClickedStart();
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedStop();
  void OnBnClickedSetSafeTime();
  void OnBnClickedChannelEnable(int nChannel);
  void OnCbnSelchangeRange(int nChannel);
  void OnBnClickedEnableCopyDown();
  void OnBnClickedRangeCopyDown();
  void OnBnClickedResetHistMax(int nChannel);
  void OnBnClickedResetHistMin(int nChannel);
  virtual void OnBnClickedResetAllHistMax();
  virtual void OnBnClickedResetAllHistMin();
  virtual void OnBnClickedReadAll();
  void OnBnClickedRestoreDisplay();
  void OnBnClickedDataFormat8();
  void OnBnClickedWaveSnapshot();
  void OnBnClickedCalibrate();

  LRESULT OnPageParamsRead(const kiv::history_ai::SParamResult& params);
  LRESULT OnPageShowData();
  LRESULT OnShowHistMax(const std::vector<int32_t>& codes);
  LRESULT OnShowHistMin(const std::vector<int32_t>& codes);
  LRESULT OnPageSaveRow();
  LRESULT OnFormatChanged(const SChannelFormat* format, int nChannel);

  const Model& ModelRow() const { return m_Model; }
  int Channels() const { return m_nChannels; }
  int ControlState() const { return m_nControlState; }
  bool IsAcquiring() const { return m_bRunning != 0; }
  // The acquisition worker's thread has not ended.
  bool AcquisitionRunning() const { return m_pAcquireThread && m_pAcquireThread->isRunning(); }
  bool ParamsRead() const { return m_nControlState != 0; }
  // Results of the acquisition handed to the page so far (tests wait for the next one).
  int RowsTaken() const { return m_nRowsTaken; }
  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }
  CSaveDataDlg_csv* Recorder() const { return m_pSaveData; }
  CCalibratel_AI* Calibration() const { return m_pCalibrate; }
  const SWaveRange& WaveRange() const { return m_WaveRange; }

  // The module's enables of every channel: channels 0..15 by the named call, the rest by the
  // high register. The read returns its failed calls; the write how many channels from 0 the
  // module took (0, 16 or all).
  static int ReadChannelEnables(int32_t h, int32_t a, int nChannels, int32_t* flags);
  static int WriteChannelEnables(int32_t h, int32_t a, int nChannels, const int32_t* flags);

  // ---- data model ----
  int m_bVisible = 0;
  uint32_t m_nDeviceType = 0;
  int m_bRunning = 0;
  std::vector<int32_t> m_nCodes;
  // What the module gave (or took): until then the fields stay empty and nothing converts or is
  // written with them.
  kiv::ReadValue<std::vector<int32_t>> m_Enables;
  kiv::ReadValue<int32_t> m_SafeTime;
  // The channel's enable; none counts while they were not read.
  int32_t Enabled(int nChannel) const {
    return m_Enables && size_t(nChannel) < m_Enables.Value().size() ? m_Enables.Value()[size_t(nChannel)] : 0;
  }
  // The enables as counted (every channel's, 0 while not read).
  std::vector<int32_t> EnablesOrNone() const { return m_Enables.ValueOr(std::vector<int32_t>(size_t(Channels()), 0)); }
  // Per channel: the range code the module gave, or took from a write.
  std::vector<kiv::ReadValue<int32_t>> m_Ranges;
  static constexpr int32_t kNoRangeCode = -1;  // stands for a channel's unread code where a code is asked
  bool RangeRead(int nChannel) const { return m_Ranges[size_t(nChannel)].IsRead(); }
  bool RangesRead() const;
  // Every channel's code, kNoRangeCode for one not read.
  std::vector<int32_t> RangeCodes() const;
  // Codes of every channel, as the module gave or took them; kNoRangeCode stays not read.
  void TakeRanges(const std::vector<int32_t>& codes);
  CRecordColumns m_RecordColumns;                 // the channels of the last Start's header: its rows' columns
  kiv::history_ai::SAcquireResult m_RowResult;  // the reading of the row to record
  std::vector<int> m_nShowTypes;
  std::vector<float> m_fValues, m_fMax, m_fMin;
  std::vector<QString> m_strUnits;
  // Per channel the reading shown and recorded: the text of the last read, or not read.
  std::vector<kiv::ReadText> m_Values;
  int m_nFirstEnabled = 0;
  std::vector<int32_t> m_nHistMaxCodes, m_nHistMinCodes;
  std::vector<float> m_fHistMax, m_fHistMin;
  std::vector<kiv::ReadText> m_HistMax, m_HistMin;
  SWaveRange m_WaveRange;
  int m_bSkipHistShow = 0;
  int m_bReadValues = 0, m_bReadHistMax = 0, m_bReadHistMin = 0;
  int m_bValuesShown = 0;
  int m_nReadInterval = kiv::history_ai::kDefaultIntervalMs;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

  virtual void SetControlState(int nMode);
  // Draws every field the module gives from what the page holds of it (the not-read state for
  // what it does not hold); pages with more fields add theirs.
  virtual void ShowReadFields();
  // A channel's enable, range, unit, value and histories as the page holds them.
  void ShowChannelRead(int nChannel);
  // A column of readings on its edits (none beside a channel that is off).
  void ShowReadings(std::span<const int> edits, const std::vector<kiv::ReadText>& readings);
  // Hooks of a page with more than the history columns (no-ops here).
  // The columns of the channel table; the history columns are found by their id lists.
  virtual void AddColumns(std::vector<kiv::form::Column>& columns);
  // Controls below the table: `row` is the grid row after the channels (the copy-down row).
  static void BesideFirstCell(const kiv::form::Grid& grid, int column, QWidget* w);
  virtual void AddBelowTable(QWidget* outer, QGridLayout* grid, int row, std::span<const kiv::form::Column> columns);
  // More buttons of the settings (id, caption), after the history page's.
  virtual void AddSettingsButtons(std::vector<std::pair<int, const char*>>& buttons);
  virtual void ShowMoreParams(const kiv::history_ai::SParamResult&) {}
  virtual void AfterRangeChange(int /*nChannel*/, bool /*bOk*/) {}
  virtual void AfterRangeCopy(int /*nRow*/, bool /*bOk*/) {}
  virtual void AfterEnableChange(bool /*bOk*/) {}
  virtual void AfterRestoreDisplay() {}
  // The enable copy-down set every channel to `state` (after the channels' units).
  virtual void AfterEnableCopy(int32_t /*state*/) {}
  // The module refused the enable copy-down.
  virtual void AfterEnableCopyRefused() { AfterEnableChange(false); }
  // What Start adds to the snapshot; the page's read flags are set from their boxes here.
  virtual void AddToSnapshot(kiv::history_ai::SAcquireSnapshot&) {}
  // Results the display throttle lets through, shown while the page is visible.
  virtual void ShowResult(const kiv::history_ai::SAcquireResult& result);
  // The read boxes stand over their columns' headings (else below the table).
  bool ReadBoxesAtTop() const { return m_Model.controlsAtTop || m_Model.readBoxesAtTop; }
  // Finds column `ids` of a table (by its id list), or -1.
  static int ColumnOf(std::span<const kiv::form::Column> columns, std::span<const int> ids);
  // Shows a history display (or skips the first after a reset); codes not read empty the column.
  LRESULT ShowHistory(bool bMax, const kiv::ReadValue<std::vector<int32_t>>& codes);
  // The history side of a result, when its read ran.
  void ShowHistoryResult(bool bMax, const kiv::history_ai::SAcquireResult& result);
  void EnableResetButtons(bool bEnable);
  void UpdateWaveRange();
  bool CheckEnabledChannelsSameRange();
  // The channels' texts of codes (not read when the codes were not, or no range converts one), and
  // their values.
  std::vector<kiv::ReadText> ConvertCodes(const kiv::ReadValue<std::vector<int32_t>>& codes, float* values = nullptr) const;
  kiv::history_ai::SChannelScale Scale(int nChannel) const;
  // Unit, maximum and minimum of the channel from its range code.
  void RangeLimits(int nChannel);
  void ShowUnit(int nChannel, bool bEnabledOnly);
  bool ChannelChecked(int nChannel) const;
  void SelectRangeRow(int nChannel);
  // The rows of the table channel's combo offers (the list of its code, or every row).
  const std::vector<int>& RangeList(int nChannel) const { return m_RangeLists[size_t(nChannel)]; }
  // Fills the channel's combo with the list of its code (models whose combos offer lists).
  void FillRangeList(int nChannel);
  const kiv::history_ai::SAIModuleAccess& Access() const;
  // The position of `code` in the channel's combo, or -1.
  int RangePosition(int nChannel, int32_t code) const;
  // The module keeps an average of chosen channels (the alarm page's rows say).
  virtual bool AveragingModule() const { return false; }
  const kiv::SafeTimeRow& SafeTimeSetting() const;

 private:
  void BuildChannelTable(QGroupBox* outer, QVBoxLayout* column);
  void BuildSettings(QGroupBox* outer, QVBoxLayout* column);
  void ConnectControls();
  void MakePanels();
  void StartParamRead(bool again = false);
  // Acquisition from the Start that took the interval (after the parameters it read again).
  void StartAcquisition();
  // The enables read on the UI thread before a channel's box writes them all; false (logged) when
  // the module did not give them.
  bool ReadEnablesBeforeWrite();
  // An enable copy-down the module took for channels 0..taken-1.
  void TakeEnables(int32_t state, int taken);
  void TakeRangeLimitsOnEnable(int nChannel);
  // An enable box whose state was not read.
  void ShowEnable(int nChannel);
  void ShowSafeTimeRead();
  void OnShowWindow(bool bShow);
  QString BuildCsvHeader();
  QString ValueColumn(int nChannel) const;
  void TakeResult(const kiv::history_ai::SAcquireResult& result);
  void StopAcquisition();
  // Shared by the maximum and minimum histories.
  struct HistorySide;
  const HistorySide& Side(bool bMax) const;
  void ResetHistory(bool bMax, int nChannel);
  void ResetAllHistory(bool bMax);
  // The histories read again after a reset (not read, logged, when the read failed).
  std::vector<kiv::ReadText> RereadHistories(bool bMax);

  using ParamReader = kiv::PageWorker<kiv::history_ai::SParamSnapshot, kiv::history_ai::SParamResult>;
  using Acquirer = kiv::PageWorker<kiv::history_ai::SAcquireSnapshot, kiv::history_ai::SAcquireResult>;

  const Model& m_Model;
  const int m_nChannels;  // the factory row's inputs, at most the channel table's
  std::vector<std::vector<int>> m_RangeLists;
  int m_nControlState = 0;
  int m_nRowsTaken = 0;
  CSaveDataDlg_csv* m_pSaveData = nullptr;   // owned through the widget tree
  CDialogWaveForm* m_pWaveForm = nullptr;    // owned through the widget tree
  CCalibratel_AI* m_pCalibrate = nullptr;    // owned; modeless
  std::unique_ptr<ParamReader> m_pParamThread;
  bool m_bStartAfterParams = false;
  std::unique_ptr<Acquirer> m_pAcquireThread;
};

#pragma once
// Base of the history-value input pages: per channel the live value with the module's history
// maximum and minimum, per-channel and all-channel history resets, ranges and enables (one by one
// or copied down from channel 0), the safe-communication time, display formats, the waveform and
// recorder panels. A parameter pass reads safe time, ranges and enables once; acquisition runs on
// a paced worker from Start to Stop. Each model is a row of HistoryAIModels; the channel count is
// the row's.
#include "pages/analog_in_2/HistoryAIModels.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/PageWorker.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CCalibratel_AI;
class CSaveDataDlg_csv;
class QGroupBox;
class QVBoxLayout;
struct SChannelFormat;

namespace kiv::analog_in_2 {

// The parameter pass: what it reads with, what it brings back.
struct SParamSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 8;
};
struct SParamResult {
  int32_t safeTime = 0;
  bool safeTimeOk = false, rangesOk = false, enablesOk = false;
  std::vector<int32_t> ranges, enables;
};

// One acquisition cycle: the flags and scales of the Start, the codes and texts it read.
struct SAcquireSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 8;
  uint32_t deviceType = 0;
  const SHistoryAIModel* model = nullptr;
  bool readValues = false, readHistMax = false, readHistMin = false;
  std::vector<SChannelScale> scales{};
};
struct SAcquireResult {
  bool valuesOk = false, histMaxOk = false, histMinOk = false;
  std::vector<int32_t> codes, histMaxCodes, histMinCodes;
  std::vector<float> values;
  std::vector<QString> texts;
};

}  // namespace kiv::analog_in_2

class CHistoryAIPage : public CBaseDlgClass {
  Q_OBJECT

 public:
  using Model = kiv::analog_in_2::SHistoryAIModel;

  CHistoryAIPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CHistoryAIPage() override;

  // Ends acquisition, the parameter pass and recording, then the page base stops the workers.
  bool DestroyWindow() override;

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  // Handlers, by control (public so tests drive them as the user does).
  void OnBnClickedStart();
  void OnBnClickedStop();
  void OnBnClickedSetSafeTime();
  void OnBnClickedChannelEnable(int nChannel);
  void OnCbnSelchangeRange(int nChannel);
  void OnBnClickedEnableCopyDown();
  void OnBnClickedRangeCopyDown();
  void OnBnClickedResetHistMax(int nChannel);
  void OnBnClickedResetHistMin(int nChannel);
  void OnBnClickedResetAllHistMax();
  void OnBnClickedResetAllHistMin();
  void OnBnClickedReadAll();
  void OnBnClickedRestoreDisplay();
  void OnBnClickedDataFormat8();
  void OnBnClickedWaveSnapshot();
  void OnBnClickedCalibrate();

  LRESULT OnPageParamsRead(const kiv::analog_in_2::SParamResult& params);
  LRESULT OnPageShowData();
  LRESULT OnShowHistMax(const std::vector<int32_t>& codes);
  LRESULT OnShowHistMin(const std::vector<int32_t>& codes);
  LRESULT OnPageSaveRow();
  LRESULT OnFormatChanged(const SChannelFormat* format, int nChannel);

  const Model& ModelRow() const { return m_Model; }
  int Channels() const { return m_Model.channels; }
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
  std::vector<int32_t> m_nRanges, m_nCodes, m_nEnables;
  std::vector<int> m_nShowTypes;
  std::vector<float> m_fValues, m_fMax, m_fMin;
  std::vector<QString> m_strUnits, m_strValues;
  int32_t m_nSafeTime = 0;
  int m_nFirstEnabled = 0;
  std::vector<int32_t> m_nHistMaxCodes, m_nHistMinCodes;
  std::vector<float> m_fHistMax, m_fHistMin;
  std::vector<QString> m_strHistMax, m_strHistMin;
  SWaveRange m_WaveRange;
  int m_bSkipHistShow = 0;
  int m_bReadValues = 0, m_bReadHistMax = 0, m_bReadHistMin = 0;
  int m_bValuesShown = 0;
  int m_nReadInterval = 0;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

  void SetControlState(int nMode);
  void EnableResetButtons(bool bEnable);
  void UpdateWaveRange();
  bool CheckEnabledChannelsSameRange();
  void ConvertCodes(const int32_t* codes, int n, float* values, QString* texts) const;
  kiv::analog_in_2::SChannelScale Scale(int nChannel) const;
  // Unit, maximum and minimum of the channel from its range code.
  void RangeLimits(int nChannel);
  void ShowUnit(int nChannel, bool bEnabledOnly);
  bool ChannelChecked(int nChannel) const;
  void SelectRangeRow(int nChannel, int32_t code);

 private:
  void BuildChannelTable(QGroupBox* outer, QVBoxLayout* column);
  void BuildSettings(QGroupBox* outer, QVBoxLayout* column);
  void ConnectControls();
  void MakePanels();
  void StartParamRead();
  void OnShowWindow(bool bShow);
  QString BuildCsvHeader();
  QString ValueColumn(int nChannel) const;
  void TakeResult(const kiv::analog_in_2::SAcquireResult& result);
  void ShowResult(const kiv::analog_in_2::SAcquireResult& result);
  void StopAcquisition();
  // Shared by the maximum and minimum histories.
  struct HistorySide;
  const HistorySide& Side(bool bMax) const;
  LRESULT ShowHistory(bool bMax, const std::vector<int32_t>& codes);
  void ResetHistory(bool bMax, int nChannel);
  void ResetAllHistory(bool bMax);
  QString HistoryText(bool bMax, int nChannel);

  using ParamReader = kiv::PageWorker<kiv::analog_in_2::SParamSnapshot, kiv::analog_in_2::SParamResult>;
  using Acquirer = kiv::PageWorker<kiv::analog_in_2::SAcquireSnapshot, kiv::analog_in_2::SAcquireResult>;

  const Model& m_Model;
  int m_nControlState = 0;
  int m_nRowsTaken = 0;
  CSaveDataDlg_csv* m_pSaveData = nullptr;   // owned through the widget tree
  CDialogWaveForm* m_pWaveForm = nullptr;    // owned through the widget tree
  CCalibratel_AI* m_pCalibrate = nullptr;    // owned; modeless
  std::unique_ptr<ParamReader> m_pParamThread;
  std::unique_ptr<Acquirer> m_pAcquireThread;
};

#pragma once
// Base of the thermocouple input pages (eight or sixteen channels): per-channel enables (the module's enable word),
// one range for all channels, the code conversion mode, the safe communication time, the burn-out
// read option, on one model the ADC sampling rate, the cold junction, the display formats and the
// channel configuration as an INI file. The module's settings are read once by a worker at
// start-up; Start runs a paced worker that reads the codes and the burn-out flags; the
// page converts each reading on the UI thread, feeds the waveform with every one, records one CSV
// row per reading and refreshes its edits at most every throttle period while shown. Each model
// page is a row (STcInputModel) of its family's table.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadValue.h"
#include "pages/base/RecordedRow.h"
#include "pages/family_bases/TcTemperature.h"
#include "dialogs/analog/TcInputModel.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <atomic>
#include <optional>
#include <cstdint>
#include <functional>
#include <memory>

class CSaveDataDlg_csv;
class QGridLayout;
class QGroupBox;
class QVBoxLayout;
struct SAIModuleConfig;
struct SChannelFormat;

namespace kiv::tc_input {

// The start-up read: the module's settings, each with its default where the module refused it.
struct STcParamSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = kMaxTcChannels;
  bool adcRate = false;
  bool again = false;  // asked again by the acquisition: no progress rows, failures by the rule of runs
  bool safeTime = true, enables = true, range = true, convertMode = true;  // asked again: those not held
};
// What the start-up read gave; a register not read has no value.
struct STcParams {
  std::optional<int32_t> safeTime;
  std::optional<TcArray<uint16_t>> enables;
  std::optional<int32_t> range;
  std::optional<int> convertMode;
  std::optional<uint16_t> adcRate;
};

// One reading: the codes, the burn-out flags (cleared when not read) and when it was taken.
struct STcReading {
  bool ok = false;
  TcArray<uint16_t> codes{};
  TcArray<uint8_t> burnout{};
  QDateTime time;
  bool handedOver = false;  // already taken by the page before the next reading
  std::optional<STcParams> params;  // the settings asked again
};
struct STcReadSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = kMaxTcChannels;
  const std::atomic<int>* readBurnout = nullptr;  // the page's option, read at every sample; null: always
  // Set: each reading is given to the page on the UI thread before the next one starts.
  std::function<void(const STcReading&)> handOver;
  STcParamSnapshot missing;                   // read first while `asking` holds
  const std::atomic<int>* asking = nullptr;   // the page's: it lacks a setting
};

// What turns a channel's code into its value and text.
struct STcConversion {
  int channels = kMaxTcChannels;
  int convertMode = kLinear;
  int32_t range = kRangeK;
  float max = 0, min = 0;   // the range's limits (display type 2)
  uint32_t deviceType = 0;
};
// The values and texts of a reading: a burnt-out channel "8888.88" (its value kept); display
// type 1 the code ("%d", value kept); otherwise the temperature ("%0.1f"): signed tenths in direct
// mode, else the code over the range; display type 2 in linear mode by the range's limits.
void FormatChannelValues(const TcArray<uint16_t>& codes, const TcArray<uint8_t>& burnout, const TcArray<int>& showType,
                         const STcConversion& conversion, TcArray<float>& values, TcArray<QString>& texts);

}  // namespace kiv::tc_input

class CTcInputPage : public CBaseDlgClass {
 public:
  using Model = kiv::tc_input::STcInputModel;
  template <class T>
  using TcArray = kiv::tc_input::TcArray<T>;

  CTcInputPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CTcInputPage() override;

  bool DestroyWindow() override;
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  // Start-up and acquisition.
  void SetControlState(int nState);
  LRESULT OnParamsRead();
  void OnBnClickedStart();
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedStop();
  LRESULT OnShowData();
  void OnSaveTcRow(const QDateTime& time);
  void UpdateWaveRange(bool bWithEnables);
  bool AnyChannelEnabled();
  void OnShowWindowPostRefresh(bool bShow);

  // Settings (TcInputSettings.cpp).
  void OnBnClickedChannelEnable(int nChannel);
  void OnBnClickedCopyEnableAll();
  void OnBnClickedCopyEnableHigh();
  void OnCbnSelchangeRange();
  void OnCbnSelchangeConvertMode();
  void OnCbnSelchangeAdcRate();
  void OnBnClickedReadBurnout();
  void OnBnClickedSetSafeTime();
  void OnBnClickedDataFormat();
  void OnBnClickedRestoreDisplay();
  LRESULT OnFormatChanged(const SChannelFormat* format, int nChannel);
  void OnBnClickedExportConfig();
  void OnBnClickedImportConfig();
  // The cold junction (TcInputSettings.cpp): the environment temperature of input 399 into edit
  // 1210 ("%4.1f"; emptied when refused) and of the float at 5000 into edit 1212 ("%0.3f"); the
  // calibration of edit 1211 in tenths to holding 287 (a text that is no number, or past
  // -12.8 .. 12.7, shows the range box and writes nothing). Failures are logged.
  void OnBnClickedReadEnvTemp();
  void OnBnClickedReadEnvTempFloat();
  void OnBnClickedCalibrateTemp();
  // EN_CHANGE of the calibration edit: past -12.8 .. 12.7 the range box, and the nearer limit.
  void OnEnChangeCalibTemp() { kiv::tc::ClampCalibrationEdit(this, kCalibTempEdit); }
  static constexpr int kEnvTempEdit = 1210, kEnvTempFloatEdit = 1212, kCalibTempEdit = 1211;

  int Channels() const { return m_nChannels; }
  uint32_t DeviceType() const;  // the row's own type, or the row's code
  // The second copy button (AI8~AI15) of the sixteen-channel template.
  bool CopiesHighHalf() const { return m_nChannels > 8; }  // 8: one column and one copy button

  // State, for tests.
  const Model& ModelRow() const { return m_Model; }
  bool ParamsShown() const { return m_bParamsShown; }
  // Every setting of the start-up read is held (read, or accepted by the module).
  bool ParamsComplete() const;
  int ReadingsTaken() const { return m_nReadings; }
  int ReadingsShown() const { return m_nShown; }
  bool IsAcquiring() const { return m_bAcquiring; }
  const SWaveRange& WaveRange() const { return m_WaveRange; }
  CSaveDataDlg_csv* Recorder() const { return m_pSaveCsv; }
  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }

  // The page's data.
  // The module's settings the page holds (read, or accepted by the module): until then the page
  // shows none of them, writes no enable mask built on them and converts no reading.
  kiv::ReadValue<int> m_ConvertMode;
  bool m_bAcquiring = false;
  kiv::ReadValue<int32_t> m_Range;
  float m_fRangeMax = 0, m_fRangeMin = 0;
  TcArray<uint16_t> m_wCode{};
  TcArray<uint8_t> m_byBurnout{};
  TcArray<float> m_fValue{};
  TcArray<QString> m_strValue;
  TcArray<kiv::ReadText> m_Value;  // the shown and recorded values: not read while a reading fails
  kiv::ReadValue<TcArray<uint16_t>> m_Enables;
  // The channel is shown and recorded: its enable, or every channel while the enables are not read.
  uint16_t Enabled(int nChannel) const { return m_Enables ? m_Enables.Value()[size_t(nChannel)] : uint16_t(1); }
  TcArray<QString> m_strUnit;
  TcArray<int> m_nShowType{};
  int m_nFirstEnabled = 0;
  kiv::ReadValue<int32_t> m_SafeTime;
  kiv::ReadValue<uint16_t> m_AdcRate;
  std::atomic<int> m_bReadBurnout{1};
  int m_nReadInterval = kiv::tc_input::kIntervalStart;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

  const Model& m_Model;
  int m_nChannels;  // the row's inputs, at most kMaxTcChannels

 private:
  using ParamReader = kiv::PageWorker<kiv::tc_input::STcParamSnapshot,
                                      kiv::tc_input::STcParams>;
  using Acquirer = kiv::PageWorker<kiv::tc_input::STcReadSnapshot,
                                   kiv::tc_input::STcReading>;

  // Layout (TcInputLayout.cpp).
  QWidget* BuildChannels(QWidget* parent);
  QWidget* BuildModuleSettings(QWidget* parent);
  QWidget* BuildColdJunction(QWidget* parent);
  QWidget* BuildButtons(QWidget* parent);
  void ConnectControls();

  void CreatePanels();
  void PlaceInFrame(QWidget* panel, int frameId);
  void TakeParams(const kiv::tc_input::STcParams& r);

  void TakeReading(const kiv::tc_input::STcReading& r);
  QString CsvHeader() const;
  void RefreshRangeLimits(int nChannel);
  // enabledOnly false: the unit of an off channel too (the default display).
  void ShowUnit(int nChannel, bool enabledOnly = true);
  void ShowRangeBox();
  void ShowSafeTimeRead();
  // A combo of a setting: its row, or none while not held.
  template <class T>
  void ShowSetting(int id, const kiv::ReadValue<T>& setting) {
    kiv::ShowRead(this, id, setting.Map([](T v) { return int(v); }));
  }
  // The enable word of the stored enables (or of these).
  uint16_t EnableMask(const TcArray<uint16_t>& enables) const;
  bool WriteEnableMask(uint16_t mask);
  void ShowEnables();
  void ShowValues();
  bool WriteRegister(int32_t reg, uint16_t value);
  void FillConfig(SAIModuleConfig& cfg) const;

  CSaveDataDlg_csv* m_pSaveCsv = nullptr;   // owned through the widget tree
  CDialogWaveForm* m_pWaveForm = nullptr;   // owned through the widget tree
  SWaveRange m_WaveRange;
  std::unique_ptr<ParamReader> m_pInitThread;
  std::unique_ptr<Acquirer> m_pAcqThread;
  bool m_bParamsShown = false;
  std::atomic<int> m_bAsking{0};  // the acquisition asks again for settings not held
  CRecordColumns m_Columns;      // the recorded channels, fixed at Start
  int m_nReadings = 0;
  int m_nShown = 0;
};

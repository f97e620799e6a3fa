#pragma once
// Base of the sixteen-channel thermocouple pages: per-channel enables (the module's enable word),
// one range for all channels, the code conversion mode, the safe communication time, the burn-out
// read option, on one model the ADC sampling rate, the cold junction, the display formats and the
// channel configuration as an INI file. The module's settings are read once by a worker at
// start-up; Start runs a paced worker that reads the sixteen codes and the burn-out flags; the
// page converts each reading on the UI thread, feeds the waveform with every one, records one CSV
// row per reading and refreshes its edits at most every throttle period while shown. Each model
// page is a row of SixteenTcModels.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/PageWorker.h"
#include "pages/temperature_weighing/SixteenTcModels.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CSaveDataDlg_csv;
class QGridLayout;
class QGroupBox;
class QVBoxLayout;
struct SAIModuleConfig;
struct SChannelFormat;

namespace kiv::temperature_weighing {

template <class T>
using Tc16 = std::array<T, kTc16Channels>;

// The start-up read: the module's settings, each with the Part's default where it was refused.
struct STc16ParamSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  bool adcRate = false;
};
struct STc16Params {
  int32_t safeTime = 0;
  Tc16<uint16_t> enables{};
  int32_t range = kRangeK;
  int convertMode = tc16::kLinear;
  uint16_t adcRate = 0;
};

// One reading: the codes, the burn-out flags (cleared when not read) and when it was taken.
struct STc16Reading {
  bool ok = false;
  Tc16<uint16_t> codes{};
  Tc16<uint8_t> burnout{};
  QDateTime time;
  bool handedOver = false;  // already taken by the page before the next reading
};
struct STc16ReadSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  const std::atomic<int>* readBurnout = nullptr;  // the page's option, read at every sample; null: always
  // Set: each reading is given to the page on the UI thread before the next one starts.
  std::function<void(const STc16Reading&)> handOver;
};

// What turns a channel's code into its value and text.
struct STc16Conversion {
  int convertMode = tc16::kLinear;
  int32_t range = kRangeK;
  float max = 0, min = 0;   // the range's limits (display type 2)
  uint32_t deviceType = 0;
};
// The values and texts of a reading: a burnt-out channel "8888.88" (its value kept); display
// type 1 the code ("%d", value kept); otherwise the temperature ("%0.1f"): signed tenths in direct
// mode, else the code over the range; display type 2 in linear mode by the range's limits.
void FormatChannelValues(const Tc16<uint16_t>& codes, const Tc16<uint8_t>& burnout, const Tc16<int>& showType,
                         const STc16Conversion& conversion, Tc16<float>& values, Tc16<QString>& texts);

}  // namespace kiv::temperature_weighing

class CSixteenTcPage : public CBaseDlgClass {
  Q_OBJECT

 public:
  using Model = kiv::temperature_weighing::SSixteenTcModel;
  template <class T>
  using Tc16 = kiv::temperature_weighing::Tc16<T>;
  static constexpr int kChannels = kiv::temperature_weighing::kTc16Channels;

  CSixteenTcPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CSixteenTcPage() override;

  bool DestroyWindow() override;
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  // Start-up and acquisition.
  void SetControlState(int nState);
  LRESULT OnParamsRead();
  void OnBnClickedStart();
  void OnBnClickedStop();
  LRESULT OnShowData();
  void OnSaveTcRow(const QDateTime& time);
  void UpdateWaveRange(bool bWithEnables);
  bool AnyChannelEnabled();
  void OnShowWindowPostRefresh(bool bShow);

  // Settings (SixteenTcSettings.cpp).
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

  // State, for tests.
  const Model& ModelRow() const { return m_Model; }
  bool ParamsShown() const { return m_bParamsShown; }
  int ReadingsTaken() const { return m_nReadings; }
  int ReadingsShown() const { return m_nShown; }
  bool IsAcquiring() const { return m_bAcquiring; }
  const SWaveRange& WaveRange() const { return m_WaveRange; }
  CSaveDataDlg_csv* Recorder() const { return m_pSaveCsv; }
  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }

  // The page's data.
  int m_nConvertMode = kiv::temperature_weighing::tc16::kLinear;
  bool m_bAcquiring = false;
  int32_t m_nRange = 0;
  float m_fRangeMax = 0, m_fRangeMin = 0;
  Tc16<uint16_t> m_wCode{};
  Tc16<uint8_t> m_byBurnout{};
  Tc16<float> m_fValue{};
  Tc16<QString> m_strValue;
  Tc16<uint16_t> m_wEnable{};
  Tc16<QString> m_strUnit;
  Tc16<int> m_nShowType{};
  int m_nFirstEnabled = 0;
  int32_t m_nSafeTime = 0;
  uint16_t m_wAdcRate = 0;
  std::atomic<int> m_bReadBurnout{1};
  int m_nReadInterval = kiv::temperature_weighing::tc16::kIntervalStart;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

  const Model& m_Model;

 private:
  using ParamReader = kiv::PageWorker<kiv::temperature_weighing::STc16ParamSnapshot,
                                      kiv::temperature_weighing::STc16Params>;
  using Acquirer = kiv::PageWorker<kiv::temperature_weighing::STc16ReadSnapshot,
                                   kiv::temperature_weighing::STc16Reading>;

  // Layout (SixteenTcLayout.cpp).
  QGroupBox* BuildChannels(QWidget* parent);
  QGroupBox* BuildModuleSettings(QWidget* parent);
  QGroupBox* BuildColdJunction(QWidget* parent);
  QWidget* BuildButtons(QWidget* parent);
  void ConnectControls();

  void CreatePanels();
  void PlaceInFrame(QWidget* panel, int frameId);
  void TakeParams(const kiv::temperature_weighing::STc16Params& r);
  void TakeReading(const kiv::temperature_weighing::STc16Reading& r);
  QString CsvHeader() const;
  void RefreshRangeLimits(int nChannel);
  void ShowUnit(int nChannel);
  void ShowRangeBox();
  // The enable word of the stored enables (or of these).
  uint16_t EnableMask(const Tc16<uint16_t>& enables) const;
  bool WriteEnableMask(uint16_t mask);
  void ShowEnables();
  bool WriteRegister(int32_t reg, uint16_t value);
  void FillConfig(SAIModuleConfig& cfg) const;

  CSaveDataDlg_csv* m_pSaveCsv = nullptr;   // owned through the widget tree
  CDialogWaveForm* m_pWaveForm = nullptr;   // owned through the widget tree
  SWaveRange m_WaveRange;
  std::unique_ptr<ParamReader> m_pInitThread;
  std::unique_ptr<Acquirer> m_pAcqThread;
  bool m_bParamsShown = false;
  int m_nReadings = 0;
  int m_nShown = 0;
};

#pragma once
// Base of the weighing-bridge pages: per channel the weight in large digits with its unit, the raw
// code, the upper value (the weight at full scale) with its set button, tare and a unit choice;
// for the module the gain and zero calibration of a chosen channel, the filter count, the safe
// communication time, the upper value of channel 0 for all, the units and upper values as an INI
// file, the relays (one model) and a popup waveform window. A one-off pass reads the settings at
// start-up; Start runs a paced worker reading the bridges; each reading becomes weights on the UI
// thread, one CSV row while recording (also while the page is hidden: the rows take every fresh
// reading), and the displays and the popup while shown. Each model page is a row of
// WeighingModels.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/base/SafeTimeSetting.h"
#include "pages/temperature_weighing/WeighingModels.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class CEditTrans;
class CSaveDataDlg_csv;
class CWaveFormPopupDlg;
class QFont;
class QGroupBox;

namespace kiv::temperature_weighing {

template <class T>
using Bridges = std::array<T, kMaxBridges>;

// The start-up pass: what was read (a read that failed is empty).
struct SWeighParamSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 4;
  int relays = 0;
  // Asked again by the acquisition after a start-up that could not read them: only those missing.
  bool safeTime = true, upper = true, filter = true;
};
struct SWeighParams {
  kiv::ReadValue<uint16_t> safeTime;
  kiv::ReadValue<Bridges<uint16_t>> upper;
  kiv::ReadValue<uint16_t> filter;
  kiv::ReadValue<std::array<uint8_t, kRelays>> relays;
};

// One reading of the bridges.
struct SWeighSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 4;
  BridgeRead read = BridgeRead::InputRegisters;
  SWeighParamSnapshot missing;                // read first while `asking` holds
  const std::atomic<bool>* asking = nullptr;  // the page's: it lacks a setting
};
struct SWeighReading {
  bool ok = false;
  Bridges<uint32_t> codes{};
  std::optional<SWeighParams> params;  // the settings asked again
};

// The safe communication time: read as input register 514, written as holding register 514 when
// it fits the register (the note is no check).
SafeTimeRow WeighSafeTimeRow(const SWeighingModel& model);

}  // namespace kiv::temperature_weighing

class CWeighingPage : public CBaseDlgClass {
 public:
  using Model = kiv::temperature_weighing::SWeighingModel;
  template <class T>
  using Bridges = kiv::temperature_weighing::Bridges<T>;

  CWeighingPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CWeighingPage() override;

  bool DestroyWindow() override;

  // Acquisition and display.
  void OnBnClickedStart();
  kiv::Acquisitions GetAcquisitions() override;
  // Start takes the interval edit so: a refused text keeps the interval in force.
  static kiv::SIntervalRule IntervalRule();
  void OnBnClickedStop();
  void OnShowData();
  void OnSaveRow();
  void OnBnClickedShowWave();
  void OnBnClickedOverlayWave();
  QString CsvHeader() const;

  // Settings (WeighingSettings.cpp).
  void OnBnClickedSetUpperValue(int nChannel);
  void OnBnClickedFollowChannel0();
  void OnBnClickedTare(int nChannel);
  void OnBnClickedZeroCalibrate();
  void OnBnClickedSetGain();
  void OnCbnSelchangeFilterCount();
  void OnCbnSelchangeUnit(int nChannel);
  void OnBnClickedSetSafeTime();
  void OnBnClickedRelay(int nRelay);
  void OnBnClickedExportConfig();
  void OnBnClickedImportConfig();

  // State, for tests.
  const Model& ModelRow() const { return m_Model; }
  // Bridges and relays of the factory row (at most the page's own controls).
  int Channels() const;
  int Relays() const;
  bool ParamsShown() const { return m_bParamsShown; }
  bool IsRunning() const { return m_bRunning != 0; }
  // Every setting of the start-up read is held (read, or accepted by the module).
  bool ParamsComplete() const;
  int ReadingsTaken() const { return m_nReadings; }
  int ReadingsShown() const { return m_nShown; }
  CSaveDataDlg_csv* Recorder() const { return m_pSaveCsv; }
  CWaveFormPopupDlg* WavePopup() const { return m_pWavePopup.get(); }

  // The page's data. A setting is held when read or accepted by the module.
  Bridges<QString> m_strUnit;
  Bridges<kiv::ReadValue<uint16_t>> m_UpperValue{};
  Bridges<int32_t> m_nExtent{};  // the popup's scale: the upper value held, else 0
  // The last reading's codes and weights; not read while its read failed (a weight also while
  // its channel's upper value is not held).
  Bridges<kiv::ReadValue<uint32_t>> m_RawCode{};
  Bridges<kiv::ReadValue<double>> m_dValue{};
  Bridges<kiv::ReadText> m_strValueText;
  kiv::ReadValue<std::array<uint8_t, kiv::temperature_weighing::kRelays>> m_RelayState;
  kiv::ReadValue<uint16_t> m_SafeTime;
  kiv::ReadValue<int> m_FilterCount;
  Bridges<kiv::ReadText> m_Gain;  // each bridge's gain as last taken (not read before)
  int m_nReadInterval = kiv::temperature_weighing::weigh::kIntervalStart;
  int m_bRunning = 0;
  int m_bOverlay = 0;
  uint8_t m_byCoilOn = 1;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

  const Model& m_Model;

 private:
  using ParamReader = kiv::PageWorker<kiv::temperature_weighing::SWeighParamSnapshot,
                                      kiv::temperature_weighing::SWeighParams>;
  using Acquirer = kiv::PageWorker<kiv::temperature_weighing::SWeighSnapshot,
                                   kiv::temperature_weighing::SWeighReading>;

  // Layout.
  QGroupBox* BuildChannel(QWidget* parent, int ch, const QFont& digits);
  QWidget* BuildSettings(QWidget* parent);
  QWidget* BuildAcquisition(QWidget* parent);
  QGroupBox* BuildCalibration(QWidget* parent);
  QGroupBox* BuildRelays(QWidget* parent);
  void ConnectControls();

  void TakeParams(const kiv::temperature_weighing::SWeighParams& r);
  void StartParamRead();
  void TakeSettings(const kiv::temperature_weighing::SWeighParams& r);
  kiv::temperature_weighing::SWeighParamSnapshot MissingParams() const;
  void TakeReading(const kiv::temperature_weighing::SWeighReading& r);
  void ShowReadings();
  void ShowRelay(int nRelay);
  void ShowUpperValues();
  void ShowUpperValue(int nChannel);
  void TakeUpperValue(int nChannel, kiv::ReadValue<uint16_t> value);
  // Writes `value` as the upper value of channels first..first+count-1; held when the module took
  // it, else a row and the edits back on what the module holds.
  bool WriteUpperValues(int first, int count, uint16_t value);

  CSaveDataDlg_csv* m_pSaveCsv = nullptr;  // owned through the widget tree
  Bridges<CEditTrans*> m_editValue{};      // owned through the widget tree
  std::unique_ptr<CWaveFormPopupDlg> m_pWavePopup;
  std::unique_ptr<ParamReader> m_pParamThread;
  std::unique_ptr<Acquirer> m_pAcqThread;
  bool m_bParamsShown = false;
  std::atomic<bool> m_bAsking{false};  // the acquisition asks again for settings not held
  int m_nReadings = 0;
  int m_nShown = 0;
};

#pragma once
// Base of the register-level input pages: the module read and configured through its own
// registers, its channels live in the AI list (tab "AI"), one CSV row per reading, the watchdog or
// safe-communication time, and the parameter window over the page. A one-off parameter pass reads
// the module's block into the channel records; an armed worker that lives with the page reads the
// data at the interval while acquisition is on (the interval edit and the start control reach it
// through the worker's own interval and arming, never as widget reads). Each model is a row of
// RegisterAIModels.
#include "dialogs/analog/AIListTypes.h"
#include "pages/analog_in_2/RegisterAIModels.h"
#include "pages/analog_in_2/RegisterInputs.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/PageWorker.h"
#include "core/DataUnit.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class CAIList;
class CDlgParam;
class CSaveDataDlg_csv;
class QDateTime;

namespace kiv::analog_in_2 {

// One data reading: what it reads with (taken when acquisition is armed) and what it read.
struct SDataSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 16;
  bool status = false;
  bool converting = false;
  uint16_t dataType = 0, byteOrder = 0;
};
struct SDataReading {
  bool converting = false;
  uint16_t dataType = 0;
  std::optional<std::vector<uint8_t>> status;  // a failed status read keeps the previous bytes
  std::optional<std::vector<uint16_t>> codes;  // plain mode
  std::optional<reg::SConvertedData> converted;
};

// The first field of a CSV row of the two-column layout: "%d-%02d-%02d,%02d:%02d:%02d".
QString DateTimeFields(const QDateTime& time);

}  // namespace kiv::analog_in_2

class CRegisterAIPage : public CBaseDlgClass {
  Q_OBJECT

 public:
  using Model = kiv::analog_in_2::SRegisterAIModel;

  CRegisterAIPage(const Model& model, int nComPort, int nAddress);
  ~CRegisterAIPage() override;

  bool DestroyWindow() override;
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  void OnBnClickedStart();
  void OnBnClickedSetWatchdogTime();
  void OnBnClickedParamConfig();
  LRESULT OnPageRefresh();

  const Model& ModelRow() const { return m_Model; }
  int Channels() const { return m_Model.channels; }
  CAIList* AIList() const { return m_pAIList; }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  CDlgParam* ParamWindow() const { return m_pParamWnd.get(); }
  bool ParamsRead() const { return m_bParamsRead != 0; }
  bool IsAcquiring() const { return m_bAcquiring != 0; }
  // Readings applied so far (tests wait for the next one).
  int Readings() const { return m_nReadings; }
  const SAnalogChannelParam& Record(int ch) const { return m_ChannelParam[size_t(ch)]; }
  const QString& ValueText(int ch) const { return m_strValues[size_t(ch)]; }
  uint32_t EnableMask() const { return m_wEnableMask; }
  // The CSV header of the channels' current settings.
  QString CsvHeader() const;

  // ---- data model ----
  uint32_t m_nDeviceType;
  int32_t m_dwSafeTime = 0;
  int m_bParamsRead = 0;
  int m_bAcquiring = 0;
  std::array<uint16_t, kiv::analog_in_2::kMaxRegisterChannels> m_wCodes{};
  std::array<int16_t, kiv::analog_in_2::kMaxRegisterChannels> m_sCodes{};
  std::array<float, kiv::analog_in_2::kMaxRegisterChannels> m_fValues{};
  std::array<QString, kiv::analog_in_2::kMaxRegisterChannels> m_strValues;
  std::array<uint32_t, kiv::analog_in_2::kMaxRegisterChannels> m_dwRaw32{};
  std::array<int32_t, kiv::analog_in_2::kMaxRegisterChannels> m_lRaw32{};
  std::array<float, kiv::analog_in_2::kMaxRegisterChannels> m_fRaw32{};
  std::array<uint8_t, kiv::analog_in_2::kMaxRegisterChannels> m_byStatus{};
  uint32_t m_wEnableMask = 0;
  std::array<SAnalogChannelParam, kiv::analog_in_2::kMaxRegisterChannels> m_ChannelParam{};
  std::array<SChannelFormat, kiv::analog_in_2::kMaxRegisterChannels> m_ChannelFormat{};
  std::vector<SRangeTableEntry> m_Ranges;  // the model's table, given to the list and the window

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

  // Value and text of channel k's code by its display format.
  void FormatChannelCodes();
  void FormatChannel(int k);
  // The span conversion of display format 0 (QMR-3362H): false for a range without a span.
  static bool CodeToValue(uint16_t range, uint16_t code, float& value);

 private:
  void BuildSettings(class QVBoxLayout* column);
  void ConnectControls();
  void MakePanels(class QTabWidget* tab, class QGroupBox* recorderFrame);
  void MakeWorkers();
  void StartParamPass();
  void TakeParams(const kiv::analog_in_2::reg::SParamBlock& block);
  void TakeReading(const kiv::analog_in_2::SDataReading& reading);
  void ArmAcquisition();
  void SetAcquiring(bool on);
  void OnPageSaveRow();
  QString ChannelTitle(int k) const;
  QString RowText(int k) const;
  void RestrictRangesToFamilies();
  int SafeTimeEdit() const;

  using ParamReader = kiv::PageWorker<kiv::analog_in_2::reg::SParamPlan, kiv::analog_in_2::reg::SParamBlock>;
  using Acquirer = kiv::PageWorker<kiv::analog_in_2::SDataSnapshot, kiv::analog_in_2::SDataReading>;

  const Model& m_Model;
  int m_nReadings = 0;
  bool m_bSafeTimeRead = false;
  std::set<std::pair<int, uint16_t>> m_BadModesLogged;  // (channel, range) of "错误的模式"
  std::vector<std::vector<SRangeTableEntry>> m_ChannelFamilies;  // per channel, ended by code 255
  CAIList* m_pAIList = nullptr;          // child of the tab
  CSaveDataDlg_csv* m_pRecorder = nullptr;  // child of the frame
  std::unique_ptr<CDlgParam> m_pParamWnd;   // after the records: destroyed before them
  std::unique_ptr<ParamReader> m_pParamThread;
  std::unique_ptr<Acquirer> m_pAcquireThread;
};

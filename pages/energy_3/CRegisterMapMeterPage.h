#pragma once
// Base of the register-map meter pages: every setting a holding register read once at page start,
// the measurements one input-register block per cycle on a paced worker (then the model's extra
// reads), one refresh and one CSV row per cycle, alarm lamps from the limit-alarm coils, energies
// and alarms cleared through registers and coils, and the limit-alarm and relay-output pop-ups.
#include "pages/family_bases/CEnergyMeterPage.h"
#include "pages/family_bases/EnergyStartPass.h"
#include "pages/energy_3/Models.h"

#include <array>
#include <memory>

class CCalibratel_Energy;
class CMeterAlarmDlg;
class CMeterRelayDlg;
class CQMR3275NT_Sensors;

namespace kiv::energy_3 {

// The start-up pass: what it reads and what the module answered.
struct SMapParamsSnapshot {
  int32_t handle = -1;
  int address = 0;
  const SRegisterMapModel* model = nullptr;
};
struct SMapParams {
  std::array<kiv::ReadValue<uint16_t>, size_t(MapSetting::Count)> values{};
  kiv::ReadValue<int> safeTime, safeMode;
  // The kind the mode register tells (a model without one: its only kind, or none), not read when
  // the register did not answer.
  kiv::ReadValue<Residual> residual = kiv::ReadOf(Residual::None);
  // The kind the page measures: the one read, else the neutral current.
  Residual Measured() const { return residual.ValueOr(Residual::Neutral); }
};
SMapParams ReadMapParams(const SMapParamsSnapshot& s, kiv::WorkerCycle& cycle);

// One acquisition cycle: the block, then the model's extra reads.
struct SMapCycle {
  int32_t handle = -1;
  int address = 0;
  int run = 0;
  const SRegisterMapModel* model = nullptr;
  const SResidualRow* residual = nullptr;  // null: none measured
};
kiv::energy::SMeterReading ReadMapCycle(const SMapCycle& s, kiv::WorkerCycle& cycle);

// The phase rows and totals of every register-map meter, in display and CSV order.
extern const std::array<kiv::energy::SPhaseRow, 11> kMapRows;
extern const kiv::energy::SValueRow kMapTotals[7];
}  // namespace kiv::energy_3

class CRegisterMapMeterPage : public CEnergyMeterPage {
 public:
  static constexpr int kPtRatio = 2718, kNeutralRange = 1353, kNeutralRatio = 1577, kNeutral = 1215;
  static constexpr int kLamps[3] = {2721, 2722, 2723};
  static constexpr int kClearAlarm[3] = {1365, 1366, 1367};
  static constexpr int kAlarmSettings = 2196, kShowDo = 2631, kSensors = 2197;
  static constexpr int kHarmonics = 2196, kUnbalance = 1360, kCalibrate = 1358;
  static constexpr int kSafeTime = 2044, kSetSafeTime = 2043, kSafeMode = 2449;
  static constexpr int kRecorderFrame = 1726;

  ~CRegisterMapMeterPage() override;

  QString BuildCsvHeader() const override;
  void OnBnClickedSetRange() override;
  void OnBnClickedClearEnergyRegA() { ClearEnergyRegister(0); }
  void OnBnClickedClearEnergyRegB() { ClearEnergyRegister(1); }
  void OnBnClickedClearEnergyRegC() { ClearEnergyRegister(2); }
  void OnBnClickedClearAllEnergy() { ClearEnergyRegister(3); }
  void OnBnClickedClearAlarm(int phase);
  void OnBnClickedAlarmSettings();
  void OnBnClickedShowDo();
  void OnBnClickedSensors();
  // Stop a running acquisition, then the module's calibration window (modeless, made anew each time),
  // or the harmonic or unbalance request and its window (modal; acquisition is not resumed).
  void OnBnClickedCalibrate();
  void OnBnClickedHarmonic();
  void OnBnClickedUnbalance();
  void OnBnClickedSetSafeTime();
  void OnCbnSelchangeSafeMode();
  // The alarm modes the limit-alarm dialog reported; passed on to the relay-output dialog.
  void OnStatusWords(const kiv::energy_3::AlarmModes& modes);

  const kiv::energy_3::SRegisterMapModel& Model() const { return m_model; }
  // A setting as the module gave or took it.
  const kiv::ReadValue<uint16_t>& Setting(kiv::energy_3::MapSetting role) const { return m_Settings[size_t(role)]; }
  bool ParamsRead() const { return m_bParamsRead; }
  // The residual current the page measures, once the settings are read (null: none).
  const kiv::energy_3::SResidualRow* ResidualRow() const { return m_pResidual; }
  CCalibratel_Energy* CalibrationDialog() const { return m_pCalibrate; }
  const kiv::energy_3::AlarmModes& Modes() const { return m_AlarmModes; }
  CMeterAlarmDlg* AlarmDialog() const { return m_pAlarm; }
  CMeterRelayDlg* RelayDialog() const { return m_pRelay; }
  bool ReaderRunning() const { return m_pWorker && m_pWorker->isRunning(); }

 protected:
  CRegisterMapMeterPage(const kiv::energy_3::SRegisterMapModel& model, const kiv::pages::PageRow& row, int nComPort,
                        int nAddress);

  // The model's pop-ups, made hidden once the settings are known.
  virtual CMeterAlarmDlg* MakeAlarmDialog();
  virtual CMeterRelayDlg* MakeRelayDialog();

  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;
  Snapshot TakeSnapshot() const override { return {}; }
  bool ShowReading(const Reading& reading, kiv::energy::CsvRow& row) override;
  void ShowFailedReading(const Reading& reading) override;
  // A cycle without its block is a failed one (the codes read apart from it are shown all the same).
  bool ReadingCame(const Reading& reading) const override { return reading.block.IsRead(); }
  void StartReading() override;
  void StopReading() override;
  void ReportSettingFailure(const QString& text) override { SendOperationLog(text); }
  QString BlockItemText(const kiv::energy::BlockItem& item, int phase, std::span<const uint8_t> bytes) const override;
  int RecorderFrameId() const override { return kRecorderFrame; }
  // 1344 is made disabled and stays so: start and stop leave it alone.
  bool PrecisionFollowsAcquisition() const override { return false; }

 private:
  QWidget* MakeSettingsLine(QWidget* outer);
  QWidget* MakeAlarmLine(QWidget* outer);
  QWidget* MakeButtonLine(QWidget* outer);
  void ConnectButtons();
  void StopForWindow();
  kiv::ReadText ResidualText() const;
  void ShowExtra(kiv::energy_3::MapExtra extra, kiv::energy::CsvRow& row);
  void TakeParams(const kiv::energy_3::SMapParams& p);
  // Whether the page measures a setting's kind (its residual kind, once known).
  bool Measured(const kiv::energy_3::SMapSettingRow& row) const;
  int ParamsKnown() const;
  bool ParamsComplete() const;
  void SetSetting(kiv::energy_3::MapSetting role, const kiv::ReadValue<uint16_t>& value);
  // A setting's edit: the value the module gave or took, empty while unread.
  void ShowSetting(const kiv::energy_3::SMapSettingRow& row);
  void ClearEnergyRegister(int which);
  void ShowLamp(int phase);
  void TakeCycleCodes(const Reading& r);

  using Worker = kiv::PageWorker<kiv::energy_3::SMapCycle, Reading>;
  const kiv::energy_3::SRegisterMapModel& m_model;
  std::unique_ptr<kiv::PageWorker<kiv::energy_3::SMapParamsSnapshot, kiv::energy_3::SMapParams>> m_pParams;
  std::unique_ptr<Worker> m_pWorker;
  kiv::energy::PassRepeat m_ParamPasses;  // asked again by Start and the sets while settings are not read
  std::array<kiv::ReadValue<uint16_t>, size_t(kiv::energy_3::MapSetting::Count)> m_Settings{};  // read or written
  const kiv::energy_3::SResidualRow* m_pResidual = nullptr;
  bool m_bParamsRead = false;  // a start-up pass was shown (marks the pass, not a value)
  kiv::ReadValue<kiv::energy_3::Residual> m_ResidualKind;  // as the module told it
  bool m_bClosing = false;
  kiv::ReadValue<int> m_SafeTime, m_SafeMode;  // the module's safe communication
  kiv::energy_3::AlarmModes m_AlarmModes;  // as the alarm pop-up reported them
  std::array<kiv::ReadValue<uint8_t>, kiv::energy::kPhases> m_alarmStates{};  // the coils of the last cycle
  // The codes of the last cycle (not read when its read failed).
  kiv::ReadValue<uint16_t> m_Temperature, m_Humidity, m_Residual;
  CMeterAlarmDlg* m_pAlarm = nullptr;
  CMeterRelayDlg* m_pRelay = nullptr;
  CQMR3275NT_Sensors* m_pSensors = nullptr;
  CCalibratel_Energy* m_pCalibrate = nullptr;
};

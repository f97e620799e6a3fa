#pragma once
// Base of the single-phase meter pages: one model row says the design (precision list, reduced,
// ratio), the scale divisor, the variants and the texts. The start-up reads run as one pass on a
// worker; the readings come from the library quantities or from one input-register block.
#include "pages/family_bases/CEnergyMeterPage.h"
#include "pages/family_bases/EnergyStartPass.h"
#include "pages/energy_1/Models.h"

namespace kiv::energy_1 {
namespace single_ids {
constexpr int kInterval = 1282;
constexpr int kClear = 1354;
constexpr int kGetParams = 2237;
constexpr int kPtRatio = 1577;
constexpr int kPtLabel = 1575;
constexpr int kTemperatureUnit = 2239;
constexpr int kHumidityUnit = 2238;
constexpr int kRatioFrame = 1726;
}  // namespace single_ids
}  // namespace kiv::energy_1

class CSinglePhaseMeterPage : public CEnergyMeterPage {
 public:
  const kiv::energy_1::SSinglePhaseModel& Model() const { return m_Model; }
  bool RegisterBlock() const { return m_bRegisterBlock; }
  // The CT ratio edit holds a ratio the module gave (only then is it written back).
  bool CtRatioRead() const { return GivenRatio(kiv::energy::q::kCtRatioReg).IsRead(); }

  void OnBnClickedSetRange() override;
  void OnBnClickedClearEnergy();
  void OnBnClickedGetParams();
  QString BuildCsvHeader() const override;
  kiv::Acquisitions GetAcquisitions() override;

 protected:
  CSinglePhaseMeterPage(const kiv::energy_1::SSinglePhaseModel& model, const kiv::pages::PageRow& row, int nComPort,
                        int nAddress);

  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  Snapshot TakeSnapshot() const override;
  bool ShowReading(const Reading& reading, kiv::energy::CsvRow& row) override;
  void TakePeriod() override;
  void SetAcquiringControls(bool acquiring) override;
  bool PrecisionFollowsAcquisition() const override { return false; }
  kiv::energy::EnergyForm Form() const override;
  double ScaleDivisor() const override { return m_Model.divisor; }
  int RecorderFrameId() const override;

 private:
  bool IsRatio() const { return m_Model.design == kiv::energy_1::SinglePhaseDesign::Ratio; }
  bool IsPrecisionList() const { return m_Model.design == kiv::energy_1::SinglePhaseDesign::PrecisionList; }
  QLayout* MakeSettings(QWidget* parent);
  QWidget* MakeValues(QWidget* parent);
  void OnStartRead(const kiv::energy::SStartRead& pass);
  void LogStartFailures(const kiv::energy::SStartRead& pass);
  // Ranges and ratios read as register pairs into the record and the edits; a failed read shows
  // its box ("获取量程失败": the edits show 400 and 50, the record keeps its ranges).
  using WordPair = kiv::ReadValue<std::array<uint16_t, 2>>;
  void ShowParams(const WordPair& ranges, const WordPair& ratios);
  void SetParams();
  std::span<const int> Order() const;
  QString Text(int quantity, uint32_t code) const;
  void PutEnvironment(const Reading& r, kiv::energy::CsvRow& row);

  const kiv::energy_1::SSinglePhaseModel& m_Model;
  bool m_bRegisterBlock = false;
  kiv::energy::RepeatedStart m_StartPass;  // asked again while it left settings not read
};

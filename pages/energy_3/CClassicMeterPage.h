#pragma once
// Base of the classic meter pages: one input-register block per reading on timer 1, scaled by the
// ranges and ratios the module took, energies decoded by the model's coding in the format fixed
// at start, one CSV row per reading; ranges and ratios set with every typed value checked first.
#include "pages/family_bases/CEnergyMeterPage.h"
#include "pages/family_bases/EnergyStartPass.h"
#include "pages/energy_3/Models.h"

#include <memory>


class CClassicMeterPage : public CEnergyMeterPage {
 public:
  QString BuildCsvHeader() const override;
  void OnBnClickedSetRange() override;

  const kiv::energy_3::SClassicModel& Model() const { return m_model; }
  // Decimals of the energies of this run (the accepted precision at start; 5 when none).
  int EnergyDecimals() const { return m_nEnergyDecimals; }

 protected:
  CClassicMeterPage(const kiv::energy_3::SClassicModel& model, const kiv::pages::PageRow& row, int nComPort,
                    int nAddress);

  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  Snapshot TakeSnapshot() const override;
  bool ShowReading(const Reading& reading, kiv::energy::CsvRow& row) override;
  bool TakeStartSettings() override;
  void ReportSettingFailure(const QString& text) override;
  QString BlockItemText(const kiv::energy::BlockItem& item, int phase, std::span<const uint8_t> bytes) const override;
  int StopButtonId() const override { return m_model.stopId; }
  double ScaleDivisor() const override { return m_model.divisor; }
  kiv::energy::EnergyForm Form() const override { return kiv::energy::EnergyForm::FullScale; }

  // The energy of a register pair as this page decodes it.
  QString EnergyItemText(uint32_t code) const;
  // Ratios this page writes (CT: when read, or always where a failed read shows 1; PT: when read).
  bool HasCt() const { return m_bCt; }
  bool HasPt() const { return GivenRatio(kiv::energy::q::kPtRatioReg).IsRead(); }
  // The identity's suffix matched one of the model's variants.
  bool VariantMatched() const { return m_bVariant; }

 private:
  void TakeStart(const kiv::energy::SStartRead& r);

  std::unique_ptr<kiv::energy::RepeatedStart> m_pStart;  // asked again while it left settings not read

  const kiv::energy_3::SClassicModel& m_model;
  int m_nEnergyDecimals = 5;
  bool m_bCt = false;  // 设置 writes the CT ratio
  bool m_bVariant = false;
};

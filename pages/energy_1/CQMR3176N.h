#pragma once
// QMR-3176N and NT three-phase meter: one long input-register block per tick with the line
// voltages and the three-phase totals (NT: temperature and humidity), CT and PT ratios, energies in
// the full-scale form; the precision is shown, not set.
#include "pages/family_bases/CEnergyMeterPage.h"
#include "pages/family_bases/EnergyStartPass.h"

class CQMR3176N : public CEnergyMeterPage {
 public:
  enum { IDD = 307 };
  CQMR3176N(const kiv::pages::PageRow& row, int nComPort, int nAddress);

  void OnBnClickedSetRange() override;
  QString BuildCsvHeader() const override;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  Snapshot TakeSnapshot() const override;
  bool ShowReading(const Reading& reading, kiv::energy::CsvRow& row) override;
  bool PrecisionFollowsAcquisition() const override { return false; }
  kiv::energy::EnergyForm Form() const override { return kiv::energy::EnergyForm::FullScale; }

 private:
  // Ranges, suffix, precision and both ratios, read by the start-up pass.
  void OnStartRead(const kiv::energy::SStartRead& pass);

  kiv::energy::RepeatedStart m_StartPass;  // asked again while it left settings not read
};

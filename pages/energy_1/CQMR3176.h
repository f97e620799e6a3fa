#pragma once
// QMR-3176 three-phase meter (T, AT and A by suffix): the plain and T models read ten library
// quantities per tick (T: temperature and humidity after each phase), the A and AT models one
// input-register block with the CT ratio.
#include "pages/family_bases/CEnergyMeterPage.h"
#include "pages/family_bases/EnergyStartPass.h"

class CQMR3176 : public CEnergyMeterPage {
 public:
  enum { IDD = 179 };
  CQMR3176(const kiv::pages::PageRow& row, int nComPort, int nAddress);

  void OnBnClickedSetRange() override;
  QString BuildCsvHeader() const override;

  int m_bRegisterBlock = 0;  // A and AT: readings from the input-register block

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  Snapshot TakeSnapshot() const override;
  bool ShowReading(const Reading& reading, kiv::energy::CsvRow& row) override;

 private:
  // Ranges, suffix, the CT ratio of the A models and the precision, read by the start-up pass.
  void OnStartRead(const kiv::energy::SStartRead& pass);

  kiv::energy::RepeatedStart m_StartPass;  // asked again while it left settings not read
};

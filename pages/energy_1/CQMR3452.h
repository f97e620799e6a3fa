#pragma once
// QMR-3452 four-input module (voltage, current, temperature, humidity) polled at the interval the
// user types; reads no parameters and writes none.
#include "pages/family_bases/CEnergyMeterPage.h"

class CQMR3452 : public CEnergyMeterPage {
 public:
  enum { IDD = 219, IDC_INTERVAL = 1282 };
  CQMR3452(const kiv::pages::PageRow& row, int nComPort, int nAddress);

  QString BuildCsvHeader() const override;
  kiv::Acquisitions GetAcquisitions() override {
    return {IntervalAcquisition(IDC_INTERVAL, {kiv::IntervalText::Digits}, Pace::Timer)};
  }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  Snapshot TakeSnapshot() const override;
  bool ShowReading(const Reading& reading, kiv::energy::CsvRow& row) override;
  void TakePeriod() override;
  void SetAcquiringControls(bool acquiring) override;
};

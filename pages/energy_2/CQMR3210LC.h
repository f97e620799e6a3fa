#pragma once
// QMR-3210LC three-phase meter: input registers 61..86 per tick (line voltages, signed power
// factors and powers over 10000, frequency in 1/16 Hz), the current range in tenths of the one
// the module reports, both ratios; no energies, no recorder, ranges not written.
#include "pages/energy_2/CLaterMeterPage.h"

class CQMR3210LC : public CLaterMeterPage {
 public:
  CQMR3210LC(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CLaterMeterPage(kiv::energy_2::kModel3210LC, row, nComPort, nAddress) {}

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  Snapshot TakeSnapshot() const override;
  bool ShowReading(const Reading& reading, kiv::energy::CsvRow& row) override;
  int32_t CurrentRange(int32_t reported) const override { return reported / 10; }

 private:
  void PutLineValue(int id, int quantity, int64_t code, const kiv::ReadValue<int64_t>& factor);
};

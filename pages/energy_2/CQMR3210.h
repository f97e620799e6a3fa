#pragma once
// QMR-3210 three-phase meter (T: temperature and humidity after each phase): ten library
// quantities per tick, ratios and full-scale energies on firmware 0x643, the kilo rule in two steps.
#include "pages/energy_2/CLaterMeterPage.h"

class CQMR3210 : public CLaterMeterPage {
 public:
  CQMR3210(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CLaterMeterPage(kiv::energy_2::kModel3210, row, nComPort, nAddress) {}
};

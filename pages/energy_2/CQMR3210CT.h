#pragma once
// QMR-3210CT three-phase meter: the short block with temperature and humidity, both ratios on
// the CT variant, full-scale energies, powers by the kilo rule.
#include "pages/energy_2/CLaterMeterPage.h"

class CQMR3210CT : public CLaterMeterPage {
 public:
  CQMR3210CT(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CLaterMeterPage(kiv::energy_2::kModel3210CT, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3210TS three-phase meter: the long block with line voltages and three-phase totals, both
// ratios, full-scale energies.
#include "pages/energy_2/CLaterMeterPage.h"

class CQMR3210TS : public CLaterMeterPage {
 public:
  CQMR3210TS(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CLaterMeterPage(kiv::energy_2::kModel3210TS, row, nComPort, nAddress) {}
};

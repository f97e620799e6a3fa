#pragma once
// QMR-3885: three-phase meter with CT and PT ratios; energies counted on firmware 0x604, floats otherwise.
#include "pages/energy_3/CClassicMeterPage.h"

class CQMR3885 : public CClassicMeterPage {
 public:
  CQMR3885(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CClassicMeterPage(kiv::energy_3::kModel3885, row, nComPort, nAddress) {}
};

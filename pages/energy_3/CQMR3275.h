#pragma once
// QMR-3275: three-phase meter (T: temperature and humidity), float energies, CT ratio.
#include "pages/energy_3/CClassicMeterPage.h"

class CQMR3275 : public CClassicMeterPage {
 public:
  CQMR3275(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CClassicMeterPage(kiv::energy_3::kModel3275, row, nComPort, nAddress) {}
};

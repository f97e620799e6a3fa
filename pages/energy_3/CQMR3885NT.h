#pragma once
// QMR-3885NT: register-map three-phase meter with the neutral current, temperature and humidity in
// its block; harmonic, unbalance and sensor windows.
#include "pages/energy_3/CRegisterMapMeterPage.h"

class CQMR3885NT : public CRegisterMapMeterPage {
 public:
  CQMR3885NT(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterMapMeterPage(kiv::energy_3::kModel3885NT, row, nComPort, nAddress) {}
};

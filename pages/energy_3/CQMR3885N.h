#pragma once
// QMR-3885N: register-map three-phase meter measuring the neutral or the leakage current, as the
// module's register 280 says; harmonic, unbalance and sensor windows.
#include "pages/energy_3/CRegisterMapMeterPage.h"

class CQMR3885N : public CRegisterMapMeterPage {
 public:
  CQMR3885N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterMapMeterPage(kiv::energy_3::kModel3885N, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3808: three-phase meter (A, T variants) scaled by 1/65536.
#include "pages/energy_3/CClassicMeterPage.h"

class CQMR3808 : public CClassicMeterPage {
 public:
  CQMR3808(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CClassicMeterPage(kiv::energy_3::kModel3808, row, nComPort, nAddress) {}
};

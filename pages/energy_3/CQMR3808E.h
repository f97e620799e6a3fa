#pragma once
// QMR-3808E: single-phase meter, settings refused into the operation log.
#include "pages/energy_3/CClassicMeterPage.h"

class CQMR3808E : public CClassicMeterPage {
 public:
  CQMR3808E(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CClassicMeterPage(kiv::energy_3::kModel3808E, row, nComPort, nAddress) {}
};

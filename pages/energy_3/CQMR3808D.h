#pragma once
// QMR-3808D: three-phase meter without line voltages or ratios; its totals are shown, not recorded.
#include "pages/energy_3/CClassicMeterPage.h"

class CQMR3808D : public CClassicMeterPage {
  Q_OBJECT

 public:
  CQMR3808D(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CClassicMeterPage(kiv::energy_3::kModel3808D, row, nComPort, nAddress) {}
};

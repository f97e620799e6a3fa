#pragma once
// QMR-3275D: register-map three-phase meter with temperature, humidity and neutral current, the
// safe-communication settings on the page, and the limit-alarm and relay-output pop-ups.
#include "pages/energy_3/CRegisterMapMeterPage.h"

class CQMR3275D : public CRegisterMapMeterPage {
  Q_OBJECT

 public:
  CQMR3275D(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterMapMeterPage(kiv::energy_3::kModel3275D, row, nComPort, nAddress) {}
};

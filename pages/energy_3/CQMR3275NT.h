#pragma once
// QMR-3275NT: register-map three-phase meter with temperature and humidity in its block, the
// limit-alarm pop-up without alarm ranges, the relay-output pop-up with the safe-communication
// settings (its showing told to the module in 272), calibration and the sensor window.
#include "pages/energy_3/CRegisterMapMeterPage.h"

class CQMR3275NT : public CRegisterMapMeterPage {
 public:
  CQMR3275NT(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterMapMeterPage(kiv::energy_3::kModel3275NT, row, nComPort, nAddress) {}
};

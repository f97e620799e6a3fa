#pragma once
// Page of the first-series QMR-3811D module: four timer-polled inputs and five relays with watchdog.

#include "pages/dio_older/COlderDIDOPage.h"

class CQMR3811 : public COlderDIDOPage {
 public:
  CQMR3811(const kiv::pages::PageRow& row, int nComPort, int nAddress) : COlderDIDOPage(kiv::dio::kModel3811, row, nComPort, nAddress) {}
};

#pragma once
// Page of the first-series QMR-3163D module: four timer-polled inputs and four relays with watchdog.

#include "pages/dio_older/COlderDIDOPage.h"

class CQMR3163 : public COlderDIDOPage {
 public:
  CQMR3163(const kiv::pages::PageRow& row, int nComPort, int nAddress) : COlderDIDOPage(kiv::dio::kModel3163, row, nComPort, nAddress) {}
};

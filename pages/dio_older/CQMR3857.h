#pragma once
// Page of the first-series QMR-3857 module: four timer-polled inputs and eight outputs with watchdog.

#include "pages/dio_older/COlderDIDOPage.h"

class CQMR3857 : public COlderDIDOPage {
 public:
  CQMR3857(const kiv::pages::PageRow& row, int nComPort, int nAddress) : COlderDIDOPage(kiv::dio::kModel3857, row, nComPort, nAddress) {}
};

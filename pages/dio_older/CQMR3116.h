#pragma once
// Page of the first-series QMR-3116D module: eight timer-polled inputs and eight outputs with watchdog.

#include "pages/dio_older/COlderDIDOPage.h"

class CQMR3116 : public COlderDIDOPage {
 public:
  CQMR3116(const kiv::pages::PageRow& row, int nComPort, int nAddress) : COlderDIDOPage(kiv::dio::kModel3116, row, nComPort, nAddress) {}
};

#pragma once
// Page of the first-series QMR-3647D module: thread-read inputs, outputs with masks and watchdog.

#include "pages/dio_older/COlderThreadDIDOPage.h"

class CQMR3647 : public COlderThreadDIDOPage {
 public:
  CQMR3647(const kiv::pages::PageRow& row, int nComPort, int nAddress) : COlderThreadDIDOPage(kiv::dio::kThread3647, row, nComPort, nAddress) {}
};

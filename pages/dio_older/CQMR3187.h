#pragma once
// Page of the first-series QMR-3187D module: thirty-two inputs polled on window timers.

#include "pages/dio_older/COlderTimerDIPage.h"

class CQMR3187 : public COlderTimerDIPage {
 public:
  CQMR3187(const kiv::pages::PageRow& row, int nComPort, int nAddress) : COlderTimerDIPage(kiv::dio::kModel3187, row, nComPort, nAddress) {}
};

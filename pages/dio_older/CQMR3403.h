#pragma once
// Page of the first-series QMR-3403D module: thread-read inputs, outputs with masks and watchdog,
// and the automatic read of the outputs (on from start-up).

#include "pages/dio_older/COlderThreadDIDOPage.h"

class CQMR3403 : public COlderThreadDIDOPage {
 public:
  CQMR3403(const kiv::pages::PageRow& row, int nComPort, int nAddress) : COlderThreadDIDOPage(kiv::dio::kThread3403, row, nComPort, nAddress) {}
};

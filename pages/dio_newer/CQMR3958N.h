#pragma once
// Page of the 16-input QMR-3958N module: the per-channel DI page.
#include "pages/dio_newer/CNewerDIPage.h"

class CQMR3958N : public CNewerDIPage {
 public:
  CQMR3958N(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CNewerDIPage(kiv::dio_newer::kModel3958N, row, nComPort, nAddress) {}
};

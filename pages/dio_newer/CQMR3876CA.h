#pragma once
// Page of the 8-output QMR-3876CA module: the per-channel DO page.
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/dio_newer/NewerDOModels.h"

class CQMR3876CA : public CNewerDOPage {
 public:
  CQMR3876CA(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CNewerDOPage(kiv::dio_newer::kModel3876CA, row, nComPort, nAddress) {}
};

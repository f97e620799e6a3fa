#pragma once
// Page of the 8-output QMR-3876CG module: the per-channel DO page.
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/dio_newer/NewerDOModels.h"

class CQMR3876CG : public CNewerDOPage {
 public:
  CQMR3876CG(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CNewerDOPage(kiv::dio_newer::kModel3876CG, row, nComPort, nAddress) {}
};

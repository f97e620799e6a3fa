#pragma once
// Page of the 8-output QMR-3876BA module: the per-channel DO page.
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/dio_newer/NewerDOModels.h"

class CQMR3876BA : public CNewerDOPage {
 public:
  CQMR3876BA(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CNewerDOPage(kiv::dio_newer::kModel3876BA, row, nComPort, nAddress) {}
};

#pragma once
// Page of the 16-output QMR-3806C module: the per-channel DO page.
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/dio_newer/NewerDOModels.h"

class CQMR3806C : public CNewerDOPage {
 public:
  CQMR3806C(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CNewerDOPage(kiv::dio_newer::kModel3806C, row, nComPort, nAddress) {}
};

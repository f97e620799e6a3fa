#pragma once
// Page of the 8-output QMR-3876AA module: the per-channel DO page.
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/dio_newer/NewerDOModels.h"

class CQMR3876AA : public CNewerDOPage {
 public:
  CQMR3876AA(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CNewerDOPage(kiv::dio_newer::kModel3876AA, row, nComPort, nAddress) {}
};

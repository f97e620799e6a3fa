#pragma once
// Page of the sixteen-output QMR-3469B board: the per-channel DO page.
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/later_series/Models.h"

class CQMR3469B : public CNewerDOPage {
 public:
  CQMR3469B(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CNewerDOPage(kiv::later_series::kModel3469B, row, nComPort, nAddress) {}
};

#pragma once
// Page of the sixteen-output QMR-3469A board: the per-channel DO page.
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/later_series/Models.h"

class CQMR3469A : public CNewerDOPage {
 public:
  CQMR3469A(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CNewerDOPage(kiv::later_series::kModel3469A, row, nComPort, nAddress) {}
};

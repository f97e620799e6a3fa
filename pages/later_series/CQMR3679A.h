#pragma once
// Page of the two-relay QMR-3679A board: the per-channel DO page.
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/later_series/Models.h"

class CQMR3679A : public CNewerDOPage {
 public:
  CQMR3679A(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CNewerDOPage(kiv::later_series::kModel3679A, row, nComPort, nAddress) {}
};

#pragma once
// Page of the four-relay QMR-3681A board: the per-channel DO page.
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/later_series/Models.h"

class CQMR3681A : public CNewerDOPage {
 public:
  CQMR3681A(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CNewerDOPage(kiv::later_series::kModel3681A, row, nComPort, nAddress) {}
};

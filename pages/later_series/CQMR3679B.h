#pragma once
// Page of the two-relay QMR-3679B board: the per-channel DO page.
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/later_series/Models.h"

class CQMR3679B : public CNewerDOPage {
 public:
  CQMR3679B(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CNewerDOPage(kiv::later_series::kModel3679B, row, nComPort, nAddress) {}
};

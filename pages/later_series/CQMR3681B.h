#pragma once
// Page of the four-relay QMR-3681B board: the per-channel DO page.
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/later_series/Models.h"

class CQMR3681B : public CNewerDOPage {
 public:
  CQMR3681B(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CNewerDOPage(kiv::later_series::kModel3681B, row, nComPort, nAddress) {}
};

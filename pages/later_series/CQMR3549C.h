#pragma once
// Page of the QMR-3549C module: the list-tab page with its row.
#include "pages/later_series/CQMR3549A.h"

class CQMR3549C : public CQMR3549A {
 public:
  CQMR3549C(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CQMR3549A(kiv::later_series::kModel3549C, row, nComPort, nAddress) {}
};

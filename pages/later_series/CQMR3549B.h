#pragma once
// Page of the QMR-3549B module: the list-tab page with its row.
#include "pages/later_series/CQMR3549A.h"

class CQMR3549B : public CQMR3549A {
 public:
  CQMR3549B(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CQMR3549A(kiv::later_series::kModel3549B, row, nComPort, nAddress) {}
};

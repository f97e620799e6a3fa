#pragma once
// Page of the QMR-3647MA module: the DI/DO tab page over its own row.
#include "pages/dio_newer/CQMR3647C.h"

class CQMR3647MA : public CQMR3647C {
 public:
  CQMR3647MA(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CQMR3647C(row, nComPort, nAddress, kiv::dio_newer::kTabModel3647MA) {}
};

#pragma once
// Page of the QMR-3647MC module: the DI/DO tab page over its own row.
#include "pages/dio_newer/CQMR3647C.h"

class CQMR3647MC : public CQMR3647C {
 public:
  CQMR3647MC(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CQMR3647C(row, nComPort, nAddress, kiv::dio_newer::kTabModel3647MC) {}
};

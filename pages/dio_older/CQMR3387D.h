#pragma once
// Page of the four-channel QMR-3387D linkage module: the QMR-3877D page on its own model row.

#include "pages/dio_older/CQMR3877D.h"

class CQMR3387D : public CQMR3877D {
 public:
  CQMR3387D(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CQMR3877D(kiv::dio::kLinkage3387, row, nComPort, nAddress) {}
};

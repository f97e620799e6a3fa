#pragma once
// QMR-3107N: three AC currents at input 60, linear mapping over 65535.
#include "pages/energy_2/CACCurrentPage.h"

class CQMR3107N : public CACCurrentPage {
 public:
  CQMR3107N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CACCurrentPage(kiv::energy_2::kCurrent3107N, row, nComPort, nAddress) {}
};

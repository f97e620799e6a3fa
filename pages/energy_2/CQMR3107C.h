#pragma once
// QMR-3107C: three AC currents in milliamperes; range, transform mode and safe time in holding registers.
#include "pages/energy_2/CACCurrentPage.h"

class CQMR3107C : public CACCurrentPage {
 public:
  CQMR3107C(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CACCurrentPage(kiv::energy_2::kCurrent3107C, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3735: eight AC currents; range by the library's range call, transform mode as two bytes.
#include "pages/energy_2/CACCurrentPage.h"

class CQMR3735 : public CACCurrentPage {
 public:
  CQMR3735(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CACCurrentPage(kiv::energy_2::kCurrent3735, row, nComPort, nAddress) {}
};

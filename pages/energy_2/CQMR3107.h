#pragma once
// QMR-3107: three AC currents; range by the library's range call, transform mode as two bytes.
#include "pages/energy_2/CACCurrentPage.h"

class CQMR3107 : public CACCurrentPage {
 public:
  CQMR3107(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CACCurrentPage(kiv::energy_2::kCurrent3107, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3407: 16 AC currents, each with the frequency of its signal; the acquisition option locks the page until the modules are searched again.
#include "pages/energy_2/CACCurrentPage.h"

class CQMR3407 : public CACCurrentPage {
 public:
  CQMR3407(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CACCurrentPage(kiv::energy_2::kCurrent3407, row, nComPort, nAddress) {}
};

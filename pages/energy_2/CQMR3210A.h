#pragma once
// QMR-3210A and AT three-phase meters: the short block (with temperature and humidity on AT),
// the CT ratio, the PT ratio and full-scale energies on firmware 0x603, powers by the kilo rule.
#include "pages/energy_2/CLaterMeterPage.h"

class CQMR3210A : public CLaterMeterPage {
 public:
  CQMR3210A(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CLaterMeterPage(kiv::energy_2::kModel3210A, row, nComPort, nAddress) {}
};

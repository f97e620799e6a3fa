#pragma once
// QMR-3828A and 3828AT three-phase meters: one short-block read per cycle (AT: with temperature and
// humidity), the CT ratio always, the PT ratio and full-scale energies on firmware 0x605.
#include "pages/energy_2/CReaderMeterPage.h"

class CQMR3828A : public CReaderMeterPage {
 public:
  CQMR3828A(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CReaderMeterPage(kiv::energy_2::kModel3828A, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3828 and 3828T three-phase meters: eleven library quantities per cycle (line voltages
// included; T: temperature and humidity as well), ratios and full-scale energies on firmware 0x642.
#include "pages/energy_2/CReaderMeterPage.h"

class CQMR3828 : public CReaderMeterPage {
 public:
  CQMR3828(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CReaderMeterPage(kiv::energy_2::kModel3828, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3210H and HT (the variant check): one long-block read per reading (HT: with temperature and humidity); manual acquisition or active upload of the total active power.
#include "pages/energy_2/CUploadMeterPage.h"

class CQMR3210H : public CUploadMeterPage {
 public:
  CQMR3210H(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CUploadMeterPage(kiv::energy_2::kModel3210H, row, nComPort, nAddress) {}
};

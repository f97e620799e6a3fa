#pragma once
// QMR-3210HR: the long block with temperature and humidity; manual acquisition or active upload of the total active power.
#include "pages/energy_2/CUploadMeterPage.h"

class CQMR3210HR : public CUploadMeterPage {
 public:
  CQMR3210HR(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CUploadMeterPage(kiv::energy_2::kModel3210HR, row, nComPort, nAddress) {}
};

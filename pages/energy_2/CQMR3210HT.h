#pragma once
// QMR-3210HT: the long block with temperature and humidity; dashed time stamps, no precision list; manual acquisition or active upload of the total active power.
#include "pages/energy_2/CUploadMeterPage.h"

class CQMR3210HT : public CUploadMeterPage {
 public:
  CQMR3210HT(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CUploadMeterPage(kiv::energy_2::kModel3210HT, row, nComPort, nAddress) {}
};

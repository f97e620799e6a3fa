#pragma once
// QMR-3908HF: as the HB with its seventeen ranges always and without the sample rate.
#include "pages/temperature_weighing/CSamplingAIPage.h"

class CQMR3908HF : public CSamplingAIPage {
 public:
  CQMR3908HF(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CSamplingAIPage(kiv::temperature_weighing::kModel3908HF, row, nComPort, nAddress) {}
};

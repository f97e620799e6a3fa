#pragma once
// Page of the weighing-bridge module QMR-3635KS.
#include "pages/temperature_weighing/CWeighingPage.h"

class CQMR3635KS : public CWeighingPage {
 public:
  CQMR3635KS(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CWeighingPage(kiv::temperature_weighing::kModel3635KS, row, nComPort, nAddress) {}
};

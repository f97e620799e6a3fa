#pragma once
// Page of the weighing-bridge module QMR-3635.
#include "pages/temperature_weighing/CWeighingPage.h"

class CQMR3635 : public CWeighingPage {
 public:
  CQMR3635(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CWeighingPage(kiv::temperature_weighing::kModel3635, row, nComPort, nAddress) {}
};

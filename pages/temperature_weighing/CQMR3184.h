#pragma once
// Page of the weighing-bridge module QMR-3184: four bridges and four relays.
#include "pages/temperature_weighing/CWeighingPage.h"

class CQMR3184 : public CWeighingPage {
 public:
  CQMR3184(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CWeighingPage(kiv::temperature_weighing::kModel3184, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3908HA: eight voltage and current inputs on the integer-code channel panel; a module
// reporting its own suffix gets the caption with full-width parentheses.
#include "pages/temperature_weighing/CSamplingAIPage.h"

class CQMR3908HA : public CSamplingAIPage {
 public:
  CQMR3908HA(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CSamplingAIPage(kiv::temperature_weighing::kModel3908HA, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3769KS: eight inputs (0..5 V) through the module's registers, with custom units and the
// re-read of all parameters.
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/temperature_weighing/RegisterMapModels.h"

class CQMR3769KS : public CRegisterAIPage {
 public:
  CQMR3769KS(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterAIPage(kiv::temperature_weighing::kModel3769KS, row, nComPort, nAddress) {}
};

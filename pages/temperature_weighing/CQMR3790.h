#pragma once
// QMR-3790: eight inputs (-1..+1 V) through the module's registers, with K/B factors.
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/temperature_weighing/RegisterMapModels.h"

class CQMR3790 : public CRegisterAIPage {
 public:
  CQMR3790(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterAIPage(kiv::temperature_weighing::kModel3790, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3914: fifteen RTD inputs with line-resistance compensation.
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/analog_in_2/RegisterAIModels.h"

class CQMR3914 : public CRegisterAIPage {
 public:
  CQMR3914(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterAIPage(kiv::analog_in_2::kModel3914, row, nComPort, nAddress) {}
};

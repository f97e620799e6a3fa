#pragma once
// QMR-3104M: sixteen current and voltage inputs with conversion registers.
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/analog_in_2/RegisterAIModels.h"

class CQMR3104M : public CRegisterAIPage {
 public:
  CQMR3104M(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterAIPage(kiv::analog_in_2::kModel3104M, row, nComPort, nAddress) {}
};

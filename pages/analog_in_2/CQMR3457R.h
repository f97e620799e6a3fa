#pragma once
// QMR-3457R: eight resistance inputs with status inputs and range families.
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/analog_in_2/RegisterAIModels.h"

class CQMR3457R : public CRegisterAIPage {
 public:
  CQMR3457R(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterAIPage(kiv::analog_in_2::kModel3457R, row, nComPort, nAddress) {}
};

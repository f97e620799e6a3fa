#pragma once
// QMR-3362H: eight bipolar mV, V and mA inputs with custom units.
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/analog_in_2/RegisterAIModels.h"

class CQMR3362H : public CRegisterAIPage {
 public:
  CQMR3362H(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterAIPage(kiv::analog_in_2::kModel3362H, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3449B: eight twelve-bit inputs through raw registers, with custom units and date and time columns.
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/analog_in_2/RegisterAIModels.h"

class CQMR3449B : public CRegisterAIPage {
 public:
  CQMR3449B(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterAIPage(kiv::analog_in_2::kModel3449B, row, nComPort, nAddress) {}
};

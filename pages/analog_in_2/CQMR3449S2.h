#pragma once
// QMR-3449S2: eight twelve-bit inputs through raw registers, with the module's active upload.
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/analog_in_2/RegisterAIModels.h"

class CQMR3449S2 : public CRegisterAIPage {
 public:
  CQMR3449S2(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterAIPage(kiv::analog_in_2::kModel3449S2, row, nComPort, nAddress) {}
};

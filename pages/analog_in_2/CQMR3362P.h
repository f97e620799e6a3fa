#pragma once
// QMR-3362P: eight inputs through raw registers only, with history maximum and minimum, K/B and range families.
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/analog_in_2/RegisterAIModels.h"

class CQMR3362P : public CRegisterAIPage {
 public:
  CQMR3362P(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterAIPage(kiv::analog_in_2::kModel3362P, row, nComPort, nAddress) {}
};

#pragma once
// QMR-37BB: the QMR-3104M's twin, direct-scale records and its own header.
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/analog_in_2/RegisterAIModels.h"

class CQMR37BB : public CRegisterAIPage {
 public:
  CQMR37BB(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterAIPage(kiv::analog_in_2::kModel37BB, row, nComPort, nAddress) {}
};

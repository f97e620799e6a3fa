#pragma once
// QMR-37BB: the QMR-3104M's twin, direct-scale records and its own header.
#include "pages/analog_in_2/CRegisterAIPage.h"

class CQMR37BB : public CRegisterAIPage {
  Q_OBJECT

 public:
  CQMR37BB(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterAIPage(kiv::analog_in_2::kModel37BB, row, nComPort, nAddress) {}
};

#pragma once
// Four current outputs with one range and slope for the module; outputs written on Enter.
#include "pages/output_counter/CWorkerAOPage.h"

class CQMR3353C : public CWorkerAOPage {
 public:
  CQMR3353C(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CWorkerAOPage(kiv::output_counter::kModel3353C, row, nComPort, nAddress) {}
};

#pragma once
// Four voltage outputs with a range and slope each; outputs written at every change of the value.
#include "pages/output_counter/CWorkerAOPage.h"

class CQMR3353V : public CWorkerAOPage {
 public:
  CQMR3353V(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CWorkerAOPage(kiv::output_counter::kModel3353V, row, nComPort, nAddress) {}
};

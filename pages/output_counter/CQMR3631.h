#pragma once
// Four-output module: channels 0 and 2 current, 1 and 3 voltage (ranges read from the module).
#include "pages/output_counter/CTimerAOPage.h"

class CQMR3631 : public CTimerAOPage {
 public:
  CQMR3631(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CTimerAOPage(kiv::output_counter::kModel3631, row, nComPort, nAddress) {}
};

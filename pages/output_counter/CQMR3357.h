#pragma once
// Two-output module: channel 0 current, channel 1 voltage fixed at 0~10 V.
#include "pages/output_counter/CTimerAOPage.h"

class CQMR3357 : public CTimerAOPage {
 public:
  CQMR3357(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CTimerAOPage(kiv::output_counter::kModel3357, row, nComPort, nAddress) {}
};

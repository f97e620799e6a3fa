#pragma once
// QMR-3874-4: eight current inputs 0~200 mA on the AD calls.
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/eight_channel_in/Models.h"

class CQMR3874_4 : public CEightChannelAIPage {
 public:
  CQMR3874_4(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CEightChannelAIPage(kiv::eight_channel_in::kModel3874_4, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3874-1: eight current inputs 0~1500 mA on the AD calls.
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/eight_channel_in/Models.h"

class CQMR3874_1 : public CEightChannelAIPage {
 public:
  CQMR3874_1(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CEightChannelAIPage(kiv::eight_channel_in::kModel3874_1, row, nComPort, nAddress) {}
};

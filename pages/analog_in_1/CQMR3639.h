#pragma once
// Page of the four-channel voltage and current input module QMR-3639 and its variants.
#include "pages/analog_in_1/EightChannelModels.h"
#include "pages/family_bases/CEightChannelAIPage.h"

class CQMR3639 : public CEightChannelAIPage {
 public:
  CQMR3639(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CEightChannelAIPage(kiv::analog_in_1::kModel3639, row, nComPort, nAddress) {}
};

#pragma once
// Page of the eight-channel voltage and current input module QMR-3639P and its variants.
#include "pages/analog_in_1/EightChannelModels.h"
#include "pages/family_bases/CEightChannelAIPage.h"

class CQMR3639P : public CEightChannelAIPage {
 public:
  CQMR3639P(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CEightChannelAIPage(kiv::analog_in_1::kModel3639P, row, nComPort, nAddress) {}
};

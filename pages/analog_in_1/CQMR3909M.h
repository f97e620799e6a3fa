#pragma once
// Page of the eight-channel RTD input module QMR-3909M: register-0 reads.
#include "pages/analog_in_1/EightChannelModels.h"
#include "pages/family_bases/CEightChannelAIPage.h"

class CQMR3909M : public CEightChannelAIPage {
 public:
  CQMR3909M(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CEightChannelAIPage(kiv::analog_in_1::kModel3909M, row, nComPort, nAddress) {}
};

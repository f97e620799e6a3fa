#pragma once
// Page of the seven-channel RTD input module QMR-3850N and its NS variant: register-0 reads.
#include "pages/analog_in_1/EightChannelModels.h"
#include "pages/family_bases/CEightChannelAIPage.h"

class CQMR3850N : public CEightChannelAIPage {
 public:
  CQMR3850N(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CEightChannelAIPage(kiv::analog_in_1::kModel3850N, row, nComPort, nAddress) {}
};

#pragma once
// Page of the seven-channel RTD input module QMR-3850M and its MS variant: register-0 reads.
#include "pages/analog_in_1/EightChannelModels.h"
#include "pages/family_bases/CEightChannelAIPage.h"

class CQMR3850M : public CEightChannelAIPage {
 public:
  CQMR3850M(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CEightChannelAIPage(kiv::analog_in_1::kModel3850M, row, nComPort, nAddress) {}
};

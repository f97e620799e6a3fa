#pragma once
// Page of the seven-channel RTD input module QMR-3850H: register-0 reads, ranges only through "follow AI0" and import.
#include "pages/analog_in_1/EightChannelModels.h"
#include "pages/family_bases/CEightChannelAIPage.h"

class CQMR3850H : public CEightChannelAIPage {
 public:
  CQMR3850H(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CEightChannelAIPage(kiv::analog_in_1::kModel3850H, row, nComPort, nAddress) {}
};

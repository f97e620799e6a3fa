#pragma once
// Page of the eight-channel input module QMR-3639PL and its AH and BH variants: the eight-channel page with its model row.
#include "pages/analog_in_1/EightChannelModels.h"
#include "pages/family_bases/CEightChannelAIPage.h"

class CQMR3639PL : public CEightChannelAIPage {
 public:
  CQMR3639PL(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CEightChannelAIPage(kiv::analog_in_1::kModel3639PL, row, nComPort, nAddress) {}
};

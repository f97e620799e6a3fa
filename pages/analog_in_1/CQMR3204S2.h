#pragma once
// Page of the eight-channel input module QMR-3204S2, whose channel enables are the module's: the eight-channel page with its model row.
#include "pages/analog_in_1/EightChannelModels.h"
#include "pages/family_bases/CEightChannelAIPage.h"

class CQMR3204S2 : public CEightChannelAIPage {
 public:
  CQMR3204S2(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CEightChannelAIPage(kiv::analog_in_1::kModel3204S2, row, nComPort, nAddress) {}
};

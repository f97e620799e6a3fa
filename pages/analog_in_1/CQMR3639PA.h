#pragma once
// Page of the eight-channel voltage input module QMR-3639PA: the eight-channel page with its model row.
#include "pages/analog_in_1/EightChannelModels.h"
#include "pages/family_bases/CEightChannelAIPage.h"

class CQMR3639PA : public CEightChannelAIPage {
 public:
  CQMR3639PA(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CEightChannelAIPage(kiv::analog_in_1::kModel3639PA, row, nComPort, nAddress) {}
};

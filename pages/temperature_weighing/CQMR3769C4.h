#pragma once
// Page of the eight-channel fixed-range current input module QMR-3769C4 (0..400 uA).
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/temperature_weighing/ChannelVariantModels.h"

class CQMR3769C4 : public CEightChannelAIPage {
 public:
  CQMR3769C4(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CEightChannelAIPage(kiv::temperature_weighing::kModel3769C4, row, nComPort, nAddress) {}
};

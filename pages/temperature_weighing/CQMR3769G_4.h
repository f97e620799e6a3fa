#pragma once
// Page of the four-channel voltage and current input module QMR-3769G-4.
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/temperature_weighing/ChannelVariantModels.h"

class CQMR3769G_4 : public CEightChannelAIPage {
 public:
  CQMR3769G_4(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CEightChannelAIPage(kiv::temperature_weighing::kModel3769G4, row, nComPort, nAddress) {}
};

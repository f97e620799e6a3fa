#pragma once
// Page of the eight-channel fixed-range voltage input module QMR-3769V4 (0..400 mV).
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/temperature_weighing/ChannelVariantModels.h"

class CQMR3769V4 : public CEightChannelAIPage {
 public:
  CQMR3769V4(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CEightChannelAIPage(kiv::temperature_weighing::kModel3769V4, row, nComPort, nAddress) {}
};

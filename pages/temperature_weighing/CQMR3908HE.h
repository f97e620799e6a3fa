#pragma once
// Page of the eight-channel sampling module QMR-3908HE: 24-bit voltage and current inputs, the
// sample rate.
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/temperature_weighing/SamplingChannelModels.h"

class CQMR3908HE : public CEightChannelAIPage {
 public:
  CQMR3908HE(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CEightChannelAIPage(kiv::temperature_weighing::kModel3908HE, row, nComPort, nAddress) {}
};

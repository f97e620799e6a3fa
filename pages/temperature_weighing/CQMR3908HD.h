#pragma once
// Page of the eight-channel sampling module QMR-3908HD: -5..+5 V inputs in 0.1 mV, the watchdog's
// time and mode.
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/temperature_weighing/SamplingChannelModels.h"

class CQMR3908HD : public CEightChannelAIPage {
 public:
  CQMR3908HD(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CEightChannelAIPage(kiv::temperature_weighing::kModel3908HD, row, nComPort, nAddress) {}
};

#pragma once
// Page of the eight-channel thermocouple module QMR-3627: the module's own registers.
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/temperature_weighing/EightTcModels.h"

class CQMR3627 : public CEightChannelAIPage {
 public:
  CQMR3627(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CEightChannelAIPage(kiv::temperature_weighing::kModel3627, row, nComPort, nAddress) {}
};

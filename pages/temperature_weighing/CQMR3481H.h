#pragma once
// Page of the eight-channel thermocouple module QMR-3481H: named calls, conversion mode, ambient.
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/temperature_weighing/EightTcModels.h"

class CQMR3481H : public CEightChannelAIPage {
 public:
  CQMR3481H(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CEightChannelAIPage(kiv::temperature_weighing::kModel3481H, row, nComPort, nAddress) {}
};

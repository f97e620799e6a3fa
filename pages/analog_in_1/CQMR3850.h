#pragma once
// Page of the seven-channel RTD input module QMR-3850: the configurable page with its model row (named calls, copy buttons).
#include "pages/analog_in_1/EightChannelModels.h"
#include "pages/family_bases/CEightChannelAIPage.h"

class CQMR3850 : public CEightChannelAIPage {
 public:
  CQMR3850(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CEightChannelAIPage(kiv::analog_in_1::kModel3850, row, nComPort, nAddress) {}
};

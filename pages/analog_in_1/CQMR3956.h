#pragma once
// Page of the three-channel RTD input module QMR-3956: the timer-polled page with its model row.
#include "pages/analog_in_1/TimerInputModels.h"
#include "pages/family_bases/CTimerAIPage.h"

class CQMR3956 : public CTimerAIPage {
 public:
  CQMR3956(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CTimerAIPage(kiv::analog_in_1::kModel3956, row, nComPort, nAddress) {}
};

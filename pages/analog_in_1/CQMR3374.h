#pragma once
// Page of the six-channel RTD input module QMR-3374: the timer-polled page with its model row.
#include "pages/analog_in_1/TimerInputModels.h"
#include "pages/family_bases/CTimerAIPage.h"

class CQMR3374 : public CTimerAIPage {
 public:
  CQMR3374(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CTimerAIPage(kiv::analog_in_1::kModel3374, row, nComPort, nAddress) {}
};

#pragma once
// Page of the fourteen-channel RTD input module QMR-3909: the timer-polled page with its model row.
#include "pages/analog_in_1/TimerInputModels.h"
#include "pages/family_bases/CTimerAIPage.h"

class CQMR3909 : public CTimerAIPage {
 public:
  CQMR3909(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CTimerAIPage(kiv::analog_in_1::kModel3909, row, nComPort, nAddress) {}
};

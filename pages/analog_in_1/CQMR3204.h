#pragma once
// Page of the QMR-3204 family: the timer page with one input type for the module. Its variants by
// suffix (F, R, RZ, RI, S with twelve channels, AH with four DI lamps) are rows of the model's
// variant table; the channel boxes are locked while acquiring, as on the other timer pages.
#include "pages/analog_in_1/TimerInputModels.h"
#include "pages/family_bases/CTimerAIPage.h"

class CQMR3204 : public CTimerAIPage {
 public:
  CQMR3204(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CTimerAIPage(kiv::analog_in_1::kModel3204, row, nComPort, nAddress) {}
};

#pragma once
// Page of the QMR-3578F: the thermocouple base on a window timer with one input type for all eight
// channels, the cold junction and the recorder; no waveform and no calibration.
#include "pages/analog_in_1/CThermocouplePage.h"

class CQMR3578F : public CThermocouplePage {
 public:
  CQMR3578F(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CThermocouplePage(kiv::analog_in_1::kModel3578F, row, nComPort, nAddress) {}
};

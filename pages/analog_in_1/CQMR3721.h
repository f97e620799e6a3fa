#pragma once
// Page of the QMR-3721 and its W variant: the thermocouple page read by a paced worker, with its
// own range list and calibration firmware.
#include "pages/analog_in_1/CThermocouplePage.h"

class CQMR3721 : public CThermocouplePage {
 public:
  CQMR3721(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CThermocouplePage(kiv::analog_in_1::kModel3721, row, nComPort, nAddress) {}
};

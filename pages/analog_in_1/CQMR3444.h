#pragma once
// Page of the QMR-3444 and its W variant: the thermocouple page with its own range list.
#include "pages/analog_in_1/CThermocouplePage.h"

class CQMR3444 : public CThermocouplePage {
 public:
  CQMR3444(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CThermocouplePage(kiv::analog_in_1::kModel3444, row, nComPort, nAddress) {}
};

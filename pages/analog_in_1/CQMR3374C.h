#pragma once
// Page of the six-channel QMR-3374C, read by a paced worker: the thermocouple base with the
// module's AD channel enables, "跟随通道0量程" and the safe time; its own ranges and break marker.
#include "pages/analog_in_1/CThermocouplePage.h"

class CQMR3374C : public CThermocouplePage {
 public:
  CQMR3374C(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CThermocouplePage(kiv::analog_in_1::kModel3374C, row, nComPort, nAddress) {}
};

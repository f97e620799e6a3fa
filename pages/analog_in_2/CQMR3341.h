#pragma once
// QMR-3341: four thermocouple inputs; the curves stay whatever the enables, the range combos lock
// while acquiring.
#include "pages/analog_in_2/CQMR3481.h"

class CQMR3341 : public CQMR3481 {
 public:
  CQMR3341(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CQMR3481(kiv::analog_in_2::kModel3341, row, nComPort, nAddress) {}
};

#pragma once
// Page of the single-channel thermocouple display module QMR-3636BD: the display-module page with its model row.
#include "pages/analog_in_1/CDisplayModulePage.h"

class CQMR3636 : public CDisplayModulePage {
 public:
  CQMR3636(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CDisplayModulePage(kiv::analog_in_1::kModel3636, row, nComPort, nAddress) {}
};

#pragma once
// Page of the single-channel RTD display module QMR-3209BD: the display-module page with its model row.
#include "pages/analog_in_1/CDisplayModulePage.h"

class CQMR3209 : public CDisplayModulePage {
 public:
  CQMR3209(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CDisplayModulePage(kiv::analog_in_1::kModel3209, row, nComPort, nAddress) {}
};

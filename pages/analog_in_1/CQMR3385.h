#pragma once
// Page of the single-channel electrical-quantity display module QMR-3385B: the display-module page with its model row.
#include "pages/analog_in_1/CDisplayModulePage.h"

class CQMR3385 : public CDisplayModulePage {
 public:
  CQMR3385(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CDisplayModulePage(kiv::analog_in_1::kModel3385, row, nComPort, nAddress) {}
};

#pragma once
// QMR-339D-K: four analog inputs, four relays and four digital inputs.
#include "pages/later_series/CAnalogSwitchPage.h"

class CQMR339D_K : public CAnalogSwitchPage {
 public:
  CQMR339D_K(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAnalogSwitchPage(kiv::later_series::kModel339DK, row, nComPort, nAddress) {}
};

#pragma once
// QMR-339D-A: six analog inputs and six relays.
#include "pages/later_series/CAnalogSwitchPage.h"

class CQMR339D_A : public CAnalogSwitchPage {
  Q_OBJECT

 public:
  CQMR339D_A(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAnalogSwitchPage(kiv::later_series::kModel339DA, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3362H: eight bipolar mV, V and mA inputs with custom units.
#include "pages/analog_in_2/CRegisterAIPage.h"

class CQMR3362H : public CRegisterAIPage {
  Q_OBJECT

 public:
  CQMR3362H(int nComPort, int nAddress);
};

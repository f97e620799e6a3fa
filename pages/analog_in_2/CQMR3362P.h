#pragma once
// QMR-3362P: eight inputs through raw registers only, with history maximum and minimum, K/B and range families.
#include "pages/analog_in_2/CRegisterAIPage.h"

class CQMR3362P : public CRegisterAIPage {
  Q_OBJECT

 public:
  CQMR3362P(int nComPort, int nAddress);
};

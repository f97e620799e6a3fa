#pragma once
// QMR-37BB: the QMR-3104M's twin, direct-scale records and its own header.
#include "pages/analog_in_2/CRegisterAIPage.h"

class CQMR37BB : public CRegisterAIPage {
  Q_OBJECT

 public:
  CQMR37BB(int nComPort, int nAddress);
};

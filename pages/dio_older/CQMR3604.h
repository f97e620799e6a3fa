#pragma once
// Page of the first-series QMR-3604D output module: the common output page with its model row.

#include "pages/dio_older/COlderDOPage.h"

class CQMR3604 : public COlderDOPage {
  Q_OBJECT

 public:
  CQMR3604(int nComPort, int nAddress) : COlderDOPage(kiv::dio::kModel3604, nComPort, nAddress) {}
};

#pragma once
// Page of the first-series QMR-3604D output module: the common output page with its model row.

#include "pages/dio_older/COlderDOPage.h"

class CQMR3604 : public COlderDOPage {
  Q_OBJECT

 public:
  CQMR3604(const kiv::pages::PageRow& row, int nComPort, int nAddress) : COlderDOPage(kiv::dio::kModel3604, row, nComPort, nAddress) {}
};

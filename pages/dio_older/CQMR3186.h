#pragma once
// Page of the first-series QMR-3186D output module: the common output page with its model row.

#include "pages/dio_older/COlderDOPage.h"

class CQMR3186 : public COlderDOPage {
  Q_OBJECT

 public:
  CQMR3186(const kiv::pages::PageRow& row, int nComPort, int nAddress) : COlderDOPage(kiv::dio::kModel3186, row, nComPort, nAddress) {}
};

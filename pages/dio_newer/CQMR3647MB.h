#pragma once
// Page of the QMR-3647MB module (8 inputs with filter and level widths, 8 outputs): the
// per-channel DI/DO page, without a recorder.
#include "pages/dio_newer/CDIDOPage.h"

class CQMR3647MB : public CDIDOPage {
 public:
  CQMR3647MB(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CDIDOPage(kiv::dio_newer::kModel3647MB, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3783, QMR-3783A and QMR-3783T: register-map three-phase meters measuring a leakage current,
// read after every block; the T adds temperature and humidity in its block.
#include "pages/energy_3/CRegisterMapMeterPage.h"

class CQMR3783 : public CRegisterMapMeterPage {
 public:
  CQMR3783(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterMapMeterPage(kiv::energy_3::kModel3783, row, nComPort, nAddress) {}
};

class CQMR3783A : public CRegisterMapMeterPage {
 public:
  CQMR3783A(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterMapMeterPage(kiv::energy_3::kModel3783A, row, nComPort, nAddress) {}
};

class CQMR3783T : public CRegisterMapMeterPage {
 public:
  CQMR3783T(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CRegisterMapMeterPage(kiv::energy_3::kModel3783T, row, nComPort, nAddress) {}
};

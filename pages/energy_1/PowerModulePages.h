#pragma once
// The seven-channel AC and DC power module pages: one row each on the power module base.
#include "pages/energy_1/CPowerModulePage.h"

class CQMR3672AC : public CPowerModulePage {
 public:
  enum { IDD = 241 };
  CQMR3672AC(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CPowerModulePage(kiv::power::k3672ACModel, row, nComPort, nAddress) {}
};

class CQMR3672DC : public CPowerModulePage {
 public:
  enum { IDD = 239 };
  CQMR3672DC(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CPowerModulePage(kiv::power::k3672DCModel, row, nComPort, nAddress) {}
};

#pragma once
// The single-phase meter pages: one model row each on the single-phase base.
#include "pages/energy_1/CSinglePhaseMeterPage.h"

// QMR-3927: precision list: plain, T, A and AT by suffix.
class CQMR3927 : public CSinglePhaseMeterPage {
 public:
  enum { IDD = 186 };
  CQMR3927(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CSinglePhaseMeterPage(kiv::energy_1::k3927Model, row, nComPort, nAddress) {}
};

// QMR-3927A: reduced: five library quantities as the module gives them.
class CQMR3927A : public CSinglePhaseMeterPage {
 public:
  enum { IDD = 178 };
  CQMR3927A(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CSinglePhaseMeterPage(kiv::energy_1::k3927AModel, row, nComPort, nAddress) {}
};

// QMR-3927C: both ratios, current in mA.
class CQMR3927C : public CSinglePhaseMeterPage {
 public:
  enum { IDD = 371 };
  CQMR3927C(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CSinglePhaseMeterPage(kiv::energy_1::k3927CModel, row, nComPort, nAddress) {}
};

// QMR-3927N: both ratios; NT by suffix.
class CQMR3927N : public CSinglePhaseMeterPage {
 public:
  enum { IDD = 316 };
  CQMR3927N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CSinglePhaseMeterPage(kiv::energy_1::k3927NModel, row, nComPort, nAddress) {}
};

// QMR-3485: precision list: plain, T, A and AT by suffix.
class CQMR3485 : public CSinglePhaseMeterPage {
 public:
  enum { IDD = 193 };
  CQMR3485(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CSinglePhaseMeterPage(kiv::energy_1::k3485Model, row, nComPort, nAddress) {}
};

// QMR-3485N: both ratios; NT by suffix.
class CQMR3485N : public CSinglePhaseMeterPage {
 public:
  enum { IDD = 315 };
  CQMR3485N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CSinglePhaseMeterPage(kiv::energy_1::k3485NModel, row, nComPort, nAddress) {}
};

#pragma once
// The three-phase meter pages with two outputs and one input: one model row each.
#include "pages/energy_1/CMeter3386Page.h"

// QMR-3386: the ten library quantities; T by suffix.
class CQMR3386 : public CMeter3386Page {
 public:
  enum { IDD = 188 };
  CQMR3386(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CMeter3386Page(kiv::energy_1::k3386Model, row, nComPort, nAddress) {}
};

// QMR-3386A: the short block with the CT ratio; AT and A by suffix.
class CQMR3386A : public CMeter3386Page {
 public:
  enum { IDD = 304 };
  CQMR3386A(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CMeter3386Page(kiv::energy_1::k3386AModel, row, nComPort, nAddress) {}
};

// QMR-3386N: the long block with both ratios, totals and unbalance; NT and N by suffix.
class CQMR3386N : public CMeter3386Page {
 public:
  enum { IDD = 305 };
  CQMR3386N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CMeter3386Page(kiv::energy_1::k3386NModel, row, nComPort, nAddress) {}
};

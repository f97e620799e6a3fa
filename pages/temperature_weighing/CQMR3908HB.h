#pragma once
// QMR-3908HB: as the HA on the averaging-meter panel, with the sample rate; seventeen ranges
// from firmware 0x606 on a module reporting its own suffix, else thirteen.
#include "pages/temperature_weighing/CSamplingAIPage.h"

class CQMR3908HB : public CSamplingAIPage {
 public:
  CQMR3908HB(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CSamplingAIPage(kiv::temperature_weighing::kModel3908HB, row, nComPort, nAddress) {}
};

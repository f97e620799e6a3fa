#pragma once
// QMR-3362N averaging meter: eight channels with history extremes and average.
#include "pages/analog_in_2/CAveragingAIPage.h"

class CQMR3362N : public CAveragingAIPage {
 public:
  CQMR3362N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAveragingAIPage(kiv::analog_in_2::kModel3362N, row, nComPort, nAddress) {}
};

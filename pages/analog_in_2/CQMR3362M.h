#pragma once
// QMR-3362M: eight millivolt inputs; no calibration command.
#include "pages/analog_in_2/HistoryAIModels.h"
#include "pages/family_bases/CHistoryAIPage.h"

class CQMR3362M : public CHistoryAIPage {
 public:
  CQMR3362M(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CHistoryAIPage(kiv::analog_in_2::kModel3362M, row, nComPort, nAddress) {}
};

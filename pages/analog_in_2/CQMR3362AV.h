#pragma once
// QMR-3362AV: eight inputs with voltage, millivolt and current ranges; no snapshot command.
#include "pages/analog_in_2/HistoryAIModels.h"
#include "pages/family_bases/CHistoryAIPage.h"

class CQMR3362AV : public CHistoryAIPage {
 public:
  CQMR3362AV(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CHistoryAIPage(kiv::analog_in_2::kModel3362AV, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3738: 24 voltage and current inputs with history values; enables above channel 15 in a
// holding register of their own.
#include "pages/analog_in_2/HistoryAIModels.h"
#include "pages/family_bases/CHistoryAIPage.h"

class CQMR3738 : public CHistoryAIPage {
 public:
  CQMR3738(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CHistoryAIPage(kiv::analog_in_2::kModel3738, row, nComPort, nAddress) {}
};

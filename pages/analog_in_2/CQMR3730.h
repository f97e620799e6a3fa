#pragma once
// QMR-3730: 32 voltage and current inputs with history values; enables above channel 15 in a
// holding register of their own.
#include "pages/analog_in_2/HistoryAIModels.h"
#include "pages/family_bases/CHistoryAIPage.h"

class CQMR3730 : public CHistoryAIPage {
 public:
  CQMR3730(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CHistoryAIPage(kiv::analog_in_2::kModel3730, row, nComPort, nAddress) {}
};

/*
 * Leaves all behaviour to the history-value base, which keeps the model row by reference and takes
 * the channel count from it.
 */
#pragma once
// QMR-3362AC: eight current inputs (0~20, 4~20, -20~+20 mA).
#include "pages/analog_in_2/HistoryAIModels.h"
#include "pages/family_bases/CHistoryAIPage.h"

class CQMR3362AC : public CHistoryAIPage {
 public:
  CQMR3362AC(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CHistoryAIPage(kiv::analog_in_2::kModel3362AC, row, nComPort, nAddress) {}
};

/*
 * Differs from the other history-value pages only in its model row, which must stay alive as long
 * as the page.
 */
#pragma once
// QMR-3362L: eight millivolt and volt inputs.
#include "pages/analog_in_2/HistoryAIModels.h"
#include "pages/family_bases/CHistoryAIPage.h"

class CQMR3362L : public CHistoryAIPage {
 public:
  CQMR3362L(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CHistoryAIPage(kiv::analog_in_2::kModel3362L, row, nComPort, nAddress) {}
};

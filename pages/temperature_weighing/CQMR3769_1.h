#pragma once
// QMR-3769-1: eight inputs 0 ～ 200 mA; CSV columns are the channels the AI panel reports on.
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/temperature_weighing/VariantAIModels.h"

class CQMR3769_1 : public COneTemplatePage {
 public:
  CQMR3769_1(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : COneTemplatePage(kiv::temperature_weighing::kModel3769_1, row, nComPort, nAddress) {}
};

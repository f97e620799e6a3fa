#pragma once
// QMR-3874-2: eight inputs 0 ～ 500 mA; CSV columns are the channels the AI panel reports on.
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/analog_in_2/OneTemplateModels.h"

class CQMR3874_2 : public COneTemplatePage {
 public:
  CQMR3874_2(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : COneTemplatePage(kiv::analog_in_2::kModel3874_2, row, nComPort, nAddress) {}
};

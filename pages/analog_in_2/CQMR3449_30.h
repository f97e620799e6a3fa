#pragma once
// QMR-3449-30: eight inputs 0 ～ 30 V; the caption takes full-width parentheses when shown.
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/analog_in_2/OneTemplateModels.h"

class CQMR3449_30 : public COneTemplatePage {
 public:
  CQMR3449_30(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : COneTemplatePage(kiv::analog_in_2::kModel3449_30, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3874-3: eight inputs 0 ～ 35 V over the 16-bit span; a safe time not read is logged.
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/analog_in_2/OneTemplateModels.h"

class CQMR3874_3 : public COneTemplatePage {
 public:
  CQMR3874_3(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : COneTemplatePage(kiv::analog_in_2::kModel3874_3, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3977: two current or voltage inputs read as 32-bit elements.
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/analog_in_2/OneTemplateModels.h"

class CQMR3977 : public COneTemplatePage {
 public:
  CQMR3977(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : COneTemplatePage(kiv::analog_in_2::kModel3977, row, nComPort, nAddress) {}
};

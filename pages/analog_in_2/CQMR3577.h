#pragma once
// QMR-3577: eight current or voltage inputs read from input register 0.
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/analog_in_2/OneTemplateModels.h"

class CQMR3577 : public COneTemplatePage {
 public:
  CQMR3577(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : COneTemplatePage(kiv::analog_in_2::kModel3577, row, nComPort, nAddress) {}
};

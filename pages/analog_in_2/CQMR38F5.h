#pragma once
// QMR-38F5: twelve inputs read as 32-bit elements; a channel switched off hides its curve.
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/analog_in_2/OneTemplateModels.h"

class CQMR38F5 : public COneTemplatePage {
 public:
  CQMR38F5(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : COneTemplatePage(kiv::analog_in_2::kModel38F5, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3342: four current or voltage inputs polled at the user's interval.
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/temperature_weighing/PollingAIModels.h"

class CQMR3342 : public COneTemplatePage {
 public:
  CQMR3342(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : COneTemplatePage(kiv::temperature_weighing::kModel3342, row, nComPort, nAddress) {}
};

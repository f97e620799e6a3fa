#pragma once
// Page of the sixteen-channel thermocouple module QMR-3622.
#include "dialogs/analog/CTcInputPage.h"
#include "pages/temperature_weighing/SixteenTcModels.h"

class CQMR3622 : public CTcInputPage {
 public:
  CQMR3622(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CTcInputPage(kiv::temperature_weighing::kModel3622, row, nComPort, nAddress) {}
};

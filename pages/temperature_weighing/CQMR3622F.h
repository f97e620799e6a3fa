#pragma once
// Page of the sixteen-channel thermocouple module QMR-3622F: the ADC sampling rate, no type B.
#include "dialogs/analog/CTcInputPage.h"
#include "pages/temperature_weighing/SixteenTcModels.h"

class CQMR3622F : public CTcInputPage {
 public:
  CQMR3622F(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CTcInputPage(kiv::temperature_weighing::kModel3622F, row, nComPort, nAddress) {}
};

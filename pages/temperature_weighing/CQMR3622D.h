#pragma once
// Page of the sixteen-channel thermocouple module QMR-3622D: its range shown, never changed; its
// CSV rows with milliseconds, each written before the next reading.
#include "dialogs/analog/CTcInputPage.h"
#include "pages/temperature_weighing/SixteenTcModels.h"

class CQMR3622D : public CTcInputPage {
 public:
  CQMR3622D(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CTcInputPage(kiv::temperature_weighing::kModel3622D, row, nComPort, nAddress) {}
};

#pragma once
// Page of the sixteen-channel thermocouple module QMR-3976: burn-out flags read at every sample,
// the clicked box's enable written alone, the custom display format offered.
#include "dialogs/analog/CTcInputPage.h"
#include "pages/temperature_weighing/SixteenTcModels.h"

class CQMR3976 : public CTcInputPage {
 public:
  CQMR3976(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CTcInputPage(kiv::temperature_weighing::kModel3976, row, nComPort, nAddress) {}
};

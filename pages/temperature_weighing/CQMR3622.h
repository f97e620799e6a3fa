#pragma once
// Page of the sixteen-channel thermocouple module QMR-3622.
#include "pages/temperature_weighing/CSixteenTcPage.h"

class CQMR3622 : public CSixteenTcPage {
  Q_OBJECT

 public:
  CQMR3622(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CSixteenTcPage(kiv::temperature_weighing::kModel3622, row, nComPort, nAddress) {}
};

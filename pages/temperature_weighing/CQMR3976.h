#pragma once
// Page of the sixteen-channel thermocouple module: the QMR-3976, its burn-out flags read at every sample and the clicked box written alone.
#include "pages/temperature_weighing/CSixteenTcPage.h"

class CQMR3976 : public CSixteenTcPage {
  Q_OBJECT

 public:
  CQMR3976(int nComPort, int nAddress) : CSixteenTcPage(kiv::temperature_weighing::kModel3976, nComPort, nAddress) {}
};

#pragma once
// Page of the sixteen-channel thermocouple module: the QMR-3622D, its range shown and never changed, its rows with milliseconds.
#include "pages/temperature_weighing/CSixteenTcPage.h"

class CQMR3622D : public CSixteenTcPage {
  Q_OBJECT

 public:
  CQMR3622D(int nComPort, int nAddress) : CSixteenTcPage(kiv::temperature_weighing::kModel3622D, nComPort, nAddress) {}
};

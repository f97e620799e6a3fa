#pragma once
// Page of the sixteen-channel thermocouple module: the QMR-3622F, with the ADC sampling rate and without type B.
#include "pages/temperature_weighing/CSixteenTcPage.h"

class CQMR3622F : public CSixteenTcPage {
  Q_OBJECT

 public:
  CQMR3622F(int nComPort, int nAddress) : CSixteenTcPage(kiv::temperature_weighing::kModel3622F, nComPort, nAddress) {}
};

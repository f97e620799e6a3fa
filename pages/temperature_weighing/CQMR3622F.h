#pragma once
// Page of the sixteen-channel thermocouple module QMR-3622F: the ADC sampling rate, no type B.
#include "pages/temperature_weighing/CSixteenTcPage.h"

class CQMR3622F : public CSixteenTcPage {
  Q_OBJECT

 public:
  CQMR3622F(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CSixteenTcPage(kiv::temperature_weighing::kModel3622F, row, nComPort, nAddress) {}
};

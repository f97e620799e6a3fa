#pragma once
// Page of the sixteen-channel thermocouple module QMR-3622D: its range shown, never changed; its
// CSV rows with milliseconds, each written before the next reading.
#include "pages/temperature_weighing/CSixteenTcPage.h"

class CQMR3622D : public CSixteenTcPage {
  Q_OBJECT

 public:
  CQMR3622D(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CSixteenTcPage(kiv::temperature_weighing::kModel3622D, row, nComPort, nAddress) {}
};

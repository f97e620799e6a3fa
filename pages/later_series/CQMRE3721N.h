#pragma once
// Page of the QMR-E3721N: eight thermocouple inputs of the extended series on the shared
// thermocouple input page, with the ADC sampling rate.
#include "dialogs/analog/CTcInputPage.h"
#include "pages/later_series/Models.h"

class CQMRE3721N : public CTcInputPage {
 public:
  CQMRE3721N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CTcInputPage(kiv::later_series::kModelE3721N, row, nComPort, nAddress) {}
};

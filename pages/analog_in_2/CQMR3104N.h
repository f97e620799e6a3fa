/*
 * Ties the averaging page to the kModel3104N row; the base keeps only a reference, so the row must
 * outlive the page.
 */
#pragma once
// QMR-3104N averaging meter: sixteen channels.
#include "pages/analog_in_2/CAveragingAIPage.h"

class CQMR3104N : public CAveragingAIPage {
 public:
  CQMR3104N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAveragingAIPage(kiv::analog_in_2::kModel3104N, row, nComPort, nAddress) {}
};

#pragma once
// QMR-3874A6: eight current inputs (0~5, -5~0, -5~5 A) with average, histories and alarms.
#include "pages/eight_channel_in/Models.h"

class CQMR3874A6 : public CAlarmAIPage {
 public:
  CQMR3874A6(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAlarmAIPage(kiv::eight_channel_in::kModel3874A6, row, nComPort, nAddress) {}
};

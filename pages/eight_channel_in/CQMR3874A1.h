#pragma once
// QMR-3874A1: eight current inputs (0~1500, -1500~0, -1500~1500 mA) with average, histories and alarms.
#include "pages/eight_channel_in/Models.h"

class CQMR3874A1 : public CAlarmAIPage {
 public:
  CQMR3874A1(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAlarmAIPage(kiv::eight_channel_in::kModel3874A1, row, nComPort, nAddress) {}
};

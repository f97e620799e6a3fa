#pragma once
// QMR-3874A2: eight current inputs (0~500, -500~0, -500~500 mA) with average, histories and alarms.
#include "pages/eight_channel_in/Models.h"

class CQMR3874A2 : public CAlarmAIPage {
 public:
  CQMR3874A2(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAlarmAIPage(kiv::eight_channel_in::kModel3874A2, row, nComPort, nAddress) {}
};

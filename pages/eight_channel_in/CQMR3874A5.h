#pragma once
// QMR-3874A5: eight current inputs (0~1000, -1000~0, -1000~1000 mA) with average, histories and alarms.
#include "pages/eight_channel_in/Models.h"

class CQMR3874A5 : public CAlarmAIPage {
 public:
  CQMR3874A5(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAlarmAIPage(kiv::eight_channel_in::kModel3874A5, row, nComPort, nAddress) {}
};

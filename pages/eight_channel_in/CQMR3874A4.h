#pragma once
// QMR-3874A4: eight current inputs (0~10 A, -10~0 A, -10~10 A) with average, histories and alarms.
#include "pages/eight_channel_in/Models.h"

class CQMR3874A4 : public CAlarmAIPage {
 public:
  CQMR3874A4(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAlarmAIPage(kiv::eight_channel_in::kModel3874A4, row, nComPort, nAddress) {}
};

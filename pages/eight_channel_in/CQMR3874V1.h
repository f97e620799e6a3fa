#pragma once
// QMR-3874V1: eight voltage inputs (0~35, -35~0, -35~35 V) with average, histories and alarms.
#include "pages/eight_channel_in/Models.h"

class CQMR3874V1 : public CAlarmAIPage {
 public:
  CQMR3874V1(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAlarmAIPage(kiv::eight_channel_in::kModel3874V1, row, nComPort, nAddress) {}
};

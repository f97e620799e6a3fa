#pragma once
// QMR-3874A3: eight current inputs (0~200, -200~0, -200~200 mA) with average, histories and alarms.
#include "pages/eight_channel_in/Models.h"

class CQMR3874A3 : public CAlarmAIPage {
 public:
  CQMR3874A3(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAlarmAIPage(kiv::eight_channel_in::kModel3874A3, row, nComPort, nAddress) {}
};

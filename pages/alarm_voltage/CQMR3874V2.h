#pragma once
// QMR-3874V2: eight voltage inputs (0..50 V) on the module's registers, with average and alarms.
#include "pages/alarm_voltage/Models.h"

class CQMR3874V2 : public CAlarmAIPage {
 public:
  CQMR3874V2(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAlarmAIPage(kiv::alarm_voltage::kModel3874V2, row, nComPort, nAddress) {}
};

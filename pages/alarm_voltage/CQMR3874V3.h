#pragma once
// QMR-3874V3: eight voltage inputs (0..300 V) on the module's registers, with average and alarms.
#include "pages/alarm_voltage/Models.h"

class CQMR3874V3 : public CAlarmAIPage {
 public:
  CQMR3874V3(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAlarmAIPage(kiv::alarm_voltage::kModel3874V3, row, nComPort, nAddress) {}
};

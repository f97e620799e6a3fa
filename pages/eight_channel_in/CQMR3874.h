#pragma once
// QMR-3874: eight inputs on the module's registers with histories, upper and lower alarms and
// an alarm-settings dialog; each channel offers the ranges of its present range's family.
#include "pages/eight_channel_in/Models.h"

class CQMR3874 : public CAlarmAIPage {
 public:
  CQMR3874(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAlarmAIPage(kiv::eight_channel_in::kModel3874, row, nComPort, nAddress) {}
};

#pragma once
// Sensor window of the QMR-3275D/NT and QMR-3885N/NT meter pages (their button 2197).
#include "dialogs/analog/CMeterSensorsDlg.h"

class CQMR3275NT_Sensors : public CMeterSensorsDlg {
 public:
  CQMR3275NT_Sensors(int nComPort, int nAddress, const QString& strModel);
};

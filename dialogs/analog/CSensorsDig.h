#pragma once
// Sensor window of the QMR-3222N meter page (its button 2196).
#include "dialogs/analog/CMeterSensorsDlg.h"

class CSensorsDig : public CMeterSensorsDlg {
 public:
  CSensorsDig(int nComPort, int nAddress);
};

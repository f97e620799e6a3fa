/*
 * Binds the shared meter sensor window to the kMeterSensors3275 description; all behaviour is
 * inherited.
 */
#include "dialogs/analog/CQMR3275NT_Sensors.h"

CQMR3275NT_Sensors::CQMR3275NT_Sensors(int nComPort, int nAddress, const QString& strModel)
    : CMeterSensorsDlg(nComPort, nAddress, strModel, kiv::sensors::kMeterSensors3275) {}

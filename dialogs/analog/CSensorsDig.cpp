/*
 * Titles the window QMR-3222, formatted from hex 0x3222; the base does the rest.
 */
#include "dialogs/analog/CSensorsDig.h"

CSensorsDig::CSensorsDig(int nComPort, int nAddress)
    : CMeterSensorsDlg(nComPort, nAddress, QStringLiteral("QMR-%1").arg(0x3222, 0, 16).toUpper(),
                       kiv::sensors::kMeterSensors3222) {}

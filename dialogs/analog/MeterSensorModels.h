#pragma once
// What differs between the two sensor windows of the energy meters (one row each).
namespace kiv::sensors {

struct MeterSensorModel {
  unsigned templateId;
  int tempRegister;            // first of the four live temperature registers
  bool periodicByInputRegs;    // periodic read as plain input registers (else the sensor call)
  const char* paramFailText;   // a failed record read; "%1" = the sensor index
  const char* autoNumberText;  // caption of button 1601
  const char* matchHint;
};

extern const MeterSensorModel kMeterSensors3275;  // QMR-3275D/NT, QMR-3885N/NT pages
extern const MeterSensorModel kMeterSensors3222;  // QMR-3222N page

}  // namespace kiv::sensors

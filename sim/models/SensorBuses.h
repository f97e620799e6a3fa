// Temperature-sensor buses as data: how a model spreads its numbered sensors over its buses, how
// it codes a temperature, where it reports the four live temperatures of a meter, and how long its
// automatic numbering takes.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

struct SensorBusSpec {
  const char* prefix = "";    // model texts served (prefix match, first row wins)
  int buses = 1;              // sensor i sits on bus i % buses, at sequence i / buses
  enum Coding { Meter180, Sixteenths } coding = Meter180;  // code*180/65536-55, or 1/16 degree two's complement
  int liveRegister = -1;      // FC 04 register of the first of four live temperatures; -1 none
  int numberingMs = 0;        // after automatic numbering the table reads empty this long
};

// The row of a model text (a one-bus meter row without live registers when none matches).
const SensorBusSpec& sensorBusSpec(const std::string& model);
// The code of a temperature in the spec's coding.
uint16_t sensorTempCode(const SensorBusSpec& spec, double celsius);

}  // namespace sim

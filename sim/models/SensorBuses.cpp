#include "sim/models/SensorBuses.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {
namespace sensor_buses {

const SensorBusSpec kRows[] = {
    // The B module answers its numbering when it is done; the others keep working for 10 s.
    {.prefix = "QMR-3574B", .buses = 8, .coding = SensorBusSpec::Sixteenths},
    {.prefix = "QMR-3574", .buses = 8, .coding = SensorBusSpec::Sixteenths, .numberingMs = 10000},
    {.prefix = "QMR-3275", .liveRegister = 56},
    {.prefix = "QMR-3885", .liveRegister = 56},
    {.prefix = "QMR-3222", .liveRegister = 54},
};

}  // namespace sensor_buses
}  // namespace

const SensorBusSpec& sensorBusSpec(const std::string& model) {
  using namespace sensor_buses;
  static const SensorBusSpec plain{};
  for (const SensorBusSpec& row : kRows)
    if (model.rfind(row.prefix, 0) == 0) return row;
  return plain;
}

uint16_t sensorTempCode(const SensorBusSpec& spec, double celsius) {
  if (spec.coding == SensorBusSpec::Sixteenths)
    return uint16_t(int16_t(std::clamp(std::lround(celsius * 16), -55L * 16, 125L * 16)));
  return uint16_t(std::clamp(std::lround((celsius + 55) * 65536 / 180), 0L, 65535L));
}

}  // namespace sim

// The PWM output module: plain holding registers, outputs in groups of four. Register 8331 reports
// the channel count (the bus file's DO); group g's 13 registers from 8089 + 13g hold the four duties,
// the power-on level, the frequency (32 bits, low-order register first) and the four start states.
#include "sim/models/ModelMaps.h"

namespace sim {

namespace {
namespace pwm_outputs {

constexpr uint16_t kPwmCountRegister = 8331;
constexpr int kPwmGroups = 16;

uint16_t pwmGroupRegister(int g) { return uint16_t(8089 + 13 * g); }

// Power-on values that tell the channels apart: duty 100 + 10c, odd channels running, group g at
// 1000 + g Hz with level g % 2.
std::vector<std::pair<uint16_t, uint16_t>> pwmValuesAtStart() {
  std::vector<std::pair<uint16_t, uint16_t>> v;
  for (int g = 0; g < kPwmGroups; ++g) {
    const uint16_t r = pwmGroupRegister(g);
    for (int i = 0; i < 4; ++i) {
      const int c = 4 * g + i;
      v.push_back({uint16_t(r + i), uint16_t(100 + 10 * c)});
      v.push_back({uint16_t(r + 8 + i), uint16_t(c % 2)});
    }
    v.push_back({uint16_t(r + 4), uint16_t(g % 2)});
    v.push_back({uint16_t(r + 5), uint16_t(1000 + g)});
    v.push_back({uint16_t(r + 6), 0});
  }
  return v;
}

}  // namespace pwm_outputs
}  // namespace

void addPwmOutputSpecs(std::vector<ModelSpec>& specs) {
  using namespace pwm_outputs;
  specs.push_back({.name = "PWM outputs in groups of four, plain registers", .prefixes = {"QMR-3394"},
                   .holdingAtStart = pwmValuesAtStart(), .countRegister = kPwmCountRegister});
}

}  // namespace sim

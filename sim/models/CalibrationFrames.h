// Calibration frames of the simulated modules: "A5 addr len cmd ... 24" frames that a calibration
// dialog sends after switching the module into calibration mode (holding register 0x0208 := 1).
// The module takes them without a reply and keeps what they set, so tests can read it back.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "sim/ModuleBehaviour.h"

namespace sim {

class CalibrationFrames : public ModuleBehaviour {
 public:
  static constexpr uint16_t kModeRegister = 0x0208;  // 1 = calibration mode
  static constexpr int kChannels = 8;

  struct Frame {
    std::vector<uint8_t> bytes;
    SimTime at{0};
    bool accepted = false;  // taken in calibration mode
  };

  bool privateFrame(SimModule& m, const uint8_t* frame, size_t n, std::vector<uint8_t>& reply) override;

  // Fault switch: writes touching these holding registers get exception 4 (the others are served
  // as usual), so a test can make one parameter of several fail.
  std::set<uint16_t> refusedHolding;
  bool claims(Table t, uint16_t start, uint16_t count) const override;
  uint8_t readRegs(SimModule& m, Table t, uint16_t start, uint16_t count, uint16_t* out) override;
  uint8_t writeRegs(SimModule& m, uint16_t start, uint16_t count, const uint16_t* v) override;

  static bool inCalibrationMode(const SimModule& m) { return m.holding[kModeRegister] == 1; }

  std::vector<Frame> frames;          // every calibration frame, in arrival order
  bool aiSelected = false;            // command 0x67
  std::array<int, kChannels> range{}; // command 0x69: range code per channel (-1 none)
  std::array<int, kChannels> zero{};  // command 0xF1: -1 none, -2 plain, else the value
  std::array<int, kChannels> fullScale{};  // command 0xF2 on an AI module
  std::vector<int> energySteps;       // command 0xCF: step codes
  std::array<int, 4> energyShares{};  // commands 0xF2..0xF5 on an energy module: value, -1 none

  CalibrationFrames() {
    range.fill(-1);
    zero.fill(-1);
    fullScale.fill(-1);
    energyShares.fill(-1);
  }
};

}  // namespace sim

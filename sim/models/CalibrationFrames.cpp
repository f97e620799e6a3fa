/*
 * Keeps a log of the private frames whose command it knows and, while the module is in calibration
 * mode, decodes them into fields that tests read. Where an 0xF2 value goes depends on the last
 * accepted 0x67 frame, so frame order matters. Separately, it claims holding ranges that touch
 * refusedHolding: reads are served from the module's holding memory, writes return 4.
 */
#include "sim/models/CalibrationFrames.h"

namespace sim {

bool CalibrationFrames::privateFrame(SimModule& m, const uint8_t* f, size_t n, std::vector<uint8_t>&) {
  if (n < 6) return false;
  const uint8_t cmd = f[3];
  if (cmd != 0x67 && cmd != 0x69 && cmd != 0xCF && (cmd < 0xF1 || cmd > 0xF5)) return false;
  // Logged before the mode check, so frames that arrive outside calibration mode stay visible with
  // accepted false.
  Frame rec{std::vector<uint8_t>(f, f + n), m.now(), inCalibrationMode(m)};
  frames.push_back(rec);
  if (!rec.accepted) return true;
  const int ch = f[4];
  const bool channelOk = ch < kChannels;
  // Low byte first, and present just in nine-byte frames: 0x10 0x27 gives 10000, while a
  // seven-byte 0xF1 frame stores -2.
  const int value = n == 9 ? (f[5] | (f[6] << 8)) : -2;
  switch (cmd) {
    case 0x67:
      if (n == 8) aiSelected = f[5] == 0x01;
      break;
    case 0x69:
      if (n == 8 && channelOk) range[size_t(ch)] = f[5];
      break;
    case 0xF1:
      if (channelOk && (n == 7 || n == 9)) zero[size_t(ch)] = value;
      break;
    case 0xCF:
      if (n == 8) energySteps.push_back(f[5]);
      break;
    default:  // 0xF2..0xF5, nine bytes: AI full scale, or an energy module's percentage share
      if (n != 9) break;
      if (aiSelected && cmd == 0xF2 && channelOk) fullScale[size_t(ch)] = value;
      else if (!aiSelected) energyShares[size_t(cmd - 0xF2)] = value;
      break;
  }
  return true;
}

bool CalibrationFrames::claims(Table t, uint16_t start, uint16_t count) const {
  if (t != Table::Holding) return false;
  for (uint16_t r : refusedHolding)
    if (r >= start && r < start + count) return true;
  return false;
}

uint8_t CalibrationFrames::readRegs(SimModule& m, Table, uint16_t start, uint16_t count, uint16_t* out) {
  for (uint16_t i = 0; i < count; ++i) out[i] = m.holding[uint16_t(start + i)];
  return 0;
}

uint8_t CalibrationFrames::writeRegs(SimModule&, uint16_t, uint16_t, const uint16_t*) { return 4; }

}  // namespace sim

SIM_REGISTER_BEHAVIOUR(calibration_frames, [](const sim::ModuleConfig&) { return true; },
                       [](const sim::ModuleConfig&) { return std::make_unique<sim::CalibrationFrames>(); });

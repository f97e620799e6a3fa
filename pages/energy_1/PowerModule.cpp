/*
 * Turns the power modules' register codes into values and texts. DecodeUploadFrame puts a frame's
 * codes into SPowerValues, and Convert then works out values and texts from those codes, the model
 * row and the settings. RangeOf gives both the measurements and the energies their scale. Convert
 * has to run again after new codes or changed settings, since nothing here does that by itself.
 */
#include "pages/energy_1/PowerModule.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace kiv::power {

const SPowerModel k3672ACModel{.caption = "QMR-3672AC", .waveCode = 0x3672AC, .signedDirect = false,
                               .milliampUnit = false, .uploadRows = false};
const SPowerModel k3672DCModel{.caption = "QMR-3672DC", .waveCode = 0x3672DC, .signedDirect = true,
                               .milliampUnit = true, .uploadRows = true};

namespace {

// A direct code counts ten-thousandths of the range: code 5000 at range 400 gives 200.
constexpr double kDirectScale = 0.0001;

QString FourPlaces(double value) { return QString::asprintf("%0.4f", value); }

// The code a direct-mode conversion and its raw text use.
int32_t DirectCode(const SPowerModel& model, int32_t code) {
  // With signedDirect 0xFFFF becomes -1; without it the code stays 65535.
  return model.signedDirect ? int32_t(int16_t(uint16_t(code & 0xFFFF))) : code;
}

}  // namespace

bool SConversion::Known(int m) const { return transform && RangeOf(*this, m); }

kiv::ReadValue<int64_t> RangeOf(const SConversion& c, int m) {
  const auto wide = [](int range) { return int64_t(range); };
  if (m < kChannels) return c.voltageRange.Map(wide);
  if (m < 2 * kChannels) return c.currentRange.Map(wide);
  // Each m from 14 up ends here, so Convert can ask with m = 14 for the energies' scale. One
  // factor is widened first, so the product is formed in 64 bits.
  return kiv::Combine([](int voltage, int current) { return int64_t(voltage) * current; }, c.voltageRange, c.currentRange);
}

void Convert(const SPowerModel& model, const SConversion& c, SPowerValues& v) {
  constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
  const bool direct = c.Direct();
  for (int m = 0; m < kMeasurements; ++m) {
    const size_t i = size_t(m);
    // Raw format needs the code and the transform mode but no ranges; engineering values need the
    // ranges too.
    if (!v.codes[i] || (!c.Known(m) && (c.format != 1 || !c.transform))) {
      v.values[i] = float(kNoValue);
      v.texts[i] = {};
      continue;
    }
    if (c.format == 1) {
      v.texts[i] = v.codes[i].Map([&](int32_t code) { return QString::number(direct ? DirectCode(model, code) : code); });
      continue;
    }
    const double range = double(RangeOf(c, m).Value());  // Known(m)
    const int32_t code = v.codes[i].Value();
    double value = 0;
    if (direct) {
      value = double(DirectCode(model, code)) * range * kDirectScale;
    } else {
      // The low 16 bits as two's complement, moved to offset binary: -32768 .. 32767 -> -range .. +range.
      const uint32_t k = uint32_t(code - 0x8000) & 0xFFFFu;
      // Code 0 gives k = 32768, just above the middle: at range 400 the value is about 0.0061, not
      // exactly 0.
      value = double(k) * range * 2.0 / 65535.0 - range;
    }
    v.values[i] = float(value);
    v.texts[i] = v.codes[i].Map([value](int32_t) { return FourPlaces(value); });  // no float rounding in the text
  }
  // kWh of an unsigned code: code x V x A / 3600 / 1000, never wrapping.
  const kiv::ReadValue<double> scale = RangeOf(c, 2 * kChannels).Map([](int64_t va) { return double(va) / 3600.0 / 1000.0; });
  for (int k = 0; k < kEnergies; ++k) {
    const size_t i = size_t(k);
    if (c.format == 1) {
      v.energyTexts[i] = v.energies[i].Map([](uint32_t code) { return QString::number(code); });
      continue;
    }
    // Needs the code and both ranges, but not the transform mode. Code 3600 at 400 V and 10 A
    // gives 4 kWh.
    const kiv::ReadValue<double> kwh =
        kiv::Combine([](uint32_t code, double perCode) { return double(code) * perCode; }, v.energies[i], scale);
    v.kwh[i] = kwh.ValueOr(kNoValue);
    v.energyTexts[i] = kwh.Map(FourPlaces);
  }
}

bool DecodeUploadFrame(const std::vector<uint8_t>& frame, const SUploadWindow& w, SPowerValues& v) {
  // The size test comes first because the address and the byte count at index 2 are read next; a
  // refused frame leaves v untouched.
  if (frame.size() < 3 || frame[0] != uint8_t(w.address)) return false;
  // Registers the frame says it holds, inside the bytes that are decoded.
  const size_t bytes = std::min({frame.size(), size_t(kFrameBytes), size_t(3) + frame[2]});
  // Three bytes precede the registers and an odd last byte is dropped: a byte count of 20 in a
  // long enough frame gives 10 registers.
  const int present = int((bytes - 3) / 2);
  // Empty marks a register the frame lacks, which differs from a register holding 0; codes of
  // absent registers keep their earlier value in v.
  std::array<std::optional<int32_t>, 49> regs{};  // the registers the frame holds
  for (int j = 0; j < w.count && j < present; ++j) {
    const int reg = w.first + j;
    if (reg < 0 || reg >= int(regs.size())) continue;
    regs[size_t(reg)] = int32_t(frame[size_t(3 + 2 * j)] << 8 | frame[size_t(4 + 2 * j)]);
  }
  for (int r = 0; r < kMeasurements; ++r)
    if (regs[size_t(r)]) v.codes[size_t(r)] = kiv::ReadOf(*regs[size_t(r)]);
  for (int k = 0; k < kEnergies; ++k) {
    const size_t low = size_t(kFirstEnergyReg + 2 * k);
    // Both halves must be in this frame, so words of two frames are never mixed. Low word 2 and
    // high word 1 give 65538.
    if (regs[low] && regs[low + 1]) v.energies[size_t(k)] = kiv::ReadOf(uint32_t(*regs[low + 1]) << 16 | uint32_t(*regs[low]));
  }
  return true;
}

}  // namespace kiv::power

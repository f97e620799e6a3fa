#include "pages/energy_2/Models.h"

#include <algorithm>

namespace kiv::energy_2 {

namespace {

using kiv::SafeTimeCall;

const SCurrentModel kModels[] = {
    {.code = 0xB939331D, .caption = "QMR-3407(16路交流电流采集)", .channels = 16,
     .currentReg = 60, .linear = LinearScale::Over65535, .range = RangeCall::NamedAt, .rangeReg = 257,
     .transform = TransformCall::Word, .transformReg = 200, .safeTime = SafeTimeCall::Watchdog, .frequencies = true},
    {.code = 0x3107, .caption = "QMR-3107(3路交流电流采集)"},
    {.code = 0x22CF4BD4, .caption = "QMR-3107C(3路交流电流采集)", .read = CurrentRead::InputRegs,
     .range = RangeCall::Holding, .rangeReg = 256, .transform = TransformCall::Word, .safeTime = SafeTimeCall::Holding,
     .safeTimeReg = 576, .unit = "mA"},
    {.code = 0xC84529CE, .caption = "QMR-3107N(3路交流电流采集)", .currentReg = 60,
     .linear = LinearScale::Over65535, .range = RangeCall::NamedAt, .rangeReg = 257, .transform = TransformCall::Word,
     .transformReg = 200, .safeTime = SafeTimeCall::Watchdog},
    {.code = 0x3735, .caption = "QMR-3735(8路交流电流采集)", .channels = 8},
    {.code = 0xC8452CE0, .caption = "QMR-3650N(8路交流电流采集,2路DO输出)", .channels = 8,
     .range = RangeCall::Holding, .rangeReg = 257, .safeTime = SafeTimeCall::Watchdog,
     .safeTimeHint = "范围:10~65535\n禁用:0", .rangeEditKeepsTyped = true, .outputs = true},
};

}  // namespace

std::span<const SCurrentModel> CurrentModels() { return kModels; }

const SCurrentModel& CurrentModel(uint32_t code) {
  const auto* it = std::find_if(std::begin(kModels), std::end(kModels), [&](const SCurrentModel& m) { return m.code == code; });
  return it != std::end(kModels) ? *it : kModels[0];
}

float DirectScale(int range) { return range <= 10 ? 0.001f : 0.01f; }

void ConvertCurrent(const SCurrentModel& m, const SConversion& c, uint16_t code, float& value, QString& text) {
  if (c.format == kRaw) {
    text = QString::number(code);
    return;
  }
  if (c.format != kEngineering) {
    value = 0;
    text.clear();
    return;
  }
  const float scale = DirectScale(c.range);
  if (c.transform != 0) value = float(code) * scale;
  else if (m.linear == LinearScale::Over65535) value = float(code / 65535.0 * c.range);
  else value = float(double(code) * c.range / 65536);
  text = QString::asprintf(scale == 0.001f ? "%0.3f" : "%0.2f", double(value));
}

void ConvertFrequency(const SConversion& c, uint16_t code, float& value, QString& text) {
  if (c.format == kRaw) {
    text = QString::number(code);
    return;
  }
  if (c.format != kEngineering) {
    value = 0;
    text.clear();
    return;
  }
  value = float(code / 65535.0 * kFrequencyFullScale);
  text = QString::asprintf("%0.2f", double(value));
}

// A direct code carries at most 65535 x 0.01: a larger range would leave the curves at the bottom.
float WaveMaximum(const SConversion& c) {
  const float range = float(c.range);
  return c.transform != 0 ? std::min(range, kDirectWaveMax) : range;
}

}  // namespace kiv::energy_2

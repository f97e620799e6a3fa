#include "pages/analog_in_2/HistoryAIModels.h"

#include "pages/base/AnalogRange.h"

namespace kiv::analog_in_2 {

namespace {

// Captions as the modules' tables hold them (full-width tilde).
const SHistoryRange kRanges3362AC[] = {
    {"0～20mA", 11, 0, 20, "mA", 3},
    {"4～20mA", 12, 4, 20, "mA", 3},
    {"-20～+20mA", 10, -20, 20, "mA", 3},
};

const SHistoryRange kRanges3362AV[] = {
    {"-10V～+10V", 9, -10, 10, "V", 3},
    {"-5V～+5V", 8, -5, 5, "V", 3},
    {"-1V～+1V", 6, -1, 1, "V", 3},
    {"-500mV～+500mV", 5, -500, 500, "mV", 3},
    {"-150mV～+150mV", 4, -150, 150, "mV", 3},
    {"0～10V", 14, 0, 10, "V", 3},
    {"0～5V", 13, 0, 5, "V", 4},
    {"1～5V", 130, 1, 5, "V", 4},
    {"-20～20mA", 10, -20, 20, "mA", 3},
    {"0～20mA", 11, 0, 20, "mA", 3},
    {"4～20mA", 12, 4, 20, "mA", 3},
};

const SHistoryRange kRanges3362L[] = {
    {"-500～+500mV", 5, -500, 500, "mV", 2},
    {"0 ～ 500mV", 107, 0, 500, "mV", 2},
    {"0 ～ 5V", 13, 0, 5, "V", 4},
    {"-5 ～ 5V", 8, -5, 5, "V", 4},
};

const SHistoryRange kRanges3362M[] = {
    {"-500 ～ 500mV", 5, -500, 500, "mV", 3},
    {"-150 ～ 150mV", 4, -150, 150, "mV", 3},
    {"-50 ～ 50mV", 2, -50, 50, "mV", 3},
    {"-100 ～ 100mV", 3, -100, 100, "mV", 3},
    {"0 ～ 500mV", 107, 0, 500, "mV", 3},
    {"0 ～ 150mV", 106, 0, 150, "mV", 3},
    {"0 ～ 50mV", 104, 0, 50, "mV", 3},
    {"0 ～ 100mV", 105, 0, 100, "mV", 3},
};

constexpr int kEnableIds[] = {1262, 1263, 1264, 1265, 1266, 1267, 1268, 1269};
constexpr int kRangeIds[] = {1334, 1335, 1336, 1337, 1338, 1339, 1340, 1341};
constexpr int kValueIds[] = {1133, 1134, 1135, 1136, 1137, 1138, 1139, 1140};
constexpr int kUnitIds[] = {1590, 1591, 1592, 1593, 1594, 1595, 1596, 1597};
constexpr int kHistMaxIds[] = {2491, 2492, 2493, 2494, 2495, 2496, 2497, 2498};
constexpr int kHistMinIds[] = {1149, 1150, 1151, 1152, 1153, 1154, 1155, 1156};
constexpr int kResetMaxIds[] = {2464, 2465, 2466, 2467, 2468, 2469, 2470, 2471};
// Channels 5, 6 and 7 are 2478, 2479 and 2477.
constexpr int kResetMinIds[] = {2472, 2473, 2474, 2475, 2476, 2478, 2479, 2477};

const SHistoryIds kEightChannelIds = {kEnableIds,  kRangeIds,   kValueIds,    kUnitIds,
                                      kHistMaxIds, kHistMinIds, kResetMaxIds, kResetMinIds};

}  // namespace

const SHistoryAIModel kModel3362AC = {.code = 0x24083938, .channels = 8, .ranges = kRanges3362AC,
                                      .snapshot = true, .calibration = true, .fourDecimalCodes = true,
                                      .ids = &kEightChannelIds};
const SHistoryAIModel kModel3362AV = {.code = 0x2408394B, .channels = 8, .ranges = kRanges3362AV,
                                      .snapshot = false, .calibration = true, .fourDecimalCodes = true,
                                      .ids = &kEightChannelIds};
const SHistoryAIModel kModel3362L = {.code = 0xC79A71F2, .channels = 8, .ranges = kRanges3362L,
                                     .snapshot = true, .calibration = true, .fourDecimalCodes = true,
                                     .ids = &kEightChannelIds};
const SHistoryAIModel kModel3362M = {.code = 0xC79A71F3, .channels = 8, .ranges = kRanges3362M,
                                     .snapshot = true, .calibration = false, .fourDecimalCodes = false,
                                     .ids = &kEightChannelIds};

int RangeRow(std::span<const SHistoryRange> ranges, int32_t code) {
  for (size_t i = 0; i < ranges.size(); ++i)
    if (ranges[i].code == code) return int(i);
  return -1;
}

float ConvertCode(const SHistoryAIModel& model, uint32_t deviceType, const SChannelScale& scale, int32_t code,
                  QString& text) {
  if (scale.showType == kShowRaw) {
    text = QString::asprintf("%d", code);
    return float(code);
  }
  if (scale.showType == kShowCustom) {
    const float value = RawToValue(deviceType, uint32_t(scale.range), unsigned(code), kFullScale, scale.max,
                                   scale.min, 0);
    text = QString::asprintf("%0.2f", double(value));
    return value;
  }
  if (model.byRange) return model.byRange(scale.range, code, text);
  const int row = RangeRow(model.ranges, scale.range);
  float value = 0;
  text.clear();
  if (row >= 0) {
    const SHistoryRange& r = model.ranges[size_t(row)];
    const double b = code / double(kFullScale);
    value = float(r.min + (r.max - r.min) * b);
    text = QString::asprintf("%.*f", r.decimals, double(value));
  }
  if (model.fourDecimalCodes && (scale.range == 13 || scale.range == 130))
    text = QString::asprintf("%.4f", double(value));
  return value;
}

}  // namespace kiv::analog_in_2

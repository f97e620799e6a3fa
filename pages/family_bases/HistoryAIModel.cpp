/*
 * Turns raw analog input codes into a value and its text, driven by a model row. ConvertCode()
 * picks the raw, custom or by-range path, and the by-range path uses the model's own function or
 * its range table. The id arrays tie each channel to its controls by position.
 */
#include "pages/family_bases/HistoryAIModel.h"

#include "pages/family_bases/AIModuleAccess.h"
#include "pages/base/AnalogRange.h"

namespace kiv::history_ai {

namespace {

constexpr int kEnableIds[] = {1262, 1263, 1264, 1265, 1266, 1267, 1268, 1269};
constexpr int kRangeIds[] = {1334, 1335, 1336, 1337, 1338, 1339, 1340, 1341};
constexpr int kValueIds[] = {1133, 1134, 1135, 1136, 1137, 1138, 1139, 1140};
constexpr int kUnitIds[] = {1590, 1591, 1592, 1593, 1594, 1595, 1596, 1597};
constexpr int kHistMaxIds[] = {2491, 2492, 2493, 2494, 2495, 2496, 2497, 2498};
constexpr int kHistMinIds[] = {1149, 1150, 1151, 1152, 1153, 1154, 1155, 1156};
constexpr int kResetMaxIds[] = {2464, 2465, 2466, 2467, 2468, 2469, 2470, 2471};
// Channels 5, 6 and 7 are 2478, 2479 and 2477.
constexpr int kResetMinIds[] = {2472, 2473, 2474, 2475, 2476, 2478, 2479, 2477};

}  // namespace

// The spans refer to the constant arrays above, which live as long as the program. Entry positions
// must match across all eight lists.
const SHistoryIds kEightChannelIds = {kEnableIds,  kRangeIds,   kValueIds,    kUnitIds,
                                      kHistMaxIds, kHistMinIds, kResetMaxIds, kResetMinIds};


int RangeRow(std::span<const SHistoryRange> ranges, int32_t code) {
  for (size_t i = 0; i < ranges.size(); ++i)
    if (ranges[i].code == code) return int(i);
  return -1;
}

// With min -10 and max 10, code 0 gives -10, 13107 gives -6 and 65535 gives 10.
float ScaleCodeToRange(int32_t code, float min, float max) {
  return float(double(min) + (double(max) - double(min)) * double(code) / double(kFullScale));
}

const SAIModuleAccess& AccessOf(const SHistoryAIModel& model) { return model.access ? *model.access : kNamedAICalls; }
// The model's own row wins. Without one, the access in use must have a safeTime row, since it is
// dereferenced unchecked.
const SafeTimeRow& SafeTimeOf(const SHistoryAIModel& model) {
  return model.safeTime ? *model.safeTime : *AccessOf(model).safeTime;
}

// The order of the checks matters: raw display needs no range and so works before the range is
// known, while both other formats depend on it.
float ConvertCode(const SHistoryAIModel& model, uint32_t deviceType, const SChannelScale& scale, int32_t code,
                  QString& text) {
  if (scale.showType == kShowRaw) {
    text = QString::asprintf("%d", code);
    return float(code);
  }
  if (!scale.known) {  // nothing converts with a range the module was not asked for
    text.clear();
    return 0;
  }
  if (scale.showType == kShowCustom) {
    const float value = RawToValue(deviceType, uint32_t(scale.range), unsigned(code), kFullScale, scale.max,
                                   scale.min, 0);
    text = QString::asprintf("%0.*f", model.customDecimals, double(value));
    return value;
  }
  // A model function takes over both value and text, so the table is not consulted.
  if (model.byRange) return model.byRange(scale.range, code, text);
  const int row = RangeRow(model.ranges, scale.range);
  float value = 0;
  text.clear();
  if (row >= 0) {
    const SHistoryRange& r = model.ranges[size_t(row)];
    value = ScaleCodeToRange(code, r.min, r.max);
    text = QString::asprintf("%.*f", r.decimals, double(value));
  } else {
    return 0;  // a code the table has no row for: no value
  }
  if (model.fourDecimalCodes && (scale.range == 13 || scale.range == 130))
    text = QString::asprintf("%.4f", double(value));
  return value;
}

}  // namespace kiv::history_ai

/*
 * Turns 12-bit codes into the texts the user reads, and typed numbers back into codes, for inputs,
 * alarm limits and outputs. Range tables supply the names, while the display format and range code
 * select the scale. Text that cannot be converted gives nullopt, so a caller can tell a refusal
 * from code 0.
 */
#include "pages/later_series/CQMR3142Model.h"

#include "pages/base/AnalogRange.h"
#include "pages/base/StoredValue.h"

#include <algorithm>
#include <cmath>

namespace kiv::later_series::mixed {

namespace {
namespace qmr3142_model {

constexpr uint32_t kMilliampRanges[] = {11, 12};
constexpr uint32_t kVoltRanges[] = {13, 15, 130};
constexpr uint32_t kHalfScaleRange = 15;  // 0~2.5 V on a 0..5 V code scale
constexpr int kHalfScaleSliderEnd = 2048;

bool OneOf(std::span<const uint32_t> codes, uint32_t code) { return std::ranges::find(codes, code) != codes.end(); }
}  // namespace qmr3142_model
}  // namespace

const std::array<RangeEntry, 5> kAIRanges = {
    {{13, "0 ~ 5V"}, {130, "1 ~ 5V"}, {15, "0 ~ 2.5V"}, {11, "0 ~ 20mA"}, {12, "4 ~ 20mA"}}};
const std::array<RangeEntry, 6> kAORanges = {
    {{15, "0 ~ 2.5V"}, {13, "0 ~ 5V"}, {130, "1 ~ 5V"}, {14, "0 ~ 10V"}, {11, "0 ~ 20mA"}, {12, "4 ~ 20mA"}}};
const std::array<const char*, 3> kFormatTexts = {"工程值", "原码值", "自定义"};
const std::array<const char*, 3> kAlarmModeTexts = {"不报警", "锁存报警", "实时报警"};

int RangeIndex(std::span<const RangeEntry> table, uint32_t code) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].code == code) return int(i);
  return -1;
}

const char* RangeText(std::span<const RangeEntry> table, uint32_t code) {
  const int i = RangeIndex(table, code);
  return i < 0 ? nullptr : table[size_t(i)].text;
}

// A raw code leaves value untouched. A format outside the enum is shown as engineering, where the
// mA ranges replace the formatter's text with two decimals.
QString AIValueText(const SAIDisplay& d, uint16_t raw, float& value) {
  using namespace qmr3142_model;
  switch (d.format) {
    case kRawCode:
      return QString::number(raw);
    case kCustom:
      value = RawToValue(kDeviceType, d.range, raw, kCustomFullScale, d.customMax, d.customMin, 0);
      return QString::asprintf("%0.2f", double(value));
    default: {
      QString text;
      value = FormatRangeValue12(raw, d.range, 0, text);
      if (OneOf(kMilliampRanges, d.range)) text = QString::asprintf("%0.2f", double(value));
      return text;
    }
  }
}

// A custom format wins over the range. Ranges 130 and 15 use the same 0..5 scale as 13, and 12 the
// same 0..20 as 11; an unlisted code gives an empty scale.
LimitScale LimitScaleOf(int32_t format, uint32_t range, float customMin, float customMax) {
  using namespace qmr3142_model;
  if (format == kCustom) return {customMin, customMax, 2};
  if (OneOf(kMilliampRanges, range)) return {0, 20, 2};
  if (OneOf(kVoltRanges, range)) return {0, 5, 3};
  return {0, 0, 1};
}

QString LimitText(const LimitScale& s, int32_t code) {
  if (code == 0) return QStringLiteral("未定义");
  // On a 0..5 scale code 2048 gives 5 * 2048 / 4095 = 2.5006, shown as "2.501".
  const double v = s.min + (s.max - s.min) * code / kFullScale;
  return QString::number(v, 'f', s.decimals);
}

std::optional<int32_t> LimitCode(const LimitScale& s, const QString& text) {
  // An empty edit is written as the module's "not set", as "未定义" is.
  if (text.trimmed().isEmpty() || text.trimmed() == QStringLiteral("未定义")) return 0;
  // An empty scale would divide by zero below.
  if (!(s.max > s.min)) return std::nullopt;
  const std::optional<double> v = kiv::TypedNumber(text);
  if (!v) return std::nullopt;
  // Adding 0.5 rounds to the nearest code: 2.5 on 0..5 gives 2047.5 + 0.5 = 2048.
  const double code = std::trunc((*v - s.min) * kFullScale / (s.max - s.min) + 0.5);
  // Written as a negation so that NaN is refused too.
  if (!(code >= 0 && code <= kFullScale)) return std::nullopt;
  return int32_t(code);
}

QString AOCodeText(uint32_t range, int32_t code) {
  using namespace qmr3142_model;
  QString text;
  // Clamped before the narrowing, or -1 would wrap to 65535.
  FormatRangeValue12(uint16_t(std::clamp(code, 0, 65535)), range, range != kHalfScaleRange ? 1 : 0, text);
  return text;
}

std::optional<int32_t> AOValueCode(uint32_t range, double value) {
  using namespace qmr3142_model;
  float min = 0, max = 0;
  QString unit;
  if (!GetRangeLimits(range, min, max, unit) || !(max > min)) return std::nullopt;
  // NaN fails this test as well.
  if (!(value >= min)) return std::nullopt;
  // The span is the slider's: on 0~2.5 V its end, code 2048, reads "2.501" and is taken back.
  const double code = std::trunc(range == kHalfScaleRange ? value * kFullScale / 5.0 : (value - min) * kFullScale / (max - min));
  // On range 15 a typed 2.502 gives code 2049, one past the slider's end, and is refused. Codes
  // are truncated, not rounded: 2.5 gives 2047.
  if (!(code <= AOSliderMax(range))) return std::nullopt;
  return int32_t(code);
}

int AOSliderMax(uint32_t range) { return range == qmr3142_model::kHalfScaleRange ? qmr3142_model::kHalfScaleSliderEnd : kFullScale; }

}  // namespace kiv::later_series::mixed

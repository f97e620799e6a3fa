/*
 * Turns one raw channel code into a value and its text, and picks the safe-time row a model uses.
 * ConvertSample is the way in: it hands rows with sampling to ConvertSampling, then lets an open
 * temperature sensor override the display type, and after that chooses by display type and the
 * model's conversion. Results go back through the value and text references, so a path that leaves
 * one alone leaves the caller's old content in it. No state is kept here; the model row and
 * SChannelShow carry what the conversion needs.
 */
#include "pages/family_bases/EightChannelModel.h"

#include "pages/base/AnalogRange.h"
#include "pages/family_bases/EightChannelSampling.h"

namespace kiv::eight_channel {

namespace {
namespace eight_channel_model {

constexpr int kCustomFullScale = 65536;  // RawToValue's 16-bit full scale (divides by 65535)
constexpr float kOpenThermocouple = 8888.8f;
constexpr int32_t kFirstThermocouple = 16, kLastThermocouple = 24;

// The three voltage ranges over raw / 65536.
constexpr int32_t k0To20V = 141, kMinus20To0V = 142, kMinus20To20V = 143;

// The current and 35 V codes over raw / 65536; code 0x73's format is the row's.
struct SCurrentCode {
  int32_t code;
  float max;
  const char* format;  // null: the row's valueFormat
};
constexpr SCurrentCode kCurrentCodes[] = {
    {0x72, 35, "%.3f"}, {0x73, 200, nullptr}, {0x74, 500, "%.2f"}, {0x75, 1500, "%.0f"}};

float CurrentCode(const SEightChannelModel& model, int32_t code, int32_t raw, QString& text) {
  for (const SCurrentCode& c : kCurrentCodes) {
    if (c.code != code) continue;
    // The product is formed in double, so a large raw code is not rounded before the division.
    // Code 0x74 with raw 16384 gives 500 * 16384 / 65536 = 125, shown as "125.00".
    const float value = float(double(c.max) * raw / 65536.0);
    text = QString::asprintf(c.format ? c.format : model.valueFormat, double(value));
    return value;
  }
  text.clear();  // a code of no current range: no value
  return 0;
}

// Raw 32768 makes r 0.5, which gives 10, -10 and 0 for the three codes in order. ConvertSample
// decides on the text by the row's table and not by this switch, so a new code has to be added in
// both places.
float Divide65536(int32_t code, int32_t raw) {
  const float r = float(raw) / 65536.0f;
  switch (code) {
    case k0To20V: return r * 20;
    case kMinus20To0V: return r * 20 - 20;
    case kMinus20To20V: return r * 40 - 20;
    default: return 0;
  }
}

float TableScale(std::span<const SRangeName> table, int fullScale, bool mark, int32_t code, int32_t raw, QString& text) {
  const int i = RangeNameIndex(table, code);
  if (i < 0) {
    // Reached for codes the table lacks; a table entry for 16 to 24 takes precedence and is scaled
    // like the others.
    if (mark && code >= kFirstThermocouple && code <= kLastThermocouple && raw == 0) {
      text = QStringLiteral("8888.8 ℃");
      return kOpenThermocouple;
    }
    text.clear();
    return 0;
  }
  const SRangeName& r = table[size_t(i)];
  // Raw 0 gives min and raw equal to fullScale gives max: with limits 4 and 20 and fullScale 4095,
  // raw 4095 gives 20. fullScale must not be zero.
  const float value = r.min + (r.max - r.min) * float(raw) / float(fullScale);
  text = QString::asprintf("%.3f", value);
  return value;
}

}  // namespace eight_channel_model
}  // namespace

// The first match wins if a code is listed twice. The index doubles as the row of the range box,
// so the table's order must match the box's items.
int RangeNameIndex(std::span<const SRangeName> table, int32_t code) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].code == code) return int(i);
  return -1;
}

bool ConvertSample(const SEightChannelModel& model, int fullScale, const SChannelShow& show, int32_t raw,
                   float& value, QString& text) {
  using namespace eight_channel_model;
  if (model.sampling) return ConvertSampling(*model.sampling, show, raw, value, text);
  // Tested before the display type, so an open sensor replaces the raw and custom texts too.
  if (model.conversion == Conversion::Temperature && show.open) {
    text = QString::fromUtf8(model.openText);
    return true;
  }
  switch (show.showType) {
    case kShowEngineering:
      if (model.conversion == Conversion::Temperature && model.engineering) {
        value = model.engineering(show.range, raw, text);
      } else if (model.conversion == Conversion::Temperature) {
        QString unused;
        // Direct mode keeps the low 16 bits and reads them as signed tenths: raw 65436 becomes
        // -100, hence -10.0. The shared formatter's own text is dropped in favour of valueFormat.
        value = show.convertMode == kDirectTemperature
                    ? float(int16_t(uint16_t(raw))) / 10.0f
                    : FormatRangeValue(uint32_t(show.range), unsigned(uint16_t(raw)), unused);
        text = QString::asprintf(model.valueFormat, double(value));
      } else if (model.conversion == Conversion::Divide65536) {
        value = Divide65536(show.range, raw);
        text = RangeNameIndex(model.ranges, show.range) >= 0 ? QString::asprintf("%.3f", value) : QString();
      } else if (model.conversion == Conversion::CurrentCodes) {
        value = CurrentCode(model, show.range, raw, text);
      } else if (model.conversion == Conversion::TableScale) {
        value = TableScale(model.ranges, fullScale, model.thermocoupleMark, show.range, raw, text);
      } else {
        value = FormatRangeValue(uint32_t(show.range), unsigned(raw), text);
        text = QString::asprintf(model.valueFormat, double(value));
      }
      return true;
    case kShowRaw:
      text = QString::number(raw);
      return true;
    case kShowCustom: {
      // TableScale modules may deliver 4095 steps, so custom limits must be spread over the same
      // full scale as the table's.
      const int full = model.conversion == Conversion::TableScale ? fullScale : kCustomFullScale;
      value = RawToValue(model.customDeviceType, uint32_t(show.range), unsigned(raw), full, show.max, show.min, 0);
      text = QString::asprintf(model.customFormat, double(value));
      return true;
    }
    default:
      return false;
  }
}

// The rows are static, so the returned reference stays valid after the call.
const kiv::SafeTimeRow& SafeTimeRowOf(SafeTime safeTime) {
  // Holding register 514, or the named calls; the note differs only in its line end. The note is no
  // check: a refused time's box names the register's range.
  static constexpr kiv::SafeTimeRow kRegister{.call = kiv::SafeTimeCall::Register, .reg = 514,
                                              .editId = eight_ids::kSafeTime, .buttonId = eight_ids::kSetSafeTime,
                                              .hint = "范围:5~65535\n禁用:0", .hintAt = kiv::SafeTimeHint::AfterButton,
                                              .packed = true};
  static constexpr kiv::SafeTimeRow kNamed{.call = kiv::SafeTimeCall::Named, .editId = eight_ids::kSafeTime,
                                           .buttonId = eight_ids::kSetSafeTime, .hint = "范围:5~65535\r\n禁用:0",
                                           .hintAt = kiv::SafeTimeHint::AfterButton, .packed = true};
  // The plain holding register, read and written as it stands.
  static constexpr kiv::SafeTimeRow kHolding{.call = kiv::SafeTimeCall::Holding, .reg = 514,
                                             .editId = eight_ids::kSafeTime, .buttonId = eight_ids::kSetSafeTime,
                                             .hint = "范围:5~65535\n不使能:0", .hintAt = kiv::SafeTimeHint::AfterButton,
                                             .packed = true};
  if (safeTime == SafeTime::Holding) return kHolding;
  return safeTime == SafeTime::Register ? kRegister : kNamed;
}

// The most specific row wins: the model's own, then the sampling row's, and the SafeTime value
// decides when neither is set.
const kiv::SafeTimeRow& SafeTimeRowOf(const SEightChannelModel& model) {
  if (model.safeTimeRow) return *model.safeTimeRow;
  if (model.sampling && model.sampling->safeTime) return *model.sampling->safeTime;
  return SafeTimeRowOf(model.safeTime);
}

}  // namespace kiv::eight_channel

/*
 * Converts the alarm limits of an analog input channel between raw codes and the text shown or
 * typed for them. Showing a limit, naming its allowed range and taking typed limits follow the
 * same choice: the converted data range while conversion is on, else the display format. Each
 * first asks whether the range and conversion factors were read, unless raw codes are shown as
 * they are. Typed text is parsed, checked against the limits and only then scaled back to a code.
 * Nothing is kept between calls, and the channel's param and format pointers must be set, since
 * they are followed without a null check.
 */
#include "dialogs/analog/AIAlarmValues.h"

#include "core/DataUnit.h"
#include "dialogs/analog/AIFormat.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/StoredValue.h"

#include <cmath>

namespace kiv::analog {
namespace {

const QString kOutOfRange = QStringLiteral("超出量程范围");
const QString kUpperBelowLower = QStringLiteral("上限值不能小于下限值");

// Both conditions are needed: a mode left nonzero has no effect while bConvert is anything but 1.
bool Converting(const SAnalogChannelParam& p) { return p.wConvertMode != 0 && p.bConvert == 1; }
bool TwelveBit(const SAnalogChannelParam& p) { return p.fFullScale == 4095.0f; }

struct Limits {
  float min = 0, max = 0;
};
// The result of GetRangeLimits is ignored, so a call that leaves the outputs alone yields the
// range 0 to 0.
Limits RangeLimits(const SAnalogChannelParam& p) {
  Limits l;
  QString unit;
  GetRangeLimits(p.wRange, l.min, l.max, unit);
  return l;
}

// Engineering value of a raw code in the channel's range.
float RangeValue(const SAnalogChannelParam& p, uint16_t raw, QString* text) {
  QString t;
  if (TwelveBit(p)) {
    // The code is taken as signed on this path, so 0xFFFF goes in as -1. The function's own text
    // is then replaced by one with three decimals.
    const float v = FormatRangeValue12(int16_t(raw), p.wRange, p.bDirectScale, t);
    t = QString::asprintf("%.3f", double(v));
    if (text) *text = t;
    return v;
  }
  const float v = FormatRangeValue(p.wRange, raw, t);
  if (text) *text = t;
  return v;
}

QString Range(double min, double max, const char* format = "数据范围为%.3f~%.3f") {
  return QString::asprintf(format, min, max);
}

// Note the order max, min, which ValueToRaw expects; Limits and Range put min first. The full
// scale is cut to a whole number and the result to 16 bits.
uint16_t ToRaw(const AlarmChannel& c, float value, float max, float min) {
  const SAnalogChannelParam& p = *c.param;
  return uint16_t(ValueToRaw(c.deviceType, p.wRange, value, int(p.fFullScale), max, min, p.bDirectScale));
}

// A raw code shown as such, of a module not converting, means what it is.
bool RawAsIs(const AlarmChannel& c) { return !Converting(*c.param) && c.format->nFormat == kShowRaw; }

}  // namespace

bool ConversionKnown(const SAnalogChannelParam& p) {
  using R = SAnalogChannelParam;
  using kiv::known::Is;
  if (!Is<&R::wRange>(p)) return false;
  // Without conversion the range alone gives a code its meaning, so unread factors do not matter.
  if (p.bConvert != 1) return true;
  if (!Is<&R::wConvertMode>(p)) return false;
  if (p.wConvertMode == 0) return true;
  if (!Is<&R::fMultiplier>(p)) return false;
  // Mode 2 depends on K and B; any other nonzero mode depends on the four ends of the code and
  // data ranges.
  if (p.wConvertMode == 2) return Is<&R::fK>(p) && Is<&R::fB>(p);
  return Is<&R::fCodeLower>(p) && Is<&R::fCodeUpper>(p) && Is<&R::fDataLower>(p) && Is<&R::fDataUpper>(p);
}

kiv::ReadText AlarmLimitText(const AlarmChannel& c, uint16_t raw) {
  const SAnalogChannelParam& p = *c.param;
  if (!RawAsIs(c) && !ConversionKnown(p)) return {};
  if (Converting(p)) {
    // The code first becomes an engineering value, then its share of the code range is laid on the
    // data range. With codes 4 to 20, data 0 to 100 and multiplier 1, a value of 12 has share 0.5
    // and shows 50.000.
    const float v = RangeValue(p, raw, nullptr);
    const double codeSpan = double(p.fCodeUpper) - p.fCodeLower;
    const double share = codeSpan != 0 ? (v - p.fCodeLower) / codeSpan : 0.0;  // an empty code range shows data lower
    const double shown = (p.fDataLower + (double(p.fDataUpper) - p.fDataLower) * share) * p.fMultiplier;
    return kiv::ReadOf(QString::asprintf("%.3f", shown));
  }
  switch (c.format->nFormat) {
    case kShowRaw: return kiv::ReadOf(QString::number(raw));
    case kShowCustom: {
      // Tested after the cut to int, as RawToValue receives it, so a full scale of 0.5 counts as
      // zero too.
      if (int(p.fFullScale) == 0) return kiv::ReadOf(QStringLiteral("0.000"));
      const float v = RawToValue(c.deviceType, p.wRange, raw, int(p.fFullScale), float(c.format->dMax),
                                 float(c.format->dMin), p.bDirectScale);
      return kiv::ReadOf(QString::asprintf("%.3f", double(v)));
    }
    default: {
      QString text;
      RangeValue(p, raw, &text);
      return kiv::ReadOf(text);
    }
  }
}

QString AlarmRangeText(const AlarmChannel& c, int rawDecimals) {
  const SAnalogChannelParam& p = *c.param;
  if (!RawAsIs(c) && !ConversionKnown(p)) return {};
  // The same products bound the typed limits in AlarmLimitsToRaw; change both together, or the
  // tooltip and the check disagree.
  if (Converting(p)) return Range(double(p.fDataLower) * p.fMultiplier, double(p.fDataUpper) * p.fMultiplier);
  switch (c.format->nFormat) {
    case kShowRaw: return QString::asprintf("数据范围为0~%.*f", rawDecimals, double(p.fFullScale));
    case kShowCustom: return Range(c.format->dMin, c.format->dMax);
    default: {
      const Limits l = RangeLimits(p);
      return Range(l.min, l.max);
    }
  }
}

AlarmLimits AlarmLimitsToRaw(const AlarmChannel& c, const QString& upperText, const QString& lowerText) {
  const SAnalogChannelParam& p = *c.param;
  const Limits range = RangeLimits(p);
  AlarmLimits out;
  if (!RawAsIs(c) && !ConversionKnown(p)) {
    out.refusal = QString::fromUtf8(kConversionNotRead);  // a code made by a range never read
    return out;
  }
  if (RawAsIs(c)) {
    // Checked before the 16-bit cut, so 70000 is refused rather than taken as 4464; a text that is
    // not a number is outside the range, never 0.
    const std::optional<int32_t> tu = kiv::TypedInteger(upperText), tl = kiv::TypedInteger(lowerText);
    // -1 stands for text that is no integer and is caught by the below-zero test.
    const int32_t u = tu.value_or(-1), l = tl.value_or(-1);
    if (u > p.fFullScale || l > p.fFullScale || u < 0 || l < 0) out.refusal = kOutOfRange;
    else if (l > u) out.refusal = kUpperBelowLower;
    // These are filled even after a refusal, when -1 becomes 65535, so callers must look at
    // refusal before using the codes.
    out.upper = uint16_t(u);
    out.lower = uint16_t(l);
    return out;
  }
  const std::optional<double> tu = kiv::TypedNumber(upperText), tl = kiv::TypedNumber(lowerText);
  if (!tu || !tl) {
    out.refusal = kOutOfRange;
    return out;
  }
  const float u = float(*tu), l = float(*tl);
  if (Converting(p)) {
    const double dataSpan = double(p.fDataUpper) - p.fDataLower;
    if (p.fMultiplier == 0 || dataSpan == 0 || u > p.fDataUpper * p.fMultiplier ||
        l < p.fDataLower * p.fMultiplier)
      out.refusal = kOutOfRange;  // a zero multiplier or data range leaves nothing to convert
    else if (l > u)
      out.refusal = kUpperBelowLower;
    // Leaving here keeps the divisions in code away from a zero multiplier or data span.
    if (!out.refusal.isEmpty()) return out;
    // Runs the display scaling backwards, with the offset into the data range cut to a whole
    // number. With codes 4 to 20, data 0 to 100 and multiplier 1, both 50 and 50.9 give offset 50
    // and engineering value 12.
    auto code = [&](double x) {
      const uint16_t w = uint16_t(int64_t(std::trunc(x / p.fMultiplier - p.fDataLower)));
      const double k = p.fCodeLower + (double(p.fCodeUpper) - p.fCodeLower) * w / dataSpan;
      return ToRaw(c, float(k), range.max, range.min);
    };
    out.upper = code(u);
    out.lower = code(l);
    return out;
  }
  // The raw format has already returned above, so what remains is the custom scale or the
  // engineering range. The chosen pair serves both the check and the scaling.
  const bool custom = c.format->nFormat == kShowCustom;
  const float max = custom ? float(c.format->dMax) : range.max;
  const float min = custom ? float(c.format->dMin) : range.min;
  // Two comparisons are enough: once lower is at or above min, upper at or below max and lower not
  // above upper, both lie inside.
  if (u > max || l < min) out.refusal = kOutOfRange;
  else if (l > u) out.refusal = kUpperBelowLower;
  if (out.refusal.isEmpty()) {
    out.upper = ToRaw(c, float(u), max, min);
    out.lower = ToRaw(c, float(l), max, min);
  }
  return out;
}

}  // namespace kiv::analog

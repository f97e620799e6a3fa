/*
 * Turns raw channel codes into values and display texts by a settings snapshot. The three
 * channel-panel entry points differ in code type, status bytes and the Formatter they hand to
 * formatOne, which converts by display type and then lets numberText choose the decimals.
 * FormatMeterCodes goes through meterOne instead, with model rules of its own. No state is kept
 * between calls: results go straight into the caller's arrays, which need an entry for each code
 * converted.
 */
#include "dialogs/analog/AIFormat.h"

#include "pages/base/AnalogRange.h"

#include <algorithm>

namespace kiv::analog {
namespace {

enum class Formatter { Word, Status, Int };

bool isRange11or12(int32_t range) { return range == 11 || range == 12; }
bool modelIn(const QString& model, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* m) { return model == QLatin1String(m); });
}

// "%0.2f" rows of the number formats, by formatter and display type.
bool twoDecimals(Formatter f, const QString& model, const SAIChannelSetting& c) {
  if (!isRange11or12(c.nRange)) return false;
  // A custom scale uses one model list for all formatters. The formatter counts only below this
  // line, where Int also gives QMR-339D two decimals and the others do not.
  if (c.nShowType == kShowCustom) return modelIn(model, {"QMR-3449", "QMR-3577", "QMR-339D", "QMR-3449C"});
  if (f == Formatter::Int) return modelIn(model, {"QMR-3449", "QMR-339D"});
  return model == QLatin1String("QMR-3449");
}

// Rules are tried from top to bottom and three decimals is what remains: 12.3456 reads "12.346",
// but "12.35" on a QMR-3449 with range 11.
QString numberText(Formatter f, const QString& model, const SAIChannelSetting& c, float value, uint8_t status) {
  if (twoDecimals(f, model, c)) return QString::asprintf("%0.2f", double(value));
  if (f == Formatter::Word && c.nShowType == kShowEngineering && (c.nRange == 115 || c.nRange == 116))
    return QString::asprintf("%0.1f", double(value));
  if (f == Formatter::Status) {
    if (status == 1) return QStringLiteral("8888.8");
    if ((model == QLatin1String("QMR-3721N") && c.nRange != 2) || modelIn(model, {"QMR-3481", "QMR-3341"}))
      return QString::asprintf("%0.1f", double(value));
  }
  return QString::asprintf("%0.3f", double(value));
}

// Engineering value of one code; `value` stays as it was for a full scale no rule covers.
void engineering(Formatter f, const QString& model, const SAIChannelSetting& c, int fullScale, int32_t code,
                 float& value) {
  const uint32_t range = uint32_t(c.nRange);
  QString unused;
  // Only Int takes 4095 as a 12-bit scale. With Word or Status it matches no branch, so the text
  // is made from the value the caller passed in.
  const bool twelveBit = fullScale == 4096 || (f == Formatter::Int && fullScale == 4095);
  if (twelveBit) {
    const int flag = model == QLatin1String("QMR-3449C") && (c.nRange == 12 || c.nRange == 130) ? 1 : 0;
    // The casts keep the low 16 bits, so a code of -1 goes in as 65535.
    value = FormatRangeValue12(uint16_t(int16_t(code)), range, flag, unused);
  } else if (fullScale == 65536) {
    if (f == Formatter::Word && model == QLatin1String("QMR-3457R"))
      value = FormatRangeValueFine(range, unsigned(code), unused);
    else if (f == Formatter::Int && modelIn(model, {"QMR-3908HA", "QMR-3908HB"}))
      value = FormatAltRangeValue(range, unsigned(code), 65535, unused);
    else
      value = FormatRangeValue(range, unsigned(code), unused);
  }
}

void formatOne(Formatter f, const SAIFormatSettings& s, int n, int fullScale, int32_t code, uint8_t status,
               float& value, QString& text) {
  // The snapshot may hold fewer channels than count; the feed's first one holds none. Such a
  // channel gets an empty text and its value is not touched.
  if (size_t(n) >= s.channels.size()) {
    text.clear();
    return;
  }
  const SAIChannelSetting& c = s.channels[size_t(n)];
  switch (c.nShowType) {
    case kShowRaw:
      // Raw codes return before numberText, so the status text has to be chosen here as well, and
      // value stays as it was.
      text = f == Formatter::Status && status == 1 ? QStringLiteral("8888.8") : QString::number(code);
      return;
    case kShowCustom:
      // The last argument depends on the model alone here, while engineering() also asks for range
      // 12 or 130.
      value = RawToValue(s.nDeviceType, uint32_t(c.nRange), unsigned(code), fullScale, c.fMax, c.fMin,
                         s.strModel == QLatin1String("QMR-3449C") ? 1 : 0);
      break;
    case kShowEngineering:
      engineering(f, s.strModel, c, fullScale, code, value);
      break;
    default:  // no display type: nothing to show
      text.clear();
      return;
  }
  text = numberText(f, s.strModel, c, value, status);
}

}  // namespace

void FormatWordCodes(const SAIFormatSettings& s, int count, int fullScale, const uint16_t* codes, float* values,
                     QString* texts) {
  // Word codes widen to int32 without a sign, so 65535 stays 65535 and does not become -1.
  for (int n = 0; n < count; ++n) formatOne(Formatter::Word, s, n, fullScale, codes[n], 0, values[n], texts[n]);
}

void FormatCodesWithStatus(const SAIFormatSettings& s, int count, int fullScale, const int32_t* codes,
                           const uint8_t* status, float* values, QString* texts) {
  for (int n = 0; n < count; ++n)
    formatOne(Formatter::Status, s, n, fullScale, codes[n], status[n], values[n], texts[n]);
}

void FormatIntCodes(const SAIFormatSettings& s, int count, int fullScale, const int32_t* codes, float* values,
                    QString* texts) {
  for (int n = 0; n < count; ++n) formatOne(Formatter::Int, s, n, fullScale, codes[n], 0, values[n], texts[n]);
}

bool ChannelsAgree(const SAIFormatSettings& s) {
  // front() is evaluated only inside the loop, where at least one channel exists. An empty list
  // falls through to the last line and counts as not agreeing.
  for (const SAIChannelSetting& c : s.channels)
    if (c.nRange != s.channels.front().nRange || c.nShowType != s.channels.front().nShowType) return false;
  return !s.channels.empty();
}

namespace {
void meterOne(const SAIFormatSettings& s, const SAIChannelSetting& c, bool history, uint32_t deviceType, bool list,
              int32_t code, float& value, QString& text) {
  const uint32_t range = uint32_t(c.nRange);
  const bool two = isRange11or12(c.nRange);
  QString unused;
  switch (c.nShowType) {
    case kShowEngineering:
      // history outranks the device type, and the device type matters only in list mode; a single
      // reading of the same device takes the last branch.
      if (history) value = FormatRangeValue(range, unsigned(code), unused);
      else if (list && deviceType == 0x359600BD) value = FormatCurrentRangeValue(range, unsigned(code), 65535, unused);
      else value = FormatAltRangeValue(range, unsigned(code), 65535, unused);
      text = QString::asprintf(two && s.strModel == QLatin1String("QMR-3449") ? "%0.2f" : "%0.3f", double(value));
      return;
    case kShowRaw:
      text = QString::number(code);
      return;
    case kShowCustom:
      // The meter path fixes the scale at 65536 and takes the device type from its argument, not
      // from the snapshot.
      value = RawToValue(deviceType, range, unsigned(code), 65536, c.fMax, c.fMin, 0);
      text = QString::asprintf(two && modelIn(s.strModel, {"QMR-3449", "QMR-3577"}) ? "%0.2f" : "%0.3f", double(value));
      return;
    default:
      text.clear();
  }
}
}  // namespace

bool FormatMeterCodes(const SAIFormatSettings& s, bool history, uint32_t deviceType, int count, bool single,
                      const int32_t* codes, float* values, QString* texts) {
  if (single) {
    // This check also protects front() below, because ChannelsAgree is false for an empty list.
    if (!ChannelsAgree(s)) return false;
    meterOne(s, s.channels.front(), history, deviceType, false, codes[0], values[0], texts[0]);
    return true;
  }
  for (int n = 0; n < count; ++n) {
    // A code without a channel only has its text emptied; list mode still returns true.
    if (size_t(n) >= s.channels.size()) texts[n].clear();
    else meterOne(s, s.channels[size_t(n)], history, deviceType, true, codes[n], values[n], texts[n]);
  }
  return true;
}

}  // namespace kiv::analog

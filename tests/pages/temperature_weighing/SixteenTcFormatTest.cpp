// The thermocouple conversion and the sixteen-channel pages' value texts, as tables.
#include "pages/family_bases/TcTemperature.h"
#include "dialogs/analog/CTcInputPage.h"
#include "pages/temperature_weighing/SixteenTcModels.h"

#include <gtest/gtest.h>

namespace {

using namespace kiv::temperature_weighing;
using kiv::tc_input::FormatChannelValues;

// Checks the conversion from code to temperature and the formatting built on it, as plain function
// calls with no page or module. ConvertTcCodeToTemp picks the limits from the range code and
// scales linearly between them. FormatChannelValues works on sixteen channels at once and fills
// two arrays, the texts and the numeric values. Its result depends first on the break flag, then
// on the display type and the conversion mode.
TEST(ConvertTcCodeToTemp, MapsTheCodeOverEachThermocoupleRange) {
  struct Case {
    uint16_t code;
    int32_t range;
    float temp;
  };
  // Temperature is low + code / 65535 * (high - low). For range 19, from 0 to 1000, code 32768
  // gives 500.0076, slightly above the middle because the divisor is 65535 and not 65536.
  const Case cases[] = {{65535, 112, 1300.0f}, {0, 112, -40.0f},   {0, 113, 250.0f},   {65535, 113, 1800.0f},
                        {0, 18, -200.0f},      {65535, 18, 400.0f}, {65535, 16, 1200.0f}, {65535, 19, 1000.0f},
                        {65535, 20, 1700.0f},  {65535, 21, 1768.0f}, {65535, 23, 1300.0f}, {32768, 19, 500.0076f},
                        // no conversion: the older K/B codes and anything else
                        {1000, 17, 8888.8f},   {1000, 22, 8888.8f}, {0, 0, 8888.8f},     {65535, 114, 8888.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " range " << c.range);
    EXPECT_NEAR(ConvertTcCodeToTemp(c.code, c.range), c.temp, 0.001f);
  }
}

TEST(FormatChannelValues, TextsByBurnOutDisplayTypeAndConversionMode) {
  struct Case {
    const char* name;
    uint16_t code;
    uint8_t burnout;
    int showType;
    int convertMode;
    const char* text;
    float value;  // 99 = the previous value kept
  };
  // In direct mode the code is signed tenths: 0xFF38 is 65336 - 65536 = -200, so -20.0, and 0x2710
  // is 10000, so 1000.0. Raw display shows the same 0xFF38 unsigned and leaves the value array
  // alone. The break flag comes before the display type, so even a raw channel shows the mark.
  const Case cases[] = {
      {"linear K top", 65535, 0, tc16::kShowEngineering, tc16::kLinear, "1300.0", 1300.0f},
      {"linear K bottom", 0, 0, tc16::kShowEngineering, tc16::kLinear, "-40.0", -40.0f},
      {"direct negative tenths", 0xFF38, 0, tc16::kShowEngineering, tc16::kDirect, "-20.0", -20.0f},
      {"direct tenths", 0x2710, 0, tc16::kShowEngineering, tc16::kDirect, "1000.0", 1000.0f},
      {"raw code unsigned", 0xFF38, 0, tc16::kShowRaw, tc16::kDirect, "65336", 99},
      {"raw code linear", 1234, 0, tc16::kShowRaw, tc16::kLinear, "1234", 99},
      {"burnt out: the mark, not the last temperature", 65535, 1, tc16::kShowEngineering, tc16::kLinear, "8888.88", 8888.88f},
      {"burnt out raw", 65535, 1, tc16::kShowRaw, tc16::kLinear, "8888.88", 8888.88f},
      {"custom over the range's limits", 65535, 0, tc16::kShowCustom, tc16::kLinear, "1300.0", 1300.0f},
      {"custom in direct mode is the temperature", 0x2710, 0, tc16::kShowCustom, tc16::kDirect, "1000.0", 1000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tc16<uint16_t> codes{};
    Tc16<uint8_t> burnout{};
    Tc16<int> types{};
    Tc16<float> values;
    // A starting value that no case produces, so a channel whose value is left untouched can be
    // told from one set to 0.
    values.fill(99);
    Tc16<QString> texts;
    // Only channel 5 is filled in, so a result put at another index would not be found.
    codes[5] = c.code;
    burnout[5] = c.burnout;
    types[5] = c.showType;
    FormatChannelValues(codes, burnout, types,
                        {.convertMode = c.convertMode, .range = 112, .max = 1300, .min = -40, .deviceType = 0x3976},
                        values, texts);
    EXPECT_EQ(texts[5].toStdString(), c.text);
    EXPECT_FLOAT_EQ(values[5], c.value);
  }
}

TEST(FormatChannelValues, AnUnconvertibleRangeShowsItsMarkOnEveryChannel) {
  Tc16<uint16_t> codes{};
  Tc16<float> values{};
  Tc16<QString> texts;
  FormatChannelValues(codes, {}, {}, {.convertMode = tc16::kLinear, .range = 0, .max = 0, .min = 0, .deviceType = 0},
                      values, texts);
  // An unconvertible range gives 8888.8, with one decimal, while an open input gives 8888.88; the
  // two marks have different causes and must stay distinct.
  for (const QString& t : texts) EXPECT_EQ(t, QStringLiteral("8888.8"));
}

}  // namespace

/*
 * Checks how raw analog-input codes become display text and, for scaled display types, a float
 * value. One() builds settings for a single channel, and Format() sends a case's code through the
 * word, status or int formatter, so one table covers all three entry points. Separate tests cover
 * two channels side by side, the meter formatter that refuses when its channels disagree, and the
 * feed that hands out settings snapshots.
 */
#include "dialogs/analog/AIFormat.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

using namespace kiv::analog;

// Declared in the global namespace, where QString lives, because gtest finds PrintTo by
// argument-dependent lookup. With it a failed comparison prints readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

SAIFormatSettings One(const char* model, int range, int type, float max = 0, float min = 0, uint32_t device = 0x3622) {
  SAIFormatSettings s;
  s.nDeviceType = device;
  s.strModel = QString::fromLatin1(model);
  s.channels = {{.nRange = range, .nShowType = type, .fMax = max, .fMin = min}};
  return s;
}

enum class Op { Word, Status, Int };

struct Case {
  const char* what;
  Op op;
  SAIFormatSettings settings;
  int fullScale;
  int32_t code;
  uint8_t status;
  const char* text;
};

QString Format(const Case& c, float& value) {
  // Starts non-empty so that the case expecting "" proves the formatter cleared the text, rather
  // than left it alone.
  QString text = QStringLiteral("before");
  const uint16_t word = uint16_t(c.code);
  switch (c.op) {
    case Op::Word: FormatWordCodes(c.settings, 1, c.fullScale, &word, &value, &text); break;
    case Op::Status: FormatCodesWithStatus(c.settings, 1, c.fullScale, &c.code, &c.status, &value, &text); break;
    case Op::Int: FormatIntCodes(c.settings, 1, c.fullScale, &c.code, &value, &text); break;
  }
  return text;
}

TEST(AIFormat, NumberFormatsFollowTheModelRangeAndDisplayType) {
  // 32768 of 65536 on 0~5V gives 2.500. Code 65535 at the same full scale must read 100.000 on
  // custom 0..100, where 65535 / 65536 * 100 would give 99.998, so the top code has to land on the
  // upper limit.
  const Case cases[] = {
      {"raw code", Op::Word, One("QMR-3622", 13, kShowRaw), 65536, 1234, 0, "1234"},
      {"raw code, status 1", Op::Status, One("QMR-3622", 13, kShowRaw), 65536, 1234, 1, "8888.8"},
      {"engineering, status 1", Op::Status, One("QMR-3622", 13, kShowEngineering), 65536, 32768, 1, "8888.8"},
      {"engineering 0~5V", Op::Word, One("QMR-3622", 13, kShowEngineering), 65536, 32768, 0, "2.500"},
      {"QMR-3449 range 11: two decimals", Op::Word, One("QMR-3449", 11, kShowEngineering), 65536, 32768, 0, "10.00"},
      {"two decimals win over status 1", Op::Status, One("QMR-3449", 11, kShowEngineering), 65536, 32768, 1, "10.00"},
      {"range 115: one decimal", Op::Word, One("QMR-3622", 115, kShowEngineering), 65536, 32768, 0, "100.0"},
      {"range 116: one decimal", Op::Word, One("QMR-3622", 116, kShowEngineering), 65536, 0, 0, "0.0"},
      {"QMR-3481: one decimal", Op::Status, One("QMR-3481", 13, kShowEngineering), 65536, 32768, 0, "2.5"},
      {"custom 0..100", Op::Word, One("QMR-3622", 13, kShowCustom, 100, 0), 65536, 65535, 0, "100.000"},
      {"custom, QMR-3577 range 12", Op::Int, One("QMR-3577", 12, kShowCustom, 100, 0), 65536, 32768, 0, "50.00"},
      {"12-bit code", Op::Int, One("QMR-3622", 13, kShowEngineering), 4095, 4095, 0, "5.000"},
      {"no display type: empty", Op::Word, One("QMR-3622", 13, -1), 65536, 32768, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A sentinel that no case produces: raw and missing display types must leave it untouched.
    float value = -7.5f;
    EXPECT_EQ(Format(c, value), QString::fromLatin1(c.text));
    if (c.settings.channels[0].nShowType == kShowRaw || c.settings.channels[0].nShowType == -1) {
      EXPECT_EQ(value, -7.5f);  // no new value
    }
  }
}

// A channel without a display type shows nothing, not its neighbour's text.
TEST(AIFormat, ChannelWithoutDisplayTypeStaysEmpty) {
  SAIFormatSettings s = One("QMR-3622", 13, kShowEngineering);
  s.channels.push_back({.nRange = 13, .nShowType = -1});
  // Both channels get the same code, so text carried over from channel 0 would show up as "2.500"
  // in channel 1.
  const uint16_t codes[] = {32768, 32768};
  float values[2] = {};
  QString texts[2];
  FormatWordCodes(s, 2, 65536, codes, values, texts);
  EXPECT_EQ(texts[0], QStringLiteral("2.500"));
  EXPECT_EQ(texts[1], QString());
}

TEST(AIFormat, MeterSingleModeNeedsAgreeingChannels) {
  SAIFormatSettings s = One("QMR-3362N", 13, kShowEngineering);
  s.channels.push_back({.nRange = 13, .nShowType = kShowEngineering});
  const int32_t code = 32768;
  float value = 0;
  QString text;
  EXPECT_TRUE(FormatMeterCodes(s, true, 0x2362, 1, true, &code, &value, &text));
  EXPECT_EQ(text, QStringLiteral("2.500"));
  // Channel 0 still matches the first call; only the second channel's display type now differs.
  // That alone must make the call return false and leave the caller's text as it was.
  s.channels[1].nShowType = kShowRaw;
  text = QStringLiteral("kept");
  EXPECT_FALSE(FormatMeterCodes(s, true, 0x2362, 1, true, &code, &value, &text));
  EXPECT_EQ(text, QStringLiteral("kept"));
}

TEST(AIFormat, FeedHandsOutTheLatestSettings) {
  AISettingsFeed feed;
  // Taken before Publish and held across it, so the check below sees whether publishing alters
  // settings a reader already holds.
  const auto before = feed.Current();
  feed.Publish(One("QMR-3622", 13, kShowRaw));
  EXPECT_TRUE(before->channels.empty());  // a taken snapshot never changes
  EXPECT_EQ(feed.Current()->channels.at(0).nShowType, kShowRaw);
}

}  // namespace

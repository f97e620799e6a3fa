/*
 * Checks the conversions of text to numbers against the rules of the C library functions they are
 * named after. Tables of text, expected value and characters used are run through the 32-bit
 * functions and strtod, and toInteger is then tried at other widths. Bad input raises no error:
 * text without a number gives 0 with nothing used, and a value out of range stops at the limit of
 * its type.
 */
#include "platform/CrtNumbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace kiv;

namespace {

// Shared by the signed and unsigned tables, so want is 64 bits wide: it has to hold both INT32_MIN
// and 4294967295.
struct IntCase {
  const char16_t* text;
  int base;
  int64_t want;  // as the type of the column reads it
  // Counts leading blanks and the sign too: two spaces, a tab and "-42" make 6. 0 means that no
  // number was found.
  int used;
};

}  // namespace

TEST(CrtNumbers, SignedThirtyTwoBitsAsStrtol) {
  const IntCase cases[] = {
      {u"12abc", 10, 12, 2},
      {u"", 10, 0, 0},
      {u"abc", 10, 0, 0},
      {u"  \t-42 ", 10, -42, 6},
      {u"+7", 10, 7, 2},
      {u"- 7", 10, 0, 0},  // a sign must touch its digits
      {u"+-7", 10, 0, 0},
      {u"99999999999", 10, INT32_MAX, 11},  // clamped, every digit still read
      {u"-99999999999", 10, INT32_MIN, 12},
      {u"2147483647", 10, INT32_MAX, 10},
      {u"-2147483648", 10, INT32_MIN, 11},
      {u"2147483648", 10, INT32_MAX, 10},
      {u"0x1F", 16, 31, 4},
      {u"1f", 16, 31, 2},
      {u"-0X10", 16, -16, 5},
      {u"0x", 16, 0, 1},  // "0", then an x that starts nothing
      {u"0xG", 16, 0, 1},
      {u"0x1F", 10, 0, 1},
      {u"0x1F", 0, 31, 4},
      {u"017", 0, 15, 3},
      {u"19", 0, 19, 2},
      {u"0", 0, 0, 1},
      {u"101102", 2, 22, 5},
      {u"zz", 36, 1295, 2},
      {u"12", 1, 0, 0},  // no such base
      {u"12", 37, 0, 0},
      {u"3.9", 10, 3, 1},
      {u"\u00A012", 10, 0, 0},  // only the C locale's blanks lead
      {u"\u3000" "12", 10, 0, 0},
      {u"12\u4E2A", 10, 12, 2},
      {u"\uFF11\uFF12", 10, 0, 0},  // full-width digits are not digits
  };
  for (const IntCase& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString() + " base " + std::to_string(c.base));
    // No case expects -1, so a conversion that fails to set the count is noticed.
    int used = -1;
    EXPECT_EQ(crt::strtol(text, c.base, &used), c.want);
    EXPECT_EQ(used, c.used);
    if (c.base == 10) {
      EXPECT_EQ(crt::atoi(text), c.want);
    }
  }
}

// A minus sign negates within the width: "-5" gives 4294967296 - 5 = 4294967291. Overflow is
// decided first, so "-4294967296" gives the maximum and not 0.
TEST(CrtNumbers, UnsignedTargetsSaturateAtTheirMaximumAndNegateInTheirWidth) {
  const IntCase cases[] = {
      {u"4294967295", 10, 4294967295, 10},
      {u"4294967296", 10, 4294967295, 10},
      {u"-1", 10, 4294967295, 2},
      {u"-5", 10, 4294967291, 2},
      {u"-4294967296", 10, 4294967295, 11},
      {u"FFFFFFFF", 16, 0xFFFFFFFF, 8},
      {u"1FFFFFFFF", 16, 0xFFFFFFFF, 9},
      {u"0x00FF", 16, 0xFF, 6},
      {u"xyz", 16, 0, 0},
  };
  for (const IntCase& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    int used = -1;
    EXPECT_EQ(int64_t(crt::strtoul(text, c.base, &used)), c.want);
    EXPECT_EQ(used, c.used);
  }
  // Narrower and wider targets follow the same rules in their own width.
  EXPECT_EQ(crt::toInteger<uint16_t>(u"70000"), 65535);
  EXPECT_EQ(crt::toInteger<uint16_t>(u"-1"), 65535);
  // Signed targets stop at the limit on the side of their sign.
  EXPECT_EQ(crt::toInteger<int16_t>(u"-40000"), -32768);
  EXPECT_EQ(crt::toInteger<uint8_t>(u"0x1FF", 16), 255);
  // The magnitude is one more than the positive maximum, so it fits only together with its sign.
  EXPECT_EQ(crt::toInteger<int64_t>(u"-9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(crt::toInteger<int64_t>(u"9223372036854775808"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(crt::toInteger<uint64_t>(u"18446744073709551615"), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(crt::toInteger<uint64_t>(u"18446744073709551616"), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(crt::atoi64(u"12345678901"), 12345678901);
}

TEST(CrtNumbers, FloatingPointAsAtofInTheCLocaleWhateverTheProcessLocale) {
  struct Case {
    const char16_t* text;
    double want;
    int used;
  };
  // An exponent without digits is given back, so "1e" uses one character. The comma in "1,5" ends
  // the number in whatever locale is set.
  const Case cases[] = {
      {u"2.5", 2.5, 3},           {u" 2.5V", 2.5, 4},     {u"-0.125", -0.125, 6}, {u"+1e3x", 1000, 4},
      {u"1e", 1, 1},              {u".5", 0.5, 2},        {u"5.", 5, 2},          {u"", 0, 0},
      {u"abc", 0, 0},             {u"1,5", 1, 1},         {u"0x10", 16, 4},       {u"1e400", HUGE_VAL, 5},
      {u"-1e400", -HUGE_VAL, 6},  {u"12\u2103", 12, 2},  {u"- 1", 0, 0},
  };
  // A process locale with a decimal comma must not change what is read.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // The old name was copied into a string first, because this call may overwrite the text that
  // setlocale returned.
  const bool commaLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    int used = -1;
    EXPECT_EQ(crt::strtod(text, &used), c.want);
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(crt::atof(text), c.want);
  }
  EXPECT_TRUE(std::isinf(crt::atof(u"INF")));
  EXPECT_TRUE(std::isnan(crt::atof(u"nan")));
  // The locale belongs to the whole process, so later tests need it restored. The checks above are
  // EXPECTs, which do not leave the test before this line.
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!commaLocale) GTEST_LOG_(INFO) << "no decimal-comma locale installed; read in the process locale only";
}

/*
 * Checks the range-code lookups, formatters and conversions of AnalogRange.h by driving each
 * through tables of codes and expected results. Lookups and formatters report through reference
 * arguments, so the tests preset these and check both what a known code writes and that an unknown
 * one writes nothing. The conversions between raw counts and values run in a fixture that swaps in
 * its own notifier for unsupported full scales and puts the earlier one back afterwards. The same
 * code can mean different ranges in different functions, so a row's expectation holds just for the
 * function it names.
 */
#include "pages/base/AnalogRange.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <limits>
#include <set>

namespace {

// Preset for text outputs. Finding it again after a call proves the function did not write, which
// an empty string could not tell from a cleared output.
const QString kUntouched = QStringLiteral("untouched");

// Codes the main table does not hold, below its last code 157.
std::set<uint32_t> mainTableGaps()
{
    std::set<uint32_t> gaps;
    // Both ends are inclusive. The first entry spells out std::pair so that the loop can deduce
    // the element type; the bare braces after it convert to that type.
    for (auto [first, last] : {std::pair{28, 31}, {42, 47}, {51, 63}, {69, 73}, {80, 84}, {86, 88}})
        for (int c = first; c <= last; ++c)
            gaps.insert(uint32_t(c));
    return gaps;
}

TEST(RangeLimits, MainTableHoldsExactlyTheListedCodes)
{
    const std::set<uint32_t> gaps = mainTableGaps();
    int known = 0;
    // Runs well past 157 so that codes beyond the table's end must be refused too, not just those
    // in its gaps.
    for (uint32_t code = 0; code <= 400; ++code) {
        float min = 0, max = 0;
        QString unit;
        const bool expected = code <= 157 && !gaps.count(code);
        EXPECT_EQ(GetRangeLimits(code, min, max, unit), expected) << "code " << code;
        if (expected) {
            ++known;
            EXPECT_LT(min, max) << "code " << code;
            EXPECT_FALSE(unit.isEmpty()) << "code " << code;
        }
    }
    // The gaps hold 4 + 6 + 13 + 5 + 5 + 3 = 36 codes, and 158 - 36 = 122. The count guards the
    // gap list itself: a change to the table needs both updated.
    EXPECT_EQ(known, 122);
}

TEST(RangeLimits, RowsOfTheMainAltAndCurrentTables)
{
    using Lookup = bool (*)(uint32_t, float&, float&, QString&);
    // The function pointer lets the three lookups share one loop. It matters which one a row
    // names: code 7 is -2.5 to 2.5 V in the main table but 4 to 20 mA in the alt table.
    struct Case {
        Lookup fn;
        uint32_t code;
        float min, max;
        const char* unit;
    } cases[] = {
        {GetRangeLimits, 23, 0, 1300, "℃"},        {GetRangeLimits, 17, 0, 1300, "℃"},
        {GetRangeLimits, 12, 4, 20, "mA"},          {GetRangeLimits, 7, -2.5f, 2.5f, "V"},
        {GetRangeLimits, 49, -200, 850, "℃"},       {GetRangeLimits, 119, 0, 400, "uA"},
        {GetRangeLimits, 130, 1, 5, "V"},           {GetRangeLimits, 136, 0, 50, "A"},
        {GetRangeLimits, 148, -3, 0, "A"},          {GetRangeLimits, 156, 0, 250000, "Ω"},
        {GetRangeLimits, 157, 0, 500, "Ω"},         {GetRangeLimits, 127, -35, 35, "V"},
        {GetRangeLimitsAlt, 5, -2.5f, 2.5f, "V"},   {GetRangeLimitsAlt, 7, 4, 20, "mA"},
        {GetRangeLimitsAlt, 80, 0, 250, "mA"},      {GetRangeLimitsAlt, 85, 0, 15, "V"},
        {GetCurrentRangeLimits, 98, 0, 3, "A"},     {GetCurrentRangeLimits, 110, -1, 1, "A"},
    };
    for (const Case& c : cases) {
        // No row has a limit of 99, so a lookup that returns true without writing both limits
        // fails here.
        float min = 99, max = 99;
        QString unit;
        ASSERT_TRUE(c.fn(c.code, min, max, unit)) << "code " << c.code;
        EXPECT_FLOAT_EQ(min, c.min) << "code " << c.code;
        EXPECT_FLOAT_EQ(max, c.max) << "code " << c.code;
        EXPECT_EQ(unit, QString::fromUtf8(c.unit)) << "code " << c.code;
    }
}

TEST(RangeLimits, UnknownCodeLeavesTheOutputsAsTheyWere)
{
    using Lookup = bool (*)(uint32_t, float&, float&, QString&);
    // Covers a main table gap (28, 80), the first code past its end (158) and the largest code.
    // Code 23 is a main table row that the alt table must refuse, and 0 is one that both other
    // tables must refuse.
    struct Case {
        Lookup fn;
        uint32_t code;
    } cases[] = {{GetRangeLimits, 28},        {GetRangeLimits, 80},        {GetRangeLimits, 158},
                 {GetRangeLimits, 0xFFFFFFFF}, {GetRangeLimitsAlt, 0},      {GetRangeLimitsAlt, 23},
                 {GetCurrentRangeLimits, 99}, {GetCurrentRangeLimits, 0}};
    for (const Case& c : cases) {
        float min = 7.5f, max = -7.5f;
        QString unit = kUntouched;
        EXPECT_FALSE(c.fn(c.code, min, max, unit)) << "code " << c.code;
        // Exact comparison is right here, since the floats must be the very ones set above and not
        // results of arithmetic.
        EXPECT_EQ(min, 7.5f);
        EXPECT_EQ(max, -7.5f);
        EXPECT_EQ(unit, kUntouched);
    }
}

using Formatter = float (*)(uint32_t, unsigned, QString&);

struct FormatCase {
    const char* name;
    Formatter fn;
    uint32_t code;
    unsigned raw;
    float value;
    const char* text;  // nullptr: the formatter does not know the code
};

TEST(RangeFormat, SixteenBitFormattersByCode)
{
    // Raw 0 gives the range's minimum and 65535 its maximum: code 12 at 32768 is 4 + 16 * 32768 /
    // 65535 = 12.000122. The formatters' codes differ from the lookup's: "main" formats 82, a gap
    // in the limits table, but refuses 89 and 144, which that table holds. Code 136 ends at 50 A
    // in "main" and at 400 Ω in "short". Decimals, and whether a unit follows, also depend on the
    // code.
    const FormatCase cases[] = {
        {"main", FormatRangeValue, 148, 0, -3.0f, "-3.000 A"},
        {"main", FormatRangeValue, 148, 65535, 0.0f, "0.000 A"},
        {"main", FormatRangeValue, 12, 32768, 12.000122f, "12.000 mA"},
        {"main", FormatRangeValue, 23, 65535, 1300.0f, "1300.00 ℃"},
        {"main", FormatRangeValue, 3, 0, -100.0f, "-100.00 mV"},
        {"main", FormatRangeValue, 79, 65535, 50.0f, "50.00"},
        {"main", FormatRangeValue, 82, 0, -250.0f, "-250.00"},
        {"main", FormatRangeValue, 85, 65535, 15.0f, "15.000"},
        {"main", FormatRangeValue, 117, 65535, 1500.0f, "1500 mA"},
        {"main", FormatRangeValue, 115, 0, 0.0f, "0.0 mA"},
        {"main", FormatRangeValue, 136, 65535, 50.0f, "50.000 A"},
        {"main", FormatRangeValue, 153, 65535, 10000.0f, "10000.000 Ω"},
        {"main", FormatRangeValue, 89, 100, 0.0f, nullptr},
        {"main", FormatRangeValue, 144, 100, 0.0f, nullptr},
        {"main", FormatRangeValue, 28, 100, 0.0f, nullptr},
        {"short", FormatRangeValueShort, 6, 65535, 1.0f, "1.000 V"},
        {"short", FormatRangeValueShort, 85, 65535, 15.0f, "15.000 V"},
        {"short", FormatRangeValueShort, 136, 65535, 400.0f, "400.00 Ω"},
        {"short", FormatRangeValueShort, 141, 0, 0.0f, "0.000 V"},
        {"short", FormatRangeValueShort, 150, 0, 0.0f, nullptr},
        {"short", FormatRangeValueShort, 96, 0, 0.0f, nullptr},
        {"fine", FormatRangeValueFine, 6, 65535, 1.0f, "1.0000 V"},
        {"fine", FormatRangeValueFine, 8, 0, -5.0f, "-5.0000 V"},
        {"fine", FormatRangeValueFine, 9, 0, -10.0f, "-10.000 V"},
        {"fine", FormatRangeValueFine, 69, 65535, 2.5f, "2.500 V"},
        {"fine", FormatRangeValueFine, 144, 65535, 100.0f, "100.00 ℃"},
        {"fine", FormatRangeValueFine, 136, 0, 0.0f, "0.00 Ω"},
        {"fine", FormatRangeValueFine, 157, 65535, 500.0f, "500.000 Ω"},
        {"fine", FormatRangeValueFine, 79, 0, 0.0f, nullptr},
    };
    for (const FormatCase& c : cases) {
        QString text = kUntouched;
        const float value = c.fn(c.code, c.raw, text);
        EXPECT_FLOAT_EQ(value, c.value) << c.name << " code " << c.code << " raw " << c.raw;
        // An unknown code returns 0, which is also a valid reading, so only the unchanged text
        // tells the two apart.
        EXPECT_EQ(text, c.text ? QString::fromUtf8(c.text) : kUntouched)
            << c.name << " code " << c.code << " raw " << c.raw;
    }
}

TEST(RangeFormat, TwelveBitFormatterAndItsFlag)
{
    // Full scale is 4095 and the text carries no unit. The flag selects another range for some
    // codes: it halves the top of code 15 from 5 to 2.5, and lifts the bottom of code 12 from 0 to
    // 4 and of code 130 from 0 to 1.
    struct Case {
        uint16_t raw;
        uint32_t code;
        int flag;
        float value;
        const char* text;
    } cases[] = {
        {4095, 15, 0, 5.0f, "5.000"},     {4095, 15, 1, 2.5f, "2.500"},   {0, 12, 0, 0.0f, "0.000"},
        {0, 12, 1, 4.0f, "4.000"},        {0, 130, 1, 1.0f, "1.000"},     {0, 130, 0, 0.0f, "0.000"},
        {4095, 23, 0, 1300.0f, "1300.00"}, {4095, 5, 0, 2.5f, "2.500"},   {4095, 136, 0, 400.0f, "400.00"},
        {0, 155, 1, 0.0f, "0.00"},        {150, 150, 0, 0.0f, nullptr},  {150, 49, 0, 0.0f, nullptr},
    };
    for (const auto& c : cases) {
        QString text = kUntouched;
        EXPECT_FLOAT_EQ(FormatRangeValue12(c.raw, c.code, c.flag, text), c.value) << "code " << c.code;
        EXPECT_EQ(text, c.text ? QString::fromUtf8(c.text) : kUntouched) << "code " << c.code;
    }
}

TEST(RangeFormat, AltAndCurrentFormattersTakeTheFullScale)
{
    QString text = kUntouched;
    EXPECT_FLOAT_EQ(FormatAltRangeValue(11, 65535, 65535, text), 500.0f);
    EXPECT_EQ(text, "500.000 mV");
    // The full scale passed in is the divisor as it stands: 4 + 16 * 2048 / 4096 is exactly 12.
    // RawToValue differs, as it divides by 4095 when given 4096.
    EXPECT_FLOAT_EQ(FormatAltRangeValue(7, 2048, 4096, text), 12.0f);
    EXPECT_EQ(text, "12.000 mA");
    EXPECT_FLOAT_EQ(FormatCurrentRangeValue(110, 0, 65535, text), -1.0f);
    EXPECT_EQ(text, "-1.000 A");

    // Zero full scale gives the minimum, never a division by zero.
    EXPECT_FLOAT_EQ(FormatAltRangeValue(7, 100, 0, text), 4.0f);
    EXPECT_EQ(text, "4.000 mA");
    EXPECT_FLOAT_EQ(FormatCurrentRangeValue(100, 100, 0, text), -3.0f);

    // Codes the formatters do not know, including the alt table's unformatted rows.
    text = kUntouched;
    EXPECT_EQ(FormatAltRangeValue(80, 100, 65535, text), 0.0f);
    EXPECT_EQ(FormatAltRangeValue(14, 100, 65535, text), 0.0f);
    EXPECT_EQ(FormatCurrentRangeValue(12, 100, 65535, text), 0.0f);
    EXPECT_EQ(text, kUntouched);
}

class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setter hands back the notifier it replaces. The lambda holds this fixture's address,
        // so TearDown must put the old one back before the fixture is destroyed.
        previous_ = SetUnsupportedFullScaleNotifier([this](const QString& t) { notices_ << t; });
    }
    void TearDown() override { SetUnsupportedFullScaleNotifier(previous_); }
    QStringList notices_;
    UnsupportedFullScaleNotifier previous_;
};

// A type whose raw counts are corrected for some codes; kPlain is one without correction. The same
// code and count under both types shows the difference: 500 at code 12 gives 4.0 corrected and
// about 5.95 plain.
constexpr uint32_t kCorrected = 0x3449;
constexpr uint32_t kPlain = 0x3017;

TEST_F(ConversionTest, RawToValueCorrectionsAndClipping)
{
    // For code 12 the correction maps 819..4095 onto 0..4095 by (raw - 819) * 1.25; for code 15 it
    // doubles the count. A nonzero off disables it. Code 130 at 2457 gives 1638 * 1.25 = 2047.5,
    // cut to 2047 before scaling.
    struct Case {
        uint32_t type;
        uint32_t code;
        unsigned raw;
        int fullScale;
        int off;
        float expected;  // over max 20, min 4
    } cases[] = {
        {kCorrected, 12, 500, 4096, 0, 4.0f},                 // raised to 819, corrected to 0
        {kCorrected, 12, 4095, 4096, 0, 20.0f},               // (4095-819)*1.25 = 4095
        {kCorrected, 130, 2457, 4095, 0, 4 + 16 * 2047.0f / 4095},  // truncated (2047.5)
        {kCorrected, 15, 1024, 4095, 0, 4 + 16 * 2048.0f / 4095},   // doubled
        {kCorrected, 15, 3000, 4095, 0, 20.0f},               // lowered to 2048, doubled, clipped
        {kCorrected, 12, 500, 4096, 1, 4 + 16 * 500.0f / 4095},     // correction off
        {kPlain, 12, 500, 4096, 0, 4 + 16 * 500.0f / 4095},         // type without correction
        {0xC7BBF5E5, 12, 819, 65536, 0, 4.0f},                // long identifiers are listed too
        {kPlain, 11, 70000, 65536, 0, 20.0f},                 // clipped to 65535
        {kPlain, 11, 5000, 4095, 0, 20.0f},                   // clipped to 4095
        {kPlain, 11, 123, 0, 0, 4.0f},                        // full scale 0: the minimum
    };
    // One 12-bit step is 16 / 4095, about 0.0039, so a tolerance of 1e-4 still tells 2047 from
    // 2048.
    for (const auto& c : cases)
        EXPECT_NEAR(RawToValue(c.type, c.code, c.raw, c.fullScale, 20, 4, c.off), c.expected, 1e-4)
            << "type " << std::hex << c.type << std::dec << " code " << c.code << " raw " << c.raw;
    // Full scales 4095, 4096, 65536 and also 0 raise no notice.
    EXPECT_TRUE(notices_.isEmpty());
}

TEST_F(ConversionTest, ValueToRawRoundsClipsAndInvertsTheCorrection)
{
    // Values outside 4..20 are clipped to the ends, and the correction is inverted last: 20 at
    // code 12 becomes 4095 / 1.25 + 819 = 4095, and at code 15 half of 4095, cut to 2047. NaN and
    // 3e38 need handling before the conversion to an integer, which C++ leaves undefined for
    // values the type cannot hold.
    struct Case {
        uint32_t type;
        uint32_t code;
        float value;
        int fullScale;
        unsigned expected;  // over max 20, min 4
    } cases[] = {
        {kPlain, 11, 3.0f, 4096, 0},          {kPlain, 11, 25.0f, 4096, 4095},
        {kPlain, 11, 25.0f, 65536, 65535},    {kPlain, 11, 12.0f, 4095, 2048},  // 2047.5 + 0.5
        {kCorrected, 12, 4.0f, 4095, 819},    {kCorrected, 12, 20.0f, 4095, 4095},
        {kCorrected, 15, 20.0f, 4095, 2047},  {kPlain, 11, 12.0f, 0, 0},
        {kPlain, 11, std::numeric_limits<float>::quiet_NaN(), 4095, 0},
        {kPlain, 11, 3e38f, 4095, 4095},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueToRaw(c.type, c.code, c.value, c.fullScale, 20, 4, 0), c.expected)
            << "code " << c.code << " value " << c.value << " fs " << c.fullScale;

    // With max equal to min the span is zero, and the result must be 0 instead of a division by
    // it.
    EXPECT_EQ(ValueToRaw(kPlain, 11, 5.0f, 4095, 4, 4, 0), 0u) << "zero span";
    // The corrected path undoes RawToValue within two codes of 12 bits.
    for (float v : {4.5f, 8.0f, 12.0f, 19.5f}) {
        const unsigned raw = ValueToRaw(kCorrected, 12, v, 4096, 20, 4, 0);
        // An exact round trip cannot be expected: one raw step counts as 1.25 corrected steps, and
        // RawToValue drops the fraction.
        EXPECT_NEAR(RawToValue(kCorrected, 12, raw, 4096, 20, 4, 0), v, 2 * 16.0 / 4095) << v;
    }
    EXPECT_TRUE(notices_.isEmpty());
}

TEST_F(ConversionTest, UnsupportedFullScaleIsNoticedOncePerFunctionAndScale)
{
    // An unlisted full scale is still used as the divisor, so 500 of 1000 is the middle of the
    // range, 12. No other test here passes 1000 or 2000, so none can have used up their notices.
    for (int i = 0; i < 50; ++i)
        EXPECT_FLOAT_EQ(RawToValue(kPlain, 11, 500, 1000, 20, 4, 0), 4 + 16 * 0.5f);
    // Must stop the test on failure, because the next line indexes the list.
    ASSERT_EQ(notices_.size(), 1);
    EXPECT_EQ(notices_[0], "暂无该码值范围的支持");

    // The other function and another full scale are noticed once each; no correction, no clipping.
    EXPECT_EQ(ValueToRaw(kCorrected, 12, 20.0f, 1000, 20, 4, 0), 1000u);
    // (30 - 4) / 16 * 1000 = 1625, above the full scale and kept. The next call works out to -250,
    // which the unsigned result cannot hold, and gives 0.
    EXPECT_EQ(ValueToRaw(kCorrected, 12, 30.0f, 1000, 20, 4, 0), 1625u);
    EXPECT_EQ(ValueToRaw(kCorrected, 12, 0.0f, 1000, 20, 4, 0), 0u);
    EXPECT_FLOAT_EQ(RawToValue(kPlain, 11, 2000, 2000, 20, 4, 0), 20.0f);
    // One for each pair: RawToValue at 1000, ValueToRaw at 1000, RawToValue at 2000. The three
    // ValueToRaw calls add just one.
    EXPECT_EQ(notices_.size(), 3);
}

TEST(ValueToCode16, LimitsOfItsOwnAndUnknownCodes)
{
    // The result is signed 32-bit and may pass 65535: code 48 spans -200 to 600, so 700 gives 900
    // / 800 * 65535, cut to 73726. A caller that needs 16 bits has to clip it. Fractions are
    // dropped, not rounded: 1.25 at code 69 is 32767.5 and gives 32767. A result of 0 is
    // ambiguous, being both the bottom of a range and the answer for an unknown code.
    struct Case {
        uint32_t code;
        float value;
        int32_t expected;
    } cases[] = {
        {48, -200, 0},     {48, 600, 65535},  {48, 700, 73726},   // not clipped
        {12, 20, 65535},   {69, 1.25f, 32767}, {136, 400, 65535}, // 69 and 136: limits of their own
        {95, -10, 0},      {68, 0, 0},         {150, 10, 0},      {0xFFFF, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueToCode16(c.code, c.value), c.expected) << "code " << c.code << " value " << c.value;
}

}  // namespace

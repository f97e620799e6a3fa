// The value rules of the energy meters and their CSV headers, as one table each.
#include "pages/family_bases/EnergyCsv.h"
#include "pages/family_bases/EnergyRules.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using namespace kiv::energy;

// Ratios default to 1 and the divisor to kD65535, so a case names only the factors it is about.
SScale Scale(int64_t v, int64_t i, int64_t ct = 1, int64_t pt = 1, double d = kD65535) {
  SScale s;
  s.voltageRange = v;
  s.currentRange = i;
  s.ctRatio = ct;
  s.ptRatio = pt;
  s.divisor = d;
  return s;
}
// Rules for energy read as plain counts: only the divisor is set, and the scale keeps its defaults
// because a counted energy does not use it.
SRules Counted(int divisor) {
  SRules r;
  r.energyDivisor = divisor;
  return r;
}
// Rules for quantities that depend on the ranges. The form matters only to energy, where FullScale
// derives the value from the ranges instead of a precision divisor.
SRules Scaled(const SScale& s, EnergyForm form = EnergyForm::Counted) {
  SRules r;
  r.scale = s;
  r.form = form;
  return r;
}

TEST(EnergyRules, CodesBecomeTheTextsThePagesShow) {
  // Each row carries its own call, because the cases go through different functions. Rows that
  // capture f2000 do so by reference, which holds because the table lives in the same scope.
  struct Case {
    const char* what;
    std::function<QString()> text;
    const char* expected;
  };
  const SScale f2000 = Scale(400, 5);  // power full scale 2000
  // Energy codes are offset by 0x80000000: 0x800000FA is 250 counts, and divided by 100 gives
  // 2.50. Signed power maps 0 to 65535 onto minus to plus full scale, so no code is exactly zero:
  // 32767 gives 2000 × (2 × 32767 / 65535 - 1), about -0.03. Unsigned quantities are code /
  // divisor × range × ratio, so current at 50 with ratio 10 tops out at 500. Temperature spans 160
  // degrees upwards from -40.
  const Case cases[] = {
      {"energy 0x80000000 is zero", [] { return QuantityText(q::kForwardActiveEnergy, 0x80000000u, Counted(100)); }, "0.00"},
      {"energy 0x7FFFFFFF is -1 count (index 2)",
       [] { return QuantityText(q::kForwardActiveEnergy, 0x7FFFFFFFu, Counted(*PrecisionDivisor(2))); }, "-0.01"},
      {"energy 250 counts at index 2", [] { return QuantityText(q::kThirdEnergy, 0x800000FAu, Counted(100)); }, "2.50"},
      {"energy 12345 counts at index 2", [] { return QuantityText(q::kThirdEnergy, 0x80003039u, Counted(100)); }, "123.45"},
      {"power code 0 is minus full scale", [&] { return QuantityText(q::kActivePower, 0, Scaled(f2000)); }, "-2000.00 W"},
      {"power code 32767 is just below zero", [&] { return QuantityText(q::kActivePower, 32767, Scaled(f2000)); }, "-0.03 W"},
      {"power code 32768 is just above zero", [&] { return QuantityText(q::kActivePower, 32768, Scaled(f2000)); }, "0.03 W"},
      {"power code 65535 is full scale", [&] { return QuantityText(q::kActivePower, 65535, Scaled(f2000)); }, "2000.00 W"},
      {"reactive power unit", [&] { return QuantityText(q::kReactivePower, 65535, Scaled(f2000)); }, "2000.00 VAR"},
      {"apparent power unit", [&] { return QuantityText(q::kApparentPower, 65535, Scaled(f2000)); }, "2000.00 VI"},
      {"three-phase total power is 3 x full scale",
       [&] { return QuantityText(q::kActivePower, 65535, Scaled(f2000), true); }, "6000.00 W"},
      {"power factor 65535", [&] { return QuantityText(q::kPowerFactor, 65535, Scaled(f2000)); }, "1.000"},
      {"power factor 0", [&] { return QuantityText(q::kPowerFactor, 0, Scaled(f2000)); }, "-1.000"},
      {"current with CT ratio", [] { return QuantityText(q::kCurrent, 65535, Scaled(Scale(400, 50, 10))); }, "500.00 A"},
      {"phase voltage with PT ratio", [] { return QuantityText(q::kPhaseVoltage, 65535, Scaled(Scale(400, 5, 1, 10))); }, "4000.00 V"},
      {"line voltage over twice the range", [] { return QuantityText(q::kLineVoltage, 65535, Scaled(Scale(400, 5))); }, "800.00 V"},
      {"frequency over 65 Hz", [] { return QuantityText(q::kFrequency, 65535, Scaled(Scale(400, 5))); }, "65.00"},
      {"D = 65536 multiplies by 1/65536",
       [] { return QuantityText(q::kCurrent, 32768, Scaled(Scale(400, 100, 1, 1, kD65536))); }, "50.00 A"},
      {"temperature code 0", [] { return TemperatureText(Temperature(0)); }, "-40.00 ℃"},
      {"temperature code 65535", [] { return TemperatureText(Temperature(65535)); }, "120.00 ℃"},
      {"humidity code 65535 prints one percent sign", [] { return HumidityText(Humidity(65535)); }, "100.00 %R"},
      {"full-scale pair 0x0E10,0x8000 at 400/5",
       [] {
         // The low word comes first, so these bytes form 0x80000E10, which is 3600 counts above
         // the offset. With a full scale of 400 × 5 = 2000 the result is 2.00.
         const uint8_t bytes[] = {0x0E, 0x10, 0x80, 0x00};
         return ItemText({q::kForwardActiveEnergy, 0}, 0, bytes, Scaled(Scale(400, 5), EnergyForm::FullScale));
       },
       "2.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.text().toStdString(), c.expected);
  }
}

// Index 0 to 4 gives 10 to the power (4 - index), so index 2 is 100. Outside that range there is
// no divisor at all, rather than a default one.
TEST(EnergyRules, PrecisionDivisorsAndTheirLimits) {
  const std::pair<int, std::optional<int>> cases[] = {{0, 10000}, {1, 1000}, {2, 100}, {3, 10}, {4, 1},
                                                      {5, std::nullopt}, {-1, std::nullopt}};
  for (const auto& [index, divisor] : cases) EXPECT_EQ(PrecisionDivisor(index), divisor) << index;
  // A divisor of 0 produces no value and an empty text, so an unread precision is never divided
  // by.
  EXPECT_FALSE(HasValue(EnergyCounted(5, 0))) << "no divisor (the precision unread): no value";
  EXPECT_EQ(EnergyText(EnergyCounted(5, 0)), "");
}

// The code minus 0x80000000, read as signed or unsigned. Code 0 is therefore the lowest 32-bit
// integer, and one count below the offset is -1 in the signed reading but wraps to 0xFFFFFFFF in
// the unsigned one.
TEST(EnergyRules, EnergyValuesSignedAndUnsigned) {
  EXPECT_EQ(EnergyValue(0x80000001u), 1);
  EXPECT_EQ(EnergyValue(0x7FFFFFFFu), -1);
  EXPECT_EQ(EnergyValue(0u), INT32_MIN);
  EXPECT_EQ(EnergyValueUnsigned(0x7FFFFFFFu), 0xFFFFFFFFu);
}

// Indexes count registers, not bytes: index 2 is bytes 4 and 5, high byte first. A pair takes its
// low word from the lower register, so 0x1234 followed by 0xABCD gives 0xABCD1234. An index past
// the end reads as 0.
TEST(EnergyRules, RegisterWordsAndLowWordFirstPairs) {
  const std::vector<uint8_t> bytes = {0x12, 0x34, 0xAB, 0xCD, 0x80, 0x00};
  EXPECT_EQ(RegisterWord(bytes, 0), 0x1234);
  EXPECT_EQ(RegisterWord(bytes, 2), 0x8000);
  EXPECT_EQ(RegisterWord(bytes, 3), 0) << "past the block";
  EXPECT_EQ(RegisterPair(bytes, 0), 0xABCD1234u);
  EXPECT_EQ(RegisterPair(bytes, 1), 0x8000ABCDu);
}

// 65535 to the fourth power is about 1.8e19, beyond the signed 64-bit limit of about 9.2e18. The
// factors are stored as integers, so the product has to be formed in floating point; a wrapped
// result would fall below these bounds.
TEST(EnergyRules, FullScaleProductsOfFourSixteenBitFactorsDoNotWrap) {
  const SScale s = Scale(65535, 65535, 65535, 65535);
  EXPECT_GT(Measurement(q::kActivePower, 65535, s), 1e18);
  EXPECT_GT(Measurement(q::kCurrent, 65535, s), 4e9);
  EXPECT_GT(EnergyFullScale(1, s), 1e12);
}

// The long block differs from the short one by its line voltages, three registers, which is why
// phase C of the third energy moves from 31 to 34. After the phases it carries totals, looked up
// with the total flag set. The registers 38 and 51 are the last of their blocks, matching the
// counts 39 and 52.
TEST(EnergyRules, BlockLayoutsPlaceEveryQuantity) {
  struct Case {
    // A reference, so the lookup runs on the shared layout itself.
    const BlockLayout& layout;
    int quantity;
    bool total;
    int phase;
    int reg;
  };
  const Case cases[] = {
      {kShortBlock, q::kCurrent, false, 2, 2},        {kShortBlock, q::kForwardActiveEnergy, false, 1, 17},
      {kShortBlock, q::kThirdEnergy, false, 2, 31},   {kShortBlock, q::kFrequency, false, 2, 38},
      {kLongBlock, q::kLineVoltage, false, 1, 7},     {kLongBlock, q::kThirdEnergy, false, 2, 34},
      {kLongBlock, q::kApparentPower, true, 0, 44},   {kLongBlock, q::kForwardReactiveEnergy, true, 0, 47},
      {kLongBlock, q::kPowerFactor, true, 0, 51},
  };
  for (const Case& c : cases) {
    const BlockItem* item = c.layout.find(c.quantity, c.total);
    ASSERT_NE(item, nullptr) << c.quantity;
    EXPECT_EQ(item->reg(c.phase), c.reg) << c.quantity;
  }
  EXPECT_EQ(kShortBlock.count, 39);
  // The environment values add two registers to either block.
  EXPECT_EQ(kShortBlock.countWithEnv(), 41);
  EXPECT_EQ(kLongBlock.count, 52);
  EXPECT_EQ(kLongBlock.countWithEnv(), 54);
  // A quantity the block lacks gives null, so callers have to test the result before using it.
  EXPECT_EQ(kShortBlock.find(q::kLineVoltage), nullptr);
}

TEST(EnergyCsv, HeadersHaveOneTwentyByteFieldPerTitle) {
  const SCsvLayout withEnv{.phaseTitles = kThreePhaseTitles, .afterEachPhase = kEnvironmentTitles};
  const SCsvLayout withTotals{.phaseTitles = kThreePhaseTitles, .afterPhaseA = kTotalTitles};
  // One time field and ten per phase make 31. Two environment titles after each of three phases
  // add 6, and seven totals placed once after phase A add 7.
  EXPECT_EQ(CsvFieldCount({.phaseTitles = kThreePhaseTitles}), 31);
  EXPECT_EQ(CsvFieldCount(withEnv), 37);
  EXPECT_EQ(CsvFieldCount(withTotals), 38);
  const QByteArray bytes = kiv::codepage::toCp936(BuildThreePhaseCsvHeader());
  // The width is counted in code page bytes, where a Chinese character takes two, and includes the
  // comma. Counting characters would give a different size.
  EXPECT_EQ(bytes.size(), 31 * 20);
  const QStringList fields = BuildCsvHeader(withTotals).split(QLatin1Char(','), Qt::SkipEmptyParts);
  ASSERT_EQ(fields.size(), 38);
  EXPECT_EQ(fields[0].trimmed(), "Time");
  EXPECT_EQ(fields[1].trimmed(), "电流A");
  EXPECT_EQ(fields[11].trimmed(), "三相总有功功率") << "the totals follow phase A";
  // Phase A fills fields 1 to 10 and the totals 11 to 17, so phase B begins at 18.
  EXPECT_EQ(fields[18].trimmed(), "电流B");
  EXPECT_EQ(BuildCsvHeader(withEnv).split(QLatin1Char(','), Qt::SkipEmptyParts)[12].trimmed(), "环境湿度");
}

// The time is 19 characters and a comma, already 20 bytes, and is not included in FieldCount().
// Two padded fields of 20 bytes bring the row to 60, and the tab at the end of the second must not
// widen it.
TEST(EnergyCsv, RowsPadEveryFieldAfterTheTime) {
  CsvRow row(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
  row.Field(QStringLiteral("1.00 A"));
  row.Field(QStringLiteral("温度:25.00 ℃\t"));
  EXPECT_EQ(row.FieldCount(), 2);
  EXPECT_EQ(row.Text().left(20), QStringLiteral("2026-03-04:05-06-07,"));
  EXPECT_EQ(kiv::codepage::toCp936(row.Text()).size(), 60);
}

}  // namespace

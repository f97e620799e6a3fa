// The thermocouple page with one input type for all channels against a simulated module: the type
// written to every channel, CSV fields with their units under unit-less headers, a run of failed
// reads one row and its end another, the adjustment's range kept through the log.
#include "pages/base/AnalogRange.h"
#include "tests/pages/analog_in_1/ThermocoupleFixture.h"
#include "tests/support/RecorderFile.h"

using namespace tctest;

namespace {

// Covers the thermocouple page variant whose single input type box stands for the range of all
// channels. The tests choose a type, let the page read by explicit ticks and compare the module's
// range codes, the value texts, the recorded file and the log. The box works with positions in the
// model's range list while the module stores range codes, so RangeIndex translates between them
// and is negative for a code the list lacks.
class OneInputType : public Thermocouple {
 protected:
  CThermocouplePage* OpenOne() { return Open(kOneType, 0x3578); }
};

TEST_F(OneInputType, TheTypeGoesToEveryChannelAndRowsCarryTheirUnits) {
  CThermocouplePage* page = OpenOne();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->WaveForm(), nullptr);
  EXPECT_EQ(kiv::item(page, tc::kRanges[0]), nullptr);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, tc::kInputType)), RangeIndex(kModel3578F.ranges, 2));
  ASSERT_TRUE(kiv::test::choose(page, tc::kInputType, RangeIndex(kModel3578F.ranges, 17)));
  // One choice in the box must lead to a write for each of the eight channels, as the module keeps
  // a range per channel.
  for (int c = 0; c < 8; ++c) EXPECT_EQ(Value(kOneType, qmrmap::bAiRange, c), 17u) << c;
  // Clicking takes these channels out of the run, which leaves AI0 and AI1 as the only columns of
  // the file.
  for (int ch = 2; ch < 8; ++ch) ASSERT_TRUE(kiv::test::click(page, tc::kChecks[ch]));
  HoldRaw(kOneType, 1, 30000);
  kiv::test::TempDir dir;
  const QString path = dir.file(QStringLiteral("one.csv"));
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  StartManual(page);
  EXPECT_FALSE(kiv::item(page, tc::kInputType)->isEnabled());
  // With a manual start one tick makes one reading, hence exactly two lines later: the header and
  // one row.
  ASSERT_TRUE(Tick(page));
  QString withUnit;
  FormatRangeValue(17, 30000, withUnit);
  EXPECT_EQ(Text(page, tc::kValues[1]), withUnit);
  ASSERT_TRUE(kiv::test::click(page, tc::kStop));
  EXPECT_TRUE(kiv::item(page, tc::kInputType)->isEnabled());
  const QStringList lines = kiv::test::RecordedLines(path);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0", "AI1"}));
  // Channel 1 is the last column, so its padded text with the unit ends the row.
  EXPECT_TRUE(lines[1].endsWith(PadCsvField(withUnit))) << lines[1].toStdString();
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(OneInputType, ARunOfFailedTicksIsOneRowAndTheAdjustmentRangeGoesToTheLog) {
  CThermocouplePage* page = OpenOne();
  ASSERT_NE(page, nullptr);
  const STcColdJunctionIds& ids = kModel3578F.coldJunctionIds;
  ASSERT_TRUE(kiv::test::click(page, ids.read));
  EXPECT_NEAR(Text(page, ids.temperature).toDouble(), 21.5, 0.6);  // no variant offset
  ASSERT_TRUE(kiv::test::type(page, ids.value, QStringLiteral("-13")));
  // The entry is pulled to the nearest limit, and the notice goes to the log; no message box
  // opens.
  EXPECT_EQ(Text(page, ids.value), QStringLiteral("-12.8"));
  EXPECT_EQ(m_boxes.count(), 0);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("范围在12.7~-12.8")});
  ASSERT_TRUE(kiv::test::click(page, ids.adjust));
  // The adjustment is sent in tenths as a signed byte: -12.8 is -128, which is 0x80.
  EXPECT_EQ(Scalar(kOneType, qmrmap::sAdjustTemp), 0x80u);
  ClearLog();
  SetSilent(kOneType, true);
  ASSERT_TRUE(kiv::test::choose(page, tc::kInputType, RangeIndex(kModel3578F.ranges, 16)));
  // One row for each channel, so a refused write does not stop the writes to the channels after
  // it.
  EXPECT_EQ(LogCount(QStringLiteral("修改输入类型失败")), 8);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  ASSERT_TRUE(Tick(page));
  ASSERT_TRUE(Tick(page));
  // Three failed ticks share one row; the count of three appears only in the row logged when the
  // module answers again.
  EXPECT_EQ(LogCount(QStringLiteral("读取AD模拟量输入值失败！")), 1);
  EXPECT_EQ(LogModel(QStringLiteral("读取AD模拟量输入值失败！")), QStringLiteral("QMR-3578F"));
  SetSilent(kOneType, false);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(LogCount(QStringLiteral("模块恢复正常应答（读取AD模拟量输入值失败！，连续3次）")), 1) << LogTexts().join('|').toStdString();
  ASSERT_TRUE(kiv::test::click(page, tc::kStop));
}

}  // namespace

namespace {

// A code the page's list lacks selects no entry, and the channel's values follow the module's code,
// not the list's first entry.
TEST_F(OneInputType, ACodeTheListLacksIsShownByTheModulesCode) {
  struct Case {
    const char* name;
    int address;
    uint32_t code;
    int combo;
    int channel;
    int32_t range;
    bool fine;  // the page's value text carries the fine format
  };
  const Case cases[] = {{"one input type, 4~20 mA", kUnlistedOne, 0x3578, tc::kInputType, 0, 12, false},
                        {"per channel, 0~20 mA", kUnlisted, 0x3444, tc::kRanges[2], 2, 11, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A precondition of the case: if the list had the code, the box would select it and nothing
    // here would be tested.
    ASSERT_LT(RangeIndex(c.code == 0x3578 ? kModel3578F.ranges : kModel3444.ranges, c.range), 0);
    CThermocouplePage* page = Open(c.address, c.code);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, c.combo)), -1);
    EXPECT_EQ(page->RangeCode(c.channel), c.range);
    HoldRaw(c.address, c.channel, 32768);
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    QString expected;
    if (c.fine) FormatRangeValueFine(uint32_t(c.range), 32768, expected);
    else FormatRangeValue(uint32_t(c.range), 32768, expected);
    EXPECT_EQ(Text(page, tc::kValues[c.channel]), expected);
    if (!c.fine) {
      // Half of full scale on 4~20 mA is 4 + 16 / 2 = 12. This pins the number itself, since the
      // expected text comes from a shared formatting function.
      EXPECT_TRUE(expected.startsWith(QStringLiteral("12.000"))) << expected.toStdString();
    }
    ASSERT_TRUE(kiv::test::click(page, tc::kStop));
    ClosePage(page);
  }
}

}  // namespace

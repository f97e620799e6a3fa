// The four-output, four-input page: its code placements, typed outputs clamped and written, values
// refused outside the range, the safe time, the enables and the input lamps.
#include "OutputPagesFixture.h"

#include "pages/base/StoredValue.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace aotest {
namespace {

using namespace kiv::output_counter;
using namespace qmrmap;
namespace ids = kiv::output_counter::ids3928;

TEST(AoDiCodes, RangesPlaceTheirCodesBothWays) {
  struct Case {
    uint32_t range;
    double value;
    int32_t code;
  };
  const Case toCode[] = {{12, 12, 3275}, {12, 20, 4094}, {12, 4, 2457}, {11, 0, 2048},
                         {11, 20, 4095}, {9, 0, 2048},   {9, -10, 1},   {9, 10, 4095}};
  for (const Case& c : toCode) {
    SCOPED_TRACE(testing::Message() << c.range << " " << c.value);
    EXPECT_EQ(CodeOf3928(*Range3928(c.range), float(c.value)), c.code);
  }
  EXPECT_EQ(kiv::ao::Fixed3(float(ValueOf3928(*Range3928(9), 2048))), "0.000");
  EXPECT_EQ(kiv::ao::Fixed3(float(ValueOf3928(*Range3928(9), 0))), "-10.005");
  EXPECT_EQ(kiv::ao::Fixed3(float(ValueOf3928(*Range3928(11), 2048))), "0.000");
  EXPECT_EQ(Range3928(13), nullptr);
}

TEST_F(OutputPages, OpeningTheAoDiPageShowsEveryChannelAndWritesNothing) {
  SetValue(addr::k3928, bAoValue, 1, 3071);  // 0~20 mA
  SetValue(addr::k3928, bDoSafeEnable, 2, 0);
  SetScalar(addr::k3928, sSafeTime, 30);
  SetValue(addr::k3928, bAoSlope, 0, 3);
  SentFrames();
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Writes(), 0);
  EXPECT_EQ(Text(page, ids::kValue[1]), "9.995");
  EXPECT_EQ(kiv::comboItem(page, ids::kRange[2])->currentIndex(), 2);
  EXPECT_EQ(Text(page, ids::kLabels[0][0]), "-10V");
  EXPECT_EQ(Text(page, ids::kUnits[2][0]), "mA");
  EXPECT_EQ(Text(page, ids::kSafeTime), "30");
  EXPECT_EQ(kiv::comboItem(page, ids::kSlope)->currentIndex(), 3);
  EXPECT_EQ(kiv::isChecked(page, ids::kSafeEnable[2]), kiv::BST_UNCHECKED);
  EXPECT_EQ(kiv::isChecked(page, ids::kSafeEnable[1]), kiv::BST_CHECKED);
  EXPECT_EQ(page->timerInterval(k3928ReadBackTimer), int(k3928ReadBackMs));
  EXPECT_EQ(page->timerInterval(k3928InputTimer), int(k3928InputMs));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// Every value text of a channel (output, read-back, power-on and safe as read) lies in its range,
// as the module keeps its codes at codes its range spans.
void ExpectValuesInRange(CQMR3928* page, int ch) {
  const S3928Range* r = Range3928(uint32_t(page->RangeCode(ch)));
  ASSERT_NE(r, nullptr);
  for (int id : {ids::kValue[ch], ids::kReadBack[ch], ids::kPowerOnShown[ch], ids::kSafeShown[ch]}) {
    SCOPED_TRACE(testing::Message() << "range " << r->code << " control " << id);
    bool number = false;
    const double v = kiv::itemText(page, id).toDouble(&number);
    ASSERT_TRUE(number) << kiv::itemText(page, id).toStdString();
    EXPECT_GE(v, r->low);
    EXPECT_LE(v, r->high);
  }
}

TEST_F(OutputPages, TheAoDiModuleKeepsItsCodesInsideEveryRange) {
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  page->KillTimer(k3928ReadBackTimer);
  auto readBack = [&] {
    page->OnTimer(k3928ReadBackTimer);
    return kiv::test::waitUntil([&] { return !page->ReadBackPending(); });
  };
  ASSERT_TRUE(readBack());
  for (int ch = 0; ch < 4; ++ch) ExpectValuesInRange(page, ch);  // opened in -10~+10 V, 0~20 mA, 4~20 mA
  // Channel 2 (4~20 mA) through every change of range: 9, 11, 12, 11, 9, 12.
  for (int row : {0, 1, 2, 1, 0, 2}) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    ASSERT_TRUE(kiv::test::choose(page, ids::kRange[2], row));
    ASSERT_EQ(page->RangeCode(2), int32_t(Ranges3928()[size_t(row)].code));
    ASSERT_TRUE(readBack());
    ExpectValuesInRange(page, 2);
  }
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(OutputPages, TypedOutputsAreClampedToTheRangeAndWritten) {
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  struct Case {
    int ch;
    const char* typed;
    const char* shown;  // the text after typing
    int32_t code;       // 7: nothing written
  };
  const Case cases[] = {
      {2, "12", "12", 3275},  {2, "25", "20.000", 4094}, {1, "-", "-", 7},      {1, "-3", "0.000", 2048},
      {0, "0", "0", 2048},    {0, "-10", "-10", 1},      {0, "10", "10", 4095},    {0, "11", "10.000", 4095},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetValue(addr::k3928, bAoValue, c.ch, 7);
    ASSERT_TRUE(kiv::test::type(page, ids::kValue[c.ch], QString::fromUtf8(c.typed)));
    EXPECT_EQ(Text(page, ids::kValue[c.ch]), c.shown);
    EXPECT_EQ(int32_t(Ao(addr::k3928, bAoValue, c.ch)), c.code);
  }
  // Below 4 on 4~20 mA: nothing is written, the text stays.
  SetValue(addr::k3928, bAoValue, 2, 7);
  SentFrames();
  ASSERT_TRUE(kiv::test::type(page, ids::kValue[2], "1"));
  EXPECT_EQ(Text(page, ids::kValue[2]), "1");
  EXPECT_EQ(Writes(), 0);
  // A refused output is a row and the text goes back on the output the module holds.
  ClearLog();
  WithModule(addr::k3928, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = true; });
  ASSERT_TRUE(kiv::test::type(page, ids::kValue[0], "5"));
  WithModule(addr::k3928, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = false; });
  EXPECT_EQ(LogTexts(), QStringList{"设置0通道输出值失败"});
  EXPECT_EQ(Text(page, ids::kValue[0]), "10.000");
  EXPECT_EQ(page->OutputCode(0).ValueOr(-1), 4095);
  EXPECT_EQ(int32_t(Ao(addr::k3928, bAoValue, 0)), 4095);
}

TEST_F(OutputPages, AoDiStoredValuesOutsideTheRangeAreRefused) {
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  struct Case {
    int ch;
    bool powerOn;
    const char* typed;
    const char* box;
    uint32_t code;
  };
  const Case cases[] = {
      {1, true, "21", "设置失败！\r\n请重新输入与当前量程匹配的上电值，0~20", 0},
      {2, false, "3", "设置失败！\r\n请重新输入与当前量程匹配的安全值，4~20", 0},
      {0, true, "abc", "设置失败！\r\n请重新输入与当前量程匹配的上电值，-10~10", 0},
      {2, true, "12", "", 3275},
      {0, false, "-10", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    ClearLog();
    const int block = c.powerOn ? bAoPowerOn : bAoSafe;
    const int edit = c.powerOn ? ids::kPowerOnSet[c.ch] : ids::kSafeSet[c.ch];
    SetValue(addr::k3928, block, c.ch, 7);
    ASSERT_TRUE(kiv::test::type(page, edit, QString::fromUtf8(c.typed)));
    ASSERT_TRUE(kiv::test::click(page, c.powerOn ? ids::kSetPowerOn[c.ch] : ids::kSetSafe[c.ch]));
    if (*c.box) {
      EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(c.box)});
      EXPECT_EQ(kiv::itemAs<QLineEdit>(page, edit)->selectedText(), QString::fromUtf8(c.typed));
      EXPECT_EQ(Ao(addr::k3928, block, c.ch), 7u);
    } else {
      EXPECT_EQ(Ao(addr::k3928, block, c.ch), c.code);
      EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置%1通道%2成功").arg(c.ch).arg(c.powerOn ? "上电值" : "安全值")});
      ASSERT_TRUE(kiv::test::click(page, c.powerOn ? ids::kGetPowerOn[c.ch] : ids::kGetSafe[c.ch]));
      EXPECT_EQ(Text(page, c.powerOn ? ids::kPowerOnShown[c.ch] : ids::kSafeShown[c.ch]),
                kiv::ao::Fixed3(float(ValueOf3928(*Range3928(uint32_t(page->RangeCode(c.ch))), c.code))));
    }
  }
}

TEST_F(OutputPages, ARangeChangeShowsTheOutputUnderTheNewRangeAndARefusalPutsItBack) {
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  SetValue(addr::k3928, bAoValue, 1, 2457);
  ASSERT_TRUE(kiv::test::type(page, ids::kPowerOnSet[1], "5"));
  SentFrames();
  ASSERT_TRUE(kiv::test::choose(page, ids::kRange[1], 2));  // 0~20 -> 4~20 mA
  EXPECT_EQ(Ao(addr::k3928, bAoRange, 1), 12u);
  EXPECT_EQ(Text(page, ids::kValue[1]), "4.000");
  EXPECT_EQ(Writes(), 2);  // the range, then the output written back as shown
  EXPECT_EQ(Ao(addr::k3928, bAoValue, 1), 2457u);
  EXPECT_EQ(Text(page, ids::kPowerOnSet[1]), "");
  EXPECT_EQ(Text(page, ids::kLabels[1][0]), "4mA");

  FailWrites(addr::k3928, BlockRegister(bAoRange, 1), 2);
  ClearLog();
  ASSERT_TRUE(kiv::test::choose(page, ids::kRange[1], 0));
  EXPECT_EQ(LogTexts(), QStringList{"设置输出模式失败"});
  EXPECT_EQ(kiv::comboItem(page, ids::kRange[1])->currentIndex(), 2);
  EXPECT_EQ(page->RangeCode(1), 12);
}

// After a range change the stored values are read again: one whose read is refused is not read
// (its old text was a value by the old range), and the other is still asked and shown.
TEST_F(OutputPages, ARangeChangeWhosePowerOnReadIsRefusedLeavesItNotRead) {
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, ids::kGetPowerOn[1]));
  ASSERT_TRUE(kiv::test::click(page, ids::kGetSafe[1]));
  ASSERT_FALSE(Text(page, ids::kPowerOnShown[1]).isEmpty());
  ClearLog();
  FailReads(addr::k3928, BlockRegister(bAoPowerOn, 1), 2);
  ASSERT_TRUE(kiv::test::choose(page, ids::kRange[1], 2));  // 0~20 -> 4~20 mA
  EXPECT_EQ(LogTexts(), QStringList{"获取1通道上电值失败"});
  EXPECT_EQ(Text(page, ids::kPowerOnShown[1]), "");
  EXPECT_FALSE(Text(page, ids::kSafeShown[1]).isEmpty()) << "read after the refused one, by the new range";
}

TEST_F(OutputPages, TheSafeTimeIsWrittenAsTypedInsideOneRegister) {
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  for (const char* typed : {"70000", "abc", "-1"}) {
    SCOPED_TRACE(typed);
    m_boxes.clear();
    SetScalar(addr::k3928, sSafeTime, 99);
    ASSERT_TRUE(kiv::test::type(page, ids::kSafeTime, QString::fromUtf8(typed)));
    ASSERT_TRUE(kiv::test::click(page, ids::kSetSafeTime));
    EXPECT_EQ(m_boxes.messages(), QStringList{kiv::StoredRangeText(kiv::kOneRegister)});
    EXPECT_EQ(Scalar(addr::k3928, sSafeTime), 99u);
  }
  ASSERT_TRUE(kiv::test::type(page, ids::kSafeTime, "3"));
  ASSERT_TRUE(kiv::test::click(page, ids::kSetSafeTime));
  EXPECT_EQ(Scalar(addr::k3928, sSafeTime), 3u);
  EXPECT_EQ(LogTexts(), QStringList{"设置设备安全时间成功"});
  // Refused: the edit shows the time the module holds again.
  ClearLog();
  WithModule(addr::k3928, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = true; });
  ASSERT_TRUE(kiv::test::type(page, ids::kSafeTime, "8"));
  ASSERT_TRUE(kiv::test::click(page, ids::kSetSafeTime));
  WithModule(addr::k3928, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = false; });
  EXPECT_EQ(LogTexts(), QStringList{"设置设备安全时间失败"});
  EXPECT_EQ(Text(page, ids::kSafeTime), "3");
  EXPECT_EQ(Scalar(addr::k3928, sSafeTime), 3u);
}

TEST_F(OutputPages, EnablesAreReadBackAndInputsLightTheirLamps) {
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, ids::kSafeEnable[3]));  // was on: off
  EXPECT_EQ(Ao(addr::k3928, bDoSafeEnable, 3), 0u);
  EXPECT_EQ(kiv::isChecked(page, ids::kSafeEnable[3]), kiv::BST_UNCHECKED);

  page->KillTimer(k3928InputTimer);
  for (int ch = 0; ch < 4; ++ch) SetValue(addr::k3928, bDiState, ch, ch == 1 ? 1 : 0);
  page->OnTimer(k3928InputTimer);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->InputsPending(); }));
  auto lamp = [&](int ch) { return kiv::itemAs<kiv::StatePicture>(page, ids::kLamp[ch])->state(); };
  EXPECT_EQ(lamp(1), kiv::PictureState::On);
  EXPECT_EQ(lamp(0), kiv::PictureState::Off);

  // A failed read shows the unknown lamps, not the states before; the run of failures is one row.
  ClearLog();
  SetSilent(addr::k3928, true);
  for (int round = 0; round < 2; ++round) {
    page->OnTimer(k3928InputTimer);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->InputsPending(); }));
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(lamp(ch), kiv::PictureState::Unknown) << ch;
  }
  EXPECT_EQ(LogCount("获取DI状态失败"), 1);
  SetSilent(addr::k3928, false);
  page->OnTimer(k3928InputTimer);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->InputsPending(); }));
  EXPECT_EQ(lamp(1), kiv::PictureState::On);
}

// An enable the module took whose read-back then fails: a refused click after it puts the box back
// on the state the module took, not on the one read before.
TEST_F(OutputPages, ARefusedEnableAfterAnAcceptedOneGoesBackToTheStateTaken) {
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(kiv::isChecked(page, ids::kSafeEnable[3]), kiv::BST_CHECKED);
  FailReads(addr::k3928, BlockRegister(bDoSafeEnable, 0), 2 * 32);
  ClearLog();
  ASSERT_TRUE(kiv::test::click(page, ids::kSafeEnable[3]));  // on: off, taken
  EXPECT_EQ(Ao(addr::k3928, bDoSafeEnable, 3), 0u);
  EXPECT_EQ(LogTexts(), QStringList{"读取紧急输出使能状态失败"});
  WithModule(addr::k3928, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = true; });
  ASSERT_TRUE(kiv::test::click(page, ids::kSafeEnable[3]));  // off: on, refused
  WithModule(addr::k3928, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = false; });
  EXPECT_EQ(Ao(addr::k3928, bDoSafeEnable, 3), 0u);
  EXPECT_EQ(kiv::isChecked(page, ids::kSafeEnable[3]), kiv::BST_UNCHECKED);
  EXPECT_EQ(LogCount("设置使能功能失败"), 1);
}

// The read-back rounds: a channel a round could not read shows no read-back (not the last one),
// the run of failed rounds is one row, and the read-back returns with the module.
TEST_F(OutputPages, TheAoDiReadBackOfASilentModuleShowsNothingWithOneRow) {
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  page->KillTimer(k3928ReadBackTimer);
  SetValue(addr::k3928, bAoValue, 1, 4095);  // 0~20 mA
  auto round = [&] {
    page->OnTimer(k3928ReadBackTimer);
    return kiv::test::waitUntil([&] { return !page->ReadBackPending(); });
  };
  ASSERT_TRUE(round());
  ASSERT_EQ(Text(page, ids::kReadBack[1]), "20.000");
  ClearLog();
  SetSilent(addr::k3928, true);
  ASSERT_TRUE(round());
  ASSERT_TRUE(round());
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Text(page, ids::kReadBack[ch]), "") << ch;
  EXPECT_EQ(LogTexts(), QStringList{"获取0通道输出值失败"});
  SetSilent(addr::k3928, false);
  ASSERT_TRUE(round());
  EXPECT_EQ(Text(page, ids::kReadBack[1]), "20.000");
}

// One channel's read-back refused: the round still reads the channels after it, which show their
// outputs; the refused one shows none, one row.
TEST_F(OutputPages, AoDiReadBackRefusedOnOneChannelStillReadsTheOthers) {
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  page->KillTimer(k3928ReadBackTimer);
  ClearLog();
  FailReads(addr::k3928, BlockRegister(bAoValue, 1), 2);
  page->OnTimer(k3928ReadBackTimer);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->ReadBackPending(); }));
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Text(page, ids::kReadBack[ch]).isEmpty(), ch == 1) << ch;
  EXPECT_EQ(LogTexts(), QStringList{"获取1通道输出值失败"});
}

// A power-on or safe value the module took is its stored value now: the "原始值" edit shows it.
TEST_F(OutputPages, AoDiStoredValueTakenShowsAsTheModulesValue) {
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  for (const bool powerOn : {true, false}) {
    SCOPED_TRACE(powerOn);
    const int shown = powerOn ? ids::kPowerOnShown[2] : ids::kSafeShown[2];
    const QString taken = kiv::ao::Fixed3(float(ValueOf3928(*Range3928(12), 3275)));
    ASSERT_NE(Text(page, shown), taken);
    ASSERT_TRUE(kiv::test::type(page, powerOn ? ids::kPowerOnSet[2] : ids::kSafeSet[2], "12"));  // 4~20 mA
    ASSERT_TRUE(kiv::test::click(page, powerOn ? ids::kSetPowerOn[2] : ids::kSetSafe[2]));
    EXPECT_EQ(Ao(addr::k3928, powerOn ? bAoPowerOn : bAoSafe, 2), 3275u);
    EXPECT_EQ(Text(page, shown), taken);
  }
}

TEST_F(OutputPages, ClosingTheAoDiPageSwitchesTheWatchdogOff) {
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  SetScalar(addr::k3928, sWdgEnable, 1);
  ClosePage(page);
  EXPECT_EQ(Scalar(addr::k3928, sWdgEnable), 0u);
}

}  // namespace
}  // namespace aotest

/*
 * Drives the eight-channel alarm pages against simulated modules and checks what a user would see
 * and what the module ends up holding. Most tests set blocks and scalars in the module first and
 * then open the page, because its start-up read is what brings them in. They click the page's
 * items, or call a handler directly, and compare item texts, lamps, log rows and boxes with the
 * values in the module. Refuse, SetSilent and the fault hooks make the module fail in between, and
 * a fault stays in force until the test lifts it.
 */
#include "core/DataUnit.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"
#include "tests/pages/eight_channel_in/EightChannelInFixture.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/ReplyFaults.h"

#include <QComboBox>
#include <QTemporaryDir>

using namespace eightin;
using namespace qmrmap;
using kiv::PictureState;

namespace {

// Works on the model row alone, without a page. The ends of the code span must give the range's
// limits: 65535 in range 117 reads 1500.0 and 0 in range 121 reads -1500.0. The decimals are
// checked as well, one for the QMR-3874A1, two for the A2 and A3, three for the A4.
TEST(EightChannelConversion, CodeToCurrentByMemberAndRange) {
  struct Case {
    const Member* member;
    int32_t range;
    int32_t code;
    const char* text;
  };
  using namespace kiv::eight_channel_in;
  const Case cases[] = {
      {&kMembers[0], 117, 65535, "1500.0"}, {&kMembers[0], 121, 0, "-1500.0"},
      {&kMembers[0], 120, 65535, "0.0"},    {&kMembers[1], 123, 32768, "0.01"},
      {&kMembers[2], 124, 0, "-200.00"},    {&kMembers[3], 134, 65535, "10.000"},
      {&kMembers[3], 133, 0, "-10.000"},    {&kMembers[3], 117, 100, ""},  // another member's range: no value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.member->model << " range " << c.range << " code " << c.code);
    // A new empty text for each case, so the result of the case before cannot pass for this one.
    QString text;
    CAlarmAIPage::CodeToCurrent(*c.member->row, c.member->code, c.range, c.code, text);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
  }
}

TEST_F(EightChannelIn, ASilentModuleLogsTwelveFailuresAndLeavesChannelsOffWithGreyLamps) {
  SetSilent(kA1.address, true);
  CAlarmAIPage* p = Open(kA1);
  const QStringList logged = LogTexts();
  // The opening and closing rows frame the failures: 14 rows less these two leave twelve, at
  // indexes 1 to 12.
  ASSERT_EQ(logged.size(), 14) << logged.join('|').toStdString();
  EXPECT_EQ(logged.first(), "进行界面参数初始化......");
  EXPECT_EQ(logged[1], "获取安全通信时间失败");
  EXPECT_EQ(logged[12], "获取AI平均值下限报警模式失败");
  EXPECT_EQ(logged.last(), "结束界面初始化......");
  // The same state a page has after opening on a module that answers, so failed reads alone do not
  // change what the page allows.
  EXPECT_EQ(p->ControlState(), 1);
  EXPECT_EQ(Text(p, ids::kSafeTime), "") << "not read: no time (0 would mean disabled)";
  const auto& id = *p->ModelRow().ids;
  const auto& a = kiv::history_ai::kEightChannelAlarmIds;
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::isChecked(p, id.enable[size_t(ch)]), kiv::BST_INDETERMINATE);
    // -1 is no selection. Index 0 would show the first range as if the module had reported it.
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, id.range[size_t(ch)])), -1);
    EXPECT_EQ(Text(p, id.unit[size_t(ch)]), "");
    EXPECT_EQ(Lamp(p, a.hiLamp[size_t(ch)]), PictureState::Unknown);
    EXPECT_EQ(Lamp(p, a.loLamp[size_t(ch)]), PictureState::Unknown);
  }
  EXPECT_EQ(Lamp(p, aid::kAvgHiLamp), PictureState::Unknown);
  EXPECT_EQ(Text(p, aid::kAvgUnit), "");
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(kiv::isChecked(p, a.avgEnable[size_t(ch)]), kiv::BST_INDETERMINATE) << ch;
  // The averaging write carries every channel's flag: the others are read from the module first.
  SetSilent(kA1.address, false);
  // These values change in the module only, and the page still holds nothing it has read. Channel
  // 5 is the one to watch: a write for channel 3 built from the page's own unknown flags would
  // clear it.
  for (int ch = 0; ch < 8; ++ch) SetValue(kA1.address, bAiEnable, ch, 1);
  SetValue(kA1.address, bAiAvgEnable, 5, 1);
  ASSERT_TRUE(kiv::test::click(p, a.avgEnable[3]));
  EXPECT_EQ(Value(kA1.address, bAiAvgEnable, 5), 1u) << "not written back as 0";
  EXPECT_EQ(kiv::isChecked(p, a.avgEnable[5]), kiv::BST_CHECKED);
  // Channel 0 was unknown before and is now plainly unchecked, which shows that the click brought
  // in the flags of the other channels too.
  EXPECT_EQ(kiv::isChecked(p, a.avgEnable[0]), kiv::BST_UNCHECKED);
}

// A file of settings the module did not give would be imported as if it had: it is not written.
TEST_F(EightChannelIn, AnExportOfSettingsTheModuleDidNotGiveWritesNoFile) {
  // Silent before the page opens, so not one of its settings is ever read.
  SetSilent(kA1.address, true);
  CAlarmAIPage* p = Open(kA1);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("QMR-3874A1.ini"));
  ClearLog();
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(p, aid::kExport));
  EXPECT_EQ(LogCount(QStringLiteral("导出配置文件成功")), 0);
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导出配置文件失败"));
  EXPECT_FALSE(QFile::exists(path));
  // The module answering again: its alarm settings are read for the file, but the enables and
  // ranges the page never had keep it unwritten.
  SetSilent(kA1.address, false);
  // The path is given anew before each export. The missing file is then the page's decision and
  // not the result of an unanswered file box.
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(p, aid::kExport));
  EXPECT_FALSE(QFile::exists(path));
}

// The export reads the alarm settings again: one read before keeps its value when its re-read is
// refused (with the refusal's row) and goes into the file as the page holds it.
TEST_F(EightChannelIn, AnExportAfterARefusedReReadWritesTheSettingsThePageHolds) {
  // Values other than all zeros, so that modes kept from the first read can be told from modes
  // reset to a default.
  SetBlock(kA1.address, bAiAlmModeHi, {2, 0, 0, 0, 0, 0, 0, 1});
  CAlarmAIPage* p = Open(kA1);
  QTemporaryDir dir;
  m_boxes.answerPath(dir.filePath(QStringLiteral("first.ini")));
  // The first export has to succeed: it proves that the page holds every setting before one of the
  // reads starts to fail.
  ASSERT_TRUE(kiv::test::click(p, aid::kExport));
  ASSERT_EQ(LogCount(QStringLiteral("导出配置文件成功")), 1);
  WithModule(kA1.address, [](sim::SimModule& m, sim::CallModule&) {
    // Function 3 reads registers. Only a read at the start of the upper alarm modes is refused,
    // and the other settings are read again as usual.
    m.faults.refuseFunction = 3;
    m.faults.refuseRegister = qmrmap::blockAddr(bAiAlmModeHi, 0);
  });
  // Clears the row of the first export, so the counts of 1 below belong to the second one.
  ClearLog();
  const QString path = dir.filePath(QStringLiteral("again.ini"));
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(p, aid::kExport));
  EXPECT_EQ(LogCount(QStringLiteral("获取AI上限报警模式失败")), 1);
  EXPECT_EQ(LogCount(QStringLiteral("导出配置文件成功")), 1);
  EXPECT_EQ(p->m_HiAlarmMode, kiv::ReadOf(std::vector<int32_t>{2, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(QFile::exists(path));
  WithModule(kA1.address, [](sim::SimModule& m, sim::CallModule&) { m.faults.refuseFunction = m.faults.refuseRegister = 0; });
}

TEST_F(EightChannelIn, EachMemberOpensWithItsRangesAndItsAlarmSettingsDialog) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model);
    CAlarmAIPage* p = Open(m);
    ASSERT_NE(p, nullptr);
    const auto* combo = kiv::comboItem(p, p->ModelRow().ids->range[0]);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 0);
    // The combo carries the range code as item data, so index 0 must stand for the member's
    // range0, for example 117 for the QMR-3874A1. The index itself is never a range code.
    EXPECT_EQ(combo->currentData().toInt(), m.range0);
    EXPECT_EQ(Text(p, p->ModelRow().ids->unit[7]), m.row->avgUnit);
    EXPECT_TRUE(kiv::isItemEnabled(p, ids::kStart));
    EXPECT_TRUE(kiv::isItemEnabled(p, aid::kAlarmSettings));
    ASSERT_NE(p->AlarmDialog(), nullptr);
    // The dialog exists as soon as the page is open, but it stays hidden until the alarm-settings
    // button is clicked.
    EXPECT_FALSE(p->AlarmDialog()->isVisible());
  }
}

// The register-based QMR-3874 is not part of kMembers, so it is added by hand to have its lamps
// checked with the others.
TEST_F(EightChannelIn, EveryMembersLampsShowRedGreenAndGreyAsPictures) {
  std::vector<const Member*> members;
  for (const Member& m : kMembers) members.push_back(&m);
  members.push_back(&kRegisters);
  for (const Member* m : members) {
    SCOPED_TRACE(m->model);
    ExpectLampPictures(m->code, m->address);
  }
}

TEST_F(EightChannelIn, AlarmLampsFollowModeEnableAndStateAndAClearShowsGreenOrGrey) {
  // Channel: 0 on and raised, 1 on and quiet, 2 off (mode 0) but raised, 3 on but the channel disabled.
  SetBlock(kA1.address, bAiAlmModeHi, {1, 1, 0, 1, 0, 0, 0, 0});
  SetBlock(kA1.address, bAiAlmStatHi, {1, 0, 1, 1, 0, 0, 0, 0});
  SetBlock(kA1.address, bAiEnable, {1, 1, 1, 0, 1, 1, 1, 1});
  CAlarmAIPage* p = Open(kA1);
  const auto& hi = kiv::history_ai::kEightChannelAlarmIds.hiLamp;
  const auto& clear = kiv::history_ai::kEightChannelAlarmIds.clearHi;
  // Traced by channel: 0 has mode 1, state 1 and is enabled, so On; 1 has state 0, so Off; 2 has
  // state 1 but mode 0, so Unknown; 3 has mode 1 and state 1 but is disabled, so Unknown.
  const PictureState shown[] = {PictureState::On, PictureState::Off, PictureState::Unknown, PictureState::Unknown};
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Lamp(p, hi[size_t(ch)]), shown[ch]) << ch;
  // A clear: green when the alarm is on (the enable is not asked), grey when it is off.
  const PictureState cleared[] = {PictureState::Off, PictureState::Off, PictureState::Unknown, PictureState::Off};
  for (int ch = 0; ch < 4; ++ch) {
    ASSERT_TRUE(kiv::test::click(p, clear[size_t(ch)]));
    EXPECT_EQ(Lamp(p, hi[size_t(ch)]), cleared[ch]) << ch;
    // The state goes to 0 in the module for channel 2 as well: a clear is sent even where the
    // alarm is off and the lamp stays grey.
    EXPECT_EQ(Value(kA1.address, bAiAlmStatHi, ch), 0u) << ch;
  }
  // A refused clear says so in a box and leaves the lamp.
  SetValue(kA1.address, bAiAlmStatHi, 0, 1);
  p->OnAlarmEnables(true, std::vector<int32_t>{1, 1, 0, 1, 0, 0, 0, 0});
  Refuse(kA1.address, true);
  ASSERT_TRUE(kiv::test::click(p, clear[0]));
  EXPECT_EQ(m_boxes.messages(), QStringList{"清除设备AI上限报警状态失败"});
  EXPECT_EQ(Value(kA1.address, bAiAlmStatHi, 0), 1u);
}

TEST_F(EightChannelIn, AveragingTakesOnlyEnabledChannelsOfOneRange) {
  SetBlock(kA1.address, bAiEnable, {1, 0, 1, 1, 1, 1, 1, 1});
  SetBlock(kA1.address, bAiRange, {117, 117, 121, 117, 117, 117, 117, 117});
  CAlarmAIPage* p = Open(kA1);
  const auto& avg = kiv::history_ai::kEightChannelAlarmIds.avgEnable;
  struct Case {
    int ch;
    bool kept;
    const char* log;
  };
  // The cases run on one page and build on each other, so their order counts. Channel 1 is
  // disabled and turned down. Channel 0 is taken and sets the range to 117. Channel 2 is enabled
  // but on 121, so it clashes with channel 0, and before channel 0 it would have had nothing to
  // clash with. Channel 3 is on 117 and joins.
  const Case cases[] = {{1, false, "请设置通道AI使能状态"}, {0, true, nullptr}, {2, false, "请设置统一量程"}, {3, true, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    ClearLog();
    ASSERT_TRUE(kiv::test::click(p, avg[size_t(c.ch)]));
    EXPECT_EQ(Checked(p, avg[size_t(c.ch)]), c.kept);
    EXPECT_EQ(LogTexts(), c.log ? QStringList{QString::fromUtf8(c.log)} : QStringList{});
    // A channel that is turned down must not reach the module either; unchecking the box alone
    // would leave the two apart.
    EXPECT_EQ(Value(kA1.address, bAiAvgEnable, c.ch), c.kept ? 1u : 0u);
  }
  EXPECT_EQ(Text(p, aid::kAvgRange), "0 ～ 1500mA");
  EXPECT_EQ(Text(p, aid::kAvgUnit), "mA");
  // The copy-down over a disabled channel is refused by the module: its own row, then the hints
  // (any channel's enable counts).
  kiv::test::click(p, avg[0]);
  ClearLog();
  Refuse(kA1.address, true);
  ASSERT_TRUE(kiv::test::click(p, aid::kAvgEnableCopy));
  // The whole list is compared, so the order of the three rows counts and a further row fails the
  // test.
  EXPECT_EQ(LogTexts(), (QStringList{"设置通道AI平均使能状态失败", "请设置通道AI使能状态", "请设置统一量程"}));
  Refuse(kA1.address, false);
}

// The enable copy-down that turns every channel on shows the member's unit on an average.
TEST_F(EightChannelIn, AnEnableCopyDownThatTurnsEveryChannelOnShowsTheAveragesUnitAndARefusedOneReadsTheAveraging) {
  SetBlock(kA1.address, bAiEnable, {0, 0, 0, 0, 0, 0, 0, 0});
  // Channel 0 is averaged but disabled, like all the others, so the average starts without a unit.
  SetBlock(kA1.address, bAiAvgEnable, {1, 0, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kA1);
  EXPECT_EQ(Text(p, aid::kAvgUnit), "");
  const int first = kiv::history_ai::kEightChannelIds.enable[0];
  ASSERT_TRUE(kiv::test::click(p, first));
  // Blanks the unit after AI0 was turned on, so the mA checked below can only come from the
  // copy-down.
  kiv::setItemText(p, aid::kAvgUnit, QString());
  ASSERT_TRUE(kiv::test::click(p, kiv::history_ai::ids::kEnableCopy));
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Value(kA1.address, bAiEnable, ch), 1u) << ch;
  EXPECT_EQ(Text(p, aid::kAvgUnit), "mA");
  // Refused: the averaging flags are read back all the same (on a module refusing everything the
  // read fails too, which its row shows).
  ClearLog();
  Refuse(kA1.address, true);
  ASSERT_TRUE(kiv::test::click(p, kiv::history_ai::ids::kEnableCopy));
  Refuse(kA1.address, false);
  // Two rows in this order: the refused write first, then the failed read of the averaging flags,
  // which is tried although the write did not go through.
  EXPECT_EQ(LogTexts(), (QStringList{"AI0~AI7修改使能状态失败", "读取通道AI平均使能状态失败"}));
}

TEST_F(EightChannelIn, ARangeCopyDownResetsDisplayFormatsAndARefusedOneKeepsTheAverageRange) {
  CAlarmAIPage* p = Open(kA1);
  const auto& id = *p->ModelRow().ids;
  // Format 2 is the custom display. It is given to channel 3 alone, with a unit no range of this
  // member has, so a leftover is easy to see.
  SChannelFormat custom{.nFormat = 2, .nChannel = 3, .strUnit = QStringLiteral("kPa"), .dMax = 100, .dMin = 0};
  p->OnFormatChanged(&custom, 0);
  // One channel's range: its custom format stays.
  ASSERT_TRUE(kiv::test::choose(p, id.range[3], 2));
  EXPECT_EQ(Value(kA1.address, bAiRange, 3), 121u);
  EXPECT_EQ(p->m_nShowTypes[3], 2);
  EXPECT_EQ(Text(p, id.unit[3]), "kPa");
  // Channel 0 is the only one averaged and is still on 117, so the average's range is 0 to 1500 mA
  // although channel 3 has moved to 121.
  ASSERT_TRUE(kiv::test::click(p, kiv::history_ai::kEightChannelAlarmIds.avgEnable[0]));
  EXPECT_EQ(Text(p, aid::kAvgRange), "0 ～ 1500mA");
  // The copy-down: every channel back to engineering display in the new range.
  ASSERT_TRUE(kiv::test::choose(p, id.range[0], 1));
  ASSERT_TRUE(kiv::test::click(p, ids::kRangeCopy));
  for (int ch = 0; ch < 8; ++ch) {
    EXPECT_EQ(Value(kA1.address, bAiRange, ch), 120u) << ch;
    // Type 0 is the engineering display. Unlike the change of a single channel above, the
    // copy-down drops the custom format, which brings channel 3's unit back to mA.
    EXPECT_EQ(p->m_nShowTypes[size_t(ch)], 0) << ch;
  }
  EXPECT_EQ(Text(p, id.unit[3]), "mA");
  EXPECT_EQ(Text(p, aid::kAvgRange), "-1500 ～ 0mA");
  // Refused: the combos and the average's range stay as the module has them.
  Refuse(kA1.address, true);
  ASSERT_TRUE(kiv::test::choose(p, id.range[0], 2));
  ASSERT_TRUE(kiv::test::click(p, ids::kRangeCopy));
  EXPECT_EQ(Text(p, aid::kAvgRange), "-1500 ～ 0mA");
  EXPECT_EQ(p->m_AvgRangeCode, kiv::ReadOf(int32_t(120)));
  // Counts the copy-down's own row: the refused choice of a single range does not write this text.
  EXPECT_EQ(LogCount(QStringLiteral("AI0~AI7修改AI量程失败")), 1);
}

// The average's range and unit follow what the module averages: an averaged channel moved to
// another range leaves it none; a refused move leaves it as it was.
TEST_F(EightChannelIn, AnAveragedChannelOnAnotherRangeLeavesTheAverageNoRange) {
  // Channels 0 and 1 are both averaged and both on 117 at first, which gives the average one range
  // to show.
  SetBlock(kA1.address, bAiAvgEnable, {1, 1, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kA1);
  const auto& id = *p->ModelRow().ids;
  ASSERT_EQ(Text(p, aid::kAvgRange), "0 ～ 1500mA");
  ASSERT_EQ(Text(p, aid::kAvgUnit), "mA");
  struct Case {
    bool refused;
    const char* range;
    const char* unit;
  };
  // The refused move has to come first, as the accepted one changes the starting point. Once
  // channel 1 is on 120 and channel 0 still on 117, no single range fits both and the range and
  // unit go blank.
  const Case cases[] = {{true, "0 ～ 1500mA", "mA"}, {false, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    Refuse(kA1.address, c.refused);
    ASSERT_TRUE(kiv::test::choose(p, id.range[1], 1));
    Refuse(kA1.address, false);
    EXPECT_EQ(Text(p, aid::kAvgRange), c.range);
    EXPECT_EQ(Text(p, aid::kAvgUnit), c.unit);
  }
  EXPECT_EQ(Value(kA1.address, bAiAvgEnable, 1), 1u) << "the module still averages both";
}

TEST_F(EightChannelIn, EnablingAChannelInCustomDisplayGivesItItsRangesUnitAndLimits) {
  CAlarmAIPage* p = Open(kA1);
  const auto& id = *p->ModelRow().ids;
  // Calls the page's format handler directly for one channel, with limits 0 to 100 that differ
  // from those of the range.
  const auto custom = [&](int ch) {
    SChannelFormat f{.nFormat = 2, .nChannel = ch, .strUnit = QStringLiteral("kPa"), .dMax = 100, .dMin = 0};
    p->OnFormatChanged(&f, 0);
  };
  // One channel: off, then on again; its type stays custom, the unit and limits are the range's.
  custom(3);
  // Channels start enabled, so the first click turns channel 3 off and the second turns it on.
  // Only the second is expected to bring back the range's unit and limits.
  ASSERT_TRUE(kiv::test::click(p, id.enable[3]));
  ASSERT_EQ(Value(kA1.address, bAiEnable, 3), 0u);
  ASSERT_TRUE(kiv::test::click(p, id.enable[3]));
  EXPECT_EQ(Value(kA1.address, bAiEnable, 3), 1u);
  EXPECT_EQ(p->m_nShowTypes[3], 2);
  EXPECT_EQ(Text(p, id.unit[3]), "mA");
  // 100 is the upper limit of the custom format, so another value shows that the limit was
  // replaced together with the unit.
  EXPECT_NE(p->m_fMax[3], 100.f);
  // The copy-down with AI0 on does the same for every custom channel.
  custom(5);
  // AI0 is on at this point, so the copy-down enables every channel, including channel 5, which
  // was on already and still gets its unit and limits back.
  ASSERT_TRUE(kiv::test::click(p, kiv::history_ai::ids::kEnableCopy));
  EXPECT_EQ(p->m_nShowTypes[5], 2);
  EXPECT_EQ(Text(p, id.unit[5]), "mA");
  EXPECT_NE(p->m_fMax[5], 100.f);
}

TEST_F(EightChannelIn, RestoringTheDefaultDisplayGivesTheAverageTheMembersUnit) {
  CAlarmAIPage* p = Open(kA1);
  ASSERT_TRUE(kiv::test::click(p, kiv::history_ai::kEightChannelAlarmIds.avgEnable[0]));
  // Channels are numbered 0 to 7, and 8 stands for all of them, the average included.
  SChannelFormat all{.nFormat = 2, .nChannel = 8, .strUnit = QStringLiteral("kPa"), .dMax = 10, .dMin = 0};
  kiv::sendMessage(p, WM_FORMAT_CHANGED, reinterpret_cast<WPARAM>(&all), 0);
  // Checked first, so the mA after the restore is a real change and not a unit that never left.
  ASSERT_EQ(Text(p, aid::kAvgUnit), "kPa");
  ASSERT_TRUE(kiv::test::click(p, kiv::history_ai::ids::kRestore));
  EXPECT_EQ(Text(p, aid::kAvgUnit), "mA");
  EXPECT_EQ(Text(p, p->ModelRow().ids->unit[0]), "mA");
}

TEST_F(EightChannelIn, AFormatForAllChannelsIsTheAveragesToo) {
  CAlarmAIPage* p = Open(kA1);
  const auto& id = *p->ModelRow().ids;
  struct Case {
    int format;
    const char* unit;
    const char* avgUnit;
  };
  // Custom shows its own unit, format 1 shows none, and 0 shows the range's. Ending on 0 puts the
  // channels back in the engineering display for the second pass.
  const Case cases[] = {{2, "kPa", "kPa"}, {1, "", ""}, {0, "mA", "mA"}};
  // An average of nothing has no unit in any format.
  for (bool averaged : {true, false}) {
    if (averaged) {
      ASSERT_TRUE(kiv::test::click(p, kiv::history_ai::kEightChannelAlarmIds.avgEnable[0]));
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "averaged " << averaged << " format " << c.format);
      SChannelFormat all{.nFormat = c.format, .nChannel = 8, .strUnit = QStringLiteral("kPa"), .dMax = 10, .dMin = 0};
      kiv::sendMessage(p, WM_FORMAT_CHANGED, reinterpret_cast<WPARAM>(&all), 0);
      for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Text(p, id.unit[size_t(ch)]), c.unit) << ch;
      EXPECT_EQ(Text(p, aid::kAvgUnit), averaged ? c.avgUnit : "");
    }
    if (averaged) {
      // Takes channel 0 out again, so the second pass runs with nothing averaged and expects an
      // empty unit in all three formats.
      ASSERT_TRUE(kiv::test::click(p, kiv::history_ai::kEightChannelAlarmIds.avgEnable[0]));  // off
    }
  }
}

TEST_F(EightChannelIn, ValuesAndHistoryMaximaOfEnabledChannelsMakeTheRowsAndAFailedReadNone) {
  SetBlock(kA1.address, bAiEnable, {1, 0, 1, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kA1);
  p->show();
  // One click clears every read option; the next two turn on just the values and the maxima, which
  // decide the columns of the file.
  ASSERT_TRUE(kiv::test::click(p, ids::kReadAll));  // all off
  ASSERT_TRUE(kiv::test::click(p, ids::kReadValues));
  ASSERT_TRUE(kiv::test::click(p, ids::kReadHistMax));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("rows.csv"));
  Record(p, path);
  StartAndTake(p, 3);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 3; }));
  QStringList lines = kiv::test::RecordedLines(path);
  // Channels 0 and 2 are the enabled ones, so the header has the time, two values and two maxima.
  // The lines below it carry five commas, one for each of these columns.
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0(mA)", "AI2(mA)", "HisMax0", "HisMax2"}));
  for (int i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].count(QLatin1Char(',')), 5) << lines[i].toStdString();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !Text(p, p->ModelRow().ids->value[0]).isEmpty(); }));
  // Channel 1 is disabled: it has no column in the file and its value on the page stays empty.
  EXPECT_EQ(Text(p, p->ModelRow().ids->value[1]), "");
  // No answer: the cycles go on and are logged, but no row is added.
  Refuse(kA1.address, true);
  const int before = p->RowsTaken();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("获取AI采集值失败")) > 0; }));
  // Counted only after the first failure is logged, so a reading under way when the refusal began
  // can no longer add a line to the file.
  const int written = int(kiv::test::RecordedLines(path).size());
  // RowsTaken goes on counting cycles without an answer. Three more of them give a wrongly added
  // row the time to appear.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->RowsTaken() >= before + 3; }));
  EXPECT_EQ(int(kiv::test::RecordedLines(path).size()), written);
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
}

TEST_F(EightChannelIn, WithEveryReadOptionClearTheCyclesSendNothing) {
  CAlarmAIPage* p = Open(kA1);
  ASSERT_TRUE(kiv::test::click(p, ids::kReadAll));
  for (int box : {ids::kReadValues, ids::kReadHistMax, ids::kReadHistMin, aid::kReadAvg, aid::kReadHiAlarm, aid::kReadLoAlarm})
    EXPECT_FALSE(Checked(p, box)) << box;
  // Reading the sent frames also empties the list. This call throws away those of the start-up
  // read, so the check after the cycles sees only what the cycles sent.
  SentFrames();
  // The cycles are still counted although nothing is read, otherwise this wait would never end.
  StartAndTake(p, 3);
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
  EXPECT_TRUE(SentFrames().empty());
  // Stopped: the resets and clears stay usable.
  EXPECT_EQ(p->ControlState(), 3);
  for (int on : {p->ModelRow().ids->resetMax[0], aid::kResetAvgMax, aid::kClearAvgHi, ids::kStart})
    EXPECT_TRUE(kiv::isItemEnabled(p, on)) << on;
}

TEST_F(EightChannelIn, AnAverageResetSkipsTheNextHistoryDisplayOnce) {
  CAlarmAIPage* p = Open(kA1);
  const int edit = p->ModelRow().ids->histMax[0];
  // All channels at code 65535, which reads 1500.0 in range 117, the one the page opens in.
  const std::vector<int32_t> full(8, 65535);
  ASSERT_TRUE(kiv::test::click(p, aid::kResetAvgMax));
  EXPECT_EQ(Text(p, aid::kAvgHistMax), "");
  // The display handler is called directly in place of a reading. The first call is swallowed by
  // the skip that the reset left behind, and the second shows its values.
  p->OnShowHistMax(full);
  EXPECT_EQ(Text(p, edit), "");
  p->OnShowHistMax(full);
  EXPECT_EQ(Text(p, edit), "1500.0");
  // A refused reset sets no skip.
  Refuse(kA1.address, true);
  ClearLog();
  ASSERT_TRUE(kiv::test::click(p, aid::kResetAvgMin));
  EXPECT_EQ(LogTexts(), QStringList{"复位历史最小值平均值失败"});
  // Blanked, so the 1500.0 below has to come from the next call. With a skip left by the refused
  // reset it would stay empty.
  kiv::setItemText(p, edit, QString());
  p->OnShowHistMax(full);
  EXPECT_EQ(Text(p, edit), "1500.0");
}

TEST_F(EightChannelIn, ASafeTimeOutsideTheRegisterIsRefusedWithItsRangeAndNothingWritten) {
  CAlarmAIPage* p = Open(kA1);
  // 99 is not among the inputs, so finding it again proves that nothing was written.
  SetScalar(kA1.address, sSafeTime, 99);
  struct Case {
    const char* text;
    uint32_t stored;
    bool box;
  };
  // The refused inputs come first, as they expect the 99 to be still there: 70000 is above 65535,
  // abc is no number, and the empty text is refused too and not taken as 0. A typed 0 is valid and
  // is stored.
  const Case cases[] = {{"70000", 99, true}, {"abc", 99, true}, {"", 99, true}, {"50", 50, false}, {"0", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_boxes.clear();
    kiv::setItemText(p, ids::kSafeTime, QString::fromUtf8(c.text));
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeTime));
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{"请输入0~65535范围内的整数"} : QStringList{});
    EXPECT_EQ(Scalar(kA1.address, sSafeTime), c.stored);
  }
}

// Stands in for the alarm-settings dialog: what the page gives it and how often it is shown.
class StandInAlarmDialog : public kiv::history_ai::IAlarmSettingsDialog {
 public:
  // Keeps a copy of what the page hands over, so the test can look at it after the click has
  // returned.
  void InitFromPage(const kiv::history_ai::SAlarmDialogInit& init) override { m_init = init; }
  void ShowDialog() override { ++m_shown; }
  kiv::history_ai::SAlarmDialogInit m_init;
  int m_shown = 0;
};

TEST_F(EightChannelIn, TheAlarmDialogIsGivenTheRangesAndAModeOfZeroTurnsItsLampGrey) {
  SetBlock(kA1.address, bAiAlmModeHi, {1, 1, 1, 1, 1, 1, 1, 1});
  SetBlock(kA1.address, bAiAlmModeLow, {1, 1, 1, 1, 1, 1, 1, 1});
  SetBlock(kA1.address, bAiRange, {117, 121, 117, 117, 117, 117, 117, 117});
  CAlarmAIPage* p = Open(kA1);
  StandInAlarmDialog dialog;
  // Put in place before the click, which then fills and shows this object and opens no window.
  p->SetAlarmDialog(&dialog);
  ASSERT_TRUE(kiv::test::click(p, aid::kAlarmSettings));
  EXPECT_EQ(dialog.m_shown, 1);
  // Channel 1 is the only one on another range: its code 121 must arrive together with that
  // range's lower limit, -1500, which the page looks up.
  EXPECT_EQ(dialog.m_init.ranges[1], kiv::ReadOf(int32_t(121)));
  EXPECT_FLOAT_EQ(dialog.m_init.min[1], -1500.0f);
  const auto& a = kiv::history_ai::kEightChannelAlarmIds;
  EXPECT_EQ(Lamp(p, a.hiLamp[2]), PictureState::Off);
  // Only channel 2 gets mode 0. Its neighbours keep 1, and channel 1's lamp is checked to stay
  // green, so the change touches one channel.
  const int32_t modes[8] = {1, 1, 0, 1, 1, 1, 1, 1};
  EXPECT_EQ(kiv::sendMessage(p, WM_HI_ALARM_ENABLES, 0, reinterpret_cast<LPARAM>(modes)), 1);
  EXPECT_EQ(Lamp(p, a.hiLamp[2]), PictureState::Unknown);
  EXPECT_EQ(Lamp(p, a.hiLamp[1]), PictureState::Off);
  EXPECT_EQ(kiv::sendMessage(p, WM_LO_ALARM_ENABLES, 0, reinterpret_cast<LPARAM>(modes)), 1);
  EXPECT_EQ(Lamp(p, a.loLamp[2]), PictureState::Unknown);
  kiv::sendMessage(p, WM_AVG_HI_ALARM_ENABLE, 0, 0);
  // The fallback of -1 tells a mode that was never read from one that is known to be 0.
  EXPECT_EQ(p->m_AvgHiAlarmMode.ValueOr(-1), 0);
  EXPECT_EQ(Lamp(p, aid::kAvgHiLamp), PictureState::Unknown);
  // The page holds a plain pointer to a local object and outlives it, as the fixture closes the
  // page later. The pointer must be taken back before the test returns.
  p->SetAlarmDialog(nullptr);
}

TEST_F(EightChannelIn, AnExportedFileImportedOnAnotherModuleWritesItsSettings) {
  const Member& other = kA1;
  // Each setting differs from what the module is put back to below, so every value found after the
  // import must have come from the file.
  SetBlock(kA1.address, bAiEnable, {1, 1, 0, 1, 1, 1, 1, 1});
  SetBlock(kA1.address, bAiRange, {121, 121, 117, 117, 117, 117, 117, 117});
  SetBlock(kA1.address, bAiAvgEnable, {1, 1, 0, 0, 0, 0, 0, 0});
  SetBlock(kA1.address, bAiAlmModeHi, {2, 0, 0, 0, 0, 0, 0, 1});
  SetBlock(kA1.address, bAiAlmValHi, {60000, 0, 0, 0, 0, 0, 0, 1234});
  SetScalar(kA1.address, sAiAvgAlmModeLow, 1);
  CAlarmAIPage* p = Open(kA1);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("QMR-3874A1.ini"));
  { QFile stale(path); ASSERT_TRUE(stale.open(QIODevice::WriteOnly)); stale.write("[Old]\nKey=1\n"); }
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(p, aid::kExport));
  EXPECT_EQ(LogCount(QStringLiteral("导出配置文件成功")), 1);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The old file had a section of its own. Its absence shows that the export replaces the file and
  // does not merge into it.
  EXPECT_FALSE(file.readAll().contains("[Old]"));
  // The same model's page, its module back in power-on settings.
  ClosePage(p);
  for (int block : {bAiAlmModeHi, bAiAlmValHi, bAiAvgEnable}) SetBlock(other.address, block, {0, 0, 0, 0, 0, 0, 0, 0});
  SetBlock(other.address, bAiRange, {117, 117, 117, 117, 117, 117, 117, 117});
  SetBlock(other.address, bAiEnable, {1, 1, 1, 1, 1, 1, 1, 1});
  SetScalar(other.address, sAiAvgAlmModeLow, 0);
  CAlarmAIPage* q = Open(other);
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(q, aid::kImport));
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件成功")), 1);
  EXPECT_EQ(Value(other.address, bAiEnable, 2), 0u);
  EXPECT_EQ(Value(other.address, bAiRange, 0), 121u);
  EXPECT_EQ(Value(other.address, bAiAvgEnable, 1), 1u);
  EXPECT_EQ(Value(other.address, bAiAlmModeHi, 0), 2u);
  EXPECT_EQ(Value(other.address, bAiAlmValHi, 7), 1234u);
  EXPECT_EQ(Scalar(other.address, sAiAvgAlmModeLow), 1u);
  EXPECT_EQ(q->ControlState(), 1);
  EXPECT_FALSE(Checked(q, q->ModelRow().ids->enable[2]));
  // Index 2 is range 121, so the combo follows the imported range as the module does.
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(q, q->ModelRow().ids->range[0])), 2);
  EXPECT_TRUE(m_boxes.messages().isEmpty());

  // Ranges the module refuses do not scale the readings: the page keeps the module's.
  SetBlock(other.address, bAiRange, {117, 117, 117, 117, 117, 117, 117, 117});
  SetBlock(other.address, bAiAlmModeHi, {0, 0, 0, 0, 0, 0, 0, 0});
  ClosePage(q);
  CAlarmAIPage* r = Open(other);
  WithModule(other.address, [](sim::SimModule& m, sim::CallModule&) {
    // Fails writes to the range block only: two registers for each channel. The other blocks still
    // take what the file holds.
    m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(bAiRange, 0), 2 * kMaxChannels));
    return 0;
  });
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(r, aid::kImport));
  EXPECT_EQ(m_boxes.messages(), QStringList{"导入AI量程参数失败"});
  // The file asks for 121 on channel 0, but the module kept 117. A page that took the file's code
  // would convert every reading with the wrong limits.
  EXPECT_EQ(r->RangeCodes()[0], 117);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(r, r->ModelRow().ids->range[0])), 0);
  // The alarm modes were set to 0 above, so the 2 comes from the file: the import goes on after
  // the failed ranges.
  EXPECT_EQ(Value(other.address, bAiAlmModeHi, 0), 2u);

  // A file with a key the check refuses: its box and a row name it, and the import of the rest is
  // not told as a success.
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    // Puts letters in front of the first ShowType value, which then no longer reads as a number.
    // The rest of the file stays as exported.
    const qsizetype at = text.indexOf("ShowType=");
    ASSERT_GE(at, 0);
    text.insert(at + qsizetype(qstrlen("ShowType=")), "abc");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
  ClosePage(r);
  CAlarmAIPage* t = Open(kA1);  // a module that takes every write
  // Rows and boxes of the earlier imports are dropped, so the counts below belong to this import
  // alone.
  ClearLog();
  m_boxes.clear();
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(t, aid::kImport));
  // Counts the texts that contain the key's name. Exactly one box and one row are wanted, so a key
  // reported twice fails as well.
  const auto naming = [](const QStringList& texts) {
    return std::count_if(texts.begin(), texts.end(), [](const QString& t) { return t.contains(QStringLiteral("ShowType")); });
  };
  EXPECT_EQ(naming(m_boxes.messages()), 1) << m_boxes.messages().join('|').toStdString();
  EXPECT_EQ(naming(LogTexts()), 1) << LogTexts().join('|').toStdString();
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件成功")), 0);
}

// An alarm state whose read is refused is unknown, at start and while acquiring, and never the
// "no alarm" of a state not read; the average's lamp as the channels' lamps. Back once read.
TEST_F(EightChannelIn, AlarmLampsOfARefusedStateReadAreUnknownUntilTheStateIsRead) {
  namespace a = kiv::history_ai;
  SetBlock(kA1.address, bAiAlmModeHi, {1, 1, 1, 1, 1, 1, 1, 1});
  SetBlock(kA1.address, bAiAlmStatHi, {1, 1, 1, 1, 1, 1, 1, 1});
  SetBlock(kA1.address, bAiAvgEnable, {1, 1, 1, 1, 1, 1, 1, 1});
  SetScalar(kA1.address, sAiAvgAlmModeHi, 1);
  SetScalar(kA1.address, sAiAvgAlmStatHi, 1);
  // The list of failing registers is shared with the bus: a change to it takes effect on reads
  // that come later, also while the page is acquiring.
  const auto spans = kiv::test::FailedReadSpans(*m_bus, kA1.address);
  const auto refuseStates = [&](bool refused) {
    // Held while the list changes, so that the bus does not meet it half changed while it serves
    // the page's reads.
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    // Two registers for each value: 16 cover the upper states of eight channels, and 2 cover the
    // average's single state.
    if (refused) *spans = {{10068, 16}, {9114, 2}};  // the channels' upper states, the average's
    else spans->clear();
  };
  // Set before the page opens, so the start-up read already fails. The module does hold raised
  // alarms with their modes on, which makes grey the result of the failed read alone.
  refuseStates(true);
  CAlarmAIPage* p = Open(kA1);
  ASSERT_NE(p, nullptr);
  const auto lamps = [&] {
    return std::pair{Lamp(p, a::kEightChannelAlarmIds.hiLamp[0]), Lamp(p, aid::kAvgHiLamp)};
  };
  EXPECT_EQ(lamps(), std::pair(PictureState::Unknown, PictureState::Unknown)) << "after the start-up read";
  EXPECT_EQ(LogCount(QStringLiteral("获取AI平均上限报警状态失败")), 1);
  refuseStates(false);
  p->show();
  StartAndTake(p, 1);
  // Once the states can be read, both lamps turn red. This also gives the next step a known
  // picture to change from.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return lamps() == std::pair(PictureState::On, PictureState::On); }));
  refuseStates(true);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return lamps() == std::pair(PictureState::Unknown, PictureState::Unknown); }))
      << "a state read refused while acquiring";
  refuseStates(false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return lamps() == std::pair(PictureState::On, PictureState::On); }));
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
}

}  // namespace

// The register-level voltage input pages: parameters, conversion, acquisition and recording.
#include "core/DataUnit.h"
#include "pages/family_bases/CAlarmSettingsDlg.h"
#include "tests/pages/alarm_voltage/AlarmVoltageFixture.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/ReplyFaults.h"

#include <QComboBox>
#include <QTemporaryDir>

using namespace alarmv;
using namespace qmrmap;
using kiv::PictureState;
namespace hai = kiv::history_ai;

namespace {

// Drives the voltage input pages against simulated modules and compares what goes over the bus
// with what the page shows, logs and records. A typical test presets module registers with
// SetBlock or SetScalar, opens a page, empties the request list with a Requests() call whose
// result is dropped, then acts and checks the next Requests(). Acquisition tests start cycles
// through StartAndTake and stop them by a click on the stop button. Screen texts may lag behind
// the cycles, so they are polled with waitUntil. The fixture's request list and log run on across
// steps, so tests drain or clear them before the step they measure.
const hai::SHistoryIds& Ids() { return hai::kEightChannelIds; }
const hai::SAlarmIds& AlarmIds() { return hai::kEightChannelAlarmIds; }

// Checks the conversion alone, with no page or bus. Codes run linearly over 0..65535, so the
// divisor is 65535 and half scale has no exact code: 32768 on a -50..50 V range gives -50 + 100 *
// 32768 / 65535 = 0.00076, shown as "0.001". On -300..0 V the same code gives -149.9977, shown as
// "-149.998".
TEST(VoltageConversion, CodeToVoltsByMemberAndRange) {
  using namespace kiv::alarm_voltage;
  const Member *v2 = &kMembers[0], *v3 = &kMembers[1], *v4 = &kMembers[2];
  struct Case {
    const Member* member;
    int32_t range;
    int32_t raw;
    const char* text;
  };
  const Case cases[] = {
      {v2, 101, 65535, "50.000"},   {v2, 102, 0, "-50.000"},
      {v2, 103, 32768, "0.001"},    {v2, 98, 1000, ""},
      {v3, 98, 65535, "300.000"},   {v3, 100, 0, "-300.000"},
      {v3, 99, 32768, "-149.998"},  {v4, 93, 65535, "0.000"},
      {v4, 94, 65535, "60.000"},    {v4, 16, 0, ""},
      {v4, 101, 65535, ""},  // another member's code: no value on any member
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.member->code << std::dec << " range " << c.range
                                    << " raw " << c.raw);
    QString text;
    const float value = CodeToVolts(*c.member->row, c.member->code, c.range, c.raw, text);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    // An empty text is the mark of a range code the member does not have. The number must then be
    // 0, so a caller has to look at the text to tell it from a true 0 V reading.
    if (text.isEmpty()) {
      EXPECT_FLOAT_EQ(value, 0.0f);
    }
  }
}

TEST_F(AlarmVoltage, TheParameterReadTouchesExactlyItsRegistersInOrder) {
  // Each entry is function code, start and count. Code 3 reads holding registers, 1 reads coils
  // and 4 reads input registers. The list is compared as a whole, so an extra, missing or swapped
  // read fails the test even when the page looks right.
  const std::vector<Request> expected = {
      {3, 514, 1},  {3, 136, 8},  {3, 220, 1},  {1, 1049, 8}, {1, 915, 8},  {1, 982, 8},
      {1, 980, 1},  {1, 1047, 1}, {4, 522, 8},  {4, 587, 8},  {4, 655, 1},  {4, 656, 1},
  };
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model);
    SetBlock(m.address, bAiAvgEnable, {1, 1, 0, 0, 0, 0, 0, 0});
    SetScalar(m.address, sSafeTime, 50);
    // Drops the requests gathered so far, so that the list compared below holds only what opening
    // this page sends.
    Requests();
    CAlarmAIPage* p = Open(m);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Requests(), expected);
    EXPECT_EQ(p->ControlState(), 1);
    EXPECT_EQ(Text(p, ids::kSafeTime), "50");
    const QComboBox* combo = kiv::comboItem(p, Ids().range[0]);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentData().toInt(), m.range0);
    EXPECT_EQ(Text(p, Ids().unit[7]), "V");
    // Averaged channels of one range: its caption and the average's unit.
    EXPECT_EQ(Text(p, aid::kAvgRange), combo->currentText());
    EXPECT_EQ(p->m_AvgRangeCode, kiv::ReadOf(int32_t(m.range0)));
    EXPECT_EQ(Text(p, aid::kAvgUnit), "V");
    EXPECT_TRUE(Checked(p, AlarmIds().avgEnable[1]));
    EXPECT_EQ(Text(p, ids::kCaption), QStringLiteral("%1(8路模拟量输入)").arg(QString::fromUtf8(m.model)));
  }
  // The log is not cleared between the members, so it counts over all three pages: one closing row
  // each, and six rows in all, which leaves two per page and no room for an error row.
  EXPECT_EQ(LogCount(QStringLiteral("结束界面初始化......")), 3);
  EXPECT_EQ(LogTexts().size(), 6) << LogTexts().join('|').toStdString();
}

TEST_F(AlarmVoltage, EveryMembersLampsShowRedGreenAndGreyAsPictures) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model);
    ExpectLampPictures(m.code, m.address);
  }
}

TEST_F(AlarmVoltage, ResetsWriteTheChannelCoilsThenTheAveragesAndARefusedReadBackEmptiesTheEdits) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model);
    ExpectRegisterResets(m.code, m.address, true);
  }
}

// Enables the module did not give show as not read (no channel counted on or off), a box click
// writes nothing the page did not read, and Start reads them again before it acquires.
TEST_F(AlarmVoltage, AnUnreadableEnableRegisterLeavesTheBoxesUnreadUntilARead) {
  SetBlock(kV2.address, bAiEnable, {1, 0, 1, 0, 0, 0, 0, 0});
  // The returned list makes reads that touch its spans fail. It is changed under the bus mutex
  // because the bus uses it too, and the inner block releases the lock before the page is opened
  // and needs the bus.
  auto spans = kiv::test::FailedReadSpans(*m_bus, kV2.address);
  {
    std::lock_guard lock(m_bus->mutex());
    spans->push_back({220, 1});
  }
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(LogTexts(), (QStringList{"进行界面参数初始化......", "获取AI通道使能状态失败！", "结束界面初始化......"}));
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::isChecked(p, Ids().enable[size_t(ch)]), kiv::BST_INDETERMINATE);
    EXPECT_EQ(Text(p, Ids().unit[size_t(ch)]), "");
  }
  EXPECT_TRUE(m_boxes.messages().isEmpty());
  ClearLog();
  Requests();
  // With the enables unread there is no mask to change one bit in, so the click first tries to
  // read register 220 again. That read fails as well, and the page must stop there: writing a
  // made-up mask would switch the other seven channels.
  ASSERT_TRUE(kiv::test::click(p, Ids().enable[3]));
  EXPECT_EQ(Requests(), (std::vector<Request>{{3, 220, 1}})) << "the read, no write";
  EXPECT_EQ(LogTexts(), QStringList{"获取AI通道使能状态失败！"});
  EXPECT_EQ(kiv::isChecked(p, Ids().enable[3]), kiv::BST_INDETERMINATE);
  {
    std::lock_guard lock(m_bus->mutex());
    spans->clear();
  }
  // The fault is gone by now, so the read at Start succeeds and the boxes take the module's mask.
  // Channels 0 and 2 become checked and get their unit back; the rest become unchecked, no longer
  // indeterminate.
  StartAndTake(p, 1);
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::isChecked(p, Ids().enable[size_t(ch)]), ch == 0 || ch == 2 ? kiv::BST_CHECKED : kiv::BST_UNCHECKED);
    EXPECT_EQ(Text(p, Ids().unit[size_t(ch)]), ch == 0 || ch == 2 ? "V" : "");
  }
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
}

TEST_F(AlarmVoltage, AnotherMembersRangeLeavesNoSelectionAndMixedAveragedRangesLeaveTheAverageNone) {
  // Channel 1 holds a code of the 0..300 V member; channels 0, 2 average on 0..50 V.
  SetBlock(kV2.address, bAiRange, {101, 98, 101, 101, 101, 101, 101, 101});
  SetBlock(kV2.address, bAiAvgEnable, {1, 0, 1, 0, 0, 0, 0, 0});
  SetBlock(kV2.address, bAiAlmModeHi, {1, 1, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, Ids().range[1])), -1);
  EXPECT_EQ(Text(p, aid::kAvgRange), "0 ～ 50V");
  // The page refilled with the averaged channels on different ranges: the average has no range.
  hai::SParamResult r{.safeTime = kiv::ReadOf(int32_t(0)),
                      .ranges = kiv::ReadOf(std::vector<int32_t>{101, 98, 103, 101, 101, 101, 101, 101}),
                      .enables = kiv::ReadOf(std::vector<int32_t>(8, 1))};
  r.alarm.avgEnables = kiv::ReadOf(std::vector<int32_t>{1, 0, 1, 0, 0, 0, 0, 0});
  p->OnPageParamsRead(r);
  EXPECT_EQ(Text(p, aid::kAvgRange), "");
  EXPECT_EQ(Text(p, aid::kAvgUnit), "");
  // The range code must be unread, not merely shown as an empty text, since the average's value is
  // converted over it later in the test.
  EXPECT_FALSE(p->m_AvgRangeCode.IsRead());
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, Ids().range[2])), 2);
  // A value on the other member's code has no text; the average of mixed ranges shows nothing.
  p->show();
  HoldRaw(kV2.address, 1, 1000);
  StartAndTake(p, 2);
  // Channel 0 has a valid range, so its text shows that a cycle has reached the screen. Only after
  // that do the empty texts of channel 1 and of the average mean "no value" and not "not yet
  // drawn".
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !Text(p, Ids().value[0]).isEmpty(); }));
  EXPECT_EQ(Text(p, Ids().value[1]), "");
  EXPECT_EQ(Text(p, aid::kAvgValue), "");
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
}

// One cycle's requests by the read boxes that are checked.
TEST_F(AlarmVoltage, EachCycleReadsTheGroupsOfItsBoxesInOrder) {
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  p->show();
  struct Case {
    const char* name;
    std::vector<int> boxes;
    std::vector<Request> requests;
  };
  // The full case gives the order: average, maxima, minima, upper states, lower states and the
  // channel values last. Histories and states each come as a block of eight followed by the
  // average's own register or coil. The other cases drop groups but never reorder them.
  const Case cases[] = {
      {"all",
       {ids::kReadValues, ids::kReadHistMax, ids::kReadHistMin, aid::kReadAvg, aid::kReadHiAlarm, aid::kReadLoAlarm},
       {{4, 65, 1}, {4, 225, 8}, {4, 290, 1}, {4, 292, 8}, {4, 357, 1}, {1, 915, 8}, {1, 980, 1}, {1, 982, 8},
        {1, 1047, 1}, {4, 0, 8}}},
      // The average's history comes with the channels' histories, its box or not.
      {"values and maxima without the average",
       {ids::kReadValues, ids::kReadHistMax},
       {{4, 225, 8}, {4, 290, 1}, {4, 0, 8}}},
      {"minima with the average", {ids::kReadHistMin, aid::kReadAvg}, {{4, 65, 1}, {4, 292, 8}, {4, 357, 1}}},
      {"upper states", {aid::kReadHiAlarm}, {{1, 915, 8}, {1, 980, 1}}},
      {"lower states with the average", {aid::kReadLoAlarm, aid::kReadAvg}, {{4, 65, 1}, {1, 982, 8}, {1, 1047, 1}}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kiv::setCheck(p, ids::kReadAll, kiv::BST_UNCHECKED);
    // The handler is called directly after the check state is set, so that clearing the "read all"
    // box also clears the single boxes. Each case then starts from none and checks just its own.
    p->OnBnClickedReadAll();
    for (int box : c.boxes) kiv::setCheck(p, box, kiv::BST_CHECKED);
    Requests();
    // The first cycle runs at once; the next would wait a minute.
    StartAndTake(p, 1, QStringLiteral("60000"));
    ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    EXPECT_EQ(Requests(), c.requests);
  }
  // Unread parts are emptied and greyed at Start.
  EXPECT_EQ(Text(p, Ids().value[0]), "");
  EXPECT_EQ(Text(p, aid::kAvgValue), "");
  EXPECT_EQ(Lamp(p, AlarmIds().hiLamp[0]), PictureState::Unknown);
  EXPECT_EQ(Lamp(p, aid::kAvgLoLamp), PictureState::Unknown);
}

// Rows hold what each cycle read of the checked columns; a row stands for a value reading, so with
// values not read the file holds its header alone.
TEST_F(AlarmVoltage, RowsHoldTheEnabledChannelsOfTheCheckedColumns) {
  SetBlock(kV2.address, bAiEnable, {1, 0, 1, 0, 0, 0, 0, 0});
  // A fixed raw value makes the recorded text predictable: 50 * 32768 / 65535 = 25.0004, written
  // as "25.000".
  HoldRaw(kV2.address, 0, 32768);
  struct Case {
    const char* name;
    std::vector<int> boxes;
    QString header;
  };
  using kiv::test::CsvFields;
  const Case cases[] = {
      {"values and both histories",
       {ids::kReadValues, ids::kReadHistMax, ids::kReadHistMin},
       CsvFields({"Time", "AI0(V)", "AI2(V)", "HisMax0", "HisMax2", "HisMin0", "HisMin2"})},
      {"without minima",
       {ids::kReadValues, ids::kReadHistMax},
       CsvFields({"Time", "AI0(V)", "AI2(V)", "HisMax0", "HisMax2"})},
      {"histories without values",
       {ids::kReadHistMax, ids::kReadHistMin},
       CsvFields({"Time", "HisMax0", "HisMax2", "HisMin0", "HisMin2"})},
  };
  kiv::test::TempDir dir;
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAlarmAIPage* p = Open(kV2);
    ASSERT_NE(p, nullptr);
    p->show();
    kiv::setCheck(p, ids::kReadAll, kiv::BST_UNCHECKED);
    p->OnBnClickedReadAll();
    for (int box : c.boxes) kiv::setCheck(p, box, kiv::BST_CHECKED);
    const QString path = dir.file(QStringLiteral("rows%1.csv").arg(k++));
    Record(p, path);
    // Works only because a case that reads values lists that box first. A new case must keep this
    // order, or it would be judged as one without rows.
    const bool values = c.boxes.front() == ids::kReadValues;
    StartAndTake(p, 4);
    if (values) {
      // Four lines are the header and three rows. The wait is needed because the file may be
      // written later than the cycle is counted; the case without values skips it, as its file
      // never grows past one line.
      ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 4; }));
    }
    ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    ClosePage(p);
    const QStringList lines = kiv::test::RecordedLines(path);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], c.header);
    if (!values) {
      EXPECT_EQ(lines.size(), 1) << "no row without a value reading";
      continue;
    }
    // Rows are measured against the header's own comma count, so a missing or extra column shows
    // whatever the number of enabled channels.
    const qsizetype fields = c.header.count(QLatin1Char(','));
    for (int i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].count(QLatin1Char(',')), fields) << lines[i].toStdString();
    // AI0's field is its latest value text (25.000 V at half scale).
    const QString first = lines.last().split(QLatin1Char(','))[1].trimmed();
    EXPECT_EQ(first, "25.000");
  }
}

TEST_F(AlarmVoltage, AHiddenPageKeepsRecordingAndSamplingAndCatchesUpWhenShown) {
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(p->isVisible());
  kiv::test::TempDir dir;
  const QString path = dir.file(QStringLiteral("hidden.csv"));
  Record(p, path);
  StartAndTake(p, 4);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 4; }));
  EXPECT_GE(p->WaveForm()->SampleCount(0), 3);
  // The value text is still empty after four cycles, although rows and samples have piled up:
  // drawing waits for the page to be visible, recording and the waveform do not. After show() the
  // text has to appear without a new Start.
  EXPECT_EQ(Text(p, Ids().value[0]), "");
  p->show();
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !Text(p, Ids().value[0]).isEmpty(); }));
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
  EXPECT_FALSE(p->AcquisitionRunning());
  EXPECT_EQ(p->ControlState(), 3);
}

// A slow line: each unanswered read takes its whole time-out.
class AlarmVoltageSlowLine : public AlarmVoltage {
 protected:
  // Set in the constructor because googletest runs it before SetUp, so the value is in place
  // before any set-up work. One second leaves enough time to close the page while the first read
  // is still waiting.
  AlarmVoltageSlowLine() { m_timeoutMs = 1000; }
};

TEST_F(AlarmVoltageSlowLine, ClosingMidCycleReturnsAfterTheGroupInProgress) {
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  SetSilent(kV2.address, true);
  Requests();
  kiv::setItemText(p, ids::kInterval, QStringLiteral("20"));
  ASSERT_TRUE(kiv::test::click(p, ids::kStart));
  // The cycle's first group (the average) is on the line.
  std::vector<Request> sent;
  // Requests() hands out what came since the last call, so each poll has to add its result to the
  // list; a plain assignment could lose the entry that ended the wait.
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    for (const Request& r : Requests()) sent.push_back(r);
    return !sent.empty();
  }));
  ClosePage(p);
  for (const Request& r : Requests()) sent.push_back(r);
  // Nothing after the average's read: the histories, states and values of the cycle were not asked.
  for (const Request& r : sent) EXPECT_EQ(r, (Request{4, 65, 1}));
}

class AlarmVoltageDemoBus : public AlarmVoltage {
 protected:
  AlarmVoltageDemoBus() { m_demoBus = true; }
};

TEST_F(AlarmVoltageDemoBus, EveryPageReadsItsModuleAndIsSaved) {
  const int addresses[] = {160, 161, 162};
  for (int k = 0; k < 3; ++k) {
    const Member& m = kMembers[k];
    SCOPED_TRACE(m.model);
    // Takes the member's row, range and scale but swaps in the demo bus address, so the test uses
    // the same Member data as the others against different modules.
    CAlarmAIPage* p = Open({m.code, addresses[k], m.model, m.row, m.range0, m.fullScale});
    ASSERT_NE(p, nullptr);
    p->show();
    for (int id : {AlarmIds().avgEnable[0], AlarmIds().avgEnable[1]}) ASSERT_TRUE(kiv::test::click(p, id));
    StartAndTake(p, 3, QStringLiteral("100"));
    // Waits for the last channel's value and minimum and for the average, which come from
    // different read groups. All of them must be filled before the picture is saved.
    EXPECT_TRUE(kiv::test::waitUntil([&] {
      return !Text(p, Ids().value[7]).isEmpty() && !Text(p, Ids().histMin[7]).isEmpty() &&
             !Text(p, aid::kAvgValue).isEmpty();
    }));
    ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    EXPECT_EQ(Text(p, aid::kAvgUnit), "V");
    EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m.model))));
    // The alarm-settings dialog over the page's ranges.
    CAlarmSettingsDlg* d = p->AlarmDialog();
    ASSERT_NE(d, nullptr);
    // The count of finished dialog reads is taken before the click. Waiting for it to grow proves
    // that the texts come from this opening and not from an earlier one.
    const int reads = d->ReadsShown();
    ASSERT_TRUE(kiv::test::click(p, aid::kAlarmSettings));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return d->ReadsShown() > reads; }));
    EXPECT_EQ(Text(d, hai::kEightChannelAlarmDialogIds.range[0]), kiv::comboItem(p, Ids().range[0])->currentText());
    EXPECT_TRUE(kiv::test::grabToPng(d, kiv::test::screenFile(QStringLiteral("demo_%1_alarm.png").arg(m.model))));
    d->close();
  }
  EXPECT_EQ(LogCount(QStringLiteral("结束界面初始化......")), 3);
  // Two rows per page, as after opening alone: the averaging clicks, the acquisition and the alarm
  // dialog must not have logged anything.
  EXPECT_EQ(LogTexts().size(), 6) << LogTexts().join('|').toStdString();
}

}  // namespace

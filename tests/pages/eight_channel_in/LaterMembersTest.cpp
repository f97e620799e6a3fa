// The QMR-3874A5, A6 and V1 pages: their scales and formats, the parameter pass, the average's
// lamps and texts, recording, the waveform axis, showing and closing, and what the A6 does its own way.
#include "core/DataUnit.h"
#include "pages/base/ReadingState.h"
#include "platform/WindowMessages.h"
#include "tests/pages/eight_channel_in/EightChannelInFixture.h"

#include <QTemporaryDir>

using namespace eightin;
using namespace qmrmap;
using kiv::PictureState;

namespace {

// Drives the pages against simulated modules and judges them by control texts, lamps, log rows,
// message boxes, recorded files and the frames sent. Most cases first preset blocks or scalars at
// a member's address, because the page takes its parameters while it opens, then open it through
// the fixture. Acquisition runs on its own, so results are awaited with waitUntil before they are
// compared. Failures come from Refuse or SetSilent, which stay in force for an address until they
// are called again with false.
const kiv::history_ai::SHistoryIds& Ids() { return kiv::history_ai::kEightChannelIds; }

TEST(EightChannelConversion, LaterMembersScaleTheirRangesAndFormatEachDisplayType) {
  using namespace kiv::history_ai;
  using namespace kiv::eight_channel_in;
  struct Case {
    const Member* member;
    SChannelScale scale;
    int32_t code;
    const char* text;
  };
  // Codes run linearly from 0 at the lower limit to 65535 at the upper. 32768 lies just past the
  // middle, so a span of 0 to 1000 gives 500.0076, shown as 500.0. The custom rows use the same 0
  // to 10 limits to pin the decimals: two on the A5 and V1, one on the A6.
  const Case cases[] = {
      {&kA5, {.range = 110}, 65535, "1000.0"},
      {&kA5, {.range = 109}, 0, "-1000.0"},
      {&kA5, {.range = 108}, 32768, "500.0"},
      {&kA5, {.range = 89}, 1000, ""},  // another member's range: no value
      {&kA6, {.range = 89}, 65535, "5.000"},
      {&kA6, {.range = 91}, 0, "-5.000"},
      {&kV1, {.range = 127}, 65535, "35.000"},
      {&kV1, {.range = 126}, 32768, "-17.500"},
      {&kA5, {.range = 108, .showType = kShowRaw}, 4321, "4321"},
      {&kA5, {.range = 108, .showType = kShowCustom, .max = 10, .min = 0}, 65535, "10.00"},
      {&kA6, {.range = 89, .showType = kShowCustom, .max = 10, .min = 0}, 65535, "10.0"},
      {&kV1, {.range = 114, .showType = kShowCustom, .max = 10, .min = 0}, 0, "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.member->code << std::dec << " range " << c.scale.range
                                    << " type " << c.scale.showType << " code " << c.code);
    QString text;
    ConvertCode(c.member->row->history, c.member->code, c.scale, c.code, text);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
  }
}

TEST_F(EightChannelIn, LaterMembersReadTheirParametersInTheModulesOrderAndGoOnPastFailures) {
  // Taking the frames also empties the list, so the comparison below sees only what opening the
  // page sends.
  SentFrames();
  Open(kA5);
  // 's' marks a single value and 'b' a block with an entry per channel. The average's alarm states
  // and modes are single values, while its enables are a block.
  const std::vector<std::pair<char, int>> order = {
      {'s', sSafeTime},       {'b', bAiRange},        {'b', bAiEnable},         {'b', bAiAvgEnable},
      {'b', bAiAlmStatHi},    {'b', bAiAlmStatLow},   {'s', sAiAvgAlmStatHi},   {'s', sAiAvgAlmStatLow},
      {'b', bAiAlmModeHi},    {'b', bAiAlmModeLow},   {'s', sAiAvgAlmModeHi},   {'s', sAiAvgAlmModeLow}};
  EXPECT_EQ(Requested(SentFrames()), order);
  // A silent module: every read logged in order, the member's own range text, and the page ready.
  const char* rangeFailure[] = {"获取AI量程状态失败", "获取AI量程失败", "获取AI量程状态失败"};
  for (int k = 0; k < 3; ++k) {
    const Member& m = *kLaterMembers[k];
    SCOPED_TRACE(m.model);
    // Silence has to be set before the page opens, since the parameter reads are part of opening.
    SetSilent(m.address, true);
    ClearLog();
    CAlarmAIPage* p = Open(m);
    const QStringList logged = LogTexts();
    // Twelve reads plus an opening and a closing row make 14. Row k is therefore the k-th read,
    // and row 4 is the average enables. The assertion stops the test before the indexing below
    // could run past a shorter list.
    ASSERT_EQ(logged.size(), 14) << logged.join('|').toStdString();
    EXPECT_EQ(logged[1], "获取安全通信时间失败");
    EXPECT_EQ(logged[2], QString::fromUtf8(rangeFailure[k]));
    EXPECT_EQ(logged[4], "获取AI通道平均使能状态失败");
    EXPECT_EQ(logged.last(), "结束界面初始化......");
    // The page reaches the ready state and offers Start even though not one read succeeded.
    EXPECT_EQ(p->ControlState(), 1);
    EXPECT_TRUE(kiv::isItemEnabled(p, ids::kStart));
  }
}

TEST_F(EightChannelIn, TheAverageLampsNeedTheirModeAndAnAveragedChannel) {
  struct Case {
    uint32_t mode;
    bool averaged;
    uint32_t state;
    PictureState lamp;
  };
  // Only the first two rows have both a mode and an averaged channel, so only there does the state
  // decide the lamp. The last two have a raised state that must still show as Unknown.
  const Case cases[] = {{1, true, 1, PictureState::On},
                        {1, true, 0, PictureState::Off},
                        {0, true, 1, PictureState::Unknown},
                        {1, false, 1, PictureState::Unknown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " averaged " << c.averaged << " state " << c.state);
    SetBlock(kV1.address, bAiAvgEnable, {c.averaged ? 1u : 0u, 0, 0, 0, 0, 0, 0, 0});
    // Upper and lower side get the same mode and state, so one expected lamp serves both checks.
    for (int s : {sAiAvgAlmModeHi, sAiAvgAlmModeLow}) SetScalar(kV1.address, s, c.mode);
    for (int s : {sAiAvgAlmStatHi, sAiAvgAlmStatLow}) SetScalar(kV1.address, s, c.state);
    CAlarmAIPage* p = Open(kV1);
    EXPECT_EQ(Lamp(p, aid::kAvgHiLamp), c.lamp);
    EXPECT_EQ(Lamp(p, aid::kAvgLoLamp), c.lamp);
    // The unit depends on the averaged channel alone: it is shown with mode 0 too, where the lamps
    // are Unknown.
    EXPECT_EQ(Text(p, aid::kAvgUnit), c.averaged ? "V" : "");
    ClosePage(p);
  }
}

TEST_F(EightChannelIn, TheAveragesTextsStayWhileChannelsDisagreeAndItsEditsEmpty) {
  SetBlock(kA5.address, bAiAvgEnable, {1, 1, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kA5);
  p->show();
  // Switching everything off first makes the next two clicks turn on exactly the average and the
  // values, without the histories.
  ASSERT_TRUE(kiv::test::click(p, ids::kReadAll));  // all off
  ASSERT_TRUE(kiv::test::click(p, aid::kReadAvg));
  ASSERT_TRUE(kiv::test::click(p, ids::kReadValues));
  StartAndTake(p, 1);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !Text(p, aid::kAvgValue).isEmpty(); }));
  const QString shown = Text(p, aid::kAvgValue);
  EXPECT_EQ(shown, p->m_AvgValue.ValueOr(QString()));
  // Channel 3 in its own display format: the average is no longer converted.
  SChannelFormat custom{.nFormat = 2, .nChannel = 3, .strUnit = QStringLiteral("kPa"), .dMax = 100, .dMin = 0};
  // Only channels 0 and 1 are averaged here, so a differing format on a channel outside the
  // average is enough to empty its edit.
  p->OnFormatChanged(&custom, 0);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(p, aid::kAvgValue).isEmpty(); }));
  // The edit is emptied but the stored text is not: m_AvgValue still holds what was last
  // converted.
  EXPECT_EQ(p->m_AvgValue.ValueOr(QString()), shown);
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
}

// A history left out of a run is not read: the average's with the channels', not the last run's.
TEST_F(EightChannelIn, AHistoryLeftOutOfARunShowsNoneOfTheLastRun) {
  SetBlock(kA5.address, bAiAvgEnable, {1, 1, 0, 0, 0, 0, 0, 0});
  const std::pair<int, int> sides[] = {{ids::kReadHistMax, aid::kAvgHistMax}, {ids::kReadHistMin, aid::kAvgHistMin}};
  for (const auto& [box, avgEdit] : sides) {
    SCOPED_TRACE(box);
    CAlarmAIPage* p = Open(kA5);
    p->show();
    StartAndTake(p, 1);
    const int channelEdit = (box == ids::kReadHistMax ? Ids().histMax : Ids().histMin)[0];
    // Both edits must have been filled by the first run, or finding them empty after the second
    // would prove nothing.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !Text(p, avgEdit).isEmpty() && !Text(p, channelEdit).isEmpty(); }));
    ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    ASSERT_TRUE(kiv::test::click(p, box));  // off
    StartAndTake(p, 2);
    // The average itself is still read, so its text appears while the history that was left out
    // stays blank.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !Text(p, aid::kAvgValue).isEmpty(); }));
    EXPECT_EQ(Text(p, channelEdit), "");
    EXPECT_EQ(Text(p, avgEdit), "");
    ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    ClosePage(p);
  }
}

TEST_F(EightChannelIn, EveryReadOptionRecordsTenFieldsForThreeChannelsAndNoneOnlyTheTime) {
  // Three enabled channels give the ten fields: the time, then three values, three maxima and
  // three minima.
  SetBlock(kA5.address, bAiEnable, {1, 1, 1, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kA5);
  QTemporaryDir dir;
  const QString all = dir.filePath(QStringLiteral("all.csv"));
  Record(p, all);
  StartAndTake(p, 3);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(all).size() >= 3; }));
  QStringList lines = kiv::test::RecordedLines(all);
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0(mA)", "AI1(mA)", "AI2(mA)", "HisMax0", "HisMax1", "HisMax2",
                                            "HisMin0", "HisMin1", "HisMin2"}));
  // Each field is padded to 20 characters, so the header and every data row are 200 long.
  for (const QString& line : lines) EXPECT_EQ(line.size(), 10 * 20) << line.toStdString();
  // A value read that fails: the cycles go on, but no row and no waveform sample.
  Refuse(kA5.address, true);
  // The counts below are taken only after a failure has been logged, so a row written before the
  // refusal took effect is not mistaken for a new one.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("获取AI采集值失败")) > 0; }));
  const int written = int(kiv::test::RecordedLines(all).size());
  const int samples = p->WaveForm()->SampleCount(0);
  const int before = p->RowsTaken();
  // RowsTaken goes on counting cycles whose read failed. Three more of them show that the run is
  // alive while file and waveform stand still.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->RowsTaken() >= before + 3; }));
  EXPECT_EQ(int(kiv::test::RecordedLines(all).size()), written);
  EXPECT_EQ(p->WaveForm()->SampleCount(0), samples);
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
  Refuse(kA5.address, false);
  // Nothing to read: the header is the time alone.
  kiv::itemAs<QCheckBox>(p->Recorder(), IDC_SAVE_ENABLE)->click();
  ASSERT_TRUE(kiv::test::click(p, ids::kReadAll));
  const QString none = dir.filePath(QStringLiteral("none.csv"));
  Record(p, none);
  StartAndTake(p, 2);
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
  // Two cycles were taken, yet the file has only its header: without a selected quantity no data
  // rows are written.
  EXPECT_EQ(kiv::test::RecordedLines(none), QStringList{kiv::test::CsvFields({"Time"})});
}

TEST_F(EightChannelIn, TheWaveAxisTakesTheCommonRangeAndKeepsItsFieldsWhenOnlyItsTypeTurnsRaw) {
  for (const Member* m : kLaterMembers) {
    SCOPED_TRACE(m->model);
    CAlarmAIPage* p = Open(*m);
    const SWaveRange& axis = p->WaveRange();
    const auto& r = m->row->history.ranges[0];
    EXPECT_EQ(axis.nMode, 0);
    // The record's reserved fields carry the range code and the member code beside the limits.
    EXPECT_EQ(axis.nReserved1, m->range0);
    EXPECT_EQ(uint32_t(axis.nReserved2), m->code);
    EXPECT_FLOAT_EQ(axis.fMax, r.max);
    EXPECT_FLOAT_EQ(axis.fMin, r.min);
  }
  // No channel enabled: raw codes, the rest of the record as it was.
  CAlarmAIPage* p = Open(kA6);
  // Each click turns one channel off and writes that to the module. The axis changes to raw codes
  // once no enabled channel is left to give a common range.
  for (int ch = 0; ch < 8; ++ch) ASSERT_TRUE(kiv::test::click(p, Ids().enable[size_t(ch)]));
  EXPECT_EQ(Value(kA6.address, bAiEnable, 0), 0u);
  EXPECT_EQ(p->WaveRange().nMode, 1);
  EXPECT_EQ(p->WaveRange().nReserved1, 89);
  EXPECT_FLOAT_EQ(p->WaveRange().fMax, 5.0f);
}

TEST_F(EightChannelIn, AHiddenPageRecordsWithoutShowingAndClosingDuringARunEndsItsWorker) {
  CAlarmAIPage* p = Open(kA6);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hidden.csv"));
  Record(p, path);
  StartAndTake(p, 3);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 3; }));
  // The rows are already in the file at this point, so blank edits mean that display was skipped,
  // not that data was lacking.
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Text(p, Ids().value[size_t(ch)]), "") << ch;
  EXPECT_EQ(Text(p, Ids().histMax[0]), "");
  // Shown again: the last reading at once.
  p->show();
  // There is no wait here on purpose: show() itself must fill the edits from the stored reading.
  EXPECT_FALSE(Text(p, Ids().value[0]).isEmpty());
  p->DestroyWindow();
  EXPECT_FALSE(p->AcquisitionRunning());
  EXPECT_FALSE(p->Recorder()->IsRecording());
  // Frames sent up to the closing are discarded, so any frame found after the events are processed
  // would come from a worker that outlived its page.
  SentFrames();
  kiv::test::processEvents();
  EXPECT_TRUE(SentFrames().empty());
}

// A refused text never reads back to back: the interval in force stays (at first the one shown).
TEST_F(EightChannelIn, AnIntervalThatIsNotANumberShowsTheBoxAndKeepsTheIntervalInForce) {
  for (const Member* member : {&kA5, &kV1, &kA1}) {
    SCOPED_TRACE(member->model);
    CAlarmAIPage* p = Open(*member);
    // The order matters, as each entry starts from the interval the one before left: "abc" keeps
    // the initial 1000, "250" is accepted, and "x" then keeps 250 rather than returning to 1000.
    for (auto [text, kept] : {std::pair{"abc", 1000}, {"250", 250}, {"x", 250}}) {
      SCOPED_TRACE(text);
      m_boxes.clear();
      StartAndTake(p, 1, QString::fromUtf8(text));
      EXPECT_EQ(m_boxes.messages(), text == std::string_view("250") ? QStringList{} : QStringList{"请输入一个整数。"});
      EXPECT_EQ(p->m_nReadInterval, kept);
      // A refused text does not prevent the run, which starts with the interval kept.
      EXPECT_TRUE(p->IsAcquiring());
      ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    }
  }
}

TEST_F(EightChannelIn, TheA6LogsWhatTheOthersBoxAndCopyDownsStayUsableWhileParametersAreRead) {
  struct Case {
    const Member* member;
    bool logged;     // a refused average clear: a log row only (else a box too)
    bool watchdog;   // the page base's tip on the safe time and the export
    bool copyDowns;  // the reset and clear copy-downs are usable before the parameters are read
  };
  const Case cases[] = {{&kMembers[0], false, false, true}, {&kMembers[1], false, true, true},
                        {&kMembers[2], false, false, true}, {&kMembers[3], false, true, true},
                        {&kA5, false, true, false},         {&kA6, true, false, true},
                        {&kV1, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member->model);
    // Still reading its parameters: the module does not answer.
    SetSilent(c.member->address, true);
    CAlarmAIPage* p = MakeStillReading<CAlarmAIPage>(c.member->code, c.member->address);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->ControlState(), 0);
    // The page is off while it reads; each control keeps its own state for when it ends.
    EXPECT_TRUE(kiv::IsReading(p));
    for (int id : {ids::kResetAllMax, ids::kResetAllMin, aid::kClearAllHi, aid::kClearAllLo, ids::kStart})
      EXPECT_FALSE(kiv::isItemEnabled(p, id)) << id;
    // isEnabledTo(p) leaves out the disabled state of the page itself and so reveals the control's
    // own state, whereas the check above sees both combined and is false for every control.
    for (int id : {ids::kResetAllMax, ids::kResetAllMin, aid::kClearAllHi, aid::kClearAllLo})
      EXPECT_EQ(kiv::item(p, id)->isEnabledTo(p), c.copyDowns) << id;
    for (int id : {ids::kRangeCopy, ids::kEnableCopy, aid::kAvgEnableCopy, ids::kStart})
      EXPECT_FALSE(kiv::item(p, id)->isEnabledTo(p)) << id;
    for (int id : {ids::kSafeTime, aid::kExport})
      EXPECT_EQ(kiv::item(p, id)->toolTip(), c.watchdog ? CBaseDlgClass::WatchdogToolText() : QString()) << id;
    SetSilent(c.member->address, false);
    // The parameter reads must be over before the log is cleared and writes are refused, or their
    // rows would mix with the single failure expected below.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ParamsRead(); }));
    m_boxes.clear();
    ClearLog();
    Refuse(c.member->address, true);
    ASSERT_TRUE(kiv::test::click(p, aid::kClearAvgLo));
    Refuse(c.member->address, false);
    const QStringList failure{"清除设备AI平均值下限报警状态失败"};
    // The log row is common to all members; only the box is missing on the A6.
    EXPECT_EQ(m_boxes.messages(), c.logged ? QStringList{} : failure);
    EXPECT_EQ(LogTexts(), failure) << "a boxed failure is a log row too";
  }
}

}  // namespace

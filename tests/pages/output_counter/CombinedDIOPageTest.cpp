// The DIO tab of the four-input, one-DI, one-DO page: its mode tables, refreshes, pulse train,
// typed values, input poller, toggles and workers.
#include "tests/pages/output_counter/CombinedPage.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace aotest {
namespace {

using namespace qmrmap;
using kiv::PictureState;

// ---- DIO tab: the mode tables ----

TEST_F(CombinedPage, EachInputModeShowsItsControlsAndReads) {
  // The bools are the expected On() answers: filterBox for the filter box, edits for the low width
  // edit, buttons for the button that sets the high width, count for the count edit.
  struct Case {
    int mode;
    uint8_t filter;
    bool filterBox, edits, buttons, count;
    const char* clear;  // null: hidden
    const char* countText;
    PictureState latch;
  };
  // Rows one and two differ only in the filter: in mode 1 the width edits and buttons need it at
  // 1. Mode 4 opens with them on even at filter 0. The seeded count 1234 reads "1234" in mode 4
  // but "123.4" in mode 5, which shows the last digit as a decimal.
  const Case cases[] = {
      {1, 0, true, false, false, false, nullptr, "", PictureState::Unknown},
      {1, 1, true, true, true, false, nullptr, "", PictureState::Unknown},
      {2, 0, false, false, false, false, "清除锁存", "", PictureState::On},
      {4, 0, true, true, true, true, "清除计数值", "1234", PictureState::Unknown},
      {5, 1, false, false, false, true, nullptr, "123.4", PictureState::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " filter " << int(c.filter));
    // The module's values are set before the page opens, because the checks below look at what
    // opening alone has read.
    SetValue(kAddr, bDiMode, 0, uint32_t(c.mode));
    SetValue(kAddr, bDiFilter, 0, c.filter);
    // The latch is 1 for every row, so a lamp that stays Unknown outside mode 2 proves that the
    // mode, not the module's value, keeps it dark.
    SetValue(kAddr, bDiLatch, 0, 1);
    SetValue(kAddr, bDiWidthLow, 0, 15);
    SetValue(kAddr, bDiCount, 0, 1234);
    CQMR3437* page = OpenPage();
    ASSERT_NE(page, nullptr);
    CQMR3437DIO* dio = page->DIOTab();
    // Modes count from 1 and combo rows from 0, so mode 4 is row 3.
    EXPECT_EQ(kiv::comboItem(dio, io::kDIMode)->currentIndex(), c.mode - 1);
    EXPECT_EQ(On(dio, io::kFilter), c.filterBox);
    EXPECT_EQ(On(dio, io::kDILowWidth), c.edits);
    EXPECT_EQ(On(dio, io::kSetDIHighWidth), c.buttons);
    EXPECT_EQ(On(dio, io::kCount), c.count);
    // isVisibleTo asks whether the button would show if the tab did, so the answer does not depend
    // on the tab being the one in front.
    EXPECT_EQ(kiv::item(dio, io::kClear)->isVisibleTo(dio), c.clear != nullptr);
    if (c.clear) {
      EXPECT_EQ(kiv::itemText(dio, io::kClear), QString::fromUtf8(c.clear));
    }
    if (c.filterBox) {
      EXPECT_EQ(kiv::itemText(dio, io::kDILowWidth), "15");
    }
    EXPECT_EQ(kiv::itemText(dio, io::kCount), QString::fromUtf8(c.countText));
    EXPECT_EQ(Lamp(dio, io::kLatch)->state(), c.latch);
    // Unknown also in mode 4, where the count is already shown: the input poller has not been
    // started here.
    EXPECT_EQ(Lamp(dio, io::kOverflow)->state(), PictureState::Unknown);
    ClosePage(page);
  }
  // Checked after the loop, so it covers all five openings: none of the modes may log a row.
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// The tab's form has no frame: "DI" over the left half, "DO" over the right, one vertical line.
TEST_F(CombinedPage, TheDIOTabHasTitlesAndALineButNoFrame) {
  CQMR3437* page = OpenPage();
  ASSERT_NE(page, nullptr);
  CQMR3437DIO* dio = page->DIOTab();
  // findChildren searches all levels, so a group box nested deeper in the tab would fail this too.
  EXPECT_TRUE(dio->findChildren<QGroupBox*>().isEmpty());
  int vertical = 0;
  // QLabel derives from QFrame, so the search also returns the labels; they are left out and each
  // remaining vertical line adds 1.
  for (QFrame* f : dio->findChildren<QFrame*>())
    vertical += f->frameShape() == QFrame::VLine && !qobject_cast<QLabel*>(f) && !qobject_cast<QLineEdit*>(f);
  EXPECT_EQ(vertical, 1);
  QStringList titles;
  for (QLabel* l : dio->findChildren<QLabel*>()) titles << l->text();
  EXPECT_TRUE(titles.contains("DI") && titles.contains("DO")) << titles.join('|').toStdString();
  ClosePage(page);
}

// The same mode gives different buttons depending on how it is reached: a page opened in mode 4
// with filter 0 has the width buttons on, but choosing mode 4 on an open page leaves them off
// until the filter box is clicked.
TEST_F(CombinedPage, FromPlainInputToCounterTheEditsComeOnAndTheFilterBoxAlignsTheButtons) {
  SetValue(kAddr, bDiFilter, 0, 0);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  EXPECT_FALSE(On(dio, io::kDILowWidth));
  EXPECT_FALSE(On(dio, io::kSetDILowWidth));
  // Row 3 of the combo is mode 4, the value checked in the module next.
  ASSERT_TRUE(kiv::test::choose(dio, io::kDIMode, 3));
  EXPECT_EQ(Value(kAddr, bDiMode, 0), 4u);
  EXPECT_TRUE(On(dio, io::kDILowWidth));
  EXPECT_TRUE(On(dio, io::kDIHighWidth));
  EXPECT_FALSE(On(dio, io::kSetDILowWidth));
  EXPECT_FALSE(On(dio, io::kSetDIHighWidth));
  // The mode change sets off a run of the reader. The filter is clicked only once that has ended,
  // so that its reads do not mix with the switch.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !dio->Reader().isRunning(); }));
  ASSERT_TRUE(kiv::test::click(dio, io::kFilter));
  EXPECT_EQ(Value(kAddr, bDiFilter, 0), 1u);
  // Filter 1 brings the two buttons level with the two edits, which were on already.
  for (int id : {io::kDILowWidth, io::kDIHighWidth, io::kSetDILowWidth, io::kSetDIHighWidth}) EXPECT_TRUE(On(dio, id)) << id;
}

// A mode the module refuses leaves the combo and the stored mode on the module's mode.
TEST_F(CombinedPage, ARefusedModeWritePutsTheComboBack) {
  struct Case {
    int combo;
    int block;
    const char* failure;
  };
  const Case cases[] = {{io::kDIMode, bDiMode, "设置DI输入模式失败!"}, {io::kDOMode, bDoMode, "设置DO输出模式失败!"}};
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    FailWritesOf(c.block);
    // Row 2 would write mode 3. The write is refused, so the combo has to return to row 0 and the
    // module stays on mode 1.
    ASSERT_TRUE(kiv::test::choose(dio, c.combo, 2));
    EXPECT_EQ(kiv::comboItem(dio, c.combo)->currentIndex(), 0);
    EXPECT_EQ(Value(kAddr, c.block, 0), 1u);
    EXPECT_EQ(LogCount(QString::fromUtf8(c.failure)), 1);
  }
  // ReadOf(1) is a mode that counts as read: a refused write must neither store the new mode nor
  // make the old one unread.
  EXPECT_EQ(dio->DIMode(), kiv::ReadOf(1));
  EXPECT_EQ(dio->DOMode(), kiv::ReadOf(1));
}

// A reverse or filter switch the module refuses puts its box back, with the width controls the
// filter decides.
TEST_F(CombinedPage, ARefusedSwitchPutsItsBoxBack) {
  SetValue(kAddr, bDiMode, 0, 4);  // the widths follow the filter
  SetValue(kAddr, bDiFilter, 0, 1);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  // The boxes are clicked only after the opening reads are over, so that a late read cannot put a
  // box back and pass for the handling of the refusal.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !dio->Reader().isRunning(); }));
  for (int box : {io::kReverse, io::kFilter}) {
    SCOPED_TRACE(box);
    // Taken for each box, since they start differently: the filter is seeded with 1, while the
    // reverse flag is whatever the module holds by default.
    const int before = kiv::isChecked(dio, box);
    FailWritesOf(box == io::kReverse ? bDiReverse : bDiFilter);
    ASSERT_TRUE(kiv::test::click(dio, box));
    EXPECT_EQ(kiv::isChecked(dio, box), before);
  }
  EXPECT_EQ(LogCount(QStringLiteral("设置DI反向信号失败!")), 1);
  EXPECT_EQ(LogCount(QStringLiteral("设置DI过滤使能状态失败!")), 1);
  // With the filter box back on, the width button must be on as well; restoring the box alone
  // would leave the two out of step.
  EXPECT_TRUE(On(dio, io::kSetDILowWidth));
  EXPECT_EQ(Value(kAddr, bDiFilter, 0), 1u);
}

// Flags the module never gave show neither on nor off, also after a refused click.
TEST_F(CombinedPage, FlagsNeverReadStayUnknownAfterARefusedSwitch) {
  // Silent before the tab opens, so there is no earlier value of either flag to fall back on.
  SetSilent(kAddr, true);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !dio->Reader().isRunning(); }));
  for (int box : {io::kReverse, io::kFilter}) {
    SCOPED_TRACE(box);
    EXPECT_EQ(kiv::isChecked(dio, box), kiv::BST_INDETERMINATE);
    // Turned on by hand, because a disabled box would ignore the click and the test would pass
    // without trying the switch.
    kiv::enableItem(dio, box, true);
    // The module is still silent, so this write fails; the box must return to its third state, not
    // to unchecked, which would claim a flag of 0.
    ASSERT_TRUE(kiv::test::click(dio, box));
    EXPECT_EQ(kiv::isChecked(dio, box), kiv::BST_INDETERMINATE);
  }
  EXPECT_FALSE(On(dio, io::kSetDILowWidth));
}

// ---- DIO tab: refreshes ----

TEST_F(CombinedPage, TheDelayIsRefreshedUnlessItIsBeingEdited) {
  SetValue(kAddr, bDoMode, 0, 2);
  SetValue(kAddr, bDoDelayLH, 0, 30);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  EXPECT_EQ(kiv::itemText(dio, io::kDelay), "30");
  // Changed in the module only, as if from elsewhere: the edit can learn of 40 through a refresh
  // alone.
  SetValue(kAddr, bDoDelayLH, 0, 40);
  ASSERT_TRUE(NextRefreshes(dio));
  EXPECT_EQ(kiv::itemText(dio, io::kDelay), "40");
  // Typing marks the edit as being edited, so the next refresh must leave 55 there although the
  // module still holds 40.
  ASSERT_TRUE(kiv::test::type(dio, io::kDelay, QStringLiteral("55")));
  ASSERT_TRUE(NextRefreshes(dio));
  EXPECT_EQ(kiv::itemText(dio, io::kDelay), "55");
  // Setting writes the 55 and also ends the editing: the refresh after it may overwrite the edit
  // again, here with 77.
  ASSERT_TRUE(kiv::test::click(dio, io::kSetDelay));
  EXPECT_EQ(Value(kAddr, bDoDelayLH, 0), 55u);
  SetValue(kAddr, bDoDelayLH, 0, 77);
  ASSERT_TRUE(NextRefreshes(dio));
  EXPECT_EQ(kiv::itemText(dio, io::kDelay), "77");
}

// With a pulse count of 0 the refresh writes "0" into both pulse edits a single time; otherwise
// each pass would wipe out what the user is about to start. A count above 0 makes the refreshes
// take the edits over again.
TEST_F(CombinedPage, NoPendingPulsesShowZeroOnceThenTheTypingStays) {
  SetValue(kAddr, bDoMode, 0, 4);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  ASSERT_TRUE(NextRefreshes(dio));
  EXPECT_EQ(kiv::itemText(dio, io::kPulseCount), "0");
  EXPECT_EQ(kiv::itemText(dio, io::kPulseAdd), "0");
  kiv::setItemText(dio, io::kPulseAdd, QStringLiteral("9"));  // even a text not typed stays
  ASSERT_TRUE(NextRefreshes(dio));
  EXPECT_EQ(kiv::itemText(dio, io::kPulseAdd), "9");
  SetValue(kAddr, bDoPulseCount, 0, 7);  // pulses pending: every refresh shows the module's
  SetValue(kAddr, bDoWidthHigh, 0, 12);
  ASSERT_TRUE(NextRefreshes(dio));
  EXPECT_EQ(kiv::itemText(dio, io::kPulseCount), "7");
  // The "9" from above gives way to the module's own value, since pulses are now pending.
  EXPECT_EQ(kiv::itemText(dio, io::kPulseAdd), "0");
  EXPECT_EQ(kiv::itemText(dio, io::kDOHighWidth), "12");
}

// ---- DIO tab: the pulse train ----

TEST_F(CombinedPage, PulsesStartCountDownInSimulatedTimeAndStopWithOne) {
  SetValue(kAddr, bDoMode, 0, 4);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  ASSERT_TRUE(kiv::test::type(dio, io::kDOHighWidth, QStringLiteral("10")));  // 1 ms
  ASSERT_TRUE(kiv::test::click(dio, io::kSetDOHighWidth));
  ASSERT_TRUE(kiv::test::type(dio, io::kDOLowWidth, QStringLiteral("10")));
  ASSERT_TRUE(kiv::test::click(dio, io::kSetDOLowWidth));
  ASSERT_TRUE(kiv::test::type(dio, io::kPulseCount, QStringLiteral("3")));
  ASSERT_TRUE(kiv::test::click(dio, io::kStartPulses));
  // The output is high right after the start, before any simulated time has passed.
  EXPECT_EQ(Value(kAddr, bDoState, 0), 1u);
  // High and low take 1 ms each, so a pulse lasts 2 ms and three last 6 ms: 10 ms are enough to
  // finish the train.
  Advance(std::chrono::milliseconds(10));
  ASSERT_TRUE(NextRefreshes(dio));  // the module moves on at its next request
  EXPECT_EQ(Value(kAddr, bDoPulseCount, 0), 0u);
  EXPECT_EQ(Value(kAddr, bDoState, 0), 0u);

  // Continuous output, then "停止": a count of 1, the train ends after its pulse.
  ASSERT_TRUE(kiv::test::type(dio, io::kPulseCount, QStringLiteral("0")));
  // A count of 0 starts a train without end.
  ASSERT_TRUE(kiv::test::click(dio, io::kStartPulses));
  // 50 ms would hold 25 pulses of 2 ms. The count still reads 0 afterwards, so only the stop below
  // can tell that a train was running.
  Advance(std::chrono::milliseconds(50));
  ASSERT_TRUE(NextRefreshes(dio));
  EXPECT_EQ(Value(kAddr, bDoPulseCount, 0), 0u);
  ASSERT_TRUE(kiv::test::click(dio, io::kStopPulses));
  EXPECT_EQ(Value(kAddr, bDoPulseCount, 0), 1u);
  // The one pulse left takes 2 ms at most, so the output must be low after 10 ms.
  Advance(std::chrono::milliseconds(10));
  ASSERT_TRUE(NextRefreshes(dio));
  EXPECT_EQ(Value(kAddr, bDoState, 0), 0u);
  EXPECT_TRUE(On(dio, io::kStartPulses));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// Start and stop write the same block, and the row names the action: 0 typed is continuous output,
// 5 a number of pulses, and stop has a text of its own.
TEST_F(CombinedPage, AFailedPulseWriteLogsByTheCount) {
  SetValue(kAddr, bDoMode, 0, 4);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  // Set once for the whole test: the refusal lasts through both starts and the stop.
  FailWritesOf(bDoPulseCount);
  const std::pair<const char*, const char*> cases[] = {{"0", "设置DO脉冲连续输出失败!"}, {"5", "设置DO脉冲输出个数失败!"}};
  for (const auto& [typed, failure] : cases) {
    SCOPED_TRACE(typed);
    ASSERT_TRUE(kiv::test::type(dio, io::kPulseCount, QString::fromLatin1(typed)));
    ASSERT_TRUE(kiv::test::click(dio, io::kStartPulses));
    EXPECT_EQ(LogCount(QString::fromUtf8(failure)), 1);
    // After a refusal the start button must be on again, or the next case could not click it.
    EXPECT_TRUE(On(dio, io::kStartPulses));
  }
  ASSERT_TRUE(kiv::test::click(dio, io::kStopPulses));
  EXPECT_EQ(LogCount(QStringLiteral("停止DO脉冲输出失败!")), 1);
}

// ---- DIO tab: typed values ----

TEST_F(CombinedPage, TypedValuesAreCheckedBeforeTheyAreWritten) {
  // Counter mode, filter on and pulse mode together turn on every button the table uses.
  SetValue(kAddr, bDiMode, 0, 4);
  SetValue(kAddr, bDiFilter, 0, 1);
  SetValue(kAddr, bDoMode, 0, 4);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  // The rows run in order on one open tab, so a refused entry expects the value the row before it
  // left: "abc" leaves 1000 and "x" leaves 25.
  struct Case {
    int edit, button, block;
    const char* typed;
    uint32_t written;  // the module's value afterwards
    const char* box;   // null: taken
  };
  // A negative count is taken and wraps into 32 bits: -1 becomes 4294967296 - 1 = 4294967295.
  // Widths and pulse counts start at 0, so "-2" is refused there.
  const Case cases[] = {
      {io::kCount, io::kSetCount, bDiCount, "-1", 4294967295u, nullptr},
      {io::kCount, io::kSetCount, bDiCount, "1000", 1000, nullptr},
      {io::kCount, io::kSetCount, bDiCount, "abc", 1000, "请输入-4294967295~4294967295范围内的整数"},
      {io::kDILowWidth, io::kSetDILowWidth, bDiWidthLow, "25", 25, nullptr},
      {io::kDILowWidth, io::kSetDILowWidth, bDiWidthLow, "x", 25, "请输入0~4294967295范围内的整数"},
      {io::kPulseCount, io::kStartPulses, bDoPulseCount, "-2", 0, "请输入0~4294967295范围内的整数"},
      {io::kPulseAdd, io::kAddPulses, bDoPulseAdd, "", 0, "请输入0~4294967295范围内的整数"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Emptied for each row, so that messages() holds only what this entry raised.
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(dio, c.edit, QString::fromLatin1(c.typed)));
    ASSERT_TRUE(kiv::test::click(dio, c.button));
    EXPECT_EQ(Value(kAddr, c.block, 0), c.written);
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList{});
  }
  // A refused entry raises its box but no log row, because nothing was sent to the module.
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// ---- DIO tab: the input poller ----

TEST_F(CombinedPage, TheInputPollerShowsLatchCounterAndOverflow) {
  SetValue(kAddr, bDiMode, 0, 2);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  ASSERT_TRUE(kiv::test::click(dio, io::kStartRead));
  EXPECT_FALSE(On(dio, io::kStartRead));
  SetInput(true);  // low to high: latched (a poll may read the state before the input rose, the latch after)
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    return Lamp(dio, io::kLatch)->state() == PictureState::On && Lamp(dio, io::kDIState)->state() == PictureState::On;
  }));
  EXPECT_EQ(Lamp(dio, io::kOverflow)->state(), PictureState::Unknown) << "not read in this mode";
  ASSERT_TRUE(kiv::test::click(dio, io::kClear));
  EXPECT_EQ(Value(kAddr, bDiLatch, 0), 0u);
  // The input is still high here. The latch stays cleared because it takes a new rising edge, not
  // a high level, to set it.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(dio, io::kLatch)->state() == PictureState::Off; }));

  // The counter at its top: the next rising edge overflows it.
  ASSERT_TRUE(kiv::test::choose(dio, io::kDIMode, 3));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !dio->Reader().isRunning(); }));
  // -1 is stored as 4294967295, the largest 32-bit count, so a single edge takes it over the top.
  ASSERT_TRUE(kiv::test::type(dio, io::kCount, QStringLiteral("-1")));
  ASSERT_TRUE(kiv::test::click(dio, io::kSetCount));
  // The input is high from the latch part, so it has to fall first; without this the next line
  // would make no edge.
  SetInput(false);
  SetInput(true);
  EXPECT_EQ(Value(kAddr, bDiOverflow, 0), 1u);
  // Reading was never started again: the poller started in mode 2 goes on after the mode change
  // and now reads overflow and count. The edge wrapped the count to 0, as the next wait shows.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(dio, io::kOverflow)->state() == PictureState::On; }));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(dio, io::kCount) == "0"; }));
  ASSERT_TRUE(kiv::test::click(dio, io::kStopRead));
  EXPECT_TRUE(On(dio, io::kStartRead));
  EXPECT_FALSE(dio->DIPoller().isArmed());
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// The lamp itself is the button. Cancel must leave the flag without a write; OK sends the write,
// and its refusal gives both a box and a log row.
TEST_F(CombinedPage, ClearingTheOverflowAsksFirstAndBoxesItsFailure) {
  SetValue(kAddr, bDiMode, 0, 4);
  SetValue(kAddr, bDiOverflow, 0, 1);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  m_boxes.answer(kiv::IDCANCEL);
  ASSERT_TRUE(kiv::test::click(dio, io::kOverflow));
  EXPECT_EQ(Value(kAddr, bDiOverflow, 0), 1u);
  FailWritesOf(bDiOverflow);
  m_boxes.answer(kiv::IDOK);
  ASSERT_TRUE(kiv::test::click(dio, io::kOverflow));
  // Both clicks ask the question, but only the second, answered with OK, goes on to the failure
  // box.
  EXPECT_EQ(m_boxes.messages(), (QStringList{"确定要清除溢出状态吗？", "确定要清除溢出状态吗？", "DI计数溢出标志清除失败"}));
  EXPECT_EQ(Value(kAddr, bDiOverflow, 0), 1u);
  EXPECT_EQ(LogTexts(), QStringList{"DI计数溢出标志清除失败"});  // the box, and its row
}

// A module that stops answering: one row when the run starts and one with its length when it is back.
TEST_F(CombinedPage, AFailingInputPollerLogsItsRunOnce) {
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  ASSERT_TRUE(kiv::test::click(dio, io::kStartRead));
  // One good reading first, so that the silence starts a new run of failures.
  ASSERT_TRUE(NextInputShows(dio));
  SetSilent(kAddr, true);
  // Several failed polls in a row, which must still give a single row for the run.
  ASSERT_TRUE(NextInputShows(dio, 3));
  SetSilent(kAddr, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    return LogTexts().filter(QStringLiteral("模块恢复正常应答（获取DI状态失败!，连续")).size() == 1;
  }));
  // Two, not one: the row for the recovery quotes the failure text too, so the filter finds both
  // the start and the end of the run.
  EXPECT_EQ(LogTexts().filter(QStringLiteral("获取DI状态失败!")).size(), 2) << LogTexts().join('|').toStdString();
}

// ---- DIO tab: toggles and workers ----

TEST_F(CombinedPage, TheTogglesDecideByTheStoredState) {
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  ASSERT_EQ(Lamp(dio, io::kToggleOutput)->state(), PictureState::Off);
  ASSERT_TRUE(kiv::test::click(dio, io::kToggleOutput));
  EXPECT_EQ(Value(kAddr, bDoState, 0), 1u);
  // The switch's own face changes with the click, while the state lamp follows by polling and is
  // waited for.
  EXPECT_EQ(Lamp(dio, io::kToggleOutput)->state(), PictureState::On);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(dio, io::kDOState)->state() == PictureState::On; }));
  // The stored state is now on, so the same button writes 0.
  ASSERT_TRUE(kiv::test::click(dio, io::kToggleOutput));
  EXPECT_EQ(Value(kAddr, bDoState, 0), 0u);

  ASSERT_TRUE(kiv::test::click(dio, io::kTogglePowerOn));
  EXPECT_EQ(Value(kAddr, bDoPowerOn, 0), 1u);
  EXPECT_EQ(Lamp(dio, io::kPowerOn)->state(), PictureState::On);
  EXPECT_EQ(Lamp(dio, io::kTogglePowerOn)->state(), PictureState::On);
  ASSERT_TRUE(kiv::test::click(dio, io::kTogglePowerOn));
  EXPECT_EQ(Value(kAddr, bDoPowerOn, 0), 0u);
}

// Opened on a silent module no state, latch or overflow lamp shows a level and no switch a face:
// none of them was read.
TEST_F(CombinedPage, AnUnreadOutputStateSwitchesNothing) {
  SetValue(kAddr, bDiMode, 0, 2);
  SetSilent(kAddr, true);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  for (int id : {io::kDIState, io::kLatch, io::kOverflow, io::kDOState, io::kPowerOn, io::kSafe, io::kToggleOutput,
                 io::kTogglePowerOn})
    EXPECT_EQ(Lamp(dio, id)->state(), PictureState::Unknown) << id;
  // The switch has a picture of its own for a state not read, so it does not pass for off.
  EXPECT_EQ(Lamp(dio, io::kToggleOutput)->shownPicture(), m_pictures.m_hbmDOUnknown);
  // The module answers again, so a write would get through: if none is sent, it is the unread
  // state that held it back.
  SetSilent(kAddr, false);
  // Called for its effect, not its result: the frames sent while opening must not count among the
  // writes checked below.
  SentFrames();
  ASSERT_TRUE(kiv::test::click(dio, io::kToggleOutput));
  ASSERT_TRUE(kiv::test::click(dio, io::kTogglePowerOn));
  EXPECT_EQ(Writes(), 0);
}

// A refused switch of the output or its power-on state is a row; the face stays on the module's state.
TEST_F(CombinedPage, ARefusedToggleIsLoggedAndKeepsItsFace) {
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  ASSERT_EQ(Lamp(dio, io::kToggleOutput)->state(), PictureState::Off);
  ASSERT_EQ(Lamp(dio, io::kTogglePowerOn)->state(), PictureState::Off);
  ClearLog();
  // The module answers with an exception during the two clicks only, and the log was emptied just
  // before, so the rows counted below come from these clicks.
  WithModule(kAddr, [](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 4; });
  ASSERT_TRUE(kiv::test::click(dio, io::kToggleOutput));
  ASSERT_TRUE(kiv::test::click(dio, io::kTogglePowerOn));
  WithModule(kAddr, [](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 0; });
  EXPECT_EQ(Lamp(dio, io::kToggleOutput)->state(), PictureState::Off);
  EXPECT_EQ(Lamp(dio, io::kTogglePowerOn)->state(), PictureState::Off);
  EXPECT_EQ(Value(kAddr, bDoState, 0), 0u);
  EXPECT_EQ(LogCount(QStringLiteral("设置DO输出状态失败!")), 1);
  EXPECT_EQ(LogCount(QStringLiteral("设置DO上电输出状态失败!")), 1);
}

// While the input poller's reads fail the state and the shown count are not read (not their last
// values); a refused width write puts the edit back on the module's width.
TEST_F(CombinedPage, AFailingInputPollShowsNothingReadAndARefusedWidthIsPutBack) {
  SetValue(kAddr, bDiMode, 0, 4);
  SetValue(kAddr, bDiCount, 0, 42);
  SetValue(kAddr, bDiWidthLow, 0, 9);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  ASSERT_EQ(kiv::itemText(dio, io::kDILowWidth), "9");
  FailWritesOf(bDiWidthLow);
  ClearLog();
  ASSERT_TRUE(kiv::test::type(dio, io::kDILowWidth, QStringLiteral("30")));
  ASSERT_TRUE(kiv::test::click(dio, io::kSetDILowWidth));
  EXPECT_EQ(kiv::itemText(dio, io::kDILowWidth), "9");
  EXPECT_EQ(LogTexts(), QStringList{"设置DI低电平最小宽度失败!"});
  ASSERT_TRUE(kiv::test::click(dio, io::kStartRead));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(dio, io::kCount) == "42"; }));
  // The state must have been known before the silence, or Unknown further down would prove
  // nothing.
  ASSERT_NE(Lamp(dio, io::kDIState)->state(), PictureState::Unknown);
  SetSilent(kAddr, true);
  // Waited for twice, since the first showing may belong to a poll that was under way when the
  // module went silent.
  ASSERT_TRUE(NextInputShows(dio));
  ASSERT_TRUE(NextInputShows(dio));
  EXPECT_EQ(kiv::itemText(dio, io::kCount), "");
  EXPECT_EQ(Lamp(dio, io::kDIState)->state(), PictureState::Unknown);
  EXPECT_EQ(Lamp(dio, io::kOverflow)->state(), PictureState::Unknown);
  SetSilent(kAddr, false);
  // Polling went on through the silence, so the count returns without another click on start.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(dio, io::kCount) == "42"; }));
  EXPECT_NE(Lamp(dio, io::kDIState)->state(), PictureState::Unknown);
}

// A count, pulse count or added pulse count the module refuses leaves its edit on what the
// module holds (the count it read, or nothing), not on the typed value.
TEST_F(CombinedPage, ARefusedCountWriteLeavesTheEditOnTheModulesValue) {
  SetValue(kAddr, bDiMode, 0, 4);
  SetValue(kAddr, bDiCount, 0, 42);
  SetValue(kAddr, bDoMode, 0, 4);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  ASSERT_TRUE(kiv::test::click(dio, io::kStartRead));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(dio, io::kCount) == "42"; }));
  // Stopped before anything is typed: a running poller would put 42 back by itself and hide
  // whether the refused write does.
  ASSERT_TRUE(kiv::test::click(dio, io::kStopRead));
  struct Case {
    int edit, button, block;
    const char* typed;
    const char* failure;
  };
  const Case cases[] = {{io::kCount, io::kSetCount, bDiCount, "7", "清除计数值失败!"},
                        {io::kPulseCount, io::kStartPulses, bDoPulseCount, "5", "设置DO脉冲输出个数失败!"},
                        {io::kPulseAdd, io::kAddPulses, bDoPulseAdd, "4", "设置DO脉冲输出增加个数失败!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    // Read before typing, so each edit is compared with what it really showed: "42" for the count,
    // and whatever the refreshes left in the two pulse edits.
    const QString held = kiv::itemText(dio, c.edit);
    FailWritesOf(c.block);
    ASSERT_TRUE(kiv::test::type(dio, c.edit, QString::fromLatin1(c.typed)));
    ASSERT_TRUE(kiv::test::click(dio, c.button));
    EXPECT_EQ(LogCount(QString::fromUtf8(c.failure)), 1);
    EXPECT_EQ(kiv::itemText(dio, c.edit), held) << "the module's, not the refused " << c.typed;
  }
  EXPECT_EQ(kiv::itemText(dio, io::kCount), "42");
}

// Has the analog reading, the input poller and the reader at work when the window goes, so that
// closing meets them in mid-run.
TEST_F(CombinedPage, ClosingThePageJoinsEveryWorker) {
  SetValue(kAddr, bDoMode, 0, 2);
  CQMR3437* page = OpenPage();
  ASSERT_NE(page, nullptr);
  CQMR3437DIO* dio = page->DIOTab();
  ASSERT_TRUE(Start(page->AITab()));
  ASSERT_TRUE(kiv::test::click(dio, io::kStartRead));
  ASSERT_TRUE(kiv::test::choose(dio, io::kDOMode, 2));  // starts the reader
  // The window is destroyed first and ClosePage comes last, because the checks between them still
  // use the page and its tabs.
  page->DestroyWindow();
  // Asked at once, without waitUntil: the workers must have ended by the time DestroyWindow
  // returns, not some time later.
  EXPECT_FALSE(dio->DOPoller().isRunning());
  EXPECT_FALSE(dio->DIPoller().isRunning());
  EXPECT_FALSE(dio->Reader().isRunning());
  EXPECT_FALSE(page->AITab()->Reader()->isRunning());
  EXPECT_FALSE(page->AITab()->IsRunning());
  ClosePage(page);
}
}  // namespace
}  // namespace aotest

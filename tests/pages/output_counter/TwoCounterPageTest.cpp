// The two-counter page: alarm modes and the controls they show, starting and stopping with the
// timers of each mode, refusals, the text log, the counter pages' parameters, the outputs by hand
// and the lamps, and a silent module that leaves the window free.
#include "OutputPagesFixture.h"

#include "pages/base/CSaveFile.h"
#include "pages/output_counter/CPropertyPage3926CNT.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace aotest {
namespace {

using namespace kiv::output_counter;
using namespace qmrmap;
namespace ids26 = kiv::output_counter::ids3926;

// Drives the two-counter page against a simulated module: tests seed the module's registers, open
// the page, act on its controls, then check the controls, the module and the log. Helpers here
// reach the counter fields under WithModule, run one poll to its end and read the lamps. Order
// matters, since the page takes its fields from the module on opening: seeding comes before
// Open3926, and a seed made later shows after a poll or a refill. Write refusals and silence
// belong to the module and last until the test lifts them.
class TwoCounter : public OutputPages {
 protected:
  // The lambda assigns through the reference that counterField returns and hands the value back as
  // WithModule's result, which is dropped here. The two alarm enables, fields 14 and 15, both sit
  // under counter 0, so n is 0 for them even where counter 1 is meant.
  void SetField(int n, int field, uint32_t v) {
    WithModule(addr::k3926, [&](sim::SimModule&, sim::CallModule& c) { return c.counterField(n, field) = v; });
  }
  uint32_t Field(int n, int field) {
    return WithModule(addr::k3926, [&](sim::SimModule&, sim::CallModule& c) { return c.counterField(n, field); });
  }
  // Timers 0..5 that run.
  static std::vector<unsigned> Running(CQMR3926* page) {
    // Ids are collected in ascending order, so tests compare the result with a sorted list. The
    // lamp timer, 6, lies outside the loop and does not appear.
    std::vector<unsigned> ids;
    for (unsigned id = 0; id < 6; ++id)
      if (page->hasTimer(id)) ids.push_back(id);
    return ids;
  }
  // OnTimer only starts the read, and its result reaches the controls later, so the wait must end
  // before a test looks at them. A failed ASSERT in this void helper leaves the helper but not the
  // test that called it.
  void Tick(CQMR3926* page, unsigned id) {
    page->OnTimer(id);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->PollPending(id); }));
  }
  static kiv::PictureState Lamp(CQMR3926* page, int k) {
    return kiv::itemAs<kiv::StatePicture>(page, ids26::kLamp[k])->state();
  }
  // The start control is a toggle: the same call starts a stopped counter and stops a running one.
  // The result tells whether the click was made, not whether the module accepted it; IsOn answers
  // that.
  static bool Start(CQMR3926* page, int n) { return kiv::test::click(page, ids26::kStart[n]); }
  static bool IsOn(CQMR3926* page, int n) { return kiv::form::toggleItem(page, ids26::kStart[n])->isOn(); }
};

TEST_F(TwoCounter, AlarmModesShowTheirControlsAndWhichOutputsTheUserMaySwitch) {
  struct Case {
    int mode, enable0, enable1;
    const char* label;
    int enableItems;
    bool do0, do1;
  };
  // In mode 1 counter 0's enable alone decides for both outputs: {1, 0, 1} leaves both switchable
  // although enable 1 is set. In mode 0 each enable locks its own output, so {0, 0, 1} frees DO0
  // and locks DO1. The enable combo has a third entry in mode 1 only.
  const Case cases[] = {{1, 1, 0, "上限\n报警值", 3, false, false}, {1, 2, 0, "上限\n报警值", 3, false, false},
                        {1, 0, 1, "上限\n报警值", 3, true, true},    {0, 0, 1, "报警值", 2, true, false},
                        {0, 1, 0, "报警值", 2, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.enable0 << " " << c.enable1);
    SetField(0, 13, uint32_t(c.mode));
    SetField(0, 14, uint32_t(c.enable0));
    SetField(0, 15, uint32_t(c.enable1));
    SetField(0, 18, 900);
    CQMR3926* page = Open3926();
    ASSERT_NE(page, nullptr);
    const bool upper = c.mode == 1;
    EXPECT_EQ(Text(page, ids26::kValue0Label), QString::fromUtf8(c.label));
    EXPECT_EQ(kiv::comboItem(page, ids26::kEnable0)->count(), c.enableItems);
    EXPECT_EQ(kiv::comboItem(page, ids26::kEnable0)->currentIndex(), c.enable0);
    // Counter 1's alarm controls have no use in mode 1, where counter 0 takes both limits; the
    // upper-upper edit is shown in exactly the opposite case.
    for (int id : {ids26::kCounter1Group, ids26::kEnable1, ids26::kValue1, ids26::kValue1Label, ids26::kEnable1Label})
      EXPECT_EQ(kiv::item(page, id)->isHidden(), upper) << id;
    EXPECT_EQ(kiv::item(page, ids26::kUpperUpper)->isHidden(), !upper);
    // The edit is filled from field 18 in both modes, also while it is hidden.
    EXPECT_EQ(Text(page, ids26::kUpperUpper), "900");
    EXPECT_EQ(kiv::isItemEnabled(page, ids26::kDo[0]), c.do0);
    EXPECT_EQ(kiv::isItemEnabled(page, ids26::kDo[1]), c.do1);
    ClosePage(page);
  }
}

// Each counter's value edit: labelled "当前值", in the page's own group only.
TEST_F(TwoCounter, CounterValuesCarryTheTemplatesLabel) {
  CQMR3926* page = Open3926();
  ASSERT_NE(page, nullptr);
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    QWidget* value = kiv::item(page, ids26::kValue[n]);
    auto* grid = qobject_cast<QGridLayout*>(value->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(value), &row, &column, &rows, &columns);
    // The value must not stand in column 0 itself, or the lookup of the row's label below would
    // find the value edit instead.
    ASSERT_GT(column, 0);
    auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("当前值"));
    int groups = 0;
    // Climbs from the edit's parent to the page and counts the group boxes on the way. One means
    // the edit is in a group that is not nested in another.
    for (QWidget* w = value->parentWidget(); w != page; w = w->parentWidget()) groups += qobject_cast<QGroupBox*>(w) != nullptr;
    EXPECT_EQ(groups, 1);
  }
}

TEST_F(TwoCounter, TheAlarmModeIsWrittenOnSelectionTheRestOnlyBySubmit) {
  SetField(0, 14, 1);
  CQMR3926* page = Open3926();
  ASSERT_NE(page, nullptr);
  // Typed before the mode changes, so that the checks below can tell a kept text from one refilled
  // from the module, whose field 16 is still 0.
  ASSERT_TRUE(kiv::test::type(page, ids26::kValue0, QStringLiteral("3000000000")));
  ASSERT_TRUE(kiv::test::choose(page, ids26::kAlarmMode, 1));
  EXPECT_EQ(Field(0, 13), 1u);
  EXPECT_EQ(Field(0, 16), 0u) << "the value waits for the submit";
  EXPECT_EQ(Text(page, ids26::kValue0), "3000000000") << "kept across the mode change";
  EXPECT_FALSE(kiv::isItemEnabled(page, ids26::kDo[0])) << "counter 0's alarm is on";
  ASSERT_TRUE(kiv::test::choose(page, ids26::kEnable0, 2));
  ASSERT_TRUE(kiv::test::type(page, ids26::kUpperUpper, QStringLiteral("4000000000")));
  ASSERT_TRUE(kiv::test::click(page, ids26::kApplyAlarm));
  EXPECT_EQ(Field(0, 14), 2u);
  // 3000000000 is above 2147483647, so a conversion through a signed 32-bit integer would spoil
  // it.
  EXPECT_EQ(Field(0, 16), 3000000000u) << "a count past 31 bits is not clamped";
  EXPECT_EQ(Field(0, 18), 4000000000u);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();

  // A value past 32 bits is refused with the range; nothing is written.
  ASSERT_TRUE(kiv::test::type(page, ids26::kValue0, QStringLiteral("4294967296")));
  // Taking the sent frames empties the record, so Writes() below counts only what this click sends
  // and not the accepted submit before it.
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, ids26::kApplyAlarm));
  EXPECT_EQ(m_boxes.messages().value(0), "请输入0~4294967295范围内的整数");
  EXPECT_EQ(Writes(), 0);
  // The refused range starts at the alarm mode's field, so this submit fails and the values
  // accepted earlier, 3000000000, 4000000000 and enable 2, must come back into the controls.
  FailWrites(addr::k3926, counterField(0, 13), 6);
  ASSERT_TRUE(kiv::test::type(page, ids26::kValue0, QStringLiteral("5")));
  ASSERT_TRUE(kiv::test::type(page, ids26::kUpperUpper, QStringLiteral("6")));
  ASSERT_TRUE(kiv::test::choose(page, ids26::kEnable0, 1));
  ASSERT_TRUE(kiv::test::click(page, ids26::kApplyAlarm));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置报警参数失败")});
  // Refused: the controls go back on what the module holds.
  EXPECT_EQ(Text(page, ids26::kValue0), "3000000000");
  EXPECT_EQ(Text(page, ids26::kUpperUpper), "4000000000");
  EXPECT_EQ(kiv::comboItem(page, ids26::kEnable0)->currentIndex(), 2);
  // A choice not submitted is not the module's: counting polls the alarm by the enable it holds.
  FailWrites(addr::k3926, 0, 0);
  ASSERT_TRUE(kiv::test::choose(page, ids26::kEnable0, 0));
  ASSERT_TRUE(Start(page, 0));
  // Counting in work mode 0 runs value timer 0, and the enable of 2 held by the module adds alarm
  // timer 4. Had the page gone by the combo, now at 0, timer 4 would be absent.
  EXPECT_EQ(Running(page), (std::vector<unsigned>{0, k3926AlarmTimer[0]})) << "the enable held is 2";
}

TEST_F(TwoCounter, StartingRunsTheTimersOfTheCountersModeAndStoppingEndsThem) {
  struct Case {
    int counter, workMode, enable;
    std::vector<unsigned> timers;
  };
  // Counting uses value timer 0 or 1, frequency uses 2 or 3, and the alarm timers are 4 and 5. A
  // frequency start does not start the alarm timer even with the enable set: {0, 1, 1} runs timer
  // 2 alone.
  const Case cases[] = {{0, 0, 0, {0}}, {0, 0, 1, {0, 4}}, {0, 0, 2, {0, 4}}, {0, 1, 1, {2}}, {1, 0, 1, {1, 5}},
                        {1, 1, 0, {3, 5}}};  // frequency: the alarm timer left as it was
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.counter << " mode " << c.workMode << " enable " << c.enable);
    SetField(c.counter, 0, uint32_t(c.workMode));
    // Counter 1's enable is field 15 of counter 0, hence 14 + counter with a fixed first argument.
    SetField(0, 14 + c.counter, uint32_t(c.enable));
    CQMR3926* page = Open3926();
    ASSERT_NE(page, nullptr);
    // With enable 0 a counting start has to end this leftover timer, so {0, 0, 0} expects timer 0
    // alone. A frequency start leaves it running, so {1, 1, 0} expects 3 and 5.
    if (c.enable == 0) page->SetTimer(k3926AlarmTimer[c.counter], 500);  // left from an earlier run
    ASSERT_TRUE(Start(page, c.counter));
    EXPECT_TRUE(IsOn(page, c.counter));
    EXPECT_EQ(Running(page), c.timers);
    for (unsigned id : c.timers) EXPECT_EQ(page->timerInterval(id), 500);
    ASSERT_TRUE(Start(page, c.counter));  // stop
    EXPECT_FALSE(IsOn(page, c.counter));
    // The stop also ends the alarm timer that a frequency start left alone, so nothing goes on
    // polling for a stopped counter.
    EXPECT_TRUE(Running(page).empty());
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(TwoCounter, ValueTimersShowTheCountOrTheFrequency) {
  SetField(1, 0, 1);  // counter 1 measures frequency
  // With the maximum at 32 bits the seeded count, and the 14 pulses added to it, stay below it.
  SetValue(addr::k3926, bCntMax, 0, 0xFFFFFFFFu);
  SetValue(addr::k3926, bCntValue, 0, 4000000000u);
  SetValue(addr::k3926, bCntValue, 1, 55);
  CQMR3926* page = Open3926();
  ASSERT_NE(page, nullptr);
  // Moves the module's time by two seconds: 7 Hz adds 14, giving 4000000014. Counter 1 must show
  // its rate, 3, and not a count that began at 55.
  Advance(std::chrono::seconds(2));  // counter 0's input runs at 7 Hz, counter 1's at 3 Hz
  Tick(page, k3926ValueTimer[0]);
  Tick(page, k3926FreqTimer[1]);
  EXPECT_EQ(Text(page, ids26::kValue[0]), "4000000014");
  EXPECT_EQ(Text(page, ids26::kValue[1]), "3");
  SetValue(addr::k3926, bCntValue, 0, 17);
  ASSERT_TRUE(kiv::test::click(page, ids26::kClear[0]));
  // No tick comes between the click and this check, so the clear itself has to update the edit.
  EXPECT_EQ(Text(page, ids26::kValue[0]), "0");
}

TEST_F(TwoCounter, RefusedStartsAndStopsAreLoggedAndChangeNothing) {
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    // Rows from the round before would upset the exact comparison of the log and the index used
    // for the stop's row.
    ClearLog();
    CQMR3926* page = Open3926();
    ASSERT_NE(page, nullptr);
    FailWrites(addr::k3926, blockAddr(bCntRun, n), 1);
    ASSERT_TRUE(Start(page, n));
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("计数器%1开始计数失败").arg(n)});
    EXPECT_FALSE(IsOn(page, n));
    EXPECT_TRUE(Running(page).empty()) << "no timers for a counter that did not start";
    FailWrites(addr::k3926, 0, 0);
    ASSERT_TRUE(Start(page, n));
    ASSERT_TRUE(IsOn(page, n));
    FailWrites(addr::k3926, blockAddr(bCntRun, n), 1);
    // The page believes the counter is running, so the click asks for a stop. When the module
    // refuses, toggle and timers must stay, because the counter goes on counting.
    ASSERT_TRUE(Start(page, n));  // the stop is refused
    // Row 0 is the refused start, and the accepted start in between adds no row, so the refused
    // stop is row 1. If it were missing, value(1) would give an empty string and the check would
    // fail without an index error.
    EXPECT_EQ(LogTexts().value(1), QStringLiteral("计数器%1停止计数失败").arg(n));
    EXPECT_TRUE(IsOn(page, n));
    EXPECT_FALSE(Running(page).empty());
    FailWrites(addr::k3926, 0, 0);
    ClosePage(page);
  }
}

TEST(CounterLog, NamesItsDayAndWritesTimeThenValueWithoutASeparator) {
  EXPECT_EQ(CounterLogName("QMR-3926", 1, QDate(2024, 5, 6), 0), "QMR-3926-01-20240506CNT0.Txt");
  // The slash becomes an underscore because it would otherwise split the file name into a
  // directory and a name. An address below 10 is padded to two digits.
  EXPECT_EQ(CounterLogName("QMR/3926", 12, QDate(2024, 11, 30), 1), "QMR_3926-12-20241130CNT1.Txt");
  const QString line = CounterLogLine(QDateTime(QDate(2024, 5, 6), QTime(13, 4, 5)), 123);
  EXPECT_EQ(line, "2024-05-06:13-04-05123");
  // The stamp is 10 characters of date, a colon and 8 of time, 19 in all. With no separator, this
  // fixed length is the one way to find where the value begins.
  EXPECT_EQ(line.mid(19), "123") << "the value starts at the 20th character";
}

TEST_F(TwoCounter, TheTextLogTakesOneLinePerValueTickUntilTheCounterStops) {
  CQMR3926* page = Open3926();
  ASSERT_NE(page, nullptr);
  // Cancelled: no log.
  ASSERT_TRUE(kiv::test::click(page, ids26::kSaveLog[0]));
  ASSERT_EQ(m_boxes.requests().size(), 1);
  const kiv::DialogRequest asked = m_boxes.requests()[0];
  EXPECT_EQ(asked.kind, kiv::DialogRequest::SaveFile);
  EXPECT_EQ(QFileInfo(asked.file.fileName).fileName(),
            CounterLogName("QMR-3926", addr::k3926, QDate::currentDate(), 0));
  EXPECT_FALSE(page->IsLogging(0));
  EXPECT_TRUE(kiv::isItemEnabled(page, ids26::kSaveLog[0]));

  const QString path = QDir(kiv::test::processTempDir()).filePath(QStringLiteral("cnt0.Txt"));
  {
    // The block ends the QFile's life, which flushes and closes it before the page opens the same
    // path. The old line proves that logging starts the file afresh and does not append.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents\r\n");
  }
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, ids26::kSaveLog[0]));
  EXPECT_TRUE(page->IsLogging(0));
  EXPECT_FALSE(kiv::isItemEnabled(page, ids26::kSaveLog[0]));
  ASSERT_TRUE(Start(page, 0));
  // Events are handled while Tick waits, so the running 500 ms timer could fire there and add
  // lines of its own. With it stopped, the file holds one line for each Tick.
  page->KillTimer(k3926ValueTimer[0]);  // the test ticks
  SetValue(addr::k3926, bCntValue, 0, 123);
  Tick(page, k3926ValueTimer[0]);
  SetValue(addr::k3926, bCntValue, 0, 4294967295u);
  Tick(page, k3926ValueTimer[0]);
  // The file is read back after this stop, which closes the log and so brings its lines to disk.
  ASSERT_TRUE(Start(page, 0));  // stop: the log closes
  EXPECT_FALSE(page->IsLogging(0));
  EXPECT_TRUE(kiv::isItemEnabled(page, ids26::kSaveLog[0]));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  // Splitting two lines that each end in a line feed gives three pieces, the last one empty. The
  // carriage return stays at the end of each line, as the checks below show.
  ASSERT_EQ(lines.size(), 3) << "two lines, the old contents gone";
  const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d:\\d\\d-\\d\\d-\\d\\d"));
  EXPECT_TRUE(time.match(QString::fromLatin1(lines[0])).hasMatch()) << lines[0].toStdString();
  EXPECT_EQ(lines[0].mid(19), "123\r");
  EXPECT_EQ(lines[1].mid(19), "4294967295\r");
  file.remove();
}

TEST_F(TwoCounter, CounterPagesSubmitModeAndFilterAndTheStartFollowsTheSubmittedMode) {
  CQMR3926* page = Open3926();
  ASSERT_NE(page, nullptr);
  QWidget* p0 = page->CounterPage(0);
  // The levels and the width are typed before the work mode is chosen, because frequency mode
  // disables the width edit. The width is still submitted from the disabled edit: field 5 becomes
  // 12.
  ASSERT_TRUE(kiv::test::type(p0, ids26::kHighTrigger, QStringLiteral("250")));
  ASSERT_TRUE(kiv::test::type(p0, ids26::kLowTrigger, QStringLiteral("-199")));
  ASSERT_TRUE(kiv::test::type(p0, ids26::kHighWidth, QStringLiteral("12")));
  ASSERT_TRUE(kiv::test::choose(p0, ids26::kWorkMode, 1));
  EXPECT_FALSE(kiv::isItemEnabled(p0, ids26::kInitValue));
  EXPECT_FALSE(kiv::isItemEnabled(p0, ids26::kHighWidth));
  EXPECT_TRUE(kiv::isItemEnabled(p0, ids26::kBuildTime));
  ASSERT_TRUE(kiv::test::click(p0, ids26::kApplyCounter[0]));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("计数器0参数设置成功")});
  EXPECT_EQ(Field(0, 0), 1u);
  EXPECT_EQ(Field(0, 7), 2u) << "250 mV in 100 mV units, the fraction dropped";
  // -199 mV gives -1, since the division drops the fraction towards zero; rounding down would give
  // -2. The field is unsigned, so the cast brings back the sign.
  EXPECT_EQ(int32_t(Field(0, 8)), -1);
  EXPECT_EQ(Field(0, 5), 12u);
  // Refilling turns the stored units back into millivolts: the 250 typed became 2 and now shows as
  // 200.
  page->FillCounterPage(0);
  EXPECT_EQ(Text(p0, ids26::kHighTrigger), "200");
  // The page has not been reopened, so the start must use the mode just submitted. Value timer 0
  // would mean it still used the mode read on opening.
  ASSERT_TRUE(Start(page, 0));
  EXPECT_EQ(Running(page), std::vector<unsigned>{k3926FreqTimer[0]}) << "the submitted work mode";

  // The isolated signal mode has no trigger levels.
  QWidget* p1 = page->CounterPage(1);
  // The edits are disabled by the choice alone; nothing is submitted for counter 1 here.
  ASSERT_TRUE(kiv::test::choose(p1, ids26::kSignalMode, 1));
  EXPECT_FALSE(kiv::isItemEnabled(p1, ids26::kHighTrigger));
  EXPECT_FALSE(kiv::isItemEnabled(p1, ids26::kLowTrigger));
}

TEST_F(TwoCounter, CounterPagesRefuseValuesPastTheirFieldsAndReportRefusedWrites) {
  SetField(1, 5, 21);
  CQMR3926* page = Open3926();
  ASSERT_NE(page, nullptr);
  QWidget* p1 = page->CounterPage(1);
  struct Bad {
    int id;
    const char* typed;
    const char* box;
  };
  // The initial and maximum values are unsigned 32-bit, the width and the trigger level signed.
  // 4294967296 and -2147483649 each lie one past their limit, and "abc" gets the same box as a
  // number out of range.
  const Bad bad[] = {{ids26::kInitValue, "abc", "请输入0~4294967295范围内的整数"},
                     {ids26::kMaxValue, "4294967296", "请输入0~4294967295范围内的整数"},
                     {ids26::kHighWidth, "-2147483649", "请输入-2147483648~2147483647范围内的整数"},
                     {ids26::kLowTrigger, "99999999999", "请输入-2147483648~2147483647范围内的整数"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.typed);
    // Puts back the field spoiled in the round before, so that the form holds one bad value and
    // the box can be traced to it.
    page->FillCounterPage(1);
    ASSERT_TRUE(kiv::test::type(p1, b.id, QString::fromUtf8(b.typed)));
    m_boxes.clear();
    SentFrames();
    ASSERT_TRUE(kiv::test::click(p1, ids26::kApplyCounter[1]));
    EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(b.box)});
    EXPECT_EQ(Writes(), 0);
  }
  page->FillCounterPage(1);
  struct Refused {
    int field;
    const char* text;
  };
  // A refused write puts the filter fields back on what the module holds.
  for (const Refused& r : {Refused{0, "初始化计数器1参数失败"}, Refused{4, "初始化滤波器1参数失败"}}) {
    SCOPED_TRACE(r.text);
    ClearLog();
    ASSERT_TRUE(kiv::test::type(p1, ids26::kHighWidth, QStringLiteral("33")));
    FailWrites(addr::k3926, counterField(1, r.field), 1);
    ASSERT_TRUE(kiv::test::click(p1, ids26::kApplyCounter[1]));
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(r.text)});
    // 33 was typed but the module kept 21, and the edit must show 21 again in both rounds, also
    // when the refused part is the counter's and not the filter's.
    EXPECT_EQ(Field(1, 5), 21u);
    EXPECT_EQ(Text(p1, ids26::kHighWidth), "21");
  }
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("成功")).isEmpty());
}

TEST_F(TwoCounter, OutputsByHandFollowTheModuleAndTheLampsTheAlarmPolls) {
  CQMR3926* page = Open3926();
  ASSERT_NE(page, nullptr);
  auto* do0 = kiv::itemAs<QPushButton>(page, ids26::kDo[0]);
  ASSERT_TRUE(kiv::test::click(page, ids26::kDo[0]));
  EXPECT_EQ(Value(addr::k3926, bCntOutput, 0), 1u);
  EXPECT_EQ(Lamp(page, 0), kiv::PictureState::On);
  // The caption names what the next click does: with the output on, it offers to switch it off.
  EXPECT_EQ(do0->text(), "DO0输出(关)");
  // Refused: a row, and the picture, the check and the caption stay on the module's state.
  FailWrites(addr::k3926, blockAddr(bCntOutput, 0), 2);
  ClearLog();
  ASSERT_TRUE(kiv::test::click(page, ids26::kDo[0]));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置开关量DO失败")});
  EXPECT_EQ(Value(addr::k3926, bCntOutput, 0), 1u);
  EXPECT_EQ(Lamp(page, 0), kiv::PictureState::On);
  // The click flips the checkable button by itself, so after a refusal the page has to set the
  // check back.
  EXPECT_TRUE(do0->isChecked());
  EXPECT_EQ(do0->text(), "DO0输出(关)");
  FailWrites(addr::k3926, 0, 0);

  // Mode 0: each poll shows its own output. Mode 1: timer 4 ends with counter 1's poll, which
  // draws both lamps off; timer 6 shows the outputs again.
  SetValue(addr::k3926, bCntOutput, 1, 1);
  Tick(page, k3926AlarmTimer[0]);
  EXPECT_EQ(Lamp(page, 0), kiv::PictureState::On);
  EXPECT_EQ(Lamp(page, 1), kiv::PictureState::On);
  // Module and combo are both put in mode 1, so the poll finds the same mode in either place.
  SetField(0, 13, 1);
  ASSERT_TRUE(kiv::test::choose(page, ids26::kAlarmMode, 1));
  Tick(page, k3926AlarmTimer[0]);
  EXPECT_EQ(Lamp(page, 0), kiv::PictureState::Off);
  EXPECT_EQ(Lamp(page, 1), kiv::PictureState::Off);
  // The lamps are drawn off, but the polled state is kept and still reads 1; -1 would mean the
  // output had not been read.
  EXPECT_EQ(page->DoState(0).ValueOr(-1), 1);
  // Called directly and not through Tick: the lamps are redrawn at once from the kept states, with
  // no read to wait for.
  page->OnTimer(k3926LampTimer);
  EXPECT_EQ(Lamp(page, 0), kiv::PictureState::On);
  EXPECT_EQ(Lamp(page, 1), kiv::PictureState::On);
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

// The LED counter and the alarm mode are written at once; a refused one is a log row and its combo
// goes back to what the module shows; a refused clear is a log row.
TEST_F(TwoCounter, TheLedComboAndTheAlarmModeGoBackWhenRefused) {
  CQMR3926* page = Open3926();
  ASSERT_NE(page, nullptr);
  // An accepted choice of 1 comes first, so that the later refusal must return the combo to 1 and
  // not merely to its first entry.
  ASSERT_TRUE(kiv::test::choose(page, ids26::kLedChannel, 1));
  EXPECT_EQ(Scalar(addr::k3926, sLedChannel), 1u);
  EXPECT_TRUE(LogTexts().isEmpty());
  // Silence differs from FailWrites: the module gives no reply at all, so these three actions fail
  // by time-out, and each must still end in one row.
  SetSilent(addr::k3926, true);
  ASSERT_TRUE(kiv::test::choose(page, ids26::kLedChannel, 0));
  ASSERT_TRUE(kiv::test::choose(page, ids26::kAlarmMode, 1));
  ASSERT_TRUE(kiv::test::click(page, ids26::kClear[0]));
  SetSilent(addr::k3926, false);
  EXPECT_EQ(kiv::comboItem(page, ids26::kLedChannel)->currentIndex(), 1);
  EXPECT_EQ(kiv::comboItem(page, ids26::kAlarmMode)->currentIndex(), 0);
  EXPECT_EQ(Scalar(addr::k3926, sLedChannel), 1u);
  for (const char* row : {"设置LED显示通道失败", "设置报警参数失败", "计数器0清零失败"})
    EXPECT_EQ(LogCount(QString::fromUtf8(row)), 1) << row;
}

// While the count's poll fails the count is not read: empty, and the text log takes no line for
// it; the module back, the next tick shows and logs it again.
TEST_F(TwoCounter, ASilentModuleLeavesTheWindowFreeAndLogsOneFailureRun) {
  CQMR3926* page = Open3926();
  ASSERT_NE(page, nullptr);
  const QString path = QDir(kiv::test::processTempDir()).filePath(QStringLiteral("silent-cnt0.Txt"));
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, ids26::kSaveLog[0]));
  ASSERT_TRUE(page->IsLogging(0));
  SetValue(addr::k3926, bCntValue, 0, 42);
  Tick(page, k3926ValueTimer[0]);
  SetSilent(addr::k3926, true);
  for (int i = 0; i < 3; ++i) {
    QElapsedTimer clock;
    clock.start();
    page->OnTimer(k3926ValueTimer[0]);
    // PollPending is still true from the call before. Without the skip, a slow module would let
    // reads pile up tick after tick.
    page->OnTimer(k3926ValueTimer[0]);  // skipped: the read is under way
    // Two calls that waited for the reply would take at least one time-out, so staying below it
    // shows that the window's thread is not held.
    EXPECT_LT(clock.elapsed(), m_timeoutMs) << "a tick waits for no reply";
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->PollPending(k3926ValueTimer[0]); }));
    EXPECT_EQ(Text(page, ids26::kValue[0]), QString()) << "no count while its read fails";
  }
  // Three polls failed in a row, but a row is added only when the run of failures begins;
  // otherwise a silent module would flood the log.
  EXPECT_EQ(LogCount(QStringLiteral("读取计数器0当前值失败")), 1) << LogTexts().join('|').toStdString();
  SetSilent(addr::k3926, false);
  SetValue(addr::k3926, bCntValue, 0, 43);
  Tick(page, k3926ValueTimer[0]);
  EXPECT_EQ(Text(page, ids26::kValue[0]), "43");
  // The counter was never started here, so no stop closes the text log; closing the page does, and
  // the file is read after that.
  ClosePage(page);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList values;
  // Drops the empty piece after the last line feed, then cuts the 19-character stamp and trims the
  // carriage return to leave the bare count.
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.isEmpty()) values << QString::fromLatin1(line.mid(19)).trimmed();
  EXPECT_EQ(values, (QStringList{"42", "43"})) << "no line for the silent ticks";
  file.remove();
}

// The lamps show an output state only as polled: unknown before the first alarm poll and while
// it fails, also when the lamp timer draws them again.
TEST_F(TwoCounter, TheLampsShowNoOutputStateThatWasNotRead) {
  SetValue(addr::k3926, bCntOutput, 1, 1);
  CQMR3926* page = Open3926();
  ASSERT_NE(page, nullptr);
  // The module already holds output 1 on, but no alarm poll has run, so the redraw has no state to
  // show and must not draw it as off.
  page->OnTimer(k3926LampTimer);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(Lamp(page, k), kiv::PictureState::Unknown) << k;
  // One poll of counter 0's timer reads both outputs: lamp 0 becomes off and lamp 1 on.
  Tick(page, k3926AlarmTimer[0]);
  page->OnTimer(k3926LampTimer);
  EXPECT_EQ(Lamp(page, 0), kiv::PictureState::Off);
  EXPECT_EQ(Lamp(page, 1), kiv::PictureState::On);
  SetSilent(addr::k3926, true);
  Tick(page, k3926AlarmTimer[0]);
  // The module answers again before the lamps are redrawn. They must stay unknown, because the
  // lamp timer draws the result of the last poll, which failed, and reads nothing itself.
  SetSilent(addr::k3926, false);
  page->OnTimer(k3926LampTimer);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(Lamp(page, k), kiv::PictureState::Unknown) << k;
}

}  // namespace
}  // namespace aotest

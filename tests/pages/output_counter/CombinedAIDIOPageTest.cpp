// The four-input, one-DI, one-DO page: the tab host, the AI tab's capped codes, CSV columns and
// life behind the other tab, and the DIO tab's mode tables, refreshes, pulse train, typed values,
// toggles, failures and workers.
#include "OutputPagesFixture.h"

#include "dialogs/analog/CAIPanel.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CEnTabCtrl.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/output_counter/CQMR3437.h"
#include "pages/output_counter/CQMR3437AI.h"
#include "pages/output_counter/CQMR3437DIO.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace aotest {
namespace {

using namespace qmrmap;
namespace io = kiv::output_counter::ids3437;
using kiv::PictureState;
constexpr int kAddr = addr::k3437;

// Fixture of the tests here. It adds to OutputPages the ways to open the page or its DIO tab, to
// wait for the pollers and to record a CSV file. The waits count from the value at the call, so
// they work at whatever point of a test they are used.
class CombinedPage : public OutputPages {
 protected:
  // The base goes first. A failed ASSERT here makes gtest skip the test body, so no test records
  // into a missing directory.
  void SetUp() override {
    OutputPages::SetUp();
    ASSERT_TRUE(m_dir.isValid());
  }
  // Returns null when the page could not be opened, so callers assert on it before use. The page
  // is shown because several tests check the visibility of its tabs.
  CQMR3437* OpenPage() {
    CQMR3437* page = Open<CQMR3437>(k3437, kAddr);
    if (page) page->show();
    return page;
  }
  // The page stays on its AI tab, so tests that begin here drive the DIO controls while that tab
  // is hidden. Checks on such controls must not rely on isVisible().
  CQMR3437DIO* OpenDIO() {
    CQMR3437* page = OpenPage();
    return page ? page->DIOTab() : nullptr;
  }
  static kiv::StatePicture* Lamp(QWidget* tab, int id) { return kiv::itemAs<kiv::StatePicture>(tab, id); }
  // Tells whether a control is enabled, not whether a lamp is lit; for lamps the tests compare
  // Lamp()->state().
  static bool On(QWidget* tab, int id) { return kiv::isItemEnabled(tab, id); }
  static QString ValueText(COneTemplatePage* ai, int ch) {
    return kiv::itemText(ai->AIPanel(), CAIPanel::IDC_FIRST_VALUE + ch);
  }
  // The next refresh of the output poller (it reads the module after the call).
  static bool NextRefreshes(CQMR3437DIO* dio, int more = 2) {
    // Two refreshes by default, since the first one counted may come from a read begun before the
    // call. With Refreshes() at 5 the wait ends at 7, and refresh 7 has read what the test has
    // just set.
    const int target = dio->Refreshes() + more;
    return kiv::test::waitUntil([&] { return dio->Refreshes() >= target; });
  }
  // The same wait for the input poller. It needs that poller to be started with kStartRead, or the
  // count stands still and the wait fails.
  static bool NextInputShows(CQMR3437DIO* dio, int more = 2) {
    const int target = dio->InputShows() + more;
    return kiv::test::waitUntil([&] { return dio->InputShows() >= target; });
  }
  static bool WaitReadings(COneTemplatePage* ai, int more) {
    const int target = ai->Readings() + more;
    return kiv::test::waitUntil([&] { return ai->Readings() >= target; });
  }
  // The interval has to be in its edit before the click on start. The control ids come from the
  // page's model row instead of being fixed here.
  bool Start(COneTemplatePage* ai, const char* interval = "20") {
    kiv::setItemText(ai, ai->ModelRow().ids.interval, QString::fromLatin1(interval));
    return kiv::test::click(ai, ai->ModelRow().ids.start);
  }
  bool Stop(COneTemplatePage* ai) { return kiv::test::click(ai, ai->ModelRow().ids.stop); }
  // The path is queued before the browse click, which asks for it; the check box then turns saving
  // on. Files are numbered rows0.csv, rows1.csv and so on, so a second call in one test gets its
  // own file. Rows arrive later, so callers wait on FileLines.
  QString Record(COneTemplatePage* ai) {
    const QString path = m_dir.filePath(QStringLiteral("rows%1.csv").arg(m_nFiles++));
    m_boxes.answerPath(path);
    kiv::itemAs<QPushButton>(ai->Recorder(), IDC_SAVE_BROWSE)->click();
    kiv::itemAs<QCheckBox>(ai->Recorder(), IDC_SAVE_ENABLE)->click();
    return path;
  }
  // Splits one CSV line into trimmed fields. A comma at the end of the line leaves an empty last
  // field, which is dropped: "Time   ,AI0(V)   ," gives Time and AI0(V). The drop comes before the
  // trimming, so a last field made of blanks is kept as an empty one.
  static QStringList Fields(const QString& line) {
    QStringList fields = line.split(QLatin1Char(','));
    if (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
    for (QString& f : fields) f = f.trimmed();
    return fields;
  }
  // The private-block register of a per-channel value, for failing its writes.
  void FailWritesOf(int block) { FailWrites(kAddr, BlockRegister(block, 0), 2); }
  // Sets the level of digital input 0, stamped with the simulated clock. Latch and counter react
  // to a change from low to high, so a test that needs an edge must set false first if the input
  // is already high.
  void SetInput(bool level) {
    WithModule(kAddr, [&](sim::SimModule&, sim::CallModule& c) {
      c.setInput(0, level, m_clock->now());
      return 0;
    });
  }

  // QTemporaryDir deletes itself and the recorded files when the fixture is destroyed.
  QTemporaryDir m_dir;
  int m_nFiles = 0;
};

// ---- host ----

TEST_F(CombinedPage, WithoutItsPortThePageBoxesAndMakesNoTabs) {
  const kiv::pages::PageRow* row = kiv::pages::FindPageRow(k3437);
  ASSERT_NE(row, nullptr);
  // Built by hand because the port has to be one the page cannot find, here the one after kCom.
  auto* page = new CQMR3437(*row, kCom + 1, kAddr);
  page->SetContext(Context(), row);
  page->Create(row->templateId, nullptr);
  m_pages.push_back(page);
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("未找到设备信息，操作无效。")});
  EXPECT_EQ(page->Tabs()->count(), 0);
  // With no tabs made, AITab() gives null, so code that uses the tabs must be ready for that.
  EXPECT_EQ(page->AITab(), nullptr);
  ClosePage(page);
}

// The first reads run on the page's worker: a silent module keeps the window serving events.
TEST_F(CombinedPage, ASilentModuleLeavesTheWindowResponsive) {
  // Silence comes before Create, so that the first reads already run into time-outs.
  SetSilent(kAddr, true);
  const kiv::pages::PageRow* row = kiv::pages::FindPageRow(k3437);
  auto* page = new CQMR3437(*row, kCom, kAddr);
  page->SetContext(Context(), row);
  page->Create(row->templateId, nullptr);
  m_pages.push_back(page);
  page->show();
  // The page must still be reading at this point, otherwise the timer check below would prove
  // nothing.
  EXPECT_TRUE(kiv::IsReading(page));
  bool served = false;
  // A zero timer fires as soon as the event loop runs. Were the reads done on the window's thread,
  // it would fire after them and IsReading would be false by then.
  QTimer::singleShot(0, page, [&] { served = true; });
  ASSERT_TRUE(kiv::test::waitUntil([&] { return served; }));
  EXPECT_TRUE(kiv::IsReading(page)) << "the timer waited for the module's time-outs";
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
  // After a failed read the combo has no selection, so an unknown mode cannot be mistaken for the
  // first one.
  EXPECT_EQ(kiv::comboItem(page->DIOTab(), io::kDIMode)->currentIndex(), -1);
  EXPECT_EQ(LogCount(QStringLiteral("获取DI输入模式失败!")), 1);
  ClosePage(page);
}

TEST_F(CombinedPage, OpensOnTheAITabWithBothTabsAndWritesNothing) {
  SentFrames();
  CQMR3437* page = OpenPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Tabs()->count(), 2);
  EXPECT_EQ(page->Tabs()->GetItemText(0), "AI");
  EXPECT_EQ(page->Tabs()->GetItemText(1), "DIO");
  EXPECT_EQ(page->Tabs()->GetDrawMode(), 1);
  EXPECT_EQ(g_TabLookFlags, uint32_t(ETC_ALL));
  EXPECT_TRUE(page->AITab()->isVisible());
  EXPECT_FALSE(page->DIOTab()->isVisible());
  // Control ids run by channel from 0, so this is the range of channel 1, the first of the two in
  // 0 ～ 2.5V.
  QComboBox* range = kiv::comboItem(page->AITab()->AIPanel(), CAIPanel::IDC_FIRST_RANGE + 1);
  EXPECT_EQ(range->currentText(), "0 ～ 2.5V");
  EXPECT_EQ(range->count(), 5);
  EXPECT_EQ(kiv::itemText(page->DIOTab(), io::kDIMode), "普通DI输入");
  EXPECT_EQ(kiv::itemText(page->DIOTab(), io::kDOMode), "立即输出");
  // The output poller is armed without a click and with its tab hidden, while the input poller
  // waits for kStartRead.
  EXPECT_TRUE(page->DIOTab()->DOPoller().isArmed());
  // Opening may read the module but must not change its settings.
  EXPECT_EQ(Writes(), 0);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// ---- AI tab ----

// Channels 1 and 3 are in 0~2.5 V: 3000 there reads as 2047 does; 0~5 V takes 3000 as it is.
TEST_F(CombinedPage, ACodeAbove2047In0To2_5VIsTakenAs2047InDisplayWaveformAndCsv) {
  // Channels 0 and 2 are the control pair: the same two codes in a range without the cap. By code
  // * 5 / 4096 they give 3.662 and 2.499 V, so they must differ where channels 1 and 3 agree.
  const std::pair<int, double> held[] = {{0, 3000}, {1, 3000}, {2, 2047}, {3, 2047}};
  for (const auto& [ch, raw] : held) HoldRaw(kAddr, ch, raw);
  CQMR3437* page = OpenPage();
  ASSERT_NE(page, nullptr);
  CQMR3437AI* ai = page->AITab();
  ASSERT_TRUE(Start(ai));
  const QString path = Record(ai);
  // The first line of the file is the header, so two lines mean one row of values. The second
  // condition waits for the panel, which is compared with that row below.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return FileLines(path).size() >= 2 && !ValueText(ai, 3).isEmpty(); }));
  EXPECT_EQ(ValueText(ai, 1), ValueText(ai, 3));
  EXPECT_NE(ValueText(ai, 0), ValueText(ai, 2));
  EXPECT_EQ(ai->WaveForm()->Samples(1).back(), ai->WaveForm()->Samples(3).back());
  EXPECT_NE(ai->WaveForm()->Samples(0).back(), ai->WaveForm()->Samples(2).back());
  const QStringList row = Fields(FileLines(path)[1]);
  // The time and four channels make five fields, so channel ch stands at index ch + 1: row[2] is
  // channel 1 and row[4] is channel 3.
  ASSERT_EQ(row.size(), 5);
  EXPECT_EQ(row[2], row[4]);
  EXPECT_EQ(row[2], ValueText(ai, 1));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// The fixed-on channels can be switched off in the panel once stopped; the columns follow.
TEST_F(CombinedPage, OnlyTheEnabledChannelsHaveColumnsOfTwentyBytes) {
  CQMR3437* page = OpenPage();
  ASSERT_NE(page, nullptr);
  CQMR3437AI* ai = page->AITab();
  ASSERT_TRUE(Start(ai));
  EXPECT_FALSE(kiv::isItemEnabled(ai->AIPanel(), CAIPanel::IDC_FIRST_RANGE)) << "ranges locked while running";
  ASSERT_TRUE(Stop(ai));
  // A click toggles the check box, so channels 1 and 3, which are on at first, go off. This has to
  // happen between Stop and the next Start.
  for (int ch : {1, 3}) ASSERT_TRUE(kiv::test::click(ai->AIPanel(), CAIPanel::IDC_FIRST_CHECK + ch));
  ASSERT_TRUE(Start(ai));
  const QString path = Record(ai);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return FileLines(path).size() >= 3; }));
  const QStringList lines = FileLines(path);
  EXPECT_EQ(Fields(lines[0]), (QStringList{"Time", "AI0(V)", "AI2(V)"}));
  for (const QString& line : lines.mid(0, 3)) {
    SCOPED_TRACE(line.toStdString());
    // Three columns of 20 bytes, padding and separators included, make 60. The header has to fit
    // the same width as the rows.
    EXPECT_EQ(line.toLatin1().size(), 3 * 20);
    EXPECT_EQ(Fields(line).size(), 3);
  }
}

TEST_F(CombinedPage, AcquisitionGoesOnBehindTheDIOTabAndTheLastValuesShowOnReturn) {
  CQMR3437* page = OpenPage();
  ASSERT_NE(page, nullptr);
  CQMR3437AI* ai = page->AITab();
  ASSERT_TRUE(Start(ai));
  const QString path = Record(ai);
  ASSERT_TRUE(WaitReadings(ai, 2));
  page->Tabs()->setCurrentIndex(1);
  EXPECT_EQ(page->CurrentTab(), 1);
  EXPECT_FALSE(ai->isVisible());
  // Both base values are taken after the switch, so whatever was shown or written before it does
  // not count.
  const int displays = ai->Displays();
  const qsizetype rows = FileLines(path).size();
  // The code changes while the tab is hidden, so the text checked at the end can come just from a
  // reading made behind the DIO tab.
  HoldRaw(kAddr, 2, 1024);
  ASSERT_TRUE(WaitReadings(ai, 5));
  EXPECT_EQ(ai->Displays(), displays) << "no display while hidden";
  EXPECT_GT(FileLines(path).size(), rows + 3) << "rows go on";
  page->Tabs()->setCurrentIndex(0);
  // No events are processed between the switch and this check: the tab change itself must show the
  // last reading, and exactly once.
  EXPECT_EQ(ai->Displays(), displays + 1) << "the last reading at once";
  // 1024 * 5.0 / 4096 is 1.25, so the text is 1.250.
  EXPECT_EQ(ValueText(ai, 2), QString::asprintf("%0.3f", 1024 * 5.0 / 4096));
}

// ---- DIO tab: the mode tables ----

TEST_F(CombinedPage, EachInputModeShowsItsControlsAndReads) {
  // One row gives the stored mode and filter, then what the page must show for them right after
  // opening, before the input poller has run.
  struct Case {
    int mode;
    uint8_t filter;
    bool filterBox, edits, buttons, count;
    const char* clear;  // null: hidden
    const char* countText;
    PictureState latch;
  };
  // The last two rows share the stored count 1234: mode 4 shows it as it is, mode 5 with one
  // decimal as 123.4. The latch is stored as 1 in all five, yet its lamp is lit in mode 2 alone
  // and stays Unknown elsewhere.
  const Case cases[] = {
      {1, 0, true, false, false, false, nullptr, "", PictureState::Unknown},
      {1, 1, true, true, true, false, nullptr, "", PictureState::Unknown},
      {2, 0, false, false, false, false, "清除锁存", "", PictureState::On},
      {4, 0, true, true, true, true, "清除计数值", "1234", PictureState::Unknown},
      {5, 1, false, false, false, true, nullptr, "123.4", PictureState::Unknown},
  };
  // A new page is opened for each case, because what is tested is the state built from the first
  // reads.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " filter " << int(c.filter));
    SetValue(kAddr, bDiMode, 0, uint32_t(c.mode));
    SetValue(kAddr, bDiFilter, 0, c.filter);
    SetValue(kAddr, bDiLatch, 0, 1);
    SetValue(kAddr, bDiWidthLow, 0, 15);
    SetValue(kAddr, bDiCount, 0, 1234);
    CQMR3437* page = OpenPage();
    ASSERT_NE(page, nullptr);
    CQMR3437DIO* dio = page->DIOTab();
    // Modes count from 1 and combo entries from 0, so mode 4 is entry 3.
    EXPECT_EQ(kiv::comboItem(dio, io::kDIMode)->currentIndex(), c.mode - 1);
    EXPECT_EQ(On(dio, io::kFilter), c.filterBox);
    EXPECT_EQ(On(dio, io::kDILowWidth), c.edits);
    EXPECT_EQ(On(dio, io::kSetDIHighWidth), c.buttons);
    EXPECT_EQ(On(dio, io::kCount), c.count);
    // isVisibleTo(dio) asks whether the button would show if its tab did. The DIO tab is behind
    // the AI tab here, so isVisible() would be false in all cases.
    EXPECT_EQ(kiv::item(dio, io::kClear)->isVisibleTo(dio), c.clear != nullptr);
    if (c.clear) {
      EXPECT_EQ(kiv::itemText(dio, io::kClear), QString::fromUtf8(c.clear));
    }
    if (c.filterBox) {
      EXPECT_EQ(kiv::itemText(dio, io::kDILowWidth), "15");
    }
    EXPECT_EQ(kiv::itemText(dio, io::kCount), QString::fromUtf8(c.countText));
    EXPECT_EQ(Lamp(dio, io::kLatch)->state(), c.latch);
    // Overflow is not part of the first reads; its lamp stays Unknown until the input poller has
    // run.
    EXPECT_EQ(Lamp(dio, io::kOverflow)->state(), PictureState::Unknown);
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// Changing the mode by hand differs from opening in it: a page opened in mode 4 with filter 0 has
// its set buttons enabled, as the table above shows, while here they stay off until the filter box
// is clicked.
TEST_F(CombinedPage, FromPlainInputToCounterTheEditsComeOnAndTheFilterBoxAlignsTheButtons) {
  SetValue(kAddr, bDiFilter, 0, 0);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  EXPECT_FALSE(On(dio, io::kDILowWidth));
  EXPECT_FALSE(On(dio, io::kSetDILowWidth));
  ASSERT_TRUE(kiv::test::choose(dio, io::kDIMode, 3));
  EXPECT_EQ(Value(kAddr, bDiMode, 0), 4u);
  EXPECT_TRUE(On(dio, io::kDILowWidth));
  EXPECT_TRUE(On(dio, io::kDIHighWidth));
  EXPECT_FALSE(On(dio, io::kSetDILowWidth));
  EXPECT_FALSE(On(dio, io::kSetDIHighWidth));
  // The mode change starts the reader; the filter is clicked after it has ended, so that its
  // results cannot mix with the click.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !dio->Reader().isRunning(); }));
  ASSERT_TRUE(kiv::test::click(dio, io::kFilter));
  EXPECT_EQ(Value(kAddr, bDiFilter, 0), 1u);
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
    // Entry 2 would be mode 3. The write fails, so the combo must return to entry 0, which is the
    // module's mode 1.
    ASSERT_TRUE(kiv::test::choose(dio, c.combo, 2));
    EXPECT_EQ(kiv::comboItem(dio, c.combo)->currentIndex(), 0);
    EXPECT_EQ(Value(kAddr, c.block, 0), 1u);
    EXPECT_EQ(LogCount(QString::fromUtf8(c.failure)), 1);
  }
  // The stored modes are checked apart from the combos: a right text over a wrong stored mode
  // would go unnoticed above.
  EXPECT_EQ(dio->DIMode(), 1);
  EXPECT_EQ(dio->DOMode(), 1);
}

// ---- DIO tab: refreshes ----

TEST_F(CombinedPage, TheDelayIsRefreshedUnlessItIsBeingEdited) {
  SetValue(kAddr, bDoMode, 0, 2);
  SetValue(kAddr, bDoDelayLH, 0, 30);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  EXPECT_EQ(kiv::itemText(dio, io::kDelay), "30");
  SetValue(kAddr, bDoDelayLH, 0, 40);
  ASSERT_TRUE(NextRefreshes(dio));
  EXPECT_EQ(kiv::itemText(dio, io::kDelay), "40");
  // Typing marks the edit as being changed, and from then on the refreshes leave its text alone.
  // Without that, the next poll would put 40 back over the user's 55.
  ASSERT_TRUE(kiv::test::type(dio, io::kDelay, QStringLiteral("55")));
  ASSERT_TRUE(NextRefreshes(dio));
  EXPECT_EQ(kiv::itemText(dio, io::kDelay), "55");
  ASSERT_TRUE(kiv::test::click(dio, io::kSetDelay));
  EXPECT_EQ(Value(kAddr, bDoDelayLH, 0), 55u);
  // The set button ended the editing, so a new value from the module must show again; a mark left
  // behind would keep 55 here.
  SetValue(kAddr, bDoDelayLH, 0, 77);
  ASSERT_TRUE(NextRefreshes(dio));
  EXPECT_EQ(kiv::itemText(dio, io::kDelay), "77");
}

TEST_F(CombinedPage, NoPendingPulsesShowZeroOnceThenTheTypingStays) {
  SetValue(kAddr, bDoMode, 0, 4);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  // With a pulse count of 0 the first refresh fills the fields; later ones must leave them alone,
  // or a user could not type a count between two polls.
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
  // The 9 is replaced by the module's own value, which is still 0, because pulses are now pending.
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
  EXPECT_EQ(Value(kAddr, bDoState, 0), 1u);
  // Widths of 10 are 1 ms each, so a pulse takes 2 ms and three take 6 ms. Ten milliseconds are
  // enough for the whole train.
  Advance(std::chrono::milliseconds(10));
  ASSERT_TRUE(NextRefreshes(dio));  // the module moves on at its next request
  EXPECT_EQ(Value(kAddr, bDoPulseCount, 0), 0u);
  EXPECT_EQ(Value(kAddr, bDoState, 0), 0u);

  // Continuous output, then "停止": a count of 1, the train ends after its pulse.
  ASSERT_TRUE(kiv::test::type(dio, io::kPulseCount, QStringLiteral("0")));
  ASSERT_TRUE(kiv::test::click(dio, io::kStartPulses));
  // Time for 25 pulses of 2 ms. The count must still be 0, which here means output without end,
  // not a finished train.
  Advance(std::chrono::milliseconds(50));
  ASSERT_TRUE(NextRefreshes(dio));
  EXPECT_EQ(Value(kAddr, bDoPulseCount, 0), 0u);
  ASSERT_TRUE(kiv::test::click(dio, io::kStopPulses));
  EXPECT_EQ(Value(kAddr, bDoPulseCount, 0), 1u);
  // The last pulse needs 2 ms, so the output must be off after 10.
  Advance(std::chrono::milliseconds(10));
  ASSERT_TRUE(NextRefreshes(dio));
  EXPECT_EQ(Value(kAddr, bDoState, 0), 0u);
  EXPECT_TRUE(On(dio, io::kStartPulses));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(CombinedPage, AFailedPulseWriteLogsByTheCount) {
  SetValue(kAddr, bDoMode, 0, 4);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  // One failing register serves the whole test, since start and stop both write the pulse count;
  // the log text depends on what was asked.
  FailWritesOf(bDoPulseCount);
  const std::pair<const char*, const char*> cases[] = {{"0", "设置DO脉冲连续输出失败!"}, {"5", "设置DO脉冲输出个数失败!"}};
  for (const auto& [typed, failure] : cases) {
    SCOPED_TRACE(typed);
    ASSERT_TRUE(kiv::test::type(dio, io::kPulseCount, QString::fromLatin1(typed)));
    ASSERT_TRUE(kiv::test::click(dio, io::kStartPulses));
    EXPECT_EQ(LogCount(QString::fromUtf8(failure)), 1);
    // Start must stay enabled after a failure, or the next case and the user could not try again.
    EXPECT_TRUE(On(dio, io::kStartPulses));
  }
  ASSERT_TRUE(kiv::test::click(dio, io::kStopPulses));
  EXPECT_EQ(LogCount(QStringLiteral("停止DO脉冲输出失败!")), 1);
}

// ---- DIO tab: typed values ----

TEST_F(CombinedPage, TypedValuesAreCheckedBeforeTheyAreWritten) {
  // These modes and the filter enable the edits and buttons used below: counter and widths on the
  // input side, pulses on the output side.
  SetValue(kAddr, bDiMode, 0, 4);
  SetValue(kAddr, bDiFilter, 0, 1);
  SetValue(kAddr, bDoMode, 0, 4);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  struct Case {
    int edit, button, block;
    const char* typed;
    uint32_t written;  // the module's value afterwards
    const char* box;   // null: taken
  };
  // The order matters, as a refused text must leave what the row before it wrote: abc leaves 1000
  // and x leaves 25. The counter takes negative numbers modulo 2^32, so -1 becomes 4294967295; the
  // pulse count refuses them.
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
    // Boxes are cleared for each case, so a message left from the case before cannot satisfy or
    // spoil the comparison.
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(dio, c.edit, QString::fromLatin1(c.typed)));
    ASSERT_TRUE(kiv::test::click(dio, c.button));
    EXPECT_EQ(Value(kAddr, c.block, 0), c.written);
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList{});
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// ---- DIO tab: the input poller ----

TEST_F(CombinedPage, TheInputPollerShowsLatchCounterAndOverflow) {
  SetValue(kAddr, bDiMode, 0, 2);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  ASSERT_TRUE(kiv::test::click(dio, io::kStartRead));
  EXPECT_FALSE(On(dio, io::kStartRead));
  SetInput(true);  // low to high: latched
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(dio, io::kLatch)->state() == PictureState::On; }));
  EXPECT_EQ(Lamp(dio, io::kDIState)->state(), PictureState::On);
  EXPECT_EQ(Lamp(dio, io::kOverflow)->state(), PictureState::Off) << "in every mode once polled";
  ASSERT_TRUE(kiv::test::click(dio, io::kClear));
  // The click writes the module at once, but the lamp follows with a later poll and has to be
  // waited for. The input is still high, which does not set the latch again without a new edge.
  EXPECT_EQ(Value(kAddr, bDiLatch, 0), 0u);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(dio, io::kLatch)->state() == PictureState::Off; }));

  // The counter at its top: the next rising edge overflows it.
  ASSERT_TRUE(kiv::test::choose(dio, io::kDIMode, 3));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !dio->Reader().isRunning(); }));
  // -1 is stored as 4294967295, the highest 32-bit count, so a single edge is enough to wrap it to
  // 0.
  ASSERT_TRUE(kiv::test::type(dio, io::kCount, QStringLiteral("-1")));
  ASSERT_TRUE(kiv::test::click(dio, io::kSetCount));
  // The input is still high from the latch part, so it must go low before it can rise.
  SetInput(false);
  SetInput(true);
  EXPECT_EQ(Value(kAddr, bDiOverflow, 0), 1u);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(dio, io::kOverflow)->state() == PictureState::On; }));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(dio, io::kCount) == "0"; }));
  ASSERT_TRUE(kiv::test::click(dio, io::kStopRead));
  EXPECT_TRUE(On(dio, io::kStartRead));
  EXPECT_FALSE(dio->DIPoller().isArmed());
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(CombinedPage, ClearingTheOverflowAsksFirstAndBoxesItsFailure) {
  SetValue(kAddr, bDiMode, 0, 4);
  SetValue(kAddr, bDiOverflow, 0, 1);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  // The answer is queued before the click, because the question is asked while the click is
  // handled.
  m_boxes.answer(kiv::IDCANCEL);
  ASSERT_TRUE(kiv::test::click(dio, io::kOverflow));
  EXPECT_EQ(Value(kAddr, bDiOverflow, 0), 1u);
  FailWritesOf(bDiOverflow);
  m_boxes.answer(kiv::IDOK);
  ASSERT_TRUE(kiv::test::click(dio, io::kOverflow));
  // Both questions and then the failure are expected: the refusal wrote nothing, and the confirmed
  // attempt ended in a box with the flag still set.
  EXPECT_EQ(m_boxes.messages(), (QStringList{"确定要清除溢出状态吗？", "确定要清除溢出状态吗？", "DI计数溢出标志清除失败"}));
  EXPECT_EQ(Value(kAddr, bDiOverflow, 0), 1u);
}

// A module that stops answering: one row when the run starts and one with its length when it ends.
TEST_F(CombinedPage, AFailingInputPollerLogsItsRunOnce) {
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  ASSERT_TRUE(kiv::test::click(dio, io::kStartRead));
  // Good polls come first, so that the silence below starts a new run of failures.
  ASSERT_TRUE(NextInputShows(dio));
  SetSilent(kAddr, true);
  // The count of shows goes on while the module is silent, so three more mean several failed polls
  // in one run.
  ASSERT_TRUE(NextInputShows(dio, 3));
  SetSilent(kAddr, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    return LogTexts().filter(QStringLiteral("获取DI状态失败!（连续")).size() == 1;
  }));
  // The shorter text matches the opening row and the closing one that carries the length, so two
  // rows in total, however many polls failed.
  EXPECT_EQ(LogTexts().filter(QStringLiteral("获取DI状态失败!")).size(), 2) << LogTexts().join('|').toStdString();
}

// ---- DIO tab: toggles and workers ----

TEST_F(CombinedPage, TheTogglesDecideByTheStoredState) {
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  ASSERT_EQ(Lamp(dio, io::kToggleOutput)->state(), PictureState::Off);
  ASSERT_TRUE(kiv::test::click(dio, io::kToggleOutput));
  EXPECT_EQ(Value(kAddr, bDoState, 0), 1u);
  EXPECT_EQ(Lamp(dio, io::kToggleOutput)->state(), PictureState::On);
  // The button's own lamp changes with the click, but kDOState is checked with a wait because it
  // follows the module's state as polled.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(dio, io::kDOState)->state() == PictureState::On; }));
  // The same button now has to switch off, which shows that the first click also updated the
  // stored state.
  ASSERT_TRUE(kiv::test::click(dio, io::kToggleOutput));
  EXPECT_EQ(Value(kAddr, bDoState, 0), 0u);

  ASSERT_TRUE(kiv::test::click(dio, io::kTogglePowerOn));
  EXPECT_EQ(Value(kAddr, bDoPowerOn, 0), 1u);
  EXPECT_EQ(Lamp(dio, io::kPowerOn)->state(), PictureState::On);
  EXPECT_EQ(Lamp(dio, io::kTogglePowerOn)->state(), PictureState::On);
  ASSERT_TRUE(kiv::test::click(dio, io::kTogglePowerOn));
  EXPECT_EQ(Value(kAddr, bDoPowerOn, 0), 0u);
}

TEST_F(CombinedPage, AnUnreadOutputStateSwitchesNothing) {
  SetSilent(kAddr, true);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  // The module answers again before the clicks, so a write would get through; none may be sent,
  // because the state to invert was not read.
  SetSilent(kAddr, false);
  SentFrames();
  ASSERT_TRUE(kiv::test::click(dio, io::kToggleOutput));
  ASSERT_TRUE(kiv::test::click(dio, io::kTogglePowerOn));
  EXPECT_EQ(Writes(), 0);
}

TEST_F(CombinedPage, ClosingThePageJoinsEveryWorker) {
  SetValue(kAddr, bDoMode, 0, 2);
  CQMR3437* page = OpenPage();
  ASSERT_NE(page, nullptr);
  CQMR3437DIO* dio = page->DIOTab();
  ASSERT_TRUE(Start(page->AITab()));
  ASSERT_TRUE(kiv::test::click(dio, io::kStartRead));
  ASSERT_TRUE(kiv::test::choose(dio, io::kDOMode, 2));  // starts the reader
  // Closed without stopping anything first: both pollers, the reader and the acquisition are in
  // use, and DestroyWindow has to end them itself. The page and tab objects stay usable
  // afterwards, until ClosePage.
  page->DestroyWindow();
  EXPECT_FALSE(dio->DOPoller().isRunning());
  EXPECT_FALSE(dio->DIPoller().isRunning());
  EXPECT_FALSE(dio->Reader().isRunning());
  EXPECT_FALSE(page->AITab()->Reader()->isRunning());
  EXPECT_FALSE(page->AITab()->IsRunning());
  ClosePage(page);
}

// ---- the demo bus ----

class CombinedDemoBus : public CombinedPage {
 protected:
  // The demo bus is chosen before the base SetUp, so that the fixture is set up with it.
  void SetUp() override {
    UseDemoBus();
    CombinedPage::SetUp();
  }
};

TEST_F(CombinedDemoBus, BothTabsReadTheModuleAndAreSaved) {
  CQMR3437* page = Open<CQMR3437>(k3437, 76);
  ASSERT_NE(page, nullptr);
  page->show();
  ASSERT_TRUE(kiv::test::click(page->AITab(), 1352));
  // Two displays make sure the saved picture has values in it.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->AITab()->Displays() >= 2; }));
  EXPECT_LE(page->sizeHint().width(), 1006 - 30) << "fits the page host";
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3437_AI.png"))));
  page->Tabs()->setCurrentIndex(1);
  ASSERT_TRUE(kiv::test::click(page->DIOTab(), io::kStartRead));
  ASSERT_TRUE(NextInputShows(page->DIOTab(), 2));
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3437_DIO.png"))));
  // Rows that report a failure are filtered out and must be absent; other log rows are allowed
  // here, unlike in the tests that want an empty log.
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

}  // namespace
}  // namespace aotest

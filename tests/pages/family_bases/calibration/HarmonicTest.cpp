/*
 * Drives the harmonic dialog against a simulated meter, from ticking tree items to the rows and
 * the file that come out. Ticks in the tree choose what a pass reads; the frame runs the pass
 * between the form's start and stop buttons, and results are appended to the list view. Input
 * registers set in the simulator supply the values, and holding register 268 shows whether closing
 * reached the module. Register access goes through WithModule, which holds the bus lock, while
 * list contents and button states are waited for through the event loop.
 */
#include "SimPortFixture.h"

#include "pages/family_bases/CHarmonic.h"
#include "pages/family_bases/CHarmonicFrame.h"
#include "pages/family_bases/CHarmonicListView.h"
#include "pages/family_bases/CHarmonicMeterRead.h"
#include "pages/family_bases/CHarmonicTreeView.h"
#include "platform/CodePage.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"

#include <QDir>
#include <QFile>

namespace calib_test {
namespace {

// Opens the port before building the dialog, because the dialog takes m_port in its constructor.
// The helpers reach through the frame to its views, so they are usable only while m_dlg exists.
class Harmonic : public SimPort {
 protected:
  void SetUp() override {
    SimPort::SetUp();
    Open({{9, kMeterModule}});
    // Presetting 1 makes the closing write observable: a 0 found later has to have been written.
    WithModule(9, [](sim::SimModule& m) { m.holding[268] = 1; });
    m_dlg = std::make_unique<CHarmonic>(m_port, 9, "QMR-3275D");
    m_dlg->show();
    kiv::test::processEvents();
  }
  // The dialog is closed and destroyed before the base fixture takes down the port it works on.
  // Tests that have already called done(0) come through here and call it a second time.
  void TearDown() override {
    m_dlg->done(0);
    m_dlg.reset();
    SimPort::TearDown();
  }
  CHarmonicFrame* frame() { return m_dlg->Frame(); }
  CHarmonicTreeView* tree() { return frame()->m_pTreeView; }
  CHarmonicListView* list() { return frame()->m_pListView; }
  CHarmonicMeterRead* form() { return frame()->m_pForm; }
  QTreeWidgetItem* child(int group, int index) { return tree()->topLevelItem(group)->child(index); }
  void Tick(QTreeWidgetItem* item, bool on) { item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }
  // Starts a pass and waits until the frame has re-enabled "开始采集".
  void Pass() {
    // A failed ASSERT here leaves only Pass(), not the calling test, so the checks after a call
    // still run.
    ASSERT_TRUE(kiv::test::click(form(), CHarmonicMeterRead::IDC_START));
    EXPECT_FALSE(kiv::isItemEnabled(form(), CHarmonicMeterRead::IDC_START));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::isItemEnabled(form(), CHarmonicMeterRead::IDC_START); }, 20000));
  }
  std::unique_ptr<CHarmonic> m_dlg;
};

// Each phase has 51 consecutive registers. Voltage starts at 99, so phase B's 51st is 99 + 51 + 50
// = 200; current starts at 299, so phase B's 12th is 299 + 51 + 11 = 361. The totals run from 459
// to 464, voltage phases first. A text without a phase gives -1.
TEST_F(Harmonic, ItemTextsNameTheirRegisters) {
  const std::pair<const char*, int> cases[] = {
      {"A相电压第1次谐波含量", 99},  {"B相电压第51次谐波含量", 200}, {"C相电压第9次谐波含量", 209},
      {"A相电流第10次谐波含量", 308}, {"B相电流第12次谐波含量", 361}, {"C相电流第51次谐波含量", 451},
      {"A相电压总谐波畸变率", 459},  {"C相电流总谐波畸变率", 464},  {"谐波畸变率", -1},
  };
  for (const auto& [text, reg] : cases) EXPECT_EQ(CHarmonicTreeView::RegisterOf(QString::fromUtf8(text)), reg) << text;
}

TEST_F(Harmonic, TreeHoldsSevenGroupsInOrderAndTheViewsReportedThemselves) {
  ASSERT_NE(tree(), nullptr);
  ASSERT_NE(list(), nullptr);
  ASSERT_NE(form(), nullptr);
  EXPECT_EQ(m_dlg->windowTitle(), "电流谐波");
  ASSERT_EQ(tree()->topLevelItemCount(), 7);
  EXPECT_EQ(tree()->topLevelItem(4)->text(0), "B相电流谐波含量");
  EXPECT_TRUE(tree()->topLevelItem(4)->font(0).bold());
  EXPECT_EQ(child(4, 11)->text(0), "B相电流第12次谐波含量");
  EXPECT_EQ(tree()->topLevelItem(6)->childCount(), 6);
  EXPECT_EQ(list()->columnCount(), 3);
  EXPECT_EQ(list()->model()->headerData(1, Qt::Horizontal).toString(), "显示名称");
}

// Ticking a group ticks its children and expands it. Unticking one child clears the group without
// clearing the siblings, and the group is ticked again once its last missing child is. The item
// ticked last becomes the current one.
TEST_F(Harmonic, TickingPropagatesDownAndUp) {
  QTreeWidgetItem* group = tree()->topLevelItem(1);
  Tick(group, true);
  for (int i = 0; i < 51; ++i) ASSERT_EQ(group->child(i)->checkState(0), Qt::Checked) << i;
  EXPECT_TRUE(group->isExpanded());
  Tick(group->child(7), false);
  EXPECT_EQ(group->checkState(0), Qt::Unchecked);
  EXPECT_EQ(group->child(8)->checkState(0), Qt::Checked) << "siblings keep theirs";
  Tick(group->child(7), true);
  EXPECT_EQ(group->checkState(0), Qt::Checked);
  EXPECT_EQ(tree()->currentItem(), group->child(7));
}

TEST_F(Harmonic, APassReadsTheTickedItemsIntoRows) {
  // Register values are hundredths of a percent: 1234 becomes 12.34% and 7 becomes 0.07%.
  // Registers 361 and 463 belong to the two items ticked below.
  WithModule(9, [](sim::SimModule& m) {
    m.input[361] = 1234;
    m.input[463] = 7;
  });
  Tick(child(4, 11), true);  // B相电流第12次谐波含量
  Tick(child(6, 4), true);   // B相电流总谐波畸变率
  Pass();
  ASSERT_EQ(list()->itemCount(), 2);
  EXPECT_EQ(list()->itemText(0, 0), "0");
  EXPECT_EQ(list()->itemText(0, 1), "B相电流第12次谐波含量");
  EXPECT_EQ(list()->itemText(0, 2), "12.34%");
  EXPECT_EQ(list()->itemText(1, 1), "B相电流总谐波畸变率");
  EXPECT_EQ(list()->itemText(1, 2), "0.07%");
  // The two rows have different background colours, the first row one and the second row the
  // other.
  EXPECT_EQ(list()->cellBackColor(0, 1), RGB(176, 224, 230));
  EXPECT_EQ(list()->cellBackColor(1, 1), RGB(192, 192, 192));
  EXPECT_TRUE(NewLog().isEmpty());

  // A module that stops answering: the row is marked and the failure logged, not the old value shown.
  WithModule(9, [](sim::SimModule& m) { m.faults.silent = true; });
  Pass();
  // A second pass appends to the rows of the first, so its results start at row 2. The earlier
  // NewLog() call had consumed the log, which leaves just the two failures here.
  ASSERT_EQ(list()->itemCount(), 4);
  EXPECT_EQ(list()->itemText(2, 2), "读取失败");
  EXPECT_EQ(NewLog(), (QStringList{"读取B相电流第12次谐波含量失败", "读取B相电流总谐波畸变率失败"}));

  ASSERT_TRUE(kiv::test::click(form(), CHarmonicMeterRead::IDC_CLEAR));
  EXPECT_EQ(list()->itemCount(), 0);
  // Clearing also resets the counter that numbers the rows, so numbering starts again from 0.
  EXPECT_EQ(list()->m_nRowCounter, 0);
}

// With no item ticked the pass still disables and re-enables the start button, as Pass() checks,
// but appends nothing.
TEST_F(Harmonic, NothingTickedEndsAtOnce) {
  Pass();
  EXPECT_EQ(list()->itemCount(), 0);
}

TEST_F(Harmonic, TheTenThousandthRowDropsTheOldestFiveThousand) {
  const uint16_t v = 100;
  // Fills the list to one row below the limit, numbered 0 to 9998, without any trimming yet.
  for (int i = 0; i < 9999; ++i) list()->AppendValue("A相电压第1次谐波含量", &v);
  ASSERT_EQ(list()->itemCount(), 9999);
  list()->AppendValue("A相电压第2次谐波含量", &v);
  // Dropping rows 0 to 4999 leaves the 4999 rows numbered 5000 to 9998, and the new one makes
  // 5000. It is numbered 4999, its position in the shortened list, so the numbers do not keep
  // rising across a trim.
  EXPECT_EQ(list()->itemCount(), 5000);
  EXPECT_EQ(list()->itemText(0, 0), "5000");
  EXPECT_EQ(list()->itemText(4999, 0), "4999");
  EXPECT_EQ(list()->itemText(4999, 1), "A相电压第2次谐波含量");
}

TEST_F(Harmonic, ExportAppendsCommaLinesInTheAnsiCodePage) {
  WithModule(9, [](sim::SimModule& m) { m.input[99] = 1234; });
  kiv::test::TempDir dir;
  const QString path = dir.file("ListData.csv");
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(form(), CHarmonicMeterRead::IDC_SAVE));  // empty list: the file, no lines
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_EQ(QFile(path).size(), 0);
  Tick(child(0, 0), true);
  Pass();
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(form(), CHarmonicMeterRead::IDC_SAVE));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Every column is followed by a comma, the last one included, and the line ends in CR LF. The
  // comparison is on bytes, so the encoding is checked along with the text.
  EXPECT_EQ(f.readAll(), kiv::codepage::toCp936("0,A相电压第1次谐波含量,12.34%,\r\n"));
  m_boxes.answerPath(dir.file("no/such/folder/x.csv"));
  ASSERT_TRUE(kiv::test::click(form(), CHarmonicMeterRead::IDC_SAVE));
  EXPECT_EQ(m_boxes.messages(), QStringList{"数据保存文件打开失败。"});
}

TEST_F(Harmonic, ClosingStopsThePassThenClearsTheModuleRegister) {
  QTreeWidgetItem* group = tree()->topLevelItem(0);
  Tick(group, true);  // 51 items: a pass of a few seconds
  ASSERT_TRUE(kiv::test::click(form(), CHarmonicMeterRead::IDC_START));
  // Two rows prove that the pass is under way; fewer than 51 after closing prove that it was cut
  // short.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return list()->itemCount() >= 2; }));
  m_dlg->done(0);
  EXPECT_FALSE(frame()->IsReading());
  EXPECT_LT(list()->itemCount(), 51);
  WithModule(9, [](sim::SimModule& m) { EXPECT_EQ(m.holding[268], 0); });
}

// A module that refuses the closing write keeps its harmonic display on: the log says so.
TEST_F(Harmonic, ARefusedClosingWriteIsARow) {
  WithModule(9, [](sim::SimModule& m) {
    m.faults.refuseFunction = 16;
    m.faults.refuseRegister = 268;
  });
  // Discards earlier messages so that the comparison below sees only what closing logs.
  NewLog();
  m_dlg->done(0);
  EXPECT_EQ(NewLog(), QStringList{QStringLiteral("关闭谐波显示失败")});
  WithModule(9, [](sim::SimModule& m) {
    EXPECT_EQ(m.holding[268], 1);
    // Lifts the fault so that the fixture's own done(0) does not meet it.
    m.faults.refuseFunction = 0;
  });
}

TEST_F(Harmonic, StopEndsThePassAndEnablesStart) {
  Tick(tree()->topLevelItem(2), true);
  ASSERT_TRUE(kiv::test::click(form(), CHarmonicMeterRead::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return list()->itemCount() >= 1; }));
  ASSERT_TRUE(kiv::test::click(form(), CHarmonicMeterRead::IDC_STOP));
  EXPECT_FALSE(frame()->IsReading());
  EXPECT_TRUE(kiv::isItemEnabled(form(), CHarmonicMeterRead::IDC_START));
  // The row count must hold while pending events are processed, so a result still queued at the
  // stop may not add a row.
  const int rows = list()->itemCount();
  kiv::test::processEvents();
  EXPECT_EQ(list()->itemCount(), rows);
}

TEST_F(Harmonic, ScreenReadsWell) {
  WithModule(9, [](sim::SimModule& m) {
    // Registers 350 to 355 are the first six harmonics of phase B current. Integer division gives
    // 1234, 617, 411, 308, 246 and 205, a falling series for the picture.
    for (int n = 1; n <= 6; ++n) m.input[349 + n] = uint16_t(1234 / n);
  });
  for (int i = 0; i < 6; ++i) Tick(child(4, i), true);
  Pass();
  list()->setSelectedRow(1);
  const QString dir = kiv::test::screenDir();
  ASSERT_TRUE(kiv::test::grabToPng(m_dlg.get(), dir + "/harmonic.png"));
}

}  // namespace
}  // namespace calib_test

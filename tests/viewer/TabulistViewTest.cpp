// Tabulist's window: start state, file choice, totals and navigation as shown, log menu, command line,
// closing while indexing, and pictures of the window with a file loaded.
#include "viewer/CAboutDlg.h"
#include "viewer/CDialogWaveForm.h"
#include "viewer/CLogEdit.h"
#include "viewer/CMainFrame.h"
#include "viewer/CPageTableModel.h"
#include "viewer/CTabulistApp.h"
#include "viewer/CTabulistView.h"

#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WindowSweep.h"
#include "tests/viewer/DataFileWriter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QScreen>
#include <QTableView>
#include <QTranslator>
#include <QValueAxis>

#include <cmath>
#include <cstdio>
#include <set>

using V = CTabulistView;

namespace {

const int kNavigation[] = {V::IDC_FIRST_SEGMENT, V::IDC_PREV_SEGMENT, V::IDC_NEXT_SEGMENT,
                           V::IDC_LAST_SEGMENT,  V::IDC_PREV_PAGE,    V::IDC_NEXT_PAGE};

// Three segments, 1007 rows: 5 rows of 2 channels, an empty one, 1000 rows of AI0, AI12, DI3.
void writeThreeSegments(const QString& path) {
  fixture::DataFileWriter w(path);
  w.rows(2, 2);
  w.header(fixture::aiTitles(2));
  w.rows(5, 2);
  w.header({"AI7(mA)"});
  w.header({"AI0(V)", "AI12(mA)", "DI3(x)"});
  w.rows(1000, 3);
}

QStringList headers(QTableView* list) {
  QStringList h;
  for (int c = 0; c < list->model()->columnCount(); ++c)
    h << list->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  return h;
}

struct ViewTest : ::testing::Test {
  void SetUp() override {
    kiv::test::app();
    app = std::make_unique<CTabulistApp>();
    ASSERT_TRUE(app->InitInstance({}));
    view = app->m_pView;
    file = dir.file(QStringLiteral("COM3_1_QMR-3425.csv"));
    writeThreeSegments(file);
  }
  void TearDown() override { app.reset(); }

  QString text(int id) const { return kiv::itemText(view, id); }
  bool enabled(int id) const { return kiv::isItemEnabled(view, id); }
  QString log() const { return view->logEdit()->text(); }
  bool logHas(const QString& t) const { return log().contains(t); }
  // Browse answered with the file; waits until the first page of segment 0 is shown.
  void browseFile() {
    kiv::DialogHook hook;
    hook.answerPath(file);
    view->OnBnClickedBrowse();
    ASSERT_TRUE(kiv::test::waitUntil(
        [&] {
          return !view->engine().isBusy() && text(V::IDC_PAGE_LABEL) == "1/1" && logHas("完成操作..") &&
                 enabled(V::IDC_BROWSE);  // the controls come back with a queued call after the page
        }));
  }

  kiv::test::TempDir dir;
  QString file;
  std::unique_ptr<CTabulistApp> app;
  CTabulistView* view = nullptr;
};

}  // namespace

// The toolkit's dialogs (file choice, messages) get the Chinese texts Kiv's have.
TEST_F(ViewTest, ToolkitDialogsSpeakChinese) {
  if (QTranslator probe; !probe.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    GTEST_SKIP() << "the toolkit's Chinese texts are not installed";
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("文件名称(&N)："));
}

// The frame's place is 1,000 x 760 at (100, 100) where the whole window fits the screen's free area
// (a panel at the top, the window's title bar and borders), else moved and shrunk into it.
TEST(MainFramePlace, TheWholeWindowLiesWithinTheAvailableArea) {
  const QMargins frame(1, 30, 1, 1);
  struct Case {
    QRect available;
    QRect place;
  };
  const Case cases[] = {
      {QRect(0, 27, 1280, 773), QRect(100, 57, 1000, 742)},   // 1280 x 800 with a panel
      {QRect(0, 0, 1280, 800), QRect(100, 39, 1000, 760)},    // 1280 x 800, no panel: moved up
      {QRect(0, 27, 1600, 973), QRect(100, 100, 1000, 760)},  // 1600 x 1000: the usual place
      {QRect(0, 0, 800, 600), QRect(1, 30, 798, 569)},        // smaller than the place
  };
  for (const Case& c : cases) {
    const QRect place = CMainFrame::OnGetMinMaxInfo(c.available, frame);
    EXPECT_EQ(place, c.place) << c.available.width() << "x" << c.available.height();
    EXPECT_TRUE(c.available.contains(place.marginsAdded(frame)));
  }
  EXPECT_EQ(CMainFrame::OnGetMinMaxInfo(QRect(0, 0, 1920, 1080)), QRect(100, 100, 1000, 760));
}

TEST_F(ViewTest, StartState) {
  CMainFrame* frame = app->m_pMainWnd;
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Tabulist Show"));
  // At its place on this screen: no narrower than the window can be, and no wider than the screen
  // where the platform keeps a first shown window on a screen narrower than that.
  auto atPlace = [frame] {
    const QRect want = frame->MaximizedGeometry(), now = frame->geometry();
    const QSize full = want.size().expandedTo(frame->minimumSizeHint());
    return now.topLeft() == want.topLeft() &&
           (now.size() == full || now.size() == full.boundedTo(frame->screen()->geometry().size()));
  };
  ASSERT_TRUE(kiv::test::waitUntil(atPlace));
  frame->showMaximized();  // as the user maximizes it
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !frame->isMaximized() && atPlace(); }));
  // The whole window, title bar and borders too, ends above the screen's bottom.
  EXPECT_LE(frame->frameGeometry().bottom(), frame->screen()->availableGeometry().bottom());
  QStringList menus;
  for (QAction* a : frame->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"操作(&O)", "视图(&V)", "帮助(&H)"}));
  EXPECT_EQ(frame->action(CMainFrame::ID_APP_ABOUT)->text(), QStringLiteral("关于 Tabulist(&A)..."));
  EXPECT_EQ(frame->messagePane()->text(), QStringLiteral("就绪"));
  frame->action(CMainFrame::ID_VIEW_STATUS_BAR)->trigger();
  EXPECT_FALSE(frame->statusBar()->isVisibleTo(frame));

  // Only Browse and the navigation buttons can be used.
  EXPECT_TRUE(enabled(V::IDC_BROWSE));
  for (int id : kNavigation) EXPECT_TRUE(enabled(id)) << id;
  EXPECT_FALSE(enabled(V::IDC_LOAD));
  EXPECT_FALSE(enabled(V::IDC_POINTS_PER_PAGE));
  EXPECT_FALSE(enabled(V::IDC_PATH));
  EXPECT_EQ(text(V::IDC_POINTS_PER_PAGE), "150");
  EXPECT_EQ(text(V::IDC_SEGMENT_LABEL), QStringLiteral("当前段号/总段数"));
  EXPECT_EQ(text(V::IDC_PAGE_LABEL), QStringLiteral("当前页号/总页数"));
  EXPECT_EQ(kiv::item(view, V::IDC_POINTS_PER_PAGE)->toolTip(),
            QStringLiteral("每页显示的每通道数据点数，每次修改之后，数据将从第0页重新加载数据。（按ENTER键生效；取值范围[10,10000]）"));
  EXPECT_EQ(kiv::item(view, V::IDC_PAGE_LABEL)->toolTip(), QStringLiteral("当前段数据中，当前页号/总页数"));
  EXPECT_EQ(kiv::item(view, V::IDC_SEGMENT_LABEL)->toolTip(), QStringLiteral("数据文件中，当前段号/总段数"));

  // Table tab: columns Time and AI0..AI7; the waveform tab shows the empty chart with eight boxes.
  EXPECT_EQ(headers(view->list()), QStringList({"Time", "AI0", "AI1", "AI2", "AI3", "AI4", "AI5", "AI6", "AI7"}));
  EXPECT_EQ(view->list()->horizontalHeader()->sectionSize(0), 130);
  EXPECT_EQ(view->list()->horizontalHeader()->sectionSize(1), 100);
  EXPECT_EQ(view->tab()->tabText(0), QStringLiteral("表格"));
  EXPECT_TRUE(view->list()->isVisible());
  EXPECT_FALSE(view->waveForm()->isVisible());
  view->tab()->setCurrentIndex(1);
  EXPECT_FALSE(view->list()->isVisible());
  ASSERT_TRUE(view->waveForm()->isVisible());
  EXPECT_EQ(view->waveForm()->shownChannels(), 8);
  EXPECT_TRUE(view->waveForm()->checkBox(7)->isVisible());
  EXPECT_EQ(view->waveForm()->series(0)->count(), 0);
  view->tab()->setCurrentIndex(0);
  EXPECT_TRUE(view->list()->isVisible());

  tabulist::CAboutDlg about;
  QStringList labels;
  for (QLabel* l : about.findChildren<QLabel*>()) labels << l->text();
  EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 Tabulist"));
  EXPECT_TRUE(labels.contains(QStringLiteral("Tabulist 1.0 版")));
  EXPECT_TRUE(labels.contains(QStringLiteral("仅支持常规AI数据文件，如标题形式为“Time,AI0(单位),AI1(单位),…”。")));
}

TEST_F(ViewTest, CancelledBrowseOnlyLogs) {
  kiv::DialogHook hook;  // no path queued: the dialog is cancelled
  view->OnBnClickedBrowse();
  ASSERT_EQ(hook.requests().size(), 1);
  EXPECT_EQ(hook.requests()[0].file.filter, QStringLiteral("数据文件(*.csv)|*.csv||"));
  EXPECT_EQ(hook.requests()[0].file.defaultExt, QStringLiteral("csv"));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return logHas("未选择数据文件。"); }));
  EXPECT_TRUE(log().contains(QRegularExpression(QStringLiteral(
      "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} 未选择数据文件。 \r\n$"))))
      << log().toStdString();
  EXPECT_EQ(text(V::IDC_PATH), QString());
  EXPECT_EQ(text(V::IDC_TOTAL_ROWS), QStringLiteral("总数据量:0"));
  EXPECT_FALSE(enabled(V::IDC_LOAD));
  EXPECT_FALSE(view->engine().isBusy());
}

TEST_F(ViewTest, BrowsedFileShowsTotalsFirstPageAndNavigates) {
  browseFile();
  EXPECT_EQ(text(V::IDC_PATH), file);
  EXPECT_TRUE(logHas("已选择数据文件。"));
  EXPECT_LT(log().indexOf("已选择数据文件。"), log().indexOf("正在分析数据文件..."));
  EXPECT_EQ(text(V::IDC_TOTAL_ROWS), QStringLiteral("总数据量:1007"));
  EXPECT_EQ(text(V::IDC_SEGMENT_COUNT), QStringLiteral("总段数:3"));
  EXPECT_EQ(text(V::IDC_SEGMENT_LABEL), "1/3");
  for (int id : {V::IDC_BROWSE, V::IDC_LOAD, V::IDC_POINTS_PER_PAGE, V::IDC_NEXT_SEGMENT}) EXPECT_TRUE(enabled(id));
  for (int id : {V::IDC_PREV_SEGMENT, V::IDC_PREV_PAGE, V::IDC_NEXT_PAGE}) EXPECT_FALSE(enabled(id));
  EXPECT_EQ(headers(view->list()), QStringList({"Time", "AI0(V)", "AI1(V)"}));
  ASSERT_EQ(view->list()->model()->rowCount(), 5);
  EXPECT_EQ(view->list()->model()->index(4, 0).data().toString(), fixture::timeText(4));
  EXPECT_EQ(view->waveForm()->shownChannels(), 2);
  EXPECT_EQ(view->waveForm()->series(1)->count(), 0);  // lines are drawn when the waveform tab is shown
  view->tab()->setCurrentIndex(1);
  EXPECT_EQ(view->waveForm()->series(1)->count(), 5);

  // Last segment: three channels, 1000 rows at 150 per page.
  kiv::itemAs<QPushButton>(view, V::IDC_LAST_SEGMENT)->click();
  EXPECT_EQ(text(V::IDC_SEGMENT_LABEL), "3/3");
  EXPECT_EQ(text(V::IDC_PAGE_LABEL), "1/7");
  EXPECT_EQ(headers(view->list()), QStringList({"Time", "AI0(V)", "AI12(mA)", "DI3(x)"}));
  EXPECT_EQ(view->list()->model()->rowCount(), 150);
  EXPECT_EQ(view->waveForm()->checkBox(1)->text(), QStringLiteral("AI12"));
  EXPECT_FALSE(view->waveForm()->checkBox(3)->isVisibleTo(view->waveForm()));
  EXPECT_EQ(view->waveForm()->series(2)->count(), 150);
  EXPECT_EQ(view->waveForm()->series(2)->at(0).y(), fixture::defaultValue(0, 2).toDouble());
  kiv::itemAs<QPushButton>(view, V::IDC_NEXT_PAGE)->click();
  EXPECT_EQ(text(V::IDC_PAGE_LABEL), "2/7");
  EXPECT_EQ(view->list()->model()->index(0, 0).data().toString(), fixture::timeText(150));

  // Enter in the points-per-page edit: clamped, reloaded from the first page.
  auto* points = kiv::itemAs<QLineEdit>(view, V::IDC_POINTS_PER_PAGE);
  points->setText("3");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(points, &enter);
  EXPECT_EQ(points->text(), "10");
  EXPECT_EQ(text(V::IDC_PAGE_LABEL), "1/100");
  EXPECT_EQ(view->waveForm()->window(), 10);

  // Load indexes the same file again.
  kiv::itemAs<QPushButton>(view, V::IDC_LOAD)->click();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !view->engine().isBusy() && text(V::IDC_SEGMENT_LABEL) == "1/3"; }));
}

TEST_F(ViewTest, LogMenuClearsTheLog) {
  view->AppendLog(QStringLiteral("x"));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return logHas("x \r\n"); }));
  // A right click in the log (on its scroll bar too), as the window system delivers it.
  QMenu* menu = view->logMenu();
  QWidget* bar = view->logEdit()->verticalScrollBar();
  QContextMenuEvent onBar(QContextMenuEvent::Mouse, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(bar, &onBar);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return menu->isVisible(); }));
  menu->hide();
  QWidget* area = view->logEdit()->viewport();
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), area->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(area, &click);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return menu->isVisible(); }));
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("清空"));
  menu->actions()[0]->trigger();
  menu->hide();
  EXPECT_EQ(view->logEdit()->textLength(), 0);
  EXPECT_TRUE(view->logEdit()->toPlainText().isEmpty());
  EXPECT_EQ(view->logEdit()->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(view->contextMenuPolicy(), Qt::DefaultContextMenu);  // the form itself has no menu
}

TEST_F(ViewTest, FileOnTheCommandLineIsOpenedAtStart) {
  app.reset();
  app = std::make_unique<CTabulistApp>();
  ASSERT_TRUE(app->InitInstance({file}));
  view = app->m_pView;
  EXPECT_EQ(text(V::IDC_PATH), file);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return text(V::IDC_TOTAL_ROWS) == QStringLiteral("总数据量:1007"); }));
}

TEST_F(ViewTest, ClosingWhileIndexingEndsPromptly) {
  const QString big = dir.file(QStringLiteral("big.csv"));
  {
    fixture::DataFileWriter w(big);
    w.header(fixture::aiTitles(16));
    w.rows(200000, 16);
  }
  view->OpenDataFile(big);
  EXPECT_TRUE(view->engine().isBusy() || logHas("正在分析数据文件..."));
  app.reset();  // view first stops its indexing thread; queued reports are dropped
  kiv::test::processEvents();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Pictures of the window with a file loaded (both tabs), for looking at.
TEST_F(ViewTest, PicturesOfBothTabs) {
  const QString big = dir.file(QStringLiteral("COM3_1_QMR-3425D.csv"));
  {
    fixture::DataFileWriter w(big);
    w.header(fixture::aiTitles(20));
    w.rows(400, 20, 0, [](int64_t row, int ch) {
      return QString::number(1000 + ch * 150 + 120 * std::sin((row + ch * 9) / 12.0), 'f', 3);
    });
  }
  file = big;
  kiv::DialogHook hook;
  hook.answerPath(file);
  view->OnBnClickedBrowse();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !view->engine().isBusy() && text(V::IDC_PAGE_LABEL) == "1/3"; }));
  const QString out = kiv::test::screenDir();
  QWidget* frame = app->m_pMainWnd;
  ASSERT_TRUE(kiv::test::grabToPng(frame, QDir(out).filePath("tabulist_table.png")));
  view->tab()->setCurrentIndex(1);
  kiv::test::processEvents();
  EXPECT_EQ(view->waveForm()->series(19)->count(), 150);
  ASSERT_TRUE(kiv::test::grabToPng(frame, QDir(out).filePath("tabulist_wave.png")));
}

TEST_F(ViewTest, FileErrorsComeAsMessageBoxes) {
  struct Case {
    const char* name;
    QByteArray bytes;  // empty: no such file
    const char* box;
  };
  const Case cases[] = {
      {"missing.csv", {}, kTextOpenFailed},
      {"energy.csv", fixture::headerLine({QString::fromUtf8("电流A")}) + fixture::rowLine(fixture::timeText(0), {"1"}),
       kTextNotConforming},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.file(QString::fromLatin1(c.name));
    if (!c.bytes.isEmpty()) fixture::DataFileWriter(path).raw(c.bytes);
    kiv::DialogHook hook;
    view->OpenDataFile(path);
    // Idle again: Browse comes back enabled after the box (a queued call), so wait for that itself.
    ASSERT_TRUE(kiv::test::waitUntil(
        [&] { return !view->engine().isBusy() && hook.count() > 0 && enabled(V::IDC_BROWSE); }));
    EXPECT_TRUE(hook.messages().front().contains(QString::fromUtf8(c.box))) << hook.messages().front().toStdString();
    EXPECT_EQ(hook.requests().front().flags & 0xF, kiv::MB_OK);
  }
}

// A file after a shown one that is refused, or holds no data row (a recording cut after or in its
// header), leaves nothing of the file before on show (columns, rows, positions, curves), its box
// names why, and the run does not end with "完成操作..".
TEST_F(ViewTest, ARefusedOrEmptyFileShowsNothingOfTheFileBefore) {
  struct Case {
    const char* name;
    QByteArray bytes;  // null: no such file
    const char* box;
    const char* totalRows;
    QStringList columns;  // the header the file holds, if any
    const char* segmentLabel = "当前段号/总段数";
    const char* pageLabel = "当前页号/总页数";
  };
  const QByteArray header = fixture::headerLine({"AI4(V)"});
  const Case cases[] = {
      {"missing.csv", {}, kTextOpenFailed, "总数据量:0", {}},
      {"energy.csv", fixture::headerLine({QString::fromUtf8("电流A")}) + fixture::rowLine(fixture::timeText(0), {"1"}),
       kTextNotConforming, "总数据量:0", {}},  // a refused file shows no row count
      {"cut.csv", header, kTextNoData, "总数据量:0", {"Time", "AI4(V)"}, "1/1", "0/0"},
      {"cut-in-header.csv", header.left(25), kTextNoData, "总数据量:0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browseFile();
    ASSERT_EQ(view->list()->model()->rowCount(), 5);
    view->tab()->setCurrentIndex(1);
    ASSERT_EQ(view->waveForm()->series(1)->count(), 5);
    const QString path = dir.file(QString::fromLatin1(c.name));
    if (!c.bytes.isNull()) fixture::DataFileWriter(path).raw(c.bytes);
    view->OnClearLog();
    kiv::DialogHook hook;
    view->OpenDataFile(path);
    ASSERT_TRUE(kiv::test::waitUntil(
        [&] { return !view->engine().isBusy() && hook.count() > 0 && enabled(V::IDC_BROWSE); }));
    EXPECT_TRUE(hook.messages().front().contains(QString::fromUtf8(c.box))) << hook.messages().front().toStdString();
    EXPECT_FALSE(logHas(QStringLiteral("完成操作.."))) << log().toStdString();
    EXPECT_EQ(headers(view->list()), c.columns);
    EXPECT_EQ(view->list()->model()->rowCount(), 0);
    EXPECT_EQ(text(V::IDC_TOTAL_ROWS), QString::fromUtf8(c.totalRows));
    EXPECT_EQ(text(V::IDC_SEGMENT_LABEL), QString::fromUtf8(c.segmentLabel));
    EXPECT_EQ(text(V::IDC_PAGE_LABEL), QString::fromUtf8(c.pageLabel));
    for (int id : kNavigation) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_EQ(view->waveForm()->shownChannels(), std::max<int>(0, c.columns.size() - 1));
    EXPECT_EQ(view->waveForm()->series(1)->count(), 0);
    view->tab()->setCurrentIndex(0);
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(app->m_pMainWnd, QDir(kiv::test::screenDir())
                                                          .filePath(QStringLiteral("tabulist_after_%1.png")
                                                                        .arg(QString::fromLatin1(c.name)))));
  }
}

// A file of more channels than any recording holds: one box for its header, saying what is not
// opened, then the box of a line that is no row; they come one after the other in the order they are
// told (each box runs its own event loop, as a shown one does), and no row count is shown for it.
TEST_F(ViewTest, AFileOfTooManyChannelsGetsOneBoxAndNoRowCount) {
  QStringList titles;
  for (int i = 0; i < 129; ++i) titles << QStringLiteral("CH%1").arg(i);
  const QString path = dir.file(QStringLiteral("wide.csv"));
  {
    fixture::DataFileWriter w(path);
    w.header(titles);
    w.rows(5, 129);
    w.raw("x\r\n");
  }
  QStringList events;
  const kiv::DialogHandler previous = kiv::setDialogHandler([&](const kiv::DialogRequest& r) {
    const QString first = r.text.section(QLatin1Char('\n'), 0, 0);
    events << QStringLiteral("open ") + first;
    // While it is up, what was queued meanwhile runs: the indexing has told every box by its end.
    kiv::test::waitUntil([&] { return !view->engine().isBusy(); });
    kiv::test::processEvents();
    events << QStringLiteral("close ") + first;
    return kiv::DialogAnswer{};
  });
  view->OpenDataFile(path);
  const bool done = kiv::test::waitUntil([&] { return events.size() == 4 && !view->engine().isBusy() && enabled(V::IDC_BROWSE); });
  kiv::setDialogHandler(previous);
  ASSERT_TRUE(done) << events.join(QLatin1Char('|')).toStdString();
  const QString tooMany = QString::fromUtf8(kTextTooManyChannels), badLine = QString::fromUtf8(kTextBadLine);
  EXPECT_EQ(events.join(QLatin1Char('|')).toStdString(),
            QStringList({"open " + tooMany, "close " + tooMany, "open " + badLine, "close " + badLine}).join(QLatin1Char('|')).toStdString());
  EXPECT_TRUE(logHas(tooMany + QString::fromUtf8("：共 1 行（第 1 行），") + QString::fromUtf8(kTextChannelLimit))) << log().toStdString();
  EXPECT_FALSE(logHas(QString::fromUtf8(kTextNotConforming))) << log().toStdString();
  EXPECT_EQ(text(V::IDC_TOTAL_ROWS), QString::fromUtf8("总数据量:0"));
  EXPECT_EQ(text(V::IDC_SEGMENT_COUNT), QString::fromUtf8("总段数:0"));
}

// The widest file Kiv records, the 128 temperature sensors ("CH0" to "CH127", no unit; an empty
// field for a number without a sensor): the table shows its 129 columns and the waveform a box and
// a line for every channel, none for the empty fields.
TEST_F(ViewTest, TheWidestRecordingOpensWithEveryChannel) {
  QStringList titles;
  for (int i = 0; i < 128; ++i) titles << QStringLiteral("CH%1").arg(i);
  file = dir.file(QStringLiteral("COM3_1_QMR-3574.csv"));
  {
    fixture::DataFileWriter w(file);
    w.header(titles);
    w.rows(40, 128, 0, [](int64_t row, int ch) {
      return ch == 5 ? QString() : QString::number(20 + ch * 0.25 + 2 * std::sin((row + ch) / 6.0), 'f', 2);
    });
  }
  kiv::DialogHook hook;
  hook.answerPath(file);
  view->OnBnClickedBrowse();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !view->engine().isBusy() && text(V::IDC_PAGE_LABEL) == "1/1" && enabled(V::IDC_BROWSE); }));
  EXPECT_TRUE(hook.messages().isEmpty()) << hook.messages().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(text(V::IDC_TOTAL_ROWS), QString::fromUtf8("总数据量:40"));
  const QStringList h = headers(view->list());
  ASSERT_EQ(h.size(), 129);
  EXPECT_EQ(h[128], QStringLiteral("CH127"));
  const QAbstractItemModel* m = view->list()->model();
  EXPECT_EQ(m->data(m->index(0, 6)).toString(), QString());  // no sensor 5
  EXPECT_EQ(m->data(m->index(39, 128)).toString(), QString::number(20 + 127 * 0.25 + 2 * std::sin((39 + 127) / 6.0), 'f', 2));

  view->tab()->setCurrentIndex(1);
  kiv::test::processEvents();
  tabulist::CDialogWaveForm* wave = view->waveForm();
  ASSERT_EQ(wave->shownChannels(), 128);
  std::set<int> ids;
  for (int ch = 0; ch < 128; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_TRUE(wave->checkBox(ch)->isVisibleTo(wave));
    EXPECT_EQ(wave->checkBox(ch)->text(), QStringLiteral("AI%1").arg(ch));
    EXPECT_EQ(wave->series(ch)->count(), ch == 5 ? 0 : 40);
    ids.insert(kiv::controlId(wave->checkBox(ch)));
    ids.insert(kiv::controlId(wave->colorBox(ch)));
  }
  EXPECT_GT(wave->leftAxis()->min(), 10) << "no sensor 5 is no reading of 0";
  EXPECT_EQ(ids.size(), 256u) << "every channel's boxes have ids of their own";
  EXPECT_FALSE(ids.count(tabulist::CDialogWaveForm::IDC_SNAPSHOT));
  // The last row of boxes stands above the chart.
  EXPECT_LE(wave->checkBox(127)->geometry().bottom(), wave->findChild<QChartView*>()->geometry().top());
  EXPECT_TRUE(kiv::test::grabToPng(app->m_pMainWnd, QDir(kiv::test::screenDir()).filePath("tabulist_128_channels.png")));
}

// Every window of Tabulist's menus, of its buttons and of a waveform colour box fits the usable
// 1280x760 and answers Enter and Esc as it was given (file dialogs are the hook's, cancelled).
TEST_F(ViewTest, EveryWindowFitsTheScreenAndAnswersEnterAndEsc) {
  kiv::DialogHook hook;
  CMainFrame* frame = app->m_pMainWnd;
  frame->resize(1280, 760);
  frame->show();
  kiv::test::processEvents();
  kiv::test::WindowSweep sweep;
  sweep.keep(frame);
  sweep.pressButtonsInWindows(true);
  for (QAction* top : frame->menuBar()->actions())
    if (QMenu* menu = top->menu())
      for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isEnabled() && !a->isCheckable() && a != frame->action(CMainFrame::ID_APP_EXIT))
          sweep.run(a->text(), [a] { a->trigger(); });
  for (QPushButton* b : frame->findChildren<QPushButton*>())
    if (b->isEnabled() && b->isVisibleTo(frame)) sweep.run(b->text(), [b] { b->click(); });
  tabulist::CDialogWaveForm* wave = view->waveForm();
  ASSERT_NE(wave, nullptr);
  sweep.run(QStringLiteral("colour box"), [wave] { emit wave->colorBox(0)->clicked(); });
  for (const QString& w : sweep.checked()) std::printf("  %s\n", qPrintable(w));
  EXPECT_GE(sweep.checked().size(), 2);
  for (const QString& problem : sweep.problems()) ADD_FAILURE() << problem.toStdString();
}

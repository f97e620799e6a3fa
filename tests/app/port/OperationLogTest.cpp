// Operation log: failure image rule, rows from many threads, trimming, clearing, the saved file.
#include "app/CErrorList.h"
#include "app/CPackageList.h"
#include "app/CRS485Doc.h"
#include "core/CQMR8642K_RS485.h"
#include "platform/CodePage.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>
#include <QMenu>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Checks the operation log view against a document of its own in each fixture test. Rows enter
// through AddOperationLog, AddRow or a posted record, from the UI thread or from workers, and are
// read back by column: time, type, address, message. Rows from workers may still be pending, so
// tests flush or serve events before counting them. The list is declared after the document it
// points to, so it is destroyed first.
class OperationLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::app();
    list = std::make_unique<CErrorList>(&doc);
    list->OnInitialUpdate();
    list->InitColumns();
  }
  // Gives no verdict: it also returns when the wait runs out or when there are too many rows, so
  // callers must check the exact count themselves.
  void flushRows(int expected) {
    kiv::test::waitUntil([&] {
      list->FlushPending();
      return list->RowCount() >= expected;
    });
  }
  CRS485Doc doc;
  std::unique_ptr<CErrorList> list;
};

TEST_F(OperationLogTest, FailureImageRule) {
  // The text has no failure word, so its length alone decides the image: 60 characters give 1 and
  // 59 give 0.
  const QString sixty(60, QChar(u'设'));
  struct Case {
    QString message;
    int image;
  } cases[] = {
      {QStringLiteral("设置DO状态失败!"), 1},
      {QStringLiteral("失败"), 1},
      {sixty, 1},
      {sixty.left(59), 0},
      {QStringLiteral("设置成功"), 0},
      {QString(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CErrorList::ImageOf(c.message), c.image) << c.message.toStdString();
    AddOperationLog(&doc, QStringLiteral("QMR-3425D"), 1, c.message);
    // Rows pile up over the cases, so the one just added is the last. On the UI thread it can be
    // read without a flush.
    EXPECT_EQ(list->IsFailureRow(list->RowCount() - 1), c.image == 1) << c.message.toStdString();
  }
}

TEST_F(OperationLogTest, RowHoldsLocalTimeTypeAddressAndMessage) {
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  AddOperationLog(&doc, QStringLiteral("串口"), 3, QStringLiteral("打开串口成功"));
  const QDateTime after = QDateTime::currentDateTime().addSecs(1);
  ASSERT_EQ(list->RowCount(), 1);
  const QString time = list->ItemText(0, 0);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d : \\d\\d:\\d\\d:\\d\\d$")).match(time).hasMatch())
      << time.toStdString();
  const QDateTime stamped = QDateTime::fromString(time, QStringLiteral("yyyy/MM/dd : HH:mm:ss"));
  // The row keeps whole seconds, so the lower bound is cut to its second as well: 12:00:04.700
  // becomes 12:00:04.000. The extra second on both sides absorbs a tick between the calls.
  EXPECT_TRUE(stamped >= before.addMSecs(-before.time().msec()) && stamped <= after) << time.toStdString();
  EXPECT_EQ(list->ItemText(0, 1), QStringLiteral("串口"));
  EXPECT_EQ(list->ItemText(0, 2), QStringLiteral("3"));
  EXPECT_EQ(list->ItemText(0, 3), QStringLiteral("打开串口成功"));
}

// Rows from many threads at once: none lost, none doubled, each thread's rows in its order.
TEST_F(OperationLogTest, EveryRowFromManyThreadsArrivesOnceInOrder) {
  constexpr int kThreads = 8;
  constexpr int kRows = 1000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([this, t] {
      // The type names the thread and the address carries its running number, which is what lets
      // the check below tell loss, doubling and reordering apart.
      for (int i = 0; i < kRows; ++i) AddOperationLog(&doc, QStringLiteral("T%1").arg(t), i, QStringLiteral("row"));
    });
  // The UI thread keeps serving (and adding its own rows) while the workers write.
  for (int i = 0; i < 100; ++i) AddOperationLog(&doc, QStringLiteral("UI"), i, QStringLiteral("row"));
  for (std::thread& th : threads) th.join();
  flushRows(kThreads * kRows + 100);
  // The wait above ends as soon as enough rows are in. Serving the remaining events lets a doubled
  // row show up before the exact count of 8,100.
  kiv::test::processEvents();
  ASSERT_EQ(list->RowCount(), kThreads * kRows + 100);
  // One counter per worker, plus a last one, index 8, for the rows of the UI thread.
  std::vector<int> next(kThreads + 1, 0);
  for (int r = 0; r < list->RowCount(); ++r) {
    const QString type = list->ItemText(r, 1);
    const int who = type == QStringLiteral("UI") ? kThreads : type.mid(1).toInt();
    // The address must equal the next number due from that thread. After 0 and 1 from T3, a 1
    // again or a 3 stops the test at that row.
    ASSERT_EQ(list->ItemText(r, 2).toInt(), next[static_cast<size_t>(who)]++) << "row " << r;
  }
}

TEST_F(OperationLogTest, WorkerSendsRecordThroughTheMessage) {
  std::thread worker([this] {
    // The record is not deleted here after sending; it is handed over with the message.
    auto* rec = new SLogRecord{5, 17, QStringLiteral("QMR-3874"), QStringLiteral("读取参数失败"), 0};
    kiv::sendMessage(list.get(), WM_ADD_LOG_ROW, 0, reinterpret_cast<LPARAM>(rec));
  });
  // The wait comes before the join so that this thread serves events while the worker sends.
  // Joining first could leave both waiting for each other.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return list->RowCount() == 1; }));
  worker.join();
  EXPECT_EQ(list->ItemText(0, 1), QStringLiteral("QMR-3874"));
  EXPECT_EQ(list->ItemText(0, 2), QStringLiteral("17"));
  EXPECT_TRUE(list->IsFailureRow(0));
}

TEST_F(OperationLogTest, TenThousandthRowDropsTheOldestFiveThousandFirst) {
  for (int i = 0; i < 9999; ++i) list->AddRow(QStringLiteral("M"), i, QStringLiteral("r"));
  ASSERT_EQ(list->RowCount(), 9999);
  list->AddRow(QStringLiteral("M"), 9999, QStringLiteral("last"));
  // The 10,000th row finds 9,999 in the list: 5,000 go, 4,999 stay, and the new one makes 5,000.
  // The first row left is therefore number 5000.
  ASSERT_EQ(list->RowCount(), 5000);
  EXPECT_EQ(list->ItemText(0, 2), QStringLiteral("5000"));
  EXPECT_EQ(list->ItemText(4999, 3), QStringLiteral("last"));
  EXPECT_EQ(list->model()->rowCount(), 5000);
}

TEST_F(OperationLogTest, TrimmingHoldsForRowsArrivingInOneBatch) {
  std::thread worker([this] {
    for (int i = 0; i < 12000; ++i) list->AddRow(QStringLiteral("M"), i, QStringLiteral("r"));
  });
  // No events are served between the start of the worker and the flush, so the rows are still
  // pending together when FlushPending runs.
  worker.join();
  list->FlushPending();
  // 9,999 rows, trim to 4,999, then 2,001 more.
  ASSERT_EQ(list->RowCount(), 7000);
  // Same result as adding the rows one by one: numbers 0 to 4999 are gone and 5000 to 11999
  // remain.
  EXPECT_EQ(list->ItemText(0, 2), QStringLiteral("5000"));
  EXPECT_EQ(list->ItemText(6999, 2), QStringLiteral("11999"));
}

TEST_F(OperationLogTest, ClearThenNextRowIsTheFirst) {
  list->AddRow(QStringLiteral("M"), 1, QStringLiteral("a"));
  list->AddRow(QStringLiteral("M"), 2, QStringLiteral("b"));
  list->OnClearList();
  EXPECT_EQ(list->RowCount(), 0);
  list->AddRow(QStringLiteral("M"), 3, QStringLiteral("c"));
  ASSERT_EQ(list->RowCount(), 1);
  // The address 3 shows that the row is the new one and not a leftover of the two cleared.
  EXPECT_EQ(list->ItemText(0, 2), QStringLiteral("3"));
}

TEST_F(OperationLogTest, SavedFileIsTabSeparatedCp936WithCrLf) {
  list->AddRow(QStringLiteral("QMR-3425D"), 1, QStringLiteral("设置DO状态失败!"));
  // An empty type must still keep its column, and the sign in the message is outside ASCII.
  list->AddRow(QString(), 0, QStringLiteral("℃ ok"));
  kiv::test::TempDir dir;
  kiv::DialogHook hook;
  // The answer has to be set before OnSaveList asks for a path.
  hook.answerPath(dir.file(QStringLiteral("ListData.txt")));
  list->OnSaveList();
  ASSERT_EQ(hook.requests().size(), 1);
  EXPECT_EQ(hook.requests()[0].kind, kiv::DialogRequest::SaveFile);
  EXPECT_EQ(hook.requests()[0].file.defaultExt, QStringLiteral("txt"));
  EXPECT_EQ(hook.requests()[0].file.fileName, QStringLiteral("ListData"));
  QFile file(dir.file(QStringLiteral("ListData.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A tab follows each column, the last one included, then CR LF; the empty type shows as two tabs
  // in a row. The times are read from the list because they differ from run to run.
  const QByteArray expected =
      kiv::codepage::toCp936(list->ItemText(0, 0) + "\tQMR-3425D\t1\t设置DO状态失败!\t\r\n" + list->ItemText(1, 0) +
                             "\t\t0\t℃ ok\t\r\n");
  EXPECT_EQ(file.readAll(), expected);
  // Checks the expected bytes against a literal, since the comparison above would not notice an
  // error in the conversion that both sides share.
  EXPECT_TRUE(expected.contains("\xc9\xe8\xd6\xc3"));  // "设置" in CP936
}

TEST_F(OperationLogTest, FileThatCannotBeCreatedIsLoggedAsFailure) {
  list->AddRow(QStringLiteral("M"), 1, QStringLiteral("a"));
  kiv::DialogHook hook;
  hook.answerPath(QStringLiteral("/nonexistent-folder/x/ListData.txt"));
  list->OnSaveList();
  // The failure is reported in the very list being saved: the one row there plus the new one.
  ASSERT_EQ(list->RowCount(), 2);
  EXPECT_EQ(list->ItemText(1, 3), QStringLiteral("打开文件失败"));
  EXPECT_TRUE(list->IsFailureRow(1));
}

TEST_F(OperationLogTest, ClearAndSaveAreOfferedOnlyWithRows) {
  // Builds a new menu for each call, because the enabled states are read from a menu made for the
  // current rows.
  auto enabled = [&] {
    std::unique_ptr<QMenu> menu(list->CreateContextMenu(nullptr));
    QList<bool> states;
    for (QAction* a : menu->actions()) states << a->isEnabled();
    return states;
  };
  EXPECT_EQ(enabled(), QList<bool>({false, false}));
  list->AddRow(QStringLiteral("M"), 1, QStringLiteral("a"));
  EXPECT_EQ(enabled(), QList<bool>({true, true}));
  std::unique_ptr<QMenu> menu(list->CreateContextMenu(nullptr));
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("清空列表"));
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("保存列表"));
  menu->actions()[0]->trigger();
  EXPECT_EQ(list->RowCount(), 0);
}

// A row its column cuts is read whole in the tooltip, in the operation log and in the packet list.
// The port's rows of late replies and late writes are read whole in the message column, at their
// widest figures (address 255, five-digit times).
TEST_F(OperationLogTest, TheLineRowsFitTheMessageColumn) {
  for (const QString& text : {kiv::LateReplyText(255, 99999, 60000), kiv::LateWriteText(255, 99999)}) {
    SCOPED_TRACE(text.toStdString());
    // The text, the focus margin on both sides and 8 more pixels must fit into column 3. The font
    // and style are the list's own, so the check follows the platform it runs on.
    EXPECT_LE(list->fontMetrics().horizontalAdvance(text) + 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8,
              list->columnWidth(3));
    EXPECT_TRUE(text.contains(QStringLiteral("请"))) << "the row says what to do";
  }
}

TEST(BottomListTooltips, ShowTheWholeTextOfACutCell) {
  kiv::test::app();
  CRS485Doc doc;
  CErrorList log(&doc);
  log.OnInitialUpdate();
  log.InitColumns();
  CPackageList packets(&doc);
  packets.OnInitialUpdate();
  packets.InitColumns();
  const QString message = QStringLiteral("设置计数初始值失败，模块没有应答，请检查串口、波特率和模块地址后再试一次");
  QString frame;
  // Bytes 00 to 3f as two hex digits and a space each, 192 characters in total.
  for (int i = 0; i < 64; ++i) frame += QStringLiteral("%1 ").arg(i, 2, 16, QLatin1Char('0'));
  AddOperationLog(&doc, QStringLiteral("QMR-3425D"), 1, message);
  log.FlushPending();
  // Port 3, direction 1. Unlike a log record, the text is a local string passed by address, so it
  // must outlive the send.
  kiv::sendMessage(&packets, WM_ADD_PACKET_ROW, WPARAM(3 * 256 + 1), reinterpret_cast<LPARAM>(&frame));
  packets.FlushPending();
  struct Case {
    const char* list;
    QTableView* view;
    int column;
    QString text;
  } cases[] = {{"operation log", &log, 3, message}, {"packet list", &packets, 2, frame}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    c.view->setColumnWidth(c.column, 200);
    c.view->resize(400, 200);
    c.view->show();
    const QRect cell = c.view->visualRect(c.view->model()->index(0, c.column));
    ASSERT_LT(cell.width(), c.view->fontMetrics().horizontalAdvance(c.text));  // the column cuts it
    const QPoint at = cell.center();
    // The event goes to the viewport, because visualRect gives positions in viewport coordinates;
    // the global position is where the tooltip would appear.
    QHelpEvent help(QEvent::ToolTip, at, c.view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(c.view->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), c.text);
    // Clears the text so that the next case cannot pass on this one's tooltip.
    QToolTip::hideText();
  }
}

TEST(OperationLogWithoutList, IsDroppedQuietly) {
  CRS485Doc doc;
  AddOperationLog(&doc, QStringLiteral("M"), 1, QStringLiteral("x"));
  AddOperationLog(nullptr, QStringLiteral("M"), 1, QStringLiteral("x"));
  // There is nothing to read back without a list; returning from both calls, with a document that
  // has no list and with no document, is the whole check.
  SUCCEED();
}

// Not a test: rows per second the list absorbs from worker threads while the UI thread serves.
TEST_F(OperationLogTest, DISABLED_BenchmarkRowsPerSecond) {
  list->resize(900, 300);
  list->show();
  constexpr int kThreads = 4;
  constexpr int kRows = 50000;
  std::atomic<int> done{0};
  QElapsedTimer timer;
  timer.start();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRows; ++i) AddOperationLog(&doc, QStringLiteral("QMR-3425D"), t, QStringLiteral("设置DO状态成功"));
      // Counted after the thread's last row, so the loop below ends once the four workers have
      // added theirs.
      ++done;
    });
  int maxGapMs = 0;
  QElapsedTimer gap;
  gap.start();
  while (done.load() < kThreads) {
    kiv::test::processEvents();
    list->repaint();
    // restart() returns the time since the previous pass, so the maximum is the longest the UI
    // thread spent on events and one repaint.
    maxGapMs = std::max<int>(maxGapMs, static_cast<int>(gap.restart()));
  }
  for (std::thread& th : threads) th.join();
  list->FlushPending();
  // Taken after the final flush, so rows still pending when the workers ended count towards the
  // time.
  const double secs = timer.elapsed() / 1000.0;
  std::printf("log rows: %d in %.3f s = %.0f rows/s; longest UI pass %d ms; rows kept %d\n", kThreads * kRows, secs,
              kThreads * kRows / secs, maxGapMs, list->RowCount());
}

}  // namespace

// Packet list: row texts and colours, trimming, copy, save format.
#include "app/CErrorList.h"
#include "app/CPackageList.h"
#include "app/CRS485Doc.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <gtest/gtest.h>

#include <functional>

namespace {

class PacketListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::app();
    list = std::make_unique<CPackageList>(&doc);
    list->OnInitialUpdate();
    list->InitColumns();
  }
  void add(int port, int direction, const QString& hex) {
    kiv::sendMessage(list.get(), WM_ADD_PACKET_ROW, static_cast<WPARAM>(port * 256 + direction),
                     reinterpret_cast<LPARAM>(&hex));
    list->FlushPending();  // as the frame's end does
  }
  QColor background(int row) const {
    return list->model()->data(list->model()->index(row, 2), Qt::BackgroundRole).value<QColor>();
  }
  CRS485Doc doc;
  std::unique_ptr<CPackageList> list;
};

TEST_F(PacketListTest, RowsShowPortDirectionAndBytesInTheirColours) {
  EXPECT_EQ(doc.m_pPackageList, list.get());
  add(3, 1, QStringLiteral("01 03 02 00 0a 38 43 "));
  add(3, 0, QStringLiteral("01 03 00 00 00 01 84 0a "));
  add(255, 1, QStringLiteral("ff "));
  add(3, 2, QStringLiteral("01 04 23 28 00 08 fa 6c "));  // a step check: sent, and said so
  ASSERT_EQ(list->RowCount(), 4);
  EXPECT_EQ(list->ItemText(0, 0), QStringLiteral("3"));
  EXPECT_EQ(list->ItemText(0, 1), QStringLiteral("R"));
  EXPECT_EQ(list->ItemText(0, 2), QStringLiteral("01 03 02 00 0a 38 43 "));
  EXPECT_EQ(background(0), QColor(137, 190, 178));
  EXPECT_EQ(list->ItemText(1, 1), QStringLiteral("S"));
  EXPECT_EQ(background(1), QColor(255, 252, 153));
  EXPECT_EQ(list->ItemText(2, 0), QStringLiteral("255"));
  EXPECT_EQ(list->ItemText(3, 1), QStringLiteral("S"));
  EXPECT_EQ(list->ItemText(3, 2), QStringLiteral("01 04 23 28 00 08 fa 6c   （同步检查）"));
  EXPECT_EQ(background(3), QColor(255, 252, 153));
}

TEST_F(PacketListTest, TenThousandthFrameDropsTheOldestFiveThousandFirst) {
  for (int i = 0; i < 9999; ++i) list->OnAddPacketRow(1 * 256, QString::number(i));
  list->OnAddPacketRow(1 * 256 + 1, QStringLiteral("last"));
  ASSERT_EQ(list->RowCount(), 5000);
  EXPECT_EQ(list->ItemText(0, 2), QStringLiteral("5000"));
  EXPECT_EQ(list->ItemText(4999, 2), QStringLiteral("last"));
}

TEST_F(PacketListTest, CopyNeedsASelectedRowAndCopiesItsHexText) {
  add(2, 0, QStringLiteral("01 03 00 00 00 0a c5 cd "));
  add(2, 1, QStringLiteral("01 03 14 "));
  kiv::DialogHook hook;
  QApplication::clipboard()->setText(QStringLiteral("before"));
  list->OnCopyRow();
  EXPECT_EQ(hook.messages(), QStringList({"未选中行，请先选中，点击每行开始位置可实现选中!"}));
  EXPECT_EQ(hook.requests()[0].caption, QString());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));

  hook.clear();
  list->selectionModel()->select(list->model()->index(1, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  list->OnCopyRow();
  EXPECT_EQ(hook.count(), 0);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("01 03 14 "));
}

// Of several selected rows only the first (the one "复制" takes) is drawn white on blue; the others
// keep their direction's colour, and the highlight follows when a row above is picked or it is dropped.
TEST_F(PacketListTest, OnlyTheFirstSelectedRowIsDrawnSelected) {
  for (int i = 0; i < 4; ++i) add(1, i % 2, QStringLiteral("01 03 "));
  list->resize(400, 160);
  auto select = [&](int row, QItemSelectionModel::SelectionFlags how) {
    list->selectionModel()->select(list->model()->index(row, 0), how | QItemSelectionModel::Rows);
  };
  // The colour in the middle of the row's hex cell, right of its text.
  auto drawn = [&] {
    const QImage image = list->viewport()->grab().toImage();
    QStringList colours;
    for (int r = 0; r < list->RowCount(); ++r) {
      const QRect cell = list->visualRect(list->model()->index(r, 2));
      colours << image.pixelColor(cell.left() + 200, cell.center().y()).name();
    }
    return colours;
  };
  const QString sent = QColor(255, 252, 153).name(), received = QColor(137, 190, 178).name();
  const QString first = QColor(49, 106, 197).name();
  select(1, QItemSelectionModel::Select);
  select(3, QItemSelectionModel::Select);
  EXPECT_EQ(drawn(), QStringList({sent, first, sent, received}));
  select(0, QItemSelectionModel::Select);
  EXPECT_EQ(drawn(), QStringList({first, received, sent, received}));
  select(0, QItemSelectionModel::Deselect);
  select(1, QItemSelectionModel::Deselect);
  EXPECT_EQ(drawn(), QStringList({sent, received, sent, first}));
  EXPECT_EQ(list->FirstSelectedRow(), 3);
  list->clearSelection();
  EXPECT_EQ(drawn(), QStringList({sent, received, sent, received}));
}

TEST_F(PacketListTest, SavedFileIsUtf16WithAnEmptyLineBetweenRows) {
  add(1, 0, QStringLiteral("01 "));
  add(1, 1, QStringLiteral("02 "));
  add(12, 0, QStringLiteral("03 "));
  kiv::test::TempDir dir;
  kiv::DialogHook hook;
  hook.answerPath(dir.file(QStringLiteral("ListData.txt")));
  list->OnSaveList();
  QFile file(dir.file(QStringLiteral("ListData.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QString text = QStringLiteral("1\tS\t01 \t\t\r\n\r\n1\tR\t02 \t\t\r\n\r\n12\tS\t03 \t\t\r\n");
  QByteArray expected;
  for (QChar c : text) {
    expected.append(static_cast<char>(c.unicode() & 0xFF));
    expected.append(static_cast<char>(c.unicode() >> 8));
  }
  EXPECT_EQ(bytes, expected);
}

TEST_F(PacketListTest, MenuOffersClearAndSaveWithRowsCopyAlways) {
  auto enabled = [&] {
    std::unique_ptr<QMenu> menu(list->CreateContextMenu(nullptr));
    QList<bool> states;
    for (QAction* a : menu->actions()) states << a->isEnabled();
    return states;
  };
  EXPECT_EQ(enabled(), QList<bool>({false, false, true}));
  add(1, 0, QStringLiteral("01 "));
  EXPECT_EQ(enabled(), QList<bool>({true, true, true}));
}

TEST_F(PacketListTest, ClearEmptiesAndFramesThenStartAgain) {
  add(1, 0, QStringLiteral("01 "));
  list->OnClearList();
  EXPECT_EQ(list->RowCount(), 0);
  add(1, 1, QStringLiteral("02 "));
  ASSERT_EQ(list->RowCount(), 1);
  EXPECT_EQ(list->ItemText(0, 2), QStringLiteral("02 "));
}

// Both bottom lists have a last column wider than their pane. Picking a cell there (a click, or the
// right click before "清空列表") or a new row coming into view must not scroll the rows sideways, and
// after "清空列表" the next rows start at their first column.
// Both bottom lists of the main window.
class BottomListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::app();
    m_packets = std::make_unique<CPackageList>(&m_doc);
    m_packets->InitColumns();
    m_log = std::make_unique<CErrorList>(&m_doc);
    m_log->OnInitialUpdate();
    m_log->InitColumns();
  }
  CRS485Doc m_doc;
  std::unique_ptr<CPackageList> m_packets;
  std::unique_ptr<CErrorList> m_log;
};

TEST_F(BottomListsTest, BringingARowIntoViewLeavesTheColumnsWhereTheyAre) {
  CPackageList& packets = *m_packets;
  CErrorList& log = *m_log;
  struct Case {
    const char* name;
    QTableView* view;
    std::function<void()> addRow;
    std::function<void()> clear;
    int wideColumn;
  };
  const QString hex = QStringLiteral("01 03 00 00 00 0a c5 cd ");
  const Case cases[] = {
      {"packets", &packets, [&] { packets.OnAddPacketRow(4 * 256 + 1, hex); packets.FlushPending(); },
       [&] { packets.OnClearList(); }, 2},
      {"log",
       &log,
       [&] {
         log.Add(QStringLiteral("QMR-3425D"), 1, QStringLiteral("设置DO状态失败!"));
         log.FlushPending();
       },
       [&] { log.OnClearList(); },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.view->resize(360, 160);
    c.view->show();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return c.view->isVisible(); }));
    for (int i = 0; i < 3; ++i) c.addRow();
    QScrollBar* bar = c.view->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);
    c.view->setCurrentIndex(c.view->model()->index(1, c.wideColumn));
    kiv::test::processEvents();
    EXPECT_EQ(bar->value(), 0);
    bar->setValue(bar->maximum() / 2);
    c.addRow();  // the log brings its new row into view
    kiv::test::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum() / 2);
    c.clear();
    c.addRow();
    kiv::test::processEvents();
    EXPECT_EQ(bar->value(), 0);
    c.view->hide();
  }
}

// The newest row is wholly in view, above the horizontal scroll bar: in the operation log always,
// in the packet list while it shows its newest rows; a packet list scrolled back stays where it is.
TEST_F(BottomListsTest, TheNewestRowIsWhollyInViewWhileTheListFollowsIt) {
  CPackageList& packets = *m_packets;
  CErrorList& log = *m_log;
  const QString hex = QStringLiteral("01 03 00 00 00 0a c5 cd ");
  struct Case {
    const char* name;
    QTableView* view;
    std::function<void()> addRow;
    bool staysWhenScrolledBack;
  };
  const Case cases[] = {
      {"packets", &packets, [&] { packets.OnAddPacketRow(4 * 256 + 1, hex); packets.FlushPending(); }, true},
      {"log", &log, [&] { kiv::sendMessage(&log, WM_ADD_LOG_ROW, 0, [] {
                      auto* r = new SLogRecord;
                      r->strModuleType = QStringLiteral("QMR-3425D");
                      r->nAddress = 1;
                      r->strMessage = QStringLiteral("设置DO状态失败!");
                      return reinterpret_cast<LPARAM>(r);
                    }()); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.view->resize(360, 160);
    c.view->show();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return c.view->isVisible(); }));
    const auto newestInView = [&] {
      const int last = c.view->model()->rowCount() - 1;
      const QRect r = c.view->visualRect(c.view->model()->index(last, 0));
      return r.isValid() && r.top() >= 0 && r.bottom() < c.view->viewport()->height();
    };
    for (int i = 0; i < 40; ++i) {
      c.addRow();
      kiv::test::processEvents();
      ASSERT_TRUE(newestInView()) << "row " << i;
    }
    ASSERT_TRUE(c.view->horizontalScrollBar()->isVisible());
    if (c.staysWhenScrolledBack) {
      c.view->verticalScrollBar()->setValue(3);
      c.addRow();
      kiv::test::processEvents();
      EXPECT_EQ(c.view->verticalScrollBar()->value(), 3);
      EXPECT_FALSE(newestInView());
    }
    c.view->hide();
  }
}

// Frames come a row at a time, hundreds a second: the rows of one frame's time go into the list
// together at its end, in order, and the list follows them once.
TEST_F(PacketListTest, RowsOfOneFrameGoInTogether) {
  list->resize(360, 160);
  list->show();
  QSignalSpy inserted(list->model(), &QAbstractItemModel::rowsInserted);
  for (int i = 0; i < 200; ++i) {
    const QString hex = QString::number(i);
    kiv::sendMessage(list.get(), WM_ADD_PACKET_ROW, WPARAM(5 * 256 + (i % 2)), reinterpret_cast<LPARAM>(&hex));
  }
  EXPECT_EQ(list->model()->rowCount(), 0) << "shown at the frame's end";
  ASSERT_TRUE(kiv::test::waitUntil([&] { return list->model()->rowCount() == 200; }));
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(list->ItemText(199, 2), QStringLiteral("199"));
  EXPECT_EQ(list->ItemText(199, 1), QStringLiteral("R"));
  const QRect last = list->visualRect(list->model()->index(199, 0));
  EXPECT_TRUE(last.isValid() && last.bottom() < list->viewport()->height());
  // A clear drops what has not been shown yet.
  const QString late = QStringLiteral("late");
  kiv::sendMessage(list.get(), WM_ADD_PACKET_ROW, WPARAM(5 * 256), reinterpret_cast<LPARAM>(&late));
  list->OnClearList();
  EXPECT_EQ(list->RowCount(), 0) << "the row not yet shown came after the clear";
}

// A list that follows its newest rows keeps following when the splitter above it moves, either way:
// the newest row stays wholly in view as rows come.
TEST_F(BottomListsTest, TheListsKeepFollowingWhenTheSplitterAboveThemMoves) {
  CPackageList* packets = m_packets.release();
  CErrorList* log = m_log.release();
  QSplitter splitter(Qt::Vertical);
  auto* top = new QWidget(&splitter);
  auto* bottom = new QSplitter(Qt::Horizontal, &splitter);
  bottom->addWidget(log);
  bottom->addWidget(packets);
  splitter.resize(800, 600);
  splitter.setSizes({400, 200});
  splitter.show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return packets->isVisible(); }));
  const QString hex = QStringLiteral("01 03 00 00 00 0a c5 cd ");
  auto addRows = [&](int n) {
    for (int i = 0; i < n; ++i) {
      packets->OnAddPacketRow(4 * 256 + 1, hex);
      kiv::sendMessage(log, WM_ADD_LOG_ROW, 0, [] {
        auto* r = new SLogRecord;
        r->strModuleType = QStringLiteral("QMR-3425D");
        r->nAddress = 1;
        r->strMessage = QStringLiteral("设置DO状态失败!");
        return reinterpret_cast<LPARAM>(r);
      }());
    }
    packets->RowCount();  // rows still to be shown are shown
    kiv::test::processEvents();
  };
  const auto newestInView = [](QTableView* view) {
    const QRect r = view->visualRect(view->model()->index(view->model()->rowCount() - 1, 0));
    return r.isValid() && r.top() >= 0 && r.bottom() < view->viewport()->height();
  };
  addRows(60);
  struct Step { const char* name; int top; };
  for (const Step& step : {Step{"lists made shorter", 520}, Step{"lists made taller", 150}, Step{"shorter again", 480}}) {
    SCOPED_TRACE(step.name);
    splitter.setSizes({step.top, 600 - step.top});
    kiv::test::processEvents();
    addRows(5);
    EXPECT_TRUE(newestInView(packets));
    EXPECT_TRUE(newestInView(log));
  }
  delete top;
}

}  // namespace

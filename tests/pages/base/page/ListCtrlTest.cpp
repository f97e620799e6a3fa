/*
 * Exercises the coloured list control by painting it and sampling cell pixels. The fixture shows a
 * filled list, the tests set colours, fonts or row heights on it, and each grab renders the
 * viewport again with the current settings. Cell, column and palette colours are layered, so a
 * cell without an entry falls back to its column and then to the palette.
 */
#include "pages/base/CListCtrlCl.h"

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

namespace {

// A shown three-column list with two rows, cells painted by the list.
class ListCtrl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kiv::test::app(); }  // before the fixture's list is made
  void SetUp() override {
    m_list.InsertColumn(0, "通道", 80);
    m_list.InsertColumn(1, "数值", 80);
    m_list.InsertColumn(2, "状态", 80);
    m_list.appendRow({"CH0", "", ""});
    m_list.appendRow({"CH1", "", ""});
    m_list.resize(300, 150);
    m_list.show();
    kiv::test::processEvents();
  }
  // Samples close to the cell's top left corner, which gives the background as long as the cell
  // has no text there.
  QColor CellPixel(int row, int col) {
    const QImage image = m_list.viewport()->grab().toImage();
    const QRect r = m_list.visualRect(m_list.model()->index(row, col));
    return image.pixelColor(r.left() + 3, r.top() + 2);
  }
  CListCtrlCl m_list;
};

TEST_F(ListCtrl, InsertColumnCentresAndTitlesTheHeader) {
  EXPECT_EQ(m_list.m_Header.m_HChar, QStringList({"通道", "数值", "状态"}));
  EXPECT_EQ(m_list.m_Header.m_Format, "111");
  // The header is a member of the list itself, so its fields act directly on the header being
  // shown.
  EXPECT_EQ(m_list.horizontalHeader(), &m_list.m_Header);
}

TEST_F(ListCtrl, CellBackgroundWinsOverColumnBackground) {
  m_list.SetColColor(1, RGB(0, 0, 255));
  // The setter takes the column first and the row second: this colours row 0 of column 1, while
  // the entry appended below names the row first.
  m_list.SetItemColor(1, 0, RGB(255, 0, 0));
  EXPECT_EQ(CellPixel(0, 1), QColor(255, 0, 0));
  EXPECT_EQ(CellPixel(1, 1), QColor(0, 0, 255));
  EXPECT_EQ(CellPixel(1, 2), m_list.palette().color(QPalette::Base));
  // An entry appended later for the same cell (as owners do when a state changes) takes effect.
  m_list.m_ptrListItem.append(new stColor{0, 1, RGB(0, 255, 0)});
  m_list.viewport()->update();
  EXPECT_EQ(CellPixel(0, 1), QColor(0, 255, 0));
  // The setter replaces its entry instead of growing the list.
  const qsizetype entries = m_list.m_ptrListCol.size();
  m_list.SetColColor(1, RGB(1, 2, 3));
  EXPECT_EQ(m_list.m_ptrListCol.size(), entries);
  // Read from row 1, because row 0 of this column still has cell entries that would hide the
  // column colour.
  EXPECT_EQ(CellPixel(1, 1), QColor(1, 2, 3));
}

TEST_F(ListCtrl, SelectedRowKeepsTheColumnTextColourOnTheHighlight) {
  m_list.setItemText(0, 1, "WWWWWW");
  m_list.SetColTextColor(1, RGB(255, 0, 0));
  m_list.SetFontHW(16, 0);
  m_list.setSelectedRow(0);
  kiv::test::processEvents();
  const QImage image = m_list.viewport()->grab().toImage();
  const QRect r = m_list.visualRect(m_list.model()->index(0, 1));
  const QColor highlight = m_list.palette().color(QPalette::Highlight);
  // One pixel in from the corner lies outside the letters, so the selection colour must show
  // there.
  EXPECT_EQ(image.pixelColor(r.left() + 1, r.top() + 1), highlight);
  // One clearly red pixel is enough, since smoothing blends the edges of the letters with the
  // highlight.
  bool redText = false;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      redText |= c.red() > 200 && c.green() < 60;
    }
  EXPECT_TRUE(redText);
  EXPECT_TRUE(kiv::test::grabToPng(&m_list, kiv::test::screenFile("list.png")));
}

TEST_F(ListCtrl, RowHeightZeroReturnsToThePlatformsHeight) {
  // Taken before any change, as the height depends on platform and font and cannot be written as a
  // constant.
  const int platform = m_list.rowHeight(0);
  m_list.SetRowHeight(40);
  EXPECT_EQ(m_list.rowHeight(0), 40);
  m_list.SetRowHeight(0);
  EXPECT_EQ(m_list.rowHeight(0), platform);
}

}  // namespace

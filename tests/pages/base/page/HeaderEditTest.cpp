/*
 * Renders the custom table header and the transparent edit into images and compares pixels with
 * the expected colours. The header tests attach the header to a table, set its public fields, show
 * the view and then grab it, so the fields must be set before the grab. The edit test also watches
 * the parent's paint events, since a transparent edit relies on its parent to redraw what lies
 * behind the text.
 */
#include "pages/base/CEditTrans.h"
#include "pages/base/CHeaderCtrlCl.h"

#include "tests/support/EventLoop.h"

#include <QPaintEvent>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

TEST(HeaderCtrl, GradientRowsStepDownAndStopAtZero) {
  kiv::test::app();
  QTableView view;
  QStandardItemModel model(1, 2);
  view.setModel(&model);
  auto* header = new CHeaderCtrlCl(&view);
  view.setHorizontalHeader(header);
  header->m_HChar = QStringList{"通道", "数值"};
  header->m_Format = "12";
  view.setColumnWidth(0, 80);
  view.setColumnWidth(1, 80);
  header->setFixedHeight(30);
  view.resize(300, 120);
  view.show();
  kiv::test::processEvents();

  const QImage image = header->grab().toImage();
  ASSERT_GE(image.height(), 30);
  // Sampled in the strip right of the last column, which gets the same gradient.
  const int x = 250;
  // Each channel falls by 8 per row and stops at 0. Red starts at 171, so row 21 has 171 - 168 = 3
  // and row 22 has 0; green 199 still has 7 at row 24; blue 235 reaches 3 at row 29.
  EXPECT_EQ(image.pixelColor(x, 0), QColor(171, 199, 235));
  EXPECT_EQ(image.pixelColor(x, 29), QColor(0, 0, 3));
  EXPECT_EQ(image.pixelColor(x, 21).red(), 3);
  EXPECT_EQ(image.pixelColor(x, 22).red(), 0);
  EXPECT_GT(image.pixelColor(x, 24).green(), 0);
  EXPECT_EQ(image.pixelColor(x, 25).green(), 0);
  EXPECT_TRUE(kiv::test::grabToPng(&view, kiv::test::screenFile("header.png")));
}

// Rightmost column with title pixels (near black) in the header image, within [x0, x1).
int RightmostTextColumn(const QImage& image, int x0, int x1) {
  // Scanning from the right makes the first hit the answer, and -1 means no title pixel. Blue is
  // tested separately because it weighs little in qGray: pure blue comes out at 39 and would pass
  // as near black.
  for (int x = x1 - 1; x >= x0; --x)
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 40 && image.pixelColor(x, y).blue() < 40) return x;
  return -1;
}

TEST(HeaderCtrl, RightAlignedTitleEndsThreePixelsFromTheEdge) {
  kiv::test::app();
  QTableView view;
  QStandardItemModel model(1, 1);
  view.setModel(&model);
  auto* header = new CHeaderCtrlCl(&view);
  view.setHorizontalHeader(header);
  header->m_HChar = QStringList{"HHH"};
  header->m_Format = "2";
  header->m_R = header->m_G = header->m_B = 255;
  header->m_Gradient = 0;
  view.setColumnWidth(0, 150);
  view.resize(300, 120);
  view.show();
  kiv::test::processEvents();
  const QImage image = header->grab().toImage();
  const int right = RightmostTextColumn(image, 0, 150);
  // The column's last pixel is 149, so the text may end no further right than 146 and no further
  // left than 143.
  EXPECT_LE(right, 150 - 1 - 3);
  EXPECT_GE(right, 150 - 1 - 3 - 3);  // glyph side bearing
}

TEST(HeaderCtrl, HeightIsThePlatformsTimesTheFactor) {
  kiv::test::app();
  CHeaderCtrlCl header;
  QHeaderView plain(Qt::Horizontal);
  QStandardItemModel model(1, 1);
  header.setModel(&model);
  plain.setModel(&model);
  const int platform = plain.sizeHint().height();
  EXPECT_EQ(header.sizeHint().height(), platform);
  header.m_Height = 1.5f;
  // The product is truncated, not rounded: a platform height of 25 would give 37.
  EXPECT_EQ(header.sizeHint().height(), int(float(platform) * 1.5f));
}

// Counts paint events of a widget and keeps the last painted region.
class PaintSpy : public QObject {
 public:
  explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
  QRegion painted;
  // Returning false lets the event go on to the widget, so watching does not stop it from
  // painting.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

TEST(EditTrans, TransparentEditShowsAndRepaintsItsParent) {
  kiv::test::app();
  QWidget parent;
  parent.resize(200, 80);
  parent.setAutoFillBackground(true);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(255, 0, 0));
  parent.setPalette(pal);
  auto* edit = new CEditTrans(&parent);
  edit->setGeometry(20, 20, 160, 30);
  edit->setFrame(false);
  parent.show();
  kiv::test::processEvents();

  const QImage transparent = parent.grab().toImage();
  // This point lies inside the edit but far right of its short text, so it shows the background
  // alone, here the parent's red.
  EXPECT_EQ(transparent.pixelColor(170, 35), QColor(255, 0, 0));

  // Installed only after the first showing, so the region collected comes from the text change and
  // not from the initial paint.
  PaintSpy spy(&parent);
  edit->setText("12.5");
  // The area is the edit's geometry (20, 20, 160, 30) drawn in by 2 pixels on each side, in the
  // parent's coordinates.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return spy.painted.contains(QRect(22, 22, 156, 26)); }));
  EXPECT_EQ(edit->RepaintArea(), QRect(22, 22, 156, 26));

  edit->m_BackColor = RGB(0, 255, 0);
  edit->m_TextColor = RGB(0, 0, 255);
  edit->update();
  kiv::test::processEvents();
  const QImage opaque = parent.grab().toImage();
  EXPECT_EQ(opaque.pixelColor(170, 35), QColor(0, 255, 0));
  EXPECT_TRUE(kiv::test::grabToPng(&parent, kiv::test::screenFile("edit.png")));
}

}  // namespace

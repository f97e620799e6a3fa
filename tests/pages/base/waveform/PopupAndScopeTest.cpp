/*
 * Feeds known samples to the waveform popup and the scope and checks the numbers and geometry that
 * come out. The popup shows either one panel per channel or one combined panel; CreateWaveForms
 * picks which, and DestroyWaveForms comes before a change of mode. Rows given to PushSamples are
 * shared out by channel index. The scope works differently: a paint itself appends the current
 * value while it is active, so its tests paint in loops.
 */
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CWaveFormPopupDlg.h"
#include "pages/base/CWaveWnd.h"
#include "tests/support/EventLoop.h"

#include <QImage>
#include <QLineSeries>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace {

TEST(WaveFormPopup, SeparatePanelsEachGetTheirOwnChannel) {
  kiv::test::app();
  CWaveFormPopupDlg popup(6, "QMR-TEST");
  popup.OnInitDialog();
  for (double k = 0; k < 5; ++k) {
    // Channel i gets 100 * i + k, so a sample in the wrong panel or order shows at once: channel 2
    // must hold 200 to 204.
    const double row[] = {k, 100 + k, 200 + k, 300 + k, 400 + k, 500 + k};
    popup.PushSamples(row);
  }
  popup.RedrawSeries();
  for (int i = 0; i < 6; ++i) {
    CDialogWaveForm* panel = popup.SeparatePanel(i);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ChannelCount(), 1);
    EXPECT_EQ(panel->Samples(0), (std::vector<double>{100.0 * i, 100.0 * i + 1, 100.0 * i + 2, 100.0 * i + 3,
                                                      100.0 * i + 4}));
    EXPECT_EQ(panel->Line(0).size(), 5);
  }
  // The window ends 10 pixels below the last panel.
  EXPECT_EQ(popup.height(), popup.SeparatePanel(5)->geometry().bottom() + 1 + 10);
}

TEST(WaveFormPopup, SeparatePanelsWrapByTheClientWidth) {
  kiv::test::app();
  CWaveFormPopupDlg popup(5, "QMR-TEST");
  popup.resize(820, 600);
  popup.CreateWaveForms(0);
  // A panel 400 wide and a gap of 5 put the second at 10 + 400 + 5 = 415. A third would start at
  // 820, where the window ends, so it wraps to the next row at 10 + 250 + 5 = 265.
  const QPoint expected[] = {{10, 10}, {415, 10}, {10, 265}, {415, 265}, {10, 520}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(popup.SeparatePanel(i)->geometry(), QRect(expected[i], QSize(400, 250))) << i;
  }
  popup.DestroyWaveForms();
  popup.CreateWaveForms(1);
  EXPECT_EQ(popup.SeparatePanel(0), nullptr);
  ASSERT_NE(popup.CombinedPanel(), nullptr);
  EXPECT_EQ(popup.CombinedPanel()->geometry(), QRect(10, 10, 800, 500));
  EXPECT_EQ(popup.CombinedPanel()->ChannelCount(), 5);
  const double row[] = {1, 2, 3, 4, 5};
  popup.PushSamples(row);
  EXPECT_EQ(popup.CombinedPanel()->Samples(4), std::vector<double>{5});
}

TEST(WaveFormPopup, ExtentsGiveEveryChannelRoom) {
  kiv::test::app();
  struct Case {
    std::vector<int32_t> extents;
    double bound;
  };
  // The combined bound isn't simply the largest extent plus 20. In {10, 25} the first gives 30 and
  // 25 still fits, so 30 stays; in {5, 40, 100} the 100 doesn't fit and gives 120.
  for (const Case& c : {Case{{10, 25}, 30}, Case{{25, 10}, 45}, Case{{5, 40, 100}, 120}}) {
    CWaveFormPopupDlg popup(int(c.extents.size()), "QMR-TEST");
    popup.OnInitDialog();
    popup.SetChannelExtents(c.extents.data());
    for (size_t i = 0; i < c.extents.size(); ++i) {
      QValueAxis* axis = popup.SeparatePanel(int(i))->AxisY();
      EXPECT_EQ(axis->max(), c.extents[i] + 20.0);
      EXPECT_EQ(axis->min(), -(c.extents[i] + 20.0));
    }
    popup.DestroyWaveForms();
    popup.CreateWaveForms(1);
    popup.SetChannelExtents(c.extents.data());
    EXPECT_EQ(popup.CombinedPanel()->AxisY()->max(), c.bound) << c.extents[0];
    EXPECT_EQ(popup.CombinedPanel()->AxisY()->min(), -c.bound) << c.extents[0];
  }
}

// Paints the scope once (each paint appends the current value).
void Paint(CWaveWnd& scope) {
  QImage img(scope.size(), QImage::Format_RGB32);
  scope.render(&img);
}

TEST(WaveScope, FillsItsWidthThenScrollsOnePointPerPaint) {
  kiv::test::app();
  CWaveWnd scope;
  scope.resize(200 + 2 * CWaveWnd::kEdge, 101 + 2 * CWaveWnd::kEdge);  // client 200 x 101: h = 100
  scope.m_wValue = 65535;
  Paint(scope);
  EXPECT_EQ(scope.m_nPoints, 0) << "inactive scope only draws its scale";
  scope.m_bActive = 1;
  // It takes 201 points to fill x from 0 to 200. Only the last value is 0, so that point alone
  // lies at the bottom, y = 100, and can be followed when the trace scrolls.
  for (int k = 0; k < 201; ++k) {
    scope.SetValue(k == 200 ? 0 : 65535);
    Paint(scope);
  }
  EXPECT_EQ(scope.m_nPoints, 201);
  EXPECT_EQ(scope.m_Points[0], QPoint(0, 0));
  EXPECT_EQ(scope.m_Points[200], QPoint(200, 100));
  scope.SetValue(32768);
  Paint(scope);
  EXPECT_EQ(scope.m_nPoints, 201);
  EXPECT_EQ(scope.m_Points[199], QPoint(199, 100)) << "the older points moved one place down";
  // The middle value agrees with 100 - 100 * 32768 / 65535, about 49.999, cut to 49.
  EXPECT_EQ(scope.m_Points[200], QPoint(200, 49));
}

// The trace lies inside sunken edges, three pixels a side: dark above and to the left, light below
// and to the right, the black client area within.
TEST(WaveScope, TheClientAreaLiesInsideSunkenEdges) {
  kiv::test::app();
  CWaveWnd scope;
  scope.resize(60, 40);
  QImage img(scope.size(), QImage::Format_RGB32);
  scope.render(&img);
  const int e = CWaveWnd::kEdge;
  EXPECT_EQ(scope.contentsRect(), QRect(e, e, 60 - 2 * e, 40 - 2 * e));
  const auto grey = [&](int x, int y) { return qGray(img.pixel(x, y)); };
  // In a 60 x 40 widget, 59 - k and 39 - k mirror k, so each ring of the edge is compared with its
  // opposite side.
  for (int k = 0; k < e; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NE(img.pixelColor(k, 20), QColor(Qt::black));
    EXPECT_LT(grey(k, 20), grey(59 - k, 20) - 40) << "left darker than right";
    EXPECT_LT(grey(30, k), grey(30, 39 - k) - 40) << "top darker than bottom";
  }
  EXPECT_EQ(img.pixelColor(e + 20, e + 2), QColor(Qt::black));
}

TEST(WaveScope, WideWindowStaysInsideItsPointList) {
  kiv::test::app();
  CWaveWnd scope;
  scope.resize(1500, 60);
  scope.m_bActive = 1;
  // The window has room for more points than the list holds, so here the end of the list, not the
  // window's edge, must stop the growth.
  for (int k = 0; k < 1100; ++k) Paint(scope);
  EXPECT_EQ(scope.m_nPoints, CWaveWnd::kMaxPoints);
  EXPECT_EQ(scope.m_Points[CWaveWnd::kMaxPoints - 1].x(), CWaveWnd::kMaxPoints - 1);
}

}  // namespace

#include "widgets/CColorCustom.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CWaveFormPopupDlg.h"
#include "pages/base/CWaveWnd.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"
#include "tests/support/EventLoop.h"
#include "widgets/Colors.h"

#include <QDir>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLegend>
#include <QLineSeries>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Renders a panel with eight live channels; the picture is kept for looking at.
TEST(WaveFormScreen, PanelWithDataRendersItsControlsAndTraces) {
  kiv::test::app();
  CDialogWaveForm panel(8, 0, -50000, 50000, 1, "QMR-TEST", 1);
  ASSERT_TRUE(panel.Create(CDialogWaveForm::IDD, nullptr));
  panel.resize(760, 420);
  panel.show();
  SWaveRange rec{0, 0, 0, 10.0f, -10.0f};
  kiv::sendMessage(&panel, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&rec));
  std::vector<float> values(8);
  for (int k = 0; k < 400; ++k) {
    for (int c = 0; c < 8; ++c) values[size_t(c)] = float((c + 2) * std::sin((k + 12 * c) / 15.0));
    panel.AddSamplesI32(values.data(), nullptr);
  }
  panel.RedrawSeries();
  kiv::test::processEvents();
  const QString dir = kiv::test::screenDir();
  const QString path = dir + "/waveform-panel.png";
  ASSERT_TRUE(kiv::test::grabToPng(&panel, path));
  const QImage img(path);
  ASSERT_FALSE(img.isNull());
  // The first channel's trace colour appears in the chart.
  int traced = 0;
  for (int y = 60; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) traced += img.pixelColor(x, y) == QColor(255, 128, 128) ? 1 : 0;
  EXPECT_GT(traced, 20);
}

// The lines as the chart places them: a run of samples is a line in its channel's colour, a lone
// sample between gaps a dot, and nothing bridges a gap; a scale change redraws them. The pictures
// are kept for looking at.
TEST(WaveFormScreen, RunsDotsAndGapsLandWhereTheAxesPutTheirValues) {
  kiv::test::app();
  CDialogWaveForm panel(1, 0, 0, 20, 1, "QMR-TEST", 0);
  ASSERT_TRUE(panel.Create(CDialogWaveForm::IDD, nullptr));
  panel.resize(760, 420);
  panel.show();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int k = 0; k < CDialogWaveForm::kDisplayWindow; ++k) {
    const double v = k < 50 ? 5 : k == 60 ? 10 : k >= 70 ? 15 : nan;
    panel.PushSamples(&v);
  }
  panel.RedrawSeries();
  const QColor ink = ToQColor(CDialogWaveForm::kDefaultColors[0]);
  const auto inkNear = [&](const QImage& img, const QPointF& value) {
    QChart* chart = panel.ChartView()->chart();
    const QPoint at = panel.ChartView()->mapFromScene(chart->mapToScene(chart->mapToPosition(value, panel.Series(0))));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (img.pixelColor(at + QPoint(dx, dy)) == ink) return true;
    return false;
  };
  const struct {
    QPointF value;
    bool inked;
  } cases[] = {{{25, 5}, true},     {{60, 10}, true},  {{110, 15}, true},
               {{55, 5 + 30.0 / 11}, false}, {{65, 12.5}, false}, {{25, 10}, false}};
  for (const double top : {20.0, 30.0}) {
    panel.SetYRange(top, 0);
    kiv::test::processEvents();
    const QImage img = panel.ChartView()->grab().toImage();
    EXPECT_TRUE(img.save(kiv::test::screenDir() + QStringLiteral("/waveform-gaps-%1.png").arg(top)));
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "top " << top << ", value " << c.value.x() << "," << c.value.y());
      EXPECT_EQ(inkNear(img, c.value), c.inked);
    }
  }
}

// The legend stands beside the chart while all its entries fit its height; where they would be cut
// (16 channels in a page's panel at 1280x800) it is left out and the channel boxes above the chart
// name the lines. The pictures are kept for looking at.
TEST(WaveFormScreen, TheLegendShowsOnlyWhileEveryEntryFits) {
  kiv::test::app();
  struct Case {
    int channels;
    QSize size;
    bool legend;
  };
  const Case cases[] = {{4, {760, 300}, true},  {8, {760, 300}, true},   {9, {760, 300}, true},
                        {11, {760, 300}, false}, {16, {900, 330}, false}, {16, {900, 560}, true},
                        {32, {900, 560}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.size.width() << "x" << c.size.height());
    CDialogWaveForm panel(c.channels, 0, 0, 65535, 1, "QMR-TEST", 0);
    ASSERT_TRUE(panel.Create(CDialogWaveForm::IDD, nullptr));
    panel.resize(c.size);
    panel.show();
    kiv::test::processEvents();
    EXPECT_EQ(panel.ChartView()->chart()->legend()->isVisible(), c.legend);
    EXPECT_TRUE(kiv::test::grabToPng(&panel, kiv::test::screenDir() + QStringLiteral("/waveform-legend-%1-%2.png")
                                                                       .arg(c.channels)
                                                                       .arg(c.size.height())));
  }
}

TEST(WaveFormScreen, PopupAndScopeRender) {
  kiv::test::app();
  CWaveFormPopupDlg popup(3, "QMR-TEST");
  popup.OnInitDialog();
  const int32_t extents[] = {100, 50, 20};
  popup.SetChannelExtents(extents);
  for (int k = 0; k < 300; ++k) {
    const double row[] = {100 * std::sin(k / 20.0), 50 * std::cos(k / 9.0), 20.0 * ((k / 25) % 2)};
    popup.PushSamples(row);
  }
  popup.RedrawSeries();
  popup.show();
  kiv::test::processEvents();
  const QString dir = kiv::test::screenDir();
  ASSERT_TRUE(kiv::test::grabToPng(&popup, dir + "/waveform-popup.png"));

  CWaveWnd scope;
  scope.resize(220, 90);
  scope.m_bActive = 1;
  QImage img(scope.size(), QImage::Format_RGB32);
  for (int k = 0; k < 260; ++k) {
    scope.SetValue(uint16_t(32768 + 25000 * std::sin(k / 12.0)));
    scope.render(&img);
  }
  ASSERT_TRUE(img.save(dir + "/scope.png"));
  EXPECT_EQ(img.pixelColor(CWaveWnd::kEdge, CWaveWnd::kEdge), QColor(0, 0, 0));
}

// The colour dialog as a channel's colour box opens it: the channel's colour in the normal box, the
// alarm part usable only where the panel supports alarm colours.
TEST(WaveFormScreen, ColourDialogFromThePanelShowsTheChannelColour) {
  kiv::test::app();
  const QString dir = kiv::test::screenDir();
  for (const int support : {1, 0}) {
    SCOPED_TRACE(support);
    CDialogWaveForm panel(4, 0, 0, 65535, 1, "QMR-TEST", support);
    ASSERT_TRUE(panel.Create(CDialogWaveForm::IDD, nullptr));
    bool ran = false;
    CColorCustom::s_modalRunner = [&](CColorCustom& dlg) {
      ran = true;
      dlg.show();
      kiv::test::processEvents();
      const QString path = dir + QStringLiteral("/colour-dialog-kiv-%1.png").arg(support);
      EXPECT_TRUE(kiv::test::grabToPng(&dlg, path));
      const QImage img(path);
      const QWidget* box = kiv::item(&dlg, CColorCustom::IDC_NORMAL_COLOR);
      EXPECT_EQ(img.pixelColor(box->geometry().center() * img.devicePixelRatio()), QColor(255, 255, 128));
      EXPECT_EQ(kiv::isItemEnabled(&dlg, CColorCustom::IDC_USE_ALARM), support != 0);
      return int(QDialog::Rejected);
    };
    emit panel.ChannelColorBox(1)->clicked();
    CColorCustom::s_modalRunner = nullptr;
    EXPECT_TRUE(ran);
    EXPECT_EQ(panel.NormalColor(1), CDialogWaveForm::kDefaultColors[1]) << "cancelled";
  }
}

}  // namespace

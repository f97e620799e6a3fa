#include "widgets/CColorCustom.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CWaveFormPopupDlg.h"
#include "pages/base/CWaveWnd.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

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
  EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 0, 0));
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

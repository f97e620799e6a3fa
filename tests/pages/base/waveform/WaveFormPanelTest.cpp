/*
 * These tests drive a waveform panel through its public calls, window messages and simulated
 * clicks, then read back its buffered samples, drawn points, axes, colours and saved images.
 * MakePanel builds a shown panel and PushRows feeds it numbered rows, so an expected value can be
 * worked out from channel and row. In most tests samples enter the buffer first and reach the
 * chart lines at the next RedrawSeries, so a check on a line needs that call before it. Colour
 * tests replace static hooks on the dialog class, which outlive a test and have to be cleared.
 */
#include "widgets/CColorCustom.h"
#include "widgets/Colors.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/ChannelParams.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"
#include "tests/support/DialogHook.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"

#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace {

// The defaults give layout 1, a raw range of 0..65535 and alarm colour support. The fixed second
// constructor argument, 3, shows up as the label AI3 in the single-channel layout 0 test, while
// layout 1 labels count from 0.
std::unique_ptr<CDialogWaveForm> MakePanel(int channels, int layout = 1, int32_t rawMin = 0, int32_t rawMax = 65535,
                                           int alarmSupport = 1) {
  // Qt widgets need an application object, so this comes before the panel is constructed.
  kiv::test::app();
  auto panel = std::make_unique<CDialogWaveForm>(channels, 3, rawMin, rawMax, layout, "QMR-TEST", alarmSupport);
  // EXPECT rather than ASSERT: a fatal gtest assertion returns without a value, which a function
  // returning a pointer cannot do.
  EXPECT_TRUE(panel->Create(CDialogWaveForm::IDD, nullptr));
  panel->resize(900, 400);
  panel->show();  // resize events reach shown windows only
  return panel;
}

// Pushes n rows; channel c gets c * 10000 + k for the k-th row.
void PushRows(CDialogWaveForm& panel, int n, int from = 0) {
  // PushSamples gets a bare pointer without a length, so the row has to hold one value per
  // channel.
  std::vector<double> row(size_t(panel.ChannelCount()));
  for (int k = from; k < from + n; ++k) {
    for (int c = 0; c < panel.ChannelCount(); ++c) row[size_t(c)] = c * 10000.0 + k;
    panel.PushSamples(row.data());
  }
}

TEST(WaveFormPanel, BufferKeepsTheNewest2000SamplesPerChannel) {
  auto panel = MakePanel(3);
  PushRows(*panel, 1999);
  EXPECT_EQ(panel->SampleCount(0), 1999);
  PushRows(*panel, 1, 1999);
  EXPECT_EQ(panel->SampleCount(0), 2000);
  // At exactly 2000 samples nothing has been dropped yet: row 0 of channel 1 is still in front, 1
  // * 10000 + 0.
  EXPECT_EQ(panel->Samples(1).front(), 10000.0);
  PushRows(*panel, 1, 2000);  // the 2,001st drops the first
  for (int c = 0; c < 3; ++c) {
    const std::vector<double> s = panel->Samples(c);
    ASSERT_EQ(s.size(), 2000u) << c;
    EXPECT_EQ(s.front(), c * 10000.0 + 1) << c;
    EXPECT_EQ(s.back(), c * 10000.0 + 2000) << c;
    // Neighbours differing by exactly 1 rule out a lost, repeated or misplaced sample in the
    // middle, which the checks on both ends would miss.
    for (size_t k = 1; k < s.size(); ++k) ASSERT_EQ(s[k], s[k - 1] + 1) << c << " at " << k;
  }
  EXPECT_EQ(panel->ClearData(), 3);
  EXPECT_EQ(panel->SampleCount(2), 0);
}

TEST(WaveFormPanel, RedrawShowsTheNewest150SamplesOfShownChannels) {
  struct Case {
    int samples, points;
    double firstY;
  };
  // Beyond 150 samples the first drawn value is the sample count minus 150. For 2500 the buffer
  // holds 500..2499 and the line shows 2350..2499, so dropping old samples and cutting the window
  // are tested together.
  for (const Case& c : {Case{10, 10, 0}, Case{149, 149, 0}, Case{150, 150, 0}, Case{2000, 150, 1850},
                        Case{2500, 150, 2350}}) {
    // Each case needs a fresh panel because samples pile up in the buffer; 17 channels is the
    // smallest count that includes the hidden index 16.
    auto panel = MakePanel(17);
    PushRows(*panel, c.samples);
    panel->RedrawSeries();
    const QList<QPointF> pts = panel->Line(0);
    ASSERT_EQ(pts.size(), c.points) << c.samples;
    for (int k = 0; k < pts.size(); ++k) {
      // x is the position in the window, starting at 0 on each redraw, not the running number of
      // the sample.
      ASSERT_EQ(pts[k].x(), k) << c.samples;
      ASSERT_EQ(pts[k].y(), c.firstY + k) << c.samples;
    }
    EXPECT_EQ(panel->Line(16).size(), 0) << "channels from 16 on start hidden";
  }
}

TEST(WaveFormPanel, CheckBoxesHideAndEnableChannelSwitchesThem) {
  auto panel = MakePanel(4);
  PushRows(*panel, 20);
  ASSERT_TRUE(kiv::test::click(panel.get(), CDialogWaveForm::IDC_FIRST_CHECK + 1));  // the user clears AI1
  EXPECT_FALSE(panel->IsShown(1));
  panel->EnableChannel(2, false);
  EXPECT_FALSE(kiv::isItemEnabled(panel.get(), CDialogWaveForm::IDC_FIRST_CHECK + 2));
  EXPECT_FALSE(kiv::isChecked(panel.get(), CDialogWaveForm::IDC_FIRST_CHECK + 2));
  panel->RedrawSeries();
  EXPECT_EQ(panel->Line(0).size(), 20);
  EXPECT_EQ(panel->Line(1).size(), 0);
  EXPECT_EQ(panel->Line(2).size(), 0);
  ASSERT_TRUE(kiv::test::click(panel.get(), CDialogWaveForm::IDC_FIRST_CHECK + 1));
  panel->EnableChannel(2, true);
  panel->RedrawSeries();
  // No rows were pushed since the channels were hidden, so these 20 points come from the buffer:
  // hiding a channel affects its drawing, not its stored samples.
  EXPECT_EQ(panel->Line(1).size(), 20);
  EXPECT_EQ(panel->Line(2).size(), 20);
}

TEST(WaveFormPanel, ControlsAndAxesAtStart) {
  auto wide = MakePanel(8);
  EXPECT_EQ(kiv::itemText(wide.get(), CDialogWaveForm::IDC_FIRST_CHECK + 7), "AI7");
  EXPECT_NE(kiv::item(wide.get(), CDialogWaveForm::IDC_SNAPSHOT), nullptr);
  EXPECT_EQ(wide->ChannelColorBox(4)->palette().color(QPalette::Window), QColor(0, 128, 255));
  EXPECT_EQ(wide->AxisX()->min(), 0);
  EXPECT_EQ(wide->AxisX()->max(), 150);
  EXPECT_EQ(wide->AxisX()->titleText(), "采样点数");
  EXPECT_EQ(wide->AxisY()->titleText(), "原码值");
  EXPECT_EQ(wide->AxisY()->max(), 65535);
  // 400 pixels wide: five columns of 70 fit, the sixth channel starts a row 20 pixels lower.
  wide->resize(400, 300);
  // Channel 4 is the fifth column, x = 4 * 70 = 280. Channel 5 wraps to column 0, and its y goes
  // from 5 to 25.
  EXPECT_EQ(wide->ChannelCheck(4)->pos(), QPoint(280, 5));
  EXPECT_EQ(wide->ChannelCheck(5)->pos(), QPoint(0, 25));
  EXPECT_EQ(wide->ChannelColorBox(5)->pos(), QPoint(40, 25));
  EXPECT_EQ(wide->ChartView()->geometry().top(), 25 + 15 + 5);

  // Layout 0 differs in two visible ways: the check box carries the channel number 3, and there is
  // no snapshot button.
  auto single = MakePanel(1, 0);
  EXPECT_EQ(kiv::itemText(single.get(), CDialogWaveForm::IDC_FIRST_CHECK), "AI3");
  EXPECT_EQ(kiv::item(single.get(), CDialogWaveForm::IDC_SNAPSHOT), nullptr);
}

TEST(WaveFormPanel, RangeRecordSetsTheLeftAxisByMode) {
  auto panel = MakePanel(2, 1, -50000, 50000);
  struct Case {
    SWaveRange rec;
    double min, max;
    const char* title;
  };
  // In modes 0 and 2 the axis ends 1 beyond the record's limits here: 10/-10 gives -11..11 and 5/1
  // gives 0..6. Mode 1 ignores the limits and takes the raw range given to MakePanel. The order
  // matters, since the last case expects the axis left by the one before it.
  const Case cases[] = {
      {{0, 7, 8, 10.0f, -10.0f}, -11, 11, "幅值"},
      {{1, 0, 0, 10.0f, -10.0f}, -50000, 50000, "原码值"},
      {{2, 0, 0, 5.0f, 1.0f}, 0, 6, "幅值"},
      {{5, 0, 0, 99.0f, -99.0f}, 0, 6, "幅值"},  // unknown mode: stored, axis as it was
  };
  for (const Case& c : cases) {
    SWaveRange rec = c.rec;
    EXPECT_EQ(kiv::sendMessage(panel.get(), WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&rec)), 1);
    EXPECT_EQ(panel->AxisY()->min(), c.min) << c.rec.nMode;
    EXPECT_EQ(panel->AxisY()->max(), c.max) << c.rec.nMode;
    EXPECT_EQ(panel->AxisY()->titleText(), c.title) << c.rec.nMode;
    EXPECT_EQ(panel->DisplayMode(), c.rec.nMode);
    // The first record has nonzero reserved values and the later ones 0, so this also shows that a
    // new record replaces the old one, even for an unknown mode.
    EXPECT_EQ(panel->RangeRecord().nReserved1, c.rec.nReserved1);
  }
  panel->SetYRange(30, -30);  // mode 5 keeps the title
  EXPECT_EQ(panel->AxisY()->max(), 30);
  EXPECT_EQ(panel->AxisY()->titleText(), "幅值");
}

TEST(WaveFormPanel, SamplesAreTakenByDisplayMode) {
  auto panel = MakePanel(2);
  // Both values are exact in binary, so widening them from float to double still allows comparison
  // with ==.
  const float values[] = {1.5f, -2.5f};
  const uint16_t u16[] = {65535, 7};
  const int16_t i16[] = {-300, 300};
  const int32_t i32[] = {-70000, 70000};
  panel->AddSamplesU16(values, u16);  // mode 1 at start: raw codes
  panel->AddSamplesI16(values, i16);
  panel->AddSamplesI32(values, i32);
  SWaveRange rec{0, 0, 0, 10, -10};
  kiv::sendMessage(panel.get(), WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&rec));
  panel->AddSamplesU16(values, u16);
  rec.nMode = 7;
  kiv::sendMessage(panel.get(), WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&rec));
  panel->AddSamplesI32(values, i32);
  // The first three entries are raw codes taken in mode 1, the fourth is the float value taken in
  // mode 0, and the last is the 0 stored in mode 7, where neither input is used. A sample is still
  // appended then, so the count keeps up.
  EXPECT_EQ(panel->Samples(0), (std::vector<double>{65535, -300, -70000, 1.5, 0}));
  EXPECT_EQ(panel->Samples(1), (std::vector<double>{7, 300, 70000, -2.5, 0}));
}

TEST(WaveFormPanel, ConvertedSamplesFollowTheFirstRecordsConversion) {
  auto panel = MakePanel(2);
  SAnalogChannelParam p[2]{};
  for (auto& r : p) {
    r.wRange = 14;  // 0..10 V
    r.fFullScale = 65535;
    r.fMultiplier = 100;
    r.fK = 2;
    r.fB = 0;
    r.fCodeLower = 0;
    r.fCodeUpper = 10;
    r.fDataLower = 0;
    r.fDataUpper = 20;
  }
  p[0].wConvertMode = 2;  // K/B for every channel, whatever the others say
  // Had channel 1 followed its own mode it would give 5 V and 32768; the expected 16384 shows that
  // the first record decides. K and the multiplier still come from each channel's own record.
  p[1].wConvertMode = 1;
  p[1].fK = 4;
  const int32_t raw[] = {1000, 1000};  // 10 -> K/B: 5 V and 2.5 V
  panel->AddConvertedSamples(3, 0, nullptr, nullptr, nullptr, raw, nullptr, p);
  p[0].wConvertMode = 1;  // limits: 10 of 0..20 -> 5 V on both
  const float f[] = {1000.0f, 1000.0f};
  panel->AddConvertedSamples(4, 0, nullptr, nullptr, nullptr, nullptr, f, p);
  p[0].fMultiplier = 0;  // no number: a sample without a value
  panel->AddConvertedSamples(4, 0, nullptr, nullptr, nullptr, nullptr, f, p);
  const std::vector<double> first = panel->Samples(0);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0], 32768);
  EXPECT_EQ(first[1], 32768);
  // NaN compares unequal to itself, so channel 0 is checked entry by entry while channel 1 can be
  // compared as a whole vector.
  EXPECT_TRUE(std::isnan(first[2])) << first[2];
  EXPECT_EQ(panel->Samples(1), (std::vector<double>{16384, 32768, 32768}));
}

// The lines of a channel: its runs as drawn, in drawing order.
std::vector<QList<QPointF>> Lines(CDialogWaveForm& panel, int channel) { return panel.Runs(channel); }

TEST(WaveFormPanel, ASampleWithoutAValueIsAGapInItsChannelsLineAlone) {
  auto panel = MakePanel(2);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The missing values at 2, 4 and 5 leave the runs 0-1, 3 and 6-7. The points keep their sample
  // positions as x, so a gap takes up room instead of closing up.
  const double ch0[] = {1, 2, nan, 4, nan, nan, 7, 8};
  for (int k = 0; k < 8; ++k) {
    const double row[] = {ch0[k], 10.0 + k};
    panel->PushSamples(row);
  }
  panel->RedrawSeries();
  const std::vector<QList<QPointF>> lines = Lines(*panel, 0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (QList<QPointF>{{0, 1}, {1, 2}}));
  EXPECT_EQ(lines[1], (QList<QPointF>{{3, 4}}));
  EXPECT_EQ(lines[2], (QList<QPointF>{{6, 7}, {7, 8}}));
  // With several runs, Line returns the first one; Runs is needed to see the whole channel.
  EXPECT_EQ(panel->Line(0), lines[0]);
  ASSERT_EQ(Lines(*panel, 1).size(), 1u);
  EXPECT_EQ(Lines(*panel, 1)[0].size(), 8) << "the other channel keeps its samples in step";
  kiv::test::processEvents();  // lays the legend out
  QStringList legend;
  // Hidden markers are skipped, so the check is on what the user sees: three runs in channel 0
  // must not make three entries.
  for (QLegendMarker* m : panel->ChartView()->chart()->legend()->markers())
    if (m->isVisible()) legend << m->label();
  EXPECT_EQ(legend.join(','), QStringLiteral("AI0,AI1")) << "one legend entry per channel";

  const int32_t alarmed[] = {1, 0};
  panel->ApplyAlarmColors(alarmed);  // no alarm colour chosen: the colour stays, redrawn alike
  EXPECT_EQ(Lines(*panel, 0).size(), 3u);

  // The 150 new rows push the first 8 samples out of the display window, though all 158 still fit
  // the buffer.
  PushRows(*panel, CDialogWaveForm::kDisplayWindow);  // the gaps scroll out of the window
  panel->RedrawSeries();
  ASSERT_EQ(Lines(*panel, 0).size(), 1u);
  EXPECT_EQ(Lines(*panel, 0)[0].size(), CDialogWaveForm::kDisplayWindow);
}

TEST(WaveFormPanel, WindowOnlyVariantKeeps150AndDrawsAtOnce) {
  auto panel = MakePanel(1);
  const float v[] = {0};
  // One channel lets the address of k serve as the raw code array. The panel is in its starting
  // mode 1, so the codes 0..159 are stored and v is ignored; the newest 150 are 10..159. The
  // points appear without a RedrawSeries call.
  for (int32_t k = 0; k < 160; ++k) panel->AddSamplesAndDraw(v, &k);
  EXPECT_EQ(panel->SampleCount(0), 150);
  const QList<QPointF> pts = panel->Line(0);
  ASSERT_EQ(pts.size(), 150);
  EXPECT_EQ(pts.front(), QPointF(0, 10));
  EXPECT_EQ(pts.back(), QPointF(149, 159));
}

class ColorRunner {
 public:
  explicit ColorRunner(std::function<int(CColorCustom&)> f) { CColorCustom::s_modalRunner = std::move(f); }
  ~ColorRunner() {
    CColorCustom::s_modalRunner = nullptr;
    CColorCustom::s_pickColor = nullptr;
  }
};

TEST(WaveFormPanel, AlarmColourReplacesTheNormalColourWhileAlarmed) {
  auto panel = MakePanel(2);
  ColorRunner runner([](CColorCustom& dlg) {
    // The comma expression writes the chosen colour to out and then returns true, meaning that a
    // colour was picked.
    CColorCustom::s_pickColor = [](QWidget*, COLORREF, COLORREF& out) { return out = RGB(1, 2, 3), true; };
    dlg.OnStnClickedNormalColor();
    kiv::test::click(&dlg, CColorCustom::IDC_USE_ALARM);
    dlg.OnBnClickedOk();
    return int(dlg.result());
  });
  emit panel->ChannelColorBox(0)->clicked();
  EXPECT_EQ(panel->NormalColor(0), RGB(1, 2, 3));
  EXPECT_TRUE(panel->UsesAlarmColor(0));
  EXPECT_EQ(panel->SeriesColor(0), RGB(1, 2, 3));
  EXPECT_EQ(panel->ChannelColorBox(0)->palette().color(QPalette::Window), QColor(1, 2, 3));

  const int32_t alarmed[] = {1, 1}, calm[] = {0, 0};
  panel->ApplyAlarmColors(alarmed);
  // The runner ticked the alarm option without picking an alarm colour, so the panel's initial red
  // is used.
  EXPECT_EQ(panel->SeriesColor(0), RGB(255, 0, 0));
  EXPECT_EQ(panel->Series(0)->pen().color(), QColor(255, 0, 0));
  EXPECT_EQ(panel->SeriesColor(1), CDialogWaveForm::kDefaultColors[1]) << "no alarm colour chosen";
  panel->ApplyAlarmColors(calm);
  EXPECT_EQ(panel->SeriesColor(0), RGB(1, 2, 3));
}

TEST(WaveFormPanel, ColourDialogWithoutAlarmSupportLeavesAlarmAlone) {
  kiv::test::app();
  // Installs no runner; it is here for its destructor, which clears the picker set on the next
  // line.
  ColorRunner reset(nullptr);
  CColorCustom::s_pickColor = [](QWidget*, COLORREF, COLORREF& out) { return out = RGB(9, 9, 9), true; };
  CColorCustom plain(RGB(255, 0, 0), RGB(10, 20, 30), 1, 0);
  EXPECT_FALSE(kiv::isItemEnabled(&plain, CColorCustom::IDC_ALARM_COLOR));
  EXPECT_FALSE(kiv::isItemEnabled(&plain, CColorCustom::IDC_USE_ALARM));
  EXPECT_FALSE(kiv::test::click(&plain, CColorCustom::IDC_USE_ALARM));
  // Calling the handler directly bypasses the disabled control. The picker would deliver RGB(9, 9,
  // 9), so the unchanged red below shows that the handler itself respects the missing alarm
  // support.
  plain.OnStnClickedAlarmColor();
  plain.OnBnClickedOk();
  EXPECT_EQ(plain.m_crAlarmResult, RGB(255, 0, 0));
  EXPECT_EQ(plain.m_bAlarmResult, 1);
  EXPECT_EQ(plain.m_crNormalResult, RGB(10, 20, 30));

  CColorCustom cancelled(RGB(255, 0, 0), RGB(10, 20, 30), 0, 1);
  EXPECT_FALSE(kiv::isItemEnabled(&cancelled, CColorCustom::IDC_ALARM_COLOR));
  ASSERT_TRUE(kiv::test::click(&cancelled, CColorCustom::IDC_USE_ALARM));
  EXPECT_TRUE(kiv::isItemEnabled(&cancelled, CColorCustom::IDC_ALARM_COLOR));
  cancelled.OnStnClickedAlarmColor();
  cancelled.OnBnClickedCancel();
  // Both the tick and the picked colour are dropped by the cancel: the results equal the
  // constructor arguments.
  EXPECT_EQ(cancelled.m_crAlarmResult, RGB(255, 0, 0));
  EXPECT_EQ(cancelled.m_bAlarmResult, 0);
}

TEST(WaveFormPanel, SnapshotFormatFollowsTheChosenName) {
  auto panel = MakePanel(4);
  PushRows(*panel, 200);
  panel->RedrawSeries();
  kiv::test::TempDir dir;
  struct Case {
    QString chosen, written;
    QByteArray magic;
  };
  // The leading bytes tell which format was really written, which the file name alone would not. A
  // name without an extension gets .bmp and BMP content.
  const Case cases[] = {
      {dir.file("a.png"), dir.file("a.png"), "\x89PNG"},
      {dir.file("b.jpg"), dir.file("b.jpg"), "\xFF\xD8"},
      {dir.file("c.gif"), dir.file("c.gif"), "GIF8"},
      {dir.file("d"), dir.file("d.bmp"), "BM"},
  };
  kiv::DialogHook hook;
  for (const Case& c : cases) {
    // The answer has to be queued before the click, because the file dialog is asked for while the
    // click is handled.
    hook.answerPath(c.chosen);
    ASSERT_TRUE(kiv::test::click(panel.get(), CDialogWaveForm::IDC_SNAPSHOT));
    QFile f(c.written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.written.toStdString();
    EXPECT_TRUE(f.read(4).startsWith(c.magic)) << c.written.toStdString();
  }
  const auto req = hook.requests();
  ASSERT_FALSE(req.isEmpty());
  EXPECT_TRUE(req[0].file.fileName.startsWith("QMR8642K截图_"));
  EXPECT_FALSE(req[0].file.overwritePrompt);
  hook.answerPath("");  // cancel: nothing written, no box
  ASSERT_TRUE(kiv::test::click(panel.get(), CDialogWaveForm::IDC_SNAPSHOT));
  EXPECT_TRUE(hook.messages().isEmpty());
}

TEST(WaveFormPanel, RedrawWhileAWorkerAppendsNeverSeesAHalfShiftedBuffer) {
  auto panel = MakePanel(16);
  std::atomic<bool> run{true};
  std::thread worker([&] {
    std::vector<double> row(16);
    for (double k = 0; run; ++k) {
      // All channels get the same counter, so in a consistent buffer neighbours differ by exactly
      // 1 whichever channel is read. A redraw in the middle of a shift would show a repeated value
      // or a jump.
      std::fill(row.begin(), row.end(), k);
      panel->PushSamples(row.data());
    }
  });
  for (int pass = 0; pass < 200; ++pass) {
    panel->RedrawSeries();
    // Passes walk through the 16 channels, all of them shown by default. An early pass may find no
    // points yet, and the loop below then checks nothing.
    const QList<QPointF> pts = panel->Line(pass % 16);
    for (int k = 1; k < pts.size(); ++k) ASSERT_EQ(pts[k].y(), pts[k - 1].y() + 1) << pass;
  }
  // The flag has to fall before the join, or the join would wait forever; the join in turn keeps
  // the panel alive until the worker has stopped pushing to it.
  run = false;
  worker.join();
}

}  // namespace

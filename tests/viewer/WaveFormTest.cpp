// The viewer's waveform window: channel boxes and lines per segment, show flags, colours, layout,
// snapshots.
#include "viewer/CDialogWaveForm.h"

#include "widgets/CColorCustom.h"
#include "widgets/Colors.h"

#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QCheckBox>
#include <QImageReader>
#include <QLineSeries>
#include <QPushButton>
#include <QTimer>
#include <QValueAxis>

#include <cmath>
#include <ctime>
#include <numeric>

using tabulist::CDialogWaveForm;

namespace {

// Consecutive channel numbers beginning at first: numbers(8, 20) gives 20 to 27. A start other
// than 0 lets a test tell a channel's number, shown in its label, from its position in the window.
std::vector<uint32_t> numbers(int n, uint32_t first = 0) {
  std::vector<uint32_t> v(n);
  std::iota(v.begin(), v.end(), first);
  return v;
}

// Row r of channel c holds c * 100 + r, so an expected point can be worked out by hand: channel 2,
// row 149 is 349. The outer index is the channel, the order SetPageData takes.
std::vector<std::vector<double>> ramp(int channels, int rows) {
  std::vector<std::vector<double>> v(channels, std::vector<double>(rows));
  for (int c = 0; c < channels; ++c)
    for (int r = 0; r < rows; ++r) v[c][r] = c * 100 + r;
  return v;
}

// Gives each test a fresh window of a fixed 900 x 420 size. The application object must come first
// because Qt widgets cannot be created without one.
struct WaveFormTest : ::testing::Test {
  void SetUp() override {
    kiv::test::app();
    wave = std::make_unique<CDialogWaveForm>(QString(), false);
    wave->resize(900, 420);
  }
  // A page as the view hands it over.
  void showPage(int channels, int rows) {
    // The Y limit lies above the highest ramp value, (channels - 1) * 100 + rows - 1: for 8
    // channels and 100 rows that is 799 against a limit of 900. RedrawSeries comes last because it
    // draws the page set just before it.
    wave->ClearData();
    wave->SetYRange(rows + 100.0 * channels, 0);
    wave->SetPageData(channels, rows, ramp(channels, rows));
    wave->RedrawSeries();
  }
  std::unique_ptr<CDialogWaveForm> wave;
};

}  // namespace

// The loop compares the lines and boxes with the colour table itself, so a wrong table would pass
// it. The literal colours for entries 0 and 59 after the loop pin both ends of the table.
TEST_F(WaveFormTest, StartsWithEightCheckedChannelsInTheirColours) {
  EXPECT_EQ(wave->channelCount(), 8);
  EXPECT_EQ(wave->window(), 150);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(wave->checkBox(i)->text(), QStringLiteral("AI%1").arg(i));
    EXPECT_TRUE(wave->checkBox(i)->isChecked());
    EXPECT_TRUE(wave->showFlag(i));
    EXPECT_EQ(wave->series(i)->pen().color(), ToQColor(CDialogWaveForm::kDefaultColors[i]));
    EXPECT_EQ(wave->colorBox(i)->palette().color(QPalette::Window), wave->series(i)->pen().color());
  }
  EXPECT_EQ(wave->series(0)->pen().color(), QColor(255, 128, 128));
  EXPECT_EQ(ToQColor(CDialogWaveForm::kDefaultColors[59]), QColor(104, 198, 196));
  EXPECT_EQ(wave->bottomAxis()->titleText(), QStringLiteral("采样点数"));
  EXPECT_EQ(wave->leftAxis()->max(), 65535);
  EXPECT_EQ(wave->checkBox(0)->toolTip(), QStringLiteral("设置通道波形是否显示"));
  EXPECT_EQ(wave->colorBox(0)->toolTip(), QStringLiteral("点击颜色部分可以修改通道波形颜色"));
  auto* snap = wave->findChild<QPushButton*>();
  ASSERT_NE(snap, nullptr);
  EXPECT_EQ(snap->toolTip(), QStringLiteral("截图：保存当前波形图界面"));
}

// Goes from 16 channels to 8 and back. Boxes and lines are kept, so channelCount() stays at 16
// while only eight are shown; a caller must not read it as the size of the current segment.
TEST_F(WaveFormTest, FewerChannelsHideTheRestAndMoreShowThemAgain) {
  wave->SetChannels(16, numbers(16), 150);
  showPage(16, 150);
  wave->SetChannels(8, numbers(8, 20), 100);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const bool shown = i < 8;
    ASSERT_NE(wave->checkBox(i), nullptr);  // controls and series stay for later segments
    // isVisibleTo asks whether the control would be visible if the window were, so the check does
    // not depend on the window being on screen.
    EXPECT_EQ(wave->checkBox(i)->isVisibleTo(wave.get()), shown);
    EXPECT_EQ(wave->colorBox(i)->isVisibleTo(wave.get()), shown);
    // Lines of the channels still in use are emptied too: a new segment starts without points
    // until its first page is drawn.
    EXPECT_EQ(wave->series(i)->count(), 0);
  }
  // Position 3 with numbers starting at 20 gives AI23: the label follows the channel number, not
  // the position.
  EXPECT_EQ(wave->checkBox(3)->text(), QStringLiteral("AI23"));
  EXPECT_EQ(wave->channelCount(), 16);
  EXPECT_EQ(wave->window(), 100);
  // Points are counted from 0, so a window of 100 points ends at 99.
  EXPECT_EQ(wave->bottomAxis()->max(), 99);
  showPage(8, 100);
  EXPECT_EQ(wave->series(7)->count(), 100);
  EXPECT_EQ(wave->series(8)->count(), 0);

  // Back to 16 channels: the hidden boxes come back.
  wave->SetChannels(16, numbers(16), 150);
  EXPECT_TRUE(wave->checkBox(15)->isVisibleTo(wave.get()));
  EXPECT_TRUE(wave->colorBox(15)->isVisibleTo(wave.get()));
}

// The widest recording has 128 channels; past the 60 colours of the table they start again.
TEST_F(WaveFormTest, MoreThan128ChannelsUseTheFirst128) {
  // Both the channel list and the page below carry two channels more than the window takes; the
  // extra ones must be dropped without disturbing channel 127, whose first ramp value is 127 * 100
  // = 12700.
  wave->SetChannels(130, numbers(130), 150);
  EXPECT_EQ(wave->channelCount(), 128);
  showPage(130, 150);
  EXPECT_EQ(wave->series(127)->count(), 150);
  EXPECT_EQ(wave->series(127)->at(0).y(), 12700);
  EXPECT_EQ(wave->chart()->series().size(), 128);
  EXPECT_EQ(wave->colorBox(59)->palette().color(QPalette::Window), QColor(104, 198, 196));
  EXPECT_EQ(wave->colorBox(60)->palette().color(QPalette::Window), QColor(255, 128, 128));
  // The colour index is the position modulo 60: 60 gives entry 0 again and 127 gives entry 7.
  EXPECT_EQ(wave->series(127)->pen().color(), ToQColor(CDialogWaveForm::kDefaultColors[7]));
}

// Covers two ways for points to be missing: a NaN in the data drops one point, an unchecked box
// empties a whole line.
TEST_F(WaveFormTest, UncheckingHidesALineAndCheckingShowsThePageAgain) {
  wave->SetChannels(4, numbers(4), 150);
  auto values = ramp(4, 150);
  values[1][10] = std::nan("");  // a short row: no point there
  wave->SetPageData(4, 150, values);
  wave->RedrawSeries();
  EXPECT_EQ(wave->series(1)->count(), 149);
  // After the gap, the point at index 10 has x = 11. The x value is the row in the page, not a
  // running count of points, so later samples do not slide left.
  EXPECT_EQ(wave->series(1)->at(10).x(), 11);

  wave->checkBox(2)->click();
  EXPECT_FALSE(wave->showFlag(2));
  EXPECT_EQ(wave->series(2)->count(), 0);
  EXPECT_EQ(wave->series(3)->count(), 150);
  // No page is handed over between the two clicks, so the window has to keep the values of a
  // hidden line to draw it again.
  wave->checkBox(2)->click();
  EXPECT_TRUE(wave->showFlag(2));
  ASSERT_EQ(wave->series(2)->count(), 150);
  EXPECT_EQ(wave->series(2)->at(149), QPointF(149, 349));
}

// 70 px per channel, more where its label needs it (a colour box never runs into the next label).
TEST_F(WaveFormTest, ChannelBoxesWrapByTheRowRule) {
  wave->resize(400, 300);  // a row holds offsets up to 400 - 106: five one-digit channels
  wave->SetChannels(16, numbers(16), 150);
  struct Place {
    int channel, x, y;
  };
  for (const Place p : {Place{0, 0, 5}, Place{4, 280, 5}, Place{5, 0, 25}}) {
    SCOPED_TRACE(p.channel);
    EXPECT_EQ(wave->checkBox(p.channel)->pos(), QPoint(p.x, p.y));
    EXPECT_EQ(wave->colorBox(p.channel)->geometry().top(), p.y);
    EXPECT_GE(wave->colorBox(p.channel)->x(), p.x + 40);
  }
  // Labels with two digits may take more than 70 px, so their exact places are not fixed here.
  // Each pair of neighbours must either share a row without touching, or the second must start a
  // new row at x = 0, 20 px lower.
  for (int ch = 0; ch + 1 < 16; ++ch) {
    const QRect box = wave->colorBox(ch)->geometry(), next = wave->checkBox(ch + 1)->geometry();
    if (next.y() == box.y()) EXPECT_LT(box.right(), next.left()) << ch;
    else EXPECT_EQ(next.topLeft(), QPoint(0, box.y() + 20)) << ch;
  }
  // The chart starts 5 px below the last row and fills the rest.
  auto* chart = wave->findChild<QChartView*>();
  ASSERT_NE(chart, nullptr);
  const int last = wave->checkBox(15)->y();
  // The top is the last row's y plus 15 px of box and 5 px of gap; the height is what remains of
  // 300. With a single row at y = 5 the top becomes 25, as checked below.
  EXPECT_EQ(chart->geometry(), QRect(0, last + 15 + 5, 400, 300 - last - 20));
  wave->SetChannels(3, numbers(3), 150);  // a smaller segment: one row, the chart moves up
  EXPECT_EQ(chart->geometry().top(), 25);
  auto* snap = wave->findChild<QPushButton*>();
  EXPECT_EQ(snap->pos(), QPoint(400 - 38, 3));
}

// The cancelled case must run first: it needs channel 1 still in its default colour, and the
// accepted case then changes it. In the other order the dialog would open with 10, 20, 30.
TEST_F(WaveFormTest, ColourDialogChangesBoxAndLineOnlyOnOk) {
  struct Case {
    bool ok;
    QColor expected;
  };
  for (const Case c : {Case{false, QColor(255, 255, 128)}, Case{true, QColor(10, 20, 30)}}) {
    SCOPED_TRACE(c.ok);
    // The timer has to be set before the click, because the modal dialog keeps the emit below from
    // returning. Its event loop runs the lambda, which finds the dialog and closes it.
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<CColorCustom*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      EXPECT_EQ(dlg->windowTitle(), QStringLiteral("波形颜色选择"));
      EXPECT_EQ(dlg->editedNormal(), CDialogWaveForm::kDefaultColors[1]);
      dlg->setEditedNormal(RGB(10, 20, 30));
      if (c.ok) dlg->OnBnClickedOk();
      else dlg->reject();
    });
    emit wave->colorBox(1)->clicked();
    EXPECT_EQ(wave->series(1)->pen().color(), c.expected);
    EXPECT_EQ(wave->colorBox(1)->palette().color(QPalette::Window), c.expected);
  }
}

// The colour dialog as a channel's colour box opens it (the picture is kept for looking at).
TEST_F(WaveFormTest, ColourDialogFromTheWindowShowsTheChannelColour) {
  const QString dir = kiv::test::screenDir();
  // Shows that the runner was called at all; otherwise the expectations inside it would be skipped
  // without a failure.
  bool ran = false;
  // Takes the place of the modal run, so the dialog can be shown, grabbed and answered in one
  // call. Returning Rejected means that the channel must keep its colour.
  CColorCustom::s_modalRunner = [&](CColorCustom& dlg) {
    ran = true;
    dlg.show();
    kiv::test::processEvents();
    const QString path = dir + QStringLiteral("/colour-dialog-tabulist.png");
    EXPECT_TRUE(kiv::test::grabToPng(&dlg, path));
    const QImage img(path);
    const QWidget* box = kiv::item(&dlg, CColorCustom::IDC_NORMAL_COLOR);
    // Samples the middle of the box, away from its border, in the picture read back from disk. The
    // logical position is scaled to image pixels.
    EXPECT_EQ(img.pixelColor(box->geometry().center() * img.devicePixelRatio()), QColor(128, 255, 128));
    EXPECT_FALSE(kiv::isItemEnabled(&dlg, CColorCustom::IDC_USE_ALARM)) << "window without alarm support";
    return int(QDialog::Rejected);
  };
  emit wave->colorBox(2)->clicked();
  // The runner holds references to locals of this test, so it must be removed before they go out
  // of scope.
  CColorCustom::s_modalRunner = nullptr;
  EXPECT_TRUE(ran);
  EXPECT_EQ(wave->lineColor(2), CDialogWaveForm::kDefaultColors[2]);
}

// Runs the dialog once without and once with alarm support. The picker is replaced by one that
// always answers RGB(1, 2, 3), and is put back at the end because it is shared by all dialogs.
TEST_F(WaveFormTest, ColourDialogAlarmPartFollowsSupportAndFlag) {
  const auto previous = CColorCustom::s_pickColor;
  // The comma operator first stores the colour in out, then returns true, meaning that a colour
  // was chosen.
  CColorCustom::s_pickColor = [](QWidget*, COLORREF, COLORREF& out) { return out = RGB(1, 2, 3), true; };
  CColorCustom without(RGB(255, 0, 0), RGB(0, 0, 255), false, false);
  EXPECT_FALSE(without.findChild<QCheckBox*>()->isEnabled());
  without.OnStnClickedNormalColor();
  EXPECT_EQ(without.editedNormal(), RGB(1, 2, 3));
  EXPECT_EQ(without.m_crNormalResult, RGB(0, 0, 255));  // results change only on OK
  without.OnBnClickedOk();
  EXPECT_EQ(without.m_crNormalResult, RGB(1, 2, 3));

  CColorCustom with(RGB(255, 0, 0), RGB(0, 0, 255), false, true);
  auto* use = with.findChild<QCheckBox*>();
  ASSERT_TRUE(use->isEnabled());
  with.OnStnClickedAlarmColor();  // alarm box disabled while the flag is off
  EXPECT_EQ(with.editedAlarm(), RGB(255, 0, 0));
  // Checking the box enables the alarm colour, so the same click that was ignored above now
  // reaches the picker.
  use->click();
  with.OnStnClickedAlarmColor();
  with.OnBnClickedOk();
  EXPECT_TRUE(with.m_bAlarmResult);
  EXPECT_EQ(with.m_crAlarmResult, RGB(1, 2, 3));
  CColorCustom::s_pickColor = previous;
}

// std::tm counts years from 1900 and months from 0, so month 11 is December. With tm_isdst at -1,
// mktime works out daylight saving itself, and the name must show the same local time.
TEST_F(WaveFormTest, SnapshotProposesATimeStampedNameAndSavesByExtension) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 14;
  tm.tm_hour = 9;
  tm.tm_min = 12;
  tm.tm_sec = 47;
  tm.tm_isdst = -1;
  EXPECT_EQ(CDialogWaveForm::SnapshotFileName(std::mktime(&tm)),
            QStringLiteral("QMR8642K数据截图_20261214091247.bmp"));

  kiv::test::TempDir dir;
  struct Case {
    QString file;
    QByteArray format;
  };
  for (const Case& c : {Case{"a.png", "png"}, Case{"b.jpg", "jpeg"}, Case{"c.bmp", "bmp"}, Case{"", ""}}) {
    SCOPED_TRACE(c.file.toStdString());
    // A new hook for each case, so requests() holds only the dialog of this case. An empty path
    // stands for a cancelled dialog.
    kiv::DialogHook hook;
    hook.answerPath(c.file.isEmpty() ? QString() : dir.file(c.file));
    wave->OnBnClickedSnapshot();
    ASSERT_EQ(hook.requests().size(), 1);
    const kiv::FileDialogOptions o = hook.requests()[0].file;
    EXPECT_EQ(hook.requests()[0].kind, kiv::DialogRequest::SaveFile);
    // The name carries the current time here, so only its shape is checked; the exact digits are
    // covered by the fixed time above.
    EXPECT_TRUE(o.fileName.contains(QRegularExpression(QStringLiteral("^QMR8642K数据截图_\\d{14}\\.bmp$"))))
        << o.fileName.toStdString();
    EXPECT_EQ(o.defaultExt, QStringLiteral("bmp"));
    EXPECT_TRUE(o.filter.startsWith(QStringLiteral("位图文件(*.bmp)|*.bmp|JPEG 图像文件|*.jpg|")));
    if (c.file.isEmpty()) continue;  // cancelled: nothing written
    QImageReader reader(dir.file(c.file));
    EXPECT_EQ(reader.format(), c.format);
    // The picture covers the whole window with its channel boxes, not just the chart.
    EXPECT_EQ(reader.size(), wave->size());
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

// The sine stays within 1 and -1, so the two single samples at 1000 and -1000 stand out.
// Averaging, or taking every nth sample, could lose them; their exact x must survive as well.
TEST_F(WaveFormTest, WidePageKeepsEveryPeakWithFewerPoints) {
  wave->SetChannels(1, numbers(1), 10000);
  std::vector<std::vector<double>> v(1, std::vector<double>(10000));
  for (int j = 0; j < 10000; ++j) v[0][j] = std::sin(j / 300.0);
  v[0][5003] = 1000;   // one-sample spike
  v[0][7001] = -1000;  // one-sample dip
  v[0][42] = std::nan("");
  wave->SetPageData(1, 10000, v);
  wave->RedrawSeries();
  const QList<QPointF> pts = wave->series(0)->points();
  EXPECT_LT(pts.size(), 10000);
  // The limit is two points per plot column, enough for a lowest and a highest value in each.
  EXPECT_LE(pts.size(), 2 * std::max(CDialogWaveForm::kMinPlotColumns, wave->width()));
  EXPECT_TRUE(pts.contains(QPointF(5003, 1000)));
  EXPECT_TRUE(pts.contains(QPointF(7001, -1000)));
  // Within a column, the low and the high must follow in sample order; a fixed low-then-high order
  // would make the line run backwards.
  EXPECT_TRUE(std::is_sorted(pts.begin(), pts.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));

  // Hidden by its owner, the window draws the page when it is shown again.
  wave->hide();
  wave->ClearData();
  wave->SetPageData(1, 150, ramp(1, 150));
  wave->RedrawSeries();
  EXPECT_EQ(wave->series(0)->count(), 0);
  wave->show();
  EXPECT_EQ(wave->series(0)->count(), 150);
}

// The bottom axis keeps about six ticks while a page size changes: between setting the new range and
// the new interval the old interval never spans the new range (150 to 10,000 points would make
// 400 tick labels at once, a stall of the window).
TEST_F(WaveFormTest, ThePointsAxisKeepsAFewTicksWhileThePageSizeChanges) {
  QValueAxis* axis = wave->bottomAxis();
  double mostTicks = 0;
  // Runs after every change of range or interval and keeps the worst ratio, so a bad state between
  // the two steps is caught even if the final one is right.
  const auto ticks = [&] { mostTicks = std::max(mostTicks, (axis->max() - axis->min()) / axis->tickInterval()); };
  QObject::connect(axis, &QValueAxis::rangeChanged, wave.get(), ticks);
  QObject::connect(axis, &QValueAxis::tickIntervalChanged, wave.get(), ticks);
  // Growing and shrinking need opposite orders: the interval must change first when the range
  // grows, and the range first when it shrinks. The list has both directions, with steps of up to
  // a thousandfold.
  for (int points : {150, 10000, 10, 10000, 150}) {
    SCOPED_TRACE(points);
    mostTicks = 0;
    wave->SetChannels(8, numbers(8), points);
    EXPECT_EQ(axis->max(), points - 1);
    EXPECT_LE(mostTicks, 12);
  }
}

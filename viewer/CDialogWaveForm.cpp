#include "viewer/CDialogWaveForm.h"

#include "widgets/CColorCustom.h"
#include "widgets/Colors.h"
#include "widgets/WaveSnapshot.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Pictures.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFileInfo>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace tabulist {

namespace {
// Layout of the channel controls, in pixels.
constexpr int kTopMargin = 5;
constexpr int kChannelPitch = 70;
constexpr int kRowPitch = 20;
constexpr int kCheckWidth = 37;
constexpr int kControlHeight = 15;
constexpr int kColorBoxOffset = 40;
constexpr int kColorBoxWidth = 20;
constexpr int kChannelGap = 2;  // at least, after a channel's colour box
constexpr int kRowReserve = 106;  // room kept at the right of a row (snapshot button)
constexpr int kChartGap = 5;

constexpr QSize kSnapshotSize(28, 19);
constexpr int kSnapshotRight = 38;
constexpr int kSnapshotTop = 3;
const QColor kGridColor(64, 116, 52);

constexpr int kFormChannels = 60;  // channels whose controls have the form's ids
int checkId(int ch) {
  return ch < kFormChannels ? CDialogWaveForm::IDC_CHANNEL_CHECK + ch : CDialogWaveForm::IDC_CHANNEL_CHECK_MORE + ch - kFormChannels;
}
int colorId(int ch) {
  return ch < kFormChannels ? CDialogWaveForm::IDC_CHANNEL_COLOR + ch : CDialogWaveForm::IDC_CHANNEL_COLOR_MORE + ch - kFormChannels;
}

void styleAxis(QValueAxis* axis, const QString& title) {
  axis->setLinePen(QPen(QPalette().color(QPalette::Button)));
  axis->setLabelsColor(Qt::white);
  axis->setGridLineColor(kGridColor);
  axis->setTitleText(title);
  axis->setTitleBrush(QBrush(Qt::white));
  axis->setTitleVisible(true);
}
}  // namespace

CDialogWaveForm::CDialogWaveForm(const QString& name, bool alarmSupport, QWidget* parent)
    : QWidget(parent), m_strName(name), m_bAlarmSupport(alarmSupport), m_dX(kBufferSize, 0.0) {
  kiv::markDialogRoot(this);
  for (Channel& c : m_channels) c.m_dValues.assign(kBufferSize, 0.0);
  m_points.reserve(kBufferSize);
  OnInitDialog();
}

CDialogWaveForm::~CDialogWaveForm() = default;  // controls and series are children of the window

void CDialogWaveForm::OnInitDialog() {
  // Channels past the colour table take its colours again from the first.
  for (int i = 0; i < kMaxChannels; ++i) m_channels[i].m_crNormal = kDefaultColors[i % kWaveColorCount];

  m_pChart = new QChart;
  m_pChart->setBackgroundBrush(Qt::black);
  m_pChart->setBackgroundPen(QPen(Qt::black));
  m_pChart->setBackgroundRoundness(0);
  m_pChart->setMargins(QMargins(4, 4, 4, 4));
  m_pChart->legend()->setVisible(true);  // hidden while its entries do not fit (UpdateLegend)
  m_pChart->legend()->setAlignment(Qt::AlignTop);
  m_pChart->legend()->setLabelColor(Qt::white);
  m_pChart->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
  m_pAxisX = new QValueAxis;
  SetBottomRange(m_nWindow);
  styleAxis(m_pAxisX, QStringLiteral("采样点数"));
  m_pAxisX->setLabelFormat(QStringLiteral("%d"));
  m_pAxisX->setTickType(QValueAxis::TicksDynamic);
  m_pAxisX->setTickAnchor(0);
  m_pAxisY = new QValueAxis;
  m_pAxisY->setRange(m_dYLower, m_dYUpper);
  styleAxis(m_pAxisY, QStringLiteral("数据"));
  m_pChart->addAxis(m_pAxisX, Qt::AlignBottom);
  m_pChart->addAxis(m_pAxisY, Qt::AlignLeft);

  m_pChartView = new QChartView(m_pChart, this);
  kiv::setControlId(m_pChartView, IDC_CHART);
  m_pChartView->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  m_pChartView->setRenderHint(QPainter::Antialiasing, false);
  m_pChartView->setBackgroundBrush(Qt::black);

  m_pSnapshot = kiv::makeControl<QPushButton>(IDC_SNAPSHOT, this);
  m_pSnapshot->setIcon(WaveSnapshotIcon());
  m_pSnapshot->setIconSize(kWaveSnapshotIconSize);
  m_pSnapshot->setFixedSize(kSnapshotSize);
  m_pSnapshot->setToolTip(QStringLiteral("截图：保存当前波形图界面"));
  m_pSnapshot->setAutoDefault(false);
  connect(m_pSnapshot, &QPushButton::clicked, this, &CDialogWaveForm::OnBnClickedSnapshot);

  // Every check box is made checked, so every channel starts drawn.
  for (int i = 0; i < kStartChannels; ++i) CreateChannel(i);
  m_nChannels = m_nShownChannels = kStartChannels;
  for (int j = 0; j < m_nWindow; ++j) m_dX[j] = j;
  LayoutControls();
}

void CDialogWaveForm::CreateChannel(int ch) {
  Channel& c = m_channels[ch];
  c.check = kiv::makeControl<QCheckBox>(checkId(ch), QStringLiteral("AI%1").arg(ch), this);
  c.check->setLayoutDirection(Qt::RightToLeft);  // text left of the box
  c.check->setChecked(true);
  c.check->setToolTip(QStringLiteral("设置通道波形是否显示"));
  c.check->show();
  connect(c.check, &QCheckBox::clicked, this, [this, ch] { OnChannelCheck(ch); });
  c.colorBox = kiv::makeControl<kiv::ClickableLabel>(colorId(ch), this);
  c.colorBox->setAutoFillBackground(true);
  c.colorBox->setFrameStyle(QFrame::Box | QFrame::Plain);
  c.colorBox->setToolTip(QStringLiteral("点击颜色部分可以修改通道波形颜色"));
  c.colorBox->setCursor(Qt::PointingHandCursor);
  c.colorBox->show();
  connect(c.colorBox, &kiv::ClickableLabel::clicked, this, [this, ch] { OnChannelColorClick(ch); });
  PaintColorBox(ch);
  c.m_bShow = true;
  c.series = new QLineSeries;
  c.series->setName(c.check->text());
  c.series->setPen(QPen(ToQColor(c.m_crNormal), 1));
  m_pChart->addSeries(c.series);
  c.series->attachAxis(m_pAxisX);
  c.series->attachAxis(m_pAxisY);
}

void CDialogWaveForm::PaintColorBox(int ch) {
  QLabel* box = m_channels[ch].colorBox;
  QPalette p = box->palette();
  p.setColor(QPalette::Window, ToQColor(m_channels[ch].m_crNormal));
  p.setColor(QPalette::WindowText, QColor(96, 96, 96));
  box->setPalette(p);
  box->update();
}

void CDialogWaveForm::LayoutControls() {
  const int w = width();
  int x = 0, y = kTopMargin;
  for (int i = 0; i < m_nShownChannels; ++i) {
    if (x > 0 && x > w - kRowReserve) {
      y += kRowPitch;
      x = 0;
    }
    Channel& c = m_channels[i];
    const int checkWidth = std::max(kCheckWidth, c.check->sizeHint().width());
    const int boxOffset = std::max(kColorBoxOffset, checkWidth + 3);
    c.check->setGeometry(x, y, checkWidth, kControlHeight);
    c.colorBox->setGeometry(x + boxOffset, y, kColorBoxWidth, kControlHeight);
    // A label wider than the pitch leaves ("AI127") widens its channel's place alone.
    x += std::max(kChannelPitch, boxOffset + kColorBoxWidth + kChannelGap);
  }
  UpdateLegend();
  m_pSnapshot->move(w - kSnapshotRight, kSnapshotTop);
  m_pSnapshot->raise();
  const int chartTop = y + kControlHeight + kChartGap;
  m_pChartView->setGeometry(0, chartTop, w, std::max(0, height() - chartTop));
}

void CDialogWaveForm::SetBottomRange(int last) {
  // Ticks on whole round numbers from 0 (1, 2, 2.5 or 5 times a power of ten), about six of them.
  const double raw = std::max(1.0, last / 6.0);
  const double unit = std::pow(10.0, std::floor(std::log10(raw)));
  double step = 10 * unit;
  for (double f : {1.0, 2.0, 2.5, 5.0})
    if (raw <= f * unit && (f != 2.5 || unit >= 10)) {
      step = f * unit;
      break;
    }
  // The interval first when the range grows, the range first when it shrinks: in between the axis
  // never holds the old interval over the new range (150 to 10,000 points: 400 tick labels made).
  const double top = std::max(last, 1);
  if (top > m_pAxisX->max()) m_pAxisX->setTickInterval(step);
  m_pAxisX->setRange(0, top);
  m_pAxisX->setTickInterval(step);
}

void CDialogWaveForm::UpdateLegend() {
  // The legend stands in one row and elides its names when they do not fit; then the channel boxes
  // above the chart (same colours, same names) serve alone.
  const QFontMetrics fm(m_pChart->legend()->font());
  const int entry = fm.horizontalAdvance(QStringLiteral("AI00")) + fm.height() + 16;
  m_pChart->legend()->setVisible(m_nShownChannels * entry <= width() - 40);
}

void CDialogWaveForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayoutControls();
  // Lines thinned for the old width are drawn again for the new one, once the chart has its size.
  if (m_bDecimated && !m_bRedrawQueued) {
    m_bRedrawQueued = true;
    QTimer::singleShot(0, this, [this] {
      m_bRedrawQueued = false;
      RedrawSeries();
    });
  }
}

void CDialogWaveForm::SetChannels(int count, const std::vector<uint32_t>& numbers, int points) {
  count = std::clamp(count, 0, kMaxChannels);
  for (int i = m_nChannels; i < count; ++i) CreateChannel(i);
  m_nChannels = std::max(m_nChannels, count);
  // Boxes of the segment's channels are shown (also those hidden by a smaller segment before).
  for (int i = 0; i < m_nChannels; ++i) {
    Channel& c = m_channels[i];
    const bool shown = i < count;
    c.check->setVisible(shown);
    c.colorBox->setVisible(shown);
    c.series->clear();
    for (QLegendMarker* m : m_pChart->legend()->markers(c.series)) m->setVisible(shown);
  }
  m_nShownChannels = count;
  for (int i = 0; i < count && i < static_cast<int>(numbers.size()); ++i) {
    const QString text = QStringLiteral("AI%1").arg(numbers[i]);
    m_channels[i].check->setText(text);
    m_channels[i].series->setName(text);
  }
  const int n = std::clamp(points, 1, kBufferSize);
  std::fill(m_dX.begin(), m_dX.end(), 0.0);
  for (int j = 0; j < n; ++j) m_dX[j] = j;
  SetBottomRange(n - 1);
  m_nWindow = n;
  LayoutControls();
}

void CDialogWaveForm::ClearData() {
  for (int i = 0; i < m_nChannels; ++i) {
    Channel& c = m_channels[i];
    c.series->clear();
    std::fill(c.m_dValues.begin(), c.m_dValues.begin() + c.m_nPoints, 0.0);
    c.m_nPoints = 0;
  }
}

void CDialogWaveForm::SetPageData(int channels, int rows, const std::vector<std::vector<double>>& values) {
  channels = std::min({channels, kMaxChannels, m_nChannels, static_cast<int>(values.size())});
  rows = std::clamp(rows, 0, kBufferSize);
  for (int i = 0; i < channels; ++i) {
    Channel& c = m_channels[i];
    c.series->clear();
    const int n = std::min(rows, static_cast<int>(values[i].size()));
    std::copy_n(values[i].begin(), n, c.m_dValues.begin());
    c.m_nPoints = n;
  }
}

void CDialogWaveForm::SetYRange(double upper, double lower) {
  m_dYUpper = upper;
  m_dYLower = lower;
  m_pAxisY->setTitleText(QStringLiteral("数据"));
  m_pAxisY->setRange(lower, upper);
}

int CDialogWaveForm::PlotColumns() const {
  const int plot = static_cast<int>(m_pChart->plotArea().width());
  return std::max(kMinPlotColumns, plot > 0 ? plot : width());
}

void CDialogWaveForm::RedrawChannel(int ch) {
  Channel& c = m_channels[ch];
  if (!c.m_bShow || c.m_nPoints == 0 || ch >= m_nShownChannels) {
    c.series->clear();
    return;
  }
  // The newest values, at most one window of them; a missing value (NaN) gets no point.
  const int n = std::min(c.m_nPoints, m_nWindow);
  const double* v = c.m_dValues.data() + (c.m_nPoints - n);
  m_points.clear();
  const int columns = PlotColumns();
  if (n <= 2 * columns) {
    for (int j = 0; j < n; ++j)
      if (!std::isnan(v[j])) m_points.append(QPointF(m_dX[j], v[j]));
  } else {
    // More values than the plot has pixel columns: per column its lowest and highest value, in their
    // order, draw the same line with far fewer points.
    for (int b = 0; b < columns; ++b) {
      const int first = static_cast<int>(int64_t(n) * b / columns);
      const int last = static_cast<int>(int64_t(n) * (b + 1) / columns);
      int lo = -1, hi = -1;
      for (int j = first; j < last; ++j) {
        if (std::isnan(v[j])) continue;
        if (lo < 0 || v[j] < v[lo]) lo = j;
        if (hi < 0 || v[j] > v[hi]) hi = j;
      }
      if (lo < 0) continue;
      const int a = std::min(lo, hi), z = std::max(lo, hi);
      m_points.append(QPointF(m_dX[a], v[a]));
      if (z != a) m_points.append(QPointF(m_dX[z], v[z]));
    }
    m_bDecimated = true;
  }
  c.series->replace(m_points);
}

void CDialogWaveForm::RedrawSeries() {
  // Hidden by its owner (the table tab is shown): the lines are drawn when the window is shown.
  if (testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden()) {
    m_bRedrawPending = true;
    return;
  }
  m_bRedrawPending = false;
  m_bDecimated = false;
  for (int i = 0; i < m_nChannels; ++i) RedrawChannel(i);
}

void CDialogWaveForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (m_bRedrawPending) RedrawSeries();
}

void CDialogWaveForm::OnChannelCheck(int ch) {
  if (ch < 0 || ch >= m_nChannels) return;
  const Qt::CheckState state = m_channels[ch].check->checkState();
  if (state == Qt::Unchecked) m_channels[ch].m_bShow = false;
  else if (state == Qt::Checked) m_channels[ch].m_bShow = true;
  RedrawChannel(ch);
}

void CDialogWaveForm::OnChannelColorClick(int ch) {
  if (ch < 0 || ch >= m_nChannels) return;
  Channel& c = m_channels[ch];
  CColorCustom dlg(c.m_crAlarm, c.m_crNormal, c.m_bAlarm ? 1 : 0, m_bAlarmSupport ? 1 : 0, this);
  if (CColorCustom::RunModal(dlg) != QDialog::Accepted) return;
  c.m_crNormal = dlg.m_crNormalResult;
  c.m_crAlarm = dlg.m_crAlarmResult;
  c.m_bAlarm = dlg.m_bAlarmResult != 0;
  QPen pen = c.series->pen();
  pen.setColor(ToQColor(c.m_crNormal));
  c.series->setPen(pen);
  PaintColorBox(ch);
  update();
}

QString CDialogWaveForm::ScreenshotTimeText(int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  if (!localtime_r(&tt, &tm)) return QString();
  char buf[32];
  if (std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm) == 0) return QString();
  return QString::fromLatin1(buf);
}

QString CDialogWaveForm::SnapshotFileName(int64_t t) {
  return QStringLiteral("QMR8642K数据截图_%1.bmp").arg(ScreenshotTimeText(t));
}

void CDialogWaveForm::OnBnClickedSnapshot() {
  // The picture is taken before the dialog covers the window.
  const QImage picture = grab().toImage();
  kiv::FileDialogOptions o;
  o.defaultExt = QStringLiteral("bmp");
  o.fileName = SnapshotFileName(static_cast<int64_t>(std::time(nullptr)));
  o.filter = kWaveSnapshotFilter;
  const QString path = kiv::saveFileName(this, o);
  if (path.isEmpty()) return;
  kiv::saveImage(picture, path);  // format from the suffix; a failed save is not reported
}

}  // namespace tabulist

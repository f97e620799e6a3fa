/*
 * Stores samples per channel in rings and draws the newest window of them as lines over a Qt
 * chart. The append functions may run on worker threads and take m_bufferLock; a redraw copies the
 * window out under that lock, splits it into runs at NaN gaps, and LinesItem paints the runs. The
 * item reads axes, colours and runs when it paints, so a change to them needs an update() of the
 * item and no copying. CreateControls has to run before OnInitDialog, which fills the chart made
 * there. The runs, colours and widgets are outside the lock and belong to the UI thread.
 */
#include "pages/base/CDialogWaveForm.h"

#include "pages/base/AnalogRange.h"
#include "widgets/CColorCustom.h"
#include "pages/base/ChannelParams.h"
#include "widgets/Colors.h"
#include "widgets/WaveSnapshot.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Pictures.h"
#include "platform/WindowMessages.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGradient>
#include <QGraphicsItem>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kColumnWidth = 70;
constexpr int kRowHeight = 20;
constexpr QSize kCheckSize(37, 15);
constexpr QSize kColorSize(20, 15);
constexpr int kColorOffset = 40;
constexpr int kLegendEntrySpacing = 8;  // a legend entry's height beyond its text, px
constexpr int kLegendMargin = 40;       // the chart's frame and margins above and below its legend, px
const char* const kCheckTip = "设置通道波形是否显示";
const char* const kColorTip = "点击颜色部分可以修改通道波形颜色";
const char* const kSnapshotTip = "截图：保存当前波形图界面";

QColor qc(COLORREF c) { return ToQColor(c); }

}  // namespace

namespace {
namespace dialog_wave_form {
constexpr qreal kPenWidth = 1.5;
constexpr qreal kDotRadius = 3;  // a lone sample between gaps
constexpr qreal kSeriesZ = 4;    // where the chart's own series stand: above its grid and axes
}  // namespace dialog_wave_form
}  // namespace

// The channels' lines over the plot area, in the chart's mapping of values to pixels. Each channel's
// segments go to the painter in one call: the same pixels as one call a segment, at half the cost,
// and no outline of the line is built for hit tests at each redraw.
class CDialogWaveForm::LinesItem : public QGraphicsItem {
 public:
  LinesItem(const CDialogWaveForm& panel, QGraphicsItem* chart) : QGraphicsItem(chart), m_panel(panel) {
    setZValue(dialog_wave_form::kSeriesZ);
    // The item covers the plot area above the chart's own items; taking no buttons lets mouse
    // presses pass to what lies under it.
    setAcceptedMouseButtons(Qt::NoButton);
  }
  void setArea(const QRectF& area) {
    // Must come before m_size changes: boundingRect depends on it, and the scene has to learn of
    // the old bounds first.
    prepareGeometryChange();
    setPos(area.topLeft());
    m_size = area.size();
  }
  QRectF boundingRect() const override { return clipRect(); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  // The plot area widened by the half pixel that keeps lines along its edges, as the chart clips.
  QRectF clipRect() const {
    // Example: an area at (60.3, 10) of 400.2 x 200 gives x1 = 0.3, x2 = 0.7, y1 = 0 and y2 = 0.5,
    // so the clip grows by 0.3 on the left, 0.7 on the right and 0.5 at the bottom.
    QRectF clip(QPointF(0, 0), m_size);
    const qreal x1 = pos().x() - int(pos().x());
    const qreal y1 = pos().y() - int(pos().y());
    const qreal x2 = (clip.width() + 0.5) - int(clip.width() + 0.5);
    const qreal y2 = (clip.height() + 0.5) - int(clip.height() + 0.5);
    clip.adjust(-x1, -y1, std::max(x1, x2), std::max(y1, y2));
    return clip;
  }

  // Read afresh at each paint and not copied, so the panel's data may change between paints as
  // long as update() follows.
  const CDialogWaveForm& m_panel;
  QSizeF m_size;
  std::vector<QLineF> m_segments;  // kept between paints
};

void CDialogWaveForm::LinesItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  using namespace dialog_wave_form;
  const QValueAxis* ax = m_panel.m_pAxisX;
  const QValueAxis* ay = m_panel.m_pAxisY;
  // An axis with equal ends would divide by zero below, and an empty area means that no layout has
  // reached setArea yet.
  if (!ax || !ay || m_size.isEmpty() || ax->max() == ax->min() || ay->max() == ay->min()) return;
  const qreal dx = m_size.width() / (ax->max() - ax->min());
  const qreal dy = m_size.height() / (ay->max() - ay->min());
  // Maps chart values to item pixels, with y turned over because pixels count downwards. With x
  // from 0 to 150 over 600 px, dx is 4 and x = 75 lands at 300; with y from -100 to 100 over 200
  // px, the value 50 lands at 200 - 150 = 50.
  const auto at = [&](const QPointF& v) {
    return QPointF((v.x() - ax->min()) * dx, m_size.height() - (v.y() - ay->min()) * dy);
  };
  painter->save();
  // Values outside the Y range still map to points beyond the plot area; the clip cuts their lines
  // at its edge.
  painter->setClipRect(clipRect());
  for (size_t i = 0; i < m_panel.m_Runs.size(); ++i) {
    const std::vector<QList<QPointF>>& runs = m_panel.m_Runs[i];
    if (runs.empty()) continue;
    const QColor color = qc(m_panel.m_crCurrent[i]);
    m_segments.clear();
    for (const QList<QPointF>& run : runs) {
      // Starts at 1 because each segment joins a sample to the one before it: a run of 4 gives 3
      // segments, a run of 1 gives none. Runs are never joined to each other, which leaves the
      // gaps open.
      for (qsizetype k = 1; k < run.size(); ++k) m_segments.emplace_back(at(run[k - 1]), at(run[k]));
    }
    if (!m_segments.empty()) {
      painter->setPen(QPen(color, kPenWidth));
      painter->drawLines(m_segments.data(), int(m_segments.size()));
    }
    for (const QList<QPointF>& run : runs) {
      // A run of one sample made no segment above and would be invisible without its dot. The very
      // first sample of a channel shows this way too.
      if (run.size() != 1) continue;
      painter->setPen(Qt::NoPen);
      painter->setBrush(color);
      painter->drawEllipse(at(run.front()), kDotRadius, kDotRadius);
    }
  }
  painter->restore();
}

CDialogWaveForm::CDialogWaveForm(int nChannelCount, int nFirstChannel, int32_t nRawMin, int32_t nRawMax,
                                 int nLayout, const QString& strModel, int bAlarmColorSupport)
    : m_nFirstChannel(nFirstChannel),
      m_nRawMin(nRawMin),
      m_nRawMax(nRawMax),
      m_nLayout(nLayout),
      m_strModelText(strModel),
      m_bAlarmColorSupport(bAlarmColorSupport),
      m_nChannelCount(std::clamp(nChannelCount, 1, kMaxChannels)) {
  // The clamped count is const and sizes every per-channel vector here, so a channel number
  // checked against m_nChannelCount is a valid index into each of them.
  const size_t n = size_t(m_nChannelCount);
  // Each ring gets its full size at once, so appending never reallocates; m_nCount and not the
  // vector's size tells how many entries hold samples.
  m_Buffer.assign(n, std::vector<double>(kBufferSize, 0.0));
  m_nHead.assign(n, 0);
  m_nCount.assign(n, 0);
  m_bShow.assign(n, false);
  m_crNormal.assign(n, 0);
  m_crCurrent.assign(n, 0);
  m_crAlarm.assign(n, RGB(255, 0, 0));
  m_bUseAlarm.assign(n, false);
  m_pCheck.assign(n, nullptr);
  m_pColorBox.assign(n, nullptr);
  m_pSeries.assign(n, nullptr);
  m_Runs.assign(n, {});
}

CDialogWaveForm::~CDialogWaveForm() = default;

void CDialogWaveForm::CreateControls(unsigned) {
  // Template 244: 467 x 283 dialog units holding only the chart.
  resize(kiv::dluToPixels(font(), QSize(467, 283)));
  // The view takes over the chart and is itself a child of the panel, so neither is deleted by
  // hand.
  m_pChart = new QChart;
  m_pChartView = new QChartView(m_pChart, this);
  kiv::setControlId(m_pChartView, IDC_CHART);
  m_pChartView->setGeometry(0, 0, width(), height());
}

// The order matters: the colours are set before the colour boxes and pens read them, the axes and
// series exist before they are attached, and the lines item exists before the signals that use it
// are connected.
bool CDialogWaveForm::OnInitDialog() {
  // The panel keeps its own tooltip; the page base's initialisation is not used.
  for (int i = 0; i < m_nChannelCount; ++i) m_crNormal[i] = m_crCurrent[i] = kDefaultColors[i];
  CreateChannelControls();
  m_ToolTip.Activate(true);
  // Channels from index 16 up start undrawn and stay so until m_bShow is set for them. Their
  // samples are stored all the same.
  for (int i = 0; i < m_nChannelCount && i < 16; ++i) m_bShow[i] = true;

  m_pChart->legend()->setVisible(true);  // while its entries fit (UpdateLegend)
  m_pChart->legend()->setAlignment(Qt::AlignRight);
  m_pChart->setMargins(QMargins(4, 4, 4, 4));
  // The theme fills the chart with a gradient of one colour: a plain fill gives the same pixels
  // without a gradient worked out for each pixel at every redraw.
  const QGradient* gradient = m_pChart->backgroundBrush().gradient();
  if (gradient && !gradient->stops().isEmpty() &&
      std::all_of(gradient->stops().begin(), gradient->stops().end(),
                  [&](const QGradientStop& s) { return s.second == gradient->stops().front().second; }))
    m_pChart->setBackgroundBrush(gradient->stops().front().second);
  m_pAxisX = new QValueAxis;
  m_pAxisX->setRange(0, kDisplayWindow);
  m_pAxisX->setTitleText(QStringLiteral("采样点数"));
  m_pAxisX->setLabelFormat(QStringLiteral("%d"));
  // Six ticks make five steps, so the window of 150 is marked every 30 samples.
  m_pAxisX->setTickCount(6);
  m_pAxisY = new QValueAxis;
  // Matches the initial display mode 1, raw codes; OnWaveModeChange and SetYRange replace the
  // range later.
  m_pAxisY->setRange(m_nRawMin, m_nRawMax);
  m_pAxisY->setTitleText(QStringLiteral("原码值"));
  // The axes have to belong to the chart before attachAxis below, which refuses an axis the chart
  // does not know.
  m_pChart->addAxis(m_pAxisX, Qt::AlignBottom);
  m_pChart->addAxis(m_pAxisY, Qt::AlignLeft);
  for (int i = 0; i < m_nChannelCount; ++i) {
    auto* s = new QLineSeries;
    // Layout 0 names the series after m_nFirstChannel, the other layouts after the index: with
    // first channel 5, index 0 is "AI5" in layout 0 and "AI0" otherwise.
    s->setName(QStringLiteral("AI%1").arg(m_nLayout == 0 ? m_nFirstChannel : i));
    s->setPen(QPen(qc(m_crCurrent[i]), dialog_wave_form::kPenWidth));
    m_pChart->addSeries(s);
    s->attachAxis(m_pAxisX);
    s->attachAxis(m_pAxisY);
    m_pSeries[i] = s;
  }
  m_pLines = new LinesItem(*this, m_pChart);
  // The chart's background (the one item below its grid) is filled afresh under the lines at every
  // redraw; kept as a picture, it is only copied.
  for (QGraphicsItem* item : m_pChart->childItems()) {
    if (item->type() == QGraphicsRectItem::Type && item->zValue() < 0)
      item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
  }
  // The lines item draws nothing past its bounds (no antialiasing): a redraw need not repaint a
  // margin round it.
  m_pChartView->setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing);
  // Grid and axis lines of width 1 as width 0: the same one-pixel lines, without an outline built
  // for their bounds each time the lines above them are repainted.
  for (QValueAxis* axis : {m_pAxisX, m_pAxisY}) {
    QPen grid = axis->gridLinePen();
    if (grid.widthF() == 1 && !grid.isCosmetic()) {
      grid.setWidthF(0);
      axis->setGridLinePen(grid);
    }
    QPen line = axis->linePen();
    if (line.widthF() == 1 && !line.isCosmetic()) {
      line.setWidthF(0);
      axis->setLinePen(line);
    }
  }
  // Connected before OnSize lays out the chart below, so that the resulting plot area reaches the
  // item. Until it has an area, the item paints nothing.
  connect(m_pChart, &QChart::plotAreaChanged, this, [this](const QRectF& area) { m_pLines->setArea(area); });
  // The item maps samples through the axes, so a new range moves its lines even when no sample has
  // arrived.
  connect(m_pAxisX, &QValueAxis::rangeChanged, this, [this] { m_pLines->update(); });
  connect(m_pAxisY, &QValueAxis::rangeChanged, this, [this] { m_pLines->update(); });
  // Gives the controls and the chart their real places and decides on the legend, replacing the
  // provisional geometry set while they were made.
  OnSize(width(), height());
  return true;
}

// Makes one check box and colour box per channel in layout 1; otherwise a single pair at index 0,
// labelled with m_nFirstChannel. The remaining entries of m_pCheck and m_pColorBox stay null,
// which is why other methods test the pointers.
void CDialogWaveForm::CreateChannelControls() {
  m_ToolTip.Create(this);
  m_ToolTip.SetDelayTime(200);
  const int x0 = m_pChartView->geometry().left();
  int y = m_pChartView->geometry().top() + 5;
  const int controls = m_nLayout == 1 ? m_nChannelCount : 1;
  int column = 0;
  QFont boxFont = font();
  boxFont.setPointSizeF(7.5);
  for (int i = 0; i < controls; ++i) {
    // Wraps to a new row. At a width of 700 the limit is 595: column 8 at 560 still fits, column 9
    // at 630 does not, so a row holds 9 pairs.
    if (m_nLayout == 1 && x0 + column * kColumnWidth > width() - 105) {
      column = 0;
      y += kRowHeight;
    }
    const int x = x0 + column * kColumnWidth;
    auto* check = new QCheckBox(QStringLiteral("AI%1").arg(m_nLayout == 1 ? i : m_nFirstChannel), this);
    check->setLayoutDirection(Qt::RightToLeft);  // text on the left of the box
    check->setFont(boxFont);
    check->setStyleSheet(QStringLiteral("QCheckBox { spacing: 1px; } QCheckBox::indicator { width: 11px; height: 11px; }"));
    check->setChecked(true);
    check->setGeometry(QRect(QPoint(x, y), kCheckSize));
    auto* box = new kiv::ClickableLabel(this);
    box->setGeometry(QRect(QPoint(x + kColorOffset, y), kColorSize));
    // Without this the label would not paint the palette's Window colour, which is how
    // UpdateColorBox shows the channel's colour.
    box->setAutoFillBackground(true);
    box->setFrameShape(QFrame::Box);
    // Controls past the mapped range keep working but carry no number (their numbers would
    // collide with the colour boxes').
    if (i < kMappedChannels) {
      // The 32 mapped check boxes take 1770 to 1801, right up to the first colour box at 1802.
      kiv::setControlId(check, IDC_FIRST_CHECK + i);
      kiv::setControlId(box, IDC_FIRST_COLOR + i);
    }
    m_ToolTip.AddTool(check, QString::fromUtf8(kCheckTip));
    m_ToolTip.AddTool(box, QString::fromUtf8(kColorTip));
    // clicked comes from a user's click and not from setChecked, so EnableChannel can set the box
    // without coming back through OnChannelCheck.
    connect(check, &QCheckBox::clicked, this, [this, i] { OnChannelCheck(i); });
    connect(box, &kiv::ClickableLabel::clicked, this, [this, i] { OnChannelColorClick(i); });
    m_pCheck[i] = check;
    m_pColorBox[i] = box;
    // Needs the pointer stored just above, since it looks the box up by channel.
    UpdateColorBox(i);
    check->show();
    box->show();
    ++column;
  }
  if (m_nLayout == 1) {
    m_pSnapshot = kiv::makeControl<QPushButton>(IDC_SNAPSHOT, this);
    m_pSnapshot->setIcon(WaveSnapshotIcon());
    m_pSnapshot->setIconSize(kWaveSnapshotIconSize);
    m_pSnapshot->setAccessibleName(QStringLiteral("屏幕快照"));
    m_pSnapshot->setGeometry(width() - 35, 0, 28, 19);
    m_ToolTip.AddTool(m_pSnapshot, QString::fromUtf8(kSnapshotTip));
    connect(m_pSnapshot, &QPushButton::clicked, this, &CDialogWaveForm::OnBnClickedSnapshot);
    m_pSnapshot->show();
  }
}

void CDialogWaveForm::resizeEvent(QResizeEvent* event) {
  CBaseDlgClass::resizeEvent(event);
  // OnSize returns at once without a chart view, so a resize that comes before CreateControls has
  // made it has no effect.
  if (IsWindowCreated() || m_pChartView) OnSize(event->size().width(), event->size().height());
}

// Lays the channel boxes out in rows from the top and gives the rest to the chart. Example: cx =
// 400 leaves a limit of 294, so five columns (up to x = 280) fit; eight channels take two rows, y
// ends at 25, and the chart starts at 25 + 15 + 5 = 45.
void CDialogWaveForm::OnSize(int cx, int cy) {
  if (!m_pChartView) return;
  int y = 5, column = 0, x = 0;
  int checkHeight = 0;
  for (size_t i = 0; i < m_pCheck.size(); ++i) {
    if (!m_pCheck[i] || !m_pColorBox[i]) continue;
    if (cx - 106 < column * kColumnWidth) {
      column = 0;
      y += kRowHeight;
      x = 0;
    }
    m_pCheck[i]->move(x, y);
    m_pColorBox[i]->move(x + kColorOffset, y);
    checkHeight = m_pCheck[i]->height();
    ++column;
    x += kColumnWidth;
  }
  if (m_pSnapshot) m_pSnapshot->setGeometry(cx - 38, 3, 28 + 2, 19);
  const int top = y + checkHeight + 5;
  // In a panel lower than the rows of boxes the height would turn negative; it is held at 0.
  m_pChartView->setGeometry(0, top, cx, std::max(0, cy - top));
  // Comes after setGeometry because it compares against the view's new height.
  UpdateLegend();
}

void CDialogWaveForm::UpdateLegend() {
  // The legend stands in one column and leaves out the entries below the chart's foot; then the
  // channel boxes above the chart (same names, same colours) name the lines alone.
  const QFontMetrics fm(m_pChart->legend()->font());
  // Example: 8 channels with a font height of 16 need 8 * (16 + 8) + 40 = 232 px, so the legend is
  // hidden once the view is 231 px high or less.
  const int needed = m_nChannelCount * (fm.height() + kLegendEntrySpacing) + kLegendMargin;
  m_pChart->legend()->setVisible(needed <= m_pChartView->height());
}

// Shows the normal colour and not the current one, so a channel drawn in its alarm colour keeps
// its box unchanged.
void CDialogWaveForm::UpdateColorBox(int nChannel) {
  kiv::ClickableLabel* box = m_pColorBox[size_t(nChannel)];
  if (!box) return;
  QPalette pal = box->palette();
  pal.setColor(QPalette::Window, qc(m_crNormal[size_t(nChannel)]));
  box->setPalette(pal);
  box->update();
}

// Null for a number out of range and also for a channel that has no box of its own, as in layouts
// with a single pair.
QCheckBox* CDialogWaveForm::ChannelCheck(int nChannel) const {
  return nChannel >= 0 && nChannel < int(m_pCheck.size()) ? m_pCheck[size_t(nChannel)] : nullptr;
}
kiv::ClickableLabel* CDialogWaveForm::ChannelColorBox(int nChannel) const {
  return nChannel >= 0 && nChannel < int(m_pColorBox.size()) ? m_pColorBox[size_t(nChannel)] : nullptr;
}
QLineSeries* CDialogWaveForm::Series(int nChannel) const {
  return nChannel >= 0 && nChannel < m_nChannelCount ? m_pSeries[size_t(nChannel)] : nullptr;
}
// A number out of range gives a shared empty list, so the reference is always valid to read. For a
// real channel the contents change with the next redraw or ClearData.
const std::vector<QList<QPointF>>& CDialogWaveForm::Runs(int nChannel) const {
  static const std::vector<QList<QPointF>> none;
  return nChannel >= 0 && nChannel < m_nChannelCount ? m_Runs[size_t(nChannel)] : none;
}
QList<QPointF> CDialogWaveForm::Line(int nChannel) const {
  const std::vector<QList<QPointF>>& runs = Runs(nChannel);
  return runs.empty() ? QList<QPointF>() : runs.front();
}

// Sets the drawing flag and the box together and also undoes ShowChannelUnread. The line itself
// changes at the next redraw.
void CDialogWaveForm::EnableChannel(int nChannel, bool bOn) {
  if (nChannel < 0 || nChannel >= m_nChannelCount) return;
  m_bShow[size_t(nChannel)] = bOn;
  if (QCheckBox* check = m_pCheck[size_t(nChannel)]) {
    // ShowChannelUnread's partial state makes the box tristate; left so, a user's clicks would
    // step through the partial state too.
    check->setTristate(false);
    check->setEnabled(bOn);
    check->setTristate(false);
    check->setChecked(bOn);
  }
}

void CDialogWaveForm::ShowChannelUnread(int nChannel, bool drawn) {
  if (nChannel < 0 || nChannel >= m_nChannelCount) return;
  m_bShow[size_t(nChannel)] = drawn;
  if (QCheckBox* check = m_pCheck[size_t(nChannel)]) {
    // A disabled box takes no clicks, so m_bShow keeps the value of drawn until a page calls
    // EnableChannel or this method again.
    check->setEnabled(false);
    check->setCheckState(Qt::PartiallyChecked);
  }
}

// Changes the flag alone: the line goes or comes back at the next redraw, with the samples that
// were stored while it was hidden.
void CDialogWaveForm::OnChannelCheck(int nChannel) {
  m_bShow[size_t(nChannel)] = m_pCheck[size_t(nChannel)]->isChecked();
}

void CDialogWaveForm::OnChannelColorClick(int nChannel) {
  const size_t i = size_t(nChannel);
  CColorCustom dlg(m_crAlarm[i], m_crNormal[i], m_bUseAlarm[i] ? 1 : 0, m_bAlarmColorSupport, this);
  // Leaving the dialog without accepting keeps both colours and the alarm choice as they were.
  if (CColorCustom::RunModal(dlg) != QDialog::Accepted) return;
  m_crNormal[i] = dlg.m_crNormalResult;
  m_crAlarm[i] = dlg.m_crAlarmResult;
  m_bUseAlarm[i] = dlg.m_bAlarmResult != 0;
  // Shows the new normal colour at once, even for a channel in alarm; the next ApplyAlarmColors
  // puts the alarm colour back if it still applies.
  setSeriesColor(nChannel, m_crNormal[i]);
  UpdateColorBox(nChannel);
  update();
}

// The colour is kept in two places: m_crCurrent is what the lines item paints with, the series'
// pen is what the legend shows. Both must change together.
void CDialogWaveForm::setSeriesColor(int nChannel, COLORREF color) {
  m_crCurrent[size_t(nChannel)] = color;
  if (QLineSeries* s = m_pSeries[size_t(nChannel)]) s->setPen(QPen(qc(color), dialog_wave_form::kPenWidth));
  if (m_pLines) m_pLines->update();
}

// ---- samples (any thread) ----

void CDialogWaveForm::appendLocked(int nChannel, double dValue, int nCapacity) {
  std::vector<double>& buf = m_Buffer[size_t(nChannel)];
  int& head = m_nHead[size_t(nChannel)];
  int& count = m_nCount[size_t(nChannel)];
  // A loop and not a single step, because callers pass different capacities. A ring holding 2000
  // samples that gets a value with capacity 150 drops 1851, leaving 149 before the new one is
  // added.
  while (count >= nCapacity) {  // drop the oldest
    head = (head + 1) % kBufferSize;
    --count;
  }
  // The next free place wraps round the ring: head 1995 with 10 samples gives 2005 % 2000 = 5.
  buf[size_t((head + count) % kBufferSize)] = dValue;
  ++count;
}

void CDialogWaveForm::newestLocked(int nChannel, int nWindow, QList<QPointF>& out) const {
  const std::vector<double>& buf = m_Buffer[size_t(nChannel)];
  const int count = m_nCount[size_t(nChannel)];
  const int n = std::min(count, nWindow);
  // Example: head 1900, count 200 and window 150 give first = 1950, and k = 60 reads index 2010 %
  // 2000 = 10. The x value is k, so a line shorter than the window starts at the left edge and
  // grows to the right.
  const int first = m_nHead[size_t(nChannel)] + count - n;
  out.resize(n);
  for (int k = 0; k < n; ++k) out[k] = QPointF(k, buf[size_t((first + k) % kBufferSize)]);
}

// Needs m_nChannelCount values. One lock covers all channels, so a redraw sees either the whole
// set of new samples or none of it.
void CDialogWaveForm::PushSamples(const double* pValues) {
  std::lock_guard lock(m_bufferLock);
  for (int i = 0; i < m_nChannelCount; ++i) appendLocked(i, pValues[i], kBufferSize);
}

namespace {
template <class Raw>
void toDoubles(int mode, int n, const float* values, const Raw* raw, std::vector<double>& out) {
  // Starts with zeros, so a missing array or a mode other than 0, 1 or 2 still yields one value
  // per channel and the channels advance in step.
  out.assign(size_t(n), 0.0);
  for (int i = 0; i < n; ++i) {
    if (mode == 0 || mode == 2)
      out[size_t(i)] = values ? double(values[i]) : 0.0;
    else if (mode == 1)
      out[size_t(i)] = raw ? double(raw[i]) : 0.0;
  }
}
}  // namespace

// Picks the array by the display mode, read once per call, then stores one sample per channel
// without drawing. The I16 and I32 versions differ only in the type of the raw codes.
void CDialogWaveForm::AddSamplesU16(const float* pValues, const uint16_t* pRaw) {
  std::vector<double> v;
  toDoubles(m_nDisplayMode.load(), m_nChannelCount, pValues, pRaw, v);
  PushSamples(v.data());
}

void CDialogWaveForm::AddSamplesI16(const float* pValues, const int16_t* pRaw) {
  std::vector<double> v;
  toDoubles(m_nDisplayMode.load(), m_nChannelCount, pValues, pRaw, v);
  PushSamples(v.data());
}

void CDialogWaveForm::AddSamplesI32(const float* pValues, const int32_t* pRaw) {
  std::vector<double> v;
  toDoubles(m_nDisplayMode.load(), m_nChannelCount, pValues, pRaw, v);
  PushSamples(v.data());
}

// Turns raw readings into engineering values with each channel's parameters and then into codes
// for its range, whatever the display mode is. pParams must hold a record for each of the panel's
// channels; without it nothing is stored.
void CDialogWaveForm::AddConvertedSamples(int nRawType, uint32_t nDeviceType, const uint16_t* pU16,
                                          const int16_t* pI16, const uint32_t* pU32, const int32_t* pI32,
                                          const float* pF32, const SAnalogChannelParam* pParams) {
  if (!pParams) return;
  std::vector<double> codes(size_t(m_nChannelCount), 0.0);
  // The first channel's convert mode decides the formula for all channels.
  const bool kb = pParams[0].wConvertMode == 2;
  for (int i = 0; i < m_nChannelCount; ++i) {
    const SAnalogChannelParam& p = pParams[i];
    double raw = 0;
    switch (nRawType) {
      case 0: raw = pU16 ? pU16[i] : 0; break;
      case 1: raw = pI16 ? pI16[i] : 0; break;
      case 2: raw = pU32 ? pU32[i] : 0; break;
      case 3: raw = pI32 ? pI32[i] : 0; break;
      case 4: raw = pF32 ? pF32[i] : 0; break;
      default: break;
    }
    // Example with raw 500 and multiplier 10, which gives 50: with fB = 10 and fK = 4 the first
    // formula gives 10; with data limits 0 to 100 and code limits 4 to 20 the second gives 4 + 0.5
    // * 16 = 12.
    double value;
    if (kb)
      value = (raw / p.fMultiplier - p.fB) / p.fK;
    else
      value = p.fCodeLower + (raw / p.fMultiplier - p.fDataLower) / (double(p.fDataUpper) - p.fDataLower) *
                                 (double(p.fCodeUpper) - p.fCodeLower);
    // A record with a zero factor or span gives no number: no point, a gap in the line.
    if (!std::isfinite(value)) {
      // A NaN is stored and not skipped, so this channel's later samples keep the same places in
      // the window as the other channels'.
      codes[size_t(i)] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    float min = 0, max = 0;
    QString unit;
    GetRangeLimits(p.wRange, min, max, unit);
    // 2147483520 is the largest float below 2^31. A value beyond these limits would make the
    // conversion to int undefined.
    const float fs = std::clamp(p.fFullScale, -2147483648.0f, 2147483520.0f);
    codes[size_t(i)] = ValueToRaw(nDeviceType, p.wRange, float(value), int(fs), max, min, p.bDirectScale);
  }
  PushSamples(codes.data());
}

int CDialogWaveForm::SampleCount(int nChannel) const {
  std::lock_guard lock(m_bufferLock);
  return nChannel >= 0 && nChannel < m_nChannelCount ? m_nCount[size_t(nChannel)] : 0;
}

// Copies the whole ring, not just the display window. Gaps come out as NaN; a number out of range
// gives an empty vector.
std::vector<double> CDialogWaveForm::Samples(int nChannel) const {
  std::lock_guard lock(m_bufferLock);
  std::vector<double> out;
  if (nChannel < 0 || nChannel >= m_nChannelCount) return out;
  QList<QPointF> pts;
  newestLocked(nChannel, kBufferSize, pts);
  for (const QPointF& p : pts) out.push_back(p.y());
  return out;
}

// Empties rings and lines but keeps the colours, show flags and mode. It belongs on the UI thread,
// as it touches m_Runs and the lines item.
int CDialogWaveForm::ClearData() {
  {
    std::lock_guard lock(m_bufferLock);
    for (int i = 0; i < m_nChannelCount; ++i) {
      std::fill(m_Buffer[size_t(i)].begin(), m_Buffer[size_t(i)].end(), 0.0);
      m_nHead[size_t(i)] = 0;
      m_nCount[size_t(i)] = 0;
    }
  }
  for (auto& runs : m_Runs) runs.clear();
  if (m_pLines) m_pLines->update();
  return m_nChannelCount;
}

// ---- drawing (UI thread) ----

// A sample without a value (NaN) is a gap: each run of values between gaps is drawn as a line of
// its own; a run of one sample between gaps shows as a dot.
void CDialogWaveForm::drawSeries(const std::vector<QList<QPointF>>& points) {
  for (int i = 0; i < m_nChannelCount; ++i) {
    const QList<QPointF>& pts = points[size_t(i)];
    std::vector<QList<QPointF>>& runs = m_Runs[size_t(i)];
    runs.clear();
    // Without gaps the whole list becomes one run. A hidden channel arrives with no points and
    // ends up with no runs, which is how its line disappears.
    if (std::none_of(pts.begin(), pts.end(), [](const QPointF& p) { return std::isnan(p.y()); })) {
      if (!pts.isEmpty()) runs.push_back(pts);
      continue;
    }
    bool inRun = false;
    // Example: 1, 2, NaN, 3, NaN, NaN, 4, 5 gives the runs {1, 2}, {3} and {4, 5}. The points keep
    // their x, here 0 and 1, 3, then 6 and 7, so a gap has its true width.
    for (const QPointF& p : pts) {
      const bool value = !std::isnan(p.y());
      if (value && !inRun) runs.emplace_back();
      if (value) runs.back().append(p);
      inRun = value;
    }
  }
  if (m_pLines) m_pLines->update();
}

// Holds the lock only while the samples are copied, so workers can go on appending while the runs
// are built.
void CDialogWaveForm::RedrawSeries() {
  std::vector<QList<QPointF>> points(static_cast<size_t>(m_nChannelCount));
  {
    std::lock_guard lock(m_bufferLock);
    for (int i = 0; i < m_nChannelCount; ++i)
      if (m_bShow[size_t(i)]) newestLocked(i, kDisplayWindow, points[size_t(i)]);
  }
  drawSeries(points);
}

void CDialogWaveForm::ApplyAlarmColors(const int32_t* pAlarmStates) {
  for (int i = 0; i < m_nChannelCount; ++i) {
    const size_t k = size_t(i);
    // The alarm colour needs a nonzero state and the channel's own alarm choice; with no states
    // given, each channel returns to its normal colour.
    const COLORREF want = pAlarmStates && pAlarmStates[i] != 0 && m_bUseAlarm[k] ? m_crAlarm[k] : m_crNormal[k];
    if (want != m_crCurrent[k]) setSeriesColor(i, want);
  }
  RedrawSeries();
}

// Appends and copies under a single lock, then draws, so it belongs on the UI thread. The capacity
// here is the display window, so a ring filled further by the other append functions is cut to its
// newest 150 samples.
void CDialogWaveForm::AddSamplesAndDraw(const float* pValues, const int32_t* pRaw) {
  std::vector<double> v;
  toDoubles(m_nDisplayMode.load(), m_nChannelCount, pValues, pRaw, v);
  std::vector<QList<QPointF>> points(static_cast<size_t>(m_nChannelCount));
  {
    std::lock_guard lock(m_bufferLock);
    for (int i = 0; i < m_nChannelCount; ++i) {
      appendLocked(i, v[size_t(i)], kDisplayWindow);
      if (m_bShow[size_t(i)]) newestLocked(i, kDisplayWindow, points[size_t(i)]);
    }
  }
  drawSeries(points);
}

// Takes the maximum first, while the axis takes the minimum first. The title follows the mode
// already stored, so SetDisplayMode has to be called before this.
void CDialogWaveForm::SetYRange(double dMax, double dMin) {
  if (!m_pAxisY) return;
  m_pAxisY->setRange(dMin, dMax);
  const int mode = m_nDisplayMode.load();
  if (mode == 0 || mode == 2)
    m_pAxisY->setTitleText(QStringLiteral("幅值"));
  else if (mode == 1)
    m_pAxisY->setTitleText(QStringLiteral("原码值"));
}

LRESULT CDialogWaveForm::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_WAVE_SET_RANGE) return OnWaveModeChange(wParam, lParam);
  return CBaseDlgClass::onMessage(msg, wParam, lParam);
}

LRESULT CDialogWaveForm::OnWaveModeChange(WPARAM, LPARAM lParam) {
  const auto* rec = reinterpret_cast<const SWaveRange*>(lParam);
  if (!rec) return 1;
  // The record is copied, and the pointer is not used after the call.
  m_Range = *rec;
  // Stored before the axis test, so new samples follow the mode even if the chart is not set up
  // yet. Samples already in the rings are not converted.
  m_nDisplayMode.store(rec->nMode);
  if (!m_pAxisY) return 1;
  if (rec->nMode == 0 || rec->nMode == 2) {
    m_pAxisY->setTitleText(QStringLiteral("幅值"));
    // Leaves one unit of room at each end: limits of 4 and 20 give an axis from 3 to 21.
    m_pAxisY->setRange(double(rec->fMin) - 1, double(rec->fMax) + 1);
  } else if (rec->nMode == 1) {
    m_pAxisY->setTitleText(QStringLiteral("原码值"));
    // Raw codes use the limits given to the constructor; the record's fMin and fMax play no part
    // in this mode.
    m_pAxisY->setRange(m_nRawMin, m_nRawMax);
  }
  return 1;
}

// ---- snapshot ----

bool CDialogWaveForm::SaveSnapshot(const QString& path) {
  QString file = path;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".bmp");
  return kiv::savePicture(this, file);
}

void CDialogWaveForm::OnBnClickedSnapshot() {
  kiv::FileDialogOptions o;
  o.defaultExt = QStringLiteral("bmp");
  o.fileName = QStringLiteral("QMR8642K截图_%1.bmp")
                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
  o.filter = kWaveSnapshotFilter;
  o.overwritePrompt = false;
  const QString path = kiv::saveFileName(this, o);
  // An empty path means that no file was chosen, so it ends without a message.
  if (path.isEmpty()) return;
  if (!SaveSnapshot(path))
    kiv::messageBox(this, QStringLiteral("截图保存失败"), QStringLiteral("Kiv"), kiv::MB_OK);
}

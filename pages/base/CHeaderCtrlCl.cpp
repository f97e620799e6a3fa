/*
 * Paints a header with a vertical gradient, its own font and a per-column alignment. Qt calls
 * paintSection for each visible column while the base paintEvent runs; the strip beyond the
 * columns is filled afterwards with the same row colours, so the gradient continues without a
 * step.
 */
#include "pages/base/CHeaderCtrlCl.h"

#include "platform/Fonts.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

QFont SongTiFont(int nHeight, int nWidth) {
  QFont font = kiv::SongTiPointFont(9);
  font.setPixelSize(std::max(1, nHeight));
  if (nWidth > 0) {
    // A width given in pixels narrows or widens the glyphs relative to the face's average width.
    const int average = QFontMetrics(font).averageCharWidth();
    // The stretch is a percentage: a wanted width of 6 against an average of 8 gives 75. It is
    // held within the 1 to 4000 that Qt accepts.
    if (average > 0) font.setStretch(std::clamp(nWidth * 100 / average, 1, 4000));
  }
  return font;
}

CHeaderCtrlCl::CHeaderCtrlCl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(false);
  setHighlightSections(false);
}

QColor CHeaderCtrlCl::GradientRow(int y) const {
  const int step = m_Gradient * y;
  // With a start of 200 and a gradient of 2, row 10 gets 180; channels stop at 0, so a tall header
  // ends in black.
  return QColor(std::max(0, m_R - step), std::max(0, m_G - step), std::max(0, m_B - step));
}

QSize CHeaderCtrlCl::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  size.setHeight(int(float(size.height()) * m_Height));
  return size;
}

void CHeaderCtrlCl::FillGradient(QPainter* painter, const QRect& rect) const {
  for (int y = 0; y < rect.height(); ++y)
    painter->fillRect(QRect(rect.left(), rect.top() + y, rect.width(), 1), GradientRow(y));
}

void CHeaderCtrlCl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid()) return;
  painter->save();
  // The leftmost pixel column is left out of the fill, which sets neighbouring sections apart.
  FillGradient(painter, QRect(rect.left() + 1, rect.top(), rect.width() - 1, rect.height()));

  QRect text = rect;
  // A column beyond the format string counts as '1', and any code other than '0' or '2' is
  // centred.
  const QChar code = logicalIndex < m_Format.size() ? m_Format[logicalIndex] : QChar('1');
  Qt::Alignment align = Qt::AlignHCenter;
  if (code == '0') {
    text.setLeft(text.left() + 3);
    align = Qt::AlignLeft;
  } else if (code == '2') {
    text.setRight(text.right() - 3);
    align = Qt::AlignRight;
  }
  const QFont font = SongTiFont(m_fontHeight, m_fontWith);
  painter->setFont(font);
  painter->setPen(ToQColor(m_color));
  painter->setBackgroundMode(Qt::TransparentMode);
  // Centres the line vertically by moving the rectangle: 30 high with a 12 pixel font moves it
  // down 9.
  text.translate(0, (text.height() - QFontMetrics(font).height()) / 2);
  const QString title = logicalIndex < m_HChar.size()
                            ? m_HChar[logicalIndex]
                            : (model() ? model()->headerData(logicalIndex, orientation()).toString() : QString());
  painter->drawText(text, int(align | Qt::AlignTop | Qt::TextSingleLine), title);
  painter->restore();
}

void CHeaderCtrlCl::paintEvent(QPaintEvent* event) {
  QHeaderView::paintEvent(event);
  // The strip right of the last column gets the same gradient.
  int end = 0;
  // Takes the largest right edge instead of the last index, because sections can be moved or
  // hidden; viewport positions also account for scrolling.
  for (int i = 0; i < count(); ++i)
    if (!isSectionHidden(i)) end = std::max(end, sectionViewportPosition(i) + sectionSize(i));
  QPainter painter(viewport());
  if (end < viewport()->width()) FillGradient(&painter, QRect(end, 0, viewport()->width() - end, viewport()->height()));
}

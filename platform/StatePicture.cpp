#include "platform/StatePicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace kiv {

StatePicture::StatePicture(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);  // as a static; a picture standing for a button takes TabFocus
}

void StatePicture::setPictures(const QPixmap* on, const QPixmap* off, const QPixmap* unknown, const QPixmap* neutral) {
  m_pictures[int(PictureState::Unknown)] = unknown;
  m_pictures[int(PictureState::Off)] = off;
  m_pictures[int(PictureState::On)] = on;
  m_pictures[int(PictureState::Neutral)] = neutral;
  updateGeometry();
  update();
}

void StatePicture::setState(PictureState state) {
  if (state == m_state) return;
  m_state = state;
  update();
}

const QPixmap* StatePicture::shownPicture() const {
  const QPixmap* p = m_pictures[int(m_state)];
  return p ? p : m_pictures[int(PictureState::Unknown)];
}

// Room for the largest of the state bitmaps, so that each state shows its bitmap whole whatever
// state the picture was laid out in and however small its window is.
QSize StatePicture::sizeHint() const {
  QSize size;
  for (const QPixmap* p : m_pictures)
    if (p && !p->isNull()) size = size.expandedTo(p->deviceIndependentSize().toSize());
  return size.isValid() ? size + QSize(4, 4) : QSize(24, 24);
}

QSize StatePicture::minimumSizeHint() const { return sizeHint(); }

void StatePicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (const QPixmap* p = shownPicture(); p && !p->isNull()) {
    const QSize size = p->deviceIndependentSize().toSize();
    QPoint at((width() - size.width()) / 2, (height() - size.height()) / 2);
    if (isDown()) at += QPoint(1, 1);  // pressed, as a flat button shows it
    if (!isEnabled()) painter.setOpacity(0.5);
    painter.drawPixmap(at, *p);
  }
  if (hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void StatePicture::mouseDoubleClickEvent(QMouseEvent* event) {
  if (m_doubleClick == DoubleClick::SecondClick || event->button() != Qt::LeftButton) {
    QAbstractButton::mouseDoubleClickEvent(event);  // taken as a press: its release clicks
    return;
  }
  // The first press and release have clicked already; this press clicks nothing more.
  setDown(false);
  event->accept();
  if (isEnabled()) emit doubleClicked();
}

}  // namespace kiv

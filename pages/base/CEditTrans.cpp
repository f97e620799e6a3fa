/*
 * Each paint first refreshes the palette from the public colour fields, and text changes, left
 * clicks and focus loss make the parent redraw beneath the edit so that no old glyphs stay behind
 * a transparent background.
 */
#include "pages/base/CEditTrans.h"

#include <QMouseEvent>
#include <QPalette>

CEditTrans::CEditTrans(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] { OnEnUpdate(); });
}

void CEditTrans::CtlColor() {
  QPalette pal = palette();
  const QColor back = m_BackColor == kNoColor ? QColor(Qt::transparent) : ToQColor(m_BackColor);
  pal.setColor(QPalette::Base, back);
  pal.setColor(QPalette::Text, ToQColor(m_TextColor));
  // This runs inside paintEvent and a palette change can request another paint, so an unchanged
  // palette is left alone to keep painting from feeding itself.
  if (pal != palette()) setPalette(pal);
  setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground, m_BackColor == kNoColor);
}

QRect CEditTrans::RepaintArea() const {
  if (!parentWidget()) return {};
  return geometry().adjusted(2, 2, -2, -2);
}

void CEditTrans::OnEnUpdate() {
  if (QWidget* parent = parentWidget()) parent->update(RepaintArea());
}

void CEditTrans::paintEvent(QPaintEvent* event) {
  CtlColor();
  QLineEdit::paintEvent(event);
}

void CEditTrans::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnEnUpdate();
  QLineEdit::mousePressEvent(event);
}

void CEditTrans::focusOutEvent(QFocusEvent* event) {
  OnEnUpdate();
  QLineEdit::focusOutEvent(event);
}

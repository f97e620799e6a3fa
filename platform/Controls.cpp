#include "platform/Controls.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

namespace kiv {
namespace {

class EnterFilter : public QObject {
 public:
  EnterFilter(QObject* parent, std::function<void()> handler) : QObject(parent), m_handler(std::move(handler)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_handler();
        return true;
      }
    }
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> m_handler;
};

}  // namespace

void ClickableLabel::mouseReleaseEvent(QMouseEvent* e) {
  const bool afterDouble = std::exchange(m_bAfterDoubleClick, false);
  if (e->button() == Qt::LeftButton && !afterDouble && rect().contains(e->position().toPoint()) && isEnabled())
    emit clicked();
  QLabel::mouseReleaseEvent(e);
}

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QLabel::mouseDoubleClickEvent(e);
  m_bAfterDoubleClick = true;
  if (isEnabled()) emit doubleClicked();
}

void beginBusy(QWidget* w) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (w) w->grabMouse();
}

void endBusy(QWidget* w) {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  if (w) w->releaseMouse();
}

bool isBusyCursor() {
  const QCursor* c = QApplication::overrideCursor();
  return c && c->shape() == Qt::WaitCursor;
}

void onEnterKey(QWidget* control, std::function<void()> handler) {
  control->installEventFilter(new EnterFilter(control, std::move(handler)));
}

void setClipboardText(const QString& text) {
  QApplication::clipboard()->setText(text);
}

}  // namespace kiv

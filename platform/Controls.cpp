/*
 * Adds behaviour to Qt widgets: Enter and Esc handling for windows, clickable labels, a busy state
 * and fitting windows to the screen. Window keys are stored as a property on the window; an event
 * filter reads it at each key press and then clicks a button or closes the window. The sizing
 * functions build on each other: the screen's usable area limits the window, and a window with a
 * scrolled body is widened when its height has to be cut.
 */
#include "platform/Controls.h"

#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kiv {
namespace {

// Calls the handler on Enter with or without modifiers, and stops the event there, so the control
// itself does not see that key press.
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

namespace controls {

constexpr char kWindowKeysProperty[] = "kivWindowKeys";

bool isEnter(const QKeyEvent* e) {
  const bool key = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // The keypad's Enter carries KeypadModifier, so that one is masked out; Ctrl+Enter or
  // Shift+Enter does not count.
  return key && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
bool isEsc(const QKeyEvent* e) { return e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier; }

// The window's own visible push buttons (not those of a window inside it).
QList<QPushButton*> ownButtons(QWidget* window) {
  // findChildren also descends into child dialogs, so the window() test drops their buttons.
  // Hidden buttons are left out, so a key cannot press what the user does not see.
  QList<QPushButton*> own;
  for (QPushButton* b : window->findChildren<QPushButton*>())
    if (b->window() == window && b->isVisible()) own << b;
  return own;
}

// Presses `button` (when enabled); without one, `fallback`.
template <class F>
void pressOr(QPushButton* button, F fallback) {
  // A disabled button still uses up the key: the fallback does not run, so Enter cannot accept a
  // dialog whose OK button is disabled.
  if (button) {
    if (button->isEnabled()) button->click();
    return;
  }
  fallback();
}

void runKey(QWidget* window, WindowKey key) {
  auto* dialog = qobject_cast<QDialog*>(window);
  const QList<QPushButton*> buttons = ownButtons(window);
  auto numbered = [&](int id) -> QPushButton* {
    for (QPushButton* b : buttons)
      if (kiv::controlId(b) == id) return b;
    return nullptr;
  };
  switch (key) {
    case WindowKey::Nothing:
      return;
    case WindowKey::Ok: {
      QPushButton* button = nullptr;
      // The default button goes before the one numbered IDOK; with neither, the dialog is
      // accepted, or a plain window hidden.
      for (QPushButton* b : buttons)
        if (b->isDefault()) button = b;
      if (!button) button = numbered(IDOK);
      pressOr(button, [&] { dialog ? dialog->accept() : window->hide(); });
      return;
    }
    case WindowKey::Cancel:
      pressOr(numbered(IDCANCEL), [&] { dialog ? dialog->reject() : window->hide(); });
      return;
  }
}

// Sees the Enter and Esc that reach the window (pressed on it, or passed on by its controls).
class WindowKeyFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    // The filter is a child of the window it serves, so parent() is that window.
    if (e->type() != QEvent::KeyPress || o != parent()) return false;
    auto* window = static_cast<QWidget*>(o);
    const auto* key = static_cast<QKeyEvent*>(e);
    const std::optional<WindowKeys> keys = windowKeysOf(window);
    if (!keys || !(isEnter(key) || isEsc(key))) return false;
    runKey(window, isEnter(key) ? keys->enter : keys->esc);
    // Also reached for WindowKey::Nothing: the key is swallowed, so QDialog's own handling cannot
    // close the window on Esc.
    return true;
  }
};

constexpr int kTaskBarHeight = 40;  // kept free at the bottom of a screen that reports no task bar
const QMargins kLeastFrame(4, 30, 4, 6);  // a title bar and borders, before the window has its own

}  // namespace controls
}  // namespace

void setWindowKeys(QWidget* window, WindowKeys keys) {
  using namespace controls;
  // A later call only replaces the property; the filter already installed picks up the new keys.
  const bool first = !window->property(kWindowKeysProperty).isValid();
  // Both keys share one int: codes 1 and 2 are stored as 18, and windowKeysOf gets them back as 18
  // / 16 = 1 and 18 % 16 = 2. This needs codes from 0 to 15.
  window->setProperty(kWindowKeysProperty, int(keys.enter) * 16 + int(keys.esc));
  if (first) window->installEventFilter(new WindowKeyFilter(window));
}

std::optional<WindowKeys> windowKeysOf(const QWidget* window) {
  const QVariant v = window ? window->property(controls::kWindowKeysProperty) : QVariant();
  if (!v.isValid()) return std::nullopt;
  return WindowKeys{WindowKey(v.toInt() / 16), WindowKey(v.toInt() % 16)};
}

bool inWindowWithKeys(const QWidget* w) { return w && windowKeysOf(w->window()).has_value(); }

void ClickableLabel::mouseReleaseEvent(QMouseEvent* e) {
  // Qt sends a second release after a double click. The flag suppresses it, so a double click
  // emits clicked() once, then doubleClicked(). A release outside the label emits nothing.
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
  // While the mouse is grabbed, its events go to `w`, so clicks do not reach other widgets of the
  // program.
  if (w) w->grabMouse();
}

// Removes the whole stack of override cursors, so one call ends nested beginBusy() calls as well.
void endBusy(QWidget* w) {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  if (w) w->releaseMouse();
}

bool isBusyCursor() {
  const QCursor* c = QApplication::overrideCursor();
  return c && c->shape() == Qt::WaitCursor;
}

void onEnterKey(QWidget* control, std::function<void()> handler) {
  // The control owns the filter, which is deleted with it.
  control->installEventFilter(new EnterFilter(control, std::move(handler)));
}

QRect usableScreenArea(const QWidget* w) {
  const QScreen* screen = w ? w->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  QRect area = screen->availableGeometry();
  // A full-screen available area means no task bar was reported: on a 1920 x 1080 screen the
  // height becomes 1040.
  if (area == screen->geometry()) area.setBottom(area.bottom() - controls::kTaskBarHeight);
  return area;
}

void fitToUsableArea(QWidget* window) {
  const QRect usable = usableScreenArea(window);
  if (usable.isEmpty()) return;
  const QRect frame = window->frameGeometry();
  QRect inner = window->geometry();
  // Before the window has a frame, both rectangles are equal and these margins are 0; the minimum
  // below then stands in.
  QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                   frame.bottom() - inner.bottom());
  // At least a window manager's frame, shown or to come.
  const QMargins least = controls::kLeastFrame;
  margins = QMargins(std::max(margins.left(), least.left()), std::max(margins.top(), least.top()),
                     std::max(margins.right(), least.right()), std::max(margins.bottom(), least.bottom()));
  // A usable area of 1920 x 1040 with the least frame leaves 1912 x 1004 for the window's inside.
  const QRect room = usable.marginsRemoved(margins);
  inner.setSize(inner.size().boundedTo(room.size()));
  // A window not yet placed gets only its size, which leaves its position open.
  if (!window->testAttribute(Qt::WA_Moved)) {
    window->resize(inner.size());
    return;
  }
  // The size already fits the room, so pulling one edge in cannot push the opposite edge out.
  if (inner.bottom() > room.bottom()) inner.moveBottom(room.bottom());
  if (inner.right() > room.right()) inner.moveRight(room.right());
  if (inner.top() < room.top()) inner.moveTop(room.top());
  if (inner.left() < room.left()) inner.moveLeft(room.left());
  window->setGeometry(inner);
}

// The window must not have a layout yet, as a widget takes only one. Callers put their controls
// into the returned body, which the scroll area owns.
QWidget* scrolledBody(QWidget* window) {
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* area = new QScrollArea(window);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  layout->addWidget(area);
  auto* body = new QWidget(area);
  area->setWidget(body);
  return body;
}

// Call this once the body has its layout and controls, since its size hint sets the window's size.
void fitScrolled(QWidget* window, QWidget* body) {
  const QSize content = body->sizeHint();
  window->resize(content);
  fitToUsableArea(window);
  // A scroll area holds its widget inside a viewport, so the area is two parents up.
  auto* area = qobject_cast<QScrollArea*>(body->parentWidget() ? body->parentWidget()->parentWidget() : nullptr);
  if (area && window->height() < content.height()) {
    // The vertical scroll bar would cover part of the width, so its width is added; the wider
    // window is then fitted again.
    window->resize(content.width() + area->verticalScrollBar()->sizeHint().width(), window->height());
    fitToUsableArea(window);
  }
}

void setClipboardText(const QString& text) {
  QApplication::clipboard()->setText(text);
}

}  // namespace kiv

/*
 * Catches the top-level windows a test step opens, checks that they fit the usable area, and tries
 * Enter, Esc and their buttons. An application-wide event filter notices a window being shown and
 * queues its check for the next turn of the event loop, so the check also runs inside a modal
 * dialog's own loop. To cover keys and buttons, run may repeat the step in further phases, so a
 * step must be able to open its windows again. Phase, step name and nesting depth are members that
 * check reads; faults gather in m_problems.
 */
#include "tests/support/WindowSweep.h"

#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "tests/support/EventLoop.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace kiv::test {

namespace {
namespace window_sweep {

constexpr int kTitleBar = 30;  // the frame of a window on a platform that draws none

QString nameOf(const QWidget* w) {
  return QStringLiteral("\"%1\" (%2)").arg(w->windowTitle(), QLatin1String(w->metaObject()->className()));
}

// Content of a scrolled view is reached by scrolling; it need not lie inside the window.
bool scrolled(const QWidget* w, const QWidget* window) {
  // Starts at the parent, so a viewport itself still counts as a control of the window. Comparing
  // with viewport() leaves the area's other children, such as its scroll bars, unscrolled.
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
      return true;
  return false;
}

QList<QPushButton*> ownButtons(QWidget* window) {
  QList<QPushButton*> own;
  // findChildren also reaches into child dialogs; the window() test drops their buttons.
  for (QPushButton* b : window->findChildren<QPushButton*>())
    if (b->window() == window && b->isVisible()) own << b;
  return own;
}

// The button the key presses by the window's keys, or null when it acts on the window itself.
QPushButton* expectedButton(QWidget* window, WindowKey key) {
  const QList<QPushButton*> buttons = ownButtons(window);
  auto numbered = [&](int id) -> QPushButton* {
    for (QPushButton* b : buttons)
      if (controlId(b) == id) return b;
    return nullptr;
  };
  // The default button comes before IDOK. Null is also the result when no matching button is
  // visible; checkKey then expects the key to close the window.
  if (key == WindowKey::Ok) {
    for (QPushButton* b : buttons)
      if (b->isDefault()) return b;
    return numbered(IDOK);
  }
  return key == WindowKey::Cancel ? numbered(IDCANCEL) : nullptr;
}

// Where a user's key lands: the first edit to type in, else the window's focus.
QWidget* keyTarget(QWidget* window) {
  // An edit is the harder case, as it may take the key for itself; a key it ignores is passed by
  // Qt up to its parents.
  for (QLineEdit* e : window->findChildren<QLineEdit*>())
    if (e->window() == window && e->isVisibleTo(window) && e->isEnabled() && !e->isReadOnly()) return e;
  if (QWidget* f = window->focusWidget()) return f;
  return window;
}

void closeWindow(QPointer<QWidget> w) {
  if (!w || !w->isVisible()) return;
  // From mild to forced: reject ends a modal exec, close may be refused by the window, hide may
  // not. The pointer is tested each time because a step can delete the window.
  if (auto* dialog = qobject_cast<QDialog*>(w.data())) dialog->reject();
  if (w && w->isVisible()) w->close();
  if (w && w->isVisible()) w->hide();
}

const char* keyName(bool enter) { return enter ? "Enter" : "Esc"; }
const char* actionName(WindowKey k) {
  switch (k) {
    case WindowKey::Nothing:
      return "nothing";
    case WindowKey::Ok:
      return "OK";
    case WindowKey::Cancel:
      return "cancel";
  }
  return "?";
}

}  // namespace window_sweep
}  // namespace

// Sees windows show; each is checked once per run, after the show is complete.
class WindowSweep::Watcher : public QObject {
 public:
  explicit Watcher(WindowSweep& sweep) : m_sweep(sweep) {}
  // Cleared by run before each phase, so a window that is reused gets checked again in the next
  // one.
  QSet<QWidget*> seen;
  bool eventFilter(QObject* o, QEvent* e) override {
    // Every path returns false: the filter only watches, and the event goes on to its widget.
    if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!w->isWindow() || m_sweep.m_kept.contains(w) || seen.contains(w)) return false;
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return false;  // menus, drop-down lists, tips
    seen << w;
    QPointer<QWidget> window(w);
    // The zero timer lets the show finish first. With the watcher as context, a check still queued
    // is dropped when the watcher is deleted; the QPointer covers a window deleted in between.
    QTimer::singleShot(0, this, [this, window] {
      if (window && window->isVisible()) m_sweep.check(window);
    });
    return false;
  }

 private:
  WindowSweep& m_sweep;
};

WindowSweep::WindowSweep(QRect usable) : m_usable(usable) {
  // The application must exist before the filter is installed on it.
  app();
  m_watcher = new Watcher(*this);
  qApp->installEventFilter(m_watcher);
}

WindowSweep::~WindowSweep() {
  qApp->removeEventFilter(m_watcher);
  delete m_watcher;
}

void WindowSweep::run(const QString& what, const std::function<void()>& step) {
  m_step = what;
  auto once = [&](Phase phase) {
    m_phase = phase;
    m_watcher->seen.clear();
    step();
    // Modeless windows are checked once the step is back in the event loop.
    processEvents();
    // The first pass runs the queued checks, the second handles what those checks posted in turn.
    processEvents();
    return m_watcher->seen.size();
  };
  m_escUntested = false;
  // A dialog that Enter closes, with m_pressButtons set, makes the step run three times: Keys,
  // EscOnly, Buttons. With m_closeOnly it runs once.
  const qsizetype opened = once(Phase::Keys);
  if (m_closeOnly) return;
  if (m_escUntested) once(Phase::EscOnly);
  if (opened > 0 && m_pressButtons) once(Phase::Buttons);
  m_phase = Phase::Keys;
}

void WindowSweep::check(QWidget* window) {
  using namespace window_sweep;
  QPointer<QWidget> w(window);
  const QString name = m_step + QStringLiteral(": ") + nameOf(window);
  const bool nested = m_depth > 0;
  // A window opened while another is being checked gets the full key check whatever phase run is
  // in, since the phase belongs to the outer window.
  const Phase phase = nested ? Phase::Keys : m_phase;
  ++m_depth;
  if (phase == Phase::Keys && m_onWindow) m_onWindow(window);
  // The callback may have closed or deleted the window. The depth has to be lowered on this way
  // out too, or later windows would count as nested.
  if (!w || m_closeOnly) {
    --m_depth;
    closeWindow(w);
    return;
  }
  if (phase == Phase::Keys) {
    m_checked << QStringLiteral("%1 %2x%3%4")
                     .arg(nameOf(window))
                     .arg(window->width())
                     .arg(window->height())
                     .arg(nested ? QStringLiteral(" (opened from a window)") : QString());
    checkFit(window, name);
    if (qEnvironmentVariableIsSet("KIV_FIT_SCREENS"))
      grabToPng(window, screenFile(QStringLiteral("window-%1-%2.png")
                                       .arg(QLatin1String(window->metaObject()->className()))
                                       .arg(m_checked.size())));
  }
  if (phase == Phase::Buttons) {
    pressButtons(window);
  } else if (!windowKeysOf(window)) {
    if (phase == Phase::Keys) m_problems << name + QStringLiteral(": no Enter/Esc keys given");
  } else {
    // EscOnly takes the window as open without pressing Enter. In the Keys phase a dialog closed
    // by Enter sets m_escUntested below, and run repeats the step for its Esc.
    bool open = phase == Phase::EscOnly || checkKey(window, name, true);
    if (!open && w && !qobject_cast<QDialog*>(w.data())) {
      // The watcher's seen set still holds the window, so this show queues no second check.
      w->show();  // a modeless window shown again for its Esc
      processEvents();
      open = w->isVisible();
    }
    if (!open && !nested) m_escUntested = true;
    if (open && w) checkKey(w, name, false);
  }
  --m_depth;
  closeWindow(w);
}

void WindowSweep::pressButtons(QWidget* window) {
  using namespace window_sweep;
  QPointer<QWidget> w(window);
  const WindowKeys keys = windowKeysOf(window).value_or(WindowKeys{});
  const QPushButton* enter = expectedButton(window, keys.enter);
  const QPushButton* esc = expectedButton(window, keys.esc);
  QList<QPointer<QPushButton>> buttons;
  // Start/stop toggles only start or stop work (and lock the window's other buttons meanwhile).
  for (QPushButton* b : ownButtons(window))
    if (b != enter && b != esc && !qobject_cast<form::Toggle*>(b)) buttons << b;
  // A click can open a modal window, which is checked and closed inside click(), or it can close
  // this window or remove later buttons; hence the tests before each click.
  for (const QPointer<QPushButton>& b : buttons) {
    if (!w || !w->isVisible()) return;
    if (b && b->isVisible() && b->isEnabled()) b->click();
    // Runs the checks of modeless windows the click opened while m_depth is still raised, so they
    // count as nested.
    processEvents();
  }
}

void WindowSweep::checkFit(QWidget* window, const QString& name) {
  using namespace window_sweep;
  // Offscreen a window has no title bar: room for one above it.
  QRect outer = window->frameGeometry();
  // A frameless window at y 100, 300 high, becomes top 70 and height 330; a real frame that
  // already reaches higher is left as it is.
  outer.setTop(std::min(outer.top(), window->geometry().top() - kTitleBar));
  // Placement is judged only for a window that fits by size. There a top above the screen is
  // forgiven: -30 is moved to 0 before the comparison, while the other edges stay.
  if (outer.width() > m_usable.width() || outer.height() > m_usable.height())
    m_problems << QStringLiteral("%1: %2x%3 with its frame, more than the usable %4x%5")
                      .arg(name)
                      .arg(outer.width())
                      .arg(outer.height())
                      .arg(m_usable.width())
                      .arg(m_usable.height());
  // Where the toolkit places a window it keeps it on the screen's available area (a desktop's
  // excludes its task bar); a window the program places keeps itself on the usable area.
  else if (!window->screen()->availableGeometry().contains(outer.adjusted(0, std::max(0, -outer.top()), 0, 0)))
    m_problems << QStringLiteral("%1: placed at %2,%3 (%4x%5), past the screen")
                      .arg(name)
                      .arg(window->x())
                      .arg(window->y())
                      .arg(outer.width())
                      .arg(outer.height());
  QStringList past;
  for (QWidget* c : window->findChildren<QWidget*>()) {
    if (c->window() != window || !c->isVisibleTo(window) || c->size().isEmpty() || scrolled(c, window)) continue;
    // Mapped to window coordinates, as a control may sit in nested containers. In a window 400
    // wide, a control at x 380 and 40 wide ends at 419, past the last column 399.
    const QRect r(c->mapTo(window, QPoint(0, 0)), c->size());
    if (!window->rect().contains(r))
      past << QStringLiteral("%1 %2").arg(QLatin1String(c->metaObject()->className())).arg(controlId(c));
  }
  if (!past.isEmpty())
    m_problems << name + QStringLiteral(": controls outside the window: ") + past.join(QStringLiteral(", "));
}

bool WindowSweep::checkKey(QWidget* window, const QString& name, bool enter) {
  using namespace window_sweep;
  QPointer<QWidget> w(window);
  // The window must have keys given; check asks before it calls. The result tells check whether
  // the window is still open for the next key.
  const WindowKeys keys = *windowKeysOf(window);
  const WindowKey action = enter ? keys.enter : keys.esc;
  QPushButton* expected = expectedButton(window, action);
  // With its button disabled the key is judged as if the window had none: it must close the
  // window.
  if (expected && !expected->isEnabled()) expected = nullptr;
  QList<QPushButton*> pressed;
  QList<QMetaObject::Connection> spies;
  // clicked also fires for a button pressed by key, so the list shows what the key really set off.
  for (QPushButton* b : ownButtons(window))
    spies << QObject::connect(b, &QAbstractButton::clicked, b, [&pressed, b] { pressed << b; });
  QPointer<QWidget> target(keyTarget(window));
  QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(target.data(), &press);
  // The press may already have deleted the target along with its window.
  if (target) {
    QKeyEvent release(QEvent::KeyRelease, enter ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target.data(), &release);
  }
  processEvents();
  // The spies write to the local list by reference, so they must be gone before this returns.
  for (const QMetaObject::Connection& c : spies) QObject::disconnect(c);
  const bool open = w && w->isVisible();
  QString fault;
  if (action == WindowKey::Nothing) {
    if (!pressed.isEmpty() || !open) fault = QStringLiteral("closed the window or pressed a button");
  } else if (expected) {
    // Just one click, on the expected button, passes; whether the window then closes is not judged
    // here.
    if (pressed.size() != 1 || pressed.first() != expected)
      fault = QStringLiteral("did not press button %1 \"%2\"").arg(controlId(expected)).arg(expected->text());
  } else if (open) {
    fault = QStringLiteral("left the window open");
  }
  if (!fault.isEmpty())
    m_problems << QStringLiteral("%1: %2 (%3 of the window) %4")
                      .arg(name, QLatin1String(keyName(enter)), QLatin1String(actionName(action)), fault);
  return open;
}

}  // namespace kiv::test

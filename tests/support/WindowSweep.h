#pragma once
// Checks every window of the program's own that shows while a step runs (a modal one inside the
// step): it fits the usable screen (every visible control inside the window or in a scroll area),
// and Enter and Esc do what the window was given (kiv::setWindowKeys). Each window is closed
// after its checks. Message boxes and file dialogs are the DialogHook's, not windows of this kind.
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QWidget;

namespace kiv::test {

class WindowSweep {
 public:
  // `usable`: the part of the screen a window may use.
  explicit WindowSweep(QRect usable = QRect(0, 0, 1280, 760));
  ~WindowSweep();
  WindowSweep(const WindowSweep&) = delete;
  WindowSweep& operator=(const WindowSweep&) = delete;

  // A window that is not checked (the main window, the page host).
  void keep(QWidget* window) { m_kept << window; }
  // The windows a step opens also get their buttons pressed (but those Enter and Esc press), and
  // the windows those open are checked in turn.
  void pressButtonsInWindows(bool on) { m_pressButtons = on; }
  // Called for each window when it is first checked, before any key or button is pressed.
  void onWindow(std::function<void(QWidget*)> look) { m_onWindow = std::move(look); }
  // The windows a step opens are only closed (after onWindow): no fit, keys or buttons checked.
  void closeOnly(bool on) { m_closeOnly = on; }
  // Runs `step` (named `what` in the findings); the windows it opens are checked and closed. A
  // window that ended with Enter (a modal run cannot be shown again) is opened once more by the
  // same step for its Esc, and once more for its buttons.
  void run(const QString& what, const std::function<void()>& step);

  QStringList problems() const { return m_problems; }
  // "title (class) WxH" of every window checked, in order.
  QStringList checked() const { return m_checked; }

 private:
  class Watcher;
  enum class Phase { Keys, EscOnly, Buttons };
  void check(QWidget* window);
  void pressButtons(QWidget* window);
  void checkFit(QWidget* window, const QString& name);
  // Presses the key in the window; false when the window is gone (or hidden) afterwards.
  bool checkKey(QWidget* window, const QString& name, bool enter);

  QRect m_usable;
  Watcher* m_watcher = nullptr;
  QSet<QWidget*> m_kept;
  QString m_step;
  Phase m_phase = Phase::Keys;
  bool m_pressButtons = false;
  bool m_closeOnly = false;
  std::function<void(QWidget*)> m_onWindow;
  bool m_escUntested = false;    // a window of this run ended before its Esc
  int m_depth = 0;               // windows being checked (a window opened from one is nested)
  QStringList m_problems, m_checked;
};

}  // namespace kiv::test

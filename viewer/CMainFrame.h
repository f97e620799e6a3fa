#pragma once
// Tabulist's frame: menu, the form view as its client and a status bar with a message pane and three
// key-state panes.
#include <QMainWindow>
#include <QMargins>
#include <QRect>

class QAction;
class QLabel;

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  enum { ID_APP_EXIT = 57665, ID_VIEW_STATUS_BAR = 59393, ID_APP_ABOUT = 57664 };
  explicit CMainFrame(QWidget* parent = nullptr);

  // Menu and status bar; false when they cannot be made.
  bool OnCreate();
  // The "maximized" place of the frame: 1,000 x 760 at (100, 100), moved and then shrunk as far as
  // the whole window (with its title bar and borders, frame) needs to lie within the screen's
  // available area. Maximizing puts the frame there.
  static QRect OnGetMinMaxInfo(const QRect& available, const QMargins& frame = {});
  // That place on the frame's own screen.
  QRect MaximizedGeometry() const;

  QAction* action(int id) const;
  QLabel* messagePane() const { return m_pMessagePane; }

 signals:
  void aboutRequested();

 protected:
  void changeEvent(QEvent* e) override;

 private:
  QAction* m_pExit = nullptr;
  QAction* m_pStatusBar = nullptr;
  QAction* m_pAbout = nullptr;
  QLabel* m_pMessagePane = nullptr;
};

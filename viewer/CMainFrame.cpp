/*
 * Builds the main window's menus and status bar, and replaces the platform's maximizing with a
 * fixed place on the screen. OnCreate fills the action pointers that action() returns, so until it
 * has run those lookups give null. A maximize request passes from changeEvent through a zero timer
 * to MaximizedGeometry, which measures the frame and leaves the arithmetic to the static
 * OnGetMinMaxInfo.
 */
#include "viewer/CMainFrame.h"

#include <QAction>
#include <QEvent>
#include <QTimer>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {}

bool CMainFrame::OnCreate() {
  QMenuBar* bar = menuBar();
  QMenu* op = bar->addMenu(QStringLiteral("操作(&O)"));
  m_pExit = op->addAction(QStringLiteral("退出(&X)"));
  connect(m_pExit, &QAction::triggered, this, &QWidget::close);
  QMenu* view = bar->addMenu(QStringLiteral("视图(&V)"));
  m_pStatusBar = view->addAction(QStringLiteral("状态栏(&S)"));
  m_pStatusBar->setCheckable(true);
  m_pStatusBar->setChecked(true);
  QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
  m_pAbout = help->addAction(QStringLiteral("关于 Tabulist(&A)..."));
  connect(m_pAbout, &QAction::triggered, this, &CMainFrame::aboutRequested);

  QStatusBar* status = statusBar();
  if (!status) return false;
  m_pMessagePane = new QLabel(QStringLiteral("就绪"), status);
  status->addWidget(m_pMessagePane, 1);
  // Key-state panes (caps, num, scroll lock): the platform gives no key-lock state, so they stay blank.
  for (int i = 0; i < 3; ++i) {
    auto* pane = new QLabel(status);
    pane->setMinimumWidth(36);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->addPermanentWidget(pane);
  }
  // Connected after the action was checked, so only later toggles reach the bar.
  connect(m_pStatusBar, &QAction::toggled, status, &QWidget::setVisible);
  return true;
}

QRect CMainFrame::OnGetMinMaxInfo(const QRect& available, const QMargins& frame) {
  const QRect wanted(100, 100, 1000, 760);
  if (available.isEmpty()) return wanted;
  QRect outer = wanted.marginsAdded(frame);
  // Shrinking comes before moving: the size must fit first, or the upper clamp bound below could
  // fall under the lower one. With 1024 x 728 available at (0, 0) and margins 1, 30, 1, 1, the
  // outer 1002 x 791 becomes 1002 x 728 and moves from (99, 70) to (22, 0); the result is 1000 x
  // 697 at (23, 30).
  outer.setSize(outer.size().boundedTo(available.size()));
  outer.moveTo(std::clamp(outer.x(), available.x(), available.x() + available.width() - outer.width()),
               std::clamp(outer.y(), available.y(), available.y() + available.height() - outer.height()));
  return outer.marginsRemoved(frame);
}

QRect CMainFrame::MaximizedGeometry() const {
  const QRect inner = geometry(), outer = frameGeometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
  const QScreen* s = screen();
  return OnGetMinMaxInfo(s ? s->availableGeometry() : QRect(), frame);
}

void CMainFrame::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMaximized)) return;
  // The maximized frame keeps its fixed size and place; done once the state change has settled.
  QTimer::singleShot(0, this, [this] {
    // The window may have been restored before the timer fired.
    if (!(windowState() & Qt::WindowMaximized)) return;
    // Clearing the flag causes another state change, which the test in changeEvent ignores, so
    // this does not loop.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setGeometry(MaximizedGeometry());
  });
}

QAction* CMainFrame::action(int id) const {
  switch (id) {
    case ID_APP_EXIT: return m_pExit;
    case ID_VIEW_STATUS_BAR: return m_pStatusBar;
    case ID_APP_ABOUT: return m_pAbout;
  }
  return nullptr;
}

// Every window a page opens, found by pressing each of the page's buttons in turn (each page made
// once, on its simulated module): it fits the usable 1280x760 of a 1280x800 screen, and Enter and
// Esc do what the window was given. The windows those windows open are found by pressing theirs.
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "tests/app/pagehost/AllPagesHost.h"
#include "tests/support/DialogHook.h"
#include "tests/support/WindowSweep.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabBar>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class WindowSweep : public kiv::test::AllPagesHost {
 protected:
  // The push buttons of `window`'s own (not of a window inside it) that a user can press now;
  // start/stop toggles only start or stop work and are left alone.
  static QList<QPointer<QPushButton>> Buttons(QWidget* root) {
    QList<QPointer<QPushButton>> buttons;
    for (QPushButton* b : root->findChildren<QPushButton*>())
      if (b->window() == root->window() && b->isVisibleTo(root) && !qobject_cast<kiv::form::Toggle*>(b))
        buttons << b;
    return buttons;
  }
};

TEST_F(WindowSweep, EveryWindowAPageOpensFitsTheScreenAndAnswersEnterAndEsc) {
  ASSERT_GT(m_rows.size(), 80u);
  kiv::DialogHook hook;
  kiv::test::WindowSweep sweep;
  sweep.keep(m_host);
  sweep.pressButtonsInWindows(true);
  QElapsedTimer clock;
  clock.start();
  int pressed = 0;
  for (const Made& m : m_rows) {
    SCOPED_TRACE(m.row->className);
    QWidget* page = ShowSettled(m.address, m.row->code);
    ASSERT_NE(page, nullptr);
    // The buttons on view, then those of each further tab of the page's tab bars.
    QSet<QPushButton*> done;
    auto pressAll = [&] {
      for (const QPointer<QPushButton>& b : Buttons(page)) {
        if (!b || !b->isEnabled() || !b->isVisibleTo(page) || done.contains(b)) continue;
        done << b;
        ++pressed;
        sweep.run(QStringLiteral("%1 button %2 \"%3\"").arg(m.row->model).arg(kiv::controlId(b)).arg(b->text()),
                  [&b] {
                    if (b) b->click();
                  });
      }
    };
    pressAll();
    QList<QPointer<QTabBar>> bars;
    for (QTabBar* bar : page->findChildren<QTabBar*>())
      if (bar->isVisibleTo(page)) bars << bar;
    for (const QPointer<QTabBar>& bar : bars)
      for (int tab = 1; bar && tab < bar->count(); ++tab) {
        bar->setCurrentIndex(tab);
        kiv::test::processEvents();
        pressAll();
      }
    m_host->DestroyModulePage(kCom, m.address);
  }
  const QStringList windows = sweep.checked();
  std::printf("%d buttons of %zu pages pressed, %lld windows checked in %.1f s\n", pressed, m_rows.size(),
              static_cast<long long>(windows.size()), double(clock.elapsed()) / 1000.0);
  for (const QString& w : windows) std::printf("  %s\n", qPrintable(w));
  EXPECT_GT(windows.size(), 10);
  for (const QString& problem : sweep.problems()) ADD_FAILURE() << problem.toStdString();
}

}  // namespace

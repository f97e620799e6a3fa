// The status bar's lock-key panes follow the lock states: on a lock key's press at once, else at
// the next poll; blank while a lock is off or the states cannot be read.
#include "app/LockKeyIndicators.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList Texts(const LockKeyIndicators& keys) {
  QStringList texts;
  for (QLabel* pane : keys.Panes()) texts << pane->text();
  return texts;
}

TEST(LockKeyIndicators, PanesFollowTheLockStates) {
  kiv::test::app();
  auto window = std::make_unique<QMainWindow>();
  std::optional<LockStates> states = LockStates{};
  auto* keys = new LockKeyIndicators(window->statusBar(), [&] { return states; });
  window->show();
  EXPECT_EQ(Texts(*keys), (QStringList{"", "", ""}));

  // Caps Lock pressed in the window: shown without waiting for the poll.
  states = LockStates{.caps = true, .num = false, .scroll = false};
  QKeyEvent press(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
  QApplication::sendEvent(window->windowHandle(), &press);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Texts(*keys) == QStringList{"CAP", "", ""}; }));

  // Changed elsewhere (another window had the key): the poll shows it.
  const std::pair<std::optional<LockStates>, QStringList> cases[] = {
      {LockStates{.caps = false, .num = true, .scroll = true}, {"", "NUM", "SCRL"}},
      {LockStates{.caps = true, .num = true, .scroll = false}, {"CAP", "NUM", ""}},
      {std::nullopt, {"", "", ""}},  // the states cannot be read: nothing claimed
  };
  for (const auto& [next, shown] : cases) {
    SCOPED_TRACE(shown.join('|').toStdString());
    states = next;
    EXPECT_TRUE(kiv::test::waitUntil([&] { return Texts(*keys) == shown; }));
  }
  // A pane keeps its width blank or shown.
  for (QLabel* pane : keys->Panes())
    EXPECT_GE(pane->minimumWidth(), pane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")));
}

// Offscreen there is no display to ask.
TEST(LockKeyIndicators, NoDisplayReadsNothing) {
  kiv::test::app();
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    EXPECT_FALSE(LockKeyIndicators::ReadDisplayStates());
  }
}

}  // namespace

// Test waits keep their bound inside one pass of the event loop: a condition met only after the
// deadline fails the wait, though the pass that met it began in time.
#include "tests/support/EventLoop.h"

#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// count posted calls of `each` ms each, all queued before the wait's first pass; the condition
// holds after the last of them.
struct Pass {
  int done = 0;
  void queue(QObject* receiver, int count, std::chrono::milliseconds each) {
    for (int i = 0; i < count; ++i)
      QMetaObject::invokeMethod(
          receiver,
          [this, each] {
            const auto begin = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - begin < each) {
            }
            ++done;
          },
          Qt::QueuedConnection);
  }
};

TEST(TestWait, TheDeadlineHoldsInsideOnePassOfTheEventLoop) {
  kiv::test::app();
  struct Case {
    const char* name;
    int boundMs;
    bool met;
  };
  for (const Case& c : {Case{"met inside the bound", 5000, true}, Case{"met only after the bound", 100, false}}) {
    SCOPED_TRACE(c.name);
    QObject receiver;
    Pass pass;
    pass.queue(&receiver, 40, 10ms);  // one pass of 400 ms
    EXPECT_EQ(kiv::test::waitUntil([&] { return pass.done == 40; }, c.boundMs), c.met);
    kiv::test::waitUntil([&] { return pass.done == 40; });  // what is left, before the receiver goes
  }
}

}  // namespace

/*
 * Checks waiting on a ManualClock, which the test moves by hand, and on the real SteadyClock. A
 * second thread blocks in waitUntil while the test thread advances or wakes the clock, and atomics
 * carry the outcome back. A wait returns true when its deadline came and false when its cancel
 * condition ended it.
 */
#include "platform/Clock.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kiv;
using namespace std::chrono_literals;

TEST(ManualClock, AWaiterIsReleasedOnlyWhenTheClockPassesItsDeadline) {
  ManualClock clock;
  std::atomic<int> released{0};
  std::atomic<bool> reached{false};
  std::thread waiter([&] {
    reached = clock.waitUntil(clock.now() + 30ms, [] { return false; });
    ++released;
  });
  // The waiter works out its deadline from now(), so advancing before it is blocked would shift
  // that deadline.
  ASSERT_TRUE(clock.waitForBlockedWaiters(1, 5s));
  EXPECT_EQ(clock.nextDeadline(), Clock::time_point{} + 30ms);
  clock.advance(29ms);
  EXPECT_EQ(clock.blockedWaiters(), 1);  // still ahead: blocked, as the count says
  EXPECT_EQ(released, 0);
  clock.advance(1ms);
  EXPECT_EQ(clock.blockedWaiters(), 0);  // due, whether or not it has woken yet
  waiter.join();
  EXPECT_TRUE(reached);
  EXPECT_EQ(clock.nextDeadline(), Clock::time_point::max());
}

TEST(Clock, WakeEndsAWaitWhoseCancelConditionHolds) {
  ManualClock manual;
  for (Clock* clock : {static_cast<Clock*>(&manual), static_cast<Clock*>(&SteadyClock::instance())}) {
    std::atomic<bool> cancel{false};
    std::atomic<int> result{-1};
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
      waiting = true;
      result = clock->waitUntil(Clock::time_point::max(), [&] { return cancel.load(); }) ? 1 : 0;
    });
    ASSERT_TRUE(test::waitUntil([&] { return waiting.load(); }));
    cancel = true;
    // waiting is set just before the wait begins, so this wake may come first. The condition
    // already holds by then and must end the wait.
    clock->wake();
    waiter.join();  // a lost wake-up would hang here
    EXPECT_EQ(result, 0);
  }
}

TEST(SteadyClock, WaitsTheTimeWithoutEndingEarly) {
  Clock& clock = SteadyClock::instance();
  const auto start = clock.now();
  EXPECT_TRUE(clock.waitFor(20ms, [] { return false; }));
  EXPECT_GE(clock.now() - start, 20ms);
}

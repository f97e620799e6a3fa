/*
 * Pins down how an Event is set, consumed and cleared, alone and in waitForAny. A timeout of 0
 * polls, -1 waits without limit, and waitForAny gives the index of the event it took or -1.
 */
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <cstdint>
#include <thread>
#include <unistd.h>

using namespace kiv;

TEST(Event, AutoResetIsConsumedManualResetStays) {
  // The first argument selects manual reset, the second the initial state.
  Event autoEv(false, true);
  EXPECT_TRUE(autoEv.wait(0));
  EXPECT_FALSE(autoEv.wait(0)) << "a successful wait consumes the signal";

  Event manual(true, false);
  EXPECT_FALSE(manual.wait(0));
  manual.set();
  manual.set();
  EXPECT_TRUE(manual.wait(0));
  EXPECT_TRUE(manual.wait(0));
  manual.reset();
  EXPECT_FALSE(manual.wait(0)) << "one reset clears however many sets";
}

TEST(Event, SignalledThroughTheFdByOtherCode) {
  // The device library signals with write(fd, uint64 1).
  Event e(false, false);
  uint64_t one = 1;
  ASSERT_EQ(write(e.fd(), &one, sizeof one), static_cast<ssize_t>(sizeof one));
  EXPECT_TRUE(e.wait(0));
}

TEST(Event, WaitForAnyReturnsFirstSignalledOrTimesOut) {
  Event a(false, false), b(true, false), c(false, false);
  EXPECT_EQ(waitForAny({&a, &b, &c}, 0), -1);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(waitForAny({&a, &b, &c}, 40), -1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));

  c.set();
  b.set();
  // c was set first, yet b wins: the order of the list decides, not that of the signals. c keeps
  // its signal for the wait after b's reset.
  EXPECT_EQ(waitForAny({&a, &b, &c}, 0), 1);
  EXPECT_EQ(waitForAny({&a, &b, &c}, 0), 1) << "manual-reset stays signalled";
  b.reset();
  EXPECT_EQ(waitForAny({&a, &b, &c}, 0), 2);
  EXPECT_EQ(waitForAny({&a, &b, &c}, 0), -1) << "auto-reset consumed by the wait";

  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    a.set();
  });
  EXPECT_EQ(waitForAny({&a, &b}, -1), 0);
  setter.join();
}

TEST(Event, OneSetReleasesOneAutoResetWaiter) {
  Event e(false, false);
  std::atomic<int> woken{0};
  std::thread t1([&] { woken += e.wait(2000); });
  std::thread t2([&] { woken += e.wait(300); });
  // The signal stays until a wait takes it, so it does not matter whether the threads are waiting
  // yet. The loser times out and adds 0.
  e.set();
  t1.join();
  t2.join();
  EXPECT_EQ(woken.load(), 1);
}

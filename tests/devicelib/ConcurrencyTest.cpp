// Many threads on one handle: one exchange at a time, every reply to its own caller.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "SimBusFixture.h"

TEST(Concurrency, EightThreadsShareOneHandle) {
  kivtest::InProcessBus b;
  constexpr int kThreads = 8, kExchanges = 1000;
  {
    std::lock_guard l(b.bus->mutex());
    for (int t = 0; t < kThreads; ++t)
      for (int k = 0; k < 4; ++k) b.module(1).holding[t * 10 + k] = uint16_t(t * 1000 + k);
  }
  std::atomic<int> wrong{0}, failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kExchanges; ++i) {
        // Mixed kinds of exchange, each recognisable as this thread's own.
        uint16_t v[4] = {};
        if (i % 4 == 3) {
          uint16_t mine = uint16_t(t * 1000 + 3);
          if (!QMR8642K_WriteSingleReg(b.h, 1, t * 10 + 3, mine)) ++failed;
          continue;
        }
        int n = 1 + i % 4;
        if (!QMR8642K_ReadMultiRegsUInt16(b.h, 1, t * 10, n, v)) {
          ++failed;
          continue;
        }
        for (int k = 0; k < n; ++k)
          if (v[k] != uint16_t(t * 1000 + k)) ++wrong;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(b.bus->framesSeen(), uint64_t(kThreads) * kExchanges);
}

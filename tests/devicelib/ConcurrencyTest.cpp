// Many threads on one handle: one exchange at a time, every reply to its own caller.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "SimBusFixture.h"
#include "devicelib/Errors.h"
#include "sim/PtyServer.h"

namespace {

// The same bus reached in process or over a pseudo-terminal (the real tty path).
class Concurrency : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(Concurrency, EightThreadsShareOneHandle) {
  // Over the terminal every frame keeps the line's 1.75 ms silence; a quarter of the load checks the
  // same interleaving there within a few seconds.
  constexpr int kThreads = 8;
  const int kExchanges = GetParam() ? 250 : 1000;
  std::shared_ptr<sim::Bus> bus = sim::Bus::parse(kivtest::kTestBus, nullptr);
  std::unique_ptr<sim::PtyServer> srv;
  int32_t h;
  if (GetParam()) {
    srv = std::make_unique<sim::PtyServer>(bus);
    ASSERT_TRUE(srv->open(nullptr));
    srv->start();
    h = kivtest::openTty(71, srv->path());
  } else {
    qmr::setPortBus(71, bus);
    h = QMR8642K_CreateDevice(71);
    QMR8642K_InitDevice(h, 7, 8, 0, 0, 500, 0);
  }
  ASSERT_GE(h, 0);
  {
    std::lock_guard l(bus->mutex());
    for (int t = 0; t < kThreads; ++t)
      for (int k = 0; k < 4; ++k) bus->module(1)->holding[t * 10 + k] = uint16_t(t * 1000 + k);
  }
  std::atomic<int> wrong{0}, failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kExchanges; ++i) {
        // Mixed kinds and lengths of exchange, each recognisable as this thread's own.
        uint16_t v[4] = {};
        if (i % 4 == 3) {
          if (!QMR8642K_WriteSingleReg(h, 1, t * 10 + 3, t * 1000 + 3)) ++failed;
          continue;
        }
        int n = 1 + i % 4;
        if (!QMR8642K_ReadMultiRegsUInt16(h, 1, t * 10, n, v)) {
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
  EXPECT_EQ(bus->framesSeen(), uint64_t(kThreads) * kExchanges);
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(71, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lines, Concurrency, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OverPty" : "InProcess"; });

// Each thread learns why its own call failed, whatever the other threads on the handle did since: a
// refused read is an exception for its caller while another thread's reads succeed meanwhile.
TEST(Concurrency, EachThreadGetsTheResultOfItsOwnLastCall) {
  kivtest::InProcessBus b(kivtest::kTestBus, 72);
  ASSERT_GE(b.h, 0);
  {
    std::lock_guard l(b.bus->mutex());
    b.module(1).faults.refuseFunction = 3;
    b.module(1).faults.refuseRegister = 100;
  }
  std::atomic<int> step{0};
  int32_t refusedError = -1;
  std::thread refused([&] {
    uint16_t v[2];
    EXPECT_FALSE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 100, 2, v));
    step = 1;
    while (step != 2) std::this_thread::yield();
    refusedError = QMR8642K_GetLastError(b.h);
  });
  std::thread good([&] {
    while (step != 1) std::this_thread::yield();
    uint16_t v[2];
    EXPECT_TRUE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 2, v));
    EXPECT_EQ(QMR8642K_GetLastError(b.h), 0);
    step = 2;
  });
  refused.join();
  good.join();
  EXPECT_EQ(refusedError, int32_t(qmr::Error::Exception));
}

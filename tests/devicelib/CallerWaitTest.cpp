// A thread with a pump (a program's UI thread) never waits on the line: its calls' exchanges run
// elsewhere while it pumps, with the same results, and calls its pump makes are answered in turn.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SimBusFixture.h"
#include "devicelib/Core.h"

namespace {

// Module 1 answers, 3 is silent, 4 answers late but inside the time-out.
const char* kBus =
    "[Line]\nBaud=115200\n"
    "[M1]\nAddress=1\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n"
    "[M3]\nAddress=3\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\nSilent=1\n"
    "[M4]\nAddress=4\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n";

constexpr int kTimeoutMs = 200;

struct Pump {
  std::atomic<int> calls{0};
  std::function<void()> inside;  // what the pump does once (a nested call)
  static void Run(void* self) {
    auto* p = static_cast<Pump*>(self);
    ++p->calls;
    if (auto f = std::exchange(p->inside, nullptr)) f();
  }
};

class CallerWait : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(bus.h, 0);
    std::lock_guard lock(bus.bus->mutex());
    bus.module(1).holding[0] = 111;
    bus.module(4).holding[0] = 444;
    bus.module(4).faults.slowMs = kTimeoutMs / 2;
  }
  void TearDown() override { QMR8642K_SetCallerPump(nullptr, nullptr); }
  uint16_t Read(int address, bool* ok) {
    uint16_t v = 0;
    *ok = QMR8642K_ReadMultiRegsUInt16(bus.h, address, 0, 1, &v) != 0;
    return v;
  }
  kivtest::InProcessBus bus{kBus, 91, kTimeoutMs};
  Pump pump;
};

TEST_F(CallerWait, ACallToASilentModulePumpsUntilItsTimeOutAndFailsAsBefore) {
  QMR8642K_SetCallerPump(&Pump::Run, &pump);
  bool ok = true;
  const auto t0 = std::chrono::steady_clock::now();
  Read(3, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(QMR8642K_GetLastError(bus.h), int(qmr::Error::Timeout));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kTimeoutMs - 10));
  EXPECT_GE(pump.calls, 2) << "the caller served its events while the module was silent";
  EXPECT_EQ(Read(1, &ok), 111);
  EXPECT_TRUE(ok);
}

// A call the pump makes on the same port waits for the exchange under way, then has its own.
TEST_F(CallerWait, ACallMadeByThePumpGetsItsOwnReplyAndTheWaitingOneKeepsHis) {
  QMR8642K_SetCallerPump(&Pump::Run, &pump);
  bool nestedOk = false, ok = false;
  uint16_t nested = 0;
  pump.inside = [&] { nested = Read(1, &nestedOk); };
  EXPECT_EQ(Read(4, &ok), 444);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(nestedOk);
  EXPECT_EQ(nested, 111);
}

TEST_F(CallerWait, OtherThreadsAndATransactionRunWhereTheyAreWithoutPumping) {
  QMR8642K_SetCallerPump(&Pump::Run, &pump);
  bool ok = false;
  std::thread other([&] { EXPECT_EQ(Read(4, &ok), 444); });
  other.join();
  EXPECT_TRUE(ok);
  {
    qmr::Transaction tx(bus.h);
    EXPECT_EQ(Read(4, &ok), 444);
    EXPECT_TRUE(ok);
  }
  EXPECT_EQ(pump.calls, 0);
  QMR8642K_SetCallerPump(nullptr, nullptr);
  Read(3, &ok);
  EXPECT_EQ(pump.calls, 0);
}

}  // namespace

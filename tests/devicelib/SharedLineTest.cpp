// One line shared by modules that answer, a silent one and a late one: a call fails only when its
// own module did not answer, and no call outlasts its time-out plus the longest frame's wire time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "SimBusFixture.h"
#include "devicelib/Core.h"
#include "sim/PtyServer.h"

using qmr::Error;

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kDefaultTimeoutMs = 200;

// Two answering modules (1, 2), a silent one (3) and one that answers after the time-out (4).
std::string SharedBus(int baud) {
  std::string ini = "[Line]\nBaud=" + std::to_string(baud) + "\nPacing=1\n";
  for (int a = 1; a <= 4; ++a)
    ini += "[M" + std::to_string(a) + "]\nAddress=" + std::to_string(a) + "\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n" +
           (a == 3 ? "Silent=1\n" : "");
  return ini;
}

using Line = kivtest::ServedLine;

Error ReadOne(int32_t h, int address, uint16_t* v) {
  return QMR8642K_ReadMultiRegsUInt16(h, address, 0, 1, v) ? Error::None : Error(QMR8642K_GetLastError(h));
}

// In this process, or over a terminal whose server thread a loaded machine may hold up for a while:
// there the time-outs are longer.
class SharedLine : public ::testing::TestWithParam<bool> {
 protected:
  int TimeoutMs() const { return GetParam() ? 1000 : kDefaultTimeoutMs; }
};

// A call queued behind a silent module's time-outs keeps its own whole time-out once it has the line.
TEST_P(SharedLine, ACallWaitingForTheLineDoesNotSpendItsTimeOut) {
  Line line(SharedBus(115200), GetParam(), 81, TimeoutMs());
  ASSERT_GE(line.h, 0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::atomic<bool> holding{false};
    std::thread silent([&] {
      qmr::Transaction tx(line.h);  // the line stays taken until the silent module's time-out
      holding = true;
      uint16_t v;
      EXPECT_EQ(ReadOne(line.h, 3, &v), Error::Timeout);
    });
    while (!holding) std::this_thread::yield();
    uint16_t v;
    const auto t0 = Steady::now();
    EXPECT_EQ(ReadOne(line.h, 1 + round, &v), Error::None);
    EXPECT_GE(Steady::now() - t0, std::chrono::milliseconds(TimeoutMs() - 10)) << "it waited for the line";
    silent.join();
  }
}

// A module answering after the time-out sends its reply while the next request waits for its own:
// that reply belongs to no call, and the next module's reply is still taken.
TEST_P(SharedLine, ALateReplyOfAnotherModuleIsNotTakenForTheNextOne) {
  Line line(SharedBus(115200), GetParam(), 82, TimeoutMs() / 2);
  ASSERT_GE(line.h, 0);
  line.faults(4, [&](sim::Faults& f) { f.slowMs = TimeoutMs() * 3 / 4; });
  {
    std::lock_guard lock(line.bus->mutex());
    line.bus->module(1)->holding[0] = 111;
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    uint16_t v = 0;
    EXPECT_EQ(ReadOne(line.h, 4, &v), Error::Timeout);
    EXPECT_EQ(ReadOne(line.h, 1, &v), Error::None);
    EXPECT_EQ(v, 111);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, SharedLine, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OverPty" : "InProcess"; });

// A module that streams far more bytes than any frame: the call ends once a frame would have, with
// the same error however the bytes come.
TEST(SharedLine, ABabblingModuleIsCutOffAfterTheLongestFrame) {
  const struct Case {
    const char* name;
    int baud;
    bool paced;
  } cases[] = {{"9600 bps, byte by byte", 9600, true},
               {"115200 bps, byte by byte", 115200, true},
               {"115200 bps, all at once", 115200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ini = SharedBus(c.baud);
    if (!c.paced) ini.replace(ini.find("Pacing=1"), 8, "Pacing=0");
    Line line(ini, false, 83);
    ASSERT_GE(line.h, 0);
    line.faults(2, [](sim::Faults& f) { f.babbleBytes = 4096; });
    const double wireMs = 256 * 10 * 1000.0 / c.baud;
    uint16_t v;
    const auto t0 = Steady::now();
    EXPECT_EQ(ReadOne(line.h, 2, &v), Error::Overlong);
    const double ms = std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
    EXPECT_LT(ms, kDefaultTimeoutMs + wireMs + 100);
    EXPECT_EQ(ReadOne(line.h, 1, &v), Error::None) << "the next module answers";
  }
}

}  // namespace

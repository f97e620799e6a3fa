// After a missed or late reply the line comes back in step: a module that answers again is read
// again, and no read returns the registers of another. Every read of a block of registers checks
// the block's own values (register r holds 1000 + r), so a reply taken for the wrong request shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ScriptedModules.h"
#include "SimBusFixture.h"
#include "devicelib/Errors.h"
#include "protocol/Crc.h"

namespace {

using kivtest::kTimeoutMs;
using kivtest::openScripted;
using kivtest::readBlock;
using kivtest::ScriptedModules;
using kivtest::valueAt;
using qmr::Error;

std::string oneModuleBus(int baud, bool paced) {
  return "[Line]\nBaud=" + std::to_string(baud) + "\nPacing=" + (paced ? "1" : "0") +
         "\n[M1]\nAddress=1\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n"
         "[M2]\nAddress=2\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n";
}

// Five good reads, one read while the module is silent or answers after the time-out, then the module
// answers again: over a terminal, paced at the line's speed and at once (as a terminal or a fast
// module does), at 9600 and 115200 bps.
TEST(LineStep, AModuleThatAnswersAgainAfterAMissedReplyIsReadAgain) {
  const struct Case {
    int baud;
    bool paced;
    bool slow;  // the missed reply comes after the time-out (else it never comes)
  } cases[] = {{9600, false, false}, {9600, true, false},  {115200, false, false}, {115200, true, false},
               {9600, false, true},  {9600, true, true},   {115200, false, true},  {115200, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.baud) + (c.paced ? " paced" : " at once") + (c.slow ? ", slow reply" : ", no reply"));
    kivtest::ServedLine line(oneModuleBus(c.baud, c.paced), true, 91, kTimeoutMs);
    ASSERT_GE(line.h, 0);
    {
      std::lock_guard lock(line.bus->mutex());
      for (int r = 0; r < 500; ++r) line.bus->module(1)->holding[size_t(r)] = valueAt(r);
    }
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(readBlock(line.h, 1, 10 * i)) << QMR8642K_ErrorText(QMR8642K_GetLastError(line.h));
    line.faults(1, [&](sim::Faults& f) {
      if (c.slow) f.slowMs = 300;
      else f.silent = true;
    });
    EXPECT_EQ(readBlock(line.h, 1, 100), std::nullopt);
    line.faults(1, [](sim::Faults& f) {
      f.slowMs = 0;
      f.silent = false;
    });
    // The late reply may fail the read it meets; every read after that is good.
    int failed = 0;
    for (int i = 0; i < 30; ++i) failed += !readBlock(line.h, 1, 110 + 10 * i);
    EXPECT_LE(failed, c.slow ? 1 : 0);
    EXPECT_EQ(readBlock(line.h, 1, 0), std::optional<uint16_t>(valueAt(0)));
  }
}

// A module cut off in the middle of its reply goes on with it later: the next module's read, on the
// same line, is still good.
TEST(LineStep, TheRestOfACutReplyFailsNoOtherModulesRead) {
  for (int baud : {9600, 115200}) {
    SCOPED_TRACE(baud);
    kivtest::ServedLine line(oneModuleBus(baud, true), true, 92, kTimeoutMs);
    ASSERT_GE(line.h, 0);
    {
      std::lock_guard lock(line.bus->mutex());
      for (int a : {1, 2})
        for (int r = 0; r < 100; ++r) line.bus->module(a)->holding[size_t(r)] = valueAt(r);
    }
    // Past the time-out and the longest frame's wire time (267 ms at 9600 bps).
    line.faults(1, [&](sim::Faults& f) {
      f.pauseAfter = 4;
      f.pauseMs = baud == 9600 ? 700 : 400;
    });
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(readBlock(line.h, 1, 0), std::nullopt);
      EXPECT_EQ(readBlock(line.h, 2, 10 * round), std::optional<uint16_t>(valueAt(10 * round)))
          << QMR8642K_ErrorText(QMR8642K_GetLastError(line.h));
    }
  }
}

// Module 5 misses a read; its reply to it comes only when it is read again, after a read of module 6
// came between, and it comes whole before a reply to the new read could have crossed the line. The
// read is asked once more: with no reply of the module's own behind the early one, the second asking
// gets its own block; with the module's own reply to the first asking coming too, the read fails.
// Either way the next read is good.
TEST(LineStep, AnOwedReplyWholeBeforeTheRequestsCouldHaveCrossedIsNotTaken) {
  for (bool ownBehind : {false, true}) {
    SCOPED_TRACE(ownBehind ? "its own reply behind it" : "no reply of its own");
    ScriptedModules* self = nullptr;
    ScriptedModules modules(9600, [&](int n, int address, int reg, int) -> std::vector<ScriptedModules::Send> {
      if (n == 0) return {};                           // module 5, registers 100: no reply yet
      if (n == 2) {                                    // module 5, registers 200
        std::vector<ScriptedModules::Send> s{{0, self->reply(5, 100).bytes}};
        if (ownBehind) s.push_back(self->reply(5, reg));
        return s;
      }
      return {self->reply(address, reg)};
    });
    self = &modules;
    ASSERT_FALSE(modules.path().empty());
    const int32_t h = openScripted(93, modules, 3);
    ASSERT_GE(h, 0);
    EXPECT_EQ(readBlock(h, 5, 100), std::nullopt);
    EXPECT_EQ(readBlock(h, 6, 0), std::optional<uint16_t>(valueAt(0)));
    if (ownBehind) {
      EXPECT_EQ(readBlock(h, 5, 200), std::nullopt);
      EXPECT_EQ(QMR8642K_GetLastError(h), int32_t(Error::OutOfStep));
    } else {
      EXPECT_EQ(readBlock(h, 5, 200), std::optional<uint16_t>(valueAt(200)));
    }
    EXPECT_EQ(readBlock(h, 5, 300), std::optional<uint16_t>(valueAt(300)));
    QMR8642K_ReleaseDevice(h);
    QMR8642K_SetPortPath(93, nullptr);
  }
}

// Module 5 misses a read; at the next read its late reply comes first, in time to pass for the new
// one's, and its own reply 60 ms after the request, inside the time-out: that read fails, the next
// one is good.
TEST(LineStep, ASecondReplyInsideTheTimeOutFailsTheReadItFollows) {
  for (int baud : {9600, 115200}) {
    SCOPED_TRACE(baud);
    ScriptedModules* self = nullptr;
    ScriptedModules modules(baud, [&](int n, int address, int reg, int) -> std::vector<ScriptedModules::Send> {
      if (n == 0) return {};
      if (n == 1) {
        ScriptedModules::Send late = self->reply(5, 100), own = self->reply(5, reg);
        own.afterMs = 60;
        return {late, own};
      }
      return {self->reply(address, reg)};
    });
    self = &modules;
    ASSERT_FALSE(modules.path().empty());
    const int32_t h = openScripted(94, modules, baud == 9600 ? 3 : 7);
    ASSERT_GE(h, 0);
    EXPECT_EQ(readBlock(h, 5, 100), std::nullopt);
    EXPECT_EQ(readBlock(h, 5, 200), std::nullopt);
    EXPECT_EQ(QMR8642K_GetLastError(h), int32_t(Error::OutOfStep));
    EXPECT_EQ(readBlock(h, 5, 300), std::optional<uint16_t>(valueAt(300)));
    QMR8642K_ReleaseDevice(h);
    QMR8642K_SetPortPath(94, nullptr);
  }
}

// A peer faster than the wire whose first replies came as slowly as a wire's (a loaded machine): after
// one missed reply, every reply of it is whole sooner than the wire allows while it owes one. Two
// reads fail; from then on the line's timing proves nothing and every read is good (it was locked out).
TEST(LineStep, AFastPeerThatLooksWiredIsReadAgainAfterAMissedReply) {
  ScriptedModules* self = nullptr;
  ScriptedModules modules(9600, [&](int n, int address, int reg, int) -> std::vector<ScriptedModules::Send> {
    if (n == 1) return {};  // missed
    ScriptedModules::Send s = self->reply(address, reg);
    if (n > 1) s.afterMs = 0;  // at once, faster than the wire
    return {s};
  });
  self = &modules;
  ASSERT_FALSE(modules.path().empty());
  const int32_t h = openScripted(96, modules, 3);
  ASSERT_GE(h, 0);
  EXPECT_EQ(readBlock(h, 5, 0), std::optional<uint16_t>(valueAt(0)));
  EXPECT_EQ(readBlock(h, 5, 100), std::nullopt);
  int failed = 0;
  for (int i = 2; i < 10; ++i) {
    const std::optional<uint16_t> got = readBlock(h, 5, 100 * i);  // each a failure or its own block
    if (!got) ++failed;
    if (i >= 5) {
      EXPECT_EQ(got, std::optional<uint16_t>(valueAt(100 * i))) << i;
    }
  }
  EXPECT_LE(failed, 2);
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(96, nullptr);
}

// A module that answers every read 250 to 700 ms late, after its 200 ms time-out: its reads fail,
// none returns the registers of another.
TEST(LineStep, AModuleThatAlwaysAnswersLateNeverPassesOneReplyForAnother) {
  for (int lateMs : {250, 450, 700}) {
    SCOPED_TRACE(lateMs);
    ScriptedModules* self = nullptr;
    ScriptedModules modules(115200, [&](int, int address, int reg, int) -> std::vector<ScriptedModules::Send> {
      ScriptedModules::Send s = self->reply(address, reg);
      s.afterMs = lateMs;
      return {s};
    });
    self = &modules;
    ASSERT_FALSE(modules.path().empty());
    const int32_t h = openScripted(95, modules, 7);
    ASSERT_GE(h, 0);
    for (int i = 0; i < 8; ++i) readBlock(h, 5, 10 * i);  // each a failure or its own block
    QMR8642K_ReleaseDevice(h);
    QMR8642K_SetPortPath(95, nullptr);
  }
}

// A module silent from the start, then answering: the pass that reads its holding and its input
// registers again waits out one watch for its missed replies, not one a function. Its misses run
// for about two seconds, so a second watch would too.
TEST(LineStep, AModuleBackAfterMissesOfTwoFunctionsWaitsOutOneWatch) {
  kivtest::ServedLine line(oneModuleBus(115200, true), true, 96, kTimeoutMs);
  ASSERT_GE(line.h, 0);
  {
    std::lock_guard lock(line.bus->mutex());
    for (int r = 0; r < 500; ++r) line.bus->module(1)->holding[size_t(r)] = line.bus->module(1)->input[size_t(r)] = valueAt(r);
  }
  uint16_t v[10] = {};
  line.faults(1, [](sim::Faults& f) { f.silent = true; });
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(readBlock(line.h, 1, 0), std::nullopt);
    EXPECT_FALSE(QMR8642K_ReadInputRegsUInt16(line.h, 1, 20, 10, v));
  }
  line.faults(1, [](sim::Faults& f) { f.silent = false; });
  EXPECT_EQ(readBlock(line.h, 1, 0), std::optional<uint16_t>(valueAt(0)));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(QMR8642K_ReadInputRegsUInt16(line.h, 1, 20, 10, v)) << QMR8642K_ErrorText(QMR8642K_GetLastError(line.h));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(v[0], valueAt(20));
  EXPECT_LT(ms, 1000) << "the input read waited out a watch of its own";
}

}  // namespace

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
    // The late reply is struck off by the step check before the next read: every read after is good.
    for (int i = 0; i < 30; ++i)
      EXPECT_EQ(readBlock(line.h, 1, 110 + 10 * i), std::optional<uint16_t>(valueAt(110 + 10 * i)))
          << i << ": " << QMR8642K_ErrorText(QMR8642K_GetLastError(line.h));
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

// Module 5 misses a read; its reply to it comes only when it is asked next, after a read of module
// 6 came between, at once (whole before a reply to the new request could have crossed the line). The
// module then answers that request too, 60 ms later, or not at all. The late reply is never taken:
// the read after it gets its own block, or fails when the module let the asking go by; the read
// after that is good either way.
TEST(LineStep, AnOwedReplyMetByTheNextAskingIsNotTaken) {
  const struct {
    const char* what;
    int ownAfterMs;  // -1: none
  } cases[] = {{"its own reply at once behind", 0}, {"its own reply 60 ms later", 60}, {"no reply of its own", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedModules* self = nullptr;
    int toFive = 0;
    ScriptedModules modules(9600, [&](int, int address, int reg, int count) -> std::vector<ScriptedModules::Send> {
      if (address != 5) return {self->reply(address, reg, count)};
      const int k = toFive++;
      if (k == 0) return {};  // registers 100: no reply yet
      if (k == 1) {
        std::vector<ScriptedModules::Send> s{{0, self->reply(5, 100, 10, 3).bytes}};
        if (c.ownAfterMs >= 0) {
          ScriptedModules::Send own = self->reply(5, reg, count);
          own.afterMs = std::max(own.afterMs, c.ownAfterMs);
          s.push_back(own);
        }
        return s;
      }
      return {self->reply(address, reg, count)};
    });
    self = &modules;
    ASSERT_FALSE(modules.path().empty());
    const int32_t h = openScripted(93, modules, 3);
    ASSERT_GE(h, 0);
    EXPECT_EQ(readBlock(h, 5, 100), std::nullopt);
    EXPECT_EQ(readBlock(h, 6, 0), std::optional<uint16_t>(valueAt(0)));
    const std::optional<uint16_t> own = c.ownAfterMs >= 0 ? std::optional<uint16_t>(valueAt(200)) : std::nullopt;
    EXPECT_EQ(readBlock(h, 5, 200), own);
    EXPECT_EQ(readBlock(h, 5, 300), std::optional<uint16_t>(valueAt(300)));
    QMR8642K_ReleaseDevice(h);
    QMR8642K_SetPortPath(93, nullptr);
  }
}

// A module one behind: each request it gets is answered with the reply to the one before, when the
// next comes. Every read fails; none returns another's block, at either speed.
TEST(LineStep, AModuleThatAnswersEachRequestWhenTheNextComesIsNeverTaken) {
  for (int baud : {9600, 115200}) {
    SCOPED_TRACE(baud);
    ScriptedModules* self = nullptr;
    std::vector<uint8_t> owed;
    ScriptedModules modules(baud, [&](int, int address, int reg, int count) -> std::vector<ScriptedModules::Send> {
      std::vector<ScriptedModules::Send> s;
      ScriptedModules::Send now = self->reply(address, reg, count);
      if (!owed.empty()) s.push_back({now.afterMs, owed});
      owed = now.bytes;
      return s;
    });
    self = &modules;
    ASSERT_FALSE(modules.path().empty());
    const int32_t h = openScripted(94, modules, baud == 9600 ? 3 : 7);
    ASSERT_GE(h, 0);
    int good = 0;
    for (int i = 0; i < 12; ++i) good += readBlock(h, 5, 10 * i).has_value();  // each a failure or its own block
    EXPECT_EQ(good, 0);
    QMR8642K_ReleaseDevice(h);
    QMR8642K_SetPortPath(94, nullptr);
  }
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
// registers again needs one step check, not one a function, and waits out nothing.
TEST(LineStep, AModuleBackAfterMissesOfTwoFunctionsIsReadAtOnce) {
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
  EXPECT_LT(ms, 1000) << "the input read waited for something of its own";
}

}  // namespace

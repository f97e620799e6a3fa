// Replies that come after their request's time-out: none is ever taken for a later request's, whatever
// its lateness and however often the module is read, and each run of them is one note for the log.
// Every read checks its block's own values (register r holds 1000 + r), so a reply taken for another
// request's fails the test.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ScriptedModules.h"
#include "SimBusFixture.h"
#include "devicelib/Errors.h"

namespace {

using kivtest::openScripted;
using kivtest::readBlock;
using kivtest::ScriptedModules;
using kivtest::Steady;
using kivtest::valueAt;
using Send = ScriptedModules::Send;
using std::chrono::milliseconds;

// Reads of module 5 that begin every periodMs (or when the one before ended, if later), each of
// another block; returns how many failed. Each read is a failure or its own block (readBlock).
int pollEvery(int32_t h, int periodMs, int reads, int firstReg) {
  int failed = 0;
  const Steady::time_point start = Steady::now();
  for (int i = 0; i < reads; ++i) {
    std::this_thread::sleep_until(start + milliseconds(periodMs * i));  // the poll's own pace
    failed += !readBlock(h, 5, firstReg + 10 * i);
  }
  return failed;
}

// The notes of late replies waiting on the handle, by module.
std::map<int, std::vector<int>> lateNotes(int32_t h) {
  std::map<int, std::vector<int>> notes;
  int32_t address = 0, afterMs = 0;
  while (QMR8642K_GetLateReply(h, &address, &afterMs)) notes[address].push_back(afterMs);
  return notes;
}

struct AlwaysLate {
  int baud;
  int lateMs;
  int inTime;  // requests answered in time before the module turns late
};

class AlwaysLateModule : public testing::TestWithParam<AlwaysLate> {};

// A module that answers every request lateMs after it (time-out 200 ms), read once every lateMs - 100,
// so that each late reply comes 100 ms into the next read: every read fails, none returns the block of
// another, and the run of late replies is one note naming the module and its lateness.
TEST_P(AlwaysLateModule, FailsEveryReadAndIsOneNote) {
  const AlwaysLate c = GetParam();
  ScriptedModules* self = nullptr;
  ScriptedModules modules(c.baud, [&](int n, int address, int reg, int count) -> std::vector<Send> {
    Send s = self->reply(address, reg, count);
    if (n >= c.inTime) s.afterMs = c.lateMs;
    return {s};
  });
  self = &modules;
  ASSERT_FALSE(modules.path().empty());
  const int32_t h = openScripted(97, modules, c.baud == 9600 ? 3 : 7);
  ASSERT_GE(h, 0);
  for (int i = 0; i < c.inTime; ++i) ASSERT_TRUE(readBlock(h, 5, 500 + 10 * i));
  EXPECT_EQ(pollEvery(h, c.lateMs - 100, 5, 0), 5);
  const auto notes = lateNotes(h);
  ASSERT_EQ(notes.count(5), 1u);
  ASSERT_EQ(notes.at(5).size(), 1u);
  EXPECT_GE(notes.at(5)[0], c.lateMs - 20);
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(97, nullptr);
}

INSTANTIATE_TEST_SUITE_P(LateReply, AlwaysLateModule,
                         testing::Values(AlwaysLate{9600, 700, 0}, AlwaysLate{115200, 700, 0},
                                         AlwaysLate{9600, 700, 3}, AlwaysLate{115200, 700, 3},
                                         AlwaysLate{9600, 1500, 3}, AlwaysLate{115200, 1500, 0}),
                         [](const testing::TestParamInfo<AlwaysLate>& i) {
                           return std::to_string(i.param.baud) + "_" + std::to_string(i.param.lateMs) + "ms_" +
                                  std::to_string(i.param.inTime) + "InTime";
                         });

struct OnceLate {
  int baud;
  int lateMs;
  bool ignoresWhileBusy;  // as the simulator: a request that comes while it waits gets nothing
};

class OneLateReply : public testing::TestWithParam<OnceLate> {};

// A module answers one read lateMs late (seconds past its 200 ms time-out); the next read goes out
// so that the late reply comes 120 ms into it. That read fails or gets its own block; the reads after
// it are good, and the late reply is one note.
TEST_P(OneLateReply, IsNotTakenForTheNextRead) {
  const OnceLate c = GetParam();
  ScriptedModules* self = nullptr;
  Steady::time_point busyUntil{};
  ScriptedModules modules(c.baud, [&](int n, int address, int reg, int count) -> std::vector<Send> {
    if (c.ignoresWhileBusy && Steady::now() < busyUntil) return {};
    Send s = self->reply(address, reg, count);
    if (n == 3) {
      s.afterMs = c.lateMs;
      busyUntil = Steady::now() + milliseconds(c.lateMs);
    }
    return {s};
  });
  self = &modules;
  ASSERT_FALSE(modules.path().empty());
  const int32_t h = openScripted(98, modules, c.baud == 9600 ? 3 : 7);
  ASSERT_GE(h, 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(readBlock(h, 5, 10 * i));
  const Steady::time_point lateAsked = Steady::now();
  EXPECT_EQ(readBlock(h, 5, 100), std::nullopt);
  std::this_thread::sleep_until(lateAsked + milliseconds(c.lateMs - 120));
  readBlock(h, 5, 200);  // fails, or its own block
  int failed = 0;
  for (int i = 0; i < 5; ++i) failed += !readBlock(h, 5, 300 + 10 * i);
  EXPECT_LE(failed, 1);
  EXPECT_EQ(readBlock(h, 5, 400), std::optional<uint16_t>(valueAt(400)));
  const auto notes = lateNotes(h);
  ASSERT_EQ(notes.count(5), 1u);
  ASSERT_EQ(notes.at(5).size(), 1u);
  EXPECT_NEAR(notes.at(5)[0], c.lateMs, 100);
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(98, nullptr);
}

INSTANTIATE_TEST_SUITE_P(LateReply, OneLateReply,
                         testing::Values(OnceLate{9600, 1500, false}, OnceLate{115200, 1500, true},
                                         OnceLate{9600, 3000, true}, OnceLate{115200, 3000, false}),
                         [](const testing::TestParamInfo<OnceLate>& i) {
                           return std::to_string(i.param.baud) + "_" + std::to_string(i.param.lateMs) + "ms" +
                                  (i.param.ignoresWhileBusy ? "_IgnoringWhileBusy" : "");
                         });

std::string slowBus(int baud) {
  return "[Line]\nBaud=" + std::to_string(baud) + "\nPacing=1\n"
         "[M5]\nAddress=5\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n";
}

void fillHolding(kivtest::ServedLine& line) {
  std::lock_guard lock(line.bus->mutex());
  for (int r = 0; r < 600; ++r) line.bus->module(5)->holding[size_t(r)] = valueAt(r);
}

// The simulator, paced at the line's speed, with a module whose replies come late: one reply 1.5 s
// late with the next read meeting it 120 ms in, and every reply 700 ms late while read every 600 ms.
// No read returns another's block.
TEST(LateReply, TheSimulatorsSlowModuleIsNeverReadForAnotherRequest) {
  for (int baud : {9600, 115200}) {
    SCOPED_TRACE(baud);
    {
      kivtest::ServedLine line(slowBus(baud), true, 99, kivtest::kTimeoutMs);
      ASSERT_GE(line.h, 0);
      fillHolding(line);
      ASSERT_TRUE(readBlock(line.h, 5, 0));
      line.faults(5, [](sim::Faults& f) { f.slowMs = 1500; });
      const Steady::time_point asked = Steady::now();
      EXPECT_EQ(readBlock(line.h, 5, 100), std::nullopt);
      line.faults(5, [](sim::Faults& f) { f.slowMs = 0; });
      std::this_thread::sleep_until(asked + milliseconds(1380));
      readBlock(line.h, 5, 200);  // fails, or its own block
      EXPECT_EQ(readBlock(line.h, 5, 300), std::optional<uint16_t>(valueAt(300)));
    }
    {
      kivtest::ServedLine line(slowBus(baud), true, 99, kivtest::kTimeoutMs);
      ASSERT_GE(line.h, 0);
      fillHolding(line);
      ASSERT_TRUE(readBlock(line.h, 5, 0));
      line.faults(5, [](sim::Faults& f) { f.slowMs = 700; });
      pollEvery(line.h, 600, 6, 100);
      line.faults(5, [](sim::Faults& f) { f.slowMs = 0; });
    }
  }
}

// Module 5 misses a read of ten registers; after a read of module 6 its late reply comes inside the
// usual answer time of its next read, of four registers, which it never answers: the reply's count
// shows it answers the other read, so it is not taken.
TEST(LateReply, AReplyWhoseCountFitsAnotherReadIsNotTaken) {
  ScriptedModules* self = nullptr;
  ScriptedModules modules(9600, [&](int n, int address, int reg, int count) -> std::vector<Send> {
    if (n == 0) return {};
    if (n == 2) return {self->reply(5, 100, 10)};
    return {self->reply(address, reg, count)};
  });
  self = &modules;
  ASSERT_FALSE(modules.path().empty());
  const int32_t h = openScripted(100, modules, 3);
  ASSERT_GE(h, 0);
  EXPECT_EQ(readBlock(h, 5, 100), std::nullopt);
  EXPECT_EQ(readBlock(h, 6, 0), std::optional<uint16_t>(valueAt(0)));
  readBlock(h, 5, 200, 4);  // fails, or its own four registers
  EXPECT_EQ(readBlock(h, 5, 300, 4), std::optional<uint16_t>(valueAt(300)));
  EXPECT_EQ(lateNotes(h).count(5), 1u);
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(100, nullptr);
}

// A peer that first answers faster than the wire, then keeps the wire's time: the line is judged by
// the wire again, so a late reply that comes whole sooner than the next read's could have crossed is
// not taken for it.
TEST(LateReply, TheWireIsTrustedAgainOnceRepliesKeepItsTime) {
  ScriptedModules* self = nullptr;
  ScriptedModules modules(9600, [&](int n, int address, int reg, int count) -> std::vector<Send> {
    Send s = self->reply(address, reg, count);
    if (n < 10) s.afterMs = 0;  // faster than the wire
    if (n == 30) return {};
    if (n == 31) return {{0, self->reply(5, 900, count).bytes}};  // the missed one's, at once
    return {s};
  });
  self = &modules;
  ASSERT_FALSE(modules.path().empty());
  const int32_t h = openScripted(101, modules, 3);
  ASSERT_GE(h, 0);
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(readBlock(h, 5, 10 * i)) << i;
  EXPECT_EQ(readBlock(h, 5, 900), std::nullopt);
  readBlock(h, 5, 1000);  // fails, or its own block
  EXPECT_EQ(readBlock(h, 5, 1100), std::optional<uint16_t>(valueAt(1100)));
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(101, nullptr);
}

}  // namespace

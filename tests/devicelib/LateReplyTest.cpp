// Replies that come after their request's time-out: none is ever taken for a later request's, whatever
// its lateness and however often the module is read, and each run of them is one note for the log.
// Every read checks its block's own values (register r holds 1000 + r), so a reply taken for another
// request's fails the test.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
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
  bool ignoresWhileBusy;  // a request that comes while it works gets nothing; else it waits its turn
};

class OneLateReply : public testing::TestWithParam<OnceLate> {};

// A module answers one read lateMs late (seconds past its 200 ms time-out), as a module busy with one
// request does: it ignores what comes meanwhile, or takes it up after; the next read goes out so that
// the late reply comes 120 ms into it. That read fails or gets its own block; the reads after
// it are good, and the late reply is one note.
TEST_P(OneLateReply, IsNotTakenForTheNextRead) {
  const OnceLate c = GetParam();
  ScriptedModules* self = nullptr;
  Steady::time_point busyUntil{};
  ScriptedModules modules(
      c.baud,
      [&](int n, int address, int reg, int count) -> std::vector<Send> {
        if (c.ignoresWhileBusy && Steady::now() < busyUntil) return {};
        Send s = self->reply(address, reg, count);
        if (n == 3) {
          s.afterMs = c.lateMs;
          busyUntil = Steady::now() + milliseconds(c.lateMs);
        }
        return {s};
      },
      !c.ignoresWhileBusy);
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
                                         OnceLate{9600, 3000, true}, OnceLate{115200, 3000, false},
                                         OnceLate{9600, 6000, true}, OnceLate{115200, 6000, false}),
                         [](const testing::TestParamInfo<OnceLate>& i) {
                           return std::to_string(i.param.baud) + "_" + std::to_string(i.param.lateMs) + "ms" +
                                  (i.param.ignoresWhileBusy ? "_IgnoringWhileBusy" : "_Queueing");
                         });

std::string slowBus(int baud) {
  return "[Line]\nBaud=" + std::to_string(baud) + "\nPacing=1\n"
         "[M5]\nAddress=5\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n";
}

void fillHolding(kivtest::ServedLine& line) {
  std::lock_guard lock(line.bus->mutex());
  for (int r = 0; r < 600; ++r) line.bus->module(5)->holding[size_t(r)] = valueAt(r);
}

struct SlowSim {
  int baud;
  int slowMs;
  bool fromStart;  // late from its first reply, never seen in time
};

class SlowSimulatorModule : public testing::TestWithParam<SlowSim> {};

// The simulator, paced at the line's speed, with a module whose every reply comes slowMs late (past
// the 200 ms time-out), read every slowMs - 100 so that each late reply meets the next asking: no
// read returns another's block (each read checks its own), whether the module answered in time
// before or never did.
TEST_P(SlowSimulatorModule, IsNeverReadForAnotherRequest) {
  const SlowSim c = GetParam();
  kivtest::ServedLine line(slowBus(c.baud), true, 99, kivtest::kTimeoutMs);
  ASSERT_GE(line.h, 0);
  fillHolding(line);
  if (!c.fromStart) {
    ASSERT_TRUE(readBlock(line.h, 5, 0));
  }
  line.faults(5, [&](sim::Faults& f) { f.slowMs = c.slowMs; });
  pollEvery(line.h, c.slowMs - 100, 8, 100);
  line.faults(5, [](sim::Faults& f) { f.slowMs = 0; });
  // Back in time, once the requests it took up while slow are answered (it answers in turn, each
  // after the one before): the first read, or the one after if a late reply held up its step check,
  // proves the line in step again and gets its own block.
  std::this_thread::sleep_for(milliseconds(2 * c.slowMs));
  const bool good = readBlock(line.h, 5, 300).has_value() || readBlock(line.h, 5, 400).has_value();
  EXPECT_TRUE(good) << QMR8642K_ErrorText(QMR8642K_GetLastError(line.h));
}

INSTANTIATE_TEST_SUITE_P(LateReply, SlowSimulatorModule,
                         testing::Values(SlowSim{9600, 300, false}, SlowSim{115200, 300, true},
                                         SlowSim{9600, 450, true}, SlowSim{115200, 450, false},
                                         SlowSim{9600, 700, false}, SlowSim{115200, 700, true},
                                         SlowSim{9600, 1100, true}, SlowSim{115200, 1100, false}),
                         [](const testing::TestParamInfo<SlowSim>& i) {
                           return std::to_string(i.param.baud) + "_" + std::to_string(i.param.slowMs) + "ms" +
                                  (i.param.fromStart ? "_FromTheStart" : "");
                         });

// One reply 1.5 s late, with the next read meeting it 120 ms in: that read fails or gets its own
// block, the one after is good.
TEST(LateReply, TheSimulatorsOneLateReplyIsNotTakenForTheNextRead) {
  for (int baud : {9600, 115200}) {
    SCOPED_TRACE(baud);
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
}

// Module 5 misses a read of ten registers; after a read of module 6 its late reply comes inside the
// usual answer time of its next read, of four registers, which it never answers: the reply's count
// shows it answers the other read, so it is not taken.
TEST(LateReply, AReplyWhoseCountFitsAnotherReadIsNotTaken) {
  ScriptedModules* self = nullptr;
  ScriptedModules modules(9600, [&](int n, int address, int reg, int count) -> std::vector<Send> {
    if (n == 0) return {};
    if (n == 2) return {self->reply(5, 100, 10, 3)};  // the step check before the next read meets it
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

// A module that queues requests while it is busy and takes 300 ms over each write (time-out 200 ms):
// each write call sends its write once at most, and the module carries each out once. A call that
// failed and whose write was carried out later is told by a note, and the module holds the last
// value it was given.
TEST(LateReply, AWriteIsNeverSentTwiceAndItsLateEchoIsTold) {
  for (int baud : {9600, 115200}) {
    SCOPED_TRACE(baud);
    ScriptedModules* self = nullptr;
    std::map<int, int> acted;  // value -> times the module wrote it
    int held = 0;
    std::mutex m;
    ScriptedModules modules(
        baud,
        [&](int, int address, int reg, int value) -> std::vector<Send> {
          Send s = self->reply(address, reg, value);
          if (self->function() == 6) {
            std::lock_guard lock(m);
            ++acted[value];
            held = value;
            s.afterMs = 300;
          }
          return {s};
        },
        true);
    self = &modules;
    ASSERT_FALSE(modules.path().empty());
    const int32_t h = openScripted(101, modules, baud == 9600 ? 3 : 7);
    ASSERT_GE(h, 0);
    std::map<int, bool> succeeded;
    for (int value = 1; value <= 6; ++value) succeeded[value] = QMR8642K_WriteSingleReg(h, 5, 40, value) == 1;
    std::this_thread::sleep_for(milliseconds(700));  // the last write's echo comes
    // Read back (the module answers reads at once): the line is proven in step again.
    for (int i = 0; i < 3 && !readBlock(h, 5, 0); ++i) {
    }
    std::lock_guard lock(m);
    for (const auto& [value, times] : acted) EXPECT_EQ(times, 1) << "value " << value << " written twice";
    for (const auto& [value, ok] : succeeded) {
      if (ok) {
        EXPECT_EQ(acted.count(value), 1u) << "value " << value << " reported written";
      }
    }
    EXPECT_GT(acted.size(), 0u);
    int notes = 0;
    int32_t address = 0, afterMs = 0, function = 0, wrote = 0;
    while (QMR8642K_GetLateReplyOf(h, &address, &afterMs, &function, &wrote)) notes += wrote && function == 6;
    int lateWrites = 0;
    for (const auto& [value, times] : acted) lateWrites += !succeeded[value];
    EXPECT_GE(notes, lateWrites - 1) << "every late echo seen is told (the last may still be on its way)";
    EXPECT_GE(held, 1);
    QMR8642K_ReleaseDevice(h);
    QMR8642K_SetPortPath(101, nullptr);
  }
}

}  // namespace

/*
 * Drives a mains status page against a simulated module on the fixture's bus, checking what the
 * page shows, logs and writes. Opening the page runs a first read pass. Start then begins a loop
 * of a read followed by a wait on `m_pageClock`, which moves only when a test advances it. A test
 * therefore sets up the module's inputs or faults first, lets the loop block in its wait, and only
 * then measures or advances the time.
 */
#include "pages/dio_older/CQMR3170DA.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"

using namespace diotest;
using namespace qmrmap;
using P = CQMR3170DA;
using std::chrono::milliseconds;

namespace {

class MainsPage : public OlderDio {
 protected:
  void SetInput(int ch, bool level) { SetModuleInput(addr::k3170DA, ch, level); }
  void SetSlow(int ms) {
    WithModule(addr::k3170DA, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.slowMs = ms; });
  }
  // Returns once the first pass has been shown, so inputs, safe time and faults meant for that
  // pass must be set before this call. The check is an EXPECT because a gtest ASSERT cannot be
  // used in a function that returns a value.
  P* Open() {
    P* page = MakeClockedPage<P>(0x3170DA, addr::k3170DA);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->FirstPassShown(); }));
    return page;
  }
  // Starts polling at `period` and waits until the first read is done and its wait has begun.
  void StartPolling(P* page, const char* period) {
    kiv::test::type(page, P::kIntervalId, QString::fromUtf8(period));
    ASSERT_TRUE(kiv::test::click(page, P::kStartId));
    ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, std::chrono::seconds(5)));
  }
  // Meaningful only while the polling loop is blocked in its wait, since it subtracts the page
  // clock's present time from the next deadline.
  milliseconds WaitLeft() const {
    return std::chrono::duration_cast<milliseconds>(m_pageClock.nextDeadline() - m_pageClock.now());
  }
  static QString Text(P* p, int id) { return kiv::itemText(p, id); }
  static kiv::PictureState Lamp(P* p, int id) { return kiv::itemAs<kiv::StatePicture>(p, id)->state(); }
};

TEST_F(MainsPage, FirstPassShowsMainsInputsAndSafeTime) {
  SetInput(1, true);   // L1
  SetInput(10, true);  // DI2
  SetScalar(addr::k3170DA, sSafeTime, 50);
  P* p = Open();
  for (int i = 0; i < P::kMains; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Text(p, P::kMainsStateIds[i]), i == 1 ? QStringLiteral("接通") : QStringLiteral("断开"));
    EXPECT_EQ(Lamp(p, P::kMainsLampIds[i]), i == 1 ? kiv::PictureState::On : kiv::PictureState::Off);
  }
  // The inputs follow the mains channels with an offset of 8: channel 10 lights index 10 - 8 = 2,
  // while mains channel 1 is index 1.
  for (int i = 0; i < P::kInputs; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Text(p, P::kInputStateIds[i]), i == 2 ? "1" : "0");
    EXPECT_EQ(Lamp(p, P::kInputLampIds[i]), i == 2 ? kiv::PictureState::On : kiv::PictureState::Off);
  }
  EXPECT_EQ(Text(p, P::kSafeTimeId), "50");
  EXPECT_EQ(Text(p, P::kIntervalId), "1000");
  EXPECT_TRUE(kiv::isItemEnabled(p, P::kStartId));
  EXPECT_FALSE(kiv::isItemEnabled(p, P::kStopId));
  EXPECT_FALSE(p->IsPolling());
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(MainsPage, AFailedFirstPassIsLoggedAndStillEnablesStart) {
  SetSilent(addr::k3170DA, true);
  P* p = Open();
  EXPECT_EQ(LogCount(QStringLiteral("获取安全通信时间失败")), 1);
  EXPECT_EQ(LogCount(QStringLiteral("获取市电状态失败")), 1);
  EXPECT_TRUE(kiv::isItemEnabled(p, P::kStartId));
  EXPECT_FALSE(kiv::isItemEnabled(p, P::kStopId));
  // Nothing read, nothing shown: no safe time 0, no "断开" or "0", the input lamps unknown.
  EXPECT_EQ(Text(p, P::kSafeTimeId), "");
  for (int id : P::kMainsStateIds) EXPECT_EQ(Text(p, id), "") << id;
  for (int id : P::kInputStateIds) EXPECT_EQ(Text(p, id), "") << id;
  for (int id : P::kInputLampIds) EXPECT_EQ(Lamp(p, id), kiv::PictureState::Unknown) << id;
}

// A poll the module refuses shows the states not read (not the last ones); the next one it answers
// shows them again.
TEST_F(MainsPage, ARefusedPollShowsTheStatesNotRead) {
  SetInput(1, true);  // L1
  P* p = Open();
  StartPolling(p, "100");
  ASSERT_EQ(Text(p, P::kMainsStateIds[1]), "接通");
  // Runs one polling cycle: the fault is set while the loop waits, so the read released by the 100
  // ms advance meets it. Exception 4 must empty the text and 0 must bring it back; waiting for
  // that text keeps the later checks from seeing the previous cycle.
  const auto poll = [&](uint8_t exception) {
    WithModule(addr::k3170DA, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = exception; });
    m_pageClock.advance(milliseconds(100));
    ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, std::chrono::seconds(5)));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(p, P::kMainsStateIds[1]) == (exception ? "" : "接通"); }));
  };
  poll(4);
  EXPECT_EQ(Lamp(p, P::kMainsLampIds[1]), kiv::PictureState::Unknown);
  EXPECT_EQ(Text(p, P::kInputStateIds[0]), "");
  EXPECT_EQ(LogCount(QStringLiteral("获取市电状态失败")), 1);
  poll(0);
  EXPECT_EQ(Lamp(p, P::kMainsLampIds[1]), kiv::PictureState::On);
  EXPECT_EQ(Text(p, P::kInputStateIds[0]), "0");
}

TEST_F(MainsPage, ThePeriodRunsFromTheStartOfOneReadToTheNext) {
  P* p = Open();
  SetSlow(1500);  // real time: the read is under way while the page's clock moves 300 ms on
  // Discards the frames of the first pass, so that the wait below ends on a frame sent by polling.
  SentFrames();
  kiv::test::type(p, P::kIntervalId, QStringLiteral("1000"));
  ASSERT_TRUE(kiv::test::click(p, P::kStartId));
  // The read must have begun before the clock moves. Otherwise the 300 ms could pass before the
  // period starts, leaving 1000 ms to wait instead of 1000 - 300 = 700.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !SentFrames().empty(); }));
  m_pageClock.advance(milliseconds(300));
  ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, std::chrono::seconds(5)));
  EXPECT_EQ(WaitLeft(), milliseconds(700));
  EXPECT_FALSE(kiv::isItemEnabled(p, P::kStartId));
  EXPECT_TRUE(kiv::isItemEnabled(p, P::kStopId));
  EXPECT_FALSE(kiv::isItemEnabled(p, P::kIntervalId));

  // Changed while the loop waits, so the read that follows the remaining 700 ms is quick and finds
  // channel 0 on.
  SetSlow(0);
  SetInput(0, true);
  m_pageClock.advance(milliseconds(700));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(p, P::kMainsStateIds[0]) == "接通"; }));
  EXPECT_EQ(p->PollingPeriod(), 1000);
  kiv::test::click(p, P::kStopId);
}

TEST_F(MainsPage, StopEndsALongWaitAtOnce) {
  P* p = Open();
  StartPolling(p, "60000");
  EXPECT_EQ(WaitLeft(), milliseconds(60000));
  ASSERT_TRUE(kiv::test::click(p, P::kStopId));  // the clock stands still: only the stop ends the wait
  EXPECT_FALSE(p->IsPolling());
  EXPECT_TRUE(kiv::isItemEnabled(p, P::kStartId));
  EXPECT_FALSE(kiv::isItemEnabled(p, P::kStopId));
  EXPECT_TRUE(kiv::isItemEnabled(p, P::kIntervalId));
}

TEST_F(MainsPage, APeriodOfZeroWaitsTheLowerBoundAndASecondStartMakesNoThread) {
  P* p = Open();
  StartPolling(p, "0");
  EXPECT_EQ(WaitLeft(), milliseconds(P::kMinPeriodMs));
  EXPECT_EQ(p->PollingPeriod(), 0);
  // Calls the handler directly because Start is disabled during polling. A second thread would
  // show up as a second blocked waiter.
  p->OnBnClickedStart();  // quick second click: one thread only
  EXPECT_TRUE(p->IsPolling());
  EXPECT_EQ(m_pageClock.blockedWaiters(), 1);
  kiv::test::click(p, P::kStopId);
}

TEST_F(MainsPage, SafeTimeIsWrittenToItsRegisterAndAFailureIsLogged) {
  P* p = Open();
  kiv::test::type(p, P::kSafeTimeId, QStringLiteral("600"));
  ASSERT_TRUE(kiv::test::click(p, P::kSetSafeTimeId));
  EXPECT_EQ(Scalar(addr::k3170DA, sSafeTime), 600u);
  EXPECT_EQ(p->SafeTime(), 600);
  SetSilent(addr::k3170DA, true);
  kiv::test::type(p, P::kSafeTimeId, QStringLiteral("70"));
  kiv::test::click(p, P::kSetSafeTimeId);
  EXPECT_EQ(LogCount(QStringLiteral("设置安全通信时间失败")), 1);
  // The failed write of 70 leaves the last accepted time, 600, in place.
  EXPECT_EQ(p->SafeTime(), 600);
}

}  // namespace

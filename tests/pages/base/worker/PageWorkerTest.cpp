#include "core/OperationLog.h"
#include "core/PageRows.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "platform/Event.h"
#include "platform/Timers.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace kiv;
using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

namespace {

struct Snap {
  int address = 0;
};
struct Reading {
  int n = 0;       // index of the reading since start
  int atMs = 0;    // the worker clock when it was read
};
using Worker = PageWorker<Snap, Reading>;

class PageWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override { test::app(); }

  int NowMs() const { return int(std::chrono::duration_cast<ms>(m_clock.now().time_since_epoch()).count()); }

  // A worker on the manual clock that records its rows, its shown results and its log.
  std::unique_ptr<Worker> Make(WorkerMode mode, std::function<void(int n, WorkerCycle&)> body = {}) {
    auto w = std::make_unique<Worker>(
        nullptr, mode,
        [this, body](const Snap&, WorkerCycle& cycle) {
          const int n = m_steps++;
          const Reading r{n, NowMs()};
          if (body) body(n, cycle);
          return r;
        },
        m_clock);
    w->onRow([this](const Reading& r) { m_rows.push_back(r); });
    w->onResult([this](const Reading& r) { m_shown.push_back(r.n); });
    w->setLog([this](const QString& text) {
      std::lock_guard lock(m_logMutex);
      m_log << text;
    });
    return w;
  }
  // The worker is blocked on the clock, waiting for a time still ahead.
  bool Blocked() { return m_clock.waitForBlockedWaiters(1, 5s); }
  // Lets the clock run to `untilMs`, stepping to each time the worker waits for, then delivers.
  void RunTo(int untilMs) {
    while (NowMs() < untilMs) {
      ASSERT_TRUE(Blocked()) << "at " << NowMs();
      const auto until = Clock::time_point{} + ms(untilMs);
      m_clock.advance(std::min(m_clock.nextDeadline(), until) - m_clock.now());
    }
    ASSERT_TRUE(Blocked());
    test::processEvents();
  }
  std::vector<int> RowTimes() const {
    std::vector<int> t;
    for (const Reading& r : m_rows) t.push_back(r.atMs);
    return t;
  }
  QStringList Log() {
    std::lock_guard lock(m_logMutex);
    return m_log;
  }

  ManualClock m_clock;
  std::atomic<int> m_steps{0};
  std::vector<Reading> m_rows;
  std::vector<int> m_shown;
  std::mutex m_logMutex;
  QStringList m_log;
};

}  // namespace

TEST_F(PageWorkerTest, PacedReadingsStartToStartWithEveryRowAndThrottledDisplay) {
  struct Case {
    const char* name;
    int intervalMs, throttleMs, stepMs, readings;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {"every reading shown", 30, 0, 0, 6, {0, 1, 2, 3, 4, 5}},
      {"100 ms throttle: every fourth", 30, 100, 0, 12, {0, 4, 8}},
      {"200 ms throttle", 50, 200, 0, 11, {0, 5, 10}},
      {"a step of 7 ms keeps the 30 ms start-to-start pacing", 30, 0, 7, 4, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_clock.set({});
    m_steps = 0;
    m_rows.clear();
    m_shown.clear();
    auto w = Make(WorkerMode::Paced, [&](int, WorkerCycle& cycle) { cycle.pause(c.stepMs); });
    w->setInterval(c.intervalMs);
    w->setDisplayThrottle(c.throttleMs);
    ASSERT_TRUE(w->start({}));
    RunTo((c.readings - 1) * c.intervalMs);
    w->stop();
    std::vector<int> want;
    for (int i = 0; i < c.readings; ++i) want.push_back(i * c.intervalMs);  // the first at once
    EXPECT_EQ(RowTimes(), want);
    EXPECT_EQ(m_shown, c.shown);
  }
}

TEST_F(PageWorkerTest, AnIntervalChangedWhileWaitingAppliesToThatWait) {
  auto w = Make(WorkerMode::Paced);
  w->setInterval(100);
  ASSERT_TRUE(w->start({}));
  RunTo(20);
  w->setInterval(10);  // already past: the next reading at once
  ASSERT_TRUE(test::waitUntil([&] { return m_rows.size() == 2; }));
  EXPECT_EQ(m_rows[1].atMs, 20);
  w->setInterval(50);
  RunTo(69);
  EXPECT_EQ(m_rows.size(), 2u);
  RunTo(70);
  ASSERT_EQ(m_rows.size(), 3u);
  EXPECT_EQ(m_rows[2].atMs, 70);
  w->setInterval(0);  // back to back: no wait at all
  ASSERT_TRUE(test::waitUntil([&] { return m_rows.size() >= 10; }));
  w->stop();
  EXPECT_EQ(m_rows.back().atMs, 70);
}

TEST_F(PageWorkerTest, StopReturnsWithAStepBlockedOnTheUiThreadAndDeliversWhatIsQueued) {
  Event blocking(true, false);
  QObject ui;
  int served = 0;
  auto w = Make(WorkerMode::Once, [&](int, WorkerCycle& cycle) {
    cycle.deliver([&] { ++served; });
    blocking.set();
    // Waits for the UI thread, as a synchronous message does.
    QMetaObject::invokeMethod(&ui, [&] { ++served; }, Qt::BlockingQueuedConnection);
  });
  ASSERT_TRUE(w->start({}));
  ASSERT_TRUE(blocking.wait(5000));  // not serving events: the step stays blocked
  EXPECT_TRUE(w->isRunning());
  w->stop();
  EXPECT_FALSE(w->isRunning());
  EXPECT_EQ(served, 2);
  ASSERT_EQ(m_rows.size(), 1u) << "the result queued behind the step is delivered by stop";
  w->stop();  // again: harmless
  auto fresh = Make(WorkerMode::Paced);
  fresh->stop();  // before any start: harmless
  EXPECT_EQ(fresh->starts(), 0);
}

TEST_F(PageWorkerTest, FinishLetsAOneOffPassEndWhereStopCutsItShort) {
  int rows = 0;
  auto pass = [&rows](const Snap&, WorkerCycle& cycle) {
    for (int i = 0; i < 5; ++i) {
      cycle.deliver([&rows] { ++rows; });
      if (!cycle.pause(10)) break;
    }
    return Reading{};
  };
  Worker finished(nullptr, WorkerMode::Once, pass, m_clock);
  ASSERT_TRUE(finished.start({}));
  std::thread ticking([&] {  // the manual clock runs on while the UI thread waits in finish()
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(m_clock.waitForBlockedWaiters(1, 5s));
      m_clock.advance(10ms);
    }
  });
  finished.finish();
  ticking.join();
  EXPECT_EQ(rows, 5);
  rows = 0;
  Worker stopped(nullptr, WorkerMode::Once, pass, m_clock);
  ASSERT_TRUE(stopped.start({}));
  ASSERT_TRUE(m_clock.waitForBlockedWaiters(1, 5s));
  stopped.stop();  // the pause ends at once
  EXPECT_EQ(rows, 1);
}

// A one-off pass is over once its result is delivered, also while its thread still winds down:
// a page that asks again for what the pass could not read (from the row or right after it) gets
// a new pass, not a "still running" that drops the ask.
TEST_F(PageWorkerTest, AOneOffPassIsOverOnceItsResultIsDelivered) {
  std::unique_ptr<Worker> w = Make(WorkerMode::Once);
  std::vector<bool> runningAtRow;
  w->onRow([&](const Reading& r) {
    m_rows.push_back(r);
    runningAtRow.push_back(w->isRunning());
    if (r.n == 0 && !w->isRunning()) w->start({});
  });
  ASSERT_TRUE(w->start({}));
  ASSERT_TRUE(test::waitUntil([&] { return m_rows.size() >= 2; }));
  EXPECT_EQ(runningAtRow, std::vector<bool>({false, false}));
  EXPECT_FALSE(w->isRunning());
  w->stop();
  EXPECT_EQ(m_steps, 2);
}

TEST_F(PageWorkerTest, NeverTwoReadStepsAtOnce) {
  // Per worker: the most steps seen running at the same time.
  struct Count {
    std::atomic<int> inside{0}, most{0}, steps{0};
  } pacedCount, onceCount;
  auto stepCounting = [](Count& n) {
    return [&n](const Snap&, WorkerCycle& cycle) {
      n.most = std::max(n.most.load(), ++n.inside);
      ++n.steps;
      cycle.pause(1);
      --n.inside;
      return Reading{};
    };
  };
  Worker paced(nullptr, WorkerMode::Paced, stepCounting(pacedCount));  // the steady clock
  Worker once(nullptr, WorkerMode::Once, stepCounting(onceCount));
  // The step under way when a stop is requested.
  auto stepping = [&] {
    const int before = pacedCount.steps;
    return test::waitUntil([&] { return pacedCount.steps > before; });
  };
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(paced.start({}));
    EXPECT_FALSE(paced.start({})) << "already running";
    ASSERT_TRUE(stepping());
    paced.requestStop();
    ASSERT_TRUE(paced.start({})) << "joins the one still stopping";
    ASSERT_TRUE(stepping());
    paced.requestStop();
    ASSERT_TRUE(once.start({}));
    ASSERT_TRUE(once.start({})) << "waits for the pass";
  }
  paced.stop();
  once.stop();
  EXPECT_EQ(pacedCount.most, 1);
  EXPECT_EQ(onceCount.most, 1);
  EXPECT_EQ(paced.starts(), 40);
}

TEST_F(PageWorkerTest, AFailingStepPausesAndARunIsLoggedOnceWithItsCount) {
  // Readings 1-3 fail alike, 4 reads, 5-6 fail with two texts, then the worker stops.
  auto w = Make(WorkerMode::Paced, [](int n, WorkerCycle& cycle) {
    if (n >= 1 && n <= 3) cycle.fail("读取失败");
    if (n >= 5) {
      cycle.fail("A失败");
      cycle.fail("B失败");
    }
  });
  w->setInterval(10);
  w->setFailurePause(1000);
  ASSERT_TRUE(w->start({}));
  RunTo(10);
  ASSERT_EQ(m_rows.size(), 2u);  // reading 1 failed at 10
  RunTo(10 + 999);
  EXPECT_EQ(m_rows.size(), 2u) << "no reading during the pause after a failure";
  RunTo(10 + 1000);
  EXPECT_EQ(m_rows.size(), 3u);
  EXPECT_EQ(Log(), QStringList{"读取失败"}) << "the same failure again is not logged";
  RunTo(3010);   // reading 3 fails at 2010, reading 4 reads at 3010
  RunTo(3020);   // reading 5 fails
  RunTo(4020);   // reading 6 fails
  ASSERT_EQ(m_rows.size(), 7u);
  w->stop();
  EXPECT_EQ(Log(), (QStringList{"读取失败", "模块恢复正常应答（读取失败，连续3次）", "A失败", "B失败", "A失败；B失败（连续2次）"}));
  EXPECT_EQ(m_rows.size(), 7u);
}

// Each failure is a row when it happens, not at the end of its pass: a pass over many reads (a
// module's whole parameter set) logs its first failure while it goes on; a cycle that repeats the
// run before it so far is held until it differs.
TEST_F(PageWorkerTest, FailuresAreLoggedWhenTheyHappen) {
  auto once = Make(WorkerMode::Once, [](int, WorkerCycle& cycle) {
    cycle.fail("读取通道0参数失败");
    if (cycle.pause(1000)) cycle.fail("读取通道1参数失败");
  });
  ASSERT_TRUE(once->start({}));
  ASSERT_TRUE(Blocked());  // in the pass's pause, its first failure behind it
  EXPECT_EQ(Log(), QStringList{"读取通道0参数失败"});
  m_clock.advance(ms(1000));
  once->finish();
  EXPECT_EQ(Log(), (QStringList{"读取通道0参数失败", "读取通道1参数失败"}));

  m_log.clear();
  m_steps = 0;
  // Cycles 0-1 fail A then B; cycle 2 fails A then C, waiting between them.
  auto paced = Make(WorkerMode::Paced, [](int n, WorkerCycle& cycle) {
    cycle.fail("A失败");
    if (n < 2) {
      cycle.fail("B失败");
    } else if (cycle.pause(500)) {
      cycle.fail("C失败");
    }
  });
  paced->setInterval(10);
  const int t0 = NowMs();
  ASSERT_TRUE(paced->start({}));
  RunTo(t0 + 20);
  // Cycle 2 failed A, as the run did, and waits.
  ASSERT_TRUE(test::waitUntil([&] { return m_clock.hasWaiterUntil(Clock::time_point{} + ms(t0 + 520)); }));
  EXPECT_EQ(Log(), (QStringList{"A失败", "B失败"})) << "A again belongs to the run so far";
  m_clock.advance(ms(500));
  ASSERT_TRUE(test::waitUntil([&] { return Log().size() == 5; }));
  EXPECT_EQ(Log(), (QStringList{"A失败", "B失败", "A失败；B失败（连续2次）", "A失败", "C失败"}));
  paced->stop();
}

// Reading switched off ends a run of failures with its row at once, not when reading starts again,
// the page closes or the call in hand has given up: an armed worker disarmed, and a stop asked of
// a worker whose cycle still waits on the line ("停止读取").
TEST_F(PageWorkerTest, ReadingSwitchedOffEndsARunOfFailuresAtOnce) {
  auto armed = Make(WorkerMode::Armed, [](int, WorkerCycle& cycle) { cycle.fail("读取DI状态失败"); });
  armed->setInterval(20);
  armed->arm({});
  RunTo(40);
  EXPECT_EQ(Log(), QStringList{"读取DI状态失败"});
  armed->disarm();
  ASSERT_TRUE(test::waitUntil([&] { return Log().size() == 2; }));
  EXPECT_EQ(Log().back(), QStringLiteral("读取DI状态失败（连续3次）"));
  EXPECT_TRUE(armed->isRunning());
  armed->stop();
  EXPECT_EQ(Log().size(), 2);

  m_log.clear();
  m_steps = 0;
  auto paced = Make(WorkerMode::Paced, [](int n, WorkerCycle& cycle) {
    if (n == 3) cycle.pause(60000);  // a call that waits out a long time-out
    cycle.fail("读取DO状态失败");
  });
  paced->setInterval(20);
  const int t0 = NowMs();
  ASSERT_TRUE(paced->start({}));
  RunTo(t0 + 60);
  ASSERT_TRUE(test::waitUntil([&] { return m_clock.hasWaiterUntil(Clock::time_point{} + ms(t0 + 60060)); }));
  paced->requestStop();
  EXPECT_EQ(Log(), (QStringList{"读取DO状态失败", "读取DO状态失败（连续3次）"}));
  paced->stop();
  EXPECT_EQ(Log().size(), 2);
}

// A page that asks its worker for one reading a timer tick: the Stop that kills the timer ends a
// run of failures with its row at once, not at the next reading after a new start; the reading then
// in hand adds no row after it, and the end of another timer ends nothing.
TEST_F(PageWorkerTest, ATimerStoppedEndsTheRunOfTheReadingsItAskedForAtOnce) {
  enum : unsigned { kRead = 1, kOther = 2 };
  struct Page : CBaseDlgClass, TimerHost {
    std::function<Reading(const Snap&, WorkerCycle&)> step;
    Worker reader{this, WorkerMode::Armed, [this](const Snap& s, WorkerCycle& c) { return step(s, c); }};
    void OnTimer(unsigned id) override {
      if (id == kRead && !reader.isRequestPending()) reader.request({});
    }
  };
  Page page;
  page.step = [this](const Snap&, WorkerCycle& c) {
    const int n = m_steps++;
    if (n == 3) c.pause(1000);  // the reading in hand at the Stop waits on the line
    c.fail("读取数据失败!");
    return Reading{n, NowMs()};
  };
  page.reader.setClock(m_clock);
  page.reader.setLog([this](const QString& text) {
    std::lock_guard lock(m_logMutex);
    m_log << text;
  });
  page.Create(0, nullptr);
  page.SetTimer(kOther, 100000);
  page.SetTimer(kRead, 1);
  ASSERT_TRUE(test::waitUntil([&] { return m_steps == 4; }));
  ASSERT_TRUE(Blocked());
  page.KillTimer(kOther);
  EXPECT_EQ(Log(), QStringList{"读取数据失败!"}) << "another timer's end ends no run";
  page.KillTimer(kRead);
  EXPECT_EQ(Log(), (QStringList{"读取数据失败!", "读取数据失败!（连续3次）"}));
  m_clock.advance(ms(1000));
  ASSERT_TRUE(test::waitUntil([&] { return !page.reader.isRequestPending(); }));
  test::processEvents();
  EXPECT_EQ(Log().size(), 2) << Log().join('|').toStdString();
  EXPECT_EQ(m_steps, 4);
  page.DestroyWindow();
}

// Without a pause of its own a failed cycle keeps the interval: an extra read that fails slows
// neither the good readings nor their rows.
TEST_F(PageWorkerTest, AFailedCycleKeepsTheIntervalByDefault) {
  auto w = Make(WorkerMode::Paced, [](int n, WorkerCycle& cycle) {
    if (n % 2) cycle.fail("读取报警状态失败");
  });
  w->setInterval(10);
  ASSERT_TRUE(w->start({}));
  RunTo(50);
  w->stop();
  EXPECT_EQ(RowTimes(), (std::vector<int>{0, 10, 20, 30, 40, 50}));
  // Each failed cycle is a run of one, and the good cycle after it the module's return.
  const QStringList run{QStringLiteral("读取报警状态失败"), QStringLiteral("模块恢复正常应答")};
  EXPECT_EQ(Log(), run + run + QStringList{run[0]});
}

// A cycle still under way at a stop may give up on what it had left: no failure row for it.
TEST_F(PageWorkerTest, ACycleEndedByAStopLogsNoFailure) {
  struct Case {
    const char* name;
    WorkerMode mode;
  } cases[] = {{"paced", WorkerMode::Paced}, {"one pass", WorkerMode::Once}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_steps = 0;
    auto w = Make(c.mode, [](int, WorkerCycle& cycle) {
      if (!cycle.pause(1000)) cycle.fail("AI数据读取失败!");
    });
    ASSERT_TRUE(w->start({}));
    ASSERT_TRUE(Blocked());  // in the cycle's pause
    w->stop();
    EXPECT_EQ(m_steps.load(), 1);
    EXPECT_TRUE(Log().isEmpty()) << Log().join('|').toStdString();
  }
}

TEST_F(PageWorkerTest, AHiddenPageGetsRowsButNoDisplayUntilShownAgain) {
  auto w = Make(WorkerMode::Paced);
  w->setInterval(10);
  ASSERT_TRUE(w->start({}));
  RunTo(10);
  w->setVisible(false);
  RunTo(40);
  EXPECT_EQ(m_rows.size(), 5u);
  EXPECT_EQ(m_shown, (std::vector<int>{0, 1}));
  w->setVisible(true);  // the latest reading at once, without waiting for the next
  EXPECT_EQ(m_shown, (std::vector<int>{0, 1, 4}));
  RunTo(50);
  EXPECT_EQ(m_shown, (std::vector<int>{0, 1, 4, 5}));
  w->stop();
}

TEST_F(PageWorkerTest, AnArmedWorkerReadsOnlyWhileArmedOrAsked) {
  auto w = Make(WorkerMode::Armed);
  w->setInterval(20);
  w->arm({});
  RunTo(40);
  EXPECT_EQ(RowTimes(), (std::vector<int>{0, 20, 40}));
  w->disarm();
  RunTo(200);
  EXPECT_EQ(m_rows.size(), 3u) << "disarmed: waits on its event";
  EXPECT_EQ(m_clock.nextDeadline(), Clock::time_point::max());
  EXPECT_TRUE(w->isRunning());
  ASSERT_TRUE(w->request({}));
  EXPECT_FALSE(w->request({})) << "one request at a time";
  ASSERT_TRUE(test::waitUntil([&] { return !w->isRequestPending(); }));
  EXPECT_EQ(RowTimes(), (std::vector<int>{0, 20, 40, 200}));
  RunTo(400);
  EXPECT_EQ(m_rows.size(), 4u);
  w->stop();
  EXPECT_FALSE(w->isRunning());
}

// A stop serves the UI's events while it waits for the step in hand. A start asked by one of them
// (a Start click) follows the stop; a reading asked by a tick of the timer the Stop kills is
// dropped with it. Either way the stop returns with no thread left behind it.
TEST_F(PageWorkerTest, AStartAskedWhileAStopWaitsFollowsItAndATickOfAKilledTimerIsDropped) {
  Event inStep(true, false), release(true, false);
  {
    auto w = Make(WorkerMode::Armed, [&](int n, WorkerCycle&) {
      if (n != 0) return;
      inStep.set();
      release.wait(-1);
    });
    w->setInterval(1000);  // one reading, then a wait on the clock
    w->arm({});
    ASSERT_TRUE(inStep.wait(5000));
    QObject ui;
    QMetaObject::invokeMethod(&ui, [&] { release.set(); w->arm({}); }, Qt::QueuedConnection);
    w->stop();
    EXPECT_FALSE(w->isRunning()) << "the stop returns with no thread";
    ASSERT_TRUE(test::waitUntil([&] { return m_rows.size() == 2; })) << "the start asked meanwhile follows";
    EXPECT_EQ(w->starts(), 2);
    w->stop();
    EXPECT_FALSE(w->isRunning());
  }
  enum : unsigned { kRead = 1 };
  struct Page : CBaseDlgClass, TimerHost {
    std::function<Reading(const Snap&, WorkerCycle&)> step;
    Worker reader{this, WorkerMode::Armed, [this](const Snap& s, WorkerCycle& c) { return step(s, c); }};
    Event* release = nullptr;
    void OnTimer(unsigned id) override {
      if (id != kRead) return;
      if (reader.isStopping()) release->set();  // this tick is served by the Stop's wait
      if (!reader.isRequestPending()) reader.request({});
    }
    void OnStop() {
      reader.stop();
      KillTimer(kRead);
    }
  };
  Page page;
  std::atomic<int> steps{0};
  inStep.reset();
  release.reset();
  page.release = &release;
  page.step = [&](const Snap&, WorkerCycle&) {
    if (steps++ == 1) {
      inStep.set();
      release.wait(-1);
    }
    return Reading{};
  };
  page.reader.setClock(m_clock);
  page.Create(0, nullptr);
  page.SetTimer(kRead, 1);
  ASSERT_TRUE(test::waitUntil([&] { return inStep.isSet(); }));
  page.OnStop();
  EXPECT_FALSE(page.reader.isRunning());
  test::processEvents();
  EXPECT_FALSE(page.reader.isRunning()) << "the killed timer's tick starts nothing";
  EXPECT_FALSE(page.reader.isRequestPending());
  EXPECT_EQ(steps, 2);
  // A start asked while the window's going stops its workers is not carried out: the page is gone.
  steps = 1;
  inStep.reset();
  release.reset();
  page.reader.arm({});
  ASSERT_TRUE(test::waitUntil([&] { return inStep.isSet(); }));
  QObject ui;
  QMetaObject::invokeMethod(&ui, [&] { release.set(); page.reader.arm({}); }, Qt::QueuedConnection);
  page.DestroyWindow();
  test::processEvents();
  EXPECT_FALSE(page.reader.isRunning());
}

TEST_F(PageWorkerTest, APageStopsItsWorkersWhenItsWindowGoes) {
  struct Page : CBaseDlgClass {
    Worker reader{this, WorkerMode::Paced, [](const Snap&, WorkerCycle& c) {
                    c.pause(5);
                    return Reading{};
                  }};
  };
  Page page;
  page.Create(0, nullptr);
  page.reader.setClock(m_clock);  // as the page context hands it, before the first start
  page.reader.setInterval(10);
  ASSERT_TRUE(page.reader.start({}));
  ASSERT_TRUE(m_clock.waitForBlockedWaiters(1, 5s));  // in its step's pause, on the manual clock
  EXPECT_TRUE(page.reader.isRunning());
  page.DestroyWindow();
  EXPECT_FALSE(page.reader.isRunning());
}

// A page made with its row wires the workers it owns: rows to its log under its model and
// address, pacing on its context's clock, and a display-throttled worker's results following show
// and hide (other workers' results may carry the page's state: always delivered).
TEST_F(PageWorkerTest, APageWiresItsWorkersLogClockAndVisibility) {
  struct Log : IOperationLog {
    void Add(const QString& model, int address, const QString& text) override {
      std::lock_guard lock(mutex);
      rows << QStringLiteral("%1|%2|%3").arg(model).arg(address).arg(text);
    }
    QStringList Rows() {
      std::lock_guard lock(mutex);
      return rows;
    }
    std::mutex mutex;
    QStringList rows;
  } log;
  const auto failing = [](const Snap&, WorkerCycle& c) {
    c.fail("读取失败");
    return Reading{};
  };
  struct Page : CBaseDlgClass {
    using CBaseDlgClass::CBaseDlgClass;
    std::function<Reading(const Snap&, WorkerCycle&)> step;
    Worker paced{this, WorkerMode::Paced, [this](const Snap& s, WorkerCycle& c) { return step(s, c); }};
    Worker once{this, WorkerMode::Once, [this](const Snap& s, WorkerCycle& c) { return step(s, c); }};
    Worker armed{this, WorkerMode::Armed, [this](const Snap& s, WorkerCycle& c) { return step(s, c); }};
  };
  const pages::PageRow row{.code = 0x3425, .className = "CQMR3425", .model = "QMR-3425D"};
  Page page(row, 7, 12);
  page.step = failing;
  EXPECT_EQ(page.m_strModel, QStringLiteral("QMR-3425D"));
  EXPECT_EQ(page.m_nComPort, 7);
  EXPECT_EQ(page.m_nAddress, 12);
  EXPECT_EQ(page.Row(), &row);

  SteadyClock& steady = SteadyClock::instance();
  EXPECT_EQ(&page.paced.clock(), &steady) << "no context yet: the steady clock";
  page.SetContext({.log = &log, .clock = &m_clock});
  EXPECT_EQ(page.Row(), &row) << "a context without a row keeps the page's row";
  EXPECT_EQ(&page.paced.clock(), &m_clock);
  Worker given{&page, WorkerMode::Paced, failing, steady};
  EXPECT_EQ(&given.clock(), &steady) << "a clock given to the worker stays";

  page.Create(0, nullptr);
  page.paced.setInterval(10);
  ASSERT_TRUE(page.paced.start({}));
  ASSERT_TRUE(m_clock.waitForBlockedWaiters(1, 5s)) << "paces on the context's clock";
  EXPECT_EQ(&page.paced.clock(), &m_clock);
  page.paced.stop();
  ASSERT_TRUE(page.once.start({}));
  page.once.finish();
  page.once.setLog(nullptr);
  ASSERT_TRUE(page.once.start({}));
  page.once.finish();
  EXPECT_EQ(log.Rows(), (QStringList{"QMR-3425D|12|读取失败", "QMR-3425D|12|读取失败"}))
      << "one row from each wired worker, none from the silenced one";

  page.paced.setDisplayThrottle(100);
  EXPECT_TRUE(page.paced.isVisible());
  page.show();
  page.hide();
  EXPECT_FALSE(page.paced.isVisible()) << "a hidden page shows no throttled results";
  EXPECT_TRUE(page.once.isVisible());
  EXPECT_TRUE(page.armed.isVisible());
  EXPECT_TRUE(given.isVisible()) << "not throttled: every result delivered";
  page.show();
  EXPECT_TRUE(page.paced.isVisible());
  page.DestroyWindow();
}

namespace {

// A worker reading back to back from a line faster than its deliveries (a hidden recording page on
// the in-process line): the UI thread spends at most the budget on them, the worker stays at most a
// queue ahead, and every row still arrives in order.
TEST(PageWorkerCost, DeliveriesCostTheUiAtMostTheirBudgetAndNoBacklogBuildsUp) {
  constexpr size_t kMaxAhead = 64;     // deliveries a worker may queue
  constexpr double kBudgetShare = 0.4;  // of each second of the UI thread
  test::app();
  std::atomic<int> steps{0};
  Worker w(nullptr, WorkerMode::Paced, [&](const Snap&, WorkerCycle&) { return Reading{steps++, 0}; });
  std::vector<int> rows;
  size_t maxLead = 0;
  std::chrono::steady_clock::duration spent{};
  w.onRow([&](const Reading& r) {
    const auto begin = std::chrono::steady_clock::now();
    rows.push_back(r.n);
    maxLead = std::max(maxLead, size_t(steps.load() - int(rows.size())));
    while (std::chrono::steady_clock::now() - begin < 2ms) {
    }  // the cost of one delivery (a recorded row, a repaint)
    spent += std::chrono::steady_clock::now() - begin;
  });
  w.setVisible(false);
  w.setInterval(0);
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_TRUE(w.start({}));
  // Some seconds of deliveries, so the share is taken over whole seconds of the budget.
  ASSERT_TRUE(test::waitUntil([&] { return rows.size() >= 1000; }, 60000));
  const auto elapsed = std::chrono::steady_clock::now() - begin;
  const auto spentWaiting = spent;
  w.stop();
  EXPECT_LE(maxLead, kMaxAhead + 2);
  const double share = double(spentWaiting.count()) / double(elapsed.count());
  EXPECT_LT(share, kBudgetShare + 0.15) << "deliveries took " << share << " of the UI";
  ASSERT_EQ(int(rows.size()), steps.load());
  for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], int(i));
}

}  // namespace

#pragma once
// PageWorker: the one way a page (or a dialog of a page) reads its module off the UI thread.
//
// Contract
// - Snapshot in, result out. The page hands a snapshot (a plain value taken on the UI thread:
//   handle, address, settings) and a read step. The step runs on the worker thread with only the
//   snapshot and its WorkerCycle, touches no widget and no page member, and returns its result by
//   value.
// - Receivers run on the UI thread, in the order the worker made their values, none lost: onRow
//   gets every result; onResult gets the results that are shown (display throttle, visibility);
//   WorkerCycle::deliver runs a step's own calls (rows of a pass) in the same order.
// - Modes. Once: one cycle per start(). Paced: cycles until stopped. Armed: a thread that lives
//   with the page and reads only while armed (paced) or when asked (one cycle per request());
//   otherwise it waits on an event and costs nothing.
// - Pacing (Paced, armed): the first reading at once; then each reading starts `interval` ms after
//   the previous reading's start on the clock (FromStart), or after its end (AfterEnd); an
//   interval <= 0 reads back to back. The interval is live (atomic): a change applies to the wait
//   in progress. Waits sleep on the clock in quanta of at most kSleepQuantumMs, never spin.
// - Display throttle: 0 shows every result; otherwise a result is shown when more than that many
//   ms have passed since the last shown one. Hidden (setVisible(false)): no result is shown, rows
//   go on; shown again while running, the latest result is shown at once.
// - Failures: a step reports them with WorkerCycle::fail(text), each logged as it happens. A
//   failed cycle is paced as any other; with a failure pause (none by default) the next starts no
//   earlier than that many ms after its end. A failure reported while the worker is stopping is
//   not logged (its calls may have been cut short for the stop). A cycle whose failures equal
//   those of the cycle before logs nothing; when such a run of more than one cycle ends (a good
//   cycle, other failures, a disarm or a stop) one row gives the texts with the run's length, and a
//   good cycle after a run is one row that says the module answers again. A Once pass is a run of
//   its own (each start a user asks for is its row), unless setRunAcrossPasses: then its passes
//   are the cycles of one run (a page's own asking again), which a stop ends. The page's workers
//   share its FailureBook: a text one of them logged is not logged again by another. So a module
//   that has gone floods neither the bus nor the log. Cycles asked for by a page's timer
//   (request() inside its OnTimer) end their run when that timer is killed (the page's Stop):
//   the row comes then, and the cycle still in hand logs no failure after it (endRun()).
// - WorkerCycle::pause(ms) waits on the worker's clock and ends at once when the worker stops.
// - stop(): clears the run flag, wakes the worker, waits while serving the UI thread's events (so a
//   step blocked on the UI thread can finish), then delivers what is still queued. Harmless before
//   start() and when stopped. requestStop() only clears the flag. finish() lets a Once pass end
//   by itself, then joins it. start() first joins a worker
//   that is stopping or has ended; a Once worker still running is waited for (while serving
//   events). The destructor stops.
// - A worker whose owner is a page (CBaseDlgClass) registers with it; the page's DestroyWindow
//   stops it. The page wires it: its rows go to the page's Log() unless setLog gave another
//   (setLog(nullptr): none), it paces on the page context's clock unless given one (constructor,
//   setClock), and a worker with a display throttle (its results only shown) is hidden while the
//   page is hidden; the results of other workers may carry the page's state and are always shown. Set-up calls (receivers, log, mode settings) belong on the UI thread.
// - The message boxes its steps and deliveries raise are the page's (kiv::BoxScope): they name its
//   module, and a page the user has left keeps them until it is shown again.
#include "pages/base/FailureRun.h"
#include "pages/base/ReadValue.h"
#include "platform/Clock.h"
#include "platform/Timers.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CBaseDlgClass;

namespace kiv {

class WorkerThread;
class PageWorkerBase;

enum class WorkerMode { Once, Paced, Armed };
enum class Pacing { FromStart, AfterEnd };

// What a read step may use on the worker thread.
class WorkerCycle {
 public:
  // Waits ms on the worker's clock; false (at once) when the worker is stopping.
  bool pause(int ms);
  bool stopping() const;
  // One failure of this cycle; logged under the rule of runs (see above).
  void fail(const QString& text);
  bool failed() const { return !m_failures.isEmpty(); }
  // A read of this cycle: its failure (not read) is `failure`, logged as fail() logs it.
  template <class T>
  const ReadValue<T>& expect(const ReadValue<T>& read, const QString& failure) {
    if (!read) fail(failure);
    return read;
  }
  // A log row as it is (progress and results of a one-off pass).
  void log(const QString& text);
  // Runs f on the UI thread, in order with the other deliveries and the results.
  void deliver(std::function<void()> f);

 private:
  friend class PageWorkerBase;
  explicit WorkerCycle(PageWorkerBase& worker) : m_worker(worker) {}
  PageWorkerBase& m_worker;
  QStringList m_failures;
};

class PageWorkerBase {
 public:
  using LogFn = std::function<void(const QString&)>;
  static constexpr int kDefaultFailurePauseMs = 0;

  // clock null: the owner page's context clock when it has one, else the steady clock.
  PageWorkerBase(QObject* owner, WorkerMode mode, Clock* clock);
  virtual ~PageWorkerBase();
  PageWorkerBase(const PageWorkerBase&) = delete;
  PageWorkerBase& operator=(const PageWorkerBase&) = delete;

  void setInterval(int ms);
  int interval() const { return m_interval; }
  void setPacing(Pacing pacing) { m_pacing = pacing; }
  void setDisplayThrottle(int ms) { m_throttle = ms; }
  int displayThrottle() const { return m_throttle; }
  // A throttled worker follows the page's show and hide; an unthrottled one only when asked to.
  void setFollowsVisibility(bool follows) { m_followsVisibility = follows; }
  bool followsVisibility() const { return m_followsVisibility || m_throttle > 0; }
  void setVisible(bool visible);
  bool isVisible() const { return m_visible; }
  void setFailurePause(int ms) { m_failurePause = ms; }
  // Once: the passes make one run of failures (a pass asked again that fails alike logs nothing).
  void setRunAcrossPasses(bool across) {
    m_runAcrossPasses = across;
    m_run.SetOneOff(m_mode == WorkerMode::Once && !across);
  }
  // The rows' receiver instead of the owner page's Log(); a null one logs nothing.
  void setLog(LogFn log) {
    m_log = std::move(log);
    m_logGiven = true;
    m_run.SetBook(nullptr);  // its rows are not the page's (set while no thread runs)
  }

  WorkerMode mode() const { return m_mode; }
  // The clock of pacing and pauses: the one given, else the owner page's context clock, else the
  // steady clock.
  Clock& clock() const;
  // Only while no thread runs.
  void setClock(Clock& clock);
  // A thread that has not ended (Armed: the living thread). A Once pass whose result has been
  // delivered is over, also while its thread still winds down: a new start then follows it.
  bool isRunning() const;
  bool isStopping() const { return m_stop; }
  bool isArmed() const { return m_armed; }
  // Armed: a requested cycle not yet delivered.
  bool isRequestPending() const { return m_requestOpen; }
  // How many times a thread was started (tests: "was it ever started").
  int starts() const { return m_starts; }

  void stop();
  void requestStop();
  // Once: waits (serving events) for the pass to end by itself, then delivers what is queued.
  // Other modes: stop().
  void finish();
  // Armed: acquisition off; the thread waits for the next arm() or request().
  void disarm();
  // The requests that made a run of failures are over (UI thread): its row now; the cycle in hand,
  // if any, logs no failure.
  void endRun();
  // A timer was killed: the run ends when it was the one that asked for the last cycle.
  void timerStopped(const TimerHost& host, unsigned id);

 protected:
  bool startThread();
  // Armed: acquisition on (continuous) or one cycle.
  void armThread(bool continuous);
  // Worker thread: runs the step on the current snapshot; returns the delivery of its result.
  virtual std::function<void(bool shown)> readStep(WorkerCycle& cycle) = 0;
  // UI thread: shows the latest result again (shown after being hidden).
  virtual void showLatest() = 0;

 private:
  friend class WorkerCycle;
  unsigned threadProc();
  bool waitForWork();
  bool waitForNext(Clock::time_point start, Clock::time_point end, bool failed, bool paced);
  bool waitUntil(Clock::time_point deadline);
  bool decideShown();
  void beginCycle();
  void noteFailure(const QStringList& failures);
  void endCycle(const QStringList& failures);
  void closeRun(bool leaves = false);
  void writeLog(const QString& text) const;
  // UI thread: a wait for the thread is under way (it serves events, which may ask for a start).
  struct Waiting {
    explicit Waiting(PageWorkerBase& worker);
    ~Waiting();
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
    PageWorkerBase& m_worker;
  };
  void resumeAsked();
  void post(std::function<void()> delivery);
  void drain();

  const WorkerMode m_mode;
  Clock* m_clock;  // the running thread's (resolved at its start)
  bool m_clockGiven;
  CBaseDlgClass* m_pPage = nullptr;
  std::unique_ptr<QObject> m_receiver;  // UI-thread object the deliveries are queued to
  WorkerThread* m_pThread = nullptr;
  LogFn m_log;
  bool m_logGiven = false;
  int m_starts = 0;
  int m_waiting = 0;           // UI thread: waits for the thread under way
  int m_stops = 0;             // UI thread: stops asked
  bool m_startAsked = false;   // UI thread: a start asked during one of them
  bool m_passDelivered = false;  // UI thread: the Once pass's result has been delivered

  std::atomic<bool> m_stop{false};
  std::atomic<int> m_interval{0};
  std::atomic<int> m_throttle{0};
  std::atomic<int> m_failurePause{kDefaultFailurePauseMs};
  std::atomic<bool> m_visible{true};
  bool m_followsVisibility = false;
  bool m_runAcrossPasses = false;
  std::atomic<Pacing> m_pacing{Pacing::FromStart};
  std::atomic<bool> m_armed{false};
  std::atomic<bool> m_disarmed{false};     // a disarm the worker has not yet seen
  std::atomic<bool> m_requested{false};    // a request not yet taken by the worker
  std::atomic<bool> m_requestOpen{false};  // a request not yet delivered

  std::mutex m_queueMutex;
  std::deque<std::function<void()>> m_queue;
  bool m_drainPosted = false;

  // The run of failures: the worker thread's, and ended by a stop on the UI thread.
  std::mutex m_runMutex;
  bool m_inCycle = false;           // a step runs
  bool m_runEndedInCycle = false;   // endRun() came while it ran: its failures are not logged
  TimerTick m_requestedBy;          // UI thread: the timer tick of the last request()
  FailureRun m_run;
  // Worker thread only.
  std::optional<Clock::time_point> m_lastShown;
};

template <class Snapshot, class Result>
class PageWorker : public PageWorkerBase {
 public:
  using Step = std::function<Result(const Snapshot&, WorkerCycle&)>;
  using Receiver = std::function<void(const Result&)>;

  // Paced on the owner page's context clock (the steady clock without one).
  PageWorker(QObject* owner, WorkerMode mode, Step step) : PageWorkerBase(owner, mode, nullptr), m_step(std::move(step)) {}
  PageWorker(QObject* owner, WorkerMode mode, Step step, Clock& clock)
      : PageWorkerBase(owner, mode, &clock), m_step(std::move(step)) {}
  ~PageWorker() override { stop(); }

  void onResult(Receiver f) { m_onResult = std::move(f); }
  void onRow(Receiver f) { m_onRow = std::move(f); }

  // Once, Paced: a new run on this snapshot; false when a Paced worker already runs.
  bool start(Snapshot snapshot) {
    if (mode() == WorkerMode::Paced && isRunning() && !isStopping()) return false;
    setSnapshot(std::move(snapshot));
    m_latest.reset();
    return startThread();
  }
  // Armed: reads paced on this snapshot until disarm().
  void arm(Snapshot snapshot) {
    setSnapshot(std::move(snapshot));
    armThread(true);
  }
  // Armed: one cycle on this snapshot; false while an earlier request is not yet delivered.
  bool request(Snapshot snapshot) {
    if (isRequestPending()) return false;
    setSnapshot(std::move(snapshot));
    armThread(false);
    return true;
  }
  const std::optional<Result>& latest() const { return m_latest; }

 protected:
  std::function<void(bool)> readStep(WorkerCycle& cycle) override {
    std::optional<Snapshot> snapshot;
    {
      std::lock_guard lock(m_snapshotMutex);
      snapshot = m_snapshot;
    }
    auto result = std::make_shared<Result>(m_step(*snapshot, cycle));
    return [this, result](bool shown) {
      m_latest = *result;
      if (m_onRow) m_onRow(*result);
      // Decided on the worker; a page hidden since shows nothing (its latest result shows on show).
      if (shown && isVisible() && m_onResult) m_onResult(*result);
    };
  }
  void showLatest() override {
    if (m_latest && m_onResult) m_onResult(*m_latest);
  }

 private:
  void setSnapshot(Snapshot snapshot) {
    std::lock_guard lock(m_snapshotMutex);
    m_snapshot = std::move(snapshot);
  }

  Step m_step;
  Receiver m_onResult, m_onRow;
  std::mutex m_snapshotMutex;
  std::optional<Snapshot> m_snapshot;
  std::optional<Result> m_latest;  // UI thread
};

}  // namespace kiv

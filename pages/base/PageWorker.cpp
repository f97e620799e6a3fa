#include "pages/base/PageWorker.h"

#include "pages/base/CBaseDlgClass.h"
#include "platform/Dialogs.h"
#include "platform/Thread.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <utility>

namespace {
namespace page_worker {

using namespace std::chrono;

constexpr int kDrainSliceMs = 10;       // one delivery pass, then the UI's other events
constexpr int kDeliveryBudgetMs = 400;  // of each second, for every worker's deliveries
constexpr size_t kMaxQueued = 64;       // deliveries a worker may be ahead of the UI
constexpr size_t kMinPerSlice = 16;     // deliveries of a pass before the limits apply

// The UI thread's time spent on deliveries in the current second, shared by every worker.
struct DeliveryBudget {
  steady_clock::time_point windowStart{};
  steady_clock::duration spent{};
  bool all = false;  // stop, restart: everything queued, now

  bool exhausted(steady_clock::time_point now) {
    if (now - windowStart >= seconds(1)) {
      windowStart = now;
      spent = {};
    }
    return spent >= milliseconds(kDeliveryBudgetMs);
  }
  int msToNextWindow(steady_clock::time_point now) const {
    return int(std::max<int64_t>(1, duration_cast<milliseconds>(windowStart + seconds(1) - now).count() + 1));
  }
};

DeliveryBudget& deliveryBudget() {  // UI thread only
  static DeliveryBudget budget;
  return budget;
}

// Workers wait here for room in their queue (each with its own queue's mutex).
std::condition_variable_any& queueSpace() {
  static std::condition_variable_any space;
  return space;
}

// Stop and restart deliver everything queued, at once.
struct AllAtOnce {
  bool previous = std::exchange(deliveryBudget().all, true);
  ~AllAtOnce() { deliveryBudget().all = previous; }
};

}  // namespace page_worker
}  // namespace

namespace kiv {

// ---- the cycle's services ----

bool WorkerCycle::pause(int ms) {
  using namespace page_worker;
  if (ms <= 0) return !stopping();
  const Clock::time_point due = m_worker.m_clock->now() + milliseconds(ms);
  return m_worker.waitUntil(due);
}

bool WorkerCycle::stopping() const { return m_worker.m_stop; }

void WorkerCycle::fail(const QString& text) {
  m_failures << text;
  m_worker.noteFailure(m_failures);
}

void WorkerCycle::log(const QString& text) { m_worker.writeLog(text); }

void WorkerCycle::deliver(std::function<void()> f) { m_worker.post(std::move(f)); }

// ---- life cycle (UI thread) ----

PageWorkerBase::PageWorkerBase(QObject* owner, WorkerMode mode, Clock* clock)
    : m_mode(mode),
      m_clock(clock ? clock : &SteadyClock::instance()),
      m_clockGiven(clock != nullptr),
      m_receiver(std::make_unique<QObject>()) {
  m_pPage = qobject_cast<CBaseDlgClass*>(owner);
  if (m_pPage) m_pPage->RegisterWorker(this);
  m_run.SetOneOff(mode == WorkerMode::Once);
}

PageWorkerBase::~PageWorkerBase() {
  stop();
  if (m_pPage) m_pPage->UnregisterWorker(this);
}

bool PageWorkerBase::isRunning() const {
  return m_pThread && !m_pThread->finished() && !(m_mode == WorkerMode::Once && m_passDelivered);
}

bool PageWorkerBase::startThread() {
  using namespace page_worker;
  // Asked while a stop (or an earlier start) waits for the thread, from an event that wait served:
  // the start follows once the wait is over, as it would have, had it come after.
  if (m_waiting > 0) {
    m_startAsked = true;
    return true;
  }
  if (m_pThread) {
    const int stops = m_stops;
    {
      const Waiting waiting(*this);
      // A one-off pass still running ends by itself; a new one waits for it.
      if (m_mode == WorkerMode::Once && !m_stop) WaitForThreadPumping(m_pThread);
      m_pThread = WaitAndDeleteThread(m_pThread);  // one that is stopping or has ended
      AllAtOnce all;
      drain();
    }
    m_startAsked = false;               // this is the start asked meanwhile
    if (m_stops != stops) return true;  // a stop asked meanwhile comes after it
  }
  m_clock = &clock();
  // A text another worker of the page (or of the page it is a part of) logged is one row.
  if (m_pPage && !m_logGiven) m_run.SetBook(FailureBook::Of(m_pPage));
  m_stop = false;
  m_lastShown.reset();
  m_passDelivered = false;
  ++m_starts;
  m_pThread = WorkerThread::AfxBeginThread([this] { return threadProc(); }, true);
  m_pThread->m_bAutoDelete = false;
  m_pThread->ResumeThread();
  return true;
}

void PageWorkerBase::armThread(bool continuous) {
  if (continuous) {
    m_armed = true;
  } else {
    m_requestedBy = TimerHost::current();
    m_requestOpen = true;
    m_requested = true;
  }
  if (!isRunning() || m_stop) {
    startThread();
    return;
  }
  m_clock->wake();
}

Clock& PageWorkerBase::clock() const {
  if (!m_clockGiven && !isRunning() && m_pPage && m_pPage->Context().clock) return *m_pPage->Context().clock;
  return *m_clock;
}

void PageWorkerBase::setClock(Clock& clock) {
  if (isRunning()) return;
  m_clock = &clock;
  m_clockGiven = true;
}

void PageWorkerBase::setInterval(int ms) {
  m_interval = ms;
  m_clock->wake();
}

void PageWorkerBase::disarm() {
  m_armed = false;
  m_disarmed = true;
  m_clock->wake();
}

void PageWorkerBase::endRun() {
  QStringList rows;
  {
    std::lock_guard lock(m_runMutex);
    rows = m_run.Close();
    m_runEndedInCycle = m_inCycle;
  }
  for (const QString& row : rows) writeLog(row);
}

void PageWorkerBase::timerStopped(const TimerHost& host, unsigned id) {
  if (m_mode != WorkerMode::Armed || !(m_requestedBy == TimerTick{&host, id})) return;
  // A request of that tick still waiting for the thread to start is dropped with the timer.
  if (!isRunning() && m_requested.exchange(false)) m_requestOpen = false;
  endRun();
}

void PageWorkerBase::requestStop() {
  using namespace page_worker;
  {
    std::lock_guard lock(m_queueMutex);
    m_stop = true;
  }
  queueSpace().notify_all();
  m_clock->wake();
  // A run of failures ends with the stop, not when the call in hand has given up.
  closeRun();
}

void PageWorkerBase::stop() {
  using namespace page_worker;
  {
    const Waiting waiting(*this);
    ++m_stops;
    requestStop();
    // What the events served by the wait ask (a start, a request) is theirs, after the stop.
    m_armed = false;
    m_requested = false;
    m_requestOpen = false;
    m_startAsked = false;
    m_pThread = WaitAndDeleteThread(m_pThread);  // serves the UI thread's events meanwhile
    AllAtOnce all;
    drain();
  }
  resumeAsked();
}

void PageWorkerBase::finish() {
  if (m_mode == WorkerMode::Once && m_pThread) {
    const Waiting waiting(*this);
    WaitForThreadPumping(m_pThread);
  }
  stop();
}

PageWorkerBase::Waiting::Waiting(PageWorkerBase& worker) : m_worker(worker) { ++m_worker.m_waiting; }

PageWorkerBase::Waiting::~Waiting() { --m_worker.m_waiting; }

void PageWorkerBase::resumeAsked() {
  if (m_waiting > 0 || !std::exchange(m_startAsked, false)) return;
  // After the handler whose stop it was has run on (a timer it kills takes its tick's request back).
  QMetaObject::invokeMethod(
      m_receiver.get(),
      [this] {
        if (m_pPage && !m_pPage->IsWindowCreated()) return;  // the page went meanwhile
        if (m_mode == WorkerMode::Armed && !m_armed && !m_requested) return;
        if (!isRunning() || m_stop) startThread();
      },
      Qt::QueuedConnection);
}

void PageWorkerBase::setVisible(bool visible) {
  const bool wasHidden = !m_visible.exchange(visible);
  if (visible && wasHidden && isRunning()) showLatest();
}

// ---- the worker thread ----

unsigned PageWorkerBase::threadProc() {
  const BoxScope boxes(m_pPage);  // the boxes of its steps are the page's
  bool first = true, failed = false;
  Clock::time_point start{}, end{};
  while (!m_stop) {
    bool continuous = true, requested = false;
    if (m_mode == WorkerMode::Armed) {
      if (!waitForWork()) break;
      continuous = m_armed;
      requested = m_requested.exchange(false);
      if (!continuous && !requested) continue;
    }
    if (!first && !waitForNext(start, end, failed, continuous)) break;
    if (continuous && m_mode == WorkerMode::Armed && !m_armed && !requested) continue;  // disarmed meanwhile
    first = false;
    start = m_clock->now();
    WorkerCycle cycle(*this);
    beginCycle();
    const std::function<void(bool)> deliver = readStep(cycle);
    endCycle(cycle.m_failures);
    const bool shown = decideShown();
    post([this, deliver, shown, requested] {
      if (m_mode == WorkerMode::Once) m_passDelivered = true;
      deliver(shown);
      if (requested) m_requestOpen = false;
    });
    end = m_clock->now();
    failed = cycle.failed();
    if (m_mode == WorkerMode::Once) break;
  }
  // A one-off pass ends its run (what it failed left in the page's book), unless its passes make
  // one run.
  if (m_mode != WorkerMode::Once || !m_runAcrossPasses) closeRun(m_mode == WorkerMode::Once && !m_stop);
  return 0;
}

bool PageWorkerBase::waitForWork() {
  // Disarmed: a run of failures ends now, not at the next reading.
  if (m_disarmed.exchange(false)) closeRun();
  m_clock->waitUntil(Clock::time_point::max(), [this] { return m_stop || m_armed || m_requested; });
  return !m_stop;
}

bool PageWorkerBase::waitForNext(Clock::time_point start, Clock::time_point end, bool failed, bool paced) {
  using namespace page_worker;
  // Armed and paced: a disarm ends the wait.
  auto disarmed = [&] { return paced && m_mode == WorkerMode::Armed && !m_armed; };
  for (;;) {
    if (m_stop) return false;
    if (disarmed()) return true;
    const int interval = m_interval;
    Clock::time_point at = end;
    if (paced && interval > 0) at = (m_pacing == Pacing::FromStart ? start : end) + milliseconds(interval);
    if (failed) at = std::max(at, end + milliseconds(m_failurePause.load()));
    if (m_clock->now() >= at) return true;
    // One sleep to the due time; a stop, a disarm or a new interval wakes it to look again.
    m_clock->waitUntil(at, [&] { return m_stop || disarmed() || m_interval != interval; });
  }
}

bool PageWorkerBase::waitUntil(Clock::time_point deadline) {
  m_clock->waitUntil(deadline, [this] { return m_stop.load(); });
  return !m_stop;
}

bool PageWorkerBase::decideShown() {
  using namespace page_worker;
  if (!m_visible) return false;
  const int throttle = m_throttle;
  const Clock::time_point now = m_clock->now();
  if (throttle > 0 && m_lastShown && now - *m_lastShown <= milliseconds(throttle)) return false;
  m_lastShown = now;
  return true;
}

// The rule of runs (FailureRun). Rows are written outside the lock: a page's log row waits for the
// UI thread, which may be ending the run itself (requestStop).
void PageWorkerBase::beginCycle() {
  std::lock_guard lock(m_runMutex);
  m_inCycle = true;
  m_runEndedInCycle = false;
  m_run.BeginPass();
}

void PageWorkerBase::noteFailure(const QStringList& failures) {
  if (m_stop) return;
  QStringList rows;
  {
    std::lock_guard lock(m_runMutex);
    if (m_runEndedInCycle) return;
    rows = m_run.Fail(failures);
  }
  for (const QString& row : rows) writeLog(row);
}

void PageWorkerBase::endCycle(const QStringList& failures) {
  QStringList rows;
  {
    std::lock_guard lock(m_runMutex);
    m_inCycle = false;
    // A stop may have cut the cycle's calls short: what it lacks is no failure of the module. A
    // run ended while it ran has had its row.
    if (std::exchange(m_runEndedInCycle, false) || m_stop) return;
    rows = m_run.EndPass(failures);
  }
  for (const QString& row : rows) writeLog(row);
}

void PageWorkerBase::closeRun(bool leaves) {
  QStringList rows;
  {
    std::lock_guard lock(m_runMutex);
    rows = m_run.Close(leaves);
  }
  for (const QString& row : rows) writeLog(row);
}

void PageWorkerBase::writeLog(const QString& text) const {
  if (m_logGiven) {
    if (m_log) m_log(text);
  } else if (m_pPage) {
    m_pPage->Log(text);
  }
}

// ---- deliveries ----
//
// UI cost: deliveries run in slices of at most kDrainSliceMs; all workers together spend at most
// kDeliveryBudgetMs of each second of the UI thread on them, shown or hidden, and the rest waits for
// the next second. A worker more than kMaxQueued deliveries ahead of the UI waits for it, so a fast
// line never builds a backlog (nor a long stop).


void PageWorkerBase::post(std::function<void()> delivery) {
  using namespace page_worker;
  bool postDrain = false;
  {
    std::unique_lock lock(m_queueMutex);
    // Ahead of the UI by a full queue: wait for it (or for the stop).
    if (m_receiver->thread() != QThread::currentThread())
      queueSpace().wait(lock, [this] { return m_queue.size() < kMaxQueued || m_stop; });
    m_queue.push_back(std::move(delivery));
    postDrain = !std::exchange(m_drainPosted, true);
  }
  if (postDrain) QMetaObject::invokeMethod(m_receiver.get(), [this] { drain(); }, Qt::QueuedConnection);
}

// Delivers what was queued when it began, for one slice and within the second's budget; what is
// left (or queued meanwhile) follows after the events that wait, or in the next second, so a worker
// that reads faster than the UI shows never starves it. At a stop or restart: everything, now.
void PageWorkerBase::drain() {
  using namespace page_worker;
  const BoxScope boxes(m_pPage);  // the boxes of its deliveries are the page's
  DeliveryBudget& budget = deliveryBudget();
  const bool all = budget.all;
  const steady_clock::time_point begin = steady_clock::now();
  size_t count = 0, delivered = 0;
  {
    std::lock_guard lock(m_queueMutex);
    count = m_queue.size();
  }
  for (;; ++delivered) {
    std::function<void()> next;
    const steady_clock::time_point now = steady_clock::now();
    {
      std::lock_guard lock(m_queueMutex);
      if (m_queue.empty()) {
        if (!all) m_drainPosted = false;  // a drain still scheduled finds the queue empty
        return;
      }
      // A few at least, so a short queue goes in one pass however busy the machine.
      const bool few = all || delivered < kMinPerSlice;
      if (!few && budget.exhausted(now)) {
        QTimer::singleShot(budget.msToNextWindow(now), m_receiver.get(), [this] { drain(); });
        return;
      }
      if (!all && (count-- == 0 || (!few && now - begin >= milliseconds(kDrainSliceMs)))) {
        QMetaObject::invokeMethod(m_receiver.get(), [this] { drain(); }, Qt::QueuedConnection);
        return;
      }
      next = std::move(m_queue.front());
      m_queue.pop_front();
    }
    queueSpace().notify_all();
    next();
    if (!all) budget.spent += steady_clock::now() - now;
  }
}

}  // namespace kiv

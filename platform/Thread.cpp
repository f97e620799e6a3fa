#include "platform/Thread.h"

#include "platform/Dialogs.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cassert>
#include <chrono>
#include <mutex>
#include <unordered_map>

namespace kiv {
namespace {

// Thread objects not yet deleted, each with its serial, so a wait on an auto-delete thread that has
// ended and freed itself is safe, and a wait that served a nested wait on the same thread (which
// deleted it, and maybe made another at its address) deletes nothing.
std::mutex g_liveMutex;
std::unordered_map<const WorkerThread*, uint64_t> g_live;
uint64_t g_serial = 0;

bool canPump() {
  return QCoreApplication::instance() && QThread::currentThread()->eventDispatcher();
}

// Runs the calling thread's event dispatcher until the fd is readable or the time is up.
// fd = -1: only the time. A quit of the application does not end the wait: the main loop sees
// the quit itself once the wait has returned.
void pumpUntil(int fd, int ms, const std::function<bool()>& ready) {
  const BoxScope nobodys(nullptr);  // the events served are not the waiting code's
  QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
  const auto start = std::chrono::steady_clock::now();
  bool timedOut = ms == 0;
  QTimer timer;
  if (ms > 0) {
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { timedOut = true; });
    timer.start(ms);
  }
  std::unique_ptr<QSocketNotifier> notifier;
  if (fd >= 0) notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  // Events already queued are served even when the wait ends at once.
  dispatcher->processEvents(QEventLoop::AllEvents);
  while (!ready() && !timedOut) {
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (ms > 0 && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(ms)) timedOut = true;
  }
}

}  // namespace

WorkerThread::WorkerThread(std::function<unsigned()> proc)
    : m_proc(std::move(proc)), m_done(std::make_shared<Event>(true, false)) {
  std::lock_guard lock(g_liveMutex);
  g_live.emplace(this, ++g_serial);
}

WorkerThread* WorkerThread::AfxBeginThread(std::function<unsigned()> proc, bool suspended) {
  auto* t = new WorkerThread(std::move(proc));
  if (!suspended) t->ResumeThread();
  return t;
}

void WorkerThread::ResumeThread() {
  if (m_started) return;
  m_started = true;
  m_thread = std::thread([this] { run(); });
}

void WorkerThread::run() {
  m_exitCode = m_proc ? m_proc() : 0;
  if (m_bAutoDelete) {
    std::shared_ptr<Event> done = m_done;
    m_thread.detach();
    delete this;
    done->set();
    return;
  }
  m_done->set();
}

bool WorkerThread::isCurrentThread() const { return m_thread.get_id() == std::this_thread::get_id(); }

WorkerThread::~WorkerThread() {
  {
    std::lock_guard lock(g_liveMutex);
    g_live.erase(this);
  }
  if (m_thread.joinable()) m_thread.join();
}

WorkerThread* WaitAndDeleteThread(WorkerThread* thread) {
  if (!thread) return nullptr;
  bool autoDelete = false;
  uint64_t serial = 0;
  std::shared_ptr<Event> done;
  {
    std::lock_guard lock(g_liveMutex);
    const auto live = g_live.find(thread);
    if (live == g_live.end()) return nullptr;  // an auto-delete thread that has freed itself
    serial = live->second;
    autoDelete = thread->m_bAutoDelete && thread->started();
    if (thread->started()) done = thread->m_done;  // outlives the object, should a nested wait delete it
  }
  // An auto-delete thread frees itself; deleting it here as well would free it twice.
  if (autoDelete) return WaitForThreadPumping(thread);
  assert(!thread->isCurrentThread());
  if (done) waitPumping(*done, -1);
  {
    // The events served meanwhile may have waited for it too and deleted it.
    std::lock_guard lock(g_liveMutex);
    const auto live = g_live.find(thread);
    if (live == g_live.end() || live->second != serial) return nullptr;
  }
  delete thread;
  return nullptr;
}

WorkerThread* WaitForThreadPumping(WorkerThread* thread) {
  if (!thread) return nullptr;
  std::shared_ptr<Event> done;
  {
    std::lock_guard lock(g_liveMutex);
    if (g_live.count(thread) && thread->m_started) done = thread->m_done;
  }
  if (done && !done->isSet()) waitPumping(*done, -1);
  return nullptr;
}

bool waitPumping(Event& event, int ms) {
  if (event.wait(0)) return true;
  if (!canPump()) return event.wait(ms);
  bool got = false;
  auto ready = [&] {
    if (!got && event.isSet()) got = event.tryTake();
    return got;
  };
  pumpUntil(event.fd(), ms < 0 ? -1 : ms, ready);
  return got || event.wait(0);
}

void SleepPumping(unsigned ms) {
  if (!canPump()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  pumpUntil(-1, static_cast<int>(ms), [] { return false; });
}

int64_t steadyTicksNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

uint32_t tickCountMs() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace kiv

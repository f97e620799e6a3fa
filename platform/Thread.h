#pragma once
// Worker threads and the message-dispatching waits with which owners stop them.
// A worker is made suspended, gets its auto-delete setting, then is resumed. Its owner clears the
// run flag the thread polls and waits with WaitAndDeleteThread (auto-delete off) or
// WaitForThreadPumping (auto-delete on). Both waits keep the calling thread's events served,
// including sendMessage calls from the worker, so a worker that reports synchronously can finish.
#include "platform/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace kiv {

class WorkerThread {
 public:
  static WorkerThread* AfxBeginThread(std::function<unsigned()> proc, bool suspended);

  // Starts a suspended thread; later calls do nothing.
  void ResumeThread();

  // Off: the owner deletes the object (WaitAndDeleteThread). On: the object deletes itself when
  // the thread ends; set it before ResumeThread.
  bool m_bAutoDelete = false;

  bool finished() const { return m_done->isSet(); }
  // Manual-reset, signalled when the thread procedure has returned.
  Event& doneEvent() { return *m_done; }
  unsigned exitCode() const { return m_exitCode; }
  bool isCurrentThread() const;
  bool started() const { return m_started; }

  // Joins a thread that has run; never dispatches events.
  ~WorkerThread();

 private:
  explicit WorkerThread(std::function<unsigned()> proc);
  void run();

  std::function<unsigned()> m_proc;
  std::shared_ptr<Event> m_done;
  std::thread m_thread;
  bool m_started = false;
  unsigned m_exitCode = 0;

  friend WorkerThread* WaitForThreadPumping(WorkerThread*);
  friend WorkerThread* WaitAndDeleteThread(WorkerThread*);
};

// Waits for the thread to end while dispatching the calling thread's events, then deletes it.
// Null in, null out at once. Always returns null. Never call it from the worker itself.
WorkerThread* WaitAndDeleteThread(WorkerThread* thread);
// The same for an auto-delete thread: waits while dispatching, deletes nothing, returns null.
// A thread that has already ended (and deleted itself) returns at once.
WorkerThread* WaitForThreadPumping(WorkerThread* thread);
// Lets the time pass while dispatching the calling thread's events; 0 dispatches what is queued.
void SleepPumping(unsigned ms);

// Waits for the event while dispatching the calling thread's events (ms = -1: no time-out).
// True when signalled; an auto-reset event is consumed. Without an application object it is a
// plain wait.
bool waitPumping(Event& event, int ms);

// High-resolution steady counter in nanoseconds, and a 32-bit millisecond tick count that wraps.
int64_t steadyTicksNs();
uint32_t tickCountMs();

}  // namespace kiv

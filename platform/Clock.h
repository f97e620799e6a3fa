#pragma once
// The time source of pacing, pauses and throttles. Code that waits takes a Clock& so that tests
// can drive time with a ManualClock; everything else uses the steady clock.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace kiv {

class Clock {
 public:
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<std::chrono::steady_clock, duration>;

  virtual ~Clock() = default;
  virtual time_point now() const = 0;

  // Blocks the calling thread until now() reaches `deadline` (time_point::max(): never) or
  // `cancelled()` holds. `cancelled` is checked first and again after every wake(). True when the
  // deadline was reached. No busy loop: the thread sleeps in between.
  virtual bool waitUntil(time_point deadline, const std::function<bool()>& cancelled) = 0;
  // Makes every thread waiting on this clock check its cancel condition now. A flag set before
  // the call is always seen.
  virtual void wake() = 0;

  bool waitFor(duration d, const std::function<bool()>& cancelled) { return waitUntil(now() + d, cancelled); }
};

// std::chrono::steady_clock; one object serves the whole program.
class SteadyClock final : public Clock {
 public:
  static SteadyClock& instance();
  time_point now() const override;
  bool waitUntil(time_point deadline, const std::function<bool()>& cancelled) override;
  void wake() override;

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
};

// Stands still until a test advances it; waiters are released when their deadline is passed.
class ManualClock final : public Clock {
 public:
  time_point now() const override;
  bool waitUntil(time_point deadline, const std::function<bool()>& cancelled) override;
  void wake() override;

  void advance(duration d);
  void set(time_point t);
  // Threads blocked on a deadline still ahead (or on no deadline at all): the state in which a
  // test may advance the clock and know what it releases.
  int blockedWaiters() const;
  // Waits (real time, at most `timeout`) until `count` threads are blocked; true when they are.
  bool waitForBlockedWaiters(int count, std::chrono::milliseconds timeout) const;
  // The earliest deadline ahead of now among the blocked waiters, or time_point::max().
  time_point nextDeadline() const;
  // Whether a thread is blocked on exactly this deadline.
  bool hasWaiterUntil(time_point deadline) const;

 private:
  int countBlocked() const;  // with m_mutex held

  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  mutable std::condition_variable m_blockedCv;  // a waiter has blocked
  time_point m_now{};
  std::vector<time_point> m_deadlines;  // one per waiting thread
};

}  // namespace kiv

/*
 * Implements waiting that ends at a deadline or on a cancel condition, once on real steady time
 * and once on a time that moves only when told to. In both clocks a waiter sleeps on a condition
 * variable and tests its condition under the clock's mutex. The manual clock also lists its
 * waiters' deadlines, so another thread can learn that they are blocked before it moves the time.
 */
#include "platform/Clock.h"

#include <algorithm>

namespace kiv {

SteadyClock& SteadyClock::instance() {
  static SteadyClock clock;
  return clock;
}

Clock::time_point SteadyClock::now() const {
  return std::chrono::time_point_cast<duration>(std::chrono::steady_clock::now());
}

// `cancelled` runs with m_mutex held, so it must not call wake() on this clock, which would lock
// the same mutex again.
bool SteadyClock::waitUntil(time_point deadline, const std::function<bool()>& cancelled) {
  std::unique_lock lock(m_mutex);
  // Without a deadline only a cancel ends the wait, hence false.
  if (deadline == time_point::max()) {
    m_cv.wait(lock, [&] { return cancelled(); });
    return false;
  }
  // Waits on the steady clock itself (not the wall clock), so a clock change never shifts a pause.
  return !m_cv.wait_until(lock, deadline, [&] { return cancelled(); });
}

void SteadyClock::wake() {
  // Taking the mutex orders the caller's flag before a waiter's check: no wake-up is lost.
  { std::lock_guard lock(m_mutex); }
  m_cv.notify_all();
}

Clock::time_point ManualClock::now() const {
  std::lock_guard lock(m_mutex);
  return m_now;
}

bool ManualClock::waitUntil(time_point deadline, const std::function<bool()>& cancelled) {
  std::unique_lock lock(m_mutex);
  // The mutex is held from here until m_cv.wait releases it, so a thread that sees this entry and
  // then advances the time finds the waiter already asleep.
  m_deadlines.push_back(deadline);
  m_blockedCv.notify_all();
  m_cv.wait(lock, [&] { return m_now >= deadline || cancelled(); });
  // Removes one entry only; another thread may wait for the same deadline.
  m_deadlines.erase(std::find(m_deadlines.begin(), m_deadlines.end(), deadline));
  return m_now >= deadline;
}

void ManualClock::wake() {
  { std::lock_guard lock(m_mutex); }
  m_cv.notify_all();
}

void ManualClock::advance(duration d) {
  {
    std::lock_guard lock(m_mutex);
    m_now += d;
  }
  m_cv.notify_all();
}

void ManualClock::set(time_point t) {
  {
    std::lock_guard lock(m_mutex);
    m_now = t;
  }
  m_cv.notify_all();
}

int ManualClock::blockedWaiters() const {
  std::lock_guard lock(m_mutex);
  return countBlocked();
}

int ManualClock::countBlocked() const {
  // With now at 10 and deadlines 10, 15 and max, the count is 2: the waiter for 10 is already
  // released, though its entry may still be listed.
  return int(std::count_if(m_deadlines.begin(), m_deadlines.end(), [&](time_point d) { return d > m_now; }));
}

bool ManualClock::waitForBlockedWaiters(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  return m_blockedCv.wait_for(lock, timeout, [&] { return countBlocked() >= count; });
}

bool ManualClock::hasWaiterUntil(time_point deadline) const {
  std::lock_guard lock(m_mutex);
  return deadline > m_now && std::find(m_deadlines.begin(), m_deadlines.end(), deadline) != m_deadlines.end();
}

Clock::time_point ManualClock::nextDeadline() const {
  std::lock_guard lock(m_mutex);
  time_point next = time_point::max();
  for (time_point d : m_deadlines)
    if (d > m_now) next = std::min(next, d);
  return next;
}

}  // namespace kiv

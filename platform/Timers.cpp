/*
 * Gives a host object numbered timers, each a QTimer that calls OnTimer() with its id. They fire
 * from the event loop of the thread that made them.
 */
#include "platform/Timers.h"

#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace kiv {

namespace {
namespace timers {
thread_local TimerTick t_tick;
}  // namespace timers
}  // namespace

TimerHost::TimerHost() = default;
TimerHost::~TimerHost() = default;

unsigned TimerHost::SetTimer(unsigned id, unsigned ms) {
  auto& timer = m_timers[id];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id] {
      // The previous tick is restored afterwards, so a handler that serves events and lets another
      // timer fire still finds its own tick in current().
      const TimerTick previous = std::exchange(timers::t_tick, TimerTick{this, id});
      OnTimer(id);
      timers::t_tick = previous;
    });
  }
  // Also restarts a running timer with the new interval; 0 becomes 10 ms.
  timer->start(ms == 0 ? 10 : static_cast<int>(std::min<unsigned>(ms, std::numeric_limits<int>::max())));
  return id;
}

bool TimerHost::KillTimer(unsigned id) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return false;
  // A timer may be killed from its own handler: let the QTimer go after the handler has returned.
  it->second->stop();
  it->second.release()->deleteLater();
  // Erased before the listener is told, so hasTimer() is already false there.
  m_timers.erase(it);
  if (auto* listener = dynamic_cast<TimerStopListener*>(this)) listener->OnTimerStopped(*this, id);
  return true;
}

TimerTick TimerHost::current() { return timers::t_tick; }

bool TimerHost::hasTimer(unsigned id) const { return m_timers.count(id) != 0; }

int TimerHost::timerInterval(unsigned id) const {
  auto it = m_timers.find(id);
  return it == m_timers.end() ? -1 : it->second->interval();
}

void TimerHost::killAllTimers() {
  while (!m_timers.empty()) KillTimer(m_timers.begin()->first);
}

}  // namespace kiv

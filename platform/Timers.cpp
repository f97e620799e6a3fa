#include "platform/Timers.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace kiv {

TimerHost::TimerHost() = default;
TimerHost::~TimerHost() = default;

unsigned TimerHost::SetTimer(unsigned id, unsigned ms) {
  auto& timer = m_timers[id];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id] { OnTimer(id); });
  }
  timer->start(ms == 0 ? 10 : static_cast<int>(std::min<unsigned>(ms, std::numeric_limits<int>::max())));
  return id;
}

bool TimerHost::KillTimer(unsigned id) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return false;
  // A timer may be killed from its own handler: let the QTimer go after the handler has returned.
  it->second->stop();
  it->second.release()->deleteLater();
  m_timers.erase(it);
  return true;
}

bool TimerHost::hasTimer(unsigned id) const { return m_timers.count(id) != 0; }

int TimerHost::timerInterval(unsigned id) const {
  auto it = m_timers.find(id);
  return it == m_timers.end() ? -1 : it->second->interval();
}

void TimerHost::killAllTimers() {
  while (!m_timers.empty()) KillTimer(m_timers.begin()->first);
}

}  // namespace kiv

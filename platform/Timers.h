#pragma once
// Numbered timers of a window: SetTimer(id, period) starts or restarts timer `id`, and every
// period OnTimer(id) runs on the window's thread. A period of 0 runs at 10 ms; one past the
// largest (a negative interval passed unsigned) runs at the largest, about 24.8 days.
#include <map>
#include <memory>

class QTimer;

namespace kiv {

class TimerHost;

// The timer whose OnTimer runs on this thread now (host null: none).
struct TimerTick {
  const TimerHost* host = nullptr;
  unsigned id = 0;
  bool operator==(const TimerTick&) const = default;
};

// A window with numbered timers that is also one of these hears of each running timer KillTimer stops.
class TimerStopListener {
 public:
  virtual void OnTimerStopped(const TimerHost& host, unsigned id) = 0;

 protected:
  ~TimerStopListener() = default;
};

class TimerHost {
 public:
  TimerHost();
  virtual ~TimerHost();
  TimerHost(const TimerHost&) = delete;
  TimerHost& operator=(const TimerHost&) = delete;

  unsigned SetTimer(unsigned id, unsigned ms);
  bool KillTimer(unsigned id);
  bool hasTimer(unsigned id) const;
  // The period timer `id` runs at (ms), or -1 when it does not run.
  int timerInterval(unsigned id) const;
  void killAllTimers();
  // The tick being handled on the calling thread.
  static TimerTick current();

  virtual void OnTimer(unsigned id) = 0;

 private:
  std::map<unsigned, std::unique_ptr<QTimer>> m_timers;
};

}  // namespace kiv

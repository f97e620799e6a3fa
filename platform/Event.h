#pragma once
// Auto- and manual-reset events on Linux eventfds. The fd can be handed to C code (the device
// library signals it with write(fd, uint64 1)) and polled with other fds.
#include <initializer_list>

namespace kiv {

class Event {
 public:
  // manualReset: stays signalled until reset(); otherwise a successful wait consumes the signal.
  Event(bool manualReset, bool initial);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void set();
  void reset();
  // ms = -1 waits forever, 0 only tests. True when signalled.
  bool wait(int ms);
  // True when signalled now; never consumes.
  bool isSet() const;
  bool manualReset() const { return m_manual; }
  int fd() const { return m_fd; }

  // Consumes the signal of an auto-reset event that poll() reported readable; false when another
  // waiter took it first. A manual-reset event is only checked.
  bool tryTake();

 private:
  int m_fd = -1;
  bool m_manual = false;
};

// Index of the first signalled event, or -1 on time-out (ms = -1: no time-out). Consumes the
// signal of the auto-reset event it returns.
int waitForAny(std::initializer_list<Event*> events, int ms);

// Waits at most ms for a signal on a foreign eventfd (one the device library writes) or on wake;
// true when the eventfd was signalled, whose count it then consumes.
bool waitForSignalFd(int fd, const Event& wake, int ms);

}  // namespace kiv

/*
 * Keeps each signal in an eventfd counter: above zero the fd is readable, and a read takes it back
 * to zero. Waits poll for readability first and then claim the event with tryTake, which reads the
 * counter of auto-reset events only. Two waiters can see the same signal, so one that loses the
 * read polls again for the rest of its time.
 */
#include "platform/Event.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace kiv {
namespace {

using WaitClock = std::chrono::steady_clock;

// Time left of a wait that started at `start`, in poll() terms (-1 = forever).
int remainingMs(int ms, WaitClock::time_point start) {
  if (ms < 0) return -1;
  auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(WaitClock::now() - start).count();
  // A 500 ms wait with 180 ms spent has 320 left; after 700 ms it has 0, which makes poll() only
  // test.
  return spent >= ms ? 0 : static_cast<int>(ms - spent);
}

}  // namespace

Event::Event(bool manualReset, bool initial) : m_manual(manualReset) {
  // Non-blocking, so a read of a zero counter fails at once; reset() and a lost tryTake() rely on
  // this.
  m_fd = eventfd(initial ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Event::~Event() {
  if (m_fd >= 0) close(m_fd);
}

void Event::set() {
  uint64_t one = 1;
  while (write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void Event::reset() {
  uint64_t v;
  while (read(m_fd, &v, sizeof v) < 0 && errno == EINTR) {
  }
}

bool Event::isSet() const {
  pollfd p{m_fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

bool Event::tryTake() {
  if (m_manual) return isSet();
  uint64_t v;
  for (;;) {
    if (read(m_fd, &v, sizeof v) == sizeof v) return true;
    if (errno != EINTR) return false;
  }
}

bool Event::wait(int ms) {
  return waitForAny({this}, ms) == 0;
}

int waitForAny(std::initializer_list<Event*> events, int ms) {
  std::vector<pollfd> fds;
  fds.reserve(events.size());
  for (Event* e : events) fds.push_back(pollfd{e->fd(), POLLIN, 0});
  const auto start = WaitClock::now();
  for (;;) {
    for (auto& p : fds) p.revents = 0;
    int n = poll(fds.data(), fds.size(), remainingMs(ms, start));
    if (n < 0 && errno != EINTR) return -1;
    if (n > 0) {
      int i = 0;
      for (Event* e : events) {
        // List order decides when several are signalled; the later ones keep their signal.
        if ((fds[i].revents & POLLIN) && e->tryTake()) return i;
        ++i;
      }
    }
    if (n == 0 && ms >= 0 && remainingMs(ms, start) == 0) return -1;
  }
}

bool waitForSignalFd(int fd, const Event& wake, int ms) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake.fd(), POLLIN, 0}};
  // wake only ends the wait: its signal is left unread, and when both are ready the eventfd wins.
  if (poll(fds, 2, ms) <= 0 || !(fds[0].revents & POLLIN)) return false;
  uint64_t count = 0;
  (void)!read(fd, &count, sizeof count);
  return true;
}

}  // namespace kiv

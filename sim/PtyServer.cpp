#include "sim/PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sim {

bool ptyClientSpeed(int fd, unsigned* in, unsigned* out);  // PtySpeed.cpp

namespace {
namespace pty_server {

using Steady = std::chrono::steady_clock;
}  // namespace pty_server
}

PtyServer::PtyServer(std::shared_ptr<Bus> bus) : bus_(std::move(bus)) {}

PtyServer::~PtyServer() {
  stop();
  for (int fd : {master_, slave_, wake_})
    if (fd >= 0) ::close(fd);
}

bool PtyServer::open(std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return fail("posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail("grantpt");
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname");
  path_ = name;
  // Our own handle on the far end keeps the master from hanging up while no client has it open,
  // and puts the terminal in raw mode so nothing is echoed back to us.
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return fail("open terminal");
  termios t{};
  if (::tcgetattr(slave_, &t) != 0) return fail("tcgetattr");
  ::cfmakeraw(&t);
  if (::tcsetattr(slave_, TCSANOW, &t) != 0) return fail("tcsetattr");
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) return fail("eventfd");
  return true;
}

// The pty shows the speed its client set (not the data bits or parity: the driver keeps neither).
// A terminal whose speed cannot be read is taken as right.
bool PtyServer::clientAtBusSpeed() const {
  unsigned in = 0, out = 0;
  if (!ptyClientSpeed(master_, &in, &out)) return true;
  const unsigned baud = unsigned(bus_->line.baud);
  return out == baud && (in == 0 || in == baud);
}

bool PtyServer::waitUntil(pty_server::Steady::time_point until) {
  using namespace pty_server;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - Steady::now()).count();
    if (left <= 0) return true;
    timespec ts{time_t(left / 1000000000), long(left % 1000000000)};
    pollfd w{wake_, POLLIN, 0};
    if (::ppoll(&w, 1, &ts, nullptr) > 0) return false;
  }
}

void PtyServer::writeAll(const uint8_t* p, size_t n) {
  size_t off = 0;
  while (off < n) {
    ssize_t w = ::write(master_, p + off, n - off);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    off += size_t(w);
  }
}

bool PtyServer::stream(const Bus::Reply& reply, pty_server::Steady::time_point start) {
  using namespace pty_server;
  auto at = [&](size_t i) { return start + std::chrono::duration_cast<Steady::duration>(reply.byteAt(i)); };
  for (size_t sent = 0; sent < reply.bytes.size();) {
    if (!waitUntil(at(sent))) return false;
    // Every byte due by now in one write: a late wake-up sends what it missed at once.
    const auto now = Steady::now();
    size_t due = sent + 1;
    while (due < reply.bytes.size() && at(due) <= now) ++due;
    writeAll(reply.bytes.data() + sent, due - sent);
    sent = due;
  }
  return true;
}

void PtyServer::run() {
  using namespace pty_server;
  // Replies are timed to the microsecond; the default timer slack (50 us) would blur that.
  ::prctl(PR_SET_TIMERSLACK, 1000UL);
  RequestFramer framer;
  std::vector<uint8_t> frame;
  uint8_t buf[512];
  Steady::time_point frameStart;  // when the first byte of the request in the framer came
  while (!stop_) {
    // A partial request that stays silent for 3.5 characters (at least 5 ms) is dropped; while a
    // module uploads, wake often enough to send its frames on time.
    int silenceMs = std::max(5, int(bus_->line.charSeconds() * 3500 + 1));
    bool uploading = false;
    for (auto* m : bus_->modules()) uploading |= m->uploadEnabled();
    int timeout = !framer.empty() ? silenceMs : uploading ? 2 : 200;
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
    int n = ::poll(fds, 2, timeout);
    if (n < 0 && errno != EINTR) break;
    if (fds[1].revents) break;
    bool silence = n == 0 && !framer.empty();
    if (fds[0].revents & POLLIN) {
      if (framer.empty()) frameStart = Steady::now();
      ssize_t r = ::read(master_, buf, sizeof buf);
      if (r > 0 && clientAtBusSpeed()) framer.feed(buf, size_t(r));
    }
    if (silence || (fds[0].revents & POLLIN)) {
      while (framer.next(frame) || (silence && framer.takeRest(frame))) {
        Bus::Reply reply = bus_->handle(frame.data(), frame.size());
        if (reply.bytes.empty()) continue;
        if (!stream(reply, frameStart)) return;
        frameStart = Steady::now();  // a request still in the framer came after this reply
      }
    }
    for (auto& f : bus_->dueUploads()) writeAll(f.data(), f.size());
  }
}

void PtyServer::start() {
  thread_ = std::thread([this] { run(); });
}

void PtyServer::stop() {
  stop_ = true;
  if (wake_ >= 0) {
    uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
}

}  // namespace sim

// The line over a real serial device (or a pseudo-terminal), through termios.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "devicelib/Line.h"

namespace qmr {

bool setBaudOther(int fd, int baud);

double LineSettings::charSeconds() const {
  double stop = stopBitsIndex == 0 ? 1.0 : stopBitsIndex == 1 ? 1.5 : 2.0;
  double bits = 1 + dataBits + (parityIndex ? 1 : 0) + stop;
  return bits / (baud > 0 ? baud : 9600);
}

namespace {

speed_t standardSpeed(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    default: return 0;
  }
}

// The far end of a pseudo-terminal (Unix 98 slaves have majors 136..143).
bool isPseudoTerminal(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

class TtyLine : public Line {
 public:
  TtyLine(int fd, bool exclusive) : fd_(fd), exclusive_(exclusive) {}
  ~TtyLine() override {
    if (exclusive_) ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
  }

  Error configure(const LineSettings& s) override {
    if (s.dataBits < 5 || s.dataBits > 8 || s.parityIndex < 0 || s.parityIndex > 2 ||
        s.stopBitsIndex < 0 || s.stopBitsIndex > 2 || s.flowIndex < 0 || s.flowIndex > 3)
      return Error::BadArgument;
    // A UART makes 1.5 stop bits only from 5 data bits (and then no 2); Linux has no DSR/DTR flow.
    if (s.stopBitsIndex == 1 && s.dataBits != 5) return Error::BadSettings;
    if (s.stopBitsIndex == 2 && s.dataBits == 5) return Error::BadSettings;
    if (s.flowIndex == 3) return Error::BadSettings;
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return Error::BadSettings;
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= s.dataBits == 5 ? CS5 : s.dataBits == 6 ? CS6 : s.dataBits == 7 ? CS7 : CS8;
    if (s.parityIndex) t.c_cflag |= PARENB | (s.parityIndex == 2 ? PARODD : 0);
    if (s.stopBitsIndex) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    if (s.parityIndex) t.c_iflag |= INPCK;
    if (s.flowIndex == 1) t.c_iflag |= IXON | IXOFF;
    if (s.flowIndex == 2) t.c_cflag |= CRTSCTS;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t sp = standardSpeed(s.baud);
    if (sp) {
      ::cfsetispeed(&t, sp);
      ::cfsetospeed(&t, sp);
      // A rate of its own left an input speed of its own in the terminal (BOTHER there): the input
      // takes the output's speed again.
      t.c_cflag &= ~CIBAUD;
    }
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) return Error::BadSettings;
    if (!sp && !setBaudOther(fd_, s.baud)) return Error::BadSettings;
    ::tcflush(fd_, TCIOFLUSH);
    return Error::None;
  }

  void flushInput() override { ::tcflush(fd_, TCIFLUSH); }

  Error write(const uint8_t* p, size_t n) override {
    size_t off = 0;
    while (off < n) {
      ssize_t w = ::write(fd_, p + off, n - off);
      if (w > 0) {
        off += size_t(w);
        continue;
      }
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && errno == EAGAIN) {
        pollfd pf{fd_, POLLOUT, 0};
        if (::poll(&pf, 1, 1000) <= 0) return Error::WriteFailed;
        continue;
      }
      return Error::WriteFailed;
    }
    ::tcdrain(fd_);
    return Error::None;
  }

  int read(uint8_t* p, size_t n, int timeoutMs) override {
    pollfd pf{fd_, POLLIN, 0};
    for (;;) {
      int r = ::poll(&pf, 1, timeoutMs < 0 ? 0 : timeoutMs);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return -1;
      if (r == 0) return 0;
      if (pf.revents & (POLLERR | POLLNVAL)) return -1;
      ssize_t got = ::read(fd_, p, n);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got < 0) return -1;
      if (got == 0 && (pf.revents & POLLHUP)) return -1;
      return int(got);
    }
  }

  bool timed() const override { return true; }

 private:
  int fd_;
  bool exclusive_;
};

}  // namespace

std::unique_ptr<Line> openTtyLine(const std::string& path, Error* error) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = (errno == EACCES || errno == EPERM) ? Error::NoPermission
             : errno == EBUSY                   ? Error::PortInUse
             : (errno == ENOENT || errno == ENODEV || errno == ENXIO) ? Error::NoSuchPort
                                                                      : Error::OpenFailed;
    return nullptr;
  }
  termios t{};
  if (!::isatty(fd) || ::tcgetattr(fd, &t) != 0) {
    ::close(fd);
    *error = Error::OpenFailed;
    return nullptr;
  }
  // Another program holding the port (a lock of its own or exclusive mode) makes it in use.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    *error = Error::PortInUse;
    return nullptr;
  }
  // A serial device ends its exclusive mode with its last handle, however the program ended. A
  // pseudo-terminal keeps it for as long as its serving program holds the other end: a program
  // killed there would leave the port barred to the next, so the lock above alone keeps it.
  const bool exclusive = !isPseudoTerminal(fd);
  if (exclusive) ::ioctl(fd, TIOCEXCL);
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  ::tcsetattr(fd, TCSANOW, &t);
  *error = Error::None;
  return std::make_unique<TtyLine>(fd, exclusive);
}

}  // namespace qmr

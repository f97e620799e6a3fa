#include "devicelib/AutoUpload.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "devicelib/Core.h"
#include "protocol/Crc.h"
#include "devicelib/CallerWait.h"
#include "devicelib/Port.h"
#include "devicelib/PortMap.h"
#include "devicelib/QMR8642K_32.h"

namespace qmr {

AutoUpload::AutoUpload(Port& port, int address, int silenceMs, int frameBytes, int controlReg)
    : port_(port), address_(address), silenceMs_(silenceMs), frameBytes_(frameBytes), controlReg_(controlReg) {
  eventFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  {
    std::lock_guard lock(port_.exchangeMutex);
    port_.uploadSink = this;
  }
  thread_ = std::thread([this] { run(); });
}

AutoUpload::~AutoUpload() {
  stop();
  if (eventFd_ >= 0) ::close(eventFd_);
}

void AutoUpload::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  active_ = false;
  std::lock_guard lock(port_.exchangeMutex);
  if (port_.uploadSink == this) port_.uploadSink = nullptr;
}

void AutoUpload::feed(const uint8_t* p, size_t n) {
  std::lock_guard lock(mutex_);
  inbox_.insert(inbox_.end(), p, p + n);
}

void AutoUpload::feedFrame(const std::vector<uint8_t>& frame) {
  if (frameBytes_ > 0 && (frame.size() < 3 || frame[2] != frameBytes_)) return;
  keep(frame);
}

void AutoUpload::keep(std::vector<uint8_t> f) {
  {
    std::lock_guard lock(mutex_);
    if (frames_.size() >= kMaxWaiting) frames_.pop_front();
    frames_.push_back(std::move(f));
  }
  ++kept_;
  uint64_t one = 1;
  (void)!::write(eventFd_, &one, sizeof one);
}

bool AutoUpload::take(std::vector<uint8_t>& frame, int* pending, int* active) {
  std::lock_guard lock(mutex_);
  bool got = !frames_.empty();
  if (got) {
    frame = std::move(frames_.front());
    frames_.pop_front();
  }
  if (pending) *pending = int(frames_.size());
  if (active) *active = active_ ? 1 : 0;
  return got;
}

// Takes complete frames of our module from the front of buf: address, function, byte count, data,
// CRC. Anything else is dropped byte by byte until a frame lines up again.
void AutoUpload::scan(std::vector<uint8_t>& buf) {
  for (;;) {
    if (buf.size() < 5) return;
    size_t len = 5 + size_t(buf[2]);
    if (buf[0] != address_ || (buf[1] & 0x80) || buf[2] == 0) {
      buf.erase(buf.begin());
      continue;
    }
    if (buf.size() < len) return;
    if (!crcOk(buf.data(), len) || (frameBytes_ > 0 && buf[2] != frameBytes_)) {
      buf.erase(buf.begin());
      continue;
    }
    std::vector<uint8_t> f(buf.begin(), buf.begin() + long(len));
    buf.erase(buf.begin(), buf.begin() + long(len));
    port_.packets.record(1, f.data(), f.size());
    keep(std::move(f));
  }
}

void AutoUpload::run() {
  using Clock = std::chrono::steady_clock;
  auto lastFrame = Clock::now();
  std::vector<uint8_t> buf;
  uint8_t chunk[512];
  uint64_t seen = 0;
  while (!stop_) {
    int r;
    {
      // Short slices, so requests of other threads get the line between them.
      std::lock_guard lock(port_.exchangeMutex);
      r = port_.readSome(chunk, sizeof chunk, 5);
      if (r > 0) port_.noteLineActivity();
    }
    if (r < 0) break;
    // Let a request waiting for the line go first; the terminal buffers what comes meanwhile.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    bool fed = false;
    {
      std::lock_guard lock(mutex_);
      fed = !inbox_.empty();
      buf.insert(buf.end(), inbox_.begin(), inbox_.end());
      inbox_.clear();
    }
    if (r > 0) buf.insert(buf.end(), chunk, chunk + r);
    if (r > 0 || fed) {
      scan(buf);
      if (buf.size() > 4096) buf.clear();
    } else {
      buf.clear();  // silence ends any partial frame
    }
    if (kept_ != seen) {
      seen = kept_;
      lastFrame = Clock::now();
    }
    if (Clock::now() - lastFrame > std::chrono::milliseconds(silenceMs_)) break;
  }
  active_ = false;
  uint64_t one = 1;  // wakes a reader so it sees the end
  (void)!::write(eventFd_, &one, sizeof one);
}

bool stopAutoUpload(Port& port, bool tellModule) {
  std::lock_guard lock(port.uploadMutex);
  if (!port.upload) return true;
  AutoUpload& u = *port.upload;
  bool told = true;
  if (tellModule && u.controlReg() >= 0) {
    // Told while the reader runs: frames that come before the reply still go to it.
    std::vector<uint8_t> req{uint8_t(u.address()), 6, uint8_t(u.controlReg() >> 8), uint8_t(u.controlReg() & 0xFF), 0, 0},
        rep;
    underLock(port, [&] {
      Error e = port.exchange(req, rep);
      if (e == Error::None && !(rep.size() == req.size() && std::equal(req.begin(), req.end(), rep.begin())))
        e = Error::Garbled;  // a write's reply echoes it
      port.setError(e);
      told = e == Error::None;
    });
    // Not taken while the module still sends: the reader goes on, the caller may try again.
    if (!told && u.receiving()) return false;
  }
  std::unique_ptr<AutoUpload> gone = std::move(port.upload);
  gone->stop();
  return told;
}

}  // namespace qmr

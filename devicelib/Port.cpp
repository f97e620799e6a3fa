#include "devicelib/Port.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "devicelib/AutoUpload.h"
#include "protocol/Crc.h"

namespace qmr {

namespace {
int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Whole milliseconds from now to a time on nowNs's clock, rounded up; 0 once it has passed.
int msUntil(int64_t ns) { return int(std::max<int64_t>(0, (ns - nowNs() + 999999) / 1000000)); }
}  // namespace

Port::Port(int c, std::unique_ptr<Line> line) : com(c), packets(c), line_(std::move(line)) {}

Port::~Port() = default;

void Port::setError(Error e) {
  lastError_ = e;
  static const bool log = std::getenv("QMR8642K_LOG") != nullptr;
  if (log && e != Error::None) std::fprintf(stderr, "QMR8642K COM%d: %s\n", com, errorText(e));
}

Error Port::configure(const LineSettings& s, int timeoutMs) {
  Error e = line_->configure(s);
  if (e != Error::None) return e;
  settings_ = s;
  timeoutMs_ = timeoutMs;
  return Error::None;
}

void Port::setGap(bool on, int gapMs) {
  gapOn_ = on && gapMs > 0;
  gapMs_ = std::clamp(gapMs, 0, 10000);
}

int Port::interCharMs() const {
  // An unpaced simulated line hands over each reply whole: once it is read, nothing more belongs to it.
  if (!line_->timed()) return 0;
  // Serial drivers and USB adapters deliver in bursts; a strict 1.5 characters would cut replies.
  return std::max(20, int(std::ceil(settings_.charSeconds() * 4000)));
}

void Port::noteLineActivity() { lastActivityNs_ = nowNs(); }

void Port::waitSilence() {
  int64_t wait = 0;
  if (line_->timed()) {
    // 3.5 characters of silence; above 19200 bps a fixed 1.75 ms.
    wait = settings_.baud > 19200 ? 1750000 : int64_t(settings_.charSeconds() * 3.5e9);
  }
  if (gapOn_) wait = std::max<int64_t>(wait, int64_t(gapMs_) * 1000000);
  if (!wait || !lastActivityNs_) return;
  int64_t until = lastActivityNs_ + wait;
  timespec ts{time_t(until / 1000000000), long(until % 1000000000)};
  while (nowNs() < until && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

Error Port::send(const uint8_t* frame, size_t n) {
  waitSilence();
  if (uploadSink) {
    // Input waiting now may be an uploading module's frame: hand it over rather than drop it.
    uint8_t chunk[256];
    size_t taken = 0;
    for (int r; taken < 4096 && (r = line_->read(chunk, sizeof chunk, 0)) > 0; taken += size_t(r))
      uploadSink->feed(chunk, size_t(r));
  }
  line_->flushInput();
  packets.record(0, frame, n);
  Error e = line_->write(frame, n);
  noteLineActivity();
  return e;
}

namespace {
// Length of a reply frame from what has come so far; 0 = not known yet, SIZE_MAX = unknown code.
size_t replyLength(const std::vector<uint8_t>& b) {
  if (b.size() < 2) return 0;
  uint8_t fc = b[1];
  if (fc & 0x80) return 5;
  if (fc >= 1 && fc <= 4) return b.size() < 3 ? 0 : 5 + size_t(b[2]);
  if (fc == 5 || fc == 6 || fc == 15 || fc == 16) return 8;
  return SIZE_MAX;
}
}  // namespace

// The wait for a reply's next byte: the inter-character time, up to the end of the reply's time.
int Port::nextByteMs(int64_t endByNs) const { return std::min(interCharMs(), msUntil(endByNs)); }

int64_t Port::frameWireNs() const { return int64_t(std::ceil(settings_.charSeconds() * double(kMaxFrame) * 1e9)); }

// Waits for the first byte until firstByNs, then reads until the frame's end, silence, or more bytes
// than a frame may have; never past the wire time of the longest frame after firstByNs.
Error Port::readFrame(std::vector<uint8_t>& buf, int64_t firstByNs) {
  buf.clear();
  const int64_t endByNs = firstByNs + frameWireNs();
  uint8_t chunk[kMaxFrame + 1];
  for (;;) {
    size_t need = replyLength(buf);
    size_t want;
    if (need == 0) want = (buf.size() < 2 ? 2 : 3) - buf.size();
    else if (buf.size() >= need) return Error::None;
    else want = std::min(sizeof chunk, (need == SIZE_MAX ? kMaxFrame + 1 : need) - buf.size());
    const int r = line_->read(chunk, want, buf.empty() ? msUntil(firstByNs) : nextByteMs(endByNs));
    if (r < 0) return Error::LineError;
    if (r > 0) buf.insert(buf.end(), chunk, chunk + r);
    // More than the longest frame, or still coming when a frame would have ended: no frame at all.
    if (buf.size() > kMaxFrame || (r > 0 && nowNs() >= endByNs && buf.size() < need)) return Error::Overlong;
    if (r > 0) continue;
    if (buf.empty()) return Error::Timeout;
    return need == SIZE_MAX ? Error::None : Error::ShortReply;
  }
}

Error Port::receive(std::vector<uint8_t>& out, size_t cap, int timeoutMs, size_t* total) {
  std::vector<uint8_t> buf;
  Error result = readFrame(buf, nowNs() + int64_t(timeoutMs) * 1000000);
  noteLineActivity();
  packets.record(1, buf.data(), buf.size());
  if (total) *total = buf.size();
  out.assign(buf.begin(), buf.begin() + long(std::min(cap, buf.size())));
  if (result == Error::None && buf.size() > cap) result = Error::ReplyTooLong;
  return result;
}

Error Port::receiveRaw(std::vector<uint8_t>& out, size_t cap, int timeoutMs) {
  out.clear();
  uint8_t chunk[256];
  Error result = Error::None;
  const int64_t firstByNs = nowNs() + int64_t(timeoutMs) * 1000000, endByNs = firstByNs + frameWireNs();
  while (out.size() < cap) {
    int r = line_->read(chunk, std::min(sizeof chunk, cap - out.size()),
                        out.empty() ? msUntil(firstByNs) : nextByteMs(endByNs));
    if (r < 0) {
      result = Error::LineError;
      break;
    }
    if (r == 0) {
      if (out.empty()) result = Error::Timeout;
      break;
    }
    out.insert(out.end(), chunk, chunk + r);
  }
  noteLineActivity();
  packets.record(1, out.data(), out.size());
  return result;
}

Error Port::exchange(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
  std::vector<uint8_t> frame = request;
  appendCrc(frame);
  Error e = send(frame.data(), frame.size());
  if (e != Error::None) return e;
  if (request[0] == 0) return Error::None;  // broadcast: nobody answers
  // The time-out counts from the request: frames that are not its reply do not lengthen it.
  const int64_t firstByNs = nowNs() + int64_t(timeoutMs_) * 1000000;
  Error foreign = Error::None;
  std::vector<uint8_t> got;
  for (;;) {
    if (nowNs() >= firstByNs + frameWireNs()) return foreign != Error::None ? foreign : Error::Timeout;
    e = readFrame(got, firstByNs);
    noteLineActivity();
    packets.record(1, got.data(), got.size());
    if (e == Error::Timeout && foreign != Error::None) return foreign;
    if (e != Error::None) return e;
    if (!crcOk(got.data(), got.size())) return Error::BadCrc;
    if (got[0] == request[0] && (got[1] & 0x7F) == request[1]) break;
    // A frame the uploading module sent of its own before our reply: it belongs to the upload.
    if (uploadSink && got[0] == uploadSink->address()) {
      uploadSink->feedFrame(got);
      continue;
    }
    // A whole frame of another address or function: a late reply to a request given up on. The
    // reply to this one may still follow.
    foreign = got[0] != request[0] ? Error::WrongAddress : Error::WrongFunction;
  }
  if (got[1] & 0x80) return Error::Exception;
  reply.assign(got.begin(), got.end() - 2);
  return Error::None;
}

}  // namespace qmr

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

int64_t Port::silenceNs() const {
  int64_t wait = 0;
  if (line_->timed()) {
    // 3.5 characters of silence; above 19200 bps a fixed 1.75 ms.
    wait = settings_.baud > 19200 ? 1750000 : int64_t(settings_.charSeconds() * 3.5e9);
  }
  if (gapOn_) wait = std::max<int64_t>(wait, int64_t(gapMs_) * 1000000);
  return wait;
}

void Port::waitSilence() {
  const int64_t wait = silenceNs();
  if (!wait || !lastActivityNs_) return;
  int64_t until = lastActivityNs_ + wait;
  timespec ts{time_t(until / 1000000000), long(until % 1000000000)};
  while (nowNs() < until && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// After a read that failed on bytes that came, the rest of a cut or broken reply may still be on its
// way: the line is read until it has been quiet for the inter-character time (for at most a frame's
// wire time), so that none of it meets the next request. What comes is recorded; an uploading
// module's bytes go to its reader.
void Port::drainStale() {
  if (!stale_) return;
  stale_ = false;
  const int64_t quietNs = int64_t(interCharMs()) * 1000000, endByNs = nowNs() + frameWireNs();
  std::vector<uint8_t> late;
  uint8_t chunk[256];
  for (;;) {
    const int r = line_->read(chunk, sizeof chunk, msUntil(std::min(lastActivityNs_ + quietNs, endByNs)));
    if (r <= 0) break;
    if (uploadSink) uploadSink->feed(chunk, size_t(r));
    else late.insert(late.end(), chunk, chunk + r);
    noteLineActivity();
    if (nowNs() >= endByNs) break;
  }
  if (!late.empty()) packets.record(1, late.data(), late.size());
}

Error Port::send(const uint8_t* frame, size_t n) {
  drainStale();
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
// Length of a frame from its first bytes; 0 = not known yet, SIZE_MAX = a code whose frames have no
// length to count.
size_t frameLength(const uint8_t* b, size_t n) {
  if (n < 2) return 0;
  uint8_t fc = b[1];
  if (fc & 0x80) return 5;
  if (fc >= 1 && fc <= 4) return n < 3 ? 0 : 5 + size_t(b[2]);
  if (fc == 5 || fc == 6 || fc == 15 || fc == 16) return 8;
  return SIZE_MAX;
}

bool startsReply(const uint8_t* b, size_t n, const std::vector<uint8_t>& request) {
  return n >= 2 && b[0] == request[0] && (b[1] & 0x7F) == request[1];
}

// Where the reply to the request starts inside bytes that form no frame (the late rest of a reply
// given up on, with this reply right behind it): the first whole reply with a good CRC, else the
// first start of one whose rest is still to come (*partial); 0 when there is none.
size_t replyInside(const std::vector<uint8_t>& b, const std::vector<uint8_t>& request, bool* partial) {
  size_t rest = 0;
  for (size_t i = 1; i + 1 < b.size(); ++i) {
    if (!startsReply(&b[i], b.size() - i, request)) continue;
    const size_t len = frameLength(&b[i], b.size() - i);
    if (len == SIZE_MAX) continue;
    if (len != 0 && i + len <= b.size()) {
      if (crcOk(&b[i], len)) {
        *partial = false;
        return i;
      }
    } else if (!rest) {
      rest = i;
    }
  }
  *partial = rest != 0;
  return rest;
}
}  // namespace

// The wait for a reply's next byte: the inter-character time, up to the end of the reply's time.
int Port::nextByteMs(int64_t endByNs) const { return std::min(interCharMs(), msUntil(endByNs)); }

int64_t Port::frameWireNs() const { return int64_t(std::ceil(settings_.charSeconds() * double(kMaxFrame) * 1e9)); }

// Waits for the first byte until firstByNs, then reads onto buf until the frame's end, or more bytes
// than a frame may have; never past the wire time of the longest frame after firstByNs. A frame whose
// length its first bytes give is waited for to its last byte; only one without (an unknown code, or
// with a request given, bytes that are not its reply) ends at a gap. Bytes not the reply may be
// followed at once by the reply: twice a frame's bytes are taken before they are too many.
Error Port::readFrame(std::vector<uint8_t>& buf, int64_t firstByNs, const std::vector<uint8_t>* request) {
  const int64_t endByNs = firstByNs + frameWireNs();
  uint8_t chunk[kMaxFrame + 1];
  for (;;) {
    const bool notReply = request && !buf.empty() && !(uploadSink && buf[0] == uploadSink->address()) &&
                          (buf[0] != (*request)[0] || (buf.size() >= 2 && (buf[1] & 0x7F) != (*request)[1]));
    const size_t need = notReply ? SIZE_MAX : frameLength(buf.data(), buf.size());
    const size_t most = notReply ? 2 * kMaxFrame : kMaxFrame;
    size_t want;
    if (need == 0) want = (buf.size() < 2 ? 2 : 3) - buf.size();
    else if (buf.size() >= need) return Error::None;
    else want = std::min(sizeof chunk, (need == SIZE_MAX ? most + 1 : need) - buf.size());
    const int waitMs = buf.empty() ? msUntil(firstByNs) : need == SIZE_MAX ? nextByteMs(endByNs) : msUntil(endByNs);
    const int r = line_->read(chunk, want, waitMs);
    if (r < 0) return Error::LineError;
    if (r > 0) buf.insert(buf.end(), chunk, chunk + r);
    // More than the longest frame, or still coming when a frame would have ended: no frame at all.
    if (buf.size() > most || (r > 0 && nowNs() >= endByNs && buf.size() < need)) return Error::Overlong;
    if (r > 0) continue;
    if (buf.empty()) return Error::Timeout;
    return need == SIZE_MAX ? Error::None : Error::ShortReply;
  }
}

Error Port::receive(std::vector<uint8_t>& out, size_t cap, int timeoutMs, size_t* total) {
  std::vector<uint8_t> buf;
  Error result = readFrame(buf, nowNs() + int64_t(timeoutMs) * 1000000, nullptr);
  noteLineActivity();
  stale_ = result != Error::None && !buf.empty();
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
  stale_ = result != Error::None && !out.empty();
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
    got.clear();
    e = readFrame(got, firstByNs, &request);
    noteLineActivity();
    stale_ = stale_ || !got.empty();
    if (e == Error::None && !startsReply(got.data(), got.size(), request) && !crcOk(got.data(), got.size())) {
      bool partial = false;
      if (const size_t at = replyInside(got, request, &partial)) {
        packets.record(1, got.data(), at);
        got.erase(got.begin(), got.begin() + long(at));
        const size_t len = frameLength(got.data(), got.size());
        if (partial) {
          e = readFrame(got, firstByNs, &request);
          noteLineActivity();
        } else if (got.size() > len) {
          packets.record(1, got.data() + len, got.size() - len);
          got.resize(len);
        }
      }
    }
    packets.record(1, got.data(), got.size());
    if (e == Error::Timeout && foreign != Error::None) return foreign;
    if (e != Error::None) return e;
    const bool whole = crcOk(got.data(), got.size());
    if (startsReply(got.data(), got.size(), request)) {
      if (!whole) return Error::BadCrc;
      break;
    }
    // A frame the uploading module sent of its own before our reply: it belongs to the upload.
    if (whole && uploadSink && got[0] == uploadSink->address()) {
      uploadSink->feedFrame(got);
      continue;
    }
    // A whole frame of another address or function (a late reply to a request given up on), or bytes
    // that form no frame: the reply to this one may still follow.
    foreign = !whole ? Error::BadCrc : got[0] != request[0] ? Error::WrongAddress : Error::WrongFunction;
  }
  stale_ = false;  // the reply came whole
  if (got[1] & 0x80) return Error::Exception;
  reply.assign(got.begin(), got.end() - 2);
  return Error::None;
}

}  // namespace qmr

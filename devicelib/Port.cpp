#include "devicelib/Port.h"

#include <time.h>
#include <unistd.h>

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

// A request as it goes on the line: with its CRC.
std::vector<uint8_t> framed(const std::vector<uint8_t>& request) {
  std::vector<uint8_t> frame = request;
  appendCrc(frame);
  return frame;
}
}  // namespace

namespace {
namespace port_errors {
struct OwnError {
  const Port* port = nullptr;
  uint64_t serial = 0;  // the port's open, so that a later port at the same address is not taken for it
  Error error = Error::None;
};
thread_local OwnError own;
std::atomic<uint64_t> serials{0};
}  // namespace port_errors
}  // namespace

Port::Port(int c, std::unique_ptr<Line> line, std::shared_ptr<LineState> state)
    : com(c), exchangeMutex(state->mutex), packets(c), line_(std::move(line)), state_(std::move(state)),
      step_(state_->step), serial_(++port_errors::serials) {}

Port::~Port() = default;

Error Port::lastError() const {
  const auto& o = port_errors::own;
  return o.port == this && o.serial == serial_ ? o.error : lastError_.load();
}

void Port::adoptError(Error e) { port_errors::own = {this, serial_, e}; }

void Port::setError(Error e) {
  port_errors::own = {this, serial_, e};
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

// The silence between two frames: 3.5 characters; above 19200 bps a fixed 1.75 ms.
int64_t Port::frameSilenceNs() const {
  return settings_.baud > 19200 ? 1750000 : int64_t(settings_.charSeconds() * 3.5e9);
}

int64_t Port::silenceNs() const {
  int64_t wait = line_->timed() ? frameSilenceNs() : 0;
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
  std::vector<uint8_t> late;
  readUntilQuiet(late, nowNs() + frameWireNs(), SIZE_MAX);
  putAside(late);
}

// Reads onto buf until the line has been quiet for the inter-character time since its last byte,
// until endByNs, or until buf holds more than `most` bytes.
void Port::readUntilQuiet(std::vector<uint8_t>& buf, int64_t endByNs, size_t most) {
  const int64_t quietNs = int64_t(interCharMs()) * 1000000;
  uint8_t chunk[256];
  while (buf.size() <= most) {
    const int r = line_->read(chunk, sizeof chunk, msUntil(std::min(lastActivityNs_ + quietNs, endByNs)));
    if (r <= 0) break;
    buf.insert(buf.end(), chunk, chunk + r);
    noteLineActivity();
    if (nowNs() >= endByNs) break;
  }
}

// A module cut off in the middle of its reply may go on with it: the line is held for the rest up
// to the hold's end, so that no request is sent over it.
void Port::holdForCutRest() {
  const int64_t holdNs = step_.cutHoldUntil();
  if (!step_.cutPending(nowNs()) || nowNs() >= holdNs) return;
  std::vector<uint8_t> got;
  uint8_t chunk[256];
  while (got.size() <= 2 * kMaxFrame) {
    const int r = line_->read(chunk, sizeof chunk, msUntil(holdNs));
    if (r < 0) break;
    if (r > 0) {
      got.insert(got.end(), chunk, chunk + r);
      noteLineActivity();
      if (const size_t n = step_.takeRest(got)) {
        packets.record(1, got.data(), n);
        got.erase(got.begin(), got.begin() + long(n));
        break;
      }
    }
    if (nowNs() >= holdNs) break;
  }
  putAside(got);
}

// Bytes that answer no request of this call: an uploading module's frames go to its reader, anything
// else to the packet list, so that the monitor shows what the line carried; the step judges what
// their frames prove.
void Port::putAside(const std::vector<uint8_t>& bytes, int awaited) {
  if (bytes.empty()) return;
  step_.passedOver(bytes, nowNs(), uploading(), awaited);
  if (uploadSink) uploadSink->feed(bytes.data(), bytes.size());
  else packets.record(1, bytes.data(), bytes.size());
}

LineStep::Upload Port::uploading() const {
  return uploadSink ? LineStep::Upload{uploadSink->address(), uploadSink->frameBytes()} : LineStep::Upload{};
}

Error Port::send(const uint8_t* frame, size_t n, bool check) {
  holdForCutRest();
  drainStale();
  waitSilence();
  // Input waiting now (a reply given up on, junk) answers no request of this call: an uploading
  // module's frames go to its reader, anything else to the packet list, so that the monitor shows
  // what the line carried before it is dropped.
  std::vector<uint8_t> waiting;
  uint8_t chunk[256];
  for (int r; waiting.size() < 4096 && (r = line_->read(chunk, sizeof chunk, 0)) > 0;)
    waiting.insert(waiting.end(), chunk, chunk + r);
  putAside(waiting);
  line_->flushInput();
  packets.record(check ? 2 : 0, frame, n);
  sentNs_ = nowNs();
  Error e = line_->write(frame, n);
  noteLineActivity();
  return e;
}

Error Port::sendRaw(const uint8_t* frame, size_t n) {
  const Error e = send(frame, n);
  rawAwaited_ = -1;
  if (e == Error::None && n >= 4 && frame[0] != 0 && crcOk(frame, n)) {
    step_.sent(LineStep::shapeOf(frame, n - 2), LineStep::Kind::Raw, sentNs_);
    rawAwaited_ = frame[0];
  }
  return e;
}

namespace {
bool startsReply(const uint8_t* b, size_t n, const std::vector<uint8_t>& request) {
  return n >= 2 && b[0] == request[0] && (b[1] & 0x7F) == request[1];
}

bool isWholeReply(const std::vector<uint8_t>& b, const std::vector<uint8_t>& request) {
  return startsReply(b.data(), b.size(), request) && crcOk(b.data(), b.size()) &&
         LineStep::fits(request, b.data(), b.size());
}

constexpr size_t kNone = SIZE_MAX;

// Where the reply to the request starts inside bytes that are not one frame (junk, the late rest of
// a reply given up on, other modules' frames, with this reply behind them): the first whole reply
// with a good CRC, else the first start of one whose rest is still to come (*partial); kNone when
// there is none.
size_t replyInside(const std::vector<uint8_t>& b, const std::vector<uint8_t>& request, bool* partial) {
  size_t rest = kNone;
  for (size_t i = 0; i + 1 < b.size(); ++i) {
    if (!startsReply(&b[i], b.size() - i, request)) continue;
    const size_t len = frameLength(&b[i], b.size() - i);
    if (len == SIZE_MAX) continue;
    if (len != 0 && i + len <= b.size()) {
      if (crcOk(&b[i], len) && LineStep::fits(request, &b[i], len)) {
        *partial = false;
        return i;
      }
    } else if (rest == kNone) {
      rest = i;
    }
  }
  *partial = rest != kNone;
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
  step_.passedOver(buf, nowNs(), uploading(), rawAwaited_);
  rawAwaited_ = -1;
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
  step_.passedOver(out, nowNs(), uploading(), rawAwaited_);
  return result;
}

// Reads what comes for the request until its reply, or what stands in its place, has come: the rest
// of a cut reply in front of it is taken apart, junk and other modules' frames are passed over,
// an uploading module's frames go to its reader.
Error Port::readReply(const std::vector<uint8_t>& request, Reading& r) {
  // The time-out counts from the request: frames that are not its reply do not lengthen it.
  r.firstByNs = nowNs() + int64_t(timeoutMs_) * 1000000;
  Error foreign = Error::None, e = Error::Timeout;
  std::vector<uint8_t>& got = r.got;
  for (;;) {
    const int64_t endByNs = r.firstByNs + frameWireNs();
    if (nowNs() >= endByNs) return foreign != Error::None ? foreign : Error::Timeout;
    got.clear();
    e = readFrame(got, r.firstByNs, &request);
    noteLineActivity();
    if (got.empty()) return e == Error::Timeout && foreign != Error::None ? foreign : e;
    stale_ = true;
    if (e == Error::LineError || e == Error::Overlong) {
      packets.record(1, got.data(), got.size());
      return e;
    }
    // The rest of a cut reply comes first: a call it held up has its whole time-out from its end.
    if (step_.cutPending(nowNs())) {
      if (const size_t n = step_.takeRest(got)) {
        packets.record(1, got.data(), n);
        got.erase(got.begin(), got.begin() + long(n));
        r.firstByNs = std::max(r.firstByNs, nowNs() + int64_t(timeoutMs_) * 1000000);
        e = Error::None;
        if (got.empty()) continue;
      }
    }
    // An uploading module's frame of its upload's shape is its upload's, whatever was asked.
    if (e == Error::None && isWholeReply(got, request) && uploading().owns(got.data(), got.size())) {
      uploadSink->feedFrame(got);
      continue;
    }
    if (e != Error::None || !isWholeReply(got, request)) {
      // Not one whole reply: junk with this module's address and function may have the reply right
      // behind it, so the burst is read to its end first, then the reply looked for in it.
      if (e == Error::None && startsReply(got.data(), got.size(), request)) readUntilQuiet(got, endByNs, 2 * kMaxFrame);
      bool partial = false;
      const size_t at = replyInside(got, request, &partial);
      if (at == kNone) {
        packets.record(1, got.data(), got.size());
        const bool whole = crcOk(got.data(), got.size());
        if (startsReply(got.data(), got.size(), request) && !whole) {
          r.answered = true;
          return Error::BadCrc;
        }
        // A frame the uploading module sent of its own before our reply: it belongs to the upload.
        if (whole && uploadSink && got[0] == uploadSink->address()) {
          uploadSink->feedFrame(got);
          continue;
        }
        // A whole frame of another address or function, or one of this module that does not fit
        // the request (a late reply to a request given up on), or bytes that form no frame: the
        // reply to this one may still follow.
        step_.passedOver(got, nowNs(), uploading());
        foreign = !whole                   ? Error::BadCrc
                  : got[0] != request[0]   ? Error::WrongAddress
                  : got[1] != request[1]   ? Error::WrongFunction
                                           : Error::Garbled;
        continue;
      }
      if (at > 0) {
        packets.record(1, got.data(), at);
        step_.passedOver(std::vector<uint8_t>(got.begin(), got.begin() + long(at)), nowNs(), uploading());
        got.erase(got.begin(), got.begin() + long(at));
      }
      e = Error::None;
      if (partial) {
        e = readFrame(got, r.firstByNs, &request);
        noteLineActivity();
      }
    }
    // got begins with the reply; bytes behind it in the same burst are recorded after it.
    r.answered = true;
    r.wholeAtNs = nowNs();
    const size_t len = frameLength(got.data(), got.size());
    if (e == Error::None && len < got.size()) {
      r.behind.assign(got.begin() + long(len), got.end());
      got.resize(len);
    }
    packets.record(1, got.data(), got.size());
    if (e == Error::None && !crcOk(got.data(), got.size())) e = Error::BadCrc;
    return e;
  }
}

Error Port::ask(const std::vector<uint8_t>& request, LineStep::Kind kind, Reading& r) {
  const std::vector<uint8_t> frame = framed(request);
  Error e = send(frame.data(), frame.size(), kind == LineStep::Kind::Check);
  if (e != Error::None) return e;
  step_.sent(LineStep::shapeOf(request), kind, sentNs_);
  e = readReply(request, r);
  if (e != Error::None) {
    // A damaged or cut reply is still the module's answer to it; the start of a cut one is kept to
    // tell its rest from the next reply.
    if (r.answered) step_.seen(r.got.data(), r.got.size(), nowNs(), true);
    if (e == Error::ShortReply && r.answered) {
      const int64_t timeoutNs = int64_t(timeoutMs_) * 1000000;
      step_.cutReply(r.got, nowNs() + timeoutNs, nowNs() + timeoutNs + kCutForgetNs);
    }
    return e;
  }
  const LineStep::Proof proof = step_.seen(r.got.data(), r.got.size(), r.wholeAtNs, true);
  putAside(r.behind);
  if (proof != LineStep::Proof::Newest) return Error::OutOfStep;
  stale_ = false;  // the reply came whole
  return r.got[1] & 0x80 ? Error::Exception : Error::None;
}

// Out of step, step checks go first, at most kChecksACall of them (a second when the first's reply
// left only checks before a request that collides with them); then the request, once.
Error Port::exchange(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
  const LineStep::Shape shape = LineStep::shapeOf(request);
  if (request[0] == 0) {  // broadcast: nobody answers
    const std::vector<uint8_t> frame = framed(request);
    return send(frame.data(), frame.size());
  }
  // A request the line does not send is recorded as held back (the packet monitor leaves it out).
  auto heldBack = [&](Error e) {
    const std::vector<uint8_t> frame = framed(request);
    packets.record(3, frame.data(), frame.size());
    noteLate();
    return e;
  };
  for (int checks = 0; !step_.inStep(shape); ++checks) {
    const std::vector<uint8_t> check = checks < kChecksACall ? step_.check(shape.address) : std::vector<uint8_t>{};
    if (check.empty()) return heldBack(Error::OutOfStep);
    Reading r;
    const Error e = ask(check, LineStep::Kind::Check, r);
    // Any reply proves a check; one that can answer an earlier check too leaves the loop to look again.
    if (e != Error::None && e != Error::Exception && e != Error::OutOfStep) return heldBack(e);
    noteLate();
  }
  Reading r;
  const Error e = ask(request, LineStep::kindOf(shape), r);
  noteLate();
  if (e != Error::None) return e;
  reply.assign(r.got.begin(), r.got.end() - 2);
  return Error::None;
}

// Late replies the step noted go to the port's owner, which an armed event tells.
void Port::noteLate() {
  if (!step_.lateWaiting()) return;  // the usual case: no lock taken
  LineStep::LateReply late;
  bool any = false;
  std::lock_guard lock(lateMutex_);
  while (step_.takeLate(&late)) {
    if (late_.size() >= LineStep::kNoticesKept) late_.pop_front();
    late_.push_back(late);
    any = true;
  }
  if (any && lateEventFd_ >= 0) {
    const uint64_t one = 1;
    (void)!::write(lateEventFd_, &one, sizeof one);
  }
}

void Port::armLate(int eventFd) {
  std::lock_guard lock(lateMutex_);
  lateEventFd_ = eventFd;
}

bool Port::takeLate(LineStep::LateReply* out) {
  std::lock_guard lock(lateMutex_);
  if (late_.empty()) return false;
  *out = late_.front();
  late_.pop_front();
  return true;
}

}  // namespace qmr

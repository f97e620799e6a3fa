#include "devicelib/LineStep.h"

#include <algorithm>
#include <cmath>

#include "protocol/Crc.h"

namespace qmr {

size_t frameLength(const uint8_t* b, size_t n) {
  if (n < 2) return 0;
  const uint8_t fc = b[1];
  if (fc & 0x80) return 5;
  if (fc >= 1 && fc <= 4) return n < 3 ? 0 : 5 + size_t(b[2]);
  if (fc == 5 || fc == 6 || fc == 15 || fc == 16) return 8;
  return SIZE_MAX;
}

bool LineStep::fits(const std::vector<uint8_t>& request, const uint8_t* frame, size_t len) {
  if (len < 2 || (frame[1] & 0x80) || request.size() < 6) return true;
  const unsigned quantity = unsigned(request[4]) << 8 | request[5];
  switch (request[1]) {
    case 1:
    case 2: return len >= 3 && frame[2] == (quantity + 7) / 8;
    case 3:
    case 4: return len >= 3 && frame[2] == 2 * quantity;
    case 5:
    case 6:
    case 15:
    case 16: return len >= 6 && std::equal(request.begin() + 2, request.begin() + 6, frame + 2);
    default: return true;
  }
}

LineStep::Module& LineStep::module(uint8_t address) {
  for (Module& m : modules_)
    if (m.address == address) return m;
  modules_.push_back(Module{address});
  return modules_.back();
}

const LineStep::Debt* LineStep::debt(uint8_t address, uint8_t function, int64_t nowNs) const {
  for (const Debt& d : owed_)
    if (d.address == address && d.function == function && nowNs < d.untilNs) return &d;
  return nullptr;
}

// A debt keeps the newest request the module left unanswered and the oldest one of its run.
void LineStep::owe(uint8_t address, uint8_t function, int64_t sinceNs, int64_t untilNs) {
  for (Debt& d : owed_) {
    if (d.address != address || d.function != function) continue;
    if (sinceNs >= d.untilNs) d.firstNs = sinceNs;
    d.sinceNs = sinceNs;
    d.untilNs = untilNs;
    return;
  }
  owed_.push_back({address, function, sinceNs, sinceNs, untilNs});
}

void LineStep::settle(uint8_t address, uint8_t function) {
  owed_.erase(std::remove_if(owed_.begin(), owed_.end(),
                             [&](const Debt& d) { return d.address == address && d.function == function; }),
              owed_.end());
}

// A module answers its requests in turn: one that answered in time owes nothing sent before.
void LineStep::settleAll(uint8_t address) {
  owed_.erase(std::remove_if(owed_.begin(), owed_.end(), [&](const Debt& d) { return d.address == address; }),
              owed_.end());
}

void LineStep::noteLate(uint8_t address, int64_t afterNs) {
  Module& m = module(address);
  if (m.lateRun) return;
  m.lateRun = true;
  if (notices_.size() >= kNoticesKept) notices_.pop_front();
  notices_.push_back({address, int(std::max<int64_t>(0, afterNs) / 1000000)});
}

bool LineStep::takeLate(LateReply* out) {
  if (notices_.empty()) return false;
  *out = notices_.front();
  notices_.pop_front();
  return true;
}

LineStep::Before LineStep::before(uint8_t address, uint8_t function, int64_t nowNs) const {
  Before b;
  b.address = address;
  b.function = function;
  if (const Debt* d = debt(address, function, nowNs)) {
    b.owes = true;
    b.owedSinceNs = d->sinceNs;
    b.owedFirstNs = d->firstNs;
  }
  b.hadCut = cutPending(nowNs);
  return b;
}

// The request's and the reply's bytes on the wire.
int64_t LineStep::wireNs(const Seen& s) { return int64_t(double(s.requestLen + s.replyLen) * s.charNs); }

// A reply's last byte cannot come before the request's bytes and its own have crossed the line. The
// allowance takes a UART's baud error (a few per cent) and the clock's resolution.
bool LineStep::tooEarly(const Seen& s) {
  const double wire = double(wireNs(s));
  return s.wholeAtNs < s.sentNs + int64_t(wire - wire / 16 - 250000.0);
}

// A clean reply of a module that owed nothing: the time it took to answer, and whether it kept the
// wire's time. The usual answer time is the longest of its last eight.
void LineStep::learn(Module& m, const Seen& s, int64_t answerNs) {
  if (s.timed && tooEarly(s)) {
    wire_ = false;
    wireRun_ = 0;
  } else if (s.timed && !wire_ && ++wireRun_ >= kWireAgain) {
    wire_ = true;
  }
  m.recent[m.recentCount++ % 8] = std::max<int64_t>(0, answerNs);
  m.usualNs = *std::max_element(m.recent, m.recent + std::min(m.recentCount, 8));
}

LineStep::Judgement LineStep::judge(const Before& b, const Seen& s, bool asked) {
  Module& m = module(b.address);
  const int64_t answerNs = s.wholeAtNs - s.sentNs - wireNs(s);
  if (s.secondBehind) {
    // Two replies in one burst: one of them is late.
    noteLate(b.address, b.owes ? s.wholeAtNs - b.owedSinceNs : answerNs);
    settle(b.address, b.function);
    return {Verdict::OutOfStep};
  }
  if (!b.owes) {
    if (b.hadCut && s.before) return {Verdict::OutOfStep};
    if (!b.hadCut && !s.before && !s.behind) {
      learn(m, s, answerNs);
      settleAll(b.address);
    }
    m.earlyAlone = 0;
    m.lateRun = false;
    return {Verdict::Take};
  }
  // The module owes a reply of this function.
  bool early = s.timed && wire_ && tooEarly(s);
  if (!early || s.behind) {
    m.earlyAlone = 0;
  } else if (++m.earlyAlone >= 2) {
    m.earlyAlone = 0;
    wire_ = false;
    wireRun_ = 0;
    early = false;
  }
  const bool late = m.usualNs >= 0 && answerNs > 2 * m.usualNs + kClearNs;
  if (s.before || early || late) {
    // It answered the owed request; this one's reply may still come.
    noteLate(b.address, s.wholeAtNs - b.owedSinceNs);
    settle(b.address, b.function);
    owe(b.address, b.function, s.sentNs, s.timeoutEndNs + kLateBoundNs);
    return {asked ? Verdict::OutOfStep : Verdict::AskAgain};
  }
  // Inside its usual time: this request's, unless the module's next frame comes as late after this
  // request as this one came after the owed one. A module that answered in time before is watched
  // from its last missed request (its late replies, if it turned late, come one a request); one never
  // seen in time from the first of the run, since any of them may be the one that came.
  const int64_t lateness = s.wholeAtNs - (m.usualNs >= 0 ? b.owedSinceNs : b.owedFirstNs);
  const int64_t until = s.sentNs + lateness + lateness / 16 + kWatchSlackNs;
  return {Verdict::Watch, std::max(s.timeoutEndNs, until)};
}

LineStep::Verdict LineStep::watched(const Before& b, const Seen& s, bool second, int64_t secondAtNs) {
  if (second) {
    // A module with a usual answer time answered this request in it: the second frame is the late
    // one. Else the first was, as late as every reply of it.
    const bool firstInTime = module(b.address).usualNs >= 0;
    noteLate(b.address, (firstInTime ? secondAtNs : s.wholeAtNs) - b.owedSinceNs);
    owe(b.address, b.function, s.sentNs, s.timeoutEndNs + kLateBoundNs);
    return Verdict::OutOfStep;
  }
  settleAll(b.address);
  return Verdict::Take;
}

void LineStep::failed(const Before& b, const Seen& s, bool answered, std::vector<uint8_t> cut, int timeoutMs,
                      int64_t nowNs) {
  const int64_t timeoutNs = int64_t(timeoutMs) * 1000000;
  if (!cut.empty()) {
    cut_ = std::move(cut);
    cutHoldNs_ = nowNs + timeoutNs;
    cutForgetNs_ = nowNs + timeoutNs + kLateBoundNs;
  }
  if (!answered) owe(b.address, b.function, s.sentNs, s.sentNs + timeoutNs + kLateBoundNs);
}

void LineStep::passedOver(const std::vector<uint8_t>& bytes, int64_t atNs, int except) {
  for (size_t i = 0; i + 4 < bytes.size(); ++i) {
    const size_t len = frameLength(&bytes[i], bytes.size() - i);
    if (len == 0 || len == SIZE_MAX || i + len > bytes.size() || !crcOk(&bytes[i], len)) continue;
    const uint8_t address = bytes[i], function = bytes[i + 1] & 0x7F;
    const Debt* d = address == except ? nullptr : debt(address, function, atNs);
    if (d) {
      noteLate(address, atNs - d->sinceNs);
      settle(address, function);
    }
    i += len - 1;
  }
}

size_t LineStep::takeRest(const std::vector<uint8_t>& b) {
  if (cut_.empty() || b.empty()) return 0;
  std::vector<uint8_t> whole = cut_;
  whole.insert(whole.end(), b.begin(), b.begin() + long(std::min<size_t>(b.size(), 256)));
  const size_t len = frameLength(whole.data(), whole.size());
  if (len == 0 || len == SIZE_MAX || len <= cut_.size() || len > whole.size() || !crcOk(whole.data(), len)) return 0;
  const size_t n = len - cut_.size();
  cut_.clear();
  return n;
}

}  // namespace qmr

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

void LineStep::owe(uint8_t address, uint8_t function, int64_t untilNs) {
  settle(address);
  owed_.push_back({address, function, untilNs});
}

int64_t LineStep::owedUntil(uint8_t address, uint8_t function, int64_t nowNs) const {
  for (const Debt& d : owed_)
    if (d.address == address && d.function == function && nowNs < d.untilNs) return d.untilNs;
  return 0;
}

void LineStep::settle(uint8_t address) {
  owed_.erase(std::remove_if(owed_.begin(), owed_.end(), [&](const Debt& d) { return d.address == address; }),
              owed_.end());
}

void LineStep::cut(std::vector<uint8_t> start, int64_t holdUntilNs, int64_t forgetAtNs) {
  cut_ = std::move(start);
  cutHoldNs_ = holdUntilNs;
  cutForgetNs_ = forgetAtNs;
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

// A reply's last byte cannot come before the request's bytes and its own have crossed the line. The
// allowance takes a UART's baud error (a few per cent) and the clock's resolution.
int64_t LineStep::earliestWholeNs(int64_t sentNs, size_t requestLen, size_t replyLen, double charNs) {
  const double wire = double(requestLen + replyLen) * charNs;
  return sentNs + int64_t(wire - wire / 16 - 250000.0);
}

bool LineStep::tooEarly(int64_t wholeAtNs, int64_t sentNs, size_t requestLen, size_t replyLen, double charNs) const {
  return wire_ && wholeAtNs < earliestWholeNs(sentNs, requestLen, replyLen, charNs);
}

void LineStep::learn(int64_t wholeAtNs, int64_t sentNs, size_t requestLen, size_t replyLen, double charNs) {
  if (wholeAtNs < earliestWholeNs(sentNs, requestLen, replyLen, charNs)) wire_ = false;
}

void LineStep::earlyAlone(uint8_t address) {
  if (lastEarlyAlone_ == address) wire_ = false;
  lastEarlyAlone_ = address;
}

void LineStep::endedOtherwise(uint8_t address) {
  if (lastEarlyAlone_ == address) lastEarlyAlone_ = -1;
}

}  // namespace qmr

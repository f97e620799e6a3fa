// Where the line stands between exchanges. Plain RTU frames carry no transaction number, so a frame
// is known for this request's reply only by what the line carried before it and by when it came:
// - A reply cut short leaves its start: its rest may still come. Before the next request the line is
//   held for it up to one time-out (a module in the middle of a reply is not talked over); while it is
//   awaited, its rest is told apart from the reply that follows, and a call it held up gets its own
//   whole time-out from the rest's end.
// - A request left unanswered leaves its module owing a reply until a bound after its time-out, also
//   across exchanges with other modules. While a module owes, a reply of it that is whole before this
//   request's reply could have crossed the line is not this request's; and a reply taken is watched
//   behind, to the end of the owed reply's bound (at least to the time-out's end), for a second reply
//   of the module. A silent module never answers, so it never pays for the watch.
// - A clean exchange with a module ends what it owes; a failure does not by itself keep it owing: only
//   a request that got nothing of its module does.
// - Timing proves a frame early only on a line with a wire: a peer that answers faster than the wire
//   (a pseudo-terminal, an unpaced simulator) shows it in a clean exchange, and from then on the line's
//   timing proves nothing. So does a module whose reply is proven early with nothing of it behind, at
//   two exchanges in a row: on a wire that is a late reply and a dropped request each time, which a
//   module cannot do twice without a missed reply between; a fast peer whose first clean replies came
//   slowly (a loaded machine) does it at every exchange, and would otherwise never be read again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qmr {

// Length of an RTU reply from its first bytes: 0 = not known yet, SIZE_MAX = a function code whose
// frames have no length to count.
size_t frameLength(const uint8_t* b, size_t n);

class LineStep {
 public:
  // How long after its time-out a module's reply can still come; past it a debt is forgotten.
  static constexpr int64_t kLateBoundNs = 1000000000;

  // ---- what a module owes
  void owe(uint8_t address, uint8_t function, int64_t untilNs);
  // The end of the bound of the reply `address` owes for `function`, 0 when it owes none (or its
  // bound has passed).
  int64_t owedUntil(uint8_t address, uint8_t function, int64_t nowNs) const;
  void settle(uint8_t address);

  // ---- a cut reply's start and its rest
  void cut(std::vector<uint8_t> start, int64_t holdUntilNs, int64_t forgetAtNs);
  bool cutPending(int64_t nowNs) const { return !cut_.empty() && nowNs < cutForgetNs_; }
  const std::vector<uint8_t>& cutStart() const { return cut_; }
  int64_t cutHoldUntil() const { return cutHoldNs_; }
  // How many of b's first bytes end the cut reply with a good CRC (0: they do not); a match ends it.
  size_t takeRest(const std::vector<uint8_t>& b);

  // ---- the wire
  // Whether a reply of replyLen bytes, whole at wholeAtNs, to a request of requestLen bytes that began
  // to leave at sentNs, came too early to answer it, on a line whose characters take charNs.
  bool tooEarly(int64_t wholeAtNs, int64_t sentNs, size_t requestLen, size_t replyLen, double charNs) const;
  // A clean reply: if it was whole sooner than the wire allows, the line has no wire.
  void learn(int64_t wholeAtNs, int64_t sentNs, size_t requestLen, size_t replyLen, double charNs);
  bool wire() const { return wire_; }
  // An exchange of `address` whose reply was proven early with nothing of the module behind it
  // (alone), or that ended otherwise; the second alone in a row tells the line has no wire.
  void earlyAlone(uint8_t address);
  void endedOtherwise(uint8_t address);

 private:
  struct Debt {
    uint8_t address;
    uint8_t function;
    int64_t untilNs;
  };
  static int64_t earliestWholeNs(int64_t sentNs, size_t requestLen, size_t replyLen, double charNs);
  std::vector<Debt> owed_;
  std::vector<uint8_t> cut_;
  int64_t cutHoldNs_ = 0, cutForgetNs_ = 0;
  bool wire_ = true;
  int lastEarlyAlone_ = -1;  // the module whose last exchange was early and alone
};

}  // namespace qmr

// Where the line stands between exchanges, and the rules that judge what came for a request. Plain
// RTU frames carry no transaction number, so a frame is known for this request's reply only by its
// shape, by what the line carried before it and by when it came. Port carries out what these rules
// decide; no rule lives there.
// - A reply cut short leaves its start: its rest may still come. Before the next request the line is
//   held for it up to one time-out; while it is awaited, its rest is told apart from the reply that
//   follows, and a call it held up gets its own whole time-out from the rest's end.
// - A request left unanswered leaves its module owing a reply for that function until kLateBoundNs
//   after its time-out, also across exchanges with other modules. A reply taken while its module
//   owes is the owed one when it is whole sooner than this request's reply could have crossed the
//   wire, or later than the module's usual answer time by a clear margin: the request is asked once
//   more. Inside the usual time it may be this request's: the line is then watched for as long as
//   the reply's lateness would be as the owed one (its arrival less the owed request's start); a
//   second frame of the module in that time fails the call, and only a watch that covered it settles
//   the debt. A module answers in turn: a reply taken in time (after a watch, or clean for a function
//   it did not owe) settles every debt of the module, so a pass over several functions after a miss
//   waits out one watch, not one a function.
// - A reply whose count or echo does not fit the request (a late reply to another read or write of
//   the module) is never this request's.
// - Timing proves a frame early only on a wire: a clean reply faster than the wire (a pseudo-terminal,
//   an unpaced simulator) shows the line has none, until kWireAgain clean replies in a row keep the
//   wire's time; so does a reply proven early with nothing of its module behind twice in a row (on a
//   wire a module cannot do that twice without a missed reply between), which is then judged again
//   without the wire.
// - Every late reply the line sees is noted once per run of them (a module that answers in time
//   again ends its run), for the port's owner to report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace qmr {

// Length of an RTU reply from its first bytes: 0 = not known yet, SIZE_MAX = a function code whose
// frames have no length to count.
size_t frameLength(const uint8_t* b, size_t n);

class LineStep {
 public:
  // How long after its time-out a module's reply can still come; past it a debt is forgotten. A
  // module busy with a slow step (a settings store, a calibration) answers within a few seconds.
  static constexpr int64_t kLateBoundNs = 5000000000;
  // How much later than its usual answer time a reply must come to be known late.
  static constexpr int64_t kClearNs = 50000000;
  // How much longer than the lateness a watch lasts (beside a sixteenth of it): the module's jitter
  // and a busy machine's.
  static constexpr int64_t kWatchSlackNs = 30000000;
  static constexpr int kWireAgain = 8;
  static constexpr size_t kNoticesKept = 64;

  // Whether a whole frame that starts with the request's address and function fits the request:
  // an exception, the count a read asked for, the echo of a write.
  static bool fits(const std::vector<uint8_t>& request, const uint8_t* frame, size_t len);

  // ---- one exchange
  // What the line owes this request's module, taken before the request goes out.
  struct Before {
    uint8_t address = 0, function = 0;
    bool owes = false;         // the module owes a reply of this function
    int64_t owedSinceNs = 0;   // when the newest request it left unanswered began to leave
    int64_t owedFirstNs = 0;   // and the first of that run
    bool hadCut = false;       // a cut reply's rest was awaited
  };
  Before before(uint8_t address, uint8_t function, int64_t nowNs) const;

  // What came for it: a whole reply, and what the step judges by.
  struct Seen {
    int64_t sentNs = 0;       // the request began to leave
    int64_t timeoutEndNs = 0; // the end of its time-out
    int64_t wholeAtNs = 0;    // the reply's last byte was read
    size_t requestLen = 0, replyLen = 0;  // with CRC
    double charNs = 0;        // a character's time on the line
    bool timed = true;        // the line keeps a wire's timing (false: an unpaced in-process bus)
    bool before = false;      // bytes of the module that are not the reply came in front of it
    bool behind = false;      // bytes came behind it in the same burst
    bool secondBehind = false;  // they hold another whole reply to the request
  };
  enum class Verdict {
    Take,       // the reply is this request's
    Watch,      // watch the line to watchUntilNs, then ask watched()
    AskAgain,   // it answered an earlier request: the request goes out once more
    OutOfStep,  // it may answer an earlier request: the call fails
  };
  struct Judgement {
    Verdict verdict = Verdict::Take;
    int64_t watchUntilNs = 0;
  };
  // asked: the request went out once more already in this call.
  Judgement judge(const Before& b, const Seen& s, bool asked);
  // After the watch: second = a frame of the module came in it, at secondAtNs.
  Verdict watched(const Before& b, const Seen& s, bool second, int64_t secondAtNs);
  // The request got no whole reply: answered = something of it came; cut = its start, to await the rest.
  void failed(const Before& b, const Seen& s, bool answered, std::vector<uint8_t> cut, int timeoutMs,
              int64_t nowNs);
  // Whole frames in bytes that answer no request of this call (between calls, in front of a reply,
  // behind it): each of a module that owes is its late reply, and ends the debt; frames of `except`
  // are left to the caller.
  void passedOver(const std::vector<uint8_t>& bytes, int64_t atNs, int except = -1);

  // ---- a cut reply's start and its rest
  bool cutPending(int64_t nowNs) const { return !cut_.empty() && nowNs < cutForgetNs_; }
  int64_t cutHoldUntil() const { return cutHoldNs_; }
  // How many of b's first bytes end the cut reply with a good CRC (0: they do not); a match ends it.
  size_t takeRest(const std::vector<uint8_t>& b);

  // ---- what the port's owner is told
  struct LateReply {
    uint8_t address;
    int afterMs;  // from the request it answered to its arrival
  };
  bool takeLate(LateReply* out);
  // Whether a note waits; the port signals its owner when one was added.
  size_t lateWaiting() const { return notices_.size(); }

  // Whether replies are judged by the wire's time.
  bool wire() const { return wire_; }

 private:
  struct Debt {
    uint8_t address;
    uint8_t function;
    int64_t sinceNs;  // the newest unanswered request
    int64_t firstNs;  // the first of its run
    int64_t untilNs;
  };
  struct Module {
    uint8_t address;
    int earlyAlone = 0;     // replies in a row proven early with nothing of the module behind
    bool lateRun = false;   // a late reply of this run was noted
    int64_t usualNs = -1;   // the longest answer time of its recent clean replies; -1: none yet
    int64_t recent[8] = {};
    int recentCount = 0;
  };
  Module& module(uint8_t address);
  const Debt* debt(uint8_t address, uint8_t function, int64_t nowNs) const;
  void owe(uint8_t address, uint8_t function, int64_t sinceNs, int64_t untilNs);
  void settle(uint8_t address, uint8_t function);
  void settleAll(uint8_t address);
  void noteLate(uint8_t address, int64_t afterNs);
  void learn(Module& m, const Seen& s, int64_t answerNs);
  static int64_t wireNs(const Seen& s);
  static bool tooEarly(const Seen& s);

  std::vector<Debt> owed_;
  std::vector<Module> modules_;
  std::deque<LateReply> notices_;
  std::vector<uint8_t> cut_;
  int64_t cutHoldNs_ = 0, cutForgetNs_ = 0;
  bool wire_ = true;
  int wireRun_ = 0;  // clean replies in a row that kept the wire's time
};

}  // namespace qmr

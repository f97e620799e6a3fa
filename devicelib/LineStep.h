// What the line knows of the requests its modules have not answered yet, and what a frame proves.
// Plain RTU frames carry no transaction number: a frame is known for a request's reply only by its
// shape (the function with a read's byte count or a write's echo; an exception fits every request of
// its function), never by when it came.
// - Per module the line keeps, in order, the requests sent to it and not yet proven answered. A frame
//   that only one of them can give is that request's reply: a module answers in turn, so it and every
//   request sent before it are done (answered or dropped) and struck off. A frame that several of
//   them can give strikes off only those before the first of them. Nothing is struck off by time.
// - A request goes out only in step: when no request in its module's list has its function (they
//   would share the exception, and a read's data its count). Out of step, the line first sends a step
//   check (check()) and sends the request once the check is proven; so the call's reply is always
//   the only request that can give it, and a write is never sent twice.
// - A reply cut short leaves its start: its rest may still come. Before the next request the line is
//   held for it up to one time-out; while it is awaited, its rest is told apart from the reply that
//   follows.
// - Every late reply (one that proves a request other than the one the line waits for) is noted once
//   per run of them (a module's proven reply to the request it was asked ends the run), for the port's
//   owner to report; so is a write whose echo came only after its call had failed.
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
  static constexpr size_t kNoticesKept = 64;
  // Requests kept a module. Only raw frames can pass it (the line's own requests go out in step,
  // one a function); past it the oldest is forgotten.
  static constexpr size_t kMostPending = 64;
  // Where the step checks read: the identity block every module answers, which acts on nothing.
  static constexpr uint16_t kCheckRegister = 9000, kCheckCount = 8;

  // The replies a request can get.
  struct Shape {
    enum Kind : uint8_t { Count, Echo, Any };
    uint8_t address = 0, function = 0;
    Kind kind = Any;
    uint8_t count = 0;     // Count: the data reply's byte count
    uint8_t echo[4] = {};  // Echo: the four bytes a write's reply repeats
    bool operator==(const Shape&) const = default;
  };
  // The shape of a request (its frame, with or without CRC).
  static Shape shapeOf(const uint8_t* request, size_t n);
  static Shape shapeOf(const std::vector<uint8_t>& request) { return shapeOf(request.data(), request.size()); }
  // Whether a frame of the request's module could be its reply, by the bytes it has so far (at least
  // address and function); the CRC is the caller's.
  static bool gives(const Shape& s, const uint8_t* frame, size_t len);
  static bool fits(const std::vector<uint8_t>& request, const uint8_t* frame, size_t len) {
    return gives(shapeOf(request), frame, len);
  }

  enum class Kind : uint8_t { Read, Write, Check, Raw };
  static Kind kindOf(const Shape& s);

  // ---- one call
  // Whether the request may go out now: nothing in its module's list has its function.
  bool inStep(const Shape& s) const;
  // The step check to send before a request of the module (frame without CRC): the checks already
  // waiting while more than they are pending, else a read of a function nothing pending uses, else the
  // identity read with a count nothing pending has. Empty when no check can prove.
  std::vector<uint8_t> check(uint8_t address) const;
  // A request went out at atNs.
  void sent(const Shape& s, Kind kind, int64_t atNs);

  // What a frame proved.
  enum class Proof {
    Nothing,  // no request in the list can give it
    Earlier,  // it struck off requests, but not the newest
    Newest,   // the only request that can give it is the newest: the list is empty now
  };
  // Judges a frame that came at atNs (whole with a good CRC, or the start of one that came where a
  // reply was awaited) and strikes off what it proves. awaited: the line waits for the reply to the
  // newest request of the frame's module now; else a frame that proves it is late too.
  Proof seen(const uint8_t* frame, size_t len, int64_t atNs, bool awaited);
  // A module sending frames of its own (active upload): its read-shaped frames of the upload's byte
  // count (any, when frameBytes is 0) are its upload's and prove nothing.
  struct Upload {
    int address = -1;
    int frameBytes = 0;
    bool owns(const uint8_t* frame, size_t len) const;
  };
  // Whole frames with a good CRC in bytes that answer no request of this call (between calls, in
  // front of a reply, behind it, a raw call's): each is judged. Frames of `awaited` may answer the
  // newest request of their module as the line waits for it (a raw call's own).
  void passedOver(const std::vector<uint8_t>& bytes, int64_t atNs, const Upload& upload, int awaited = -1);
  // Whether a request of the module waits in the list.
  bool pending(uint8_t address) const;

  // ---- a cut reply's start and its rest
  // Its rest is told apart until forgetNs; the line is held for it until holdUntilNs.
  void cutReply(std::vector<uint8_t> cut, int64_t holdUntilNs, int64_t forgetNs);
  bool cutPending(int64_t nowNs) const { return !cut_.empty() && nowNs < cutForgetNs_; }
  int64_t cutHoldUntil() const { return cutHoldNs_; }
  // How many of b's first bytes end the cut reply with a good CRC (0: they do not); a match ends it.
  size_t takeRest(const std::vector<uint8_t>& b);

  // ---- what the port's owner is told
  struct LateReply {
    uint8_t address;
    int afterMs;           // from the request it answered to its arrival
    uint8_t function = 0;  // the request's function
    bool acted = false;    // a write the module carried out after its call had failed
  };
  bool takeLate(LateReply* out);
  size_t lateWaiting() const { return notices_.size(); }

 private:
  struct Entry {
    Shape shape;
    Kind kind;
    int times;           // the same request sent this many times in a row
    int64_t lastSentNs;  // the last of them, for a late reply's figure
  };
  struct Module {
    uint8_t address;
    std::deque<Entry> entries;
    bool lateRun = false;  // a late reply of this run was noted
  };
  Module* module(uint8_t address);
  const Module* module(uint8_t address) const;
  void note(Module& m, LateReply late);
  static bool canCheck(const Module& m, const Shape& check);

  std::vector<Module> modules_;
  std::deque<LateReply> notices_;
  std::vector<uint8_t> cut_;
  int64_t cutHoldNs_ = 0, cutForgetNs_ = 0;
};

}  // namespace qmr

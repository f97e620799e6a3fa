// One open port: its line, settings, exchange lock, packet log and active-upload state.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "devicelib/Errors.h"
#include "devicelib/Line.h"
#include "devicelib/LineStep.h"
#include "devicelib/PacketLog.h"

namespace qmr {

class AutoUpload;

// What a line keeps from one open to the next: its exchange lock and its requests not yet proven
// answered (a module's late reply still comes after its port was closed and opened again).
struct LineState {
  std::recursive_mutex mutex;
  LineStep step;  // guarded by mutex
};

class Port {
 public:
  static constexpr size_t kMaxFrame = 256;  // the longest legal RTU frame
  static constexpr int kChecksACall = 2;     // step checks one call sends at most
  // How long the rest of a cut reply is told apart from other bytes after its hold.
  static constexpr int64_t kCutForgetNs = 5000000000;

  Port(int com, std::unique_ptr<Line> line, std::shared_ptr<LineState> state = std::make_shared<LineState>());
  ~Port();

  const int com;
  std::recursive_mutex& exchangeMutex;  // the line's: one exchange at a time; held across a Transaction
  PacketLog packets;

  Error configure(const LineSettings& s, int timeoutMs);
  void setGap(bool on, int gapMs);
  int timeoutMs() const { return timeoutMs_; }

  // Sends one frame (CRC included by the caller): after a read that failed on bytes that came, first
  // reads the line until it is quiet; waits for the line's silence and the packet gap, drops stale
  // input, records the frame (check: as a step check). Caller holds exchangeMutex.
  Error send(const uint8_t* frame, size_t n, bool check = false);
  // A raw frame: sent as send() does, and kept among the requests its module has not answered when
  // it is one a module acts on (a good CRC), so that no later call takes its reply.
  Error sendRaw(const uint8_t* frame, size_t n);
  // Reads one reply, finding its end by counting bytes from the function code and waiting for them up
  // to the time-out plus the longest frame's wire time (unknown codes: until silence). Stores at most cap bytes into out but reads the whole reply; *total gets its
  // length. More than kMaxFrame bytes, or bytes still coming past the time-out plus the longest
  // frame's wire time, are Overlong. Records what came, and what it proves of the raw frame sent
  // before. Caller holds exchangeMutex.
  Error receive(std::vector<uint8_t>& out, size_t cap, int timeoutMs, size_t* total);
  // Raw read: up to cap bytes, ending at cap, silence, or the time-out plus the longest frame's wire time.
  Error receiveRaw(std::vector<uint8_t>& out, size_t cap, int timeoutMs);
  // Reads whatever comes within timeoutMs (for active upload); records nothing.
  int readSome(uint8_t* p, size_t n, int timeoutMs) { return line_->read(p, n, timeoutMs); }
  void noteLineActivity();

  // Modbus request (address, function, data; CRC added) and its checked reply (CRC stripped), sent
  // only in step (LineStep.h): out of step, step checks go first; a call whose reply cannot be proven
  // its own fails OutOfStep. The request goes out once at most.
  Error exchange(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);

  // Late replies the line saw, one per run of a module's (any thread); eventFd >= 0 is signalled
  // when one is added, -1 none.
  void armLate(int eventFd);
  bool takeLate(LineStep::LateReply* out);

  // Records the result of a call; failures also go to the debug log (stderr when QMR8642K_LOG is set).
  void setError(Error e);
  // The result of the calling thread's last call on this port, else of the port's last call: a page's
  // worker asks why its own call failed while other threads use the port.
  Error lastError() const;
  // Takes e as the calling thread's own last result (a call another thread ran for it).
  void adoptError(Error e);

  std::unique_ptr<AutoUpload> upload;  // guarded by uploadMutex
  std::mutex uploadMutex;
  // The running upload's reader, for frames that reach a request instead. Guarded by exchangeMutex.
  AutoUpload* uploadSink = nullptr;

 private:
  int interCharMs() const;
  int64_t frameWireNs() const;
  int nextByteMs(int64_t endByNs) const;
  Error readFrame(std::vector<uint8_t>& buf, int64_t firstByNs, const std::vector<uint8_t>* request);
  void readUntilQuiet(std::vector<uint8_t>& buf, int64_t endByNs, size_t most);
  int64_t frameSilenceNs() const;
  int64_t silenceNs() const;
  void waitSilence();
  void drainStale();
  void holdForCutRest();
  // awaited: a module whose frames may answer the raw frame sent last.
  void putAside(const std::vector<uint8_t>& bytes, int awaited = -1);
  LineStep::Upload uploading() const;
  // What came for one request: the reply (or what stood in its place).
  struct Reading {
    std::vector<uint8_t> got;
    std::vector<uint8_t> behind;  // bytes behind the reply in its burst
    bool answered = false;        // the reply, or its start, came
    int64_t wholeAtNs = 0;        // when the reply's last byte was read
    int64_t firstByNs = 0;        // the end of the request's time-out (later when a cut reply's rest held it up)
  };
  Error readReply(const std::vector<uint8_t>& request, Reading& r);
  // Sends one request of the line's own (a call's, or a step check) and reads what it proves.
  Error ask(const std::vector<uint8_t>& request, LineStep::Kind kind, Reading& r);
  void noteLate();
  std::unique_ptr<Line> line_;
  LineSettings settings_;
  int timeoutMs_ = 200;
  bool gapOn_ = false;
  int gapMs_ = 0;
  int64_t lastActivityNs_ = 0;
  bool stale_ = false;  // the last read failed on bytes that came: more of them may follow
  int64_t sentNs_ = 0;  // when the last request began to leave
  int rawAwaited_ = -1;  // the module of the raw frame sent last, until a read took what came
  std::shared_ptr<LineState> state_;
  LineStep& step_;  // the line's; guarded by exchangeMutex
  std::mutex lateMutex_;  // guards late_ and lateEventFd_
  std::deque<LineStep::LateReply> late_;
  int lateEventFd_ = -1;
  std::atomic<Error> lastError_{Error::None};
  const uint64_t serial_;
};

// The open ports by handle, and the COM map.
std::shared_ptr<Port> findPort(int32_t h);

}  // namespace qmr

// A simulated RS-485 bus: line settings and modules, fed with request frames, giving reply frames.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/SimClock.h"
#include "sim/SimModule.h"

namespace sim {

struct LineConfig {
  int baud = 9600;
  int dataBits = 8;
  char parity = 'N';   // N, E, O
  int stopBits = 1;
  bool pacing = false; // replies at the speed of the line
  // Seconds per character on this line (start + data + parity + stop bits).
  double charSeconds() const;
  // Silence before every frame: 3.5 characters, a fixed 1.75 ms above 19200 bps.
  double silenceSeconds() const;
};

class Bus {
 public:
  explicit Bus(std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>());
  ~Bus();

  // From a bus file (INI): [Line] Baud/DataBits/Parity/StopBits/Pacing, then one section per module.
  static std::unique_ptr<Bus> load(const std::string& iniPath, std::string* error,
                                   std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>());
  static std::unique_ptr<Bus> parse(const std::string& iniText, std::string* error,
                                    std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>());
  // Bus files read by load() in this process, for tests.
  static uint64_t filesLoaded();

  LineConfig line;
  Clock& clock() { return *clock_; }

  SimModule& add(ModuleConfig c);             // attaches the registered behaviours
  SimModule* module(int address);             // by current address, null if none
  std::vector<SimModule*> modules();

  struct Reply {
    std::vector<uint8_t> bytes;               // empty = no reply
    // From the request's first byte to the reply's first: the slow-reply fault, and when pacing,
    // the request and the silence before the reply at the line's character time, and one character.
    SimTime delay{0};
    // When pacing, each further byte one character later; 0 = the whole reply at once.
    SimTime perByte{0};
    // The pause fault: from byte pauseAfter on, every byte this much later.
    size_t pauseAfter = 0;
    SimTime pause{0};
    // When byte i (from 0) of the reply has arrived, counted like delay.
    SimTime byteAt(size_t i) const { return delay + perByte * int64_t(i) + (i >= pauseAfter ? pause : SimTime(0)); }
    SimTime end() const { return bytes.empty() ? delay : byteAt(bytes.size() - 1); }
  };
  // One complete request frame (with CRC). A frame with a bad CRC, for no module, broadcast, or to a
  // silent module gets no reply.
  Reply handle(const uint8_t* frame, size_t n);

  // Active-upload frames (with CRC) that are due by now, for every module with upload on.
  std::vector<std::vector<uint8_t>> dueUploads();

  // Serialises requests against test code that changes module state; hold it while poking state.
  std::recursive_mutex& mutex() { return mutex_; }

  // Frames seen (requests, any address, including broken ones), for tests.
  uint64_t framesSeen() const { return framesSeen_; }

 private:
  std::vector<uint8_t> serve(SimModule& m, const uint8_t* f, size_t n, bool broadcast);
  std::shared_ptr<Clock> clock_;
  std::recursive_mutex mutex_;
  std::vector<std::unique_ptr<SimModule>> modules_;
  std::atomic<uint64_t> framesSeen_{0};
  uint32_t noise_ = 0x12345678;
};

// Splits a byte stream from the host into request frames by counting bytes from the function code.
class RequestFramer {
 public:
  void feed(const uint8_t* data, size_t n);
  // Next complete frame, or false. Unknown function codes wait for silence on the line.
  bool next(std::vector<uint8_t>& frame);
  // At silence: what is left is taken as one frame (unknown codes get their exception reply;
  // a broken rest fails the CRC check). False when nothing is left.
  bool takeRest(std::vector<uint8_t>& frame);
  void drop() { buf_.clear(); }
  bool empty() const { return buf_.empty(); }

 private:
  std::vector<uint8_t> buf_;
};

}  // namespace sim

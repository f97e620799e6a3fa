// One simulated module: its register state, identity, fault switches and attached behaviours.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimClock.h"

namespace sim {

enum class Table { Coil, Discrete, Holding, Input };

// The module's identity as the identity/system block reports it.
struct Identity {
  uint32_t deviceType = 0;     // e.g. 0x3444
  uint16_t modelSuffix = 0x2020;
  uint16_t seriesTag = 0;      // 0x7365 = "E" series
  uint16_t firmware = 0x100;   // 0x614 = V6.14
  uint8_t address = 1;
  uint8_t baudIndex = 3;
  uint8_t commFormat = 0;      // 0..2, 255 = none selectable
};

// Fault switches, checked on every request addressed to the module.
struct Faults {
  bool silent = false;          // no reply at all
  bool badCrc = false;          // reply with a wrong CRC
  uint8_t exception = 0;        // nonzero: reply with this exception code
  int slowMs = 0;               // reply this much later
  bool garbage = false;         // reply bytes replaced by noise
  int shortBy = 0;              // reply cut by this many bytes at the end
  int foreignAddress = -1;      // >= 0: reply carries this address instead of the module's
  int babbleBytes = 0;          // > 0: answers with this many zero bytes, a stream that is no frame
  int pauseAfter = 0, pauseMs = 0;  // both > 0: the reply stops after this many bytes for this long
  // refuseFunction > 0: a request of this function code whose first register (coil) is
  // refuseRegister gets an exception reply (4, the module failed), the others are served.
  int refuseFunction = 0, refuseRegister = 0;
  // ignoreFunction > 0: a request of this function code whose first register (coil) is
  // ignoreRegister gets no reply and is not served, the others are.
  int ignoreFunction = 0, ignoreRegister = 0;
  // Every write (functions 05, 06, 0F, 10) gets an exception reply (4), the reads are served.
  bool refuseWrites = false;
  // Each request takes the next of these as its whole reply, sent as given (no CRC added, the
  // request not served); empty bytes = no reply. Once they are used up the module answers again.
  std::deque<std::vector<uint8_t>> scripted;
};

// A module section of the bus file, as read.
struct ModuleConfig {
  std::string section;
  std::string model;            // model text, e.g. "QMR-3444"
  Identity identity;
  int aiChannels = 0, aoChannels = 0, diChannels = 0, doChannels = 0, counterChannels = 0;
  std::vector<std::string> behaviours;      // names listed in "Behaviours="
  std::map<std::string, std::string> keys;  // every key, lower-case names, for behaviours
  std::string key(const std::string& name, const std::string& def = {}) const;
  long keyInt(const std::string& name, long def) const;  // decimal or 0x hex
};

class ModuleBehaviour;

class SimModule {
 public:
  explicit SimModule(ModuleConfig config);
  ~SimModule();
  SimModule(const SimModule&) = delete;
  SimModule& operator=(const SimModule&) = delete;

  const ModuleConfig& config() const { return config_; }
  Identity identity;
  Faults faults;

  // The plain register state; behaviours may keep theirs here or in members of their own.
  std::vector<uint16_t> holding = std::vector<uint16_t>(65536, 0);
  std::vector<uint16_t> input = std::vector<uint16_t>(65536, 0);
  std::vector<uint8_t> coils = std::vector<uint8_t>(65536, 0);
  std::vector<uint8_t> discretes = std::vector<uint8_t>(65536, 0);

  // Time of the last frame addressed to the module (or broadcast), for watchdogs.
  SimTime lastHostFrame{0};
  int rebootCount = 0;
  int resetCount = 0;
  uint16_t commMode = 0;        // 0 RS485, 1 RS232

  // Requests served through the behaviours, then the plain state. Results: 0 = done, else a Modbus
  // exception code (2 = illegal address, 3 = illegal value).
  uint8_t readBits(Table t, uint16_t start, uint16_t count, uint8_t* out);
  uint8_t readRegs(Table t, uint16_t start, uint16_t count, uint16_t* out);
  uint8_t writeBits(uint16_t start, uint16_t count, const uint8_t* v);
  uint8_t writeRegs(uint16_t start, uint16_t count, const uint16_t* v);

  void attach(std::unique_ptr<ModuleBehaviour> b);
  const std::vector<std::unique_ptr<ModuleBehaviour>>& behaviours() const { return behaviours_; }
  template <class T> T* behaviour() {
    for (auto& b : behaviours_)
      if (auto* p = dynamic_cast<T*>(b.get())) return p;
    return nullptr;
  }

  // Moves live values to simulated time now; called before every request and by the upload pump.
  void advance(SimTime now);
  void onHostFrame(SimTime now);
  // Simulated time of the bus the module is on (0 before it is added to one).
  SimTime now() const { return clock_ ? clock_->now() : SimTime(0); }
  void setClock(const Clock* c) { clock_ = c; }

  // Active upload: the data registers sent per frame while enabled (see Bus).
  struct Upload {
    int controlReg = -1;        // holding register that switches upload on (nonzero) / off
    int firstReg = 0;           // first input register sent
    int count = 1;              // registers per frame
    int firstFromReg = -1;      // when >= 0, holding register holding the first register
    int countFromReg = -1;      // when >= 0, holding register holding the count
    int periodMs = 100;
    uint8_t function = 4;
    SimTime next{0};
  } upload;
  bool uploadEnabled() const;
  std::vector<uint8_t> uploadFrame();  // addr, fc, byte count, data (no CRC)

 private:
  ModuleBehaviour* claimer(Table t, uint16_t start, uint16_t count) const;
  ModuleConfig config_;
  std::vector<std::unique_ptr<ModuleBehaviour>> behaviours_;
  SimTime lastAdvance_{-1};
  const Clock* clock_ = nullptr;
};

}  // namespace sim

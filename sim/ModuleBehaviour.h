// Plug-in behaviour of simulated modules: claims and serves register/coil ranges and moves live
// values in simulated time. Behaviours attach to modules by the bus file's model/device type.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimModule.h"

namespace sim {

class ModuleBehaviour {
 public:
  virtual ~ModuleBehaviour() = default;

  // True when this behaviour serves the whole range [start, start + count) of table t. The first
  // attached behaviour that claims a request serves it; unclaimed requests use the module's plain
  // arrays. Reads of Holding/Input come to readRegs, of Coil/Discrete to readBits; writes (fc 5/15
  // to Coil, fc 6/16 to Holding) to writeBits/writeRegs. Results: 0 or a Modbus exception code.
  virtual bool claims(Table t, uint16_t start, uint16_t count) const { return false; }
  virtual uint8_t readRegs(SimModule& m, Table t, uint16_t start, uint16_t count, uint16_t* out) { return 2; }
  virtual uint8_t readBits(SimModule& m, Table t, uint16_t start, uint16_t count, uint8_t* out) { return 2; }
  virtual uint8_t writeRegs(SimModule& m, uint16_t start, uint16_t count, const uint16_t* v) { return 2; }
  virtual uint8_t writeBits(SimModule& m, uint16_t start, uint16_t count, const uint8_t* v) { return 2; }

  // Live values: called with the simulated time before each request and by the upload pump.
  virtual void advance(SimModule& m, SimTime now) {}
  // Every frame addressed to the module or broadcast (after lastHostFrame is updated).
  virtual void onHostFrame(SimModule& m, SimTime now) {}
  // Every frame the host puts on the bus, whatever its address or CRC (before it is served).
  virtual void onBusFrame(SimModule& m, SimTime now, const uint8_t* frame, size_t n) {}
  virtual void onReboot(SimModule& m) {}
  virtual void onReset(SimModule& m) {}
  // A frame outside Modbus (e.g. "A5 addr len cmd ... 24"); true when handled, reply may stay empty.
  virtual bool privateFrame(SimModule& m, const uint8_t* frame, size_t n, std::vector<uint8_t>& reply) { return false; }
  // Fills the data of an active-upload frame; false leaves the default (input registers).
  virtual bool uploadData(SimModule& m, std::vector<uint16_t>& regs) { return false; }
};

using BehaviourMatcher = std::function<bool(const ModuleConfig&)>;
using BehaviourFactory = std::function<std::unique_ptr<ModuleBehaviour>(const ModuleConfig&)>;

// Registers a behaviour by name. A module gets every behaviour whose matcher accepts its config
// (in name order), plus those its section names in "Behaviours=" (matcher or not).
void registerBehaviour(const std::string& name, BehaviourMatcher matches, BehaviourFactory make);
std::vector<std::string> registeredBehaviours();
void attachBehaviours(SimModule& m);

struct BehaviourRegistrar {
  BehaviourRegistrar(const std::string& name, BehaviourMatcher matches, BehaviourFactory make) {
    registerBehaviour(name, std::move(matches), std::move(make));
  }
};

}  // namespace sim

// At namespace scope in a sim/models/*.cpp:
//   SIM_REGISTER_BEHAVIOUR(ai8, [](const sim::ModuleConfig& c) { return c.aiChannels > 0; },
//                          [](const sim::ModuleConfig& c) { return std::make_unique<Ai8>(c); });
#define SIM_REGISTER_BEHAVIOUR(id, matcher, factory) \
  static ::sim::BehaviourRegistrar sim_behaviour_registrar_##id(#id, matcher, factory)

// The eight-relay modules' DY variants: their relays are also coils 0x10..0x17, bound to the outputs
// of the named-call state (a write there switches the outputs as the named calls do).
#include <memory>

#include "protocol/CallMap.h"
#include "sim/ModuleBehaviour.h"
#include "sim/models/CallModule.h"

namespace sim {
namespace {
namespace older_relay_map {

constexpr uint16_t kRelayCoil = 0x10;
constexpr uint16_t kRelays = 8;

class RelayCoils : public ModuleBehaviour {
 public:
  bool claims(Table t, uint16_t start, uint16_t count) const override {
    return t == Table::Coil && start >= kRelayCoil && start + count <= kRelayCoil + kRelays;
  }
  uint8_t readBits(SimModule& m, Table, uint16_t start, uint16_t count, uint8_t* out) override {
    CallModule* cm = m.behaviour<CallModule>();
    if (!cm) return 4;
    for (uint16_t i = 0; i < count; ++i)
      out[i] = cm->readValue({ValueRef::Block, qmrmap::bDoState, start - kRelayCoil + i}) ? 1 : 0;
    return 0;
  }
  uint8_t writeBits(SimModule& m, uint16_t start, uint16_t count, const uint8_t* v) override {
    CallModule* cm = m.behaviour<CallModule>();
    if (!cm) return 4;
    for (uint16_t i = 0; i < count; ++i)
      cm->writeValue(m, {ValueRef::Block, qmrmap::bDoState, start - kRelayCoil + i}, v[i] ? 1 : 0);
    return 0;
  }
};

}  // namespace older_relay_map
}  // namespace
}  // namespace sim

SIM_REGISTER_BEHAVIOUR(dio_older_relay_coils,
                       [](const sim::ModuleConfig& c) { return c.model == "QMR-3876DY" || c.model == "QMR-3312DY"; },
                       [](const sim::ModuleConfig&) { return std::make_unique<sim::older_relay_map::RelayCoils>(); });

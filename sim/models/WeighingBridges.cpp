// The weighing-bridge modules: bridge codes at input 0.. (or through the averaging-meter call),
// the safe time at 514 and the channels' upper values at 6165.. read as inputs and written as
// holding registers, the filter count at holding 6000 and the gains from 6100 as plain registers,
// tare coils from 6000 and zero coils from 6065 as plain coils (holding 6000 and coil 6000 are
// different objects), the four relays of the QMR-3184 as coils and discretes 65..68.
#include "sim/models/ModelMaps.h"

#include "protocol/CallMap.h"

namespace sim {

namespace {
namespace weighing_bridges {

std::vector<MapRun> weighingBridgeMap(uint16_t bridges, uint16_t relays) {
  std::vector<MapRun> v = {
      {Table::Input, 0, bridges, ValueRef::Block, qmrmap::bAiValue},
      {.table = Table::Holding, .start = 514, .count = 1, .kind = ValueRef::Scalar, .id = qmrmap::sSafeTime,
       .alsoInput = true},
      // The upper value (weight at full scale) of each bridge, kept in the channels' upper limits.
      {.table = Table::Holding, .start = 6165, .count = bridges, .kind = ValueRef::Block, .id = qmrmap::bAiAlmValHi,
       .alsoInput = true},
  };
  if (relays) {
    v.push_back({Table::Coil, 65, relays, ValueRef::Block, qmrmap::bDoState, MapRun::Bits});
    v.push_back({Table::Discrete, 65, relays, ValueRef::Block, qmrmap::bDoState, MapRun::Bits});
  }
  return v;
}

}  // namespace weighing_bridges
}  // namespace

void addWeighingSpecs(std::vector<ModelSpec>& v) {
  using namespace weighing_bridges;
  v.push_back({.name = "weighing bridges 4 and relays 4", .prefixes = {"QMR-3184"}, .map = weighingBridgeMap(4, 4),
               .aiChannels = 4, .doChannels = 4});
  v.push_back({.name = "weighing bridges 6", .prefixes = {"QMR-3635"}, .map = weighingBridgeMap(6, 0), .aiChannels = 6});
}

}  // namespace sim

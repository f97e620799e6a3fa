// The DO, relay and mixed modules of the later series whose pages reach them by register.
#include "protocol/CallMap.h"
#include "sim/models/ModelMaps.h"

namespace sim {

void addLaterSeriesSpecs(std::vector<ModelSpec>& specs) {
  // The counter module: its eight input states are discrete inputs from 0, its four outputs
  // coils from 16, bound to the states of the named calls.
  specs.push_back({.name = "eight counters, inputs at discrete 0, outputs at coil 16",
                   .prefixes = {"QMR-323BF"},
                   .map = {{Table::Discrete, 0, 8, ValueRef::Block, qmrmap::bDiState, MapRun::Bits},
                           {Table::Coil, 16, 4, ValueRef::Block, qmrmap::bDoState, MapRun::Bits}}});
}

}  // namespace sim

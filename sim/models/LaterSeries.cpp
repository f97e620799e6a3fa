// The DO, relay and mixed modules of the later series whose pages reach them by register.
#include "protocol/CallMap.h"
#include "sim/models/ModelMaps.h"

namespace sim {

namespace {
namespace later_series {

constexpr auto kLaterBlock = ValueRef::Block;
constexpr auto kLaterScalar = ValueRef::Scalar;

// Four 12-bit inputs, four outputs, four inputs and four relays, every setting at a register of its
// own, one per channel. One alarm mode and one alarm state per input judge both limits (a limit
// at 0 is undefined); the channel enables are the named calls' (no register of their own).
std::vector<MapRun> mixed3142Map() {
  using namespace qmrmap;
  return {
      {Table::Input, 0, 4, kLaterBlock, bAiValue},
      {Table::Holding, 102, 4, kLaterBlock, bAiRange},
      {Table::Holding, 136, 4, kLaterBlock, bAiAlmValHi},
      {Table::Holding, 152, 4, kLaterBlock, bAiAlmValLow},
      {Table::Holding, 222, 4, kLaterBlock, bAiAlmModeHi},
      {Table::Holding, 584, 4, kLaterBlock, bAiAlmStatHi},
      {Table::Holding, 352, 4, kLaterBlock, bAoValue},
      {Table::Holding, 384, 4, kLaterBlock, bAoPowerOn},
      {Table::Holding, 416, 4, kLaterBlock, bAoSafe},
      {Table::Holding, 448, 4, kLaterBlock, bAoRange},
      {Table::Holding, 514, 1, kLaterScalar, sSafeTime},
      {Table::Discrete, 0, 4, kLaterBlock, bDiState, MapRun::Bits},
      {Table::Coil, 32, 4, kLaterBlock, bDoState, MapRun::Bits},
      {Table::Coil, 392, 4, kLaterBlock, bDoPowerOn, MapRun::Bits},
      {Table::Coil, 424, 4, kLaterBlock, bDoSafe, MapRun::Bits},
  };
}

}  // namespace later_series
}  // namespace

void addLaterSeriesSpecs(std::vector<ModelSpec>& specs) {
  using namespace later_series;
  // The counter module: its eight input states are discrete inputs from 0, its four outputs
  // coils from 16, bound to the states of the named calls.
  specs.push_back({.name = "eight counters, inputs at discrete 0, outputs at coil 16",
                   .prefixes = {"QMR-323BF"},
                   .map = {{Table::Discrete, 0, 8, ValueRef::Block, qmrmap::bDiState, MapRun::Bits},
                           {Table::Coil, 16, 4, ValueRef::Block, qmrmap::bDoState, MapRun::Bits}}});
  specs.push_back({.name = "four AI, AO, DI and relays at registers of their own", .prefixes = {"QMR-3142"},
                   .map = mixed3142Map(), .aiFull = 4095, .aiRanges = {13}, .oneAlarmBothLimits = true});
  // Four twelve-bit inputs through the averaging-meter calls; the relays are coils from 16, the
  // inputs discrete inputs from 0 (not the "QMR-339D-A").
  specs.push_back({.name = "four averaged AI, four DI at discrete 0, four relays at coil 16",
                   .prefixes = {"QMR-339D"}, .exact = true,
                   .map = {{Table::Discrete, 0, 4, ValueRef::Block, qmrmap::bDiState, MapRun::Bits},
                           {Table::Coil, 16, 4, ValueRef::Block, qmrmap::bDoState, MapRun::Bits}},
                   .aiFull = 4095, .aiRanges = {13, 130, 15, 11, 12}});
}

}  // namespace sim

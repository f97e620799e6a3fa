// The AC current input modules: currents at input 0 or 60 (unsigned codes), the frequencies of the sixteen-channel
// module at input 600.. (50 Hz), the current range as a plain holding register where the module
// keeps it there, and the two alarm-linked outputs of the QMR-3650N.
#include "protocol/CallMap.h"
#include "sim/models/ModelMaps.h"

namespace sim {

namespace {
namespace ac_current_inputs {

using namespace qmrmap;
constexpr auto B = ValueRef::Block;
constexpr uint16_t kStartRange = 20;      // amperes (milliamperes on the QMR-3107C)
constexpr uint16_t kFiftyHertz = 6554;    // 50 Hz over the 500 Hz full scale

// Each output's alarm mode, upper and lower raw limits, watched input channel and scope, one 16-bit
// holding register per output; the output states at coils 65..66 and the inputs' alarm states at
// coils 800..807.
std::vector<MapRun> alarmLinkedOutputsMap() {
  return {
      {Table::Input, 0, 8, B, bAiValue},
      {Table::Holding, 430, 2, B, bDoAlarmMode},
      {Table::Holding, 300, 2, B, bDoAlarmUpper},
      {Table::Holding, 364, 2, B, bDoAlarmLower},
      {Table::Holding, 580, 2, B, bDoAlarmChannel},
      {Table::Holding, 600, 2, B, bDoAlarmScope},
      {Table::Coil, 65, 2, B, bDoState, MapRun::Bits},
      {Table::Coil, 800, 8, B, bAiAlmStatHi, MapRun::Bits},
  };
}

std::vector<std::pair<uint16_t, uint16_t>> frequencies() {
  std::vector<std::pair<uint16_t, uint16_t>> v;
  for (uint16_t i = 0; i < 16; ++i) v.emplace_back(uint16_t(600 + i), kFiftyHertz);
  return v;
}

}  // namespace ac_current_inputs
}  // namespace

void addACCurrentSpecs(std::vector<ModelSpec>& v) {
  using namespace ac_current_inputs;
  v.push_back({.name = "sixteen AC currents at input 60 with frequencies", .prefixes = {"QMR-3407"},
               .map = {{Table::Input, 60, 16, B, bAiValue}}, .holdingAtStart = {{257, kStartRange}},
               .inputAtStart = frequencies()});
  v.push_back({.name = "three AC currents at input 60, range at holding 257", .prefixes = {"QMR-3107N"},
               .map = {{Table::Input, 60, 3, B, bAiValue}}, .holdingAtStart = {{257, kStartRange}}});
  v.push_back({.name = "three AC currents (mA), range at holding 256", .prefixes = {"QMR-3107C"},
               .map = {{Table::Input, 0, 3, B, bAiValue}, {Table::Holding, 576, 1, ValueRef::Scalar, sSafeTime}}, .holdingAtStart = {{256, kStartRange}}});
  v.push_back({.name = "AC currents at input 0, range by the range call", .prefixes = {"QMR-3107", "QMR-3735"},
               .map = {{Table::Input, 0, 8, B, bAiValue}}, .aiRanges = {kStartRange}});
  v.push_back({.name = "AC current inputs, two alarm-linked outputs", .prefixes = {"QMR-3650N"},
               .map = alarmLinkedOutputsMap(), .holdingAtStart = {{257, kStartRange}}, .linkedOutputAlarms = true});
}

}  // namespace sim

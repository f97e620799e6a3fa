// The register-map meters: every setting a plain holding register, the measurements plain input
// registers 0..55 (temperature 90, humidity 91, or 52 and 53 in the block; leakage 54, neutral 55), the relays and alarm states plain coils. The
// power-on values are those of a loaded three-phase line: 230 V, 15 A, 3 kW per phase. The energy
// precision (258) is the precision calls' and the energy clears (264..267) zero the block's energies.
#include "protocol/CallMap.h"
#include "protocol/EnergyBlocks.h"
#include "sim/models/CallModule.h"
#include "sim/models/ModelMaps.h"

namespace sim {

namespace {
namespace register_map_meters {

std::vector<std::pair<uint16_t, uint16_t>> settingsAtStart() {
  std::vector<std::pair<uint16_t, uint16_t>> h = {
      {256, 400}, {257, 50}, {259, 1}, {260, 1}, {270, 1}, {271, 5}, {513, 0}, {514, 100},
  };
  for (uint16_t p = 0; p < 3; ++p) {
    h.push_back({uint16_t(560 + p), 1});      // watching voltage
    h.push_back({uint16_t(300 + p), 42598});  // 260 V
    h.push_back({uint16_t(364 + p), 32768});  // 200 V
  }
  return h;
}

std::vector<std::pair<uint16_t, uint16_t>> valuesAtStart() {
  std::vector<std::pair<uint16_t, uint16_t>> in;
  auto three = [&](uint16_t first, uint16_t code) {
    for (uint16_t p = 0; p < 3; ++p) in.push_back({uint16_t(first + p), code});
  };
  three(0, 19661);   // 15 A of 50
  three(3, 37683);   // 230 V of 400
  three(6, 32604);   // 398 V line voltage
  three(9, 37683);   // 3 kW active power
  three(12, 34406);  // 1 kvar reactive power
  three(15, 38011);  // 3.16 kVA apparent power
  for (uint16_t reg = 18; reg < 36; reg += 2) in.push_back({uint16_t(reg + 1), 0x8000});  // energies 0
  three(36, 63896);  // power factor 0.95
  three(39, 50412);  // 50 Hz
  in.push_back({42, 37683});
  in.push_back({43, 34406});
  in.push_back({44, 38011});
  for (uint16_t reg : {45, 47, 49}) in.push_back({uint16_t(reg + 1), 0x8000});
  in.push_back({51, 63896});
  in.push_back({55, 3932});   // 0.3 A neutral current of 5
  in.push_back({90, 35498});  // 25 degrees
  in.push_back({91, 29491});  // 45 %RH
  return in;
}

// Holding 258 is the precision of the library's precision calls; 1 at 264, 265, 266 clears the
// energies of phase A, B, C and 1 at 267 all of them.
std::vector<MapRun> precisionAndClears() {
  using namespace qmrmap;
  return {
      {Table::Holding, qmrenergy::kPrecisionReg, 1, ValueRef::Scalar, sEnergyPerLSB},
      {.table = Table::Holding, .start = 264, .count = 3, .kind = ValueRef::Block, .id = bEnergyClear},
      {.table = Table::Holding, .start = 267, .count = 1, .kind = ValueRef::Block, .id = bEnergyClear,
       .firstCh = CallModule::kTotalPhase},
  };
}

using RegisterValues = std::vector<std::pair<uint16_t, uint16_t>>;

RegisterValues withValues(RegisterValues a, const RegisterValues& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace register_map_meters
}  // namespace

// One row per model family: its extra holding registers (residual kind 280, leakage settings 261/262,
// the relay flag 272) and input registers (temperature and humidity 52/53 in the block, leakage 54).
void addRegisterMapMeterSpecs(std::vector<ModelSpec>& v) {
  using namespace register_map_meters;
  const RegisterValues inBlock175 = {{52, 26214}, {53, 29491}};  // 25 degrees over -45..130, 45 %RH
  const RegisterValues inBlock160 = {{52, 26623}, {53, 29491}};  // 25 degrees over -40..120
  const RegisterValues leakage = {{262, 100}, {261, 1}};         // 100 mA
  const RegisterValues leakageCode = {{54, 19661}};              // 30 mA of 100
  struct Row {
    const char* name;
    const char* prefix;
    RegisterValues holding, input;
  };
  const Row rows[] = {
      {"register-map meter, plain registers and coils", "QMR-3275D", {}, {}},
      {"register-map meter, environment in the block, relay flag 272", "QMR-3275NT", {{272, 0}}, inBlock175},
      {"register-map meter, neutral or leakage current by 280", "QMR-3885N", withValues({{280, 1}}, leakage), leakageCode},
      {"register-map meter, neutral current, environment in the block", "QMR-3885NT", {}, inBlock175},
      {"register-map meter, leakage current", "QMR-3783", leakage, leakageCode},
      {"register-map meter, leakage current, environment in the block", "QMR-3783T", leakage,
       withValues(leakageCode, inBlock160)},
  };
  for (const Row& r : rows) {
    ModelSpec s;
    s.name = r.name;
    s.prefixes = {r.prefix};
    s.phases = 3;
    s.map = precisionAndClears();
    s.plainEnergies = &qmrenergy::kLongBlock;
    s.holdingAtStart = withValues(settingsAtStart(), r.holding);
    s.inputAtStart = withValues(valuesAtStart(), r.input);
    v.push_back(std::move(s));
  }
}

}  // namespace sim

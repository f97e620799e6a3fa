// The multi-channel thermocouple modules: the QMR-3481H on the named calls with its ranges also at
// holding 200 and its conversion mode at 135 (one register, high byte first), reporting the ambient
// 40 degrees high; the QMR-3627 on registers of its own: the codes at input 0.., the ranges at
// holding 136.., the enables as the bits of holding 220, the safe time at 514, the cold junction at
// input 510 and its calibration at holding 511 (signed tenths), the break flags as coils 200..;
// the QMR-3338 with its NTC B value at holding 224 and nominal resistance at 225-226 (plain
// registers keeping the bytes as sent); the QMR-3766 on the named and averaging-meter calls.
#include "sim/models/ModelMaps.h"

#include "protocol/CallMap.h"

namespace sim {

namespace {
namespace temperature_inputs {

using namespace qmrmap;
constexpr auto kBlock = ValueRef::Block;
constexpr auto kScalar = ValueRef::Scalar;

std::vector<MapRun> thermocouple3627Map() {
  return {{Table::Input, 0, 8, kBlock, bAiValue},
          {Table::Holding, 136, 8, kBlock, bAiRange},
          {Table::Holding, 220, 1, kBlock, bAiEnable, MapRun::Mask, 1, 0},
          {Table::Holding, 514, 1, kScalar, sSafeTime},
          {Table::Input, 510, 1, kScalar, sCJTemp},
          {Table::Holding, 511, 1, kScalar, sCJC},
          {Table::Coil, 200, 8, kBlock, bAiBurnout, MapRun::Bits}};
}

}  // namespace temperature_inputs
}  // namespace

void addTemperatureInputSpecs(std::vector<ModelSpec>& v) {
  using namespace temperature_inputs;
  v.push_back({.name = "eight thermocouple inputs, ranges at 200, conversion mode at 135", .prefixes = {"QMR-3481H"},
               .map = {{Table::Holding, 135, 1, kScalar, sAiTransformMode}, {Table::Holding, 200, 8, kBlock, bAiRange}},
               .ambientOffset = 40, .aiRanges = {112}, .directTemperature = true});  // K type
  v.push_back({.name = "eight thermocouple inputs on registers of their own", .prefixes = {"QMR-3627"},
               .map = thermocouple3627Map(), .aiRanges = {17}});
  // B = 3435, Rntc = 10 kOhm (the float's bytes 00 00 20 41).
  v.push_back({.name = "twelve thermocouple and NTC inputs", .prefixes = {"QMR-3338"}, .aiRanges = {17},
               .holdingAtStart = {{224, 3435}, {225, 0x0000}, {226, 0x2041}}});
  v.push_back({.name = "six mixed inputs", .prefixes = {"QMR-3766"}, .aiRanges = {17, 13}});
  // The QMR-3769's channel variants on the named AD calls: eight current inputs 0..400 uA, eight
  // voltage inputs 0..400 mV, each in its one range; four voltage and current inputs from 0..5 V.
  v.push_back({.name = "eight current inputs 0..400 uA", .prefixes = {"QMR-3769C4"}, .aiRanges = {119}});
  v.push_back({.name = "eight voltage inputs 0..400 mV", .prefixes = {"QMR-3769V4"}, .aiRanges = {118}});
  v.push_back({.name = "four voltage and current inputs", .prefixes = {"QMR-3769G-4"}, .aiRanges = {13},
               .aiChannels = 4});
}

}  // namespace sim

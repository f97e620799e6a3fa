// The three-phase energy meters: the quantities of the energy calls also as one input-register
// block (the short or the long layout), the settings at holding 256..258, the transformer ratios
// as plain holding registers 259 and 260 that start at 1.
#include "protocol/CallMap.h"
#include "protocol/EnergyBlocks.h"
#include "sim/models/CallModule.h"
#include "sim/models/ModelMaps.h"

namespace sim {

using namespace qmrmap;

std::vector<MapRun> energyBlockMap(const qmrenergy::BlockLayout& layout) {
  std::vector<MapRun> map;
  for (int i = 0; i < layout.size; ++i) {
    const qmrenergy::BlockItem& item = layout.items[i];
    map.push_back({.table = Table::Input, .start = item.first, .count = uint16_t(item.total ? 1 : layout.phases),
                   .kind = ValueRef::Block, .id = bEnergy + item.quantity, .regs = item.words(),
                   .firstCh = item.total ? CallModule::kTotalPhase : 0});
  }
  map.push_back({Table::Input, layout.temperature, 1, ValueRef::Scalar, sEvrmTemp});
  map.push_back({Table::Input, layout.humidity, 1, ValueRef::Scalar, sEvrmHum});
  map.push_back({Table::Holding, qmrenergy::kVoltageRangeReg, 1, ValueRef::Scalar, sVoltRange});
  map.push_back({Table::Holding, qmrenergy::kCurrentRangeReg, 1, ValueRef::Scalar, sCurrRange});
  map.push_back({Table::Holding, qmrenergy::kPrecisionReg, 1, ValueRef::Scalar, sEnergyPerLSB});
  return map;
}

void addEnergyMeterSpecs(std::vector<ModelSpec>& v) {
  auto add = [&](const char* name, std::vector<std::string> prefixes, const qmrenergy::BlockLayout& layout,
                 bool fullScale) {
    ModelSpec s;
    s.name = name;
    s.prefixes = std::move(prefixes);
    s.map = energyBlockMap(layout);
    s.phases = 3;
    s.fullScaleEnergy = fullScale;
    s.holdingAtStart = {{qmrenergy::kCtRatioReg, 1}, {qmrenergy::kPtRatioReg, 1}};
    v.push_back(std::move(s));
  };
  add("three-phase meter, short block, counted energies", {"QMR-3176"}, qmrenergy::kShortBlock, false);
  add("three-phase meter, long block, full-scale energies", {"QMR-3176N"}, qmrenergy::kLongBlock, true);
}

}  // namespace sim

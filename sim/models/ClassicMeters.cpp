// The classic meters: the long block with float energies (one model counts in the full-scale form
// on its newer firmware), the totals block, the single-phase block, and the short block with its
// line voltages at 41..43.
#include "protocol/CallMap.h"
#include "protocol/EnergyBlocks.h"
#include "sim/models/ModelMaps.h"

namespace sim {

void addClassicMeterSpecs(std::vector<ModelSpec>& v) {
  struct Row {
    const char* name;
    const char* prefix;
    const qmrenergy::BlockLayout* layout;
    int phases;
    bool floatEnergy;
    uint16_t fullScaleFirmware;
  };
  const Row rows[] = {
      {"classic meter, long block, float energies", "QMR-3275", &qmrenergy::kLongBlock, 3, true, 0},
      {"classic meter, long block, counts on firmware 0x604", "QMR-3885", &qmrenergy::kLongBlock, 3, true, 0x604},
      {"classic meter, long block, 1/65536 scale", "QMR-3808", &qmrenergy::kLongBlock, 3, true, 0},
      {"classic meter, totals block", "QMR-3808D", &qmrenergy::kTotalsBlock, 3, true, 0},
      {"single-phase meter", "QMR-3808E", &qmrenergy::kRatioMeterBlock, 1, true, 0},
      {"three-phase meter, short block with line voltages", "QMR-3828N", &qmrenergy::kShortBlock, 3, false, 0},
      {"three-phase meter with temperature sensors, counts over the full scale", "QMR-3222", &qmrenergy::kLongBlock, 3,
       false, 0},
  };
  for (const Row& r : rows) {
    ModelSpec s;
    s.name = r.name;
    s.prefixes = {r.prefix};
    s.map = energyBlockMap(*r.layout);
    s.phases = r.phases;
    s.floatEnergy = r.floatEnergy;
    s.fullScaleFirmware = r.fullScaleFirmware;
    s.fullScaleEnergy = !r.floatEnergy;
    s.holdingAtStart = {{qmrenergy::kCtRatioReg, 1}, {qmrenergy::kPtRatioReg, 1}};
    if (r.layout == &qmrenergy::kShortBlock)
      s.map.push_back({.table = Table::Input, .start = qmrenergy::kShortLineVoltageReg, .count = 3,
                       .kind = ValueRef::Block, .id = qmrmap::bEnergy + int(qmrenergy::kLineVoltage)});
    v.push_back(std::move(s));
  }
}

}  // namespace sim

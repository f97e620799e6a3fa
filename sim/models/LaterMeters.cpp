// The later three-phase meters: the short block (counted energies, full-scale ones on one firmware
// or always), the long block with full-scale energies, and the line block at input 61..86 whose
// codes are over 10000 (signed powers and power factors, the current range in tenths of an ampere);
// the meters polled by a reader, one of them with demand and unbalance registers.
#include "protocol/CallMap.h"
#include "protocol/EnergyBlocks.h"
#include "sim/models/CallModule.h"
#include "sim/models/ModelMaps.h"

namespace sim {

namespace {
namespace later_meters {

using namespace qmrmap;
namespace q = qmrenergy;

MapRun LineRun(uint16_t start, uint16_t count, int quantity, int firstCh = 0) {
  return {.table = Table::Input, .start = start, .count = count, .kind = ValueRef::Block, .id = bEnergy + quantity,
          .firstCh = firstCh};
}

std::vector<MapRun> lineBlockMap() {
  constexpr int total = CallModule::kTotalPhase;
  return {
      LineRun(61, 3, q::kLineVoltage),         LineRun(64, 3, q::kPhaseVoltage),       LineRun(67, 3, q::kCurrent),
      LineRun(70, 1, q::kActivePower, total),  LineRun(71, 1, q::kReactivePower, total),
      LineRun(72, 1, q::kApparentPower, total), LineRun(73, 1, q::kPowerFactor, total), LineRun(74, 1, q::kFrequency),
      LineRun(75, 3, q::kPowerFactor),         LineRun(78, 3, q::kActivePower),        LineRun(81, 3, q::kReactivePower),
      LineRun(84, 3, q::kApparentPower),
      {Table::Holding, q::kVoltageRangeReg, 1, ValueRef::Scalar, sVoltRange},
      {Table::Holding, q::kCurrentRangeReg, 1, ValueRef::Scalar, sCurrRange},
      {Table::Holding, q::kPrecisionReg, 1, ValueRef::Scalar, sEnergyPerLSB},
  };
}

// The demand meter: the three-phase total powers as the active, reactive and apparent demand at
// input 41..43, the current and voltage unbalance at 44..45, and holding 260 its demand period in
// minutes (not a transformer ratio on this model).
void addDemandAndUnbalance(ModelSpec& s) {
  constexpr int total = CallModule::kTotalPhase;
  s.map.push_back(LineRun(41, 1, q::kActivePower, total));
  s.map.push_back(LineRun(42, 1, q::kReactivePower, total));
  s.map.push_back(LineRun(43, 1, q::kApparentPower, total));
  s.map.push_back(LineRun(44, 2, q::kUnbalance));
  s.holdingAtStart = {{q::kCtRatioReg, 1}, {q::kPtRatioReg, 15}};
}

}  // namespace later_meters
}  // namespace

void addLaterMeterSpecs(std::vector<ModelSpec>& v) {
  using namespace later_meters;
  struct Row {
    const char* name;
    const char* prefix;
    const q::BlockLayout* layout;  // null: the line block
    bool fullScale;
    uint16_t fullScaleFirmware;
    bool demand = false;  // demand and unbalance registers after the block
    bool samplePeriod = false;  // holding 262: the sample period (item + 4)
  };
  const Row rows[] = {
      {"later meter, library quantities, full-scale energies on firmware 0x643", "QMR-3210", &q::kShortBlock, false, 0x643},
      {"later meter, short block, full-scale energies on firmware 0x603", "QMR-3210A", &q::kShortBlock, false, 0x603},
      {"later meter, short block, full-scale energies", "QMR-3210CT", &q::kShortBlock, true, 0},
      {"later meter, long block, full-scale energies", "QMR-3210TS", &q::kLongBlock, true, 0},
      {"later meter read back to back, long block, full-scale energies", "QMR-3210N", &q::kLongBlock, true, 0},
      {"later meter, line block over 10000", "QMR-3210LC", nullptr, false, 0},
      {"meter with active upload, long block, full-scale energies", "QMR-3210H", &q::kLongBlock, true, 0, false, true},
      {"reader meter, library quantities, full-scale energies on firmware 0x642", "QMR-3828", &q::kShortBlock, false, 0x642},
      {"reader meter, short block, full-scale energies on firmware 0x605", "QMR-3828A", &q::kShortBlock, false, 0x605},
      {"reader meter, short block with demand and unbalance", "QMR-3828CX", &q::kShortBlock, false, 0, true},
  };
  for (const Row& r : rows) {
    ModelSpec s;
    s.name = r.name;
    s.prefixes = {r.prefix};
    s.map = r.layout ? energyBlockMap(*r.layout) : lineBlockMap();
    s.phases = 3;
    s.fullScaleEnergy = r.fullScale;
    s.fullScaleFirmware = r.fullScaleFirmware;
    s.lineBlockCodes = r.layout == nullptr;
    s.holdingAtStart = {{q::kCtRatioReg, 1}, {q::kPtRatioReg, 1}};
    if (r.demand) addDemandAndUnbalance(s);
    if (r.samplePeriod) s.holdingAtStart.push_back({262, 14});  // 140 ms
    v.push_back(std::move(s));
  }
}

}  // namespace sim

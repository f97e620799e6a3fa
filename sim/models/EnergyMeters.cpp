// The energy meters: the quantities of the energy calls also as one input-register block (the
// three-phase short or long layout, or a single-phase one), the settings at holding 256..258, the
// transformer ratios as plain holding registers 259 and 260 that start at 1 (read and written one
// by one or as a pair).
#include "protocol/CallMap.h"
#include "protocol/EnergyBlocks.h"
#include "sim/models/CallModule.h"
#include "sim/models/ModelMaps.h"

namespace sim {

namespace {
namespace energy_meters {

using namespace qmrmap;

}  // namespace energy_meters
}  // namespace

std::vector<MapRun> energyBlockMap(const qmrenergy::BlockLayout& layout) {
  using namespace energy_meters;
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
  using namespace energy_meters;
  auto add = [&](const char* name, std::vector<std::string> prefixes, const qmrenergy::BlockLayout& layout,
                 bool fullScale, int phases = 3) -> ModelSpec& {
    ModelSpec s;
    s.name = name;
    s.prefixes = std::move(prefixes);
    s.map = energyBlockMap(layout);
    s.phases = phases;
    s.fullScaleEnergy = fullScale;
    s.holdingAtStart = {{qmrenergy::kCtRatioReg, 1}, {qmrenergy::kPtRatioReg, 1}};
    v.push_back(std::move(s));
    return v.back();
  };
  add("three-phase meter, short block, counted energies", {"QMR-3176"}, qmrenergy::kShortBlock, false);
  add("three-phase meter, long block, full-scale energies", {"QMR-3176N"}, qmrenergy::kLongBlock, true);
  add("single-phase meter, ten-register block, counted energies", {"QMR-3927", "QMR-3485"},
      qmrenergy::kSinglePhaseBlock, false, 1);
  add("single-phase meter, twelve-register block, full-scale energies", {"QMR-3927C", "QMR-3927N", "QMR-3485N"},
      qmrenergy::kRatioMeterBlock, true, 1);
  // Three-phase meters with one input and two outputs on the named calls.
  ModelSpec& withIo = add("three-phase meter with DI/DO, short block, counted energies", {"QMR-3386"},
                          qmrenergy::kShortBlock, false);
  withIo.diChannels = 1;
  withIo.doChannels = 2;
  ModelSpec& longIo = add("three-phase meter with DI/DO, long block and unbalance, full-scale energies",
                          {"QMR-3386N"}, qmrenergy::kLongBlock, true);
  longIo.diChannels = 1;
  longIo.doChannels = 2;
  longIo.map.push_back({.table = Table::Input, .start = qmrenergy::kUnbalanceReg, .count = 2, .kind = ValueRef::Block,
                        .id = bEnergy + int(qmrenergy::kUnbalance)});
  // Single-phase energy module with four inputs and four outputs: phase A of the long block's
  // registers (energies low word first, temperature 52, humidity 53); 1 at holding 264 clears the energies.
  qmrenergy::BlockLayout phaseA = qmrenergy::kLongBlock;
  phaseA.phases = 1;
  ModelSpec& energyIo = add("single-phase energy module with 4 DI and 4 DO, long-block registers, full-scale energies",
                            {"QMR-3452N"}, phaseA, true, 1);
  energyIo.diChannels = 4;
  energyIo.doChannels = 4;
  energyIo.map.push_back({Table::Holding, 264, 1, ValueRef::Block, bEnergyClear});
}

}  // namespace sim

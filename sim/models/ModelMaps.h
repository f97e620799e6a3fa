// Model differences as data: each model's own register map, bound to the state of the named calls,
// and the codings that differ between models.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/SimModule.h"

namespace qmrenergy {
struct BlockLayout;
}

namespace sim {

// A value of the named-call state: a per-channel block (CallMap Block) or a module-wide scalar.
struct ValueRef {
  enum Kind { Block, Scalar } kind = Block;
  int id = 0;
  int ch = 0;
};

// One run of a model's own map: `count` items from register or bit `start` of `table`, bound to
// values of the named-call state.
//  table    Coil, Discrete, Holding or Input (the function codes that reach it: 1/5/15, 2, 3/6/16, 4).
//  start    first address in that table, counted from 0.
//  count    items: values or channels; 1 for Mask and for scalars.
//  kind,id  the value: a per-channel block (item i = channel i) or a module-wide scalar (CallMap.h).
//  shape    Regs:  one value per item, `regs` registers each (1 or 2).
//           Mask:  one register holding the bits of channels firstCh..firstCh+15 of a block.
//           Bits:  one coil/discrete per item (Coil or Discrete tables only).
//  regs     registers per value of a Regs run; 2 = a 32-bit value.
//  firstCh  Mask: channel of bit 0. Regs: channel of the first item (e.g. 3, an energy total).
//  order    32-bit values: LowFirst (the low-order register at the lower address) or HighFirst.
//  alsoInput  a Holding run that FC 04 reads at the same addresses too: a setting the module
//           reports as an input register and takes as a holding register (one value, two tables).
//  Converted  (Input) the channels' values of block id as the module's conversion settings give it: holding
//           registers settings, +1, +2 hold mode, data type and byte order. Mode 0 or a 16-bit type:
//           one register per channel; a 32-bit type: two per channel, the value's bytes laid out so
//           that the byte order assembles them again (codes, codes less half scale, or floats).
//  Text     (Input) per channel `regs` registers of the channel's unit text, two bytes each.
struct MapRun {
  Table table;
  uint16_t start;
  uint16_t count;
  ValueRef::Kind kind;
  int id;
  enum Shape { Regs, Mask, Bits, Converted, Text } shape = Regs;
  int regs = 1;
  int firstCh = 0;
  enum Order { LowFirst, HighFirst } order = LowFirst;
  bool alsoInput = false;
  uint16_t settings = 0;  // Converted: first of the mode, type and order registers

  // True when table t serves this run.
  bool in(Table t) const { return t == table || (alsoInput && t == Table::Input && table == Table::Holding); }
  // Registers or bits the run takes in its table.
  int length() const {
    if (shape == Converted) return count * 2;
    return shape == Regs || shape == Text ? count * regs : count;
  }
};

// The output codes of one range of a model whose ranges place their codes differently: the codes
// the range spans and the code its zero (its minimum when zero is outside) stands at.
struct AoCodeSpan {
  uint32_t range;
  uint32_t low, high, zero;
};

// One row of the model table. Every field has a default, so a row names only what differs.
struct ModelSpec {
  std::string name{};                  // for messages
  std::vector<std::string> prefixes{}; // model texts this spec serves (prefix match)
  bool exact = false;                  // the prefixes are whole model texts
  std::vector<MapRun> map{};
  int doModeOrigin = 0;             // 1: output modes numbered 1..4
  int diModeOrigin = 0;             // 1: input modes numbered 1..5
  // The engine's input mode (0 input, 1 counter, 2 low-to-high latch, 3 high-to-low latch,
  // 4 frequency) of each module mode from diModeOrigin on; empty: the same numbers.
  std::vector<int> diModeOrder{};
  int doTimeUs = 1000;              // unit of delays and widths (1000 = ms, 100 = 0.1 ms)
  double ambientOffset = 0;         // 40: the module reports ambient temperature + 40
  double aiFull = 65535;            // full-scale raw code of the analog inputs
  bool aiSignedWide = false;        // the codes are signed 32-bit values within -aiFull..aiFull
  std::vector<uint32_t> aiRanges{}; // power-on range codes, channel ch takes [ch % size]; empty: 0
  std::vector<uint32_t> aoRanges{}; // power-on output range codes, as aiRanges
  int aiChannels = 0;               // nonzero: the model's own input counts, over the bus file's
  int diChannels = 0;
  int doChannels = 0;
  bool directTemperature = false;   // transform mode 1: codes are signed 0.1 degree over the input's range
  bool oneRange = false;            // channel 0's range code serves every channel
  int coldJunctionOffset = 0;       // nonzero: the cold junction in tenths of a degree plus this, 0..65535
  int phases = 0;                   // nonzero: the meter's own phase count, over the bus file's
  bool fullScaleEnergy = false;     // energy codes count value x V x I / 3600 / 1000 = kWh
  bool floatEnergy = false;         // energy registers hold the kWh as a single-precision float
  uint16_t fullScaleFirmware = 0;   // a float model on this firmware counts in the full-scale form
  std::vector<std::pair<uint16_t, uint16_t>> holdingAtStart{};  // plain holding registers' power-on values
  std::vector<std::pair<uint16_t, uint16_t>> inputAtStart{};    // plain input registers' values
  int countRegister = -1;           // >= 0: a plain holding register reporting the module's DO count (bus key DO)
  bool linkedOutputAlarms = false;  // the inputs' alarm states (bAiAlmStatHi) judged by the outputs' alarm links
  bool oneAlarmBothLimits = false;  // one alarm mode and state (the Hi ones) per input judge both limits; a limit
                                    // at 0 is undefined
  bool lineBlockCodes = false;      // meter codes over 10000 of the full scales (the current range in tenths of
                                    // an ampere), signed powers and power factors, the frequency in 1/16 Hz
  // Ranges with codes of their own: an output, power-on or safe code outside its channel's range
  // stands at the range's zero (at power-on and after a range write). Empty: 0..4095 span every range.
  std::vector<AoCodeSpan> aoCodeSpans{};
  // The energies of this block are plain input registers: clearing a phase (bEnergyClear) zeroes its
  // pairs and takes them off the totals; clearing the total phase zeroes every pair.
  const qmrenergy::BlockLayout* plainEnergies = nullptr;
};

// The spec for a model text: the one with the longest matching prefix (the generic spec, without a
// map, when none matches).
const ModelSpec& modelSpec(const std::string& model);
const std::vector<ModelSpec>& modelSpecs();
// The one-template analog input models (OneTemplateInputs.cpp).
void addOneTemplateInputSpecs(std::vector<ModelSpec>& specs);
// The energy meters (EnergyMeters.cpp): the map of an input-register block with the settings at
// holding 256..258.
void addEnergyMeterSpecs(std::vector<ModelSpec>& specs);
// The eight-channel current and voltage inputs (EightChannelInputs.cpp).
void addEightChannelInputSpecs(std::vector<ModelSpec>& specs);
// The register map of the eight-channel inputs with registers of their own (histories, alarms, average).
std::vector<MapRun> eightChannelAiMap();
std::vector<MapRun> energyBlockMap(const qmrenergy::BlockLayout& layout);
// The classic three-phase and single-phase meters (ClassicMeters.cpp).
void addClassicMeterSpecs(std::vector<ModelSpec>& specs);
// The AC current inputs (ACCurrentInputs.cpp).
void addACCurrentSpecs(std::vector<ModelSpec>& specs);
// The weighing bridges (WeighingBridges.cpp).
void addWeighingSpecs(std::vector<ModelSpec>& specs);
// The multi-channel thermocouple modules (TemperatureInputs.cpp).
void addTemperatureInputSpecs(std::vector<ModelSpec>& specs);
// The eight-channel sampling modules with a row of controls per channel (SamplingChannels.cpp).
void addSamplingChannelSpecs(std::vector<ModelSpec>& specs);
// The later three-phase meters (LaterMeters.cpp).
void addLaterMeterSpecs(std::vector<ModelSpec>& specs);
// The register-map meters (RegisterMapMeters.cpp).
void addRegisterMapMeterSpecs(std::vector<ModelSpec>& specs);
// The PWM output module on plain registers (PwmOutputs.cpp).
void addPwmOutputSpecs(std::vector<ModelSpec>& specs);
// The DO, relay and mixed modules of the later series (LaterSeries.cpp).
void addLaterSeriesSpecs(std::vector<ModelSpec>& specs);

}  // namespace sim

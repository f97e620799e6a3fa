// The quantities of the energy meters and the two three-phase input-register blocks that carry
// them: one table each, read by the meter pages and served by the simulator.
#pragma once
#include <array>
#include <cstdint>

namespace qmrenergy {

// A quantity by its number in the energy calls (GetEnergyVal).
enum Quantity : int {
  kCurrent = 0,
  kPhaseVoltage = 1,
  kActivePower = 2,
  kReactivePower = 3,
  kApparentPower = 4,
  kForwardActiveEnergy = 5,
  kForwardReactiveEnergy = 7,
  kPowerFactor = 9,
  kFrequency = 10,
  kThirdEnergy = 11,  // total or apparent energy, as the page labels it
  kLineVoltage = 12,
  kUnbalance = 6,  // the simulator's unbalance values: channel 0 current, 1 voltage (percent over 200)
};
constexpr bool IsEnergy(int q) { return q == kForwardActiveEnergy || q == kForwardReactiveEnergy || q == kThirdEnergy; }

// One item of a block: a quantity per phase (registers first + p * words for phase p) or its
// three-phase total (one value at first).
struct BlockItem {
  int quantity;
  uint16_t first;
  bool total = false;
  constexpr int words() const { return IsEnergy(quantity) ? 2 : 1; }  // energies: a pair, low word first
  constexpr int reg(int phase) const { return total ? first : first + phase * words(); }
};

// A block read from input register 0: `count` registers, or `countWithEnv` with the temperature
// and humidity registers that follow; `phases` values per non-total item (1: a single-phase meter).
struct BlockLayout {
  const BlockItem* items;
  int size;
  uint16_t count;
  uint16_t temperature;
  uint16_t humidity;
  int phases;
  constexpr uint16_t countWithEnv() const { return uint16_t(humidity + 1); }
  constexpr const BlockItem* find(int quantity, bool total = false) const {
    for (int i = 0; i < size; ++i)
      if (items[i].quantity == quantity && items[i].total == total) return &items[i];
    return nullptr;
  }
};

// Short block: registers 0..38, temperature 39 and humidity 40.
inline constexpr BlockItem kShortItems[] = {
    {kCurrent, 0},           {kPhaseVoltage, 3},          {kActivePower, 6},   {kReactivePower, 9},
    {kApparentPower, 12},    {kForwardActiveEnergy, 15},  {kForwardReactiveEnergy, 21},
    {kThirdEnergy, 27},      {kPowerFactor, 33},          {kFrequency, 36},
};
inline constexpr BlockLayout kShortBlock{kShortItems, int(std::size(kShortItems)), 39, 39, 40, 3};

// Long block: registers 0..51 with the line voltages and the three-phase totals, temperature 52
// and humidity 53.
inline constexpr BlockItem kLongItems[] = {
    {kCurrent, 0},
    {kPhaseVoltage, 3},
    {kLineVoltage, 6},
    {kActivePower, 9},
    {kReactivePower, 12},
    {kApparentPower, 15},
    {kForwardActiveEnergy, 18},
    {kForwardReactiveEnergy, 24},
    {kThirdEnergy, 30},
    {kPowerFactor, 36},
    {kFrequency, 39},
    {kActivePower, 42, true},
    {kReactivePower, 43, true},
    {kApparentPower, 44, true},
    {kForwardActiveEnergy, 45, true},
    {kForwardReactiveEnergy, 47, true},
    {kThirdEnergy, 49, true},
    {kPowerFactor, 51, true},
};
inline constexpr BlockLayout kLongBlock{kLongItems, int(std::size(kLongItems)), 52, 52, 53, 3};

// Short block with the three-phase totals: registers 0..48, no line voltages, no environment.
inline constexpr BlockItem kTotalsItems[] = {
    {kCurrent, 0},           {kPhaseVoltage, 3},          {kActivePower, 6},   {kReactivePower, 9},
    {kApparentPower, 12},    {kForwardActiveEnergy, 15},  {kForwardReactiveEnergy, 21},
    {kThirdEnergy, 27},      {kPowerFactor, 33},          {kFrequency, 36},
    {kActivePower, 39, true},           {kReactivePower, 40, true},         {kApparentPower, 41, true},
    {kForwardActiveEnergy, 42, true},   {kForwardReactiveEnergy, 44, true}, {kThirdEnergy, 46, true},
    {kPowerFactor, 48, true},
};
inline constexpr BlockLayout kTotalsBlock{kTotalsItems, int(std::size(kTotalsItems)), 49, 49, 50, 3};

// Line voltages AB, BC, CA of the short-block meters that have them: a read of their own.
constexpr uint16_t kShortLineVoltageReg = 41;

// Single-phase blocks (one phase): the ten registers of the meters with a precision list
// (temperature 10, humidity 11) and the twelve of the meters with both ratios (12 and 13).
inline constexpr BlockItem kSinglePhaseItems[] = {
    {kCurrent, 0},       {kPhaseVoltage, 1},         {kActivePower, 2},  {kReactivePower, 3},
    {kApparentPower, 4}, {kForwardActiveEnergy, 5},  {kThirdEnergy, 7},  {kPowerFactor, 9},
};
inline constexpr BlockLayout kSinglePhaseBlock{kSinglePhaseItems, int(std::size(kSinglePhaseItems)), 10, 10, 11, 1};
inline constexpr BlockItem kRatioMeterItems[] = {
    {kCurrent, 0},       {kPhaseVoltage, 1},        {kActivePower, 2},           {kReactivePower, 3},
    {kApparentPower, 4}, {kForwardActiveEnergy, 5}, {kForwardReactiveEnergy, 7}, {kThirdEnergy, 9},
    {kPowerFactor, 11},
};
inline constexpr BlockLayout kRatioMeterBlock{kRatioMeterItems, int(std::size(kRatioMeterItems)), 12, 12, 13, 1};

// Current and voltage unbalance after the long block's environment registers.
constexpr uint16_t kUnbalanceReg = 54;

// Holding registers of the energy settings.
constexpr uint16_t kVoltageRangeReg = 256;
constexpr uint16_t kCurrentRangeReg = 257;
constexpr uint16_t kPrecisionReg = 258;
constexpr uint16_t kCtRatioReg = 259;
constexpr uint16_t kPtRatioReg = 260;

}  // namespace qmrenergy

// The one-template analog input modules: twelve-bit codes on most, the range each model starts
// in, and where a model's codes are also input registers.
#include "protocol/CallMap.h"
#include "sim/models/ModelMaps.h"

#include <bit>

namespace sim {

namespace {
namespace one_template_inputs {

constexpr uint16_t Low(float v) { return uint16_t(std::bit_cast<uint32_t>(v)); }
constexpr uint16_t High(float v) { return uint16_t(std::bit_cast<uint32_t>(v) >> 16); }
}  // namespace one_template_inputs
}  // namespace

void addOneTemplateInputSpecs(std::vector<ModelSpec>& v) {
  using namespace one_template_inputs;
  using namespace qmrmap;
  const std::vector<uint32_t> currentVoltage = {11, 12, 13, 130, 15};  // 0~20 mA, 4~20 mA, 0~5 V, 1~5 V, 0~2.5 V
  const ModelSpec rows[] = {
      {.name = "twelve-bit current and voltage inputs", .prefixes = {"QMR-3449", "QMR-3449A", "QMR-3449C", "QMR-3977"},
       .aiFull = 4095, .aiRanges = currentVoltage},
      {.name = "twelve-bit voltage and current inputs", .prefixes = {"QMR-38F5"}, .aiFull = 4095,
       .aiRanges = {13, 130, 15, 11, 12}},
      {.name = "twelve-bit inputs 0..12 V", .prefixes = {"QMR-344912"}, .aiFull = 4095, .aiRanges = {140}},
      {.name = "twelve-bit inputs 0..15 V", .prefixes = {"QMR-344915"}, .aiFull = 4095, .aiRanges = {85}},
      {.name = "twelve-bit inputs 0..20 V", .prefixes = {"QMR-344920"}, .aiFull = 4095, .aiRanges = {141}},
      {.name = "twelve-bit inputs 0..30 V", .prefixes = {"QMR-3449-30"}, .aiFull = 4095, .aiRanges = {132}},
      // Codes at input register 0, ranges at holding 200.
      {.name = "twelve-bit current and voltage inputs, codes at input 0", .prefixes = {"QMR-3577"},
       .map = {{Table::Input, 0, 8, ValueRef::Block, bAiValue}, {Table::Holding, 200, 16, ValueRef::Block, bAiRange}},
       .aiFull = 4095, .aiRanges = currentVoltage},
      // Named calls only: not the register map of the averaging "QMR-3874" family.
      {.name = "inputs 0..35 V", .prefixes = {"QMR-3874-3"}, .aiRanges = {114}},
      {.name = "current inputs 0..500 mA", .prefixes = {"QMR-3874-2"}, .aiRanges = {116}},
      // Sixteen-bit codes; the Y variant's through the averaging-meter calls, by the second range table.
      {.name = "voltage and current inputs", .prefixes = {"QMR-3769"}, .exact = true, .aiRanges = {13, 130, 11, 12}},
      {.name = "voltage and current inputs, variant A", .prefixes = {"QMR-3769A"}, .aiRanges = {13, 8, 11, 12}},
      {.name = "high voltage and current inputs", .prefixes = {"QMR-3769H"}, .aiRanges = {138, 131, 135}},
      {.name = "averaging voltage and current inputs", .prefixes = {"QMR-3769Y"}, .aiRanges = {8, 73, 77, 7}},
      {.name = "current inputs 0..200 mA", .prefixes = {"QMR-3769-1"}, .aiRanges = {115}},
      // Eight-channel sampling inputs with a channel panel, by the current table (C1) or the second one.
      {.name = "eight current inputs 0..1 A to -3..3 A", .prefixes = {"QMR-3908C1"}, .aiRanges = {108, 110, 98, 100}},
      {.name = "eight voltage and current inputs, second table", .prefixes = {"QMR-3908HA"}, .aiRanges = {8, 73, 77, 7}},
      // Twelve-bit current and voltage inputs; the QMR-3342+'s ambient sensor as floats at holding 5000
      // (temperature) and 5002 (humidity), low word first, and as signed tenths at 5004 and 5005.
      {.name = "four twelve-bit current and voltage inputs", .prefixes = {"QMR-3342"}, .aiFull = 4095,
       .aiRanges = {11, 12, 13, 130}},
      {.name = "two twelve-bit voltage inputs and an ambient sensor", .prefixes = {"QMR-3342+"}, .aiFull = 4095,
       .aiRanges = {13, 15},
       .holdingAtStart = {{5000, Low(24.5f)}, {5001, High(24.5f)}, {5002, Low(45.5f)}, {5003, High(45.5f)},
                          {5004, 245}, {5005, 455}}},
  };
  v.insert(v.end(), std::begin(rows), std::end(rows));
}

}  // namespace sim

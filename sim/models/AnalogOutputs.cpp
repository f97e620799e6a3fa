// The analog output modules whose pages poll them through the named calls: the ranges each
// channel has at power-on (current channels 0~20 mA or 4~20 mA, voltage channels 0~10 V or 0~5 V;
// the four-output, four-input module -10~+10 V, 0~20 mA, 4~20 mA).
#include "sim/models/ModelMaps.h"

namespace sim {

void addAnalogOutputSpecs(std::vector<ModelSpec>& v) {
  v.push_back({.name = "four outputs, current and voltage in turn", .prefixes = {"QMR-3631"}, .aoRanges = {11, 14, 12, 13}});
  v.push_back({.name = "two outputs, current and voltage", .prefixes = {"QMR-3357"}, .aoRanges = {11, 14}});
  v.push_back({.name = "four outputs with their own ranges and four inputs", .prefixes = {"QMR-3928"},
               .aoRanges = {9, 11, 12, 9}});
}

}  // namespace sim

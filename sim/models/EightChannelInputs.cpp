// The eight-channel current inputs with average and alarms: named calls only (not the register
// map of the averaging "QMR-3874" family), each model starting in its first range.
#include "sim/models/ModelMaps.h"

namespace sim {

void addEightChannelInputSpecs(std::vector<ModelSpec>& v) {
  const ModelSpec rows[] = {
      {.name = "eight current inputs 0..1500 mA, average and alarms", .prefixes = {"QMR-3874A1"}, .aiRanges = {117}},
      {.name = "eight current inputs 0..500 mA, average and alarms", .prefixes = {"QMR-3874A2"}, .aiRanges = {116}},
      {.name = "eight current inputs 0..200 mA, average and alarms", .prefixes = {"QMR-3874A3"}, .aiRanges = {115}},
      {.name = "eight current inputs 0..10 A, average and alarms", .prefixes = {"QMR-3874A4"}, .aiRanges = {134}},
  };
  v.insert(v.end(), std::begin(rows), std::end(rows));
}

}  // namespace sim

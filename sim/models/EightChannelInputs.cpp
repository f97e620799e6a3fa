// The eight-channel current and voltage inputs. Each model has a spec of its own, by its whole
// model text, starting in its page's first range: the register map serves only the models whose
// pages address registers (QMR-3874, V2..V4); the others answer the named calls alone.
#include "sim/models/ModelMaps.h"

namespace sim {

void addEightChannelInputSpecs(std::vector<ModelSpec>& v) {
  const std::vector<MapRun> registers = eightChannelAiMap();
  const ModelSpec rows[] = {
      {.name = "eight inputs, histories and alarms on registers", .prefixes = {"QMR-3874"}, .exact = true,
       .map = registers, .aiRanges = {0x75}},
      {.name = "eight inputs 0..50 V on registers", .prefixes = {"QMR-3874V2"}, .exact = true, .map = registers,
       .aiRanges = {101}},
      {.name = "eight inputs 0..300 V on registers", .prefixes = {"QMR-3874V3"}, .exact = true, .map = registers,
       .aiRanges = {98}},
      {.name = "eight inputs 0..60 V on registers", .prefixes = {"QMR-3874V4"}, .exact = true, .map = registers,
       .aiRanges = {92}},
      {.name = "eight current inputs 0..1500 mA", .prefixes = {"QMR-3874-1"}, .exact = true, .aiRanges = {0x75}},
      {.name = "eight current inputs 0..200 mA", .prefixes = {"QMR-3874-4"}, .exact = true, .aiRanges = {0x73}},
      {.name = "eight current inputs 0..1500 mA, average and alarms", .prefixes = {"QMR-3874A1"}, .aiRanges = {117}},
      {.name = "eight current inputs 0..500 mA, average and alarms", .prefixes = {"QMR-3874A2"}, .aiRanges = {116}},
      {.name = "eight current inputs 0..200 mA, average and alarms", .prefixes = {"QMR-3874A3"}, .aiRanges = {115}},
      {.name = "eight current inputs 0..10 A, average and alarms", .prefixes = {"QMR-3874A4"}, .aiRanges = {134}},
      {.name = "eight current inputs, average and alarms", .prefixes = {"QMR-3874A5"}, .exact = true, .aiRanges = {108}},
      {.name = "eight current inputs, average and alarms", .prefixes = {"QMR-3874A6"}, .exact = true, .aiRanges = {89}},
      {.name = "eight voltage inputs, average and alarms", .prefixes = {"QMR-3874V1"}, .exact = true, .aiRanges = {114}},
  };
  v.insert(v.end(), std::begin(rows), std::end(rows));
}

}  // namespace sim

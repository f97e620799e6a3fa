// Model differences as data: each model's own register map, bound to the state of the named calls,
// and the codings that differ between models.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/SimModule.h"

namespace sim {

// A value of the named-call state: a per-channel block (CallMap Block) or a module-wide scalar.
struct ValueRef {
  enum Kind { Block, Scalar } kind = Block;
  int id = 0;
  int ch = 0;
};

// One run of a model's own map: `count` items from `start` of table `table`.
//  Regs:  one value per item, `regs` registers each (2 = low-order register first).
//  Mask:  one register holding the bits of channels firstCh..firstCh+15 of a block (count 1).
//  Bits:  one coil/discrete per item.
// Scalars occupy one item (count 1).
struct MapRun {
  Table table;
  uint16_t start;
  uint16_t count;
  ValueRef::Kind kind;
  int id;
  enum Shape { Regs, Mask, Bits } shape = Regs;
  int regs = 1;
  int firstCh = 0;
};

struct ModelSpec {
  std::string name;                 // for messages
  std::vector<std::string> prefixes; // model texts this spec serves (prefix match)
  std::vector<MapRun> map;
  int doModeOrigin = 0;             // 1: output modes numbered 1..4
  int diModeOrigin = 0;             // 1: input modes numbered 1..5
  int doTimeUs = 1000;              // unit of delays and widths (1000 = ms, 100 = 0.1 ms)
  double ambientOffset = 0;         // 40: the module reports ambient temperature + 40
  double aiFull = 65535;            // full-scale raw code of the analog inputs
};

// The spec for a model text (the generic spec, without a map, when none matches).
const ModelSpec& modelSpec(const std::string& model);
const std::vector<ModelSpec>& modelSpecs();

}  // namespace sim

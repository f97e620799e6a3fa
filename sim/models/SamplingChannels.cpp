// The eight-channel sampling modules with a row of controls per channel: the QMR-3908HD on the
// analog-input calls with signed values in 0.1 mV (-50000..50000 over -5..+5 V, range code 8) and
// the watchdog's time and mode; the QMR-3908HE with 24-bit codes that input registers 0.. also
// report, two registers a code, low-order first.
#include "sim/models/ModelMaps.h"

#include "protocol/CallMap.h"

namespace sim {

void addSamplingChannelSpecs(std::vector<ModelSpec>& v) {
  v.push_back({.name = "eight signed inputs in 0.1 mV", .prefixes = {"QMR-3908HD"}, .aiFull = 50000,
               .aiSignedWide = true, .aiRanges = {8}});
  v.push_back({.name = "eight 24-bit inputs, codes at input 0", .prefixes = {"QMR-3908HE"},
               .map = {{.table = Table::Input, .start = 0, .count = 8, .kind = ValueRef::Block, .id = qmrmap::bAiValue,
                        .regs = 2}},
               .aiFull = 16777215, .aiRanges = {8}});  // -10..+10 V
}

}  // namespace sim

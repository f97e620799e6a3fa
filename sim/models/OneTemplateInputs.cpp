// The one-template analog input modules: twelve-bit codes on most, the range each model starts
// in, and where a model's codes are also input registers.
#include "protocol/CallMap.h"
#include "sim/models/ModelMaps.h"

namespace sim {

void addOneTemplateInputSpecs(std::vector<ModelSpec>& v) {
  using namespace qmrmap;
  constexpr uint32_t kCurrentVoltage[] = {11, 12, 13, 130, 15};  // 0~20 mA, 4~20 mA, 0~5 V, 1~5 V, 0~2.5 V
  auto add = [&](const char* name, std::vector<std::string> prefixes, std::vector<uint32_t> ranges, double full,
                 std::vector<MapRun> map = {}) {
    ModelSpec s;
    s.name = name;
    s.prefixes = std::move(prefixes);
    s.aiRanges = std::move(ranges);
    s.aiFull = full;
    s.map = std::move(map);
    v.push_back(std::move(s));
  };
  const std::vector<uint32_t> currentVoltage(std::begin(kCurrentVoltage), std::end(kCurrentVoltage));
  add("twelve-bit current and voltage inputs", {"QMR-3449", "QMR-3449A", "QMR-3449C", "QMR-3977"}, currentVoltage,
      4095);
  add("twelve-bit voltage and current inputs", {"QMR-38F5"}, {13, 130, 15, 11, 12}, 4095);
  add("twelve-bit inputs 0..12 V", {"QMR-344912"}, {140}, 4095);
  add("twelve-bit inputs 0..15 V", {"QMR-344915"}, {85}, 4095);
  add("twelve-bit inputs 0..20 V", {"QMR-344920"}, {141}, 4095);
  add("twelve-bit inputs 0..30 V", {"QMR-3449-30"}, {132}, 4095);
  // Codes at input register 0, ranges at holding 200.
  add("twelve-bit current and voltage inputs, codes at input 0", {"QMR-3577"}, currentVoltage, 4095,
      {{Table::Input, 0, 8, ValueRef::Block, bAiValue}, {Table::Holding, 200, 16, ValueRef::Block, bAiRange}});
  // Named calls only: not the register map of the averaging "QMR-3874" family.
  add("inputs 0..35 V", {"QMR-3874-3"}, {114}, 65535);
  add("current inputs 0..500 mA", {"QMR-3874-2"}, {116}, 65535);
}

}  // namespace sim

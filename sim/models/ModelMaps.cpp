#include "sim/models/ModelMaps.h"

#include "devicelib/calls/CallMap.h"

namespace sim {
namespace {

using namespace qmrmap;
constexpr auto B = ValueRef::Block;
constexpr auto S = ValueRef::Scalar;

// Eight-channel analog input with averaging, history and alarms.
std::vector<MapRun> eightChannelAiMap() {
  return {
      {Table::Input, 0, 8, B, bAiValue},
      {Table::Input, 256, 8, B, bAiValue},
      {Table::Input, 65, 1, S, sAiAvg},
      {Table::Holding, 135, 1, S, sAiTransformMode},
      {Table::Holding, 136, 8, B, bAiRange},
      {Table::Holding, 220, 1, B, bAiEnable, MapRun::Mask, 1, 0},
      {Table::Holding, 221, 1, B, bAiEnable, MapRun::Mask, 1, 16},
      {Table::Input, 225, 8, B, bAiHistMax},
      {Table::Input, 290, 1, S, sAiHistAvgMax},
      {Table::Input, 292, 8, B, bAiHistMin},
      {Table::Input, 357, 1, S, sAiHistAvgMin},
      {Table::Holding, 359, 8, B, bAiAlmValHi},
      {Table::Holding, 424, 8, B, bAiAlmValLow},
      {Table::Holding, 513, 1, S, sSafeMode},
      {Table::Holding, 514, 1, S, sSafeTime},
      {Table::Input, 522, 8, B, bAiAlmModeHi},
      {Table::Holding, 522, 8, B, bAiAlmModeHi},
      {Table::Input, 587, 8, B, bAiAlmModeLow},
      {Table::Holding, 587, 8, B, bAiAlmModeLow},
      {Table::Input, 652, 1, S, sAiAvgAlmValHi},
      {Table::Holding, 652, 1, S, sAiAvgAlmValHi},
      {Table::Input, 653, 1, S, sAiAvgAlmValLow},
      {Table::Holding, 653, 1, S, sAiAvgAlmValLow},
      {Table::Input, 655, 1, S, sAiAvgAlmModeHi},
      {Table::Holding, 655, 1, S, sAiAvgAlmModeHi},
      {Table::Input, 656, 1, S, sAiAvgAlmModeLow},
      {Table::Holding, 656, 1, S, sAiAvgAlmModeLow},
      {Table::Coil, 915, 8, B, bAiAlmStatHi, MapRun::Bits},
      {Table::Coil, 980, 1, S, sAiAvgAlmStatHi, MapRun::Bits},
      {Table::Coil, 982, 8, B, bAiAlmStatLow, MapRun::Bits},
      {Table::Coil, 1047, 1, S, sAiAvgAlmStatLow, MapRun::Bits},
      {Table::Coil, 1049, 8, B, bAiAvgEnable, MapRun::Bits},
      {Table::Coil, 1114, 8, B, bAiResetHistMax, MapRun::Bits},
      {Table::Coil, 1179, 1, S, sAiResetHistAvgMax, MapRun::Bits},
      {Table::Coil, 1181, 8, B, bAiResetHistMin, MapRun::Bits},
      {Table::Coil, 1246, 1, S, sAiResetHistAvgMin, MapRun::Bits},
  };
}

std::vector<ModelSpec> makeSpecs() {
  std::vector<ModelSpec> v;
  ModelSpec ai8;
  ai8.name = "eight-channel averaging AI";
  ai8.prefixes = {"QMR-3874"};
  ai8.map = eightChannelAiMap();
  v.push_back(ai8);
  return v;
}

}  // namespace

const std::vector<ModelSpec>& modelSpecs() {
  static const std::vector<ModelSpec> specs = makeSpecs();
  return specs;
}

const ModelSpec& modelSpec(const std::string& model) {
  static const ModelSpec generic{"generic", {}, {}};
  for (const auto& s : modelSpecs())
    for (const auto& p : s.prefixes)
      if (model.compare(0, p.size(), p) == 0) return s;
  return generic;
}

}  // namespace sim

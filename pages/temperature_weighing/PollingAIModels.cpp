/*
 * Builds the rows for two polling input modules by copying one constant template and then filling
 * in the caption and range table of each. Control ids, scaling, read call and threading flags live
 * only in the template, so a change there affects both modules.
 */
#include "pages/temperature_weighing/PollingAIModels.h"

namespace kiv::temperature_weighing {

namespace {
namespace polling_ai_models {

using kiv::one_template::ReadCall;
using kiv::one_template::SOneTemplateModel;
using kiv::one_template::SRangeItem;
using kiv::one_template::ValueFormat;

constexpr SRangeItem kFourInputRanges[] = {
    {"0 ～ 20mA", 11}, {"4 ～ 20mA", 12}, {"0 ～ 5V", 13}, {"1 ～ 5V", 130}, {"0 ～ 2.5V", 15}};
// Holds the three voltage entries of the four-input table with the same codes; a changed code has
// to be edited in both.
constexpr SRangeItem kTwoInputRanges[] = {{"0 ～ 5V", 13}, {"1 ～ 5V", 130}, {"0 ～ 2.5V", 15}};

// Twelve-bit codes through the averaging-meter call; every channel on; only a failed safe-time
// write is logged.
constexpr SOneTemplateModel kPolling = {
    .ids = {.interval = 1282, .start = 1584, .stop = 1585, .safeTime = 1283, .setSafeTime = 1351, .aiFrame = 1748,
            .waveFrame = 1746, .recorderFrame = 1749, .caption = 1751},
    .waveRawMax = 4095, .fullScale = 4096, .read = ReadCall::AveragingInt, .format = ValueFormat::Three,
    .columnsByEnable = true, .joinOnStop = true,
    .startPassOnWorker = true};

}  // namespace polling_ai_models
}  // namespace

const polling_ai_models::SOneTemplateModel kModel3342 = [] {
  using namespace polling_ai_models;
  // kPolling is constexpr and cannot be modified, so the lambda edits a copy and returns it, which
  // lets the finished row be const.
  SOneTemplateModel m = kPolling;
  m.caption = "QMR-3342(4路模拟量采集）";
  m.ranges = kFourInputRanges;
  return m;
}();

const polling_ai_models::SOneTemplateModel kModel3342Plus = [] {
  using namespace polling_ai_models;
  SOneTemplateModel m = kPolling;
  m.caption = "QMR-3342+(2路模拟量采集）";
  m.ranges = kTwoInputRanges;
  return m;
}();

}  // namespace kiv::temperature_weighing

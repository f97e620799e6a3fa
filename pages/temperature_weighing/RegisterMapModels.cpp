#include "pages/temperature_weighing/RegisterMapModels.h"

#include <iterator>

namespace kiv::temperature_weighing {

namespace {
namespace register_map_models {

using namespace kiv::register_ai;

constexpr SRegisterRange kRanges3790[] = {
    {"-1 ～ +1V", 6, -1, 1, "V"},          {"-2.5 ～ +2.5V", 7, -2.5f, 2.5f, "V"}, {"-5 ～ +5V", 8, -5, 5, "V"},
    {"-10 ～ +10V", 9, -10, 10, "V"},      {"0 ～ 5V", 13, 0, 5, "V"},             {"0 ～ +10V", 14, 0, 10, "V"},
    {"0 ～ 2.5V", 15, 0, 2.5f, "V"},       {"1 ～ 5V", 130, 1, 5, "V"},            {"0 ～ 1V", 137, 0, 1, "V"},
    {"0 ～ 12V", 140, 0, 12, "V"},         {"-12 ～ +12V", 146, -12, 12, "V"},     {"-500～+500mV", 5, -500, 500, "mV"},
    {"0～+500mV", 107, 0, 500, "mV"},      {"-150～+150mV", 4, -150, 150, "mV"},   {"0～+150mV", 106, 0, 150, "mV"},
    {"-20 ～ +20mA", 10, -20, 20, "mA"},   {"0 ～ 20mA", 11, 0, 20, "mA"},         {"4 ～ 20mA", 12, 4, 20, "mA"}};
static_assert(std::size(kRanges3790) == 18);

constexpr SRegisterRange kRanges3769KS[] = {
    {"0 ～ 5V", 13, 0, 5, "V"},              {"1 ～ 5V", 130, 1, 5, "V"},           {"-5 ～ +5V", 8, -5, 5, "V"},
    {"-10 ～ +10V", 9, -10, 10, "V"},        {"0 ～ +10V", 14, 0, 10, "V"},         {"-1 ～ +1V", 6, -1, 1, "V"},
    {"-500 ～ +500mV", 5, -500, 500, "mV"},  {"-150 ～ +150mV", 4, -150, 150, "mV"}, {"0 ～ 20mA", 11, 0, 20, "mA"},
    {"4 ～ 20mA", 12, 4, 20, "mA"},          {"-20 ～ 20mA", 10, -20, 20, "mA"},    {"0 ～ 22mA", 128, 0, 22, "mA"}};
static_assert(std::size(kRanges3769KS) == 12);

// What both models share: conversion registers with limits, enables written back
// as the whole word, the library's watchdog calls for the safe time, one "Time" column.
constexpr SRegisterAIModel EightChannel(const char* caption, std::span<const SRegisterRange> ranges) {
  return {.caption = caption, .ranges = ranges, .listRanges = int(ranges.size()),
          .records = {.convert = true, .upDownLimit = true, .enableToDevice = true, .directScale = true,
                      .fullScale = 65535},
          .format = RangeFormat::Range, .customFullScale = 65535, .dateHeader = nullptr, .checkBox = false,
          .conversion = true, .units = false, .statusInputs = false, .families = {},
          .rangeCaptionInHeader = false, .fixedMask = 0, .safeTime = SafeTime::WatchdogCalls,
          .startupWatchdogRead = false, .paramWatchdogTime = false, .refreshShowsSafeTime = false,
          .paramRefresh = false, .keepParamCodes = false, .safeTimeCaption = "安全通信时间", .paramCodes = false,
          .unknownOrderAsLittle = true, .floatDecimals = 2, .captionId = 1463};
}

}  // namespace register_map_models
}  // namespace

// The safe time is read once at start-up; the values by range with four decimals; the custom
// format over a twelve-bit full scale, as the module's page has it.
const kiv::register_ai::SRegisterAIModel kModel3790 = [] {
  using namespace register_map_models;
  SRegisterAIModel m = EightChannel("QMR-3790(8路AI输入)", kRanges3790);
  m.kb = true;
  m.kbAfterLimits = true;
  m.format = RangeFormat::RangeFixed;
  m.rangeDecimals = 4;
  m.customDecimals = 4;
  m.customFullScale = 4095;
  return m;
}();

// Two-character units at input 7000; every parameter pass reads the safe time first and ends with
// the page's refresh; start, the window and "获取所有参数" wait for the first pass.
const kiv::register_ai::SRegisterAIModel kModel3769KS = [] {
  using namespace register_map_models;
  SRegisterAIModel m = EightChannel("QMR-3769KS(8路AI输入)", kRanges3769KS);
  m.records.unit = true;
  m.records.unitBytes = 2;
  m.units = true;
  m.unitsAfterRanges = true;
  m.paramWatchdogTime = true;
  m.refreshShowsSafeTime = true;
  m.paramRefresh = true;
  m.readAllButton = true;
  m.lockFirstPass = true;
  return m;
}();

std::span<const kiv::register_ai::SRegisterRange> Ranges3790() { return register_map_models::kRanges3790; }
std::span<const kiv::register_ai::SRegisterRange> Ranges3769KS() { return register_map_models::kRanges3769KS; }

}  // namespace kiv::temperature_weighing

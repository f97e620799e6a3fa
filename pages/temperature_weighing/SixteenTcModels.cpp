#include "pages/temperature_weighing/SixteenTcModels.h"

namespace kiv::temperature_weighing {

namespace {

constexpr STc16Range kRanges[] = {
    {"K型(-40～1300℃)", 112}, {"E型(0～1000℃)", 19},  {"R型(0～1700℃)", 20},    {"S型(0～1768℃)", 21},
    {"B型(250～1800℃)", 113}, {"T型(-200～400℃)", 18}, {"J型(0～1200℃)", 16},    {"N型(0～1300℃)", 23},
};
// Without type B.
constexpr STc16Range kRangesNoB[] = {
    {"K型(-40～1300℃)", 112}, {"E型(0～1000℃)", 19}, {"R型(0～1700℃)", 20}, {"S型(0～1768℃)", 21},
    {"T型(-200～400℃)", 18},  {"J型(0～1200℃)", 16}, {"N型(0～1300℃)", 23},
};

}  // namespace

const SSixteenTcModel kModel3622 = {.code = 0x3622, .deviceType = 0x3622, .ranges = kRanges};

const SSixteenTcModel kModel3622D = {.code = 0x8000EC08, .deviceType = 0x3622D, .ranges = kRanges,
                                     .rangeLocked = true, .rowsBeforeNextReading = true};

const SSixteenTcModel kModel3622F = {.code = 0xC7BC34DA, .deviceType = 0x3622F, .ranges = kRangesNoB,
                                     .adcRate = true};

const SSixteenTcModel kModel3976 = {.code = 0xF2950E58, .deviceType = 0x3976, .ranges = kRanges,
                                    .burnoutOption = false, .showThrottleMs = 100,
                                    .enableWrite = EnableWrite::ClickedBox, .customFormat = true};

int Tc16RangeIndex(std::span<const STc16Range> ranges, int32_t code) {
  for (size_t i = 0; i < ranges.size(); ++i)
    if (ranges[i].code == code) return int(i);
  return -1;
}

}  // namespace kiv::temperature_weighing

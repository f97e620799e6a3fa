/*
 * Describes four thermocouple modules as constant rows for one shared page, where a field left out
 * keeps the default of STcInputModel.
 */
#include "pages/temperature_weighing/SixteenTcModels.h"

namespace kiv::temperature_weighing {

namespace {

using kiv::tc_input::kThermocoupleRanges;
using kiv::tc_input::STcRange;

// Without type B.
constexpr STcRange kRangesNoB[] = {
    {"K型(-40～1300℃)", 112}, {"E型(0～1000℃)", 19}, {"R型(0～1700℃)", 20}, {"S型(0～1768℃)", 21},
    {"T型(-200～400℃)", 18},  {"J型(0～1200℃)", 16}, {"N型(0～1300℃)", 23},
};

}  // namespace

const SSixteenTcModel kModel3622 = {.ranges = kThermocoupleRanges};

const SSixteenTcModel kModel3622D = {.deviceType = 0x3622D, .ranges = kThermocoupleRanges,
                                     .rangeLocked = true, .rowsBeforeNextReading = true};

// The selected index picks the code written to the range register, so the second entry of this
// shorter table writes 19.
const SSixteenTcModel kModel3622F = {.deviceType = 0x3622F, .ranges = kRangesNoB,
                                     .adcRate = true};

// With ClickedBox a click changes one bit of the enables the page keeps, instead of collecting all
// sixteen boxes.
const SSixteenTcModel kModel3976 = {.deviceType = 0x3976, .ranges = kThermocoupleRanges,
                                    .burnoutOption = false, .showThrottleMs = 100,
                                    .enableWrite = EnableWrite::ClickedBox, .customFormat = true};

}  // namespace kiv::temperature_weighing

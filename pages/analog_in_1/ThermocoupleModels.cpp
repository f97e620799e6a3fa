#include "pages/analog_in_1/ThermocoupleModels.h"

namespace kiv::analog_in_1 {

namespace {

constexpr SInputRangeItem kRanges3444[] = {
    {"-15～+15mV", 1},      {"-50～+50mV", 2},        {"-100 ～ +100mV", 3}, {"-500 ～ +500mV", 5},
    {"-1 ～ +1V", 6},       {"-2.5 ～ +2.5V", 7},     {"-5.0 ～ +5.0V", 8},  {"-10.0 ～ +10.0V", 9},
    {"-20～+20mA", 10},     {"4～+20mA", 12},         {"J型(0～1200℃)", 16}, {"K型(0～1300℃)", 17},
    {"T型(-200～400℃)", 18}, {"E型(0～1000℃)", 19},    {"R型(0～1700℃)", 20}, {"S型(0～1768℃)", 21},
    {"B型(0～1800℃)", 22},
};

}  // namespace

const SThermocoupleModel kModel3444 = {
    .code = 0x3444, .model = "QMR-3444", .title = "%1(8 路热电偶模拟量输入)", .ranges = kRanges3444,
    .firmwareRange15mV = 0x613, .firmwareCalibration = 0x614, .breakShown = "8888.8 ",
    .intervalMs = 1000};

}  // namespace kiv::analog_in_1

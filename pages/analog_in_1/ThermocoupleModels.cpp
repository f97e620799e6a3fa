/*
 * Defines the constant records that turn one thermocouple page class into several models. Each
 * record joins a range list, whose codes become the data of the combo items, with switches that
 * the page code tests when it builds, connects and runs its controls. The records hold only spans
 * into the lists, which therefore must live as long as the program. Fields not named here take the
 * defaults of SThermocoupleModel, and those named must follow its declaration order. Including the
 * header also gives the const records external linkage, through its extern declaration.
 */
#include "pages/analog_in_1/ThermocoupleModels.h"

namespace kiv::analog_in_1 {

namespace {

// The ±15 mV entry must stay first, since the firmware gate firmwareRange15mV refers to entry 0.
// Codes have gaps (4, 11 and 13 to 15 are absent), so an index cannot stand in for a code.
constexpr SInputRangeItem kRanges3444[] = {
    {"-15～+15mV", 1},      {"-50～+50mV", 2},        {"-100 ～ +100mV", 3}, {"-500 ～ +500mV", 5},
    {"-1 ～ +1V", 6},       {"-2.5 ～ +2.5V", 7},     {"-5.0 ～ +5.0V", 8},  {"-10.0 ～ +10.0V", 9},
    {"-20～+20mA", 10},     {"4～+20mA", 12},         {"J型(0～1200℃)", 16}, {"K型(0～1300℃)", 17},
    {"T型(-200～400℃)", 18}, {"E型(0～1000℃)", 19},    {"R型(0～1700℃)", 20}, {"S型(0～1768℃)", 21},
    {"B型(0～1800℃)", 22},
};

// Entry 0 is ±50 mV here, so the record using this list keeps firmwareRange15mV at 0.
constexpr SInputRangeItem kRanges3721[] = {
    {"-50～+50mV", 2},      {"J型(0～1200℃)", 16}, {"K型(0～1300℃)", 17}, {"T型(-200～400℃)", 18},
    {"E型(0～1000℃)", 19}, {"R型(0～1700℃)", 20}, {"S型(0～1768℃)", 21}, {"B型(0～1800℃)", 22},
};

// Codes 32 to 36 and 64 to 68 lie outside the thermocouple span 16 to 22, so the break rule of
// kModel3374C cannot be the default one, which goes by those codes.
constexpr SInputRangeItem kRanges3374C[] = {
    {"Pt100(-200℃～600℃)", 32}, {"Pt100(-100℃～100℃)", 33}, {"Pt100(0℃～100℃)", 34},
    {"Pt100(0℃～200℃)", 35},    {"Pt100(0℃～600℃)", 36},    {"Cu50(-50℃～150℃)", 64},
    {"Cu100(-50℃～150℃)", 65},  {"BA1(-200℃～650℃)", 66},   {"BA2(-200℃～650℃)", 67},
    {"G53(-50℃～150℃)", 68},
};

// The single choice has index 0 but code 35.
constexpr SInputRangeItem kRanges3374D[] = {{"Pt100(0℃～200℃)", 35}};

// Not sorted by code: index 0 holds 10 and index 1 holds 1. Codes 23 to 25 lie past kLastTcCode.
constexpr SInputRangeItem kInputTypes3578F[] = {
    {"-20～+20mA", 10},      {"-15～+15mV", 1},       {"-50～+50mV", 2},       {"-100 ～ +100mV", 3},
    {"-150 ～ +150mV", 4},   {"-500 ～ +500mV", 5},   {"-1 ～ +1V", 6},        {"-2.5 ～ +2.5V", 7},
    {"J型(0～1200℃)", 16},   {"K型(0～1300℃)", 17},   {"T型(-200～400℃)", 18}, {"E型(0～1000℃)", 19},
    {"R型(0～1700℃)", 20},   {"S型(0～1768℃)", 21},   {"B型(0～1800℃)", 22},   {"N型(0～1300℃)", 23},
    {"C型(0～2090℃)", 24},   {"钨铼5-钨铼26(0～2310℃)", 25},
};

}  // namespace

// Two separate gates: 0x613 for the ±15 mV range, 0x614 for the calibration buttons. With no
// adjustRangeBox, OnEnChangeAdjust hands over to OnEnChangeCalibData.
const SThermocoupleModel kModel3444 = {
    .title = "%1(8 路热电偶模拟量输入)", .ranges = kRanges3444,
    .firmwareRange15mV = 0x613, .firmwareCalibration = 0x614, .breakShown = "8888.8 ",
    .intervalMs = 1000, .readFailure = "数据读取失败!", .timeFormat = "%d-%02d-%02d:%02d:%02d:%02d",
    .stateFailure = "获取断偶状态失败!"};

// EnvironmentTemp makes ReadColdJunction ask for a float temperature instead of scaling input
// register 399 by a tenth.
const SThermocoupleModel kModel3721 = {
    .title = "%1(8 路热电偶模拟量输入)", .ranges = kRanges3721,
    .firmwareRange15mV = 0, .firmwareCalibration = 0x621, .breakShown = "8888.8\t", .intervalMs = 1000,
    .acquire = TcAcquire::Paced, .coldJunction = TcColdJunction::EnvironmentTemp,
    .valueText = TcValueText::Decimals, .kbReadAlways = true, .readSecondaryCal = false,
    .copyEnableButton = false, .intervalLabel = "数据刷新间隔", .intervalUnit = "mS", .recorderFrame = 2117,
    .waveFrame = 2190, .adjustRangeBox = "范围在12.7~-12.8", .readFailure = "数据读取失败!",
    .stateFailure = "获取断偶状态失败!", .address2Wait = TcAddress2Wait::AfterInfo, .copyTips = false, .stateFirst = true, .waveRangeOnly = true,
    .aiGroupOutside = true};

}  // namespace kiv::analog_in_1

namespace kiv::analog_in_1 {

// adChannelEnable swaps the cold junction and calibration groups for the safe time, so calibration
// can keep its default of true without any button appearing.
const SThermocoupleModel kModel3374C = {
    .title = "%1(6路热电偶输入)", .ranges = kRanges3374C,
    .firmwareRange15mV = 0, .firmwareCalibration = 0, .breakShown = "8888.88", .intervalMs = 1000,
    .acquire = TcAcquire::Paced, .valueText = TcValueText::TwoDecimals, .intervalLabel = "数据刷新间隔",
    .intervalUnit = "mS", .recorderFrame = 1726, .waveFrame = 2201, .readFailure = "数据读取失败!",
    .adChannelEnable = true, .breakRule = TcBreak::EveryChannel,
    .stateFailure = "获取断偶状态失败!", .safeTimeNote = "注:安全通信时间范围(5~65535)",
    .address2Wait = TcAddress2Wait::None,
    .aiGroupOutside = true};

// Unlike kModel3374C it names no acquire mode and so runs on the default Timer, with the default
// interval label and unit.
const SThermocoupleModel kModel3374D = {
    .title = "%1(6路热电偶输入)", .ranges = kRanges3374D,
    .firmwareRange15mV = 0, .firmwareCalibration = 0, .breakShown = "8888.8", .intervalMs = 1000,
    .valueText = TcValueText::RangeWithUnit, .recorderFrame = 1726, .waveFrame = 2430,
    .readFailure = "数据读取失败!", .adChannelEnable = true, .breakRule = TcBreak::EveryChannelAtMaximum, .csvWholeText = true,
    .stateFailure = "获取断偶状态失败!", .safeTimeNote = "范围:5~65535\n禁用:0",
    .address2Wait = TcAddress2Wait::None,
    .aiGroupOutside = true};

}  // namespace kiv::analog_in_1

namespace kiv::analog_in_1 {

// One input type serves all channels, so the grid loses its range column. An adjustment out of
// range is logged and then clamped in edit 1219, without a message box.
const SThermocoupleModel kModel3578F = {
    .title = "QMR-3578(8路热电偶模拟量输入)", .ranges = kInputTypes3578F,
    .firmwareRange15mV = 0, .firmwareCalibration = 0, .breakShown = "", .intervalMs = 1000,
    .coldJunction = TcColdJunction::EnvironmentTemp, .valueText = TcValueText::RangeWithUnit,
    .copyEnableButton = false, .intervalLabel = "数据刷新间隔", .intervalUnit = "mS", .recorderFrame = 1749,
    .adjustRangeBox = "范围在12.7~-12.8", .readFailure = "读取AD模拟量输入值失败！", .breakRule = TcBreak::None,
    .csvWholeText = true, .sharedInputType = true, .waveform = false, .calibration = false,
    .headerUnits = false, .adjustRangeLogged = true,
    .coldJunctionIds = {.read = 1522, .temperature = 1218, .adjust = 1217, .value = 1219}, .coldJunctionGroup = ""};

}  // namespace kiv::analog_in_1

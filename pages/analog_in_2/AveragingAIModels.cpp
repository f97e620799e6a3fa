/*
 * Holds the constant rows of the averaging pages and the variants two of the pages choose from.
 * Each row passes its page part through one function that sets the common acquisition values, then
 * adds conversion, burnout or temperature settings beside it. The variants are private to this
 * file and reached through the two accessors at the end, which return references to constants that
 * live as long as the program.
 */
#include "pages/analog_in_2/AveragingAIModels.h"

namespace kiv::analog_in_2 {
namespace {

// Lists the same fourteen codes as k3104NRanges in another order: position 0 is code 9 here and 4
// there, so a position is valid for its own table alone.
constexpr SRangeItem kMeterRanges[] = {
    {"-10 ～ 10V", 9},  {"-5 ～ 5V", 8},    {"-2.5 ～ 2.5V", 7}, {"-1 ～ 1V", 6},     {"-500 ～ 500mV", 5},
    {"-150 ～ 150mV", 4}, {"0 ～ 10V", 14}, {"0 ～ 5V", 13},     {"0 ～ 2.5V", 15},   {"1 ～ 5V", 130},
    {"-20 ～ 20mA", 10}, {"0 ～ 20mA", 11}, {"4 ～ 20mA", 12},   {"0 ～ 22mA", 128}};
constexpr SRangeItem k3104NRanges[] = {
    {"-150 ～ +150mV", 4}, {"-500 ～ +500mV", 5}, {"-1 ～ +1V", 6},   {"-2.5 ～ +2.5V", 7}, {"0 ～ +2.5V", 15},
    {"-5 ～ +5V", 8},      {"0 ～ 5V", 13},       {"1 ～ 5V", 130},   {"0 ～ 10V", 14},     {"-10 ～ +10V", 9},
    {"-20 ～ +20mA", 10},  {"0 ～ 20mA", 11},     {"4 ～ 20mA", 12},  {"0 ～ 22mA", 128}};
// The first eight entries equal k3341Ranges in code and order; the three WRe types follow, so
// shared positions agree between the two pages.
constexpr SRangeItem k3481Ranges[] = {
    {"K型(-40～1300℃)", 112}, {"E型(0～1000℃)", 19}, {"R型(0～1700℃)", 20},  {"S型(0～1768℃)", 21},
    {"B型(250～1800℃)", 113}, {"T型(-200～400℃)", 18}, {"J型(0～1200℃)", 16}, {"N型(0～1300℃)", 23},
    {"WRe5-WRe26(0～2310℃)", 25}, {"WRe3-WRe25(0～2315℃)", 26}, {"WRe5-WRe20(0～2500℃)", 27}};
// The millivolt range comes first and shifts the types by one against k3341Ranges: type K is at
// position 1, not 0.
constexpr SRangeItem k3721Ranges[] = {
    {"-50～+50mV", 2},      {"K型(-40～1300℃)", 112}, {"E型(0～1000℃)", 19},  {"R型(0～1700℃)", 20},
    {"S型(0～1768℃)", 21}, {"B型(250～1800℃)", 113}, {"T型(-200～400℃)", 18}, {"J型(0～1200℃)", 16}};
constexpr SRangeItem k3341Ranges[] = {
    {"K型(-40～1300℃)", 112}, {"E型(0～1000℃)", 19}, {"R型(0～1700℃)", 20},  {"S型(0～1768℃)", 21},
    {"B型(250～1800℃)", 113}, {"T型(-200～400℃)", 18}, {"J型(0～1200℃)", 16}, {"N型(0～1300℃)", 23}};
constexpr SRangeItem kHCRanges[] = {{"0 ～ 20mA", 11}, {"4 ～ 20mA", 12}, {"0 ～ 5V", 13}};
constexpr SRangeItem kHVRanges[] = {{"-20 ～ 20mV", 129}, {"-30 ～ 30mV", 139}};

// Ids of the pages with the frame box 1463.
constexpr SOneTemplateIds kIds1463 = {.interval = 1282, .start = 1584, .stop = 1585, .safeTime = 1283,
                                      .setSafeTime = 1351, .aiFrame = 1748, .waveFrame = 1746,
                                      .recorderFrame = 1749, .caption = 1463};
constexpr SOneTemplateIds kIds3104N = {.interval = 1282, .start = 1125, .stop = 1127, .safeTime = 1283,
                                       .setSafeTime = 1351, .aiFrame = 1748, .waveFrame = 1746,
                                       .recorderFrame = 1726, .caption = 1464};
// Id 1352 sets the safe time here but is a temperature id in the QMR-3481 row, so the id sets
// cannot be swapped between pages.
constexpr SOneTemplateIds kIds3575H = {.interval = 1282, .start = 1584, .stop = 1585, .safeTime = 1284,
                                       .setSafeTime = 1352, .aiFrame = 1748, .waveFrame = 1746,
                                       .recorderFrame = 1749, .caption = 1463};

// Acquisition shared by every row: 32-bit codes, full scale 65536, joined on Stop.
constexpr SOneTemplateModel Page(SOneTemplateModel m) {
  // Works on its own copy and overwrites these four members, so a value a row gives for them is
  // lost; a page that needs another must set it after this call. The largest code is 65535 but the
  // divisor is 65536, the number of codes.
  m.read = ReadCall::AveragingInt;
  m.waveRawMax = 65535;
  m.fullScale = 65536;
  m.joinOnStop = true;
  return m;
}

const SThermoVariant k3721 = {"QMR-3721N", "QMR-3721N(8路热电偶模拟量输入)", k3721Ranges};

// Carries its own pair, 4095 and 4096, because Page puts 65535 and 65536 into the QMR-3575H row.
// On 0 to 20 mA one step is 20 / 4096, about 0.005 mA.
const SOneChannelVariant kHC = {"QMR-3575HC", "QMR-3575HC（1路模拟量采集）", 4095, 4096, kHCRanges,
                                "主动上传", {"不使能", "使能"}};
const SOneChannelVariant kHV = {"QMR-3575HV", "QMR-3575HV（1路模拟量采集）", 65535, 65536, kHVRanges,
                                nullptr, {"RS485", "RS232"}};

}  // namespace

const SAveragingAIModel kModel3362N = {
    .page = Page({.caption = "QMR-3362N(8路模拟量采集)", .ids = kIds1463, .format = ValueFormat::Three,
                  .ranges = kMeterRanges, .curveFollowsChannel = true,
                  .lockEnableAll = true}),
    .conversion = Conversion::Meter, .historyAndAverage = true};
const SAveragingAIModel kModel3104N = {
    .page = Page({.caption = "QMR-3104N(16路模拟量输入)", .ids = kIds3104N, .format = ValueFormat::Three,
                  .ranges = k3104NRanges, .readFailure = "AI读取失败", .noPortBox = false,
                  .curveFollowsChannel = true, .lockEnableAll = true, .intervalHint = false, .headerRangeText = true}),
    .conversion = Conversion::Int};
// The temperature ids are positional and not in numeric order; sorting them would bind the wrong
// controls. The shown caption keeps a %1 to be filled at run time.
const SAveragingAIModel kModel3481 = {
    .page = Page({.caption = "QMR-3481(8路模拟量采集)", .ids = kIds1463, .format = ValueFormat::One,
                  .ranges = k3481Ranges, .curveFollowsChannel = true, .lockEnableAll = true, .intervalHint = false}),
    .burnout = BurnoutRead::Read, .temperature = {1352, 1349, 1353, 1350}, .deviceTypeFromIdentity = true,
    .shownCaption = "QMR-3481%1 (8路模拟量采集)"};
const SAveragingAIModel kModel3341 = {
    .page = Page({.caption = "QMR-3341(4路模拟量采集)", .ids = kIds1463, .format = ValueFormat::One,
                  .ranges = k3341Ranges, .lockEnableAll = true, .intervalHint = false}),
    .burnout = BurnoutRead::Read, .temperature = {2162, 2164, 1353, 2163}, .readsFirstRange = true,
    .shownCaption = "QMR-3341%1 (4路模拟量采集)"};
// Names no ranges, since those come with the HC or HV variant.
const SAveragingAIModel kModel3575H = {
    .page = Page({.caption = "QMR-3575H(1路模拟量采集)", .ids = kIds3575H, .format = ValueFormat::Three,
                  .intervalHint = false})};

const SThermoVariant& Thermo3721Variant() { return k3721; }

// There is no failure result: a suffix other than kSuffixHC, even an unknown one, gets the HV
// variant with its millivolt ranges.
const SOneChannelVariant& OneChannelVariant(int32_t suffix) { return suffix == kSuffixHC ? kHC : kHV; }

}  // namespace kiv::analog_in_2

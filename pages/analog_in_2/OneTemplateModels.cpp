/*
 * Holds the constant rows that configure the one-template input pages, and a lookup for the
 * variants of one module. A row names only what differs from the defaults of SOneTemplateModel, so
 * changing a default there changes each row that is silent about it. Find3449Variant picks a
 * variant's model name, caption and ranges by suffix, and its caller must be ready for a null
 * result.
 */
#include "pages/analog_in_2/OneTemplateModels.h"

namespace kiv::analog_in_2 {
namespace {
namespace one_template_models {

// Captions use the full-width tilde between blanks.
constexpr SRangeItem kCurrentVoltage[] = {
    {"0 ～ 20mA", 11}, {"4 ～ 20mA", 12}, {"0 ～ 5V", 13}, {"1 ～ 5V", 130}, {"0 ～ 2.5V", 15}};
// The same five ranges as kCurrentVoltage, but starting with 0 to 5 V (13) instead of 0 to 20 mA
// (11).
constexpr SRangeItem kVoltageFirst[] = {
    {"0 ～ 5V", 13}, {"1 ～ 5V", 130}, {"0 ～ 2.5V", 15}, {"0 ～ 20mA", 11}, {"4 ～ 20mA", 12}};
constexpr SRangeItem k12V[] = {{"0 ～ 12V", 140}};
constexpr SRangeItem k15V[] = {{"0 ～ 15V", 85}};
constexpr SRangeItem k20V[] = {{"0 ～ 20V", 141}};
constexpr SRangeItem k30V[] = {{"0 ～ 30V", 132}};
constexpr SRangeItem k35V[] = {{"0 ～ 35V", 114}};
constexpr SRangeItem k500mA[] = {{"0 ～ 500mA", 116}};

// Suffixes must stay unique, because the search returns the first match.
constexpr S3449Variant kVariants[] = {
    {0x4120, "QMR-3449A", "QMR-3449A（8路模拟量采集）", kCurrentVoltage},
    {0x3132, "QMR-344912", "QMR-3449-12（8路模拟量采集）", k12V},
    {0x3135, "QMR-344915", "QMR-3449-15（8路模拟量采集）", k15V},
    {0x3230, "QMR-344920", "QMR-3449-20（8路模拟量采集）", k20V},
    {0x4320, "QMR-3449C", "QMR-3449-C（8路模拟量采集）", kCurrentVoltage},
};

}  // namespace one_template_models
}  // namespace

const SOneTemplateModel kModel3449 = {
    .caption = "QMR-3449(8路模拟量采集)", .ranges = one_template_models::kCurrentVoltage, .rowFrames = true};
// The two captions differ only in their parentheses, ASCII in one and full-width in the other.
const SOneTemplateModel kModel3449_30 = {.caption = "QMR-3449-30(8路模拟量采集)",
                                         .shownCaption = "QMR-3449-30（8路模拟量采集）",
                                         .format = ValueFormat::Three, .ranges = one_template_models::k30V};
// 65535 is the highest 16-bit code and 65536 the number of codes, so the two fields are not
// interchangeable.
const SOneTemplateModel kModel3874_3 = {
    .caption = "QMR-3874-3(8路模拟量采集)", .waveRawMax = 65535, .fullScale = 65536, .format = ValueFormat::Two,
    .ranges = one_template_models::k35V, .intervalUnit = "ms",
    .safeTimeRange = "范围:5~65535\n禁用:0", .intervalHint = false};
const SOneTemplateModel kModel3577 = {.caption = "QMR-3577(8路模拟量采集)", .read = ReadCall::WordAtRegister0,
                                      .ranges = one_template_models::kCurrentVoltage,
                                      .intervalHint = false};
// These ids are positional and not ascending; sorting them would give fields the wrong controls.
const SOneTemplateModel kModel3977 = {
    .caption = "QMR-3977(2路模拟量采集)", .ids = {2048, 2046, 2047, 2050, 2049, 2051, 2052, 2045, 2053},
    .read = ReadCall::AveragingInt, .format = ValueFormat::Three, .ranges = one_template_models::kCurrentVoltage};
const SOneTemplateModel kModel38F5 = {
    .caption = "QMR38F5(12路模拟量输入)", .ids = {2060, 2061, 2062, 2064, 2063, 2057, 2058, 2059, 2065},
    .read = ReadCall::AveragingInt, .format = ValueFormat::Three, .ranges = one_template_models::kVoltageFirst,
    .readFailure = "获取模拟量输入值失败！", .noPortBox = false, .curveFollowsChannel = true,
    .intervalHint = false};
// Here the ids are named, so each number can be checked against its field.
const SOneTemplateModel kModel3874_2 = {
    .caption = "QMR-3874-2(8路模拟量采集)",
    .ids = {.interval = 1282, .start = 1584, .stop = 1585, .safeTime = 1283, .setSafeTime = 1351, .aiFrame = 1748,
            .waveFrame = 1746, .recorderFrame = 1749, .caption = 1463},
    .waveRawMax = 65535, .fullScale = 65536, .format = ValueFormat::One, .ranges = one_template_models::k500mA,
    .logSafeTimeSetSuccess = true, .curveFollowsChannel = true, .columnsByChannelShown = true,
    .lockEnableAll = true, .intervalUnit = "ms", .safeTimeRange = "范围:5~65535\n禁用:0", .intervalHint = false,
    .joinOnStop = true};

// Compares the whole suffix, so 0x3132 gives the k12V entry. The result points into a static table
// and must not be freed.
const S3449Variant* Find3449Variant(int32_t suffix) {
  using namespace one_template_models;
  for (const S3449Variant& v : kVariants)
    if (v.suffix == suffix) return &v;
  return nullptr;
}

}  // namespace kiv::analog_in_2

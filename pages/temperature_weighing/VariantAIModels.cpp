/*
 * Supplies the constant data that tells apart the pages of two eight-channel analog input modules,
 * and picks a QMR-3769 variant by its suffix number. Both page models start as a copy of one
 * common row and then set the fields in which they differ. The range tables pair a text with a
 * code, and the same text can have another code in another table, so a code means something only
 * together with its table.
 */
#include "pages/temperature_weighing/VariantAIModels.h"

namespace kiv::temperature_weighing {

namespace {
namespace variant_ai_models {

using kiv::one_template::ReadCall;
using kiv::one_template::SOneTemplateModel;
using kiv::one_template::SRangeItem;
using kiv::one_template::ValueFormat;

// Range texts use the full-width tilde; the Y codes are those of the second range table.
constexpr SRangeItem kPlainRanges[] = {
    {"-5 ～ +5V", 8},       {"0 ～ 5V", 13},      {"1 ～ 5V", 130},        {"0 ～ +10V", 14},
    {"-10 ～ +10V", 9},     {"-20 ～ +20mA", 10}, {"0 ～ 20mA", 11},       {"4 ～ 20mA", 12},
    {"0 ～ 22mA", 128},     {"-150 ～ +150mV", 4}, {"-500 ～ +500mV", 5}, {"-1 ～ +1V", 6}};
// These six codes match those of kPlainRanges, but the order differs: "0 ～ 5V" comes first here.
constexpr SRangeItem kARanges[] = {{"0 ～ 5V", 13},      {"-5 ～ +5V", 8}, {"0 ～ +10V", 14},
                                   {"-10 ～ +10V", 9}, {"0 ～ 20mA", 11}, {"4 ～ 20mA", 12}};
constexpr SRangeItem kHRanges[] = {{"-500～+500V", 138}, {"-30～30V", 131}, {"-50～50A", 135}};
// Not interchangeable with kPlainRanges: "-10 ～ +10V" is 8 here and 9 there, while "-5 ～ +5V" is 9
// here and 8 there.
constexpr SRangeItem kYRanges[] = {
    {"-10 ～ +10V", 8}, {"-5 ～ +5V", 9},  {"-1 ～ +1V", 10},  {"-500 ～ +500mV", 11}, {"-150 ～ +150mV", 12},
    {"0 ～ +10V", 72},  {"0 ～ 5V", 73},   {"0 ～ 1V", 74},    {"0 ～ 20mA", 77},      {"4 ～ 20mA", 7},
    {"-20 ～ 20mA", 13}};
constexpr SRangeItem k200mA[] = {{"0 ～ 200mA", 115}};

constexpr S3769Variant kPlain = {0, "QMR-3769", "QMR-3769（8路模拟量采集）", kPlainRanges};
constexpr S3769Variant kVariants[] = {
    {0x4120, "QMR-3769A", "QMR-3769A（8路模拟量采集）", kARanges},
    {0x4820, "QMR-3769H", "QMR-3769H（8路模拟量采集）", kHRanges},
    {0x5920, "QMR-3769Y", "QMR-3769Y（8路模拟量采集）", kYRanges, true},
};

constexpr SOneTemplateModel kCommon = {
    .ids = {.interval = 1282, .start = 1584, .stop = 1585, .safeTime = 1283, .setSafeTime = 1351, .aiFrame = 1748,
            .waveFrame = 1746, .recorderFrame = 1749, .caption = 1463},
    .waveRawMax = 65535, .fullScale = 65536, .read = ReadCall::Word, .logSafeTimeSetSuccess = true,
    .curveFollowsChannel = true, .columnsByChannelShown = true, .lockEnableAll = true,
    .joinOnStop = true, .startPassOnWorker = true};

// Takes the model by value, so the caller gets its own copy to change and kCommon stays as it is.
SOneTemplateModel With(SOneTemplateModel m, const char* caption) {
  m.caption = caption;
  return m;
}

}  // namespace variant_ai_models
}  // namespace

const kiv::one_template::SOneTemplateModel kModel3769 = [] {
  using namespace variant_ai_models;
  SOneTemplateModel m = With(kCommon, "QMR-3769(8路模拟量采集)");
  m.format = ValueFormat::Three;
  m.ranges = kPlainRanges;
  m.headerRangeText = true;
  return m;
}();

const kiv::one_template::SOneTemplateModel kModel3769_1 = [] {
  using namespace variant_ai_models;
  SOneTemplateModel m = With(kCommon, "QMR-3769-1(8路模拟量采集)");
  m.format = ValueFormat::One;
  m.ranges = k200mA;
  m.intervalUnit = "ms";
  m.safeTimeRange = "范围:5~65535\n禁用:0";
  m.intervalHint = false;
  return m;
}();

const S3769Variant& Find3769Variant(int32_t suffix) {
  using namespace variant_ai_models;
  // Suffix 0x4820 gives the QMR-3769H row; 0 matches no row and falls through to kPlain. The
  // reference is to static data, so it stays valid after the call.
  for (const S3769Variant& v : kVariants)
    if (v.suffix == suffix) return v;
  return kPlain;
}

}  // namespace kiv::temperature_weighing

#include "pages/temperature_weighing/SamplingAIModels.h"

namespace kiv::temperature_weighing {

namespace {
namespace sampling_ai_models {

using kiv::one_template::ReadCall;
using kiv::one_template::SOneTemplateModel;
using kiv::one_template::SRangeItem;
using kiv::one_template::ValueFormat;

// Codes of the current table (C1) and of the second range table (the others).
constexpr SRangeItem kC1Ranges[] = {{"0 ～ 1A", 108}, {"-1 ～ 1A", 110}, {"0 ～ 3A", 98}, {"-3 ～ 3A", 100}};
constexpr SRangeItem kHARanges[] = {
    {"-10 ～ +10V", 8}, {"-5 ～ +5V", 9},    {"-1 ～ +1V", 10}, {"0 ～ +500mV", 75}, {"-500 ～ +500mV", 11},
    {"0 ～ +150mV", 76}, {"-150 ～ +150mV", 12}, {"0 ～ +10V", 72}, {"0 ～ 5V", 73},      {"0 ～ 1V", 74},
    {"-15 ～ 15V", 21}, {"0 ～ 15V", 85},    {"0 ～ 20mA", 77}, {"4 ～ 20mA", 7},      {"-20 ～ 20mA", 13}};
// The HA table with the two 2.5 V ranges after "0 ～ 15V".
constexpr SRangeItem kRanges17[] = {
    {"-10 ～ +10V", 8}, {"-5 ～ +5V", 9},       {"-1 ～ +1V", 10},  {"0 ～ +500mV", 75}, {"-500 ～ +500mV", 11},
    {"0 ～ +150mV", 76}, {"-150 ～ +150mV", 12}, {"0 ～ +10V", 72},  {"0 ～ 5V", 73},      {"0 ～ 1V", 74},
    {"-15 ～ 15V", 21}, {"0 ～ 15V", 85},       {"0 ～ +2.5V", 69}, {"-2.5 ～ +2.5V", 5}, {"0 ～ 20mA", 77},
    {"4 ～ 20mA", 7},   {"-20 ～ 20mA", 13}};
constexpr auto kRanges13 = RangeTable<SRangeItem>(kThirteenRanges);

constexpr SCalibrationItem kC1Calibration[] = {
    {"0 ～ 1A", 108, 1}, {"-1 ～ 1A", 110, 1}, {"0 ～ 3A", 98, 3}, {"-3 ～ 3A", 100, 3}};

constexpr int kSampleRateCombo = 1344;

// The averaging-meter panel, its enable boxes locked while acquiring, the columns and curves those
// the panel reports switched on; the start-up reads on the page's worker.
constexpr SOneTemplateModel kSampling = {
    .ids = {.interval = 1282, .start = 1584, .stop = 1585, .safeTime = 1283, .setSafeTime = 1351, .aiFrame = 1748,
            .waveFrame = 1746, .recorderFrame = 1749, .caption = 0},
    .waveRawMax = 65535, .fullScale = 65536, .read = ReadCall::Meter, .format = ValueFormat::Four,
    .logSafeTimeSetSuccess = true, .curveFollowsChannel = true, .columnsByChannelShown = true, .lockEnableAll = true,
    .intervalUnit = "ms", .intervalHint = false,
    .joinOnStop = true, .startPassOnWorker = true, .meterPanel = true};

SOneTemplateModel With(SOneTemplateModel m, const char* caption, int captionId, std::span<const SRangeItem> ranges) {
  m.caption = caption;
  m.ids.caption = captionId;
  m.ranges = ranges;
  return m;
}

}  // namespace sampling_ai_models
}  // namespace

const kiv::one_template::SOneTemplateModel kModel3908C1 = [] {
  using namespace sampling_ai_models;
  SOneTemplateModel m = With(kSampling, "QMR-3908C1(8路模拟量采集)", 2580, kC1Ranges);
  m.waveRawMax = 65536;
  m.sampleRateCombo = kSampleRateCombo;
  return m;
}();

// The channel panel of the integer codes; only a failed safe-time write is logged.
const kiv::one_template::SOneTemplateModel kModel3908HA = [] {
  using namespace sampling_ai_models;
  SOneTemplateModel m = With(kSampling, "QMR-3908HA(8路模拟量采集)", 2211, kHARanges);
  m.read = ReadCall::AveragingInt;
  m.format = ValueFormat::Three;
  m.meterPanel = false;
  m.logSafeTimeSetSuccess = false;
  m.intervalUnit = "mS";
  m.intervalHint = true;
  m.identity = {.suffix = 0x4841, .caption = "QMR-3908HA（8路模拟量采集）"};
  return m;
}();

// Seventeen ranges from firmware 0x606 on, for a module reporting its own suffix.
const kiv::one_template::SOneTemplateModel kModel3908HB = [] {
  using namespace sampling_ai_models;
  SOneTemplateModel m = With(kSampling, "QMR-3908HB(8路模拟量采集)", 2212, kRanges13);
  m.format = ValueFormat::FourForVolts;
  m.sampleRateCombo = kSampleRateCombo;
  m.identity = {.suffix = 0x4842, .caption = "QMR-3908HB（8路模拟量采集）", .failureBox = "获取设备型号信息失败",
                .firmware = 0x606, .ranges = kRanges17};
  return m;
}();

const kiv::one_template::SOneTemplateModel kModel3908HF = sampling_ai_models::With(sampling_ai_models::kSampling,
                                                                                   "QMR-3908HF(8路模拟量采集)", 2690,
                                                                                   sampling_ai_models::kRanges17);

std::span<const SCalibrationItem> CalibrationRanges3908C1() { return sampling_ai_models::kC1Calibration; }

}  // namespace kiv::temperature_weighing

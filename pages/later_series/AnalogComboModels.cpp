#include "pages/later_series/AnalogComboModels.h"

namespace kiv::later_series {

using namespace kiv::register_ai;

namespace {
constexpr SRegisterRange kInputs344E[] = {{"0 ～ 5V", 13, 0.0f, 5.0f, "V"},
                                          {"1 ～ 5V", 130, 1.0f, 5.0f, "V"},
                                          {"0 ～ 20mA", 11, 0.0f, 20.0f, "mA"},
                                          {"4 ～ 20mA", 12, 4.0f, 20.0f, "mA"}};
}  // namespace

// Inputs by check box "AI" and outputs by check box "AO"; conversion settings and limits, no
// units; a byte order the table does not know reads as 1; a failed read gives no sample.
const SRegisterAIModel kModel344E = {
    .code = 0xB93A415E, .caption = "QMR-344E(8路AI输入,2路AO输出)", .channels = 8, .ranges = kInputs344E,
    .listRanges = 4, .records = {.convert = true, .upDownLimit = true, .fullScale = 4095},
    .format = RangeFormat::Range12, .customFullScale = 4095, .dateHeader = nullptr, .checkBox = true,
    .conversion = true, .units = false, .statusInputs = false, .families = {}, .rangeCaptionInHeader = false,
    .fixedMask = 0, .safeTime = SafeTime::Watchdog514, .startupWatchdogRead = true, .paramWatchdogTime = false,
    .refreshShowsSafeTime = false, .paramRefresh = false, .keepParamCodes = false, .safeTimeCaption = "安全通信时间",
    .paramCodes = false, .unknownOrderAsLittle = true, .floatDecimals = 2, .aoChannels = 2, .recorderKinds = 3,
    .keepHeaderOnStop = true, .skipFailedReading = true};

std::span<const SRangeEntry> OutputRanges344E() {
  static const SRangeEntry ranges[] = {{QStringLiteral("0 ～ 5V"), 13}, {QStringLiteral("0 ～ 20mA"), 11}};
  return ranges;
}

}  // namespace kiv::later_series

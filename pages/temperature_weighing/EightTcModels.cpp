/*
 * Describes two eight-channel thermocouple modules as constant rows for a shared page, and
 * supplies the raw-code conversion that one of them needs. The first row selects named library
 * calls and has no conversion function of its own. The second points to a table of registers and
 * hands CodeToTemperature3627 to the page through its engineering field. That function looks the
 * range code up in a span table kept apart from the range list shown to the user, so the two
 * tables must change together.
 */
#include "pages/temperature_weighing/EightTcModels.h"

#include "dialogs/analog/CDialogSelfUnit.h"

namespace kiv::temperature_weighing {

namespace {
namespace eight_tc_models {

using namespace kiv::eight_channel;

void OpenEightTcFormat(CBaseDlgClass* page, int channels, const QString& model) {
  OnBnClickedDataFormat(page, channels, model);
}

// Shared by both rows, unlike the value ids, which each row has for itself.
constexpr int kEightTcUnits[] = {2209, 2210, 2211, 2212, 2213, 2214, 2215, 2216};
constexpr int kStart = 1584, kStop = 1585, kRecorderFrame = 1749;
constexpr int kCalibrate = 1353;

// ---- QMR-3481H: named calls, the ranges read at 200, the conversion mode at 135 ----

const SRangeName kRanges3481H[] = {{"K型(-40～1300℃)", 112}, {"E型(0～1000℃)", 19}, {"R型(0～1700℃)", 20},
                                   {"S型(0～1768℃)", 21},     {"B型(250～1800℃)", 113}, {"T型(-200～400℃)", 18},
                                   {"J型(0～1200℃)", 16},     {"N型(0～1300℃)", 23},    {"-100～+100mV", 3}};
constexpr int kValues3481H[] = {1210, 1211, 1212, 1213, 1214, 1015, 1016, 1017};
// Reads the ambient value through named calls and sets atStart; the 3627 row leaves atStart at its
// default and names registers instead. Both use the same calibration button id.
constexpr SAmbientRow kAmbient3481H{.calls = AmbientCalls::Named, .readButton = 1208, .display = 2429,
                                    .calibEdit = 2428, .calibButton = kCalibrate, .atStart = true};

// ---- QMR-3627: enables at 220, ranges at 136.., break coils at 200.., temperature at input 510 ----

const SRangeName kRanges3627[] = {{"J型(0～1200℃)", 16}, {"K型(0～1300℃)", 17}, {"T型(-200～400℃)", 18},
                                  {"E型(0～1000℃)", 19}, {"R型(0～1700℃)", 20}, {"S型(0～1768℃)", 21},
                                  {"B型(250～1800℃)", 22}};
constexpr int kValues3627[] = {1374, 2453, 1352, 2454, 1355, 2455, 1359, 1362};
// Valid only with the 3627's codes: type K is 17 there but 112 in kRanges3481H, and type B is
// likewise 22 against 113. Do not share codes or this default between the two modules.
constexpr int32_t kTypeK = 17;
constexpr SChannelRegisters kRegisters3627{.enableMask = 220, .firstRange = 136, .breakCoils = 200,
                                           .defaultRange = kTypeK, .safeTimeFailure = "获取安全通信时间失败！",
                                           .enablesFailure = "获取AI通道使能状态失败！",
                                           .rangesFailure = "获取AI量程状态失败"};
constexpr SAmbientRow kAmbient3627{.calls = AmbientCalls::Registers, .readButton = 2624, .display = 2625,
                                   .calibEdit = 2626, .calibButton = kCalibrate, .inputRegister = 510,
                                   .calibRegister = 511};

// Degrees at raw 0 and at raw 65535 of each thermocouple code.
struct STcSpan {
  // Must equal a code in kRanges3627. A range listed there without a span here can still be named
  // in the list, but its readings come out as 8888.8.
  int32_t code;
  double low, high;
};
constexpr STcSpan kSpans3627[] = {{16, 0, 1200},   {17, 0, 1300},  {18, -200, 400}, {19, 0, 1000},
                                  {20, 0, 1700},   {21, 0, 1768},  {22, 250, 1800}};
// 8888.8 has no exact binary form, so compare a result with this float constant and not with the
// double literal 8888.8, which is a different value. The text set at the end of
// CodeToTemperature3627 and openText in kModel3627 spell the same marker and must change with it.
constexpr float kNoTemperature = 8888.8f;

}  // namespace eight_tc_models
}  // namespace

const kiv::eight_channel::SEightChannelModel kModel3481H{
    .caption = "QMR-3481H(8路模拟量采集)", .captionId = kiv::eight_channel::eight_ids::kCaption,
    .ranges = eight_tc_models::kRanges3481H, .rangeRegister = -1, .safeTime = kiv::eight_channel::SafeTime::Named,
    .readWords = false, .readIdentity = false, .enableOwner = kiv::eight_channel::EnableOwner::Module,
    .conversion = kiv::eight_channel::Conversion::Temperature, .customDeviceType = 0,
    .axisRule = kiv::eight_channel::AxisRule::AllTypes, .defaultInterval = 1000, .stopEnabledWhenReady = true,
    .tooltips = false, .ids = {.start = eight_tc_models::kStart, .stop = eight_tc_models::kStop, .copyRange = 2217,
                               .copyEnable = 0, .enableAll = 1398,
            .recorderFrame = eight_tc_models::kRecorderFrame, .valueIds = eight_tc_models::kValues3481H,
            .unitIds = eight_tc_models::kEightTcUnits, .waveFrame = 1746, .channelFrame = 1748},
    .copyRangeCaption = "跟随AI0量程", .dataFormatCaption = "数据格式设置", .setRangeFailure = "设置AI量程失败",
    .copyRangeFailure = "设置AI量程失败", .importDone = "导入配置文件成功",
    .channelCalls = kiv::eight_channel::ChannelCalls::InputRange,
    .importCalls = kiv::eight_channel::ChannelCalls::InputRange, .convertModeRegister = 135, .valueFormat = "%0.1f",
    .rangeWritePauseMs = 50, .waveDeviceType = 0x2481, .intervalLabel = "读数间隔", .dataFormatNamesModel = true,
    .directAxis = kiv::eight_channel::DirectAxis::YRange, .dataFormat = eight_tc_models::OpenEightTcFormat,
    .rangeReadRegister = 200, .averagingRead = true, .breakFailureDrops = true, .directModeCaption = "数据直传",
    .customFormat = "%0.1f", .ambient = &eight_tc_models::kAmbient3481H, .convertModeLocked = true,
    .readFailure = "数据读取失败!", .channelFrame = "", .noPortBox = true,
    .interval = {kiv::IntervalText::BoxKeeps, 0}};

// The engineering function is defined further down, and the declaration in the header lets the row
// name it here. The registers and ambient fields hold addresses of file-level constants, which
// stay valid for the whole run.
const kiv::eight_channel::SEightChannelModel kModel3627{
    .caption = "QMR-3627(8路模拟量采集)", .captionId = kiv::eight_channel::eight_ids::kCaption,
    .ranges = eight_tc_models::kRanges3627, .rangeRegister = -1, .safeTime = kiv::eight_channel::SafeTime::Holding,
    .readWords = true, .readIdentity = false, .enableOwner = kiv::eight_channel::EnableOwner::Module,
    .conversion = kiv::eight_channel::Conversion::Temperature, .customDeviceType = 0x3627,
    .axisRule = kiv::eight_channel::AxisRule::AllTypes, .defaultInterval = 1000, .stopEnabledWhenReady = false,
    .tooltips = true, .ids = {.start = eight_tc_models::kStart, .stop = eight_tc_models::kStop, .copyRange = 2288,
                              .copyEnable = 2289, .enableAll = 0,
            .recorderFrame = eight_tc_models::kRecorderFrame, .valueIds = eight_tc_models::kValues3627,
            .unitIds = eight_tc_models::kEightTcUnits, .restoreDisplay = 2629, .exportConfig = 2627,
            .importConfig = 2628, .waveFrame = 1746},
    .copyRangeCaption = "", .dataFormatCaption = "数据格式设置", .setRangeFailure = "修改量程失败",
    .copyRangeFailure = "修改量程失败", .importDone = "导入配置文件成功", .waveDeviceType = 0xF2950E60,
    .intervalLabel = "读数间隔", .enableFailure = "设置AI使能状态失败!", .copyEnableFailure = "设置通道AI使能状态失败!",
    .dataFormat = eight_tc_models::OpenEightTcFormat, .registers = &eight_tc_models::kRegisters3627,
    .openText = "8888.8", .customFormat = "%0.1f", .engineering = CodeToTemperature3627,
    .ambient = &eight_tc_models::kAmbient3627, .displayLockedWhileAcquiring = true,
    .enabledUnits = true, .readFailure = "数据读取失败!",
    .channelFrame = nullptr, .noPortBox = true, .watchdogTooltips = true};

// Maps the code linearly onto the span of the range. For range 18 (-200 to 400) and raw 13107, the
// fraction is 13107 / 65535 = 0.2, so the value is -200 + 0.2 * 600 = -80 and the text "-80.00".
// Both paths set text, so the caller need not clear it first.
float CodeToTemperature3627(int32_t range, int32_t raw, QString& text) {
  using namespace eight_tc_models;
  for (const STcSpan& s : kSpans3627) {
    if (s.code != range) continue;
    // Dividing by 65535, not 65536, makes the largest code land exactly on high: raw 65535 in
    // range 17 gives 1300. Nothing is clamped, so raw has to arrive as an unsigned 16-bit value
    // widened to int32_t.
    const float value = float(s.low + double(raw) / 65535.0 * (s.high - s.low));
    // Formats the already narrowed float, so the text and the returned number come from the same
    // value; only the text is rounded to two decimals.
    text = QString::asprintf("%.2f", double(value));
    return value;
  }
  text = QStringLiteral("8888.8");
  return kNoTemperature;
}

}  // namespace kiv::temperature_weighing

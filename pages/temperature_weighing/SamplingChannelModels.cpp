/*
 * Fills in, as constant data, what the shared eight-channel page needs to know about two modules.
 * Each model row points at a sampling row, which in turn names the raw limits of the waveform, the
 * function that turns a raw reading into a value, and the safe-time row. The rows keep pointers
 * and views of the tables, so those tables stay at namespace scope, where they live as long as the
 * program. The two conversion functions are declared in the header, which lets the sampling rows
 * take their addresses before the bodies appear.
 */
#include "pages/temperature_weighing/SamplingChannelModels.h"

#include "dialogs/analog/CDialogSelfUnit.h"
#include "pages/base/AnalogRange.h"
#include "pages/family_bases/EightChannelSampling.h"
#include "pages/temperature_weighing/SamplingAIModels.h"

namespace kiv::temperature_weighing {

namespace {
namespace sampling_channel_models {

namespace ec = kiv::eight_channel;

// The value ids and the unit ids run in parallel, one pair per channel: 1136 and 1593, both at
// index 3, belong together. A change to one table's order has to be made in the other too.
constexpr int kSamplingValues[] = {1133, 1134, 1135, 1136, 1137, 1138, 1139, 1140};
constexpr int kSamplingUnits[] = {1590, 1591, 1592, 1593, 1594, 1595, 1596, 1597};
constexpr int kSamplingCaption = 2553;
constexpr int kSamplingWaveFrame = 1746;
constexpr uint32_t kSamplingWaveType = 0x3908;  // the waveform's range record and custom limits

// ---- QMR-3908HD: AIGetVal / AIGetRng, the watchdog's time (5..65535 only) and mode ----

const ec::SRangeName kRanges3908HD[] = {{"-5 ～ +5V", 8}};
// Has to agree with the divisor in SignedTenthMillivolts: 50000 / 10000.0 gives the 5 V at the end
// of the range.
constexpr int32_t kHalfSpan3908HD = 50000;  // 5 V in 0.1 mV
// The limits stand twice, as numbers in range and as text in hint, so a change to one needs the
// other.
constexpr kiv::SafeTimeRow kSafeTime3908HD{.call = kiv::SafeTimeCall::Watchdog, .range = {5, 65535},
                                           .hint = "(禁用:0 使能范围:5~65535)", .hintAt = kiv::SafeTimeHint::Below,
                                           .packed = true, .refusal = "数据错误!", .failure = "设置安全通信时间失败!",
                                           .success = "设置安全通信时间成功!"};
// The raw axis is symmetric about zero, so customSpan is the whole distance from -50000 to 50000,
// that is 100000. Four decimals in valueFormat show a single raw step, 0.0001 V.
constexpr ec::SSamplingRow kSampling3908HD{
    .read = ec::SamplingRead::Values, .altRanges = false, .waveRawMin = -kHalfSpan3908HD,
    .waveRawMax = kHalfSpan3908HD, .engineering = SignedTenthMillivolts, .customSpan = 2.0 * kHalfSpan3908HD,
    .valueFormat = "%0.4f", .safeTime = &kSafeTime3908HD, .safeModeCombo = 2449};

// ---- QMR-3908HE: AIGetVal_Addr / AMM_AD ranges, thirteen voltage and current ranges, the sample rate ----

constexpr auto kRanges3908HE = RangeTable<ec::SRangeName>(kThirteenRanges);
// 2^24 - 1, the largest 24-bit code. It is still exact as a float, so the cast in
// AltRange24BitValue loses nothing.
constexpr double kFullScale3908HE = 16777215;  // 24-bit codes
// The members not named here, among them range, refusal and failure, keep the defaults of
// SafeTimeRow, unlike the row of the HD above.
constexpr kiv::SafeTimeRow kSafeTime3908HE{.hint = "范围:5~65535\n不使能:0", .hintAt = kiv::SafeTimeHint::AfterButton,
                                           .packed = true, .success = "设置安全通信时间成功!"};
// Codes start at 0 here, so customSpan equals waveRawMax and is not doubled as it is for the
// signed HD.
constexpr ec::SSamplingRow kSampling3908HE{
    .read = ec::SamplingRead::ValueRegisters, .altRanges = true, .waveRawMin = 0, .waveRawMax = int32_t(kFullScale3908HE),
    .engineering = AltRange24BitValue, .customSpan = kFullScale3908HE, .valueFormat = "%0.3f",
    .safeTime = &kSafeTime3908HE, .sampleRateCombo = 2554,
    .copyEnableDone = "设置通道使能成功!"};

}  // namespace sampling_channel_models
}  // namespace

// The range is ignored, because this module has a single one; the parameter keeps the signature
// the engineering member is given for both modules. The division is done in double and narrowed
// last: 12345 becomes 1.2345.
float SignedTenthMillivolts(int32_t, int32_t raw) { return float(double(raw) / 10000.0); }

// The raw value is passed on as unsigned, so it is expected within 0..16777215; a negative one
// would turn into a huge code.
float AltRange24BitValue(int32_t range, int32_t raw) {
  using namespace sampling_channel_models;
  // Only the number is returned; the string argument is there because the call takes one.
  QString unused;
  return FormatAltRangeValue(uint32_t(range), unsigned(raw), float(kFullScale3908HE), unused);
}

// The range table has one entry, and accordingly copyRange is 0 and copyRangeCaption is empty.
// Designated initialisers must follow the order in which the struct declares its members, so a new
// entry cannot simply go at the end.
const kiv::eight_channel::SEightChannelModel kModel3908HD{
    .caption = "QMR-3908HD(8路模拟量采集)", .captionId = sampling_channel_models::kSamplingCaption,
    .ranges = sampling_channel_models::kRanges3908HD, .rangeRegister = -1,
    .safeTime = kiv::eight_channel::SafeTime::Named, .readWords = false, .readIdentity = false,
    .enableOwner = kiv::eight_channel::EnableOwner::ReadAtOpen,
    .conversion = kiv::eight_channel::Conversion::RangeFormat,
    .customDeviceType = sampling_channel_models::kSamplingWaveType, .axisRule = kiv::eight_channel::AxisRule::AllTypes,
    .defaultInterval = 1000, .stopEnabledWhenReady = false, .tooltips = false,
    .ids = {.start = 1584, .stop = 1585, .copyRange = 0, .copyEnable = 2289, .enableAll = 0, .recorderFrame = 1749,
            .valueIds = sampling_channel_models::kSamplingValues, .unitIds = sampling_channel_models::kSamplingUnits,
            .waveFrame = sampling_channel_models::kSamplingWaveFrame, .copyEnableIdle = true},
    .copyRangeCaption = "", .dataFormatCaption = "数据格式配置", .setRangeFailure = "修改量程失败",
    .copyRangeFailure = "设置通道量程失败!", .importDone = "导入配置文件完成",
    .channelCalls = kiv::eight_channel::ChannelCalls::AIRanges,
    .importCalls = kiv::eight_channel::ChannelCalls::AIRanges,
    .waveDeviceType = sampling_channel_models::kSamplingWaveType, .intervalLabel = "读数间隔", .enableFailure = "修改通道使能失败",
    .copyEnableFailure = "设置通道使能失败!", .dataFormat = OnBnClickedDataFormat,
    .sampling = &sampling_channel_models::kSampling3908HD, .valueHeading = "采集值", .enableHeading = "使能",
    .channelFrame = nullptr, .noPortBox = true, .watchdogTooltips = true, .axisAtStart = false,
    .interval = {kiv::IntervalText::BoxKeeps, 0}};

// Differs from the HD in offering a copy-range button (2288) for its thirteen ranges and in using
// AMMRanges for both channelCalls and importCalls. copyEnableIdle and watchdogTooltips are left at
// their defaults.
const kiv::eight_channel::SEightChannelModel kModel3908HE{
    .caption = "QMR-3908HE(8路模拟量采集)", .captionId = sampling_channel_models::kSamplingCaption,
    .ranges = sampling_channel_models::kRanges3908HE, .rangeRegister = -1,
    .safeTime = kiv::eight_channel::SafeTime::Named, .readWords = false, .readIdentity = false,
    .enableOwner = kiv::eight_channel::EnableOwner::ReadAtOpen,
    .conversion = kiv::eight_channel::Conversion::RangeFormat,
    .customDeviceType = sampling_channel_models::kSamplingWaveType, .axisRule = kiv::eight_channel::AxisRule::AllTypes,
    .defaultInterval = 1000, .stopEnabledWhenReady = false, .tooltips = false,
    .ids = {.start = 1584, .stop = 1585, .copyRange = 2288, .copyEnable = 2289, .enableAll = 0, .recorderFrame = 1749,
            .valueIds = sampling_channel_models::kSamplingValues, .unitIds = sampling_channel_models::kSamplingUnits,
            .waveFrame = sampling_channel_models::kSamplingWaveFrame},
    .copyRangeCaption = "跟随AI0", .dataFormatCaption = "数据格式配置", .setRangeFailure = "修改量程失败",
    .copyRangeFailure = "设置通道量程失败!", .importDone = "导入配置文件完成",
    .channelCalls = kiv::eight_channel::ChannelCalls::AMMRanges,
    .importCalls = kiv::eight_channel::ChannelCalls::AMMRanges,
    .waveDeviceType = sampling_channel_models::kSamplingWaveType, .intervalLabel = "读数间隔",
    .enableFailure = "修改通道使能失败", .copyEnableFailure = "设置通道使能失败!", .dataFormat = OnBnClickedDataFormat,
    .sampling = &sampling_channel_models::kSampling3908HE, .valueHeading = "采集值", .enableHeading = "使能",
    .channelFrame = nullptr, .noPortBox = true, .axisAtStart = false, .interval = {kiv::IntervalText::BoxKeeps, 0}};

}  // namespace kiv::temperature_weighing

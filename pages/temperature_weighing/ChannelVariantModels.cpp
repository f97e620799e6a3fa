/*
 * Builds the constant rows that tell a shared eight-channel page which captions, control ids,
 * range codes and conversion rules apply to three related modules. Two of the rows come out of one
 * builder, FixedRange, which takes only the device code, caption, range table and control ids that
 * differ between them. The four-channel row is written out in full because its conversion, axis
 * rule and copy buttons are different. The rows share one safe-time description by address and one
 * data-format handler, so an edit to either reaches all three modules.
 */
#include "pages/temperature_weighing/ChannelVariantModels.h"

#include "dialogs/analog/CDialogSelfUnit.h"

namespace kiv::temperature_weighing {

namespace {
namespace channel_variant_models {

using namespace kiv::eight_channel;

// Passes its arguments on unchanged; the rows store this function in their dataFormat field, so
// its signature must stay the one that field accepts.
void OpenVariantFormat(CBaseDlgClass* page, int channels, const QString& model) {
  OnBnClickedDataFormat(page, channels, model);
}

// The named safe-time calls; the module's note is not a check, the register's width is.
constexpr kiv::SafeTimeRow kVariantSafeTime{.call = kiv::SafeTimeCall::Named, .editId = eight_ids::kSafeTime,
                                            .buttonId = eight_ids::kSetSafeTime, .hint = "范围:5~65535\n不使能:0",
                                            .hintAt = kiv::SafeTimeHint::AfterButton, .packed = true,
                                            .success = "设置安全通信时间成功!"};

constexpr int kStart = 1584, kStop = 1585, kRecorderFrame = 1749, kWaveFrame = 1746, kChannelFrame = 1748;

// ---- QMR-3769C4 / V4: one range, "enable all", the configuration buttons of each template ----

const SRangeName kRangesC4[] = {{"0 ～ 400uA", 119}};
const SRangeName kRangesV4[] = {{"0 ～ 400mV", 118}};
// The ids are neither sorted nor consecutive, so each is listed instead of being computed from the
// first; keep their order when editing.
constexpr int kValuesFixed[] = {1374, 2453, 1352, 2454, 1355, 2455, 1359, 1362};
constexpr int kUnitsFixed[] = {2209, 2210, 2211, 2212, 2213, 2214, 2215, 2216};
constexpr int kEnableAll = 1583;

// Everything set in the body is common to the C4 and V4 rows; a setting that should differ between
// them has to become a parameter first. The span only views the caller's table and does not copy
// it, so pass an array with static storage, as both callers do.
SEightChannelModel FixedRange(uint32_t customType, const char* caption, std::span<const SRangeName> ranges,
                              SEightChannelIds ids) {
  // Designated initializers must follow the order in which the struct declares its fields, so a
  // new setting cannot simply be appended at the end. Fields not named here keep the struct's
  // defaults.
  return {.caption = caption, .captionId = eight_ids::kCaption, .ranges = ranges, .rangeRegister = -1,
          .safeTime = SafeTime::Named, .readWords = true, .readIdentity = false,
          .enableOwner = EnableOwner::ReadAtOpen, .conversion = Conversion::RangeFormat, .customDeviceType = customType,
          .axisRule = AxisRule::EnabledTypes, .defaultInterval = 1000, .stopEnabledWhenReady = false,
          .tooltips = false, .ids = ids, .copyRangeCaption = "", .dataFormatCaption = "数据格式设置",
          .setRangeFailure = "设置AI量程失败", .copyRangeFailure = "设置AI量程失败", .importDone = "导入配置文件完成",
          .valueFormat = "%0.2f", .intervalLabel = "读数间隔", .importLogsRefusal = true, .enableFailure = "使能AD失败",
          .dataFormat = OpenVariantFormat, .namedWordRead = true, .customFormat = "%0.2f",
          .readFailure = "数据读取失败!", .safeTimeRow = &kVariantSafeTime, .rangesOneByOne = true,
          .enableAllOnlySets = true, .enablesWhileAcquiring = true, .rawColumnBare = true, .valueHeading = "数据",
          .enableHeading = "通道使能", .rangeHeading = "通道量程", .unitStatics = true, .intervalUnit = "mS",
          .intervalNote = "读数间隔需大于理论值", .channelFrame = "", .noPortBox = true,
          .interval = {kiv::IntervalText::BoxKeeps, 0}};
}

// The three parameters are all plain ints, so the compiler cannot catch a swap: the order is
// restore, export, import. For V4 the call FixedIds(1360, 2452, 1357) makes 1360 the restore
// button, 2452 export and 1357 import. The copy ids are 0 while enableAll is set; the G-4 row has
// it the other way round.
constexpr SEightChannelIds FixedIds(int restore, int exportId, int import) {
  return {.start = kStart, .stop = kStop, .copyRange = 0, .copyEnable = 0, .enableAll = kEnableAll,
          .recorderFrame = kRecorderFrame, .valueIds = kValuesFixed, .unitIds = kUnitsFixed,
          .restoreDisplay = restore, .exportConfig = exportId, .importConfig = import, .waveFrame = kWaveFrame,
          .channelFrame = kChannelFrame};
}

// ---- QMR-3769G-4: four channels, six ranges over the page's own limits ----

const SRangeName kRangesG4[] = {{"0 ～ 5V", 13, 0, 5},      {"-5 ～ +5V", 8, -5, 5},   {"0 ～ +10V", 14, 0, 10},
                                {"-10 ～ +10V", 9, -10, 10}, {"0 ～ 20mA", 11, 0, 20}, {"4 ～ 20mA", 12, 4, 20}};
constexpr int kValuesG4[] = {1133, 1134, 1135, 1136};
constexpr int kUnitsG4[] = {1590, 1591, 1592, 1593};
// Used for both customDeviceType and waveDeviceType of the G-4 row, which keeps the two equal.
constexpr uint32_t kCodeG4 = 0x6BA11D68;
constexpr int kSnapshot = 2240;

}  // namespace channel_variant_models
}  // namespace

// The extern declaration in the included header is what makes this const object visible to other
// files; a const at namespace scope is otherwise local to its own file.
const kiv::eight_channel::SEightChannelModel kModel3769C4 =
    channel_variant_models::FixedRange(0x3769C4, "QMR-3769C4(8路模拟量采集)", channel_variant_models::kRangesC4,
                                       channel_variant_models::FixedIds(2458, 2456, 2457));
const kiv::eight_channel::SEightChannelModel kModel3769V4 =
    channel_variant_models::FixedRange(0x37694, "QMR-3769V4(8路模拟量采集)", channel_variant_models::kRangesV4,
                                       channel_variant_models::FixedIds(1360, 2452, 1357));

// Unlike the fixed-range rows, this one uses TableScale, and its range table carries a low and a
// high limit beside each code, for example 4 and 20 for code 12. A range added to that table
// therefore needs its limits as well as its caption and code.
const kiv::eight_channel::SEightChannelModel kModel3769G4{
    .caption = "QMR-3769G-4(4路模拟量采集)", .captionId = kiv::eight_channel::eight_ids::kCaption,
    .ranges = channel_variant_models::kRangesG4, .rangeRegister = -1, .safeTime = kiv::eight_channel::SafeTime::Named,
    .readWords = true, .readIdentity = false, .enableOwner = kiv::eight_channel::EnableOwner::ReadAtOpen,
    .conversion = kiv::eight_channel::Conversion::TableScale, .customDeviceType = channel_variant_models::kCodeG4,
    .axisRule = kiv::eight_channel::AxisRule::AllTypes, .defaultInterval = 1000, .stopEnabledWhenReady = false,
    .tooltips = true, .ids = {.start = channel_variant_models::kStart, .stop = channel_variant_models::kStop,
                              .copyRange = 2288, .copyEnable = 2289, .enableAll = 0,
            .recorderFrame = channel_variant_models::kRecorderFrame, .valueIds = channel_variant_models::kValuesG4,
            .unitIds = channel_variant_models::kUnitsG4, .waveFrame = channel_variant_models::kWaveFrame},
    .copyRangeCaption = "跟随AI0", .dataFormatCaption = "数据格式配置", .setRangeFailure = "修改量程失败",
    .copyRangeFailure = "AI0~AI3修改AI量程失败", .importDone = "导入配置文件完成",
    .waveDeviceType = channel_variant_models::kCodeG4, .intervalLabel = "读数间隔", .exportDone = "导出配置文件完成",
    .importPauseMs = 100, .dataFormat = channel_variant_models::OpenVariantFormat, .namedWordRead = true,
    .safeTimeRow = &channel_variant_models::kVariantSafeTime, .snapshot = channel_variant_models::kSnapshot,
    .intervalUnit = "mS", .channelFrame = nullptr, .noPortBox = true, .watchdogTooltips = true,
    .interval = {kiv::IntervalText::BoxKeeps}};

}  // namespace kiv::temperature_weighing

/*
 * Defines the constant rows that turn the shared alarm page and the shared eight-channel page into
 * the individual QMR-3874 models. Range tables and dialog settings come first, small constexpr
 * builders merge them with the common settings, and the exported rows at the end add what is
 * particular to one model. Each page class hands its row to the base constructor, so behaviour is
 * changed here and not in the classes. The rows refer to the tables and dialogs by span or
 * address, which is why those are namespace-scope objects that last as long as the program.
 */
#include "pages/eight_channel_in/Models.h"

#include "dialogs/analog/CDialogSelfUnit.h"
#include "pages/family_bases/AIModuleAccess.h"
#include "pages/family_bases/CAlarmSettingsDlg.h"

namespace kiv::eight_channel_in {

namespace {

using history_ai::SHistoryRange;

// A row's dataFormat takes a function by name, and these two wrappers give it one exact signature
// each: this one for the alarm rows, the next one, with the model text, for the rows on the AD
// calls.
void OpenDataFormat(CBaseDlgClass* page, int channels) { OnBnClickedDataFormat(page, channels); }
void OpenDataFormatOf(CBaseDlgClass* page, int channels, const QString& model) {
  OnBnClickedDataFormat(page, channels, model);
}

// Captions as the modules' tables hold them (full-width tilde).
const SHistoryRange kRangesA1[] = {
    {"0 ～ 1500mA", 117, 0, 1500, "mA", 1},
    {"-1500 ～ 0mA", 120, -1500, 0, "mA", 1},
    {"-1500 ～ 1500mA", 121, -1500, 1500, "mA", 1},
};
// The fields are caption, range code, lower limit, upper limit, unit and decimals of the value.
// The codes are the ones kRanges3874 writes in hexadecimal: 116 here is 0x74 there.
const SHistoryRange kRangesA2[] = {
    {"0 ～ 500mA", 116, 0, 500, "mA", 2},
    {"-500 ～ 0mA", 122, -500, 0, "mA", 2},
    {"-500 ～ 500mA", 123, -500, 500, "mA", 2},
};
// Codes do not follow the order of the rows: 115 is followed by 124 and 125, so a code cannot be
// worked out from its position.
const SHistoryRange kRangesA3[] = {
    {"0 ～ 200mA", 115, 0, 200, "mA", 2},
    {"-200 ～ 0mA", 124, -200, 0, "mA", 2},
    {"-200 ～ 200mA", 125, -200, 200, "mA", 2},
};
// Limits are in the unit of the row, here amperes, so the upper limit is 10 and not 10000. Three
// decimals then resolve one milliampere.
const SHistoryRange kRangesA4[] = {
    {"0 ～ 10A", 134, 0, 10, "A", 3},
    {"-10 ～ 0A", 111, -10, 0, "A", 3},
    {"-10 ～ 10A", 133, -10, 10, "A", 3},
};

// One decimal, as for the 1500 mA ranges of the A1; the smaller milliampere ranges of the A2 and
// A3 have two.
const SHistoryRange kRangesA5[] = {
    {"0 ～ 1000mA", 108, 0, 1000, "mA", 1},
    {"-1000 ～ 0mA", 109, -1000, 0, "mA", 1},
    {"-1000 ～ 1000mA", 110, -1000, 1000, "mA", 1},
};
// The captions have no spaces around the tilde, unlike those of the other tables; the same three
// rows in kRanges3874 are written the same way.
const SHistoryRange kRangesA6[] = {
    {"0～5A", 89, 0, 5, "A", 3},
    {"-5～0A", 90, -5, 0, "A", 3},
    {"-5～5A", 91, -5, 5, "A", 3},
};
// Same layout in volts: code 114 is 0 to 35 V, 126 the negative half and 127 both together.
const SHistoryRange kRangesV1[] = {
    {"0 ～ 35V", 114, 0, 35, "V", 3},
    {"-35 ～ 0V", 126, -35, 0, "V", 3},
    {"-35 ～ 35V", 127, -35, 35, "V", 3},
};

// The settings shared by the A and V models; the callers vary just the range table and the
// decimals used for a custom scale. The span does not own its elements, so pass an array with
// static storage, never a temporary. A change here reaches all seven of these models, but not
// kModel3874, which is written out in full.
constexpr history_ai::SHistoryAIModel Row(std::span<const SHistoryRange> ranges, int customDecimals) {
  return {.ranges = ranges, .snapshot = true, .calibration = false,
          .fourDecimalCodes = false, .ids = &history_ai::kEightChannelIds,
          .allFormatResets = true, .dataFormat = OpenDataFormat, .displayThrottleMs = 100,
          .customDecimals = customDecimals, .alarms = true, .settingsBelow = true,
          .unknownRangeMark = true};
}

// The later members.
constexpr history_ai::SHistoryAIModel LaterRow(std::span<const SHistoryRange> ranges, int customDecimals,
                                                const char* rangesReadFailure = "获取AI量程状态失败") {
  // Starts from the common row and replaces a single message, so the other texts keep their
  // defaults. The A5 and V1 take the default wording, and the A6 passes its own.
  history_ai::SHistoryAIModel row = Row(ranges, customDecimals);
  row.texts.rangesReadFailure = rangesReadFailure;
  return row;
}

// The QMR-3874's ranges, list by list (a channel's combo offers the list of its code): scale,
// unit (none: the module's limits table has no row, the channel keeps its unit and limits),
// decimals of the value, list, decimals of the alarm values.
const SHistoryRange kRanges3874[] = {
{"0 ～ 1500mA", 0x75, 0, 1500, "mA", 1, 1, 2},
    {"-1500 ～ 0mA", 0x78, -1500, 0, "mA", 1, 1, 2},
    {"-1500 ～ 1500mA", 0x79, -1500, 1500, "mA", 1, 1, 2},
    {"0 ～ 500mA", 0x74, 0, 500, "mA", 2, 2, 2},
    {"-500 ～ 0mA", 0x7A, -500, 0, "mA", 2, 2, 2},
    {"-500 ～ 500mA", 0x7B, -500, 500, "mA", 2, 2, 2},
    {"0 ～ 200mA", 0x73, 0, 200, "mA", 2, 3, 2},
    {"-200 ～ 0mA", 0x7C, -200, 0, "mA", 2, 3, 2},
    {"-200 ～ 200mA", 0x7D, -200, 200, "mA", 2, 3, 2},
    {"0 ～ 10A", 0x86, 0, 10, "A", 3, 4, 2},
    {"-10 ～ 0A", 0x6F, -10, 0, "A", 3, 4, 2},
    {"-10 ～ 10A", 0x85, -10, 10, "A", 3, 4, 2},
    {"0 ～ 1000mA", 0x6C, 0, 1000, "mA", 1, 5, 2},
    {"-1000 ～ 0mA", 0x6D, -1000, 0, "mA", 1, 5, 2},
    {"-1000 ～ 1000mA", 0x6E, -1000, 1000, "mA", 1, 5, 2},
    {"0～5A", 0x59, 0, 5, "A", 3, 6, 2},
    {"-5～0A", 0x5A, -5, 0, "A", 3, 6, 2},
    {"-5～5A", 0x5B, -5, 5, "A", 3, 6, 2},
    {"0 ～ 35V", 0x72, 0, 35, "V", 3, 7, 2},
    {"-35 ～ 0V", 0x7E, -35, 0, "V", 3, 7, 2},
    {"-35 ～ 35V", 0x7F, -35, 35, "V", 3, 7, 2},
    {"0 ～ 50V", 0x65, 0, 50, "V", 3, 8, 2},
    {"-50 ～ 0V", 0x66, -50, 0, "V", 3, 8, 2},
    {"-50 ～ 50V", 0x67, -50, 50, "V", 3, 8, 2},
    {"0 ～ 300V", 0x62, 0, 300, "V", 3, 9, 2},
    {"-300 ～ 0V", 0x63, -300, 0, "V", 3, 9, 2},
    {"-300 ～ 300V", 0x64, -300, 300, "V", 3, 9, 2},
    {"0 ～ 60V", 0x5C, 0, 60, "V", 3, 10, 2},
    {"-60 ～ 0V", 0x5D, -60, 0, "V", 3, 10, 2},
    {"-60 ～ 60V", 0x5E, -60, 60, "V", 3, 10, 2},
    {"交流0 ～ 35V", 0x32, 0, 35, "V", 3, 11, 2},
    {"0 ～ 10V", 0x0E, 0, 10, "V", 3, 12, 2},
    {"-10 ～ 10V", 0x09, -10, 10, "V", 3, 12, 2},
    {"-10 ～ 0V", 0x5F, -10, 0, "V", 3, 12, 2},
    {"0 ～ 20mA", 0x0B, 0, 20, "mA", 4, 13, 2},
    {"4 ～ 20mA", 0x0C, 4, 20, "mA", 4, 13, 2},
    {"-20 ～ 20mA", 0x0A, -20, 20, "mA", 4, 13, 2},
    {"0 ～ 22mA", 0x80, 0, 22, "mA", 4, 13, 2},
    {"0 ～ 250mA", 0x50, 0, 250, "mA", 2, 14, 2},
    {"-250 ～ 0mA", 0x51, -250, 0, "mA", 2, 14, 2},
    {"-250 ～ 250mA", 0x52, -250, 250, "mA", 2, 14, 2},
    {"0 ～ 100V", 0x56, 0, 100, "V", 3, 15, 2},
    {"-100 ～ 0V", 0x57, -100, 0, "V", 3, 15, 2},
    {"-100 ～ 100V", 0x58, -100, 100, "V", 3, 15, 2},
    {"0 ～ 3A", 0x93, 0, 3, "A", 3, 16, 2},
    {"-3 ～ 0A", 0x94, -3, 0, "A", 3, 16, 2},
    {"-3 ～ 3A", 0x95, -3, 3, "A", 3, 16, 2},
    {"0 ～ 20V", 0x8D, 0, 20, "V", 3, 17, 2},
    {"-20 ～ 0V", 0x8E, -20, 0, "V", 3, 17, 2},
    {"-20 ～ 20V", 0x8F, -20, 20, "V", 3, 17, 2},
    {"交流0 ～ 50V", 0x33, 0, 50, nullptr, 3, 18, 2},
    {"交流0 ～ 220V", 0x34, 0, 220, nullptr, 3, 19, 2},
    {"交流 0 ～ 400V", 0x35, 0, 400, nullptr, 3, 20, 2},
    {"交流0 ～ 500mV", 0x36, 0, 500, "mV", 3, 21, 2},
    {"交流0 ～ 5A", 0x37, 0, 5, nullptr, 3, 22, 3},
    {"0 ～ 500V", 0x49, 0, 500, "V", 3, 23, 2},
    {"-500 ～ 500V", 0x8A, -500, 500, "V", 3, 23, 2},
    {"交流0 ～ 10A", 0x38, 0, 10, "A", 3, 24, 2},
    {"交流0 ～ 300V", 0x39, 0, 300, "V", 3, 25, 2},
    {"交流0 ～ 100mV", 0x3A, 0, 100, "mV", 3, 26, 2},
    {"0 ～ 100mA", 0xB0, 0, 100, "mA", 3, 27, 2},
    {"-100 ～ 100mA", 0xB1, -100, 100, "mA", 3, 27, 2},
    {"0 ～ 2A", 0xB2, 0, 2, "A", 3, 28, 2},
    {"-2 ～ 2A", 0xB3, -2, 2, "A", 3, 28, 2},
    {"0 ～ 5V", 0x0D, 0, 5, "V", 3, 29, 2},
    {"-5 ～ 5V", 0x08, -5, 5, "V", 3, 29, 2},
    {"1 ～ 5V", 0x82, 1, 5, "V", 3, 29, 2},
    {"交流0 ～ 10V", 0x3B, 0, 10, "V", 3, 30, 2},
    {"交流0 ～ 100V", 0x3C, 0, 100, "V", 3, 31, 2},
    {"交流0 ～ 100mA", 0x3D, 0, 100, "mA", 3, 32, 2},
    {"0 ～ 50mA", 0x61, 0, 50, "mA", 3, 33, 2},
    {"-50 ～ 50mA", 0x4F, -50, 50, "mA", 3, 33, 2},
};

// Only the messages that differ are named; the rest keep the defaults of SHistoryTexts. Designated
// initialisers have to follow the order in which the members are declared, so a new text goes in
// at its declared place.
constexpr history_ai::SHistoryTexts kTexts3874{.enablesReadFailure = "获取AI通道使能状态失败！",
                                               .setRangeFailure = "设置AI量程失败！",
                                               .copyRangeFailure = "修改AI量程失败！",
                                               .copyEnableFailure = "修改使能状态失败！",
                                               .resetMaxFailure = "复位历史最大值失败",
                                               .resetMinFailure = "复位历史最小值失败！"};

// The current inputs on the AD calls: one range each, the template of the eight-channel page.
using eight_channel::SRangeName;
// One-element tables, because these two models have a single fixed range. The codes match the
// alarm models: 0x75 is the 117 of kRangesA1 and 0x73 the 115 of kRangesA3.
const SRangeName kRange3874_1[] = {{"0 ～ 1500mA", 0x75, 0, 1500}};
const SRangeName kRange3874_4[] = {{"0 ～ 200mA", 0x73, 0, 200}};
// Indexed by channel, in step with kUnitIds: channel 3 shows its value in 1136 and its unit in
// 1593. Both arrays need eight entries.
constexpr int kValueIds[] = {1133, 1134, 1135, 1136, 1137, 1138, 1139, 1140};
constexpr int kUnitIds[] = {1590, 1591, 1592, 1593, 1594, 1595, 1596, 1597};
// Holds references to the two id arrays above, so they must be defined before it and stay at
// namespace scope.
constexpr eight_channel::SEightChannelIds kAdIds{.start = 1125, .stop = 1127, .copyRange = 2288, .copyEnable = 2289,
                                                 .enableAll = 0, .recorderFrame = 1749, .valueIds = kValueIds,
                                                 .unitIds = kUnitIds};
constexpr uint32_t kCustomDeviceType = 0x3639;  // RawToValue's entry for custom limits

// Builds the row of a model on the AD calls from the four things in which the two models differ:
// wave device type, caption, range and number format. Despite its name, format200mA is the value
// format for whichever model is built, the 1500 mA one included.
eight_channel::SEightChannelModel OnAdCalls(uint32_t waveType, const char* caption, std::span<const SRangeName> range,
                                            const char* format200mA) {
  using namespace eight_channel;
  // Two device types go into the row: customDeviceType is the same for both models, while
  // waveDeviceType is the caller's. They are separate settings, so changing one does not move the
  // other.
  return {.caption = caption, .captionId = eight_ids::kCaption, .ranges = range, .rangeRegister = -1,
          .safeTime = SafeTime::Named, .readWords = true, .readIdentity = false, .enableOwner = EnableOwner::Page,
          .conversion = Conversion::CurrentCodes, .customDeviceType = kCustomDeviceType,
          .axisRule = AxisRule::AllTypes, .defaultInterval = 500, .stopEnabledWhenReady = false, .tooltips = true,
          .ids = kAdIds, .copyRangeCaption = "跟随AI0", .dataFormatCaption = "数据格式配置",
          .setRangeFailure = "修改量程失败", .copyRangeFailure = "AI0~AI7修改AI量程失败",
          .importDone = "导入配置文件完成", .valueFormat = format200mA, .waveDeviceType = waveType,
          .intervalLabel = "读数间隔", .dataFormat = OpenDataFormatOf, .namedWordRead = true,
          .valueHeading = "采集值", .enableHeading = "使能", .channelFrame = nullptr};
}

// The alarm-settings dialogs of the members: decimals of the values over a range of the table, over
// a custom scale and of the average; the custom scale's box with three.
using history_ai::SAlarmDialogModel;
// The text is one literal in two pieces joined by the compiler; the line break comes from the \r\n
// inside it, and the leading spaces of the second piece line its number up under the first.
constexpr const char* kDialogNote =
    "说明：1、AI[x]设置为报警的模式(锁存报警、实时报警)，输出报警状态，不可手动配置输出。(x=0~7)\r\n"
    "      2、当模块量程为自定义范围时，此界面中上下限值设置按照自定义量程范围设置。";
// The three counts are plain integers in a fixed order, so swapped arguments still compile.
// Dialog(1, 2, 1) means one decimal over a table range, two over a custom scale and one for the
// average.
constexpr SAlarmDialogModel Dialog(int valueDecimals, int customDecimals, int avgDecimals,
                                   const char* note = kDialogNote) {
  // The control ids and the average's ids are shared by the dialogs built here, and the custom
  // scale's own box has three decimals whatever the arguments are.
  return {.ids = &history_ai::kEightChannelAlarmDialogIds, .note = note, .valueDecimals = valueDecimals,
          .customDecimals = customDecimals, .customRangeDecimals = 3, .average = &history_ai::kAlarmDialogAvgIds,
          .avgDecimals = avgDecimals};
}
// Custom-scale decimals are set twice and independently: 2 here for the dialog, but 1 in this
// model's page row, where RowA gets kRangesA1 and 1. A change to one leaves the other as it is.
const SAlarmDialogModel kDialogA1 = Dialog(1, 2, 1);
const SAlarmDialogModel kDialogA2 = Dialog(2, 2, 2);
const SAlarmDialogModel kDialogA3 = Dialog(2, 2, 2);
// Three decimals throughout, matching the three of kRangesA4.
const SAlarmDialogModel kDialogA4 = Dialog(3, 3, 3);
// The dialog uses one decimal for a custom scale, while the page row of the A5 is built with two.
const SAlarmDialogModel kDialogA5 = Dialog(1, 1, 1);
// The dialog's decimals are not taken from the range table: kRangesA6 gives its values three, the
// dialog shows one.
const SAlarmDialogModel kDialogA6 = Dialog(1, 2, 1);
// Differs from kDialogNote by a single character before the first bracket, so the V1 has to pass
// its note explicitly.
constexpr const char* kDialogNoteV1 =
    "说明：1、AI[x]设置为报警的模式时(锁存报警、实时报警)，输出报警状态，不可手动配置输出。(x=0~7)\r\n"
    "      2、当模块量程为自定义范围时，此界面中上下限值设置按照自定义量程范围设置。";
// The only dialog that overrides the default note. It shows two decimals where kRangesV1 has three
// for the values.
const SAlarmDialogModel kDialogV1 = Dialog(2, 2, 2, kDialogNoteV1);

}  // namespace

// The QMR-3874A1..A4: enabling a channel in custom display gives it its range's unit and limits.
constexpr history_ai::SHistoryAIModel RowA(std::span<const SHistoryRange> ranges, int customDecimals) {
  // Works on a copy of the common row, so the extra flag set below stays confined to the A1 to A4.
  history_ai::SHistoryAIModel row = Row(ranges, customDecimals);
  row.enableTakesRangeLimits = true;
  return row;
}

// The QMR-3874A1..A4 keep the reset and clear copy-downs usable while their parameters are read.
const history_ai::SAlarmAIModel kModel3874A1 = {.history = RowA(kRangesA1, 1), .avgUnit = "mA",
                                                .alarmIds = &history_ai::kEightChannelAlarmIds, .alarmDialog = &kDialogA1,
                                                .copyDownsWhileReading = true};
// The QMR-3874A2 and A4 run the page base's start-up: its watchdog tip.
const history_ai::SAlarmAIModel kModel3874A2 = {.history = RowA(kRangesA2, 2), .avgUnit = "mA",
                                                .alarmIds = &history_ai::kEightChannelAlarmIds,
                                                .alarmDialog = &kDialogA2, .watchdogTips = true,
                                                .copyDownsWhileReading = true};
// Two decimals for a custom scale, the same as for the ranges of kRangesA3 and in kDialogA3.
// Fields not named here, watchdogTips among them, keep their defaults.
const history_ai::SAlarmAIModel kModel3874A3 = {.history = RowA(kRangesA3, 2), .avgUnit = "mA",
                                                .alarmIds = &history_ai::kEightChannelAlarmIds, .alarmDialog = &kDialogA3,
                                                .copyDownsWhileReading = true};
// The average has its own unit field, so it must be kept in agreement with the range table by
// hand: amperes here, milliamperes for the A1 to A3.
const history_ai::SAlarmAIModel kModel3874A4 = {.history = RowA(kRangesA4, 2), .avgUnit = "A",
                                                .alarmIds = &history_ai::kEightChannelAlarmIds,
                                                .alarmDialog = &kDialogA4, .watchdogTips = true,
                                                .copyDownsWhileReading = true};
// The later members; the QMR-3874A6 reports every failure to the log, keeps no base tooltip and
// leaves the reset and clear copy-downs usable while its parameters are read.
const history_ai::SAlarmAIModel kModel3874A5 = {.history = LaterRow(kRangesA5, 2), .avgUnit = "mA",
                                                .alarmIds = &history_ai::kEightChannelAlarmIds,
                                                .alarmDialog = &kDialogA5, .watchdogTips = true};
// Passes its own failure text for the range read, and one decimal for a custom scale, where the
// other two later models have two.
const history_ai::SAlarmAIModel kModel3874A6 = {
    .history = LaterRow(kRangesA6, 1, "获取AI量程失败"), .avgUnit = "A",
    .alarmIds = &history_ai::kEightChannelAlarmIds, .failuresLogged = true, .alarmDialog = &kDialogA6,
    .copyDownsWhileReading = true};
// Takes LaterRow's default message and, unlike the A models, pairs volts in the average with volts
// in the table.
const history_ai::SAlarmAIModel kModel3874V1 = {.history = LaterRow(kRangesV1, 2), .avgUnit = "V",
                                                .alarmIds = &history_ai::kEightChannelAlarmIds,
                                                .alarmDialog = &kDialogV1, .watchdogTips = true};

// Written out instead of built by Row, because it differs in basic settings: snapshot is off,
// access goes through the register functions and there is no average, hence the empty unit. With
// rangeLists on, the list number in kRanges3874 decides what a channel is offered: code 0x75 is in
// list 1, so its combo holds 0x75, 0x78 and 0x79. A range added to that table therefore needs the
// list number of its family.
const history_ai::SAlarmAIModel kModel3874 = {
    .history = {.ranges = kRanges3874, .snapshot = false, .calibration = false,
                .fourDecimalCodes = false, .ids = &history_ai::kEightChannelIds, .allFormatResets = true,
                .readBoxesAtTop = true, .dataFormat = OpenDataFormat, .displayThrottleMs = 100,
                .customDecimals = 2, .alarms = true, .settingsBelow = true,
                .access = &history_ai::kEightChannelRegisters, .rangeLists = true,
                .tableLimits = true, .zeroRangeStops = true, .enablesOnWhenUnread = true, .texts = kTexts3874,
                .failedRereadKeeps = true},
    .avgUnit = "",
    .alarmIds = &history_ai::kEightChannelAlarmIds,
    .average = false,
    .failuresLogged = true,
    .importStopsAtEnables = true,
    .importEnablesFailure = "设置通道AI使能状态失败",
    .importRangesFailure = "设置AI量程失败！",
    .alarmDialog = &history_ai::kEightChannelAlarmDialog};

// The format gives two decimals, so a full-scale reading appears as 1500.00; the 200 mA model
// below has three and shows 200.000.
const eight_channel::SEightChannelModel kModel3874_1 = OnAdCalls(0x38741, "QMR-3874-1(8路模拟量输入)", kRange3874_1, "%.2f");
const eight_channel::SEightChannelModel kModel3874_4 = OnAdCalls(0x38744, "QMR-3874-4(8路模拟量输入)", kRange3874_4, "%.3f");

}  // namespace kiv::eight_channel_in

/*
 * Describes three voltage input models as data for the shared alarm input page. Each model is a
 * row built by Member from its own range table and an alarm dialog description, with the texts,
 * the safe-time setting and the option flags common to all three. The rows keep references to
 * these tables instead of copies, so the tables stay at namespace scope. CodeToVolts hands a raw
 * code to the page's own conversion together with such a row.
 */
#include "pages/alarm_voltage/Models.h"

#include "dialogs/analog/CDialogSelfUnit.h"
#include "pages/family_bases/AIModuleAccess.h"
#include "pages/family_bases/CAlarmSettingsDlg.h"
#include "pages/base/SafeTimeSetting.h"

namespace kiv::alarm_voltage {

namespace {

using history_ai::SHistoryRange;

void OpenDataFormat(CBaseDlgClass* page, int channels) { OnBnClickedDataFormat(page, channels); }

// Each member's ranges in its list order: 0..F, -F..0, -F..F volts (full-width tilde as the
// modules' tables hold them).
const SHistoryRange kRangesV2[] = {
    {"0 ～ 50V", 101, 0, 50, "V", 3},
    {"-50 ～ 0V", 102, -50, 0, "V", 3},
    {"-50 ～ 50V", 103, -50, 50, "V", 3},
};
const SHistoryRange kRangesV3[] = {
    {"0 ～ 300V", 98, 0, 300, "V", 3},
    {"-300 ～ 0V", 99, -300, 0, "V", 3},
    {"-300 ～ 300V", 100, -300, 300, "V", 3},
};
const SHistoryRange kRangesV4[] = {
    {"0 ～ 60V", 92, 0, 60, "V", 3},
    {"-60 ～ 0V", 93, -60, 0, "V", 3},
    {"-60 ～ 60V", 94, -60, 60, "V", 3},
};

constexpr history_ai::SHistoryTexts kTexts{.enablesReadFailure = "获取AI通道使能状态失败！",
                                           .setRangeFailure = "设置AI量程失败！",
                                           .copyRangeFailure = "修改AI量程失败！",
                                           .copyEnableFailure = "修改使能状态失败！",
                                           .resetMaxFailure = "复位历史最大值失败",
                                           .resetMinFailure = "复位历史最小值失败！"};

// Read from holding 514, written by the watchdog call; a text that is no number or past the
// register is refused with a box naming the label's range.
constexpr SafeTimeRow kSafeTime{.call = SafeTimeCall::HoldingWatchdog, .reg = 514, .editId = history_ai::ids::kSafeTime,
                                .buttonId = history_ai::ids::kSetSafeTime, .editWidth = 36,
                                .hint = "范围:5~65535\n禁用:0", .packed = true};

// The alarm-settings dialog with the average's row, every limit with two decimals, on the
// registers the page reads and writes.
history_ai::SAlarmDialogModel AlarmDialog(const char* caption) {
  // Starts from a copy of the shared eight-channel dialog, so whatever is not set below follows
  // that base, and the base itself stays unchanged.
  history_ai::SAlarmDialogModel d = history_ai::kEightChannelAlarmDialog;
  d.valueDecimals = 2;
  d.customRangeDecimals = 3;
  d.average = &history_ai::kAlarmDialogAvgIds;
  d.caption = caption;
  return d;
}
// V2 and V4 share this dialog; V3 uses the one below, which differs only in its caption. Both are
// named objects because the model rows store their addresses.
const history_ai::SAlarmDialogModel kAlarmDialog = AlarmDialog("报警设置");
const history_ai::SAlarmDialogModel kAlarmDialogV3 = AlarmDialog("Dialog");

// Only the ranges and the dialog vary by model, so a change to another value here reaches all
// three pages. The span does not own its elements: pass an array that lives as long as the model
// row, never a local one.
constexpr history_ai::SAlarmAIModel Member(std::span<const SHistoryRange> ranges,
                                           const history_ai::SAlarmDialogModel* dialog) {
  return {.history = {.ranges = ranges, .snapshot = false, .calibration = false,
                      .fourDecimalCodes = false, .ids = &history_ai::kEightChannelIds, .allFormatResets = true,
                      .dataFormat = OpenDataFormat, .displayThrottleMs = 100, .customDecimals = 2, .alarms = true,
                      .settingsBelow = true, .unknownRangeMark = true, .access = &history_ai::kEightChannelRegisters,
                      .safeTime = &kSafeTime, .enablesOnWhenUnread = true, .texts = kTexts,
                      .failedRereadKeeps = true},
          .avgUnit = "V",
          .alarmIds = &history_ai::kEightChannelAlarmIds,
          .average = true,
          .failuresLogged = true,
          .importStopsAtEnables = true,
          .importEnablesFailure = "设置通道AI使能状态失败",
          .importRangesFailure = "设置AI量程失败！",
          .importAvgEnablesFailure = "设置通道AI平均使能状态失败",
          .resetAllAvgMaxFailure = "复位历史最大值平均值失败",
          .alarmDialog = dialog};
}

}  // namespace

// The extern declarations in the header give these const objects external linkage; without them
// const would keep each one private to its source file.
const history_ai::SAlarmAIModel kModel3874V2 = Member(kRangesV2, &kAlarmDialog);
const history_ai::SAlarmAIModel kModel3874V3 = Member(kRangesV3, &kAlarmDialogV3);
const history_ai::SAlarmAIModel kModel3874V4 = Member(kRangesV4, &kAlarmDialog);

float CodeToVolts(const history_ai::SAlarmAIModel& member, uint32_t deviceType, int32_t range, int32_t raw,
                  QString& text) {
  // Despite its name, the callee serves volts here because the member's ranges are in volts.
  // Member and range code must belong together: 101 is in the V2 table only, so passing it with
  // kModel3874V3 names no range of that member, and the result is 0 with no text.
  return CAlarmAIPage::CodeToCurrent(member, deviceType, range, raw, text);
}

}  // namespace kiv::alarm_voltage

/*
 * Describes two analog input modules as constant rows for the shared timer-driven page, and
 * supplies the safe-time row of the second. Both rows draw on the same tables of control ids, the
 * QMR-3766 using only the leading part of them. Each has its own range table, which pairs the text
 * shown with the module's code. The rows only view these tables, so the tables must outlive them.
 */
#include "pages/temperature_weighing/TimerPageModels.h"

namespace kiv::temperature_weighing {

namespace {
namespace timer_page_models {

using namespace kiv::timer_ai;

// This table, the values and the ranges are parallel: index 2 gives 1264, 1212 and 1336 for the
// same channel.
constexpr int kTimerChecks[] = {1262, 1263, 1264, 1265, 1266, 1267, 1268, 1269, 1270, 1271, 1272, 1273};
// The ids are not consecutive: 1214 is followed by 1015. They have to be looked up by index, never
// computed from the first one.
constexpr int kTimerValues[] = {1210, 1211, 1212, 1213, 1214, 1015, 1016, 1017, 1018, 1019, 1020, 1021};
constexpr int kTimerRanges[] = {1334, 1335, 1336, 1337, 1338, 1339, 1340, 1341, 1342, 1343, 1344, 1345};
constexpr int kTimerCaption = 1610;

// The position in the table is not the code: the first entry has code 2, and the codes follow no
// order. Text and code must be moved together.
constexpr SInputRangeItem kRanges3338[] = {
    {"-50～+50mV", 2},      {"-100 ～ +100mV", 3},    {"-500 ～ +500mV", 5},  {"Pt100(385)(-200～600℃)", 32},
    {"Cu50(-50～150℃)", 64}, {"Cu100(-50～150℃)", 65}, {"BA1(-200～650℃)", 66}, {"BA2(-200～650℃)", 67},
    {"G53(-50～150℃)", 68},  {"S型(0～1768℃)", 21},    {"J型(0～1200℃)", 16},  {"K型(0～1300℃)", 17},
    {"T型(-200～400℃)", 18}, {"E型(0～1000℃)", 19},    {"R型(0～1700℃)", 20}};

// Not an extension of the table above: codes shared by both, such as 32, carry a slightly
// different text, and the order differs.
constexpr SInputRangeItem kRanges3766[] = {
    {"-20 ～ +20mV", 129},      {"-50 ～ +50mV", 2},         {"-100 ～ +100mV", 3},      {"0 ～ +5.0V", 13},
    {"1 ～ +5.0V", 130},        {"0～+10mA", 0},             {"0～+20mA", 11},           {"4～+20mA", 12},
    {"Pt100(-200℃～600℃)", 32}, {"Cu50(-50℃～150℃)", 64},   {"Cu100(-50℃～150℃)", 65}, {"BA1(-200℃～650℃)", 66},
    {"BA2(-200℃～650℃)", 67},   {"G53(-50℃～150℃)", 68},    {"J型(0～1200℃)", 16},      {"K型(0～1300℃)", 17},
    {"T型(-200～400℃)", 18},    {"E型(0～1000℃)", 19},      {"R型(0～1700℃)", 20},      {"S型(0～1768℃)", 21},
    {"B型(250～1800℃)", 113}};

constexpr int kTimerInterval = 1000;

}  // namespace timer_page_models
}  // namespace

// The boxes are labelled with checkText, the header with headerField, so a channel has a different
// name in each. rowTime takes six integers and puts a colon between date and time, as in
// 2024-03-05:07:08:09.
const kiv::timer_ai::STimerAIModel kModel3338{
    .caption = "QMR-3338(12路热电偶模拟量输入)", .captionId = timer_page_models::kTimerCaption, .shownCaption = nullptr,
    .inputGroup = "",
    .ids = {.displayType = 1209, .interval = 1282, .start = 1584, .stop = 1585, .follow = q3338::kCopyRange,
            .waveFrame = 2569},
    .checkIds = timer_page_models::kTimerChecks, .checkText = "通道%1", .valueIds = timer_page_models::kTimerValues,
    .rangeIds = timer_page_models::kTimerRanges, .rangeKind = kiv::timer_ai::RangeKind::PerChannel,
    .table = timer_page_models::kRanges3338, .oddTable = {}, .inputTypeLabel = "", .displayTypeLabel = "显示类型",
    .intervalLabel = "读数间隔", .intervalRule = kiv::IntervalText::BoxKeeps,
    .intervalLockedWhileAcquiring = true, .headerField = "AI%1", .setRangeFailure = "修改输入量程失败",
    .readIdentity = false, .display = nullptr, .tickRead = kiv::timer_ai::TickRead::ValuesBurnouts,
    .defaultInterval = timer_page_models::kTimerInterval, .followCaption = "", .recorderFrame = 1726,
    .rowTime = "%d-%02d-%02d:%02d:%02d:%02d"};

// The spans take the first q3766::kChannels entries of the twelve-entry tables, so that count must
// not exceed twelve. followCaption, followFreeWhileAcquiring and rangeWritePauseMs are set here,
// whereas the QMR-3338 has an empty caption and the defaults of the other two.
const kiv::timer_ai::STimerAIModel kModel3766{
    .caption = "QMR-3766(6路电压/电流/热电阻/热电偶模拟量输入)", .captionId = timer_page_models::kTimerCaption,
    .shownCaption = nullptr, .inputGroup = "",
    .ids = {.displayType = 1209, .interval = 1282, .start = 1584, .stop = 1585, .follow = q3766::kFollow},
    .checkIds = std::span(timer_page_models::kTimerChecks, q3766::kChannels), .checkText = "AI%1",
    .valueIds = std::span(timer_page_models::kTimerValues, q3766::kChannels),
    .rangeIds = std::span(timer_page_models::kTimerRanges, q3766::kChannels),
    .rangeKind = kiv::timer_ai::RangeKind::PerChannel, .table = timer_page_models::kRanges3766, .oddTable = {},
    .inputTypeLabel = "", .displayTypeLabel = "显示类型", .intervalLabel = "数据刷新间隔",
    .intervalRule = kiv::IntervalText::BoxKeeps, .intervalLockedWhileAcquiring = true, .headerField = "AI%1",
    .setRangeFailure = "修改输入量程失败", .readIdentity = false, .display = nullptr,
    .followFreeWhileAcquiring = true, .tickRead = kiv::timer_ai::TickRead::WordsBreaks, .defaultInterval = timer_page_models::kTimerInterval,
    .followCaption = "量程跟随AI0", .rangeWritePauseMs = 50};

// The row is a constexpr static, so the reference stays valid for the whole run and each call
// returns the same object. Being initialised at compile time, it can be used even while other
// globals are still being set up.
const kiv::SafeTimeRow& SafeTime3766() {
  static constexpr kiv::SafeTimeRow kRow{.call = kiv::SafeTimeCall::Named, .editId = q3766::kSafeTime,
                                         .buttonId = q3766::kSetSafeTime, .hint = "范围:5~65535\n禁用:0",
                                         .hintAt = kiv::SafeTimeHint::AfterButton, .packed = true};
  return kRow;
}

}  // namespace kiv::temperature_weighing

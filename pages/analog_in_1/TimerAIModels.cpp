/*
 * Builds the constant rows that describe the timer-polled pages, so a page's controls, texts and
 * ranges are data and not code. Range tables, id arrays and display blocks come first; two
 * builders or a direct initializer then gather them into a row. Rows hold spans and pointers into
 * these arrays, not copies, so what they point at needs static storage. The header's extern
 * declarations give the rows and the three spans at the end linkage beyond this file, so a new row
 * needs its declaration there too.
 */
#include "pages/analog_in_1/TimerAIModels.h"

#include <QStringLiteral>

namespace kiv::analog_in_1 {

namespace {
namespace timer_ai_models {

// ---- range tables ----

constexpr SInputRangeItem kRtd[] = {
    {"Pt100(-200℃～600℃)", 32}, {"Pt100(-100℃～100℃)", 33}, {"Pt100(0℃～100℃)", 34},
    {"Pt100(0℃～200℃)", 35},    {"Pt100(0℃～600℃)", 36},    {"Pt1000(-200℃～600℃)", 48},
    {"Cu50(-50℃～150℃)", 64},   {"Cu100(-50℃～150℃)", 65},  {"BA1(-200℃～650℃)", 66},
    {"BA2(-200℃～650℃)", 67},   {"G53(-50℃～150℃)", 68},
};
// Without Pt1000.
constexpr SInputRangeItem kRtdNoPt1000[] = {
    {"Pt100(-200℃～600℃)", 32}, {"Pt100(-100℃～100℃)", 33}, {"Pt100(0℃～100℃)", 34},
    {"Pt100(0℃～200℃)", 35},    {"Pt100(0℃～600℃)", 36},    {"Cu50(-50℃～150℃)", 64},
    {"Cu100(-50℃～150℃)", 65},  {"BA1(-200℃～650℃)", 66},   {"BA2(-200℃～650℃)", 67},
    {"G53(-50℃～150℃)", 68},
};
// The display module's spelling of Pt1000.
constexpr SInputRangeItem kRtdDisplay[] = {
    {"Pt100(-200℃～600℃)", 32}, {"Pt100(-100℃～100℃)", 33}, {"Pt100(0℃～100℃)", 34},
    {"Pt100(0℃～200℃)", 35},    {"Pt100(0℃～600℃)", 36},    {"PT1000(-200℃～600℃)", 48},
    {"Cu50(-50℃～150℃)", 64},   {"Cu100(-50℃～150℃)", 65},  {"BA1(-200℃～650℃)", 66},
    {"BA2(-200℃～650℃)", 67},   {"G53(-50℃～150℃)", 68},
};
// Codes 135 and 136 both have a row in kScaleRows3741; a range added here needs a scale row there
// as well.
constexpr SInputRangeItem kCurrent50A[] = {{"-50 ～ +50A", 135}, {"  0 ～ +50A", 136}};
constexpr SInputRangeItem kCurrent10A[] = {{"-10 ～ +10A", 133}, {"0 ～ 10A", 134}};
constexpr SInputRangeItem kVoltage30V[] = {{"-30 ～ +30V", 131}, {"0 ～ 30V", 132}};
// A position in the list is not the code: the voltages run from 1 to 7 and the thermocouple types
// start at 16, so position 7 is code 16. A selection has to go through the table in both
// directions.
constexpr SInputRangeItem kThermocouple[] = {
    {"-15～+15mV", 1},       {"-50～+50mV", 2},       {"-100 ～ +100mV", 3},   {"-150 ～ +150mV", 4},
    {"-500 ～ +500mV", 5},   {"-1 ～ +1V", 6},        {"-2.5 ～ +2.5V", 7},    {"J型(0～1200℃)", 16},
    {"K型(0～1300℃)", 17},   {"T型(-200～400℃)", 18}, {"E型(0～1000℃)", 19},   {"R型(0～1700℃)", 20},
    {"S型(0～1768℃)", 21},   {"B型(0～1800℃)", 22},   {"N型(0～1300℃)", 23},   {"C型(0～2090℃)", 24},
};
// The order is the one shown to the user and not that of the codes: position 11 is code 15, while
// 13 and 14 follow at positions 12 and 13. Sorting by code would move the entries under any stored
// position.
constexpr SInputRangeItem kElectrical[] = {
    {"0 ～ 10 mA", 0},     {"-100 ～ +100mV", 3}, {"-150 ～ +150mV", 4}, {"-500 ～ +500mV", 5},
    {"-1 ～ +1V", 6},      {"-2.5 ～ +2.5V", 7},  {"-5 ～ +5V", 8},      {"-10 ～ +10V", 9},
    {"-20 ～ +20mA", 10},  {"0 ～ 20mA", 11},     {"4 ～ 20mA", 12},     {"0 ～ 2.5V", 15},
    {"0 ～ 5V", 13},       {"0 ～ 10V", 14},
};

// ---- the pages' own conversions ----

constexpr SScaleRow kScaleRows3741[] = {
    {8, -5, 5, "V"},   {9, -10, 10, "V"}, {11, 0, 20, "mA"},  {12, 4, 20, "mA"},
    {13, 0, 5, "V"},   {14, 0, 10, "V"},  {135, -50, 50, "A"}, {136, 0, 50, "A"},
};
// The units are left empty here, unlike in kScaleRows3741. The four codes of kCurrent10A and
// kVoltage30V (133, 134, 131, 132) are present; code 131 spans 60 V, so one of 65536 steps is
// about 0.0009 V.
constexpr SScaleRow kScaleRows3672[] = {
    {8, -5, 5, ""},    {9, -10, 10, ""},  {133, -10, 10, ""}, {11, 0, 20, ""},  {12, 4, 20, ""},
    {13, 0, 5, ""},    {14, 0, 10, ""},   {134, 0, 10, ""},   {131, -30, 30, ""}, {132, 0, 30, ""},
};

// ---- control ids ----

constexpr int kChecks[] = {1262, 1263, 1264, 1265, 1266, 1267, 1268, 1269,
                           1270, 1271, 1272, 1273, 1274, 1275};
// The ids are not consecutive: 1015, 1223 and 1073 follow 1214. The position ties a value to its
// channel, so an id cannot be computed from the first one, and sorting the array would show
// readings in the wrong boxes.
constexpr int kRtdValues[] = {1210, 1211, 1212, 1213, 1214, 1015, 1223, 1073, 1018, 1019, 1020, 1021, 1022, 1023};
constexpr int kValues1133[] = {1133, 1134, 1135, 1136, 1137, 1138, 1139, 1140};
constexpr int kRanges1334[] = {1334, 1335, 1336, 1337, 1338, 1339, 1340, 1341};
constexpr STimerIds kRtdIds{.inputType = 1206, .displayType = 1209, .interval = 1282, .start = 1584, .stop = 1585};
// Shared by the QMR-3385B and QMR-3636BD rows, so a change here moves both pages; the QMR-3209
// passes its own ids.
constexpr STimerIds kDisplayIds{
    .inputType = 1420, .displayType = 1421, .interval = 1422, .start = 1425, .stop = 1426, .value = 1423};

// ---- display blocks ----

constexpr SLedMode kLedHost[] = {{"工程单位", 0, false}, {"主机控制", 255, true}};
// Here the codes are 1 and 2 at positions 0 and 1, so position and code differ by one and must not
// be interchanged.
constexpr SLedMode kLedRtd[] = {{"温度值", 1, false}, {"欧姆值", 2, false}};

// ledOtherIndex 0 is a position in kLedRtd; the other two blocks hold -1, which is no position.
// The LED list and that index therefore have to change together.
constexpr SDisplayBlock kDisplay3209{.ledModes = kLedRtd, .readLedMode = true, .ledOtherIndex = 0,
                                     .ledValue = LedValue::Never, .ledGroupId = 1427, .alarms = false,
                                     .shortLimits = false, .rereadLimits = false, .ambient = false};
constexpr SDisplayBlock kDisplay3385{.ledModes = kLedHost, .readLedMode = false, .ledOtherIndex = -1,
                                     .ledValue = LedValue::AsTyped, .ledGroupId = 0, .alarms = true,
                                     .shortLimits = false, .rereadLimits = false, .ambient = false};
// Differs from kDisplay3385 in reading the LED mode, in its LED value rule and in the short
// limits, their rereading and the ambient part.
constexpr SDisplayBlock kDisplay3636{.ledModes = kLedHost, .readLedMode = true, .ledOtherIndex = -1,
                                     .ledValue = LedValue::Five, .ledGroupId = 0, .alarms = true,
                                     .shortLimits = true, .rereadLimits = true, .ambient = true};

// Both builders use this text; the rows with a range per channel take kRangeFailure instead.
constexpr const char* kTypeFailure = "修改输入类型失败";
constexpr const char* kRangeFailure = "修改输入量程失败";

// The RTD pages differ in their template's channel controls, values and table only.
constexpr STimerAIModel RtdModel(const char* caption, int controls,
                                 std::span<const SInputRangeItem> table, const char* intervalLabel) {
  // One count cuts both id arrays, so check box i and value box i stay the same channel. It must
  // lie between 0 and 14, the length of both arrays: a larger count gives a span past their end,
  // and a negative one turns into a huge size_t. The range ids stay empty because one input type
  // serves the whole page.
  return {.caption = caption, .captionId = 0, .shownCaption = nullptr,
          .inputGroup = "AI 模拟量输入", .ids = kRtdIds,
          .checkIds = std::span<const int>(kChecks, size_t(controls)), .checkText = "通道%1",
          .valueIds = std::span<const int>(kRtdValues, size_t(controls)), .rangeIds = {},
          .rangeKind = RangeKind::Common, .table = table, .oddTable = {}, .inputTypeLabel = "输入类型",
          .displayTypeLabel = "显示类型", .intervalLabel = intervalLabel,
          .intervalRule = kiv::IntervalText::BoxKeeps, .intervalLockedWhileAcquiring = false,
          .headerField = "AI%1", .setRangeFailure = kTypeFailure,
          .readIdentity = false, .display = nullptr};
}

// The display modules differ in ids, table and display block.
constexpr STimerAIModel DisplayModel(const char* caption, int captionId, const char* shownCaption,
                                     const STimerIds& ids, std::span<const SInputRangeItem> table,
                                     bool intervalLocked, bool readIdentity, const SDisplayBlock* display) {
  // A display module has one channel, so the check, value and range id lists are empty, its value
  // box comes from ids.value, and the header field has no %1 for a number. The row stores the
  // display pointer itself, so the block must outlive it; the three blocks above do.
  return {.caption = caption, .captionId = captionId, .shownCaption = shownCaption,
          .inputGroup = "AI 模拟量输入", .ids = ids, .checkIds = {}, .checkText = "",
          .valueIds = {}, .rangeIds = {}, .rangeKind = RangeKind::Common, .table = table, .oddTable = {},
          .inputTypeLabel = "输入类型设置", .displayTypeLabel = "显示数据类型", .intervalLabel = "数据刷新间隔",
          .intervalRule = kiv::IntervalText::BoxKeeps, .intervalLockedWhileAcquiring = intervalLocked,
          .headerField = "AI", .setRangeFailure = kTypeFailure,
          .readIdentity = readIdentity, .display = display};
}

}  // namespace timer_ai_models
}  // namespace

// Three controls give checks 1262 to 1264 and values 1210 to 1212. Its table lacks code 48, so
// positions from 5 on differ from kRtd: position 5 is code 64 here and 48 there.
const STimerAIModel kModel3956 =
    timer_ai_models::RtdModel("QMR-3956(3路热电阻输入)", 3, timer_ai_models::kRtdNoPt1000, "刷新间隔");
const STimerAIModel kModel3374 =
    timer_ai_models::RtdModel("QMR-3374(6路热电阻输入)", 6, timer_ai_models::kRtd, "数据刷新间隔");
// Fourteen uses both id arrays to their last entry; a page with more channels needs longer arrays
// first.
const STimerAIModel kModel3909 =
    timer_ai_models::RtdModel("QMR-3909(14路热电阻输入)", 14, timer_ai_models::kRtd, "数据刷新间隔");

// The first four entries of three arrays make up the channels: channel 0 has check 1262, value
// 1133 and range 1334. No inputType id is given because the range is chosen per channel; members
// left out of a designated initializer keep their defaults.
const STimerAIModel kModel3741 = {
    .caption = "QMR-3741(4路模拟量输入)", .captionId = 0, .shownCaption = nullptr,
    .inputGroup = "AI 模拟量输入",
    .ids = {.displayType = 1009, .interval = 1282, .start = 1125, .stop = 1127, .follow = 1352},
    .checkIds = std::span<const int>(timer_ai_models::kChecks, 4), .checkText = "通道%1",
    .valueIds = std::span<const int>(timer_ai_models::kValues1133, 4),
    .rangeIds = std::span<const int>(timer_ai_models::kRanges1334, 4), .rangeKind = RangeKind::PerChannel,
    .table = timer_ai_models::kCurrent50A, .oddTable = {}, .inputTypeLabel = "", .displayTypeLabel = "显示类型",
    .intervalLabel = "数据刷新间隔", .intervalRule = kiv::IntervalText::BoxKeeps, .intervalLockedWhileAcquiring = true,
    .headerField = "AI%1", .setRangeFailure = timer_ai_models::kRangeFailure,
    .readIdentity = false, .display = nullptr};

// Two tables serve one set of range boxes, and the same position means different codes in them:
// position 0 is 133 in table and 131 in oddTable. A selection must be looked up in the channel's
// own table. Initializers have to keep the declaration order of the struct, which is why
// panelsAtStart comes last.
const STimerAIModel kModel3672 = {
    .caption = "QMR-3672(4路电流输入,4路电压输入)", .captionId = ids::kCaption,
    .shownCaption = "QMR-3672AH ", .inputGroup = "模拟量输入",
    .ids = {.displayType = 1009, .interval = 1282, .start = 1125, .stop = 1127, .grounding = 1010,
            .waveFrame = 2203},
    .checkIds = std::span<const int>(timer_ai_models::kChecks, 8), .checkText = "AI%1",
    .valueIds = timer_ai_models::kValues1133, .rangeIds = timer_ai_models::kRanges1334, .rangeKind = RangeKind::EvenOdd,
    .table = timer_ai_models::kCurrent10A, .oddTable = timer_ai_models::kVoltage30V, .inputTypeLabel = "",
    .displayTypeLabel = "显示类型", .intervalLabel = "数据刷新间隔", .intervalRule = kiv::IntervalText::BoxKeeps,
    .intervalLockedWhileAcquiring = true, .headerField = "AI%1", .setRangeFailure = timer_ai_models::kRangeFailure,
    .readIdentity = true, .display = nullptr, .panelsAtStart = true};

// The two flags are positional: the interval is not locked while acquiring, and the identity is
// read. The next two rows have them the other way round.
const STimerAIModel kModel3209 = timer_ai_models::DisplayModel(
    "QMR-3209(1路热电阻输入模块)", ids::kCaption, "QMR-3209D(1路热电阻输入模块)",
    {.inputType = 1085, .displayType = 1086, .interval = 1084, .start = 1087, .stop = 1088, .value = 1083},
    timer_ai_models::kRtdDisplay, false, true, &timer_ai_models::kDisplay3209);
const STimerAIModel kModel3385 =
    timer_ai_models::DisplayModel("QMR-3385B(电量模块)", 0, nullptr, timer_ai_models::kDisplayIds,
                                  timer_ai_models::kElectrical, true, false,
                                  &timer_ai_models::kDisplay3385);
const STimerAIModel kModel3636 =
    timer_ai_models::DisplayModel("QMR-3636BD(1路热电偶输入模块)", 0, nullptr, timer_ai_models::kDisplayIds,
                                  timer_ai_models::kThermocouple, true, false,
                                  &timer_ai_models::kDisplay3636);

// Initialized from a constant address, so it is filled before any start-up code runs. The QMR-3362
// row in another file copies this span while it is being initialized and would get an empty one if
// this needed run-time initialization.
const std::span<const SInputRangeItem> kElectricalRanges = timer_ai_models::kElectrical;
const std::span<const SScaleRow> kScale3741 = timer_ai_models::kScaleRows3741;
const std::span<const SScaleRow> kScale3672 = timer_ai_models::kScaleRows3672;

}  // namespace kiv::analog_in_1

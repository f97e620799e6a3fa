/*
 * Describes four multi-channel pages as constant rows, three of them with a table of variants
 * keyed by a two-letter suffix packed into 16 bits. The row carries the largest control set and
 * the base range table; a variant holds the captions, channel count, range handling and frame
 * titles that differ. Small constexpr builders fill the variants so that each entry shows just its
 * differences. The arrays stay in this file and the rows refer to them by span, so their order and
 * length are part of what a page does.
 */
#include "pages/analog_in_1/TimerInputModels.h"

namespace kiv::analog_in_1 {

namespace {
namespace timer_input_models {

// The first letter goes into the high byte: Suffix('A', 'H') is 0x4148. The casts to uint8_t keep
// a char with its top bit set from being sign-extended over the other byte.
constexpr uint16_t Suffix(char a, char b) { return uint16_t(uint16_t(uint8_t(a)) << 8 | uint8_t(b)); }
// No suffix means two spaces, 0x2020, and not zero; a one-letter suffix is likewise padded, so 'A'
// is 0x4120.
constexpr uint16_t kNoSuffix = Suffix(' ', ' ');

// Rows take the first 8, 12 or all 16 of these and the same number of kValues16, so entry i of
// both arrays must be the same channel.
constexpr int kChecks16[] = {1262, 1263, 1264, 1265, 1266, 1267, 1268, 1269,
                             1270, 1271, 1272, 1273, 1274, 1275, 1276, 1277};
constexpr int kValues16[] = {1133, 1134, 1135, 1136, 1137, 1138, 1139, 1140,
                             1141, 1142, 1143, 1144, 1145, 1146, 1147, 1148};
// Eight range boxes face twelve check boxes in the QMR-3362 row, so channels 8 to 11 have no box
// here; code that indexes this array by channel must stop at 7.
constexpr int kRanges1326[] = {1326, 1327, 1328, 1329, 1330, 1331, 1332, 1333};
constexpr int kRanges1334[] = {1334, 1335, 1336, 1337, 1338, 1339, 1340, 1341};
// Upper before lower, the order of upperFrame and lowerFrame in a variant.
constexpr int kFrames[] = {ids::kUpperFrame, ids::kLowerFrame};
constexpr int kRangeLabels3362[] = {1477, 1478, 1479, 1480, 1481, 1482, 1483, 1484};

// Both codes must exist in the table of the page that uses Twelve; kElectricalRanges and
// kTypes3204 list 11 and 14.
constexpr int32_t kCurrentCode = 11;  // "0 ～ 20mA"
constexpr int32_t kVoltageCode = 14;  // "0 ～ 10V"

// Has code 137, which the other tables here lack, at position 5; in kTypes3104 position 5 is code
// 15. Positions therefore cannot be carried from one page's list to another's.
constexpr SInputRangeItem kTypes3204[] = {
    {"0 ～ 10 mA", 0},    {"-100 ～ +100mV", 3}, {"-150 ～ +150mV", 4}, {"-500 ～ +500mV", 5},
    {"-1 ～ +1V", 6},     {"0 ～ +1V", 137},     {"-2.5 ～ +2.5V", 7},  {"-5 ～ +5V", 8},
    {"-10 ～ +10V", 9},   {"-20 ～ +20mA", 10},  {"0 ～ 20mA", 11},     {"4 ～ 20mA", 12},
    {"0 ～ 2.5V", 15},    {"0 ～ 5V", 13},       {"0 ～ 10V", 14},      {"0 ～ 22mA", 128},
    {"1 ～ 5V", 130},
};
// With a single entry, position 0 is the one valid selection and it stands for code 12, not 0.
constexpr SInputRangeItem kTypes3204RI[] = {{"4 ～ 20mA", 12}};
constexpr SInputRangeItem kTypes3104[] = {
    {"-100 ～ +100mV", 3}, {"-150 ～ +150mV", 4}, {"-500 ～ +500mV", 5}, {"-1 ～ +1V", 6},
    {"-2.5 ～ +2.5V", 7},  {"0 ～ 2.5V", 15},     {"-5 ～ +5V", 8},      {"0 ～ 5V", 13},
    {"1 ～ 5V", 130},      {"-10 ～ +10V", 9},    {"0 ～ 10V", 14},      {"-20 ～ +20mA", 10},
    {"0 ～ 10 mA", 0},     {"0 ～ 20mA", 11},     {"4 ～ 20mA", 12},     {"0 ～ 22mA", 128},
};
// The order matters beyond display: differential grounding offers the first kDifferentialRanges
// entries, codes 8 and 9. An entry put in front of them would push the ±10 V range out of that
// mode.
constexpr SInputRangeItem kRanges3289Items[] = {
    {"-5 ～ +5V", 8}, {"-10 ～ +10V", 9}, {"0 ～ 5V", 13}, {"0 ～ 10V", 14}, {"0 ～ 20mA", 11}, {"4 ～ 20mA", 12},
};
// Holds the six codes of kRanges3289Items; a range added there needs its limits here. For code 14
// over the 4096 steps of the BH variant, one step is 10 / 4096, about 0.0024 V.
constexpr SScaleRow kScaleRows3289[] = {
    {8, -5, 5, "V"}, {9, -10, 10, "V"}, {13, 0, 5, "V"}, {14, 0, 10, "V"}, {11, 0, 20, "mA"}, {12, 4, 20, "mA"},
};

// A variant with the factory row's inputs, its caption and frames.
constexpr STimerVariant Eight(uint16_t suffix, const char* caption, const char* model, VariantRanges ranges,
                              const char* upper, const char* lower,
                              std::span<const SInputRangeItem> table = {}) {
  // The channel count 0 stands for the row's own inputs and is not a page without channels. The
  // table stays empty unless passed, which the RI variant alone does.
  return {.suffix = suffix, .caption = caption, .model = model, .channels = 0, .di = false, .ranges = ranges,
          .currentCode = 0, .writeCurrentCode = false, .voltageCode = 0, .table = table,
          .hideInputType = false, .upperFrame = upper, .lowerFrame = lower, .fullScale = 0};
}
// Four analog inputs and the four DI lamps.
constexpr STimerVariant WithDi(uint16_t suffix, const char* caption, const char* model, const char* lower) {
  // The analog count is 4 although the row has twelve controls, and the ranges follow channel 0.
  return {.suffix = suffix, .caption = caption, .model = model, .channels = 4, .di = true,
          .ranges = VariantRanges::Channel0, .currentCode = 0, .writeCurrentCode = false, .voltageCode = 0,
          .table = {}, .hideInputType = false, .upperFrame = nullptr, .lowerFrame = lower, .fullScale = 0};
}
// Eight current and four voltage inputs.
constexpr STimerVariant Twelve(const char* caption, const char* model, bool writeCurrent, bool hideInputType,
                               const char* upper, const char* lower) {
  // The suffix is fixed to 'S' and a space, 0x5320, so a table can hold one such entry. Both codes
  // are stored whatever writeCurrent says; the flag concerns the current code alone.
  return {.suffix = Suffix('S', ' '), .caption = caption, .model = model, .channels = 12, .di = false,
          .ranges = VariantRanges::Fixed, .currentCode = kCurrentCode, .writeCurrentCode = writeCurrent,
          .voltageCode = kVoltageCode, .table = {}, .hideInputType = hideInputType, .upperFrame = upper,
          .lowerFrame = lower, .fullScale = 0};
}

// 'A' and 'AH' share their high byte (0x4120 and 0x4148), so a match needs the full 16 bits. In
// the last entry the flags mean that the current code is written and the input type stays visible.
constexpr STimerVariant kVariants3362[] = {
    Eight(kNoSuffix, "QMR-3362(8路模拟量输入)", nullptr, VariantRanges::ReadEach, "", nullptr),
    Eight(Suffix('A', ' '), "QMR-3362A(8路模拟量输入)", nullptr, VariantRanges::ReadEach, "", nullptr),
    WithDi(Suffix('A', 'H'), "QMR-3362AH(4路模拟量输入,4路数字量输入)", nullptr, ""),
    Eight(Suffix('F', ' '), "QMR-3362F(8路模拟量输入)", nullptr, VariantRanges::Channel0, nullptr, nullptr),
    Eight(Suffix('R', ' '), "QMR-3362R(8路电压模拟量输入)", nullptr, VariantRanges::Channel0, nullptr, nullptr),
    Twelve("QMR-3362S(8路电流,4路电压模拟量输入)", nullptr, true, false, "", nullptr),
};

constexpr const char* k3204Di = "QMR-3204AH (4路模拟量输入,4路数字量输入)";
// The letter A alone appears as 0x0041, which differs from Suffix('A', ' '), 0x4120, so that entry
// cannot be built with Suffix. It repeats the AH entry and has to be changed with it. The flags of
// the S entry are the reverse of the QMR-3362S: no current code written, input type hidden.
constexpr STimerVariant kVariants3204[] = {
    Eight(kNoSuffix, nullptr, nullptr, VariantRanges::ReadEach, "0 ～ 20mA", "0 ～ 10V"),
    Eight(Suffix('F', ' '), "QMR-3204F (8路模拟量输入)", "QMR-3204F", VariantRanges::ReadEach, nullptr, nullptr),
    Eight(Suffix('R', ' '), "QMR-3204R (8路模拟量输入)", "QMR-3204R", VariantRanges::ReadEach, nullptr, nullptr),
    Eight(Suffix('R', 'Z'), "QMR-3204RZ (8路电压模拟量输入)", "QMR-3204RZ", VariantRanges::ReadEach, nullptr,
          nullptr),
    Eight(Suffix('R', 'I'), "QMR-3204RI (8路电压模拟量输入)", "QMR-3204RI", VariantRanges::ReadEach, nullptr,
          nullptr, kTypes3204RI),
    Twelve("QMR-3204S (8路电流、4路电压模拟量输入)", "QMR-3204S", false, true, "0 ～ 20mA", "0 ～ 10V"),
    WithDi(Suffix('A', 'H'), k3204Di, "QMR-3204AH", "DI 数字量输入"),
    WithDi(0x0041, k3204Di, "QMR-3204AH", "DI 数字量输入"),  // the single letter A
};

constexpr STimerVariant Grounded(uint16_t suffix, const char* caption, double fullScale) {
  return {.suffix = suffix, .caption = caption, .model = nullptr, .channels = 0, .di = false,
          .ranges = VariantRanges::ReadEach, .currentCode = 0, .writeCurrentCode = false, .voltageCode = 0,
          .table = {}, .hideInputType = false, .upperFrame = nullptr, .lowerFrame = nullptr,
          .fullScale = fullScale};
}
// BH alone gives a full scale, 4096; the 0 in the other two is no divisor and must not reach a
// conversion as one.
constexpr STimerVariant kVariants3289[] = {
    Grounded(kNoSuffix, nullptr, 0),
    Grounded(Suffix('A', 'H'), "QMR-3289AH(8路模拟量输入)", 0),
    Grounded(Suffix('B', 'H'), "QMR-3289BH ", 4096),
};

constexpr STimerIds kIds3362{.displayType = 1009, .interval = 1282, .start = 1125, .stop = 1127};

}  // namespace timer_input_models
}  // namespace

// The table is copied from a span defined in another file, so this row is filled by start-up code.
// Initializers in further files must not read it, as the order between files is not fixed. Blocks
// of eight split the twelve channels into 0 to 7 and 8 to 11, the current and voltage inputs of
// the S variant.
const STimerAIModel kModel3362 = {
    .caption = "QMR-3362(8路模拟量输入)", .captionId = ids::kCaption, .shownCaption = nullptr,
    .inputGroup = "", .ids = timer_input_models::kIds3362,
    .checkIds = std::span<const int>(timer_input_models::kChecks16, 12), .checkText = "通道%1",
    .valueIds = std::span<const int>(timer_input_models::kValues16, 12), .rangeIds = timer_input_models::kRanges1326,
    .rangeKind = RangeKind::PerChannel, .table = kElectricalRanges, .oddTable = {}, .inputTypeLabel = "",
    .displayTypeLabel = "显示类型", .intervalLabel = "数据刷新间隔", .intervalRule = kiv::IntervalText::BoxKeeps,
    .intervalLockedWhileAcquiring = true, .headerField = "AI%1", .setRangeFailure = "修改通道量程失败",
    .readIdentity = false, .display = nullptr, .variants = timer_input_models::kVariants3362, .blockChannels = 8,
    .frameIds = timer_input_models::kFrames, .rangeLabelIds = timer_input_models::kRangeLabels3362, .rangeLabel = "输入类型"};

// One input type serves the page, so there are no range ids, and inputTypeWrites is 8 although
// twelve channels have controls. Channels 8 to 11 exist for the S variant, whose codes are fixed.
const STimerAIModel kModel3204 = {
    .caption = "QMR-3204F(8路模拟量输入)", .captionId = ids::kCaption, .shownCaption = nullptr,
    .inputGroup = "",
    .ids = {.inputType = 1325, .displayType = 1009, .interval = 1282, .start = 1125, .stop = 1127},
    .checkIds = std::span<const int>(timer_input_models::kChecks16, 12), .checkText = "通道%1",
    .valueIds = std::span<const int>(timer_input_models::kValues16, 12), .rangeIds = {}, .rangeKind = RangeKind::Common,
    .table = timer_input_models::kTypes3204, .oddTable = {}, .inputTypeLabel = "输入类型", .displayTypeLabel = "显示类型",
    .intervalLabel = "数据刷新间隔", .intervalRule = kiv::IntervalText::BoxKeeps, .intervalLockedWhileAcquiring = true,
    .headerField = "AI%1", .setRangeFailure = "修改输入类型失败", .readIdentity = false,
    .display = nullptr, .variants = timer_input_models::kVariants3204, .blockChannels = 8,
    .frameIds = timer_input_models::kFrames, .inputTypeWrites = 8, .readFailure = "AI数据读取失败!",
    .keepHeaderAtStop = true};

// Uses both sixteen-entry arrays whole; with blocks of eight that makes channels 0 to 7 and 8 to
// 15. No variants are named, so that list keeps its default.
const STimerAIModel kModel3104 = {
    .caption = "QMR-3104(16路模拟量输入)", .captionId = ids::kCaption, .shownCaption = nullptr,
    .inputGroup = "",
    .ids = {.inputType = 1325, .displayType = 1009, .interval = 1282, .start = 1125, .stop = 1127,
            .saveInterval = 1283},
    .checkIds = timer_input_models::kChecks16, .checkText = "通道%1", .valueIds = timer_input_models::kValues16,
    .rangeIds = {}, .rangeKind = RangeKind::Common, .table = timer_input_models::kTypes3104, .oddTable = {},
    .inputTypeLabel = "输入类型", .displayTypeLabel = "显示类型", .intervalLabel = "数据刷新间隔",
    .intervalRule = kiv::IntervalText::BoxKeeps, .intervalLockedWhileAcquiring = true, .headerField = "AI%1",
    .setRangeFailure = "修改输入类型失败", .readIdentity = false, .display = nullptr,
    .blockChannels = 8, .readFailure = "AI读取失败"};

// Channel boxes stay usable while acquiring, but the interval is locked. The grounding ids belong
// with kRanges3289, whose first entries are what differential grounding offers.
const STimerAIModel kModel3289 = {
    .caption = "QMR-3289(8路模拟量输入)", .captionId = ids::kCaption, .shownCaption = nullptr,
    .inputGroup = "",
    .ids = {.displayType = 1009, .interval = 1282, .start = 1125, .stop = 1127, .follow = 1352, .grounding = 1010,
            .waveFrame = 2190, .setGrounding = 1353},
    .checkIds = std::span<const int>(timer_input_models::kChecks16, 8), .checkText = "AI%1",
    .valueIds = std::span<const int>(timer_input_models::kValues16, 8), .rangeIds = timer_input_models::kRanges1334,
    .rangeKind = RangeKind::PerChannel, .table = timer_input_models::kRanges3289Items, .oddTable = {},
    .inputTypeLabel = "", .displayTypeLabel = "显示类型", .intervalLabel = "数据刷新间隔", .intervalRule = kiv::IntervalText::BoxKeeps,
    .intervalLockedWhileAcquiring = true, .headerField = "AI%1", .setRangeFailure = "修改输入量程失败",
    .readIdentity = false, .display = nullptr, .variants = timer_input_models::kVariants3289, .blockChannels = 8,
    .checksFreeWhileAcquiring = true, .keepHeaderAtStop = true, .identityAfterRanges = true};

const std::span<const SScaleRow> kScale3289 = timer_input_models::kScaleRows3289;
// The same array as the row's table, so a position means the same code in both.
const std::span<const SInputRangeItem> kRanges3289 = timer_input_models::kRanges3289Items;

}  // namespace kiv::analog_in_1

/*
 * Describes a family of multi-channel input pages as constant data rows: range lists, control ids,
 * captions and switches that shared page code branches on. The 3639PA, 3639PL, 3204S2 and 3850
 * rows are written out in full; the others begin as a copy of the 3850 or 3639PL row. Helper
 * functions take such a copy by value, change some fields and hand it on, so the outer helper wins
 * where two set the same field. Initialisation within a file runs from top to bottom, so a base
 * row must stay above the rows that copy it.
 */
#include "pages/analog_in_1/EightChannelModels.h"

#include "dialogs/analog/CDialogSelfUnit.h"

namespace kiv::analog_in_1 {

namespace {
namespace eight_channel_models {

// Reaches each row either directly or through the base row it copies, so a change here affects the
// data format action of all these pages.
void OpenDataFormat(CBaseDlgClass* page, int channels, const QString& model) {
  OnBnClickedDataFormat(page, channels, model);
}

// A rangeRegister of zero or more makes the page write ranges with the calls that take a register
// address. The 3639PA row is the one that sets it; the others hold -1 and use the calls without an
// address.
constexpr int kRangeRegister3639PA = 102;

// The three voltage ranges of the QMR-3639PA.
constexpr int32_t k0To20V = 141, kMinus20To0V = 142, kMinus20To20V = 143;

// The two limit fields are left out here. They are filled in the tables used by rows that convert
// with TableScale, so a table given to such a row needs its limits too.
const SRangeName kRanges3639PA[] = {
    {"0 ～ 20V", k0To20V}, {"-20 ～ 0V", kMinus20To0V}, {"-20 ～ 20V", kMinus20To20V}};

// The position in this table is also the position in the range box, so the order matters: choosing
// the fifth entry gives index 4, which sends code 130 for 1 to 5V. The codes need not ascend. The
// last two numbers are the lower and upper limit in the range's own unit, such as 4 and 20 for 4
// to 20mA.
const SRangeName kRanges3639PL[] = {
    {"-5 ～ 5V", 8, -5, 5},   {"-10 ～ 10V", 9, -10, 10}, {"-20 ～ 20mA", 10, -20, 20}, {"0 ～ 5V", 13, 0, 5},
    {"1 ～ 5V", 130, 1, 5},   {"0 ～ 10V", 14, 0, 10},    {"0 ～ 20mA", 11, 0, 20},     {"4 ～ 20mA", 12, 4, 20}};

// Codes shared with the 3639 lists mean the same range in both, such as 13 for 0 to 5V, but their
// positions differ, so an index from one table must not be used with another.
const SRangeName kRanges3204S2[] = {
    {"-150 ～ +150mV", 4}, {"-500 ～ +500mV", 5}, {"-1 ～ +1V", 6},      {"0 ～ +1V", 137},
    {"-2.5 ～ +2.5V", 7},  {"-5 ～ +5V", 8},      {"-10 ～ +10V", 9},    {"-20 ～ +20mA", 10},
    {"0 ～ 20mA", 11},     {"4 ～ 20mA", 12},     {"0 ～ 2.5V", 15},     {"0 ～ 5V", 13},
    {"0 ～ 10V", 14},      {"0 ～ 22mA", 128},    {"1 ～ 5V", 130}};

// Indexed by channel: element 3, id 1136, is the reading field of AI3, and element 3 of the unit
// array is the label beside it.
constexpr int kValues3639[] = {1133, 1134, 1135, 1136, 1137, 1138, 1139, 1140};
constexpr int kUnits3639[] = {1590, 1591, 1592, 1593, 1594, 1595, 1596, 1597};
// The ids jump from 1214 to 1015 because 1215 and 1216 are the start and stop buttons in the id
// sets that use this array. A field's id must therefore be looked up by channel, not computed from
// the first one.
constexpr int kValues3204S2[] = {1210, 1211, 1212, 1213, 1214, 1015, 1016, 1017};
constexpr int kUnits3204S2[] = {2209, 2210, 2211, 2212, 2213, 2214, 2215, 2216};

// An id of 0 means the page has no such control. In each id set exactly one of copyEnable and
// enableAll is 0, so a page offers either the copy button for enables or the box for all channels.
constexpr SEightChannelIds kIds3639{.start = 1125, .stop = 1127, .copyRange = 2288, .copyEnable = 2289,
                                    .enableAll = 0, .recorderFrame = 1749, .valueIds = kValues3639,
                                    .unitIds = kUnits3639};

// The entry with a null second field is the page's own model. The same identity can be named in
// another page's list: 0x5020 is null for the 3639P but carries a name in the list of the 3639.
const SVariant kVariantRows3639PL[] = {
    {0x4148, "QMR-3639AH", "QMR-3639AH ", 65535},
    {0x4248, "QMR-3639BH", "QMR-3639BH ", 4095},
    {0x5020, nullptr, "QMR-3639PL ", 65535},
};

// The RTD list of the seven-channel pages; some pages offer the Pt1000 entry after the ten others.
const SRangeName kRangesRtd[] = {
    {"Pt100(-200℃～600℃)", 32}, {"Pt100(-100℃～100℃)", 33}, {"Pt100(0℃～100℃)", 34},
    {"Pt100(0℃～200℃)", 35},    {"Pt100(0℃～600℃)", 36},    {"Cu50(-50℃～150℃)", 64},
    {"Cu100(-50℃～150℃)", 65},  {"BA1(-200℃～650℃)", 66},   {"BA2(-200℃～650℃)", 67},
    {"G53(-50℃～150℃)", 68},    {"Pt1000(-200℃～850℃)", 49}};
// Works as a prefix length, so the Pt1000 entry has to stay last. An RTD type added before it
// needs this count raised, or the ten-entry list would lose its final entry, G53.
constexpr size_t kRtdWithoutPt1000 = 10;
const std::span<const SRangeName> kRtd10(kRangesRtd, kRtdWithoutPt1000);
const std::span<const SRangeName> kRtd11 = kRangesRtd;

constexpr int kConvertModeRegister = 135;
// Used by the 3204S2 row and by the rows built in RegisterRtd; the plain 3850 row does not set a
// pause.
constexpr int kRangeWritePauseMs = 50;
constexpr uint32_t kCustomDeviceType = 0x3639;  // RawToValue's table entry for custom limits

// Seven channels share the eight-entry arrays by taking a prefix, so the last ids are 1016 for the
// reading and 2215 for the unit. Editing the shared arrays changes the 3204S2 and the
// eight-channel RTD pages as well.
constexpr SEightChannelIds kIdsRtdCopy{.start = 1215, .stop = 1216, .copyRange = 2288, .copyEnable = 2295,
                                       .enableAll = 0, .recorderFrame = 1726,
                                       .valueIds = std::span(kValues3204S2, 7), .unitIds = std::span(kUnits3204S2, 7)};
constexpr SEightChannelIds kIdsRtdFollow{.start = 1215, .stop = 1216, .copyRange = 2217, .copyEnable = 0,
                                         .enableAll = 1398, .recorderFrame = 1726,
                                         .valueIds = std::span(kValues3204S2, 7), .unitIds = std::span(kUnits3204S2, 7)};

// The eight-channel RTD pages: the M with copy buttons, the N and NS with Pt1000 after the Pt100 entries.
const SRangeName kRangesRtdPt1000Fifth[] = {
    {"Pt100(-200℃～600℃)", 32}, {"Pt100(-100℃～100℃)", 33}, {"Pt100(0℃～100℃)", 34},
    {"Pt100(0℃～200℃)", 35},    {"Pt100(0℃～600℃)", 36},    {"Pt1000(-200℃～850℃)", 49},
    {"Cu50(-50℃～150℃)", 64},   {"Cu100(-50℃～150℃)", 65},  {"BA1(-200℃～650℃)", 66},
    {"BA2(-200℃～650℃)", 67},   {"G53(-50℃～150℃)", 68}};
// Differs from the seven-channel copy set in the id of the enable copy button, 2289 instead of
// 2295, and in covering the full arrays.
constexpr SEightChannelIds kIdsRtd8Copy{.start = 1215, .stop = 1216, .copyRange = 2288, .copyEnable = 2289,
                                        .enableAll = 0, .recorderFrame = 1726, .valueIds = kValues3204S2,
                                        .unitIds = kUnits3204S2};
constexpr SEightChannelIds kIdsRtd8Follow{.start = 1215, .stop = 1216, .copyRange = 2217, .copyEnable = 0,
                                          .enableAll = 1398, .recorderFrame = 1726, .valueIds = kValues3204S2,
                                          .unitIds = kUnits3204S2};

const SVariant kVariants3850M[] = {{0x4D53, "QMR-3850MS", "QMR-3850MS (7路热电阻输入)", 65535}};
const SVariant kVariants3850N[] = {{0x4E53, "QMR-3850NS", "QMR-3850NS（8路模拟量采集）", 65535}};

}  // namespace eight_channel_models
}  // namespace

// The one row with SafeTime::Register, so its safe time goes to a register address, and the one
// with AxisRule::EnabledTypes, so disabled channels do not count when the waveform axis looks for
// a common display format. With EnableOwner::Page a click on a channel box is not sent to the
// module.
const SEightChannelModel kModel3639PA{
    .caption = "QMR-3639PA(8路模拟量输入)", .captionId = eight_ids::kCaption,
    .ranges = eight_channel_models::kRanges3639PA, .rangeRegister = eight_channel_models::kRangeRegister3639PA,
    .safeTime = SafeTime::Register, .readWords = true, .readIdentity = false, .enableOwner = EnableOwner::Page,
    .conversion = Conversion::Divide65536, .customDeviceType = 0x3639, .axisRule = AxisRule::EnabledTypes,
    .defaultInterval = 500, .stopEnabledWhenReady = false, .tooltips = true, .ids = eight_channel_models::kIds3639,
    .copyRangeCaption = "跟随AI0", .dataFormatCaption = "数据格式配置", .setRangeFailure = "修改量程失败",
    .copyRangeFailure = "AI0~AI7修改AI量程失败", .importDone = "导入配置文件完成",
    .dataFormat = eight_channel_models::OpenDataFormat, .interval = {kiv::IntervalText::BoxKeeps, 500}};

// Also the base of the 3639 and 3639P rows: a field changed here changes them too unless
// VoltageCurrent or ModuleEnables sets it again.
const SEightChannelModel kModel3639PL{
    .caption = "QMR-3639PL(8路模拟量输入)", .captionId = eight_ids::kCaption,
    .ranges = eight_channel_models::kRanges3639PL, .rangeRegister = -1, .safeTime = SafeTime::None, .readWords = true,
    .readIdentity = true, .enableOwner = EnableOwner::Page, .conversion = Conversion::TableScale,
    .customDeviceType = 0x3639, .axisRule = AxisRule::AllTypes, .defaultInterval = 500,
    .stopEnabledWhenReady = false, .tooltips = true, .ids = eight_channel_models::kIds3639, .copyRangeCaption = "跟随AI0",
    .dataFormatCaption = "数据格式配置", .setRangeFailure = "修改量程失败",
    .copyRangeFailure = "AI0~AI7修改AI量程失败", .importDone = "导入配置文件完成",
    .variants = eight_channel_models::kVariantRows3639PL, .thermocoupleMark = true,
    .dataFormat = eight_channel_models::OpenDataFormat, .interval = {kiv::IntervalText::BoxKeeps, 500}};

// With EnableOwner::Module a tick counts only after the module accepts it. The default interval
// appears twice, in defaultInterval and in interval, and the two agree in each of the fully
// written rows.
const SEightChannelModel kModel3204S2{
    .caption = "QMR-3204S2(8路模拟量输入)", .captionId = 0, .ranges = eight_channel_models::kRanges3204S2,
    .rangeRegister = -1, .safeTime = SafeTime::Named, .readWords = false, .readIdentity = false,
    .enableOwner = EnableOwner::Module, .conversion = Conversion::RangeFormat, .customDeviceType = 0,
    .axisRule = AxisRule::AllTypes, .defaultInterval = 1000, .stopEnabledWhenReady = true, .tooltips = false,
    .ids = {.start = 1215, .stop = 1216, .copyRange = 2217, .copyEnable = 0, .enableAll = 1398,
            .recorderFrame = 1726, .valueIds = eight_channel_models::kValues3204S2,
            .unitIds = eight_channel_models::kUnits3204S2},
    .copyRangeCaption = "跟随AI0量程", .dataFormatCaption = "数据格式设置", .setRangeFailure = "设置AI量程失败",
    .copyRangeFailure = "设置AI量程失败", .importDone = "导入配置文件成功",
    .rangeWritePauseMs = eight_channel_models::kRangeWritePauseMs, .dataFormat = eight_channel_models::OpenDataFormat,
    .unitPlaceholder = "静态", .interval = {kiv::IntervalText::BoxKeeps, 1000}};

// The seven-channel RTD pages: the QMR-3850 on the named calls with copy buttons, the H, M and N
// on the register-0 reads with "follow AI0" and "enable all".
const SEightChannelModel kModel3850{
    .caption = "QMR-3850(7路热电阻输入)", .captionId = eight_ids::kCaption, .ranges = eight_channel_models::kRtd10,
    .rangeRegister = -1, .safeTime = SafeTime::Named, .readWords = false, .readIdentity = false,
    .enableOwner = EnableOwner::Module, .conversion = Conversion::Temperature,
    .customDeviceType = eight_channel_models::kCustomDeviceType, .axisRule = AxisRule::AllTypes,
    .defaultInterval = 1000, .stopEnabledWhenReady = true, .tooltips = true, .ids = eight_channel_models::kIdsRtdCopy,
    .copyRangeCaption = "", .dataFormatCaption = "数据格式设置", .setRangeFailure = "设置AI量程失败",
    .copyRangeFailure = "设置AI量程失败", .importDone = "导入配置文件成功", .channelCalls = ChannelCalls::ModeAD,
    .importCalls = ChannelCalls::InputRange, .convertModeRegister = eight_channel_models::kConvertModeRegister,
    .valueFormat = "%0.1f", .waveDeviceType = 0xB937E4FD, .copyEnableTip = "通道采样使能状态向下复制", .intervalLabel = "读数间隔",
    .dataFormatNamesModel = true, .importLogsRefusal = true, .dataFormat = eight_channel_models::OpenDataFormat,
    .valueHeading = "数据", .enableHeading = "使能", .channelFrame = nullptr,
    .interval = {kiv::IntervalText::BoxKeeps, 1000}, .enableWritesAll = true, .panelsAtStart = true};

namespace {
namespace eight_channel_models {
// What the register-addressed rows share; each sets its waveform device type, caption, list, format
// and variants.
SEightChannelModel RegisterRtd(uint32_t waveType, const char* caption, std::span<const SRangeName> ranges,
                               const char* format) {
  // Fields not set below keep the 3850 values, among them the temperature conversion, the
  // module-owned enables and the convert mode register.
  SEightChannelModel m = kModel3850;
  m.caption = caption;
  m.ranges = ranges;
  m.readWords = true;
  m.tooltips = false;
  // A seven-channel set; EightRtd replaces it for the eight-channel pages.
  m.ids = kIdsRtdFollow;
  m.copyRangeCaption = "跟随AI0量程";
  // The base row uses ModeAD for its channel calls and InputRange for imports; from here on both
  // are InputRange.
  m.channelCalls = ChannelCalls::InputRange;
  m.valueFormat = format;
  m.rangeWritePauseMs = kRangeWritePauseMs;
  m.waveDeviceType = waveType;
  return m;
}
SEightChannelModel WithVariants(SEightChannelModel m, std::span<const SVariant> variants, bool rangesLocked) {
  // Derived from the list so the two cannot disagree: the empty list of the 3850H turns the
  // identity read off, the single entry of the 3850M turns it on.
  m.readIdentity = !variants.empty();
  m.identityFirst = m.readIdentity;  // read in the page's start-up, before its worker's reads
  m.variants = variants;
  m.rangesLocked = rangesLocked;
  return m;
}
}  // namespace eight_channel_models
}  // namespace

// The empty braces become an empty variant span, so no identity is read. This is the one row with
// rangesLocked set.
const SEightChannelModel kModel3850H = eight_channel_models::WithVariants(
    eight_channel_models::RegisterRtd(0xC79A2DDF, "QMR-3850H(7路热电阻输入)", eight_channel_models::kRtd11, "%0.2f"), {},
    true);
const SEightChannelModel kModel3850M = eight_channel_models::WithVariants(
    eight_channel_models::RegisterRtd(0xC79A2DE4, "QMR-3850M (7路热电阻输入)", eight_channel_models::kRtd11, "%0.2f"),
    eight_channel_models::kVariants3850M, false);
// Takes the ten-entry list without Pt1000 and one decimal, where the H and M have eleven entries
// and two decimals.
const SEightChannelModel kModel3850N = eight_channel_models::WithVariants(
    eight_channel_models::RegisterRtd(0x2850, "QMR-3850N(7路热电阻输入)", eight_channel_models::kRtd10, "%0.1f"),
    eight_channel_models::kVariants3850N, false);

namespace {
namespace eight_channel_models {
// Has to be applied to the result of RegisterRtd, whose seven-channel ids it overwrites. These
// rows do not pass through WithVariants, so readIdentity stays false as in the 3850 row.
SEightChannelModel EightRtd(SEightChannelModel m, const SEightChannelIds& ids, DirectAxis axis) {
  m.ids = ids;
  m.directAxis = axis;
  m.valueHeading = "数据";
  return m;
}
// Reverses choices RegisterRtd made for the "follow" layout, such as tooltips off and the longer
// range caption, so it must be the outermost call. It suits an id set with a copyEnable button.
SEightChannelModel WithCopyButtons(SEightChannelModel m) {
  m.tooltips = true;
  m.copyRangeCaption = "跟随AI0";
  m.copyEnableTip = "采样使能向下复制";
  m.rangeTextHeader = true;
  return m;
}
}  // namespace eight_channel_models
}  // namespace

const SEightChannelModel kModel3909M = eight_channel_models::WithCopyButtons(eight_channel_models::EightRtd(
    eight_channel_models::RegisterRtd(0xC79A2E67, "QMR-3909M(8路热电阻输入)", eight_channel_models::kRtd10, "%0.1f"),
    eight_channel_models::kIdsRtd8Copy, DirectAxis::ModeChangeWide));
const SEightChannelModel kModel3909N = eight_channel_models::EightRtd(
    eight_channel_models::RegisterRtd(0xC79A2E68, "QMR-3909N(8路热电阻输入)", eight_channel_models::kRangesRtdPt1000Fifth,
                                      "%0.1f"),
    eight_channel_models::kIdsRtd8Follow, DirectAxis::ModeChange);
// Differs from the 3909N in caption, waveform device type and direct axis rule; ranges, format and
// ids are the same.
const SEightChannelModel kModel3909NS = eight_channel_models::EightRtd(
    eight_channel_models::RegisterRtd(0x23E5BFAB, "QMR-3909NS(8路热电阻输入)", eight_channel_models::kRangesRtdPt1000Fifth,
                                      "%0.1f"),
    eight_channel_models::kIdsRtd8Follow, DirectAxis::YRange);

// The four- and eight-channel voltage and current pages: the 3639 reads and writes the module's
// enables, the 3639P keeps them on the page.
namespace {
namespace eight_channel_models {
// The 3639PL list without 1 to 5V, which shifts the entries after 0 to 5V: 0 to 10V is index 4
// here and index 5 there.
const SRangeName kRanges3639[] = {{"-5 ～ 5V", 8, -5, 5},   {"-10 ～ 10V", 9, -10, 10}, {"-20 ～ 20mA", 10, -20, 20},
                                  {"0 ～ 5V", 13, 0, 5},    {"0 ～ 10V", 14, 0, 10},    {"0 ～ 20mA", 11, 0, 20},
                                  {"4 ～ 20mA", 12, 4, 20}};
constexpr int kChannels3639 = 4;
const SVariant kVariants3639[] = {{0x2020, nullptr, "QMR-3639(4路模拟量输入)", 65535},
                                  {0x4148, "QMR-3639AH", "QMR-3639AH ", 65535},
                                  {0x4248, "QMR-3639BH", "QMR-3639BH ", 4095},
                                  {0x5020, "QMR-3639P", "QMR-3639P ", 65535}};
const SVariant kVariants3639P[] = {{0x4148, "QMR-3639AH", "QMR-3639AH ", 65535},
                                   {0x4248, "QMR-3639BH", "QMR-3639BH ", 4095},
                                   {0x5020, nullptr, "QMR-3639P ", 65535}};

// Copies the 3639PL row, so the identity read stays on and the variants passed in replace the
// copied ones. The channel count must not exceed the eight ids of the base row.
SEightChannelModel VoltageCurrent(const char* caption, std::span<const SRangeName> ranges,
                                  std::span<const SVariant> variants, int channels) {
  SEightChannelModel m = kModel3639PL;
  m.caption = caption;
  m.ranges = ranges;
  m.readWords = false;
  m.variants = variants;
  m.thermocoupleMark = false;
  // Narrows the span without touching the shared array: four channels leave readings 1133 to 1136
  // and units 1590 to 1593, while eight leave the set as it was.
  m.ids.valueIds = m.ids.valueIds.first(size_t(channels));
  m.ids.unitIds = m.ids.unitIds.first(size_t(channels));
  m.intervalLabel = "读数间隔";
  m.waveDeviceType = 0x3386;
  m.valueHeading = channels == kEightChannels ? "采集值" : "采样值";
  m.enableHeading = "使能";
  m.channelFrame = nullptr;
  return m;
}
SEightChannelModel ModuleEnables(SEightChannelModel m) {
  m.enableOwner = EnableOwner::ReadAtOpen;
  // The text names AI0 to AI3, which ties this helper to four-channel rows.
  m.copyRangeFailure = "AI0~AI3修改AI量程失败";
  m.identityFirst = true;
  m.rangesBeforeEnables = true;
  m.exportDone = "导出配置文件完成";
  m.importPauseMs = 100;
  return m;
}
}  // namespace eight_channel_models
}  // namespace

const SEightChannelModel kModel3639 = eight_channel_models::ModuleEnables(
    eight_channel_models::VoltageCurrent("QMR-3639(4路模拟量输入)", eight_channel_models::kRanges3639,
                                         eight_channel_models::kVariants3639, eight_channel_models::kChannels3639));
// Uses the 3639PL range list, including 1 to 5V, and skips ModuleEnables, so its enables stay with
// the page.
const SEightChannelModel kModel3639P =
    eight_channel_models::VoltageCurrent("QMR-3639P(8路模拟量输入)", eight_channel_models::kRanges3639PL,
                                         eight_channel_models::kVariants3639P, kEightChannels);

// Gives other files access to a table that has internal linkage. The extern declaration in the
// header is what gives this const object external linkage.
const std::span<const SVariant> kVariants3639PL = eight_channel_models::kVariantRows3639PL;

}  // namespace kiv::analog_in_1

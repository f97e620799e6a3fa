/*
 * Builds the constant rows that drive the register-level input pages, together with the range
 * tables and range families they refer to. Six of the eight rows start from Sixteen() and override
 * single fields, so an edit to that function reaches all six unless a row sets the field again;
 * the other two are written out in full. A family lists the ranges a channel may switch between
 * and closes with an entry of code 255. RegisterAIModels() hands out pointers to the rows
 * themselves, which live as long as the program.
 */
#include "pages/analog_in_2/RegisterAIModels.h"

#include <array>
#include <iterator>

namespace kiv::analog_in_2 {
namespace {
namespace register_ai_models {

using namespace kiv::register_ai;

constexpr SRegisterRange kCurrentVoltage[] = {
    {"0 ～ 5V", 13, 0, 5, "V"}, {"1 ～ 5V", 130, 1, 5, "V"}, {"0 ～ 20mA", 11, 0, 20, "mA"}, {"4 ～ 20mA", 12, 4, 20, "mA"}};
constexpr SRegisterRange kBipolar[] = {
    {"-15～+15mV", 1, -15, 15, "mV"},    {"-50～+50mV", 2, -50, 50, "mV"}, {"-100～+100mV", 3, -100, 100, "mV"},
    {"-500～+500mV", 5, -500, 500, "mV"}, {"-1～+1V", 6, -1, 1, "V"},       {"-2.5～+2.5V", 7, -2.5f, 2.5f, "V"},
    {"-20～+20mA", 10, -20, 20, "mA"}};
// Limits are in ohms even where the caption says kΩ, so 0～10kΩ ends at 10000. The families below
// pick entries by index, so moving a row here changes their content.
constexpr SRegisterRange kResistance[] = {
    {"0～10kΩ", 153, 0, 10000, "Ω"}, {"0～50kΩ", 154, 0, 50000, "Ω"},   {"0～1kΩ", 150, 0, 1000, "Ω"},
    {"0～2kΩ", 151, 0, 2000, "Ω"},   {"0～5kΩ", 152, 0, 5000, "Ω"},     {"0～200Ω", 155, 0, 200, "Ω"},
    {"0～250kΩ", 156, 0, 250000, "Ω"}, {"0～500Ω", 157, 0, 500, "Ω"}};
constexpr SRegisterRange kRtd[] = {
    {"Pt100(-200℃～600℃)", 32, -200, 600, "℃"}, {"Cu50(-50℃～150℃)", 64, -50, 150, "℃"},
    {"Cu100(-50℃～150℃)", 65, -50, 150, "℃"},   {"BA1(-200℃～650℃)", 66, -200, 650, "℃"},
    {"BA2(-200℃～650℃)", 67, -200, 650, "℃"},   {"G53(-50℃～150℃)", 68, -50, 150, "℃"}};

// Closes each family. Code 0 could not do this, since it is a real range in kWide (0～10mA); no
// range table here uses 255.
constexpr SRegisterRange kEnd = {"", 255, 0, 0, ""};
// The only resistance family with a choice: a channel may move between 10 kΩ and 50 kΩ, while the
// families below hold one range each.
constexpr SRegisterRange kFamily10k50k[] = {kResistance[0], kResistance[1], kEnd};
constexpr SRegisterRange kFamily200[] = {kResistance[5], kEnd};
constexpr SRegisterRange kFamily250k[] = {kResistance[6], kEnd};
constexpr SRegisterRange kFamily500[] = {kResistance[7], kEnd};
constexpr SRegisterRange kFamily1k[] = {kResistance[2], kEnd};
constexpr SRegisterRange kFamily2k[] = {kResistance[3], kEnd};
constexpr SRegisterRange kFamily5k[] = {kResistance[4], kEnd};
// This order is not that of kResistance: 200 Ω is family 1 here but entry 5 there.
constexpr std::span<const SRegisterRange> kFamilies[] = {kFamily10k50k, kFamily200, kFamily250k, kFamily500,
                                                        kFamily1k,      kFamily2k,  kFamily5k};

// The eight-channel raw-register module's ranges: its families in the order 0, 2, 3, 4, 1, 6..18.
constexpr SRegisterRange kWide[] = {
    {"0 ～ +10V", 14, 0, 10, "V"},          {"-10 ～ 0V", 95, -10, 0, "V"},         {"-10 ～ +10V", 9, -10, 10, "V"},
    {"0 ～ 250mA", 80, 0, 250, "mA"},       {"-250 ～ 0mA", 81, -250, 0, "mA"},     {"-250 ～ 250mA", 82, -250, 250, "mA"},
    {"0 ～ 500mA", 116, 0, 500, "mA"},      {"-500 ～ 0mA", 122, -500, 0, "mA"},    {"-500 ～ 500mA", 123, -500, 500, "mA"},
    {"0 ～ 200mA", 115, 0, 200, "mA"},      {"-200 ～ 0mA", 124, -200, 0, "mA"},    {"-200 ～ 200mA", 125, -200, 200, "mA"},
    {"0 ～ 20mA", 11, 0, 20, "mA"},         {"4 ～ 20mA", 12, 4, 20, "mA"},         {"-20 ～ 20mA", 10, -20, 20, "mA"},
    {"0 ～ 50mA", 97, 0, 50, "mA"},         {"-50 ～ 50mA", 79, -50, 50, "mA"},
    {"0 ～ 10mA", 0, 0, 10, "mA"},          {"-10 ～ 10mA", 78, -10, 10, "mA"},
    {"0 ～ 5V", 13, 0, 5, "V"},             {"1 ～ 5V", 130, 1, 5, "V"},            {"-5 ～ +5V", 8, -5, 5, "V"},
    {"0 ～ 2.5V", 15, 0, 2.5f, "V"},        {"-2.5 ～ +2.5V", 7, -2.5f, 2.5f, "V"},
    {"0 ～ 1V", 137, 0, 1, "V"},            {"-1 ～ +1V", 6, -1, 1, "V"},
    {"0 ～ 500mV", 107, 0, 500, "mV"},      {"-500 ～ +500mV", 5, -500, 500, "mV"},
    {"0 ～ 400mV", 118, 0, 400, "mV"},      {"-400 ～ +400mV", 77, -400, 400, "mV"},
    {"0 ～ 150mV", 106, 0, 150, "mV"},      {"-150 ～ +150mV", 4, -150, 150, "mV"},
    {"0 ～ 100mV", 105, 0, 100, "mV"},      {"-100 ～ +100mV", 3, -100, 100, "mV"},
    {"0 ～ 50mV", 104, 0, 50, "mV"},        {"-50 ～ +50mV", 2, -50, 50, "mV"},
    {"0 ～ 30mV", 76, 0, 30, "mV"},         {"-30 ～ +30mV", 139, -30, 30, "mV"},
    {"0 ～ 20mV", 74, 0, 20, "mV"},         {"-20 ～ +20mV", 129, -20, 20, "mV"},
    {"0 ～ 15mV", 75, 0, 15, "mV"},         {"-15 ～ +15mV", 1, -15, 15, "mV"}};
// The families below address kWide by position, and the last one, starting at 40 with two entries,
// ends at index 41. Adding or removing a row stops the build here until the start indexes have
// been checked.
static_assert(std::size(kWide) == 42);
// Copies Count neighbouring rows of kWide from First and appends the end mark. WideFamily<12, 3>
// holds 0～20mA, 4～20mA, -20～20mA and kEnd, four entries in all.
template <int First, int Count>
struct WideFamily {
  // A static member, so the spans in kWideFamilies refer to storage that outlives them.
  static constexpr auto entries = [] {
    std::array<SRegisterRange, Count + 1> a{};
    for (int i = 0; i < Count; ++i) a[size_t(i)] = kWide[First + i];
    a[Count] = kEnd;
    return a;
  }();
};
// Family number i of the module (the 20 mA family stands twice, as 1 and 5).
constexpr std::span<const SRegisterRange> kWideFamilies[] = {
    WideFamily<0, 3>::entries,  WideFamily<12, 3>::entries, WideFamily<3, 3>::entries,  WideFamily<6, 3>::entries,
    WideFamily<9, 3>::entries,  WideFamily<12, 3>::entries, WideFamily<15, 2>::entries, WideFamily<17, 2>::entries,
    WideFamily<19, 3>::entries, WideFamily<22, 2>::entries, WideFamily<24, 2>::entries, WideFamily<26, 2>::entries,
    WideFamily<28, 2>::entries, WideFamily<30, 2>::entries, WideFamily<32, 2>::entries, WideFamily<34, 2>::entries,
    WideFamily<36, 2>::entries, WideFamily<38, 2>::entries, WideFamily<40, 2>::entries};

// The title box of the eight-channel register pages' forms.
constexpr int kTitleBox3449 = 1463;

// The sixteen-channel modules with conversion registers.
constexpr SRegisterAIModel Sixteen(const char* caption, bool directScale, const char* dateHeader,
                                   const char* safeTimeCaption) {
  // The common base describes 12-bit codes: 4095 stands both in the channel records and in
  // customFullScale, and a row for 16-bit codes has to replace both. It is also the base of rows
  // whose captions name eight inputs.
  return {.caption = caption, .ranges = kCurrentVoltage, .listRanges = 4,
          .records = {.convert = true, .upDownLimit = true, .enableToDevice = true, .directScale = directScale,
                      .fullScale = 4095},
          .format = RangeFormat::Range12, .customFullScale = 4095, .dateHeader = dateHeader, .checkBox = false,
          .conversion = true, .units = false, .statusInputs = false, .families = {},
          .rangeCaptionInHeader = false, .fixedMask = 0, .safeTime = SafeTime::Watchdog514,
          .startupWatchdogRead = true, .paramWatchdogTime = true, .refreshShowsSafeTime = true, .paramRefresh = true,
          .keepParamCodes = false, .safeTimeCaption = safeTimeCaption};
}

}  // namespace register_ai_models
}  // namespace

// This row and the next differ only in the caption, directScale, the date heading and the
// safe-time caption.
const SRegisterAIModel kModel3104M = register_ai_models::Sixteen("QMR-3104M(16路AI输入)", false, "Date", "安全通信时间");
const SRegisterAIModel kModel37BB = register_ai_models::Sixteen("QMR-37BB(16路AI输入)", true, "Dete", "超时时间");

const SRegisterAIModel kModel3362H = [] {
  using namespace register_ai_models;
  SRegisterAIModel m = Sixteen("QMR-3362H(8路AI输入)", false, "Date", "安全通信时间");
  m.ranges = kBipolar;
  // Matches the seven entries of kBipolar; the base's 4 would leave three of them out of the
  // count.
  m.listRanges = 7;
  // Goes with customFullScale below; leaving one at 4095 would give the model two different
  // scales.
  m.records.fullScale = 65535;
  m.records.convertMode = 1;
  m.records.dataType = 4;
  m.records.unit = true;
  m.records.unitBytes = 4;
  m.format = RangeFormat::SpanTable;
  m.customFullScale = 65535;  // its codes span 0..65535
  m.units = true;
  m.startupWatchdogRead = false;
  return m;
}();

// fixedMask 0xFF sets the low eight bits, as many as the caption has inputs; the other rows keep
// 0. With dateHeader null there is no heading text to print, so the field must be tested before
// use as a string.
const SRegisterAIModel kModel3457R = {
    .caption = "QMR-3457R(8路AI输入)", .ranges = register_ai_models::kResistance, .listRanges = 8,
    .records = {.directScale = true, .enabled = true, .status = true, .fullScale = 65535},
    .format = kiv::register_ai::RangeFormat::RangeFixed, .customFullScale = 65535, .dateHeader = nullptr,
    .checkBox = true, .conversion = false, .units = false, .statusInputs = true,
    .families = register_ai_models::kFamilies, .rangeCaptionInHeader = false, .fixedMask = 0xFF,
    .safeTime = kiv::register_ai::SafeTime::NamedCalls, .startupWatchdogRead = false, .paramWatchdogTime = false,
    .refreshShowsSafeTime = false, .paramRefresh = false, .keepParamCodes = true, .safeTimeCaption = "安全通信时间"};

// Turns on both records.status and statusInputs, as the QMR-3457R row does; no other row here does
// so.
const SRegisterAIModel kModel3914 = {
    .caption = "QMR-3914(16路热电阻输入)", .ranges = register_ai_models::kRtd, .listRanges = 4,
    .records = {.enableToDevice = true, .lineResistance = true, .status = true, .fullScale = 65535},
    .format = kiv::register_ai::RangeFormat::Range, .customFullScale = 65535, .dateHeader = nullptr, .checkBox = false,
    .conversion = false, .units = false, .statusInputs = true, .families = {}, .rangeCaptionInHeader = true,
    .fixedMask = 0, .safeTime = kiv::register_ai::SafeTime::Watchdog514, .startupWatchdogRead = true,
    .paramWatchdogTime = false, .refreshShowsSafeTime = false, .paramRefresh = true, .keepParamCodes = false,
    .safeTimeCaption = "安全通信时间",
    .channelLimit = 15};  // the page handles 15 of the module's 16 inputs, whatever its caption says

// Eight channels addressed through their raw registers only.
const SRegisterAIModel kModel3362P = [] {
  using namespace register_ai_models;
  SRegisterAIModel m = Sixteen("QMR-3362P(8路AI输入)", true, nullptr, "安全通信时间");
  m.captionId = kTitleBox3449;
  m.ranges = kWide;
  // Taken from the table, so the count follows kWide when a range is added.
  m.listRanges = int(std::size(kWide));
  m.records.fullScale = 65535;
  m.format = RangeFormat::RangeFixed;
  m.rangeDecimals = 4;
  m.customFullScale = 65535;
  // The position in this list is the module's family number, so the repeated 20 mA family has to
  // stay; dropping it would shift each family from 5 on.
  m.families = kWideFamilies;
  // Replaces the base's Watchdog514 access, and the three flags below clear the watchdog and
  // safe-time steps that the base switches on.
  m.safeTime = SafeTime::WatchdogCalls;
  m.startupWatchdogRead = false;
  m.paramWatchdogTime = false;
  m.refreshShowsSafeTime = false;
  m.history = true;
  m.kb = true;
  m.paramCodes = false;
  m.readAllButton = true;
  m.lockFirstPass = true;
  m.unknownOrderAsLittle = true;
  m.floatDecimals = 4;
  return m;
}();

// Eight twelve-bit channels: custom units and two time columns (B), active upload (S2).
const SRegisterAIModel kModel3449B = [] {
  using namespace register_ai_models;
  // Keeps the base's four ranges and its full scale of 4095; the overrides concern units and
  // headings.
  SRegisterAIModel m = Sixteen("QMR-3449B(8路AI输入)", false, "Date", "安全通信时间");
  m.captionId = kTitleBox3449;
  m.records.unit = true;
  // Twice the four bytes of the QMR-3362H row, so code that handles the unit text must take its
  // size from the row.
  m.records.unitBytes = 8;
  m.units = true;
  m.refreshShowsSafeTime = false;
  m.rangeCaptionInHeader = true;
  m.unitInConvertedHeader = true;
  return m;
}();

const SRegisterAIModel kModel3449S2 = [] {
  using namespace register_ai_models;
  // Passes no date heading, unlike the B row with its two time columns.
  SRegisterAIModel m = Sixteen("QMR-3449S2(8路AI输入)", false, nullptr, "安全通信时间");
  m.captionId = kTitleBox3449;
  m.readAllButton = true;
  m.upload = true;
  return m;
}();

// Only rows listed here are reached through this function, so a new model needs an entry as well
// as its definition. The list holds pointers, not copies: a page keeps a reference to its row, and
// the row has to outlive it.
std::span<const SRegisterAIModel* const> RegisterAIModels() {
  static const SRegisterAIModel* const models[] = {&kModel3104M, &kModel37BB, &kModel3362H, &kModel3457R, &kModel3914,
                                                   &kModel3362P, &kModel3449B, &kModel3449S2};
  return models;
}

// The length of each inner span counts the end mark: the 10 kΩ and 50 kΩ family has three entries
// for two ranges. Code that loops by size must stop at 255 too.
std::span<const std::span<const SRegisterRange>> ResistanceFamilies() { return register_ai_models::kFamilies; }
std::span<const std::span<const SRegisterRange>> WideRangeFamilies() { return register_ai_models::kWideFamilies; }

}  // namespace kiv::analog_in_2

/*
 * Holds the constant model rows of the alternating current modules and the three-phase meters, and
 * turns register codes and computed powers into display text. A model row only selects among
 * register calls, scales, captions and control ids; its row, order and title tables are arrays
 * defined above it, so editing one table reaches every model that names it. The conversions take a
 * model row or a conversion state and keep no state of their own. Several tables are cut from
 * kPhaseRows by position, and reader order and title lists pair up by index, so entries must be
 * moved together.
 */
#include "pages/energy_2/Models.h"

#include <algorithm>
#include <array>

namespace kiv::energy_2 {

namespace {

using kiv::SafeTimeCall;

}  // namespace

// Linear codes here span 0 to 65535, so in ConvertCurrent code 65535 gives exactly the range.
// Members not named keep the defaults of SCurrentModel. No other current row sets frequencies or
// waveRecordCode.
const SCurrentModel kCurrent3407{
    .caption = "QMR-3407(16路交流电流采集)", .currentReg = 60, .linear = LinearScale::Over65535,
    .range = RangeCall::NamedAt, .rangeReg = 257, .transform = TransformCall::Word, .transformReg = 200,
    .safeTime = SafeTimeCall::Watchdog, .frequencies = true, .waveRecordCode = 0x3407};
// Everything but the caption comes from the defaults in SCurrentModel, as for kCurrent3735:
// changing a default there changes both models.
const SCurrentModel kCurrent3107{.caption = "QMR-3107(3路交流电流采集)"};
// Range and safe time are both reached through holding registers, at 256 and 576. transformReg is
// not named, so the Word call uses the default register, unlike the rows that give 200.
const SCurrentModel kCurrent3107C{
    .caption = "QMR-3107C(3路交流电流采集)", .read = CurrentRead::InputRegs, .range = RangeCall::Holding,
    .rangeReg = 256, .transform = TransformCall::Word, .safeTime = SafeTimeCall::Holding, .safeTimeReg = 576,
    .unit = "mA"};
// Same calls and registers as kCurrent3407, without the frequencies and the wave record code.
const SCurrentModel kCurrent3107N{
    .caption = "QMR-3107N(3路交流电流采集)", .currentReg = 60, .linear = LinearScale::Over65535,
    .range = RangeCall::NamedAt, .rangeReg = 257, .transform = TransformCall::Word, .transformReg = 200,
    .safeTime = SafeTimeCall::Watchdog};
const SCurrentModel kCurrent3735{.caption = "QMR-3735(8路交流电流采集)"};
// Range goes through the holding call as for kCurrent3107C, but at register 257 instead of 256.
// The safe time hint tells the user the limits 10 to 65535, with 0 to disable.
const SCurrentModel kCurrent3650N{
    .caption = "QMR-3650N(8路交流电流采集,2路DO输出)", .range = RangeCall::Holding, .rangeReg = 257,
    .safeTime = SafeTimeCall::Watchdog, .safeTimeHint = "范围:10~65535\n禁用:0", .rangeEditKeepsTyped = true,
    .outputs = true, .valuesTitle = "AI"};

// Value of one code step in direct mode; the range only selects the step. Up to and including 10
// the step is 0.001, so codes reach 65.535; above it 0.01, reaching 655.35.
float DirectScale(int range) { return range <= 10 ? 0.001f : 0.01f; }

// Converts one current code to a number and its text. Raw format gives only the text; engineering
// gives both, using the range and transform held in the conversion state.
void ConvertCurrent(const SCurrentModel& m, const SConversion& c, uint16_t code, float& value, kiv::ReadText& text) {
  // This path returns before value is touched, so in raw format the caller keeps whatever number
  // it passed in.
  if (c.format == kRaw) {
    text = kiv::ReadOf(QString::number(code));
    return;
  }
  // Cleared before anything else, so a format other than engineering, or a Combine that does not
  // run the lambda, leaves 0 and an empty text instead of the previous reading.
  value = 0;
  text = {};
  if (c.format != kEngineering) return;
  // The lambda also writes value through its reference capture, so number and text are set
  // together or not at all.
  text = kiv::Combine(
      [&](int range, int transform) {
        // Needed in linear mode too, because it also decides the number of decimals below.
        const float scale = DirectScale(range);
        // A nonzero transform means the code is already scaled: 2500 at range 5 gives 2.500.
        // Otherwise the code is a fraction of the range: 32768 at range 5 gives about 2.50004 over
        // 65535 and exactly 2.5 over 65536. The arithmetic is done in double, since an int product
        // would overflow for ranges above 32768.
        if (transform != 0) value = float(code) * scale;
        else if (m.linear == LinearScale::Over65535) value = float(code / 65535.0 * range);
        else value = float(double(code) * range / 65536);
        // The comparison is exact because DirectScale returns this same literal: three decimals up
        // to range 10, two above.
        return QString::asprintf(scale == 0.001f ? "%0.3f" : "%0.2f", double(value));
      },
      c.range, c.transform);
}

// Frequency counterpart of ConvertCurrent with the same rules for raw and other formats. It needs
// neither range nor transform, so an engineering text is available even while those are unread.
void ConvertFrequency(const SConversion& c, uint16_t code, float& value, kiv::ReadText& text) {
  if (c.format == kRaw) {
    text = kiv::ReadOf(QString::number(code));
    return;
  }
  value = 0;
  text = {};
  if (c.format != kEngineering) return;
  // Code 65535 is the full scale itself and 0 is zero; the division is in double because of the
  // literal.
  value = float(code / 65535.0 * kFrequencyFullScale);
  text = kiv::ReadOf(QString::asprintf("%0.2f", double(value)));
}

// A direct code carries at most 65535 x 0.01: a larger range would leave the curves at the bottom.
kiv::ReadValue<float> WaveMaximum(const SConversion& c) {
  // In direct mode a range below kDirectWaveMax is kept and a larger one is cut to it; in linear
  // mode the range is the top of the curve as it stands, since full code equals the range.
  return kiv::Combine(
      [](int range, int transform) { return transform != 0 ? std::min(float(range), kDirectWaveMax) : float(range); },
      c.range, c.transform);
}

// ---- later three-phase meters ----

namespace {

namespace q = qmrenergy;
namespace mids = kiv::energy::ids;

// Edits of the per-phase quantities, in the order the phase grids show them: the long-block
// templates have all, the line-block template the first seven, the others all but the first.
constexpr int kPhaseOrder[] = {q::kLineVoltage,   q::kPhaseVoltage,       q::kCurrent,
                               q::kActivePower,   q::kReactivePower,      q::kApparentPower,
                               q::kPowerFactor,   q::kForwardActiveEnergy, q::kForwardReactiveEnergy,
                               q::kThirdEnergy,   q::kFrequency};
// Shared by both phase tables below so that the frequency caption stays the same in them.
constexpr const char* kInputFrequency = "输入频率";
// Sized from kPhaseOrder, so a new quantity lengthens the table by itself, but the spans cut from
// it by position have to be checked again.
const std::array<SPhaseRow, std::size(kPhaseOrder)> kPhaseRows =
    PhaseRows(kPhaseOrder, {kiv::energy::kForwardEnergyCaptions.energies, kInputFrequency});
// Counts line voltage through power factor in kPhaseOrder; inserting a quantity among them shifts
// the cut.
constexpr size_t kLineTemplateRows = 7;
// Drops the line voltage, which must therefore stay first in kPhaseOrder; ten rows remain.
const std::span<const SPhaseRow> kMeterRows = std::span(kPhaseRows).subspan(1);
const std::span<const SPhaseRow> kLineRows = std::span(kPhaseRows).first(kLineTemplateRows);
// The reader meter's template names its energies without "正向", the third one apparent energy.
const std::array<SPhaseRow, std::size(kPhaseOrder)> kReaderRows =
    PhaseRows(kPhaseOrder, {kiv::energy::kApparentEnergyCaptions.energies, kInputFrequency});
// Three-phase totals in the long block's order.
const SValueRow kLongTotals[] = {
    {q::kActivePower, "总有功功率", 1240},       {q::kReactivePower, "总无功功率", 1239},
    {q::kApparentPower, "总视在功率", 1241},     {q::kForwardActiveEnergy, "总有功电度", 1243},
    {q::kForwardReactiveEnergy, "总无功电度", 1244}, {q::kThirdEnergy, "总视在电度", 1246},
    {q::kPowerFactor, "总功率因数", 1242},
};
// The totals groups of templates 299 and 287: the power factor after the powers.
const SValueRow kTsTotalsShown[] = {
    {q::kActivePower, "总有功功率", 1240},       {q::kReactivePower, "总无功功率", 1239},
    {q::kApparentPower, "总视在功率", 1241},     {q::kPowerFactor, "总功率因数", 1242},
    {q::kForwardActiveEnergy, "总有功电度", 1243}, {q::kForwardReactiveEnergy, "总无功电度", 1244},
    {q::kThirdEnergy, "总视在电度", 1246},
};
// Same ids and order as kTsTotalsShown; only the caption of the third energy differs.
const SValueRow kNTotalsShown[] = {
    {q::kActivePower, "总有功功率", 1240},       {q::kReactivePower, "总无功功率", 1239},
    {q::kApparentPower, "总视在功率", 1241},     {q::kPowerFactor, "总功率因数", 1242},
    {q::kForwardActiveEnergy, "总有功电度", 1243}, {q::kForwardReactiveEnergy, "总无功电度", 1244},
    {q::kThirdEnergy, "总电度", 1246},
};
// No energies here, as in kLineRows. The frequency, which those phase rows lack, is shown once
// among the totals.
const SValueRow kLineTotals[] = {
    {q::kActivePower, "总有功功率", 1240},   {q::kReactivePower, "总无功功率", 1239},
    {q::kApparentPower, "总视在功率", 1241}, {q::kPowerFactor, "总功率因数", 1242},
    {q::kFrequency, "输入频率", lineblock::kFrequencyId},
};
// The -1 stands where other rows have a meter quantity, since these two are not among them; the
// fourth member names the caption's control.
const SValueRow kEnvironmentRows[] = {
    {-1, "温度", mids::kTemperature, mids::kTemperatureLabel},
    {-1, "湿度", mids::kHumidity, mids::kHumidityLabel},
};

// The readings' source comes from the model row; the rows' register-block and CT fields are not used.
const SSuffixRow k3210Variants[] = {
    {.suffix = 0x5420, .model = "QMR-3210T", .environment = true, .registerBlock = false, .ctRatio = false}};
const SSuffixRow k3210AVariants[] = {
    {.suffix = 0x4120, .model = "QMR-3210A", .environment = false, .registerBlock = true, .ctRatio = true}};
// Reached through otherVariant of kModel3210A rather than its suffix list. Unlike the listed
// QMR-3210A it has the environment values.
const SSuffixRow k3210AOther{.suffix = 0, .model = "QMR-3210AT", .environment = true, .registerBlock = true, .ctRatio = true};
const SSuffixRow k3210CTVariants[] = {
    {.suffix = 0x4354, .model = "QMR-3210CT", .environment = true, .registerBlock = true, .ctRatio = true}};
// kModel3210LC has an empty suffix list, so this is the one variant row it refers to.
const SSuffixRow k3210LCOther{.suffix = 0, .model = "QMR-3210LC", .environment = false, .registerBlock = true, .ctRatio = true};
const SSuffixRow k3210TSVariants[] = {
    {.suffix = 0x5453, .model = "QMR-3210TS", .environment = false, .registerBlock = true, .ctRatio = true}};
// Both suffixes belong to kModel3210N; they differ in whether temperature and humidity exist.
const SSuffixRow k3210NVariants[] = {
    {.suffix = 0x4E54, .model = "QMR-3210NT", .environment = true, .registerBlock = true, .ctRatio = true},
    {.suffix = 0x4E20, .model = "QMR-3210N", .environment = false, .registerBlock = true, .ctRatio = true},
};

// kHiddenCt goes with kModel3210 and kModel3210A, which both have ctShown off.
constexpr SRatioControls kHiddenCt{1352, 2206}, kCt{mids::kCtRatio, mids::kCtLabel};
// One pair per template family: the library and short-block meters use kBlockPt, the line-block
// meter kLinePt, the long-block meters kLongPt.
constexpr SRatioControls kBlockPt{1577, 1575}, kLinePt{2182, 2183}, kLongPt{2113, 2112};
// kRatioRefused serves both current and voltage ratio in the rows that use it, and two of the
// reader meters share it or word their own.
constexpr char kCtRefused[] = "设置电流变比失败", kPtRefused[] = "设置电压变比失败", kRatioRefused[] = "设置变比失败!";

}  // namespace

using E = EnergyForm;
using R = RatioRead;

// Both ratio reads depend on firmware 0x643. Totals are empty, so this model has only phase and
// environment rows.
const SMeterModel kModel3210{
    .title = "QMR-3210(电量模块)", .variants = k3210Variants, .otherVariant = nullptr,
    .environmentWithoutVariant = false, .identityFailedBox = nullptr, .mismatchBox = nullptr,
    .read = MeterRead::Library, .stopId = mids::kStop, .ctRead = R::OnFirmware, .ptRead = R::OnFirmware,
    .firmware = 0x643, .ct = kHiddenCt, .pt = kBlockPt, .ctShown = false, .energy = E::Counted, .kwhUnit = true,
    .power = PowerText::KiloTwice, .recorder = true, .precisionAtStart = true,
    .rangeRefused = "设置电流电压量程失败，请重试", .ctRefused = kCtRefused, .ptRefused = kPtRefused,
    .rows = kMeterRows, .totals = {}, .environment = kEnvironmentRows, .clearAll = false,
    .phaseTitles = kiv::energy::kLibraryTitles, .totalTitles = {}};
// The two ratios are treated differently: the current ratio is read always, the voltage ratio only
// by the firmware condition with 0x603. The stop button has its own id, 1216, shared with
// kModel3210LC.
const SMeterModel kModel3210A{
    .title = "QMR-3210A(电量模块)", .variants = k3210AVariants, .otherVariant = &k3210AOther,
    .environmentWithoutVariant = true, .identityFailedBox = "获取设备信息失败，可能会导致部分功能异常。请注意！",
    .mismatchBox = nullptr, .read = MeterRead::ShortBlock, .stopId = 1216, .ctRead = R::Always,
    .ptRead = R::OnFirmware, .firmware = 0x603, .ct = kHiddenCt, .pt = kBlockPt, .ctShown = false,
    .energy = E::Counted, .kwhUnit = true, .power = PowerText::Kilo, .recorder = true, .precisionAtStart = true,
    .rangeRefused = "设置电压电流量程失败，请重试", .ctRefused = kCtRefused, .ptRefused = kPtRefused,
    .rows = kMeterRows, .totals = {}, .environment = kEnvironmentRows, .clearAll = false,
    .phaseTitles = kiv::energy::kThreePhaseTitles, .totalTitles = {}};
// The ratio reads go by variant, so firmware stays 0. No other meter row sets mismatchBox.
const SMeterModel kModel3210CT{
    .title = "QMR-3210CT(电量模块)", .variants = k3210CTVariants, .otherVariant = nullptr,
    .environmentWithoutVariant = true, .identityFailedBox = nullptr, .mismatchBox = "设备型号不匹配",
    .read = MeterRead::ShortBlock, .stopId = mids::kStop, .ctRead = R::OnVariant, .ptRead = R::OnVariant,
    .firmware = 0, .ct = kCt, .pt = kBlockPt, .ctShown = false, .energy = E::FullScale, .kwhUnit = true,
    .power = PowerText::Kilo, .recorder = true, .precisionAtStart = true, .rangeRefused = "设置量程失败，请重试",
    .ctRefused = nullptr, .ptRefused = nullptr, .rows = kMeterRows, .totals = {},
    .environment = kEnvironmentRows, .clearAll = false, .phaseTitles = kiv::energy::kThreePhaseTitles,
    .totalTitles = {}};
// Without a recorder there are no CSV titles to give, so both title lists are empty.
const SMeterModel kModel3210LC{
    .title = "QMR-3210LC(电量模块)", .variants = {}, .otherVariant = &k3210LCOther,
    .environmentWithoutVariant = false, .identityFailedBox = nullptr, .mismatchBox = nullptr,
    .read = MeterRead::LineBlock, .stopId = 1216, .ctRead = R::Always, .ptRead = R::Always, .firmware = 0,
    .ct = kCt, .pt = kLinePt, .ctShown = true, .energy = E::FullScale, .kwhUnit = false,
    .power = PowerText::Plain, .recorder = false, .precisionAtStart = false, .rangeRefused = nullptr,
    .ctRefused = kRatioRefused, .ptRefused = kRatioRefused, .rows = kLineRows, .totals = kLineTotals,
    .environment = {}, .clearAll = false, .phaseTitles = {}, .totalTitles = {}};
// The same seven totals appear in two orders: totals follows the long block, where the power
// factor is last, and totalsShown follows the group on the page. A quantity added to one belongs
// in the other as well.
const SMeterModel kModel3210TS{
    .title = "QMR-3210TS(电量模块)", .variants = k3210TSVariants, .otherVariant = nullptr,
    .environmentWithoutVariant = false, .identityFailedBox = nullptr, .mismatchBox = nullptr,
    .read = MeterRead::LongBlock, .stopId = mids::kStop, .ctRead = R::Always, .ptRead = R::Always, .firmware = 0,
    .ct = kCt, .pt = kLongPt, .ctShown = true, .energy = E::FullScale, .kwhUnit = false,
    .power = PowerText::Plain, .recorder = true, .precisionAtStart = false, .rangeRefused = "设置量程失败，请重试",
    .ctRefused = kRatioRefused, .ptRefused = kRatioRefused, .rows = kPhaseRows, .totals = kLongTotals,
    .environment = {}, .clearAll = true, .phaseTitles = kiv::energy::kLongPhaseTitles,
    .totalTitles = kiv::energy::kLongTotalTitles, .totalsShown = kTsTotalsShown};
// Long-block meter like kModel3210TS, but with environment rows, the reader meter's captions from
// kReaderRows, and precisionFirst, which no other row sets.
const SMeterModel kModel3210N{
    .title = "QMR-3210NT(电量模块)", .variants = k3210NVariants, .otherVariant = nullptr,
    .environmentWithoutVariant = true, .identityFailedBox = nullptr, .mismatchBox = nullptr,
    .read = MeterRead::LongBlock, .stopId = mids::kStop, .ctRead = R::Always, .ptRead = R::Always, .firmware = 0,
    .ct = kCt, .pt = kLongPt, .ctShown = true, .energy = E::FullScale, .kwhUnit = false,
    .power = PowerText::Plain, .recorder = true, .precisionAtStart = false, .rangeRefused = "设置量程失败!",
    .ctRefused = kRatioRefused, .ptRefused = kRatioRefused, .rows = kReaderRows, .totals = kLongTotals,
    .environment = kEnvironmentRows, .clearAll = true, .phaseTitles = kiv::energy::kLongPhaseTitles,
    .totalTitles = kiv::energy::kLongTotalTitles, .totalsShown = kNTotalsShown,
    .precisionFirst = true};

// ---- three-phase meters polled by a reader ----

namespace {

// Edits of the reader meters' templates; the block templates have all but the line voltages.
const std::array<SPhaseRow, std::size(kPhaseOrder)> kReaderPhaseRows = kiv::energy::WithOwnPhaseVoltage(kPhaseRows);
// Ten rows, the same quantities as the ten entries of kBlockReaderOrder.
const std::span<const SPhaseRow> kReaderBlockRows = std::span(kReaderPhaseRows).subspan(1);

// The library meter's calls (energies through the unsigned call), and the short block's order.
constexpr int kLibraryReaderOrder[] = {
    q::kLineVoltage,        q::kPhaseVoltage,          q::kCurrent,     q::kReactivePower,
    q::kActivePower,        q::kApparentPower,         q::kPowerFactor, q::kForwardActiveEnergy,
    q::kForwardReactiveEnergy, q::kThirdEnergy,        q::kFrequency,
};
// Entry i is titled by entry i of kBlockReaderTitles: index 5 is forward active energy in both,
// index 8 the power factor. Reordering one list alone would put values under wrong headings.
constexpr int kBlockReaderOrder[] = {
    q::kCurrent,     q::kPhaseVoltage,          q::kActivePower, q::kReactivePower, q::kApparentPower,
    q::kForwardActiveEnergy, q::kForwardReactiveEnergy, q::kThirdEnergy, q::kPowerFactor, q::kFrequency,
};
// Parallel to kLibraryReaderOrder, where reactive power comes before active power. Each title
// takes one text argument through %s, so a literal percent sign would have to be doubled.
const char* const kLibraryReaderTitles[] = {
    "线电压%s", "电压%s", "电流%s", "无功功率%s", "有功功率%s", "视在功率%s",
    "功率因数%s", "正向有功电度%s", "正向无功电度%s", "总电度%s", "信号频率%s",
};
const char* const kBlockReaderTitles[] = {
    "电流%s", "电压%s", "有功功率%s", "无功功率%s", "视在功率%s",
    "正向有功电度%s", "正向无功电度%s", "总电度%s", "功率因数%s", "输入频率%s",
};

// Template 197 has humidity in 1211 and temperature in 1212; template 301 the other way round.
const SValueRow kLibraryEnvironment[] = {{-1, "温度", 1212, 1449}, {-1, "湿度", 1211, 1448}};
const SValueRow kBlockEnvironment[] = {
    {-1, "温度", mids::kTemperature, mids::kTemperatureLabel},
    {-1, "湿度", mids::kHumidity, mids::kHumidityLabel},
};

const SSuffixRow k3828Variants[] = {
    {.suffix = 0x5420, .model = "QMR-3828T", .environment = true, .registerBlock = false, .ctRatio = false}};
const SSuffixRow k3828AVariants[] = {
    {.suffix = 0x4154, .model = "QMR-3828AT", .environment = true, .registerBlock = true, .ctRatio = true},
    {.suffix = 0x4120, .model = "QMR-3828A", .environment = false, .registerBlock = true, .ctRatio = true},
};
// The suffix comes from the demand namespace, which also supplies this model's extra edits.
const SSuffixRow k3828CXVariants[] = {
    {.suffix = demand::kSuffix, .model = "QMR-3828CX", .environment = false, .registerBlock = true, .ctRatio = false}};

}  // namespace

// Uses all eleven reader rows including the line voltages, in step with the eleven entries of
// kLibraryReaderOrder and its titles.
const SReaderMeterModel kModel3828{
    .title = "QMR-3828(电量模块)", .variants = k3828Variants, .source = ReaderSource::Library,
    .fullScaleFirmware = 0x642, .ctRead = RatioAt::OnFirmware, .ptRead = RatioAt::OnFirmware,
    .ctRefused = kRatioRefused, .ptRefused = kRatioRefused, .rows = kReaderPhaseRows,
    .order = kLibraryReaderOrder, .phaseTitles = kLibraryReaderTitles, .environment = kLibraryEnvironment,
    .extraEdits = {}, .extra = nullptr};
// The current ratio is read always, the voltage ratio only by the firmware condition, and each has
// its own refusal text.
const SReaderMeterModel kModel3828A{
    .title = "QMR-3828A(电量模块)", .variants = k3828AVariants, .source = ReaderSource::ShortBlock,
    .fullScaleFirmware = 0x605, .ctRead = RatioAt::Always, .ptRead = RatioAt::OnFirmware,
    .ctRefused = "设置电流变比失败!", .ptRefused = "设置电压变比失败!", .rows = kReaderBlockRows,
    .order = kBlockReaderOrder, .phaseTitles = kBlockReaderTitles, .environment = kBlockEnvironment,
    .extraEdits = {}, .extra = nullptr};
// The 3828A row with the demand and unbalance reads; its template is captioned for another model.
const SReaderMeterModel kModel3828CX{
    .title = "QMR-3828N(电量模块)", .variants = k3828CXVariants, .source = ReaderSource::ShortBlock,
    .fullScaleFirmware = 0, .ctRead = RatioAt::Never, .ptRead = RatioAt::Never, .ctRefused = nullptr,
    .ptRefused = nullptr, .rows = kReaderBlockRows, .order = kBlockReaderOrder,
    .phaseTitles = kiv::energy::kThreePhaseTitles, .environment = {}, .extraEdits = demand::kEdits,
    .extra = &ReadDemandAndUnbalance};

// With environmentAlways off, CUploadMeterPage::Environment() depends on the page's
// m_bEnvironment, so temperature and humidity can be absent.
const SUploadMeterModel kModel3210H{.title = "QMR-3210H(电量模块)", .variantCheck = true, .environmentAlways = false,
                                    .humidityFormat = "%.2f %%R", .environmentTitles = nullptr,
                                    .dashedTime = false, .precisionShown = true,
    .rows = kReaderRows, .totals = kLongTotals, .environment = kEnvironmentRows};
// The doubled percent sign prints as one: 45.5 shows as "45.50 %R". The titles run temperature
// then humidity, as in kEnvironmentRows, and end in a comma so that further columns can follow.
const SUploadMeterModel kModel3210HR{.title = "QMR-3210HR(电量模块)", .variantCheck = false, .environmentAlways = true,
                                     .humidityFormat = "%.2f %%R", .environmentTitles = "温度(摄氏度),湿度(%R),",
                                     .dashedTime = false, .precisionShown = true,
    .rows = kReaderRows, .totals = kLongTotals, .environment = kEnvironmentRows};
// Here 45.5 shows as "45.50%RH", without the space, and the titles carry matching units. No other
// upload row sets dashedTime or turns precisionShown off.
const SUploadMeterModel kModel3210HT{.title = "QMR-3210HT(电量模块)", .variantCheck = false, .environmentAlways = true,
                                     .humidityFormat = "%.2f%%RH", .environmentTitles = "温度(℃),湿度(%RH),",
                                     .dashedTime = true, .precisionShown = false,
    .rows = kReaderRows, .totals = kLongTotals, .environment = kEnvironmentRows};

// Formats a power with its unit. The first division by 1000 is decided by the ranges, not by the
// value, so the unit does not jump as the load changes: 50 under kilo ranges is "0.05 KW".
QString KiloPowerText(int quantity, double value, int64_t ranges, bool secondStep) {
  if (!kiv::energy::HasValue(value)) return QString();  // a range or ratio unread
  // Every quantity other than active and reactive power gets the apparent power unit, so only
  // powers should be passed.
  const char* unit = quantity == q::kActivePower ? "W" : quantity == q::kReactivePower ? "VAR" : "VI";
  const bool kilo = KiloRanges(ranges);
  float v = float(value);
  if (kilo) v /= 1000.0f;
  const char* second = "";
  // Without kilo ranges 1500 becomes "1.50 KW" when secondStep is set and stays "1500.00 W" when
  // it is not. The limit is inclusive and tests the value before rounding, so 999.999 still prints
  // as "1000.00 W".
  if (secondStep && v >= 1000.0f) {
    v /= 1000.0f;
    second = "K";
  }
  // Both formats take the same three arguments, and second is an empty string rather than null
  // when unused, so one argument list fits either.
  return QString::asprintf(kilo ? "%.2f K%s%s" : "%.2f %s%s", double(v), second, unit);
}

}  // namespace kiv::energy_2

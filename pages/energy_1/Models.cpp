/*
 * Constant tables through which shared page code serves many meter models. A model row fixes the
 * design, texts and options of a page and reaches its variants through a span of suffix rows; a
 * suffix row in turn names the variant and says whether it has temperature and humidity, and
 * whether it uses a register block or library quantities. Value tables tie quantity codes to
 * captions and control ids. Models.h has to be included here: its extern declarations give these
 * namespace-scope consts external linkage, which they would otherwise lack.
 */
#include "pages/energy_1/Models.h"

namespace kiv::energy_1 {

namespace q = qmrenergy;

// The suffix word is two ASCII characters, high byte first, padded with a space: 0x4154 is "AT",
// 0x5420 is "T ". A one-letter variant therefore needs 0x20 in its low byte.
const SSuffixRow k3176Suffixes[3] = {
    {.suffix = 0x5420, .model = "QMR-3176T", .environment = true, .registerBlock = false, .ctRatio = false},
    {.suffix = 0x4154, .model = "QMR-3176AT", .environment = true, .registerBlock = true, .ctRatio = true},
    {.suffix = 0x4120, .model = "QMR-3176A", .environment = false, .registerBlock = true, .ctRatio = true},
};
const SSuffixRow k3176NSuffixes[2] = {
    {.suffix = 0x4E54, .model = "QMR-3176NT", .environment = true, .registerBlock = true, .ctRatio = true},
    {.suffix = 0x4E20, .model = "QMR-3176N", .environment = false, .registerBlock = true, .ctRatio = true},
};

// The array size is part of the type declared in Models.h, so adding a quantity means changing the
// count in both places.
const std::array<SPhaseRow, 10> k3176Rows =
    PhaseRows({q::kPhaseVoltage, q::kCurrent, q::kActivePower, q::kReactivePower, q::kApparentPower, q::kPowerFactor,
               q::kForwardActiveEnergy, q::kForwardReactiveEnergy, q::kThirdEnergy, q::kFrequency},
              kiv::energy::kForwardEnergyCaptions);
const std::array<SPhaseRow, 11> k3176NRows =
    PhaseRows({q::kPhaseVoltage, q::kLineVoltage, q::kCurrent, q::kActivePower, q::kReactivePower, q::kApparentPower,
               q::kPowerFactor, q::kForwardActiveEnergy, q::kForwardReactiveEnergy, q::kThirdEnergy, q::kFrequency},
              kiv::energy::kApparentEnergyCaptions);
// Holds the same quantity and edit pairs as k3386NTotalsShown, but with the energies ahead of the
// power factor. This is block order, so rearranging it for looks would break the match with the
// registers.
const SValueRow k3176NTotals[7] = {
    {q::kActivePower, "有功功率", 1240},      {q::kReactivePower, "无功功率", 1239},
    {q::kApparentPower, "视在功率", 1241},    {q::kForwardActiveEnergy, "有功电度", 1243},
    {q::kForwardReactiveEnergy, "无功电度", 1244}, {q::kThirdEnergy, "视在电度", 1246},
    {q::kPowerFactor, "功率因数", 1242},
};
namespace {
// The third caption differs between the two sets because q::kThirdEnergy is shown as total energy
// here and as apparent energy in the N set.
constexpr kiv::energy::SPhaseCaptions k3386Captions{{"正向有功电度", "正向无功电度", "总电度"}, "输入频率"};
constexpr kiv::energy::SPhaseCaptions k3386NCaptions{{"有功电度", "无功电度", "视在电度"}, "输入频率"};
}  // namespace
const std::array<SPhaseRow, 10> k3386Rows =
    PhaseRows({q::kPhaseVoltage, q::kCurrent, q::kActivePower, q::kReactivePower, q::kApparentPower, q::kPowerFactor,
               q::kForwardActiveEnergy, q::kForwardReactiveEnergy, q::kThirdEnergy, q::kFrequency},
              k3386Captions);
const std::array<SPhaseRow, 11> k3386NRows =
    PhaseRows({q::kPhaseVoltage, q::kLineVoltage, q::kCurrent, q::kActivePower, q::kReactivePower, q::kApparentPower,
               q::kPowerFactor, q::kForwardActiveEnergy, q::kForwardReactiveEnergy, q::kThirdEnergy, q::kFrequency},
              k3386NCaptions);
const SValueRow k3386NTotalsShown[7] = {
    {q::kActivePower, "总有功功率", 1240},      {q::kReactivePower, "总无功功率", 1239},
    {q::kApparentPower, "总视在功率", 1241},    {q::kPowerFactor, "总功率因数", 1242},
    {q::kForwardActiveEnergy, "总有功电度", 1243}, {q::kForwardReactiveEnergy, "总无功电度", 1244},
    {q::kThirdEnergy, "总电度", 1246},
};
// These rows have -1 where others have a quantity code, so tell them apart by position: 0 is
// temperature, 1 is humidity.
const SValueRow kEnvironmentRows[2] = {
    {-1, "温度", kiv::energy::ids::kTemperature, kiv::energy::ids::kTemperatureLabel},
    {-1, "湿度", kiv::energy::ids::kHumidity, kiv::energy::ids::kHumidityLabel},
};

// With no quantity field, the index alone links a row to its input: index 2 is temperature, in
// edit 1211.
const SInputRow k3452Inputs[4] = {
    {"电压", 1209}, {"电流", 1210}, {"温度", 1211}, {"湿度", 1212},
};

// ---- single-phase meters ----

namespace {
const SSuffixRow k3927Suffixes[] = {
    {.suffix = 0x5420, .model = "QMR-3927T", .environment = true, .registerBlock = false, .ctRatio = false},
    {.suffix = 0x4154, .model = "QMR-3927AT", .environment = true, .registerBlock = true, .ctRatio = true},
    {.suffix = 0x4120, .model = "QMR-3927A", .environment = false, .registerBlock = true, .ctRatio = true},
};
// The A and AT models keep the model text of the page (file names and log rows).
const SSuffixRow k3485Suffixes[] = {
    {.suffix = 0x5420, .model = "QMR-3485T", .environment = true, .registerBlock = false, .ctRatio = false},
    {.suffix = 0x4154, .model = "QMR-3485", .environment = true, .registerBlock = true, .ctRatio = true,
     .caption = "QMR-3485AT (电量模块)"},
    {.suffix = 0x4120, .model = "QMR-3485", .environment = false, .registerBlock = true, .ctRatio = true,
     .caption = "QMR-3485A (电量模块)"},
};
// Only NT has a row, so with another suffix the title from k3927NModel stays.
const SSuffixRow k3927NSuffixes[] = {
    {.suffix = 0x4E54, .model = "QMR-3927NT", .environment = true, .registerBlock = true, .ctRatio = true},
};
const SSuffixRow k3485NSuffixes[] = {
    {.suffix = 0x4E54, .model = "QMR-3485NT", .environment = true, .registerBlock = true, .ctRatio = true},
};
constexpr char kLongTip[] = "定时采集间隔，建议范围[100,∞)，此间隔时间会受波特率及计算机性能影响。";
}  // namespace

using D = SinglePhaseDesign;
// The initializers are positional, so the neighbouring bools are easy to swap: false, true puts "
// KWh" on the register path only, the reverse of k3485Model. This is also the one single-phase
// model that uses kD65536.
const SSinglePhaseModel k3927Model{D::PrecisionList, "QMR-3927(电量模块)", kiv::energy::kD65536, k3927Suffixes,
                                   "有功电度", "视在电度", false, true, "读取数据失败", "ms", false, nullptr};
const SSinglePhaseModel k3485Model{D::PrecisionList, "QMR-3485(电量模块)", kiv::energy::kD65535, k3485Suffixes,
                                   "正向有功电度", "正向视在电度", true, false, "读取数据失败", "mS", false, nullptr};
// The reduced design reads no energies, hence the null CSV titles, and words its own failure log,
// hence the null there. Code shared with other designs must not use these pointers unchecked.
const SSinglePhaseModel k3927AModel{D::Reduced, "QMR-3927(电量模块)", kiv::energy::kD65535, {},
                                    nullptr, nullptr, false, false, nullptr, "mS", false, nullptr};
// The empty span means no variants. This is the only single-phase model with current in mA.
const SSinglePhaseModel k3927CModel{D::Ratio, "QMR-3927C(电量模块)", kiv::energy::kD65535, {},
                                    nullptr, nullptr, false, false, "读取数据失败", "ms", true, kLongTip};
const SSinglePhaseModel k3927NModel{D::Ratio, "QMR-3927N(电量模块)", kiv::energy::kD65535, k3927NSuffixes,
                                    nullptr, nullptr, false, false, "读取数据失败", "ms", false, kLongTip};
const SSinglePhaseModel k3485NModel{D::Ratio, "QMR-3485N(电量模块)", kiv::energy::kD65535, k3485NSuffixes,
                                    nullptr, nullptr, false, false, "读取数据失败", "ms", false,
                                    "定时采集间隔，范围[100,∞)，此间隔时间会受计算机性能影响。"};

// Row order is not call order: active power is third here but fourth in kPrecisionLibraryOrder, so
// match rows by quantity, not by index.
const SSingleValue kSingleValues[9] = {
    {q::kCurrent, "电流", 1210, 0, "A", 0},
    {q::kPhaseVoltage, "电压", 1209, 0, "V", 0},
    {q::kActivePower, "有功功率", 1214, 0, "W", 0},
    {q::kReactivePower, "无功功率", 1213, 0, "VAR", 0},
    {q::kApparentPower, "视在功率", 1217, 0, "VI", 0},
    {q::kPowerFactor, "功率因数", 1218, 0, "", 0},
    {q::kForwardActiveEnergy, "有功电度", 2235, 1451, "KWh", 0},
    {q::kForwardReactiveEnergy, "无功电度", 2236, 0, "KWh", 0},
    {q::kThirdEnergy, "视在电度", 1219, 1450, "KWh", 0},
};
// Forward reactive energy is left out, so eight of the nine single values are read this way.
const int kPrecisionLibraryOrder[8] = {q::kCurrent,     q::kPhaseVoltage, q::kReactivePower,        q::kActivePower,
                                       q::kApparentPower, q::kPowerFactor, q::kForwardActiveEnergy, q::kThirdEnergy};
// Matches the first five entries of kPrecisionLibraryOrder.
const int kReducedLibraryOrder[5] = {q::kCurrent, q::kPhaseVoltage, q::kReactivePower, q::kActivePower, q::kApparentPower};

// ---- three-phase meters with two outputs and one input ----

namespace {
const SSuffixRow k3386Suffixes[] = {
    {.suffix = 0x5420, .model = "QMR-3386T", .environment = true, .registerBlock = false, .ctRatio = false},
};
const SSuffixRow k3386ASuffixes[] = {
    {.suffix = 0x4154, .model = "QMR-3386AT", .environment = true, .registerBlock = true, .ctRatio = true},
    {.suffix = 0x4120, .model = "QMR-3386A", .environment = false, .registerBlock = true, .ctRatio = true},
};
const SSuffixRow k3386NSuffixes[] = {
    {.suffix = 0x4E54, .model = "QMR-3386NT", .environment = true, .registerBlock = true, .ctRatio = true,
     .caption = "QMR-3386NT(电量模块)"},
    {.suffix = 0x4E20, .model = "QMR-3386N", .environment = false, .registerBlock = true, .ctRatio = true,
     .caption = "QMR-3386N(电量模块)"},
};
}  // namespace

using R = Meter3386Reading;
// The null text leaves out the clear-all button, and both ratio flags are off.
const S3386Model k3386Model{"QMR-3386(电量模块)", R::Library, kiv::energy::ids::kStop, false, nullptr, false, false,
                            k3386Suffixes};
const S3386Model k3386AModel{"QMR-3386A(电量模块)", R::ShortBlock, kiv::energy::ids::kStop, false, "清所有电度值",
                             true, false, k3386ASuffixes};
// Control ids hold per template: 2235 and 2236 are the output pictures here, but energy edits in
// kSingleValues. The stop button also has its own id, 1216, instead of kStop.
const S3386Model k3386NModel{"QMR-3386N(电量模块)", R::LongBlock, 1216, true, "清除所有电度值", true, true,
                             k3386NSuffixes};

}  // namespace kiv::energy_1

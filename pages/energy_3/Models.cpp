/*
 * Holds the constant tables that set one meter page apart from another, for the classic and the
 * register-map families; apart from FullScaleEnergyText and one copying lambda it is all data.
 * Small row tables come first, and each model points to the ones it needs through spans, so an
 * edit to a shared row reaches every model that uses it. The spans own nothing: the row tables sit
 * at namespace scope and last as long as the program. The models are const at namespace scope, so
 * it is the extern declarations in the header that give them external linkage.
 */
#include "pages/energy_3/Models.h"

namespace kiv::energy_3 {

namespace {

namespace q = qmrenergy;
using kiv::energy::kD65535;
using kiv::energy::kD65536;
namespace ids = kiv::energy::ids;

// The environment flag is set in the 0x5420 row alone, and kModel3275 repeats that row's model
// text as environmentModel. The two strings must stay equal, since the model text decides whether
// the CSV header gets the temperature and humidity titles.
const SSuffixRow k3275Suffixes[] = {
    {.suffix = 0x5420, .model = "QMR-3275T", .environment = true, .registerBlock = true, .ctRatio = true},
    {.suffix = 0x2020, .model = "QMR-3275", .environment = false, .registerBlock = true, .ctRatio = true},
};
const SSuffixRow k3885Suffixes[] = {
    {.suffix = 0x5420, .model = "QMR-3885T", .environment = true, .registerBlock = true, .ctRatio = true},
    {.suffix = 0x2020, .model = "QMR-3885", .environment = false, .registerBlock = true, .ctRatio = true},
};
// The 0x4120 row has the same flags as the 0x2020 row, so those two variants differ here in model
// text only.
const SSuffixRow k3808Suffixes[] = {
    {.suffix = 0x5420, .model = "QMR-3808T", .environment = true, .registerBlock = true, .ctRatio = true},
    {.suffix = 0x4120, .model = "QMR-3808A", .environment = false, .registerBlock = true, .ctRatio = true},
    {.suffix = 0x2020, .model = "QMR-3808", .environment = false, .registerBlock = true, .ctRatio = true},
};
// The one suffix row with ctRatio false; kModel3808D has ctRatio false as well, so row and model
// must be changed together.
const SSuffixRow k3808DSuffixes[] = {
    {.suffix = 0x4420, .model = "QMR-3808D", .environment = false, .registerBlock = true, .ctRatio = false},
};
const SSuffixRow k3828NSuffixes[] = {
    {.suffix = 0x4E20, .model = "QMR-3828N", .environment = false, .registerBlock = true, .ctRatio = true},
};

// The long block's phase rows, and the same without line voltages.
const std::array<SPhaseRow, 11> kLongRows =
    PhaseRows({q::kPhaseVoltage, q::kLineVoltage, q::kCurrent, q::kActivePower, q::kReactivePower, q::kApparentPower,
               q::kPowerFactor, q::kForwardActiveEnergy, q::kForwardReactiveEnergy, q::kThirdEnergy, q::kFrequency},
              kiv::energy::kForwardEnergyCaptions);
// The numbers are positions in kLongRows, and position 1, the line voltages, is left out.
// Reordering kLongRows silently changes which rows land here.
const SPhaseRow kTotalsBlockRows[] = {
    kLongRows[0], kLongRows[2], kLongRows[3], kLongRows[4], kLongRows[5],
    kLongRows[6], kLongRows[7], kLongRows[8], kLongRows[9], kLongRows[10],
};
// The short block's meter: its own phase-voltage edits; the line voltages come from a read of their own.
const std::array<SPhaseRow, 11> kShortRows = kiv::energy::WithOwnPhaseVoltage(kLongRows);
// Five models share this table: 3275, 3885, 3808, 3808D and 3222N. The edit ids do not follow the
// row order, so a new row needs its own id from the template, not the next number.
const SValueRow kTotals[] = {
    {q::kActivePower, "有功功率", 1240},          {q::kReactivePower, "无功功率", 1239},
    {q::kApparentPower, "视在功率", 1241},        {q::kForwardActiveEnergy, "正向有功电度", 1243},
    {q::kForwardReactiveEnergy, "正向无功电度", 1244}, {q::kThirdEnergy, "视在电度", 1246},
    {q::kPowerFactor, "功率因数", 1242},
};
// Both rows carry -1 where the other tables name a block quantity, because these two values have
// no place in the measurement block.
const SValueRow kEnvironment[] = {
    {-1, "温度", ids::kTemperature, ids::kTemperatureLabel},
    {-1, "湿度", ids::kHumidity, ids::kHumidityLabel},
};
// Row order matters: kSinglePhaseTitles lists the CSV titles for these nine rows in the same
// order.
const SValueRow kSinglePhase[] = {
    {q::kCurrent, "电流", 1401},           {q::kPhaseVoltage, "电压", 1400},
    {q::kActivePower, "有功功率", 1451},    {q::kReactivePower, "无功功率", 1450},
    {q::kApparentPower, "视在功率", 1452},  {q::kForwardActiveEnergy, "正向有功电度", 1219},
    {q::kForwardReactiveEnergy, "正向无功电度", 1220}, {q::kThirdEnergy, "视在电度", 1236},
    {q::kPowerFactor, "功率因数", 1453},
};

const char* const kShortEnvironmentTitles[] = {"温度", "湿度"};
// Pairs by position with kSinglePhase, nine titles for nine rows. The eighth title is worded
// differently from the eighth row's caption, so the two lists cannot be matched by text.
const char* const kSinglePhaseTitles[] = {
    "电流", "电压", "有功功率", "无功功率", "视在功率", "正向有功电度", "正向无功电度", "总电度", "功率因数",
};

}  // namespace

// Designators must follow the declaration order of SClassicModel. Fields left out take the
// header's default, which is how this model gets kRangeRefused, the precision list and the usual
// PT ids.
const SClassicModel kModel3275{
    .title = "QMR-3275(电量模块)", .modelText = nullptr, .suffixes = k3275Suffixes, .readsIdentity = true, .captionOnly = false,
    .block = &q::kLongBlock, .rows = kLongRows, .single = {}, .totals = kTotals, .recordTotals = true,
    .environment = kEnvironment, .divisor = kD65535, .energy = EnergyCoding::Float, .countsFirmware = 0,
    .ctRatio = true, .ptRatio = false, .ratiosWithSuffix = false, .ctLabel = "电流变比", .stopId = 1216,
    .phaseTitles = kiv::energy::kLongPhaseTitles, .totalTitles = kiv::energy::kTotalTitles,
    .environmentTitles = kiv::energy::kEnvironmentTitles, .environmentModel = "QMR-3275T",
    .precisionBeforeStart = false, .logsSettings = false, .ctRefused = "设置变比失败!", .ptRefused = nullptr};

// Energy is decoded in two ways: as a float in general, and as counts over the full-scale power on
// firmware 0x604. The PT ratio sits in edit 2113 with label 2112 on this template, so both
// defaults are overridden.
const SClassicModel kModel3885{
    .title = "QMR-3885(电量模块)", .modelText = nullptr, .suffixes = k3885Suffixes, .readsIdentity = true, .captionOnly = false,
    .block = &q::kLongBlock, .rows = kLongRows, .single = {}, .totals = kTotals, .recordTotals = true,
    .environment = kEnvironment, .divisor = kD65535, .energy = EnergyCoding::FullScaleOnFirmware,
    .countsFirmware = 0x604, .ctRatio = true, .ptRatio = true, .ratiosWithSuffix = false, .ctLabel = "电流变比",
    .stopId = 1216, .phaseTitles = kiv::energy::kLongPhaseTitles, .totalTitles = kiv::energy::kTotalTitles,
    .environmentTitles = kShortEnvironmentTitles, .environmentModel = "QMR-3885T", .precisionBeforeStart = true,
    .logsSettings = false, .ctRefused = "设置电流变比失败!", .ptRefused = "设置电压变比失败!", .ptEdit = 2113,
    .ptLabel = 2112};

// Unlike the 3275 and 3885 it scales by 65536 instead of 65535, so the same code gives a slightly
// smaller value. It also has its own stop button id, 1585.
const SClassicModel kModel3808{
    .title = "QMR-3808(电量模块)", .modelText = nullptr, .suffixes = k3808Suffixes, .readsIdentity = true, .captionOnly = false,
    .block = &q::kLongBlock, .rows = kLongRows, .single = {}, .totals = kTotals, .recordTotals = true,
    .environment = kEnvironment, .divisor = kD65536, .energy = EnergyCoding::Float, .countsFirmware = 0,
    .ctRatio = true, .ptRatio = false, .ratiosWithSuffix = false, .ctLabel = "二次互感器变比", .stopId = 1585,
    .phaseTitles = kiv::energy::kLongPhaseTitles, .totalTitles = kiv::energy::kLongTotalTitles,
    .environmentTitles = kiv::energy::kEnvironmentTitles, .environmentModel = "QMR-3808T",
    .precisionBeforeStart = false, .logsSettings = false, .ctRefused = "设置变比失败!", .ptRefused = nullptr};

// With captionOnly set, a matched suffix changes the caption while the model text stays
// "QMR-3808". The totals are shown but not recorded, which is why totalTitles is empty; turning
// recordTotals on would need titles too.
const SClassicModel kModel3808D{
    .title = "QMR-3808D(电量模块)", .modelText = "QMR-3808", .suffixes = k3808DSuffixes, .readsIdentity = true, .captionOnly = true,
    .block = &q::kTotalsBlock, .rows = kTotalsBlockRows, .single = {}, .totals = kTotals, .recordTotals = false,
    .environment = {}, .divisor = kD65536, .energy = EnergyCoding::Float, .countsFirmware = 0, .ctRatio = false,
    .ptRatio = false, .ratiosWithSuffix = false, .ctLabel = "电流变比", .stopId = 1216,
    .phaseTitles = kiv::energy::kThreePhaseTitles, .totalTitles = {}, .environmentTitles = {},
    .environmentModel = nullptr, .precisionBeforeStart = false, .logsSettings = false, .ctRefused = nullptr,
    .ptRefused = nullptr};

// Single phase: rows is empty, which marks the page as such, and the values come from kSinglePhase
// instead. No identity is read, so suffixes is empty and the title stays as given here. Refused
// settings go to the operation log, not to a box.
const SClassicModel kModel3808E{
    .title = "QMR-3808E(电量模块)", .modelText = nullptr, .suffixes = {}, .readsIdentity = false, .captionOnly = false,
    .block = &q::kRatioMeterBlock, .rows = {}, .single = kSinglePhase, .totals = {}, .recordTotals = false,
    .environment = {}, .divisor = kD65536, .energy = EnergyCoding::Float, .countsFirmware = 0, .ctRatio = true,
    .ptRatio = false, .ratiosWithSuffix = false, .ctLabel = "二次互感器变比", .stopId = 1216,
    .phaseTitles = kSinglePhaseTitles, .totalTitles = {}, .environmentTitles = {}, .environmentModel = nullptr,
    .precisionBeforeStart = false, .logsSettings = true, .ctRefused = "设置变比失败!", .ptRefused = nullptr};

// The ratios stay hidden until a suffix matches and they have been read, so k3828NSuffixes must
// keep its row for them to appear. The block has no line voltages, hence the group title of its
// own here and the edits in kLineVoltageIds.
const SClassicModel kModel3828N{
    .title = "QMR-3828N(电量模块)", .modelText = nullptr, .suffixes = k3828NSuffixes, .readsIdentity = true, .captionOnly = false,
    .block = &q::kShortBlock, .rows = kShortRows, .single = {}, .totals = {}, .recordTotals = false,
    .environment = {}, .divisor = kD65535, .energy = EnergyCoding::FullScale, .countsFirmware = 0, .ctRatio = true,
    .ptRatio = true, .ratiosWithSuffix = true, .ctLabel = "电流变比", .stopId = 1585,
    .phaseTitles = kiv::energy::kThreePhaseTitles, .totalTitles = {}, .environmentTitles = {},
    .environmentModel = nullptr, .precisionBeforeStart = true, .logsSettings = false, .ctRefused = "设置变比失败!",
    .ptRefused = "设置变比失败!", .lineTitle = "线电压", .ptEdit = 1583, .ptLabel = 1582};

namespace {

// The meter with four temperature sensors: its own captions, counts over the full-scale power in kWh.
const std::array<SPhaseRow, 11> k3222NRows =
    PhaseRows({q::kCurrent, q::kPhaseVoltage, q::kLineVoltage, q::kActivePower, q::kReactivePower, q::kApparentPower,
               q::kForwardActiveEnergy, q::kForwardReactiveEnergy, q::kThirdEnergy, q::kPowerFactor, q::kFrequency},
              kiv::energy::kForwardEnergyCaptions);

}  // namespace

// Reads the long block like the 3275, but shows its quantities in the order of k3222NRows. Energy
// is always counts over the full-scale power, so there is no precision list, and a refused range
// command has its own text instead of kRangeRefused.
const SClassicModel kModel3222N{
    .title = "QMR-3222N(电量模块)", .modelText = nullptr, .suffixes = {}, .readsIdentity = false, .captionOnly = false,
    .block = &q::kLongBlock, .rows = k3222NRows, .single = {}, .totals = kTotals, .recordTotals = true,
    .environment = {}, .divisor = kD65535, .energy = EnergyCoding::FullScale, .countsFirmware = 0, .ctRatio = true,
    .ptRatio = true, .ratiosWithSuffix = false, .ctLabel = "电流变比", .stopId = 1585, .phaseTitles = {},
    .totalTitles = {}, .environmentTitles = {}, .environmentModel = nullptr, .precisionBeforeStart = false,
    .logsSettings = false, .ctRefused = "配置电流变比失败，请重试", .ptRefused = "配置电压变比失败，请重试",
    .rangeRefused = "配置电压电流量程失败，请重试", .readsPrecision = false, .ptEdit = 1784, .ptLabel = 2197};

const int kLineVoltageIds[3] = {1406, 1407, 1408};

// Turns a register pair into kWh text. By the header's formula, code 2^31 + 3600000 at a
// full-scale power of 1000 gives 3600000 x 1000 / 3600 / 1000 = 1000, shown as "1000.00".
QString FullScaleEnergyText(uint32_t code, const kiv::energy::SScale& scale) {
  // Without a known full-scale power the counts have no unit, so the result is an empty string and
  // not a zero that could pass for a reading.
  if (!scale.PowerKnown()) return QString();
  // The power is narrowed to single precision before the product, and the result again before
  // printing, so both roundings shape the last digits. From 131072 kWh on, neighbouring floats lie
  // more than 0.01 apart.
  const float power = float(scale.PowerFullScale());
  const double kwh = double(kiv::energy::EnergyValue(code)) * double(power) / 3600.0 / 1000.0;
  return QString::asprintf("%.2f", double(float(kwh)));
}

namespace {


// The settings every register-map meter has.
const SMapSettingRow kVoltageRow{MapSetting::VoltageRange, 256, 1350, "获取电压量程失败！", "设置电压量程失败!", "电压量程"};
// The edit ids run against the registers: voltage is register 256 with edit 1350, current is
// register 257 with edit 1349.
const SMapSettingRow kCurrentRow{MapSetting::CurrentRange, 257, 1349, "获取电流量程失败！", "设置电流量程失败!", "电流量程"};
// Edit 0 keeps this row out of "设置量程": precision is read at page start but not written there, so
// it needs no write text.
const SMapSettingRow kPrecisionRow{MapSetting::Precision, 258, 0, "获取电度精度单位失败！", nullptr};
const SMapSettingRow kCtRow{MapSetting::CtRatio, 259, 1576, "获取电流互感器变比失败！", "设置电流变比失败!", "电流二次变比"};
// This row and the next address the same register 260 and differ only in the edit, which depends
// on the page's template.
const SMapSettingRow kPtRow2718{MapSetting::PtRatio, 260, 2718, "获取电压互感器变比失败！", "设置电压变比失败!", "电压二次变比"};
const SMapSettingRow kPtRow2628{MapSetting::PtRatio, 260, 2628, "获取电压互感器变比失败！", "设置电压变比失败!", "电压二次变比"};

// Table order is both the read order at page start and the write order. The two Neutral rows are
// used only on a page that measures the neutral current, which kModel3275D declares through
// kNeutralOnly.
const SMapSettingRow k3275DSettings[] = {
    kVoltageRow, kCurrentRow, kPrecisionRow, kCtRow, kPtRow2718,
    {MapSetting::NeutralRange, 271, 1353, "获取零线电流量程失败！", "设置零线电流量程失败!", "零线电流量程", Residual::Neutral},
    {MapSetting::NeutralRatio, 270, 1577, "获取零线电流互感变比失败！", "设置零线电流互感变比失败!", "零线电流二次互感变比", Residual::Neutral},
};
const SMapSettingRow k3275NTSettings[] = {kVoltageRow, kCurrentRow, kPrecisionRow, kCtRow, kPtRow2718};
// Carries the settings of both residual kinds, since this meter can measure either. Edit ids are
// not tied to a role across models: 1353 is the leakage range here but the neutral range on the
// 3275D.
const SMapSettingRow k3885NSettings[] = {
    kVoltageRow, kCurrentRow, kPrecisionRow, kCtRow, kPtRow2628,
    {MapSetting::LeakageRange, 262, 1353, "获取漏电流量程失败！", "设置漏电流量程失败!", "漏电流量程(mA)", Residual::Leakage},
    {MapSetting::LeakageRatio, 261, 1578, "获取漏电流互感变比失败！", "设置漏电流互感变比失败!", "漏电流二次互感变比", Residual::Leakage},
    {MapSetting::NeutralRange, 271, 1352, "获取零线电流量程失败！", "设置零线电流量程失败!", "零线电流量程(A)", Residual::Neutral},
    {MapSetting::NeutralRatio, 270, 1577, "获取零线电流互感变比失败！", "设置零线电流互感变比失败!", "零线电流二次互感变比", Residual::Neutral},
};
// The rows of k3885NSettings without the leakage pair, to match a model whose residuals list holds
// the neutral current alone.
const SMapSettingRow k3885NTSettings[] = {
    kVoltageRow, kCurrentRow, kPrecisionRow, kCtRow, kPtRow2628,
    {MapSetting::NeutralRange, 271, 1352, "获取零线电流量程失败！", "设置零线电流量程失败!", "零线电流量程(A)", Residual::Neutral},
    {MapSetting::NeutralRatio, 270, 1577, "获取零线电流互感变比失败！", "设置零线电流互感变比失败!", "零线电流二次互感变比", Residual::Neutral},
};

// The leakage meters read the leakage range third and its ratio last.
const SMapSettingRow k3783Settings[] = {
    kVoltageRow, kCurrentRow,
    {MapSetting::LeakageRange, 262, 1353, "获取漏电流量程失败！", "设置漏电流量程失败!", "漏电流量程(mA)", Residual::Leakage},
    kPrecisionRow,
    {MapSetting::CtRatio, 259, 1576, "获取电流互感器变比失败！", "设置电流变比失败!", "电流变比"},
    {MapSetting::PtRatio, 260, 2604, "获取电压互感器变比失败！", "设置电压变比失败!", "电压变比"},
    {MapSetting::LeakageRatio, 261, 1577, "获取漏电流互感器变比失败！", "设置漏电流互感变比失败!", "漏电流变比", Residual::Leakage},
};
// Built from k3783Settings by position, with only the PT row (position 5) replaced to use edit
// 2671 instead of 2604. Inserting or moving a row there shifts these indices.
const SMapSettingRow k3783TSettings[] = {
    k3783Settings[0], k3783Settings[1], k3783Settings[2], k3783Settings[3], k3783Settings[4],
    {MapSetting::PtRatio, 260, 2671, "获取电压互感器变比失败！", "设置电压变比失败!", "电压变比"},
    k3783Settings[6],
};

// The value is ratio x range / 65535 x code: with ratio 1 and range 5, code 13107 is one fifth of
// full scale and prints "1.00 A". The last two fields name the settings that supply range and
// ratio.
const SResidualRow kNeutral55{Residual::Neutral, regmap::kNeutral, 1215, "零线电流", "%.2f A", "零线电流",
                              "读取零线电流失败！", MapSetting::NeutralRange, MapSetting::NeutralRatio};
const SResidualRow kLeakage54{Residual::Leakage, regmap::kLeakage, 1216, "漏电流", "%.1f mA", "漏电流",
                              "读取漏电流失败！", MapSetting::LeakageRange, MapSetting::LeakageRatio};
const SResidualRow kNeutralOnly[] = {kNeutral55};
// For the meter that chooses its channel at run time: both kinds are listed, and the mode register
// tells which one applies.
const SResidualRow kByMode[] = {kNeutral55, kLeakage54};
// The leakage meters: "%.1f" without a unit, in 1352.
const SResidualRow kLeakageOnly[] = {{Residual::Leakage, regmap::kLeakage, 1352, "漏电流(mA)", "%.1f", "漏电流",
                                      "获取漏电流失败！", MapSetting::LeakageRange, MapSetting::LeakageRatio}};

const MapExtra kEnvironmentThenResidual[] = {MapExtra::Temperature, MapExtra::Humidity, MapExtra::Residual};
const MapExtra kEnvironmentOnly[] = {MapExtra::Temperature, MapExtra::Humidity};
const MapExtra kResidualOnly[] = {MapExtra::Residual};
// Holds the same three values as kEnvironmentThenResidual in another order. The order is that of
// display and of the CSV columns, so swapping the two tables would move columns.
const MapExtra kResidualThenEnvironment[] = {MapExtra::Residual, MapExtra::Temperature, MapExtra::Humidity};

}  // namespace

// Temperature and humidity come from registers 90 and 91 after the block, hence the extra pause
// after the temperature. Code 0 reads as -40, 21845 as 120 / 3 - 40 = 0, and 65535 as 80.
const SRegisterMapModel kModel3275D{
    .title = "QMR-3275D (电量模块)", .settings = k3275DSettings, .blockCount = 52, .safeOnPage = true,
    .environment = MapEnvironment::Registers, .residuals = kNeutralOnly, .modeRegister = 0,
    .residualAfterFailedBlock = true, .temperature = {120.0, -40.0}, .pauseAfterBlockMs = 500,
    .pauseAfterTemperatureMs = 100, .pauseAfterCycleMs = 500, .extras = kEnvironmentThenResidual,
    .alarms = &kAlarmDlg3275D, .relays = &kRelayDlg3275D, .sensors = true};

// 54 registers are needed because InBlock takes temperature and humidity from 52 and 53; a count
// of 52 would end at register 51. The scale runs from -45 to 130, for example code 13107 gives 175
// / 5 - 45 = -10.
const SRegisterMapModel kModel3275NT{
    .title = "QMR-3275NT (电量模块)", .settings = k3275NTSettings, .blockCount = 54, .safeOnPage = false,
    .environment = MapEnvironment::InBlock, .residuals = {}, .modeRegister = 0, .residualAfterFailedBlock = false,
    .temperature = {175.0, -45.0}, .pauseAfterBlockMs = 500, .pauseAfterTemperatureMs = 0, .pauseAfterCycleMs = 500,
    .extras = kEnvironmentOnly, .alarms = &kAlarmDlg3275NT, .relays = &kRelayDlg3275NT, .sensors = true,
    .calibrate = true};

// Register 280 selects the residual row: 0 takes the neutral current in 1215, any other value the
// leakage current in 1216. Both kinds must therefore be present in residuals and in settings.
const SRegisterMapModel kModel3885N{
    .title = "QMR-3885N (电量模块)", .settings = k3885NSettings, .blockCount = 52, .safeOnPage = false,
    .environment = MapEnvironment::None, .residuals = kByMode, .residualGroup = "漏电流",
    .modeRegister = regmap::kResidualMode,
    .residualAfterFailedBlock = false, .temperature = {120.0, -40.0}, .pauseAfterBlockMs = 0,
    .pauseAfterTemperatureMs = 0, .pauseAfterCycleMs = 1000, .extras = kResidualOnly, .alarms = nullptr,
    .sensors = true, .harmonics = true, .unbalance = true, .settingsAsBytes = true};

// The block covers registers 0 to 53, which includes temperature and humidity, while the neutral
// current in register 55 lies beyond it and takes a read of its own.
const SRegisterMapModel kModel3885NT{
    .title = "QMR-3885NT (电量模块)", .settings = k3885NTSettings, .blockCount = 54, .safeOnPage = false,
    .environment = MapEnvironment::InBlock, .residuals = kNeutralOnly, .modeRegister = 0,
    .residualAfterFailedBlock = false, .temperature = {175.0, -45.0}, .pauseAfterBlockMs = 0,
    .pauseAfterTemperatureMs = 0, .pauseAfterCycleMs = 1000, .extras = kEnvironmentThenResidual, .alarms = nullptr,
    .sensors = true, .harmonics = true, .unbalance = true, .settingsAsBytes = true};

// The residual register is read even after a failed block, so a leakage value can appear in a
// cycle that has no phase values. Both the common and the residual settings go through the byte
// read.
const SRegisterMapModel kModel3783{
    .title = "QMR-3783(电量模块)", .settings = k3783Settings, .blockCount = 52, .safeOnPage = false,
    .environment = MapEnvironment::None, .residuals = kLeakageOnly, .residualGroup = "漏电流", .modeRegister = 0,
    .residualAfterFailedBlock = true, .temperature = {120.0, -40.0}, .pauseAfterBlockMs = 0,
    .pauseAfterTemperatureMs = 0, .pauseAfterCycleMs = 1000, .extras = kResidualOnly, .alarms = nullptr,
    .sensors = false, .settingsAsBytes = true, .residualsAsBytes = true};

// Copies kModel3783 at startup and changes the title alone, so later edits to that model carry
// over. The copied spans point to the same row tables. Startup code in another file may run before
// this copy is made.
const SRegisterMapModel kModel3783A = [] {
  SRegisterMapModel m = kModel3783;
  m.title = "QMR-3783A(电量模块)";
  return m;
}();

// Differs from the 3783 in the longer block with temperature and humidity, the PT edit, the scale
// (-40 to 120) and the order of the extra values.
const SRegisterMapModel kModel3783T{
    .title = "QMR-3783T(电量模块)", .settings = k3783TSettings, .blockCount = 54, .safeOnPage = false,
    .environment = MapEnvironment::InBlock, .residuals = kLeakageOnly, .residualGroup = "漏电流", .modeRegister = 0,
    .residualAfterFailedBlock = true, .temperature = {160.0, -40.0}, .pauseAfterBlockMs = 0,
    .pauseAfterTemperatureMs = 0, .pauseAfterCycleMs = 1000, .extras = kResidualThenEnvironment, .alarms = nullptr,
    .sensors = false, .settingsAsBytes = true, .residualsAsBytes = true};

// The models above take the address of these rows before they are defined, which works because the
// header declares them and an address does not depend on the contents.
const SAlarmDlgRow kAlarmDlg3275D{.templateId = 401, .ranges = true, .lowerFirst = false};
const SAlarmDlgRow kAlarmDlg3275NT{.templateId = 255, .ranges = false, .lowerFirst = true};
// Goes with safeOnPage: the 3275D has the safe-communication settings on the page, so its pop-up
// leaves them out, while the 3275NT has them in the pop-up only.
const SRelayDlgRow kRelayDlg3275D{.templateId = 403, .safeComm = false};
const SRelayDlgRow kRelayDlg3275NT{.templateId = 264, .safeComm = true};

}  // namespace kiv::energy_3

#include "pages/energy_1/Models.h"

namespace kiv::energy_1 {

namespace q = qmrenergy;

const SSuffixRow k3176Suffixes[3] = {
    {.suffix = 0x5420, .model = "QMR-3176T", .environment = true, .registerBlock = false, .ctRatio = false},
    {.suffix = 0x4154, .model = "QMR-3176AT", .environment = true, .registerBlock = true, .ctRatio = true},
    {.suffix = 0x4120, .model = "QMR-3176A", .environment = false, .registerBlock = true, .ctRatio = true},
};
const SSuffixRow k3176NSuffixes[2] = {
    {.suffix = 0x4E54, .model = "QMR-3176NT", .environment = true, .registerBlock = true, .ctRatio = true},
    {.suffix = 0x4E20, .model = "QMR-3176N", .environment = false, .registerBlock = true, .ctRatio = true},
};

const int k3176LibraryOrder[10] = {
    q::kCurrent,      q::kPhaseVoltage,        q::kReactivePower,          q::kActivePower, q::kApparentPower,
    q::kPowerFactor,  q::kForwardActiveEnergy, q::kForwardReactiveEnergy, q::kThirdEnergy, q::kFrequency,
};
const char* const k3176LibraryTitles[10] = {
    "电流%s", "电压%s", "无功功率%s", "有功功率%s", "视在功率%s", "功率因数%s", "正向有功电度%s", "正向无功电度%s", "总电度%s", "信号频率%s",
};
const char* const k3176NPhaseTitles[11] = {
    "电流%s", "电压%s", "线电压%s", "有功功率%s", "无功功率%s", "视在功率%s", "正向有功电度%s", "正向无功电度%s", "总电度%s", "功率因数%s", "信号频率%s",
};

const SPhaseRow k3176Rows[10] = {
    {q::kPhaseVoltage, "电压", {1400, 1402, 1404}},
    {q::kCurrent, "电流", {1401, 1403, 1405}},
    {q::kActivePower, "有功功率", {1451, 1222, 1228}},
    {q::kReactivePower, "无功功率", {1450, 1221, 1227}},
    {q::kApparentPower, "视在功率", {1452, 1223, 1229}},
    {q::kPowerFactor, "功率因数", {1453, 1224, 1230}},
    {q::kForwardActiveEnergy, "正向有功电度", {1219, 1225, 1231}},
    {q::kForwardReactiveEnergy, "正向无功电度", {1220, 1226, 1232}},
    {q::kThirdEnergy, "总电度", {1236, 1237, 1238}},
    {q::kFrequency, "频率", {1233, 1234, 1235}},
};
const SPhaseRow k3176NRows[11] = {
    {q::kPhaseVoltage, "电压", {1400, 1402, 1404}},
    {q::kLineVoltage, "线电压 Uab/Ubc/Uca", {1406, 1407, 1408}},
    {q::kCurrent, "电流", {1401, 1403, 1405}},
    {q::kActivePower, "有功功率", {1451, 1222, 1228}},
    {q::kReactivePower, "无功功率", {1450, 1221, 1227}},
    {q::kApparentPower, "视在功率", {1452, 1223, 1229}},
    {q::kPowerFactor, "功率因数", {1453, 1224, 1230}},
    {q::kForwardActiveEnergy, "有功电度", {1219, 1225, 1231}},
    {q::kForwardReactiveEnergy, "无功电度", {1220, 1226, 1232}},
    {q::kThirdEnergy, "视在电度", {1236, 1237, 1238}},
    {q::kFrequency, "频率", {1233, 1234, 1235}},
};
const SValueRow k3176NTotals[7] = {
    {q::kActivePower, "有功功率", 1240},      {q::kReactivePower, "无功功率", 1239},
    {q::kApparentPower, "视在功率", 1241},    {q::kForwardActiveEnergy, "有功电度", 1243},
    {q::kForwardReactiveEnergy, "无功电度", 1244}, {q::kThirdEnergy, "视在电度", 1246},
    {q::kPowerFactor, "功率因数", 1242},
};
const SValueRow kEnvironmentRows[2] = {
    {-1, "温度", kiv::energy::ids::kTemperature, kiv::energy::ids::kTemperatureLabel},
    {-1, "湿度", kiv::energy::ids::kHumidity, kiv::energy::ids::kHumidityLabel},
};

const SInputRow k3452Inputs[4] = {
    {"电压", 1209}, {"电流", 1210}, {"温度", 1211}, {"湿度", 1212},
};

}  // namespace kiv::energy_1

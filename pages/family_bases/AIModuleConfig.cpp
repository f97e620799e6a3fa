#include "pages/family_bases/AIModuleConfig.h"

#include "pages/base/ImportedValue.h"
#include "platform/Profile.h"

#include <QFileInfo>

#include <algorithm>
#include <cfloat>
#include <climits>

namespace {
namespace ai_module_config {

// Keys of the file.
constexpr auto kChannelCount = "AIChannelCount";
constexpr auto kAvgUpAlarmMode = "AvgUpAlarmMode";
constexpr auto kAvgDownAlarmMode = "AvgDownAlarmMode";
constexpr auto kAvgUpAlarmVal = "AvgUpAlarmVal";
constexpr auto kAvgDownAlarmVal = "AvgDownAlarmVal";
constexpr auto kChannelEnable = "ChannelEnable";
constexpr auto kSampleRange = "SampleRange";
constexpr auto kShowType = "ShowType";
constexpr auto kAvgChannelEnable = "AvgChannelEnable";
constexpr auto kUpAlarmMode = "UpAlarmMode";
constexpr auto kDownAlarmMode = "DownAlarmMode";
constexpr auto kUpAlarmVal = "UpAlarmVal";
constexpr auto kDownAlarmVal = "DownAlarmVal";
constexpr auto kUnit = "Unit";
constexpr auto kMaxValue = "MaxValue";
constexpr auto kMinValue = "MinValue";

constexpr int kShowTypeUserUnit = 2;  // display type with a unit and limits of the user's
constexpr kiv::StoredRange kEnableRange{0, 1};  // a channel off or on
constexpr kiv::StoredRange kAvgEnableRange{0, 1};  // a coil or flag: off or on
// The alarm modes and values: one register each on every module that has them.
constexpr kiv::StoredRange kAlarmRange = kiv::kOneRegister;
// The range code as the file's "%d" writes it; a module's narrower register is checked by its
// write, which refuses a value past it as a whole.
constexpr kiv::StoredRange kField32{INT32_MIN, INT32_MAX};
constexpr int kMaxUnitChars = 259;
const QString kModuleWideSection;     // the section with the empty name

QString channelSection(int i) { return QStringLiteral("AI%1").arg(i); }
QString key(const char* k) { return QString::fromLatin1(k); }

}  // namespace ai_module_config
}  // namespace

int WriteAIModuleConfigIni(const QString& path, const SAIModuleConfig& cfg)
{
    using namespace ai_module_config;
    if (cfg.strModel.isEmpty())
        return 0;
    kiv::Profile ini(path);
    const int count = std::clamp(cfg.nChannelCount, 0, kAIConfigMaxChannels);
    bool ok = ini.writeInt(cfg.strModel, key(kChannelCount), count);
    const bool avgAlarms = cfg.alarmKeys && cfg.averageKeys;
    ok = ok && (!avgAlarms || ini.writeInt(kModuleWideSection, key(kAvgUpAlarmMode), cfg.nAvgUpAlarmMode));
    ok = ok && (!avgAlarms || ini.writeInt(kModuleWideSection, key(kAvgDownAlarmMode), cfg.nAvgDownAlarmMode));
    ok = ok && (!avgAlarms || ini.writeInt(kModuleWideSection, key(kAvgUpAlarmVal), cfg.nAvgUpAlarmVal));
    ok = ok && (!avgAlarms || ini.writeInt(kModuleWideSection, key(kAvgDownAlarmVal), cfg.nAvgDownAlarmVal));
    for (int i = 0; ok && i < count; ++i) {
        const QString s = channelSection(i);
        const bool user = cfg.nShowType[i] == kShowTypeUserUnit;
        const bool alarms = cfg.alarmKeys;
        ok = ini.writeInt(s, key(kChannelEnable), cfg.byEnable[i]) &&
             ini.writeInt(s, key(kSampleRange), cfg.nRange[i]) &&
             ini.writeInt(s, key(kShowType), cfg.nShowType[i]) &&
             (!cfg.averageKeys || ini.writeInt(s, key(kAvgChannelEnable), cfg.nAvgEnable[i])) &&
             (!alarms || ini.writeInt(s, key(kUpAlarmMode), cfg.nUpAlarmMode[i])) &&
             (!alarms || ini.writeInt(s, key(kDownAlarmMode), cfg.nDownAlarmMode[i])) &&
             (!alarms || ini.writeInt(s, key(kUpAlarmVal), cfg.nUpAlarmVal[i])) &&
             (!alarms || ini.writeInt(s, key(kDownAlarmVal), cfg.nDownAlarmVal[i])) &&
             ini.writeString(s, key(kUnit), user ? cfg.strUnit[i] : QString()) &&
             ini.writeString(s, key(kMaxValue), user ? QString::number(double(cfg.fMax[i]), 'f', 3) : QString()) &&
             ini.writeString(s, key(kMinValue), user ? QString::number(double(cfg.fMin[i]), 'f', 3) : QString());
    }
    return ok ? 1 : 0;
}

int ReadAIModuleConfigIni(const QString& path, SAIModuleConfig& cfg, kiv::ImportRefusals* refused,
                          const SAIModuleConfig* before, const SAIConfigCodes& codes)
{
    using namespace ai_module_config;
    if (!QFileInfo(path).isFile())
        return 0;
    const kiv::Profile ini(path);
    kiv::ImportRefusals dropped;
    kiv::ImportRefusals& named = refused ? *refused : dropped;
    const std::optional<int64_t> count =
        kiv::ImportedInteger(ini, cfg.strModel, key(kChannelCount), {0, INT32_MAX}, named);
    // More channels than the page (or the record) has: named, and the channels both have are read.
    const int most = std::min(codes.channels, kAIConfigMaxChannels);
    if (count.value_or(0) > most)
        named.Add(cfg.strModel, key(kChannelCount), ini.getString(cfg.strModel, key(kChannelCount)));
    cfg.nChannelCount = int32_t(std::min<int64_t>(count.value_or(0), most));
    if (cfg.nChannelCount == 0)
        return 0;

    // A refused value keeps what the record held.
    const SAIModuleConfig held = before ? *before : cfg;
    const auto integer = [&](const QString& section, const char* k, kiv::StoredRange range, int64_t missing,
                             int64_t kept) {
        return int32_t(kiv::ImportedInteger(ini, section, key(k), range, named, missing).value_or(kept));
    };
    const kiv::StoredRange modes = codes.alarmModes > 0 ? kiv::StoredRange{0, codes.alarmModes - 1} : kAlarmRange;
    // A range code of 32 bits that the page's table has no row for is named as well.
    const auto rangeCode = [&](const QString& section, int32_t kept) {
        // A file without the key leaves the channel's code as held.
        const std::optional<int64_t> code =
            kiv::ImportedInteger(ini, section, key(kSampleRange), kField32, named, std::nullopt);
        if (!code) return kept;
        if (!codes.rangeTaken || codes.rangeTaken(int32_t(*code))) return int32_t(*code);
        named.Add(section, key(kSampleRange), ini.getString(section, key(kSampleRange)));
        return kept;
    };
    cfg.nAvgUpAlarmMode = integer(kModuleWideSection, kAvgUpAlarmMode, modes, 0, held.nAvgUpAlarmMode);
    cfg.nAvgDownAlarmMode = integer(kModuleWideSection, kAvgDownAlarmMode, modes, 0, held.nAvgDownAlarmMode);
    cfg.nAvgUpAlarmVal = integer(kModuleWideSection, kAvgUpAlarmVal, kAlarmRange, 0, held.nAvgUpAlarmVal);
    cfg.nAvgDownAlarmVal = integer(kModuleWideSection, kAvgDownAlarmVal, kAlarmRange, 0, held.nAvgDownAlarmVal);

    for (int i = 0; i < cfg.nChannelCount; ++i) {
        const QString s = channelSection(i);
        cfg.byEnable[i] = uint8_t(integer(s, kChannelEnable, kEnableRange, 1, held.byEnable[i]));
        cfg.nRange[i] = rangeCode(s, held.nRange[i]);
        cfg.nAvgEnable[i] = integer(s, kAvgChannelEnable, kAvgEnableRange, 0, held.nAvgEnable[i]);
        cfg.nUpAlarmMode[i] = integer(s, kUpAlarmMode, modes, 0, held.nUpAlarmMode[i]);
        cfg.nDownAlarmMode[i] = integer(s, kDownAlarmMode, modes, 0, held.nDownAlarmMode[i]);
        cfg.nUpAlarmVal[i] = integer(s, kUpAlarmVal, kAlarmRange, 0, held.nUpAlarmVal[i]);
        cfg.nDownAlarmVal[i] = integer(s, kDownAlarmVal, kAlarmRange, 0, held.nDownAlarmVal[i]);
        const std::optional<int64_t> type =
            kiv::ImportedInteger(ini, s, key(kShowType), {0, kShowTypeUserUnit}, named);
        if (!type) {  // the channel keeps its display type with its unit and limits
            cfg.nShowType[i] = held.nShowType[i];
            cfg.strUnit[i] = held.strUnit[i];
            cfg.fMax[i] = held.fMax[i];
            cfg.fMin[i] = held.fMin[i];
            continue;
        }
        cfg.nShowType[i] = int32_t(*type);
        cfg.strUnit[i].clear();
        cfg.fMax[i] = cfg.fMin[i] = 0;
        if (cfg.nShowType[i] != kShowTypeUserUnit)
            continue;  // unit empty, limits 0, whatever the file holds
        cfg.strUnit[i] = ini.getString(s, key(kUnit)).left(kMaxUnitChars);
        cfg.fMax[i] = float(kiv::ImportedNumber(ini, s, key(kMaxValue), -FLT_MAX, FLT_MAX, named).value_or(held.fMax[i]));
        cfg.fMin[i] = float(kiv::ImportedNumber(ini, s, key(kMinValue), -FLT_MAX, FLT_MAX, named).value_or(held.fMin[i]));
    }
    return 1;
}

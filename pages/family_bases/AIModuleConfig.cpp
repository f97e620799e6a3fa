#include "pages/family_bases/AIModuleConfig.h"

#include "platform/CrtNumbers.h"
#include "platform/Profile.h"

#include <QFileInfo>

#include <algorithm>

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
    ok = ok && ini.writeInt(kModuleWideSection, key(kAvgUpAlarmMode), cfg.nAvgUpAlarmMode);
    ok = ok && ini.writeInt(kModuleWideSection, key(kAvgDownAlarmMode), cfg.nAvgDownAlarmMode);
    ok = ok && ini.writeInt(kModuleWideSection, key(kAvgUpAlarmVal), cfg.nAvgUpAlarmVal);
    ok = ok && ini.writeInt(kModuleWideSection, key(kAvgDownAlarmVal), cfg.nAvgDownAlarmVal);
    for (int i = 0; ok && i < count; ++i) {
        const QString s = channelSection(i);
        const bool user = cfg.nShowType[i] == kShowTypeUserUnit;
        ok = ini.writeInt(s, key(kChannelEnable), cfg.byEnable[i]) &&
             ini.writeInt(s, key(kSampleRange), cfg.nRange[i]) &&
             ini.writeInt(s, key(kShowType), cfg.nShowType[i]) &&
             ini.writeInt(s, key(kAvgChannelEnable), cfg.nAvgEnable[i]) &&
             ini.writeInt(s, key(kUpAlarmMode), cfg.nUpAlarmMode[i]) &&
             ini.writeInt(s, key(kDownAlarmMode), cfg.nDownAlarmMode[i]) &&
             ini.writeInt(s, key(kUpAlarmVal), cfg.nUpAlarmVal[i]) &&
             ini.writeInt(s, key(kDownAlarmVal), cfg.nDownAlarmVal[i]) &&
             ini.writeString(s, key(kUnit), user ? cfg.strUnit[i] : QString()) &&
             ini.writeString(s, key(kMaxValue), user ? QString::number(double(cfg.fMax[i]), 'f', 3) : QString()) &&
             ini.writeString(s, key(kMinValue), user ? QString::number(double(cfg.fMin[i]), 'f', 3) : QString());
    }
    return ok ? 1 : 0;
}

int ReadAIModuleConfigIni(const QString& path, SAIModuleConfig& cfg)
{
    using namespace ai_module_config;
    if (!QFileInfo(path).isFile())
        return 0;
    const kiv::Profile ini(path);
    cfg.nChannelCount = std::clamp(ini.getInt(cfg.strModel, key(kChannelCount), 0), 0, kAIConfigMaxChannels);
    if (cfg.nChannelCount == 0)
        return 0;

    const int count = cfg.nChannelCount;
    for (int i = 0; i < count; ++i) {
        cfg.byEnable[i] = 1;
        cfg.nRange[i] = cfg.nShowType[i] = cfg.nAvgEnable[i] = 0;
        cfg.nUpAlarmMode[i] = cfg.nDownAlarmMode[i] = cfg.nUpAlarmVal[i] = cfg.nDownAlarmVal[i] = 0;
        cfg.fMax[i] = cfg.fMin[i] = 0;
        cfg.strUnit[i].clear();
    }
    cfg.nAvgUpAlarmMode = ini.getInt(kModuleWideSection, key(kAvgUpAlarmMode), 0);
    cfg.nAvgDownAlarmMode = ini.getInt(kModuleWideSection, key(kAvgDownAlarmMode), 0);
    cfg.nAvgUpAlarmVal = ini.getInt(kModuleWideSection, key(kAvgUpAlarmVal), 0);
    cfg.nAvgDownAlarmVal = ini.getInt(kModuleWideSection, key(kAvgDownAlarmVal), 0);

    for (int i = 0; i < count; ++i) {
        const QString s = channelSection(i);
        cfg.byEnable[i] = uint8_t(ini.getInt(s, key(kChannelEnable), 1));
        cfg.nRange[i] = ini.getInt(s, key(kSampleRange), 0);
        cfg.nShowType[i] = ini.getInt(s, key(kShowType), 0);
        cfg.nAvgEnable[i] = ini.getInt(s, key(kAvgChannelEnable), 0);
        cfg.nUpAlarmMode[i] = ini.getInt(s, key(kUpAlarmMode), 0);
        cfg.nDownAlarmMode[i] = ini.getInt(s, key(kDownAlarmMode), 0);
        cfg.nUpAlarmVal[i] = ini.getInt(s, key(kUpAlarmVal), 0);
        cfg.nDownAlarmVal[i] = ini.getInt(s, key(kDownAlarmVal), 0);
        if (cfg.nShowType[i] != kShowTypeUserUnit)
            continue;  // unit empty, limits 0, whatever the file holds
        cfg.strUnit[i] = ini.getString(s, key(kUnit)).left(kMaxUnitChars);
        const QString max = ini.getString(s, key(kMaxValue));
        const QString min = ini.getString(s, key(kMinValue));
        if (!max.isEmpty())
            cfg.fMax[i] = float(kiv::crt::atof(max));
        if (!min.isEmpty())
            cfg.fMin[i] = float(kiv::crt::atof(min));
    }
    return 1;
}

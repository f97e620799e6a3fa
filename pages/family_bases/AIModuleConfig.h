#pragma once
// An analog input module's channel configuration as exported to and imported from INI files.
#include <QString>

#include <cstdint>
#include <functional>

namespace kiv {
class ImportRefusals;
}

constexpr int kAIConfigMaxChannels = 16;

struct SAIModuleConfig {
    QString strModel;                         // model text; also the name of the file's first section
    int32_t nChannelCount = 0;                // at most kAIConfigMaxChannels
    uint8_t byEnable[kAIConfigMaxChannels] = {};      // 1 = enabled
    int32_t nRange[kAIConfigMaxChannels] = {};        // range code
    int32_t nShowType[kAIConfigMaxChannels] = {};     // 2 = user unit with the limits below
    QString strUnit[kAIConfigMaxChannels];            // display type 2 only
    float fMax[kAIConfigMaxChannels] = {};            // value at the top of the range (type 2)
    float fMin[kAIConfigMaxChannels] = {};            // value at the bottom of the range (type 2)
    int32_t nAvgEnable[kAIConfigMaxChannels] = {};    // takes part in the module's average
    int32_t nUpAlarmMode[kAIConfigMaxChannels] = {};
    int32_t nDownAlarmMode[kAIConfigMaxChannels] = {};
    int32_t nAvgUpAlarmMode = 0;
    int32_t nAvgDownAlarmMode = 0;
    int32_t nUpAlarmVal[kAIConfigMaxChannels] = {};
    int32_t nDownAlarmVal[kAIConfigMaxChannels] = {};
    int32_t nAvgUpAlarmVal = 0;
    int32_t nAvgDownAlarmVal = 0;
    // The file carries only what the module gave: the alarm keys of a module that raises alarms,
    // the average's of one that averages (a page without them writes neither).
    bool alarmKeys = true;
    bool averageKeys = true;
};

// One channel as a page holds it, for FillChannelConfig.
struct SConfigChannel {
  int32_t enable, range, showType;
  QString unit;
  float max, min;
};
constexpr int32_t kConfigUserUnit = 2;  // the display type whose unit and limits are kept

// The model, the channel count and each channel's enable, range and display type, with the unit
// and limits of a user display type; channel(i) gives channel i.
template <class Channel>
void FillChannelConfig(SAIModuleConfig& cfg, const QString& model, int channels, Channel channel) {
  cfg.strModel = model;
  cfg.nChannelCount = channels;
  for (int ch = 0; ch < channels && ch < kAIConfigMaxChannels; ++ch) {
    const SConfigChannel c = channel(size_t(ch));
    cfg.byEnable[ch] = uint8_t(c.enable);
    cfg.nRange[ch] = c.range;
    cfg.nShowType[ch] = c.showType;
    if (c.showType != kConfigUserUnit) continue;
    cfg.strUnit[ch] = c.unit;
    cfg.fMax[ch] = c.max;
    cfg.fMin[ch] = c.min;
  }
}

// The codes the importing page's module takes: a key past them is refused and named like a value
// past its field.
struct SAIConfigCodes {
    int channels = kAIConfigMaxChannels;         // a larger AIChannelCount is named and reads as this
    std::function<bool(int32_t)> rangeTaken;     // SampleRange codes of the page's table (null: any)
    int alarmModes = 0;                          // alarm modes 0..alarmModes-1 (0: one register)
};

// 1 when written; 0 when the model name is empty (nothing written) or the file cannot be written.
// Existing keys are overwritten, other sections and keys of the file stay.
int WriteAIModuleConfigIni(const QString& path, const SAIModuleConfig& cfg);
// Fills cfg from the section named cfg.strModel. 1 when read; 0 when the file does not exist
// (cfg unchanged) or its channel count is 0 (only the count is set, to 0). A file with more
// channels than the record holds is read for its first kAIConfigMaxChannels. A value that is no
// number or lies past its field (an enable 0..1, display types 0..2, an average enable 0..1, an
// alarm mode or value past one register 0..65535, a range code past 32 bits, a float) or past the
// codes of `codes` leaves the field as `held` has it (cfg as it came in when null) and is named in
// `refused`; a refused display type keeps the channel's unit and limits too, a refused channel
// count reads as 0, one above the page's channels (or the record's) is named and read as theirs.
int ReadAIModuleConfigIni(const QString& path, SAIModuleConfig& cfg, kiv::ImportRefusals* refused = nullptr,
                          const SAIModuleConfig* held = nullptr, const SAIConfigCodes& codes = {});

class CBaseDlgClass;
// A page's "导出配置" and "导入配置": the file the user picks in the dialog proposing "<model>.ini".
// Export: the chosen path with the older file removed (no key of it stays); empty when cancelled.
QString ChooseAIConfigFileToExport(CBaseDlgClass& page, const QString& model);
// Import: cfg (model set) read from the chosen file; false when cancelled or when the file cannot be
// read, which the page logs as "导入配置文件失败". What the file holds that the check refuses keeps
// what `held` has (the page's own settings, FillConfig), one box names every such key and
// `refusalRow` gets the log row that names them (empty when none was refused): the page logs it
// and tells no import as done.
bool ImportAIModuleConfig(CBaseDlgClass& page, const QString& model, SAIModuleConfig& cfg,
                          const SAIModuleConfig& held, const SAIConfigCodes& codes, QString& refusalRow);

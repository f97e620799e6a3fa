// The eight-channel pages' configuration file: export and import.
#include "pages/family_bases/CEightChannelAIPage.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/family_bases/AIModuleConfig.h"
#include "pages/base/ContinueAfter.h"
#include "platform/Dialogs.h"

#include <algorithm>

namespace {
namespace eight_channel_config {
using namespace kiv::eight_channel;

// The codes of channels 0..count-1 as one block: not read while any of them is not.
kiv::ReadValue<Channels<int32_t>> Block(const Channels<kiv::ReadValue<int32_t>>& ranges, int count) {
  Channels<int32_t> codes{};
  for (int ch = 0; ch < count; ++ch) {
    if (!ranges[size_t(ch)]) return {};
    codes[size_t(ch)] = ranges[size_t(ch)].Value();
  }
  return kiv::ReadOf(codes);
}
}  // namespace eight_channel_config
}  // namespace

void CEightChannelAIPage::FillConfig(SAIModuleConfig& cfg) const {
  FillChannelConfig(cfg, m_strModel, ChannelCount(), [this](size_t i) {
    return SConfigChannel{Enabled(int(i)), m_Ranges[i].ValueOr(0), m_nShowType[i], m_strUnit[i], m_fMax[i], m_fMin[i]};
  });
  cfg.alarmKeys = cfg.averageKeys = false;  // these modules neither raise alarms nor average
}

void CEightChannelAIPage::OnBnClickedExportConfig() {
  using namespace eight_channel_config;
  const QString path = ChooseAIConfigFileToExport(*this, m_strModel);
  if (path.isEmpty()) return;
  // The file holds the module's settings: one the module did not give is not written as if it had.
  if (!m_Enables || !Block(m_Ranges, ChannelCount())) {
    Log(QStringLiteral("导出配置文件失败"));
    return;
  }
  SAIModuleConfig cfg;
  FillConfig(cfg);
  Log(WriteAIModuleConfigIni(path, cfg) ? QString::fromUtf8(m_Model.exportDone) : QStringLiteral("导出配置文件失败"));
}

// The import's writes: the seven-channel RTD rows always use the enable-status and input-range calls.
bool CEightChannelAIPage::ImportEnables(const uint8_t* enables) {
  using namespace eight_channel_config;
  if (m_Model.registers) return WriteEnables(enables, 0, ChannelCount() - 1);
  if (m_Model.importCalls == ChannelCalls::InputRange)
    return QMR8642K_SetChanEnableSts(Handle(), m_nAddress, enables, ChannelCount()) != 0;
  if (m_Model.importCalls == ChannelCalls::AIRanges || m_Model.importCalls == ChannelCalls::AMMRanges)
    return WriteEnables(enables, 0, ChannelCount() - 1);
  return QMR8642K_SetDeviceADEanble(Handle(), m_nAddress, enables, 0, ChannelCount() - 1) != 0;
}

bool CEightChannelAIPage::ImportRanges(const int32_t* codes) {
  using namespace eight_channel_config;
  if (m_Model.importCalls == ChannelCalls::InputRange)
    return QMR8642K_SetInputRange_Multi(Handle(), m_nAddress, codes, 0, ChannelCount() - 1) != 0;
  return WriteRanges(codes);
}

void CEightChannelAIPage::OnBnClickedImportConfig() {
  using namespace eight_channel_config;
  if (m_bImporting) return;  // the previous import is in its pause
  SAIModuleConfig held, cfg;
  FillConfig(held);  // what the file holds that the check refuses stays as the page holds it
  SAIConfigCodes codes{.channels = ChannelCount(), .rangeTaken = nullptr, .alarmModes = 0};
  if (!m_Model.ranges.empty())
    codes.rangeTaken = [this](int32_t code) { return RangeNameIndex(m_Model.ranges, code) >= 0; };
  QString keysRefused;
  if (!ImportAIModuleConfig(*this, m_strModel, cfg, held, codes, keysRefused)) return;
  // A file of fewer channels sets the channels it and the page both have.
  const int count = std::min(cfg.nChannelCount, ChannelCount());
  // The channels the file does not give keep the module's enables: read them first if they were not.
  if (count < ChannelCount() && m_Model.importWrites) ReadEnablesBeforeWrite();
  const auto withFile = [&cfg, count](Channels<uint8_t> e) {
    for (int ch = 0; ch < count; ++ch) e[size_t(ch)] = cfg.byEnable[ch] ? 1 : 0;
    return e;
  };
  // Every channel's enable, from the file or as the module gave it: not known, nothing is written.
  const kiv::ReadValue<Channels<uint8_t>> enables =
      count >= ChannelCount() ? kiv::ReadOf(withFile(Channels<uint8_t>{})) : m_Enables.Map(withFile);
  Channels<kiv::ReadValue<int32_t>> ranges = m_Ranges;  // a code the module gave or the file gives
  for (int ch = 0; ch < count; ++ch)
    if (cfg.nRange[ch] != held.nRange[ch]) ranges[size_t(ch)] = kiv::ReadOf(cfg.nRange[ch]);
  // A model whose import sets the page only: the module keeps its settings.
  const bool taken = enables && (!m_Model.importWrites || ImportEnables(enables.Value().data()));
  QStringList refused;  // rows already boxed: the file's refused keys, then a refused enable write
  if (!keysRefused.isEmpty()) refused << keysRefused;
  // A refused write leaves the enables the page had (also the page's own), with its row.
  if (taken) m_Enables = enables;
  else {
    refused << QStringLiteral("导入AI使能参数失败");
    kiv::messageBox(this, refused.back(), QStringLiteral("Kiv"));  // at once; the range write follows
  }
  if (m_Model.importPauseMs <= 0) {
    FinishImport(cfg, count, ranges, refused);
    return;
  }
  // The module takes a moment between the writes; the window stays responsive meanwhile.
  m_bImporting = true;
  kiv::ContinueAfter(this, m_Model.importPauseMs, [this, cfg, count, ranges, refused] {
    m_bImporting = false;
    FinishImport(cfg, count, ranges, refused);
  });
}

void CEightChannelAIPage::FinishImport(const SAIModuleConfig& cfg, int count,
                                       const Channels<kiv::ReadValue<int32_t>>& ranges, QStringList refused) {
  using namespace eight_channel_config;
  const bool moduleOwned = m_Model.enableOwner == EnableOwner::Module;
  const qsizetype boxed = refused.size();  // the enable write's refusal had its box when it came
  const Channels<kiv::ReadValue<int32_t>> before = m_Ranges;
  // A block write would carry the code of a channel neither read nor in the file: it is not sent.
  const kiv::ReadValue<Channels<int32_t>> codes = Block(ranges, ChannelCount());
  if (m_Model.importWrites && m_Model.importCalls == ChannelCalls::AMMRanges) {
    ImportRangesByChannel(ranges, refused);
  } else if (!m_Model.importWrites || (codes && ImportRanges(codes.Value().data()))) {
    m_Ranges = ranges;
  } else {
    refused << QStringLiteral("导入AI量程参数失败");
  }
  for (int ch = 0; ch < ChannelCount(); ++ch)
    if (m_Ranges[size_t(ch)] != before[size_t(ch)]) ForgetValue(ch);
  for (qsizetype r = boxed; r < refused.size(); ++r) kiv::messageBox(this, refused[r], QStringLiteral("Kiv"));
  // A channel past the file's count has no display format in it: it goes back to its range's.
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    const size_t i = size_t(ch);
    m_nShowType[i] = ch < count ? cfg.nShowType[ch] : kShowEngineering;
    if (m_nShowType[i] == kShowCustom) {
      m_strUnit[i] = cfg.strUnit[ch];
      m_fMax[i] = cfg.fMax[ch];
      m_fMin[i] = cfg.fMin[ch];
    } else {
      SetRangeLimits(ch);
    }
  }
  if (moduleOwned) {
    OnPageParamsRead();
  } else {
    for (int ch = 0; ch < ChannelCount(); ++ch) {
      ShowEnable(ch);
      ShowRangeBox(ch);
      ShowUnit(ch);
    }
    SyncEnableAll();
    UpdateWaveAxis(true);
  }
  RefreshRunHeader();
  // A refused write has its box and its log row; the import is not told as done.
  if (!refused.isEmpty()) {
    for (const QString& text : refused) Log(text);
    return;
  }
  Log(QString::fromUtf8(m_Model.importDone));
}

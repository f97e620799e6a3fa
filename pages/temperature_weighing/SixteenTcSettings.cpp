// The sixteen-channel thermocouple pages' settings: channel enables and their copy buttons, the
// range, the conversion mode, the ADC rate, the burn-out option, the safe communication time, the
// display formats and the channel configuration as an INI file. Each write is one holding
// register; the page's state follows only a write the module accepted.
#include "pages/temperature_weighing/CSixteenTcPage.h"

#include "core/DataUnit.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDialogSelfUnit.h"
#include "pages/base/AIModuleConfig.h"
#include "pages/base/AnalogRange.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QFile>

using namespace kiv::temperature_weighing;

namespace {

kiv::FileDialogOptions ConfigFileOptions(const QString& model) {
  return {.title = QString(), .defaultExt = QStringLiteral("ini"), .fileName = model + QStringLiteral(".ini"),
          .filter = QStringLiteral("config(*.ini)|*.ini")};
}

bool Checked(QWidget* page, int id) { return kiv::isChecked(page, id) == kiv::BST_CHECKED; }

}  // namespace

bool CSixteenTcPage::WriteRegister(int32_t reg, uint16_t value) {
  return QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, reg, 1, &value) != 0;
}

// ---- channel enables ----

uint16_t CSixteenTcPage::EnableMask(const Tc16<uint16_t>& enables) const {
  uint16_t mask = 0;
  for (int ch = 0; ch < kChannels; ++ch)
    if (enables[size_t(ch)]) mask |= uint16_t(1u << ch);
  return mask;
}

bool CSixteenTcPage::WriteEnableMask(uint16_t mask) {
  return QMR8642K_WriteSingleReg(Handle(), m_nAddress, tc16::kEnableReg, mask) != 0;
}

void CSixteenTcPage::ShowEnables() {
  for (int ch = 0; ch < kChannels; ++ch)
    kiv::setCheck(this, tc16::kChecks[ch], m_wEnable[size_t(ch)] ? kiv::BST_CHECKED : kiv::BST_UNCHECKED);
}

// A refused write puts the boxes back to the enables the module keeps.
void CSixteenTcPage::OnBnClickedChannelEnable(int nChannel) {
  if (m_Model.enableWrite == EnableWrite::ClickedBox) {
    Tc16<uint16_t> enables = m_wEnable;
    enables[size_t(nChannel)] = Checked(this, tc16::kChecks[nChannel]) ? 1 : 0;
    if (!WriteEnableMask(EnableMask(enables))) {
      Log(QStringLiteral("设置AI使能状态失败!"));
      ShowEnables();
      return;
    }
    m_wEnable = enables;
    kiv::postMessage(this, WM_FORMAT_CHANGED, 0, nChannel);
    return;
  }
  Tc16<uint16_t> boxes{};
  for (int ch = 0; ch < kChannels; ++ch) boxes[size_t(ch)] = Checked(this, tc16::kChecks[ch]) ? 1 : 0;
  if (!WriteEnableMask(EnableMask(boxes))) {
    Log(QStringLiteral("设置AI使能状态失败!"));
    ShowEnables();
    return;
  }
  m_wEnable = boxes;
  for (int ch = kChannels - 1; ch >= 0; --ch) kiv::postMessage(this, WM_FORMAT_CHANGED, 0, ch);
}

void CSixteenTcPage::OnBnClickedCopyEnableAll() {
  const uint16_t on = Checked(this, tc16::kChecks[0]) ? 1 : 0;
  if (!WriteEnableMask(on ? 0xFFFF : 0)) {
    Log(QStringLiteral("设置通道AI使能状态失败!"));
    return;
  }
  m_wEnable.fill(on);
  ShowEnables();
  kiv::postMessage(this, WM_FORMAT_CHANGED, 0, kChannels);
}

void CSixteenTcPage::OnBnClickedCopyEnableHigh() {
  constexpr int kHigh = kChannels / 2;
  const uint16_t on = Checked(this, tc16::kChecks[kHigh]) ? 1 : 0;
  const uint16_t mask = uint16_t((EnableMask(m_wEnable) & 0x00FF) | (on ? 0xFF00 : 0));
  if (!WriteEnableMask(mask)) {
    Log(QStringLiteral("设置通道AI使能状态失败!"));
    return;
  }
  std::fill(m_wEnable.begin() + kHigh, m_wEnable.end(), on);
  ShowEnables();
  kiv::postMessage(this, WM_FORMAT_CHANGED, 0, kChannels);
}

// ---- range, conversion mode, ADC rate, burn-out option ----

void CSixteenTcPage::OnCbnSelchangeRange() {
  QComboBox* combo = kiv::comboItem(this, tc16::kRange);
  const int noted = std::max(0, Tc16RangeIndex(m_Model.ranges, m_nRange));
  const int sel = kiv::comboSelection(combo);
  if (sel < 0 || size_t(sel) >= m_Model.ranges.size()) return;
  const int32_t code = m_Model.ranges[size_t(sel)].code;
  if (!WriteRegister(tc16::kRangeReg, uint16_t(code))) {
    kiv::setComboSelection(combo, noted);
    Log(QStringLiteral("修改量程失败"));
    return;
  }
  m_nRange = code;
  kiv::postMessage(this, WM_FORMAT_CHANGED, 0, kChannels);
}

void CSixteenTcPage::OnCbnSelchangeConvertMode() {
  QComboBox* combo = kiv::comboItem(this, tc16::kConvertMode);
  const int sel = kiv::comboSelection(combo);
  if (sel < 0 || !WriteRegister(tc16::kConvertReg, uint16_t(sel))) {
    kiv::setComboSelection(combo, m_nConvertMode);
    Log(QStringLiteral("设置数据转换方式失败"));
    return;
  }
  m_nConvertMode = sel;
  UpdateWaveRange(false);  // the raw axis of direct mode is in tenths
}

void CSixteenTcPage::OnCbnSelchangeAdcRate() {
  QComboBox* combo = kiv::comboItem(this, tc16::kAdcRate);
  const int sel = kiv::comboSelection(combo);
  if (sel < 0 || !WriteRegister(tc16::kAdcRateReg, uint16_t(sel))) {
    kiv::setComboSelection(combo, m_wAdcRate);
    Log(QStringLiteral("修改ADC采集速率失败"));
    return;
  }
  m_wAdcRate = uint16_t(sel);
}

// Read by the acquisition at its next sample; nothing is written.
void CSixteenTcPage::OnBnClickedReadBurnout() { m_bReadBurnout = Checked(this, tc16::kReadBurnout) ? 1 : 0; }

// ---- safe communication time ----

// A text that is no number, or past the register, is refused with its range and writes nothing;
// a refused write shows the time the page keeps again.
void CSixteenTcPage::OnBnClickedSetSafeTime() {
  const kiv::SafeTimeWrite w = kiv::SetSafeTime(this, Handle(), m_nAddress, tc16::kSafeTimeRow,
                                                [this](const QString& text) { Log(text); });
  if (w.outcome == kiv::SafeTimeWrite::Written) m_nSafeTime = w.value;
  else if (w.outcome == kiv::SafeTimeWrite::Failed) kiv::ShowSafeTime(this, tc16::kSafeTimeRow, m_nSafeTime);
}

// ---- display formats ----

void CSixteenTcPage::OnBnClickedDataFormat() { ::OnBnClickedDataFormat(this, kChannels, m_strModel); }

void CSixteenTcPage::ShowUnit(int nChannel) {
  kiv::setItemText(this, tc16::kFirstUnit + nChannel, m_strUnit[size_t(nChannel)]);
}

LRESULT CSixteenTcPage::OnFormatChanged(const SChannelFormat* format, int nChannel) {
  const int target = format ? format->nChannel : nChannel;
  for (int ch = 0; ch < kChannels; ++ch) {
    if (target != ch && target != kChannels) continue;
    const size_t i = size_t(ch);
    if (format) {
      m_nShowType[i] = format->nFormat;
      if (format->nFormat == tc16::kShowRaw) m_strUnit[i].clear();
      else RefreshRangeLimits(ch);
    } else if (!m_wEnable[i]) {
      m_strUnit[i].clear();
    } else if (m_nShowType[i] != tc16::kShowCustom) {
      RefreshRangeLimits(ch);
    }
    ShowUnit(ch);
  }
  UpdateWaveRange(true);
  return 1;
}

void CSixteenTcPage::OnBnClickedRestoreDisplay() {
  for (int ch = 0; ch < kChannels; ++ch) {
    m_nShowType[size_t(ch)] = tc16::kShowEngineering;
    RefreshRangeLimits(ch);
    ShowUnit(ch);
  }
  UpdateWaveRange(false);
}

// ---- configuration file ----

void CSixteenTcPage::FillConfig(SAIModuleConfig& cfg) const {
  cfg.strModel = m_strModel;
  cfg.nChannelCount = kChannels;
  for (size_t i = 0; i < size_t(kChannels); ++i) {
    cfg.byEnable[i] = uint8_t(m_wEnable[i]);
    cfg.nRange[i] = m_nRange;
    cfg.nShowType[i] = m_nShowType[i];
    if (m_nShowType[i] != tc16::kShowCustom) continue;
    cfg.strUnit[i] = m_strUnit[i];
    cfg.fMax[i] = m_fRangeMax;
    cfg.fMin[i] = m_fRangeMin;
  }
}

void CSixteenTcPage::OnBnClickedExportConfig() {
  const QString path = kiv::saveFileName(this, ConfigFileOptions(m_strModel));
  if (path.isEmpty()) return;
  QFile::remove(path);
  SAIModuleConfig cfg;
  FillConfig(cfg);
  Log(WriteAIModuleConfigIni(path, cfg) ? QStringLiteral("导出配置文件成功") : QStringLiteral("导出配置文件失败"));
}

// The page takes the file's enables, display types and channel 15's range; nothing is written to
// the module. A channel 15 range that is not one of this model's keeps the page's range.
void CSixteenTcPage::OnBnClickedImportConfig() {
  const QString path = kiv::openFileName(this, ConfigFileOptions(m_strModel));
  if (path.isEmpty()) return;
  SAIModuleConfig cfg;
  cfg.strModel = m_strModel;
  if (!ReadAIModuleConfigIni(path, cfg)) {
    Log(QStringLiteral("导入配置文件失败"));
    return;
  }
  for (size_t i = 0; i < size_t(kChannels); ++i) {
    m_wEnable[i] = cfg.byEnable[i] ? 1 : 0;
    m_nShowType[i] = cfg.nShowType[i];
    if (m_nShowType[i] == tc16::kShowCustom) {
      m_strUnit[i] = cfg.strUnit[i];
      m_fRangeMax = cfg.fMax[i];
      m_fRangeMin = cfg.fMin[i];
    } else {
      GetRangeLimits(uint32_t(cfg.nRange[i]), m_fRangeMin, m_fRangeMax, m_strUnit[i]);
    }
  }
  const size_t last = size_t(kChannels - 1);
  if (Tc16RangeIndex(m_Model.ranges, cfg.nRange[last]) >= 0) {
    m_nRange = cfg.nRange[last];
  } else if (m_nShowType[last] != tc16::kShowCustom) {
    QString unit;
    GetRangeLimits(uint32_t(m_nRange), m_fRangeMin, m_fRangeMax, unit);
  }
  kiv::postMessage(this, WM_PAGE_PARAMS_READ);
  Log(QStringLiteral("导入配置文件成功"));
}

// The thermocouple input pages' settings: channel enables and their copy buttons, the
// range, the conversion mode, the ADC rate, the burn-out option, the safe communication time, the
// display formats and the channel configuration as an INI file. Each write is one holding
// register; the page's state follows only a write the module accepted.
#include "dialogs/analog/CTcInputPage.h"

#include "core/DataUnit.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDialogSelfUnit.h"
#include "pages/family_bases/AIModuleConfig.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/StoredValue.h"
#include "pages/family_bases/TcTemperature.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QComboBox>

#include <cmath>
#include <optional>

namespace {
namespace tc_input_settings {

using namespace kiv::tc_input;

bool Checked(QWidget* page, int id) { return kiv::isChecked(page, id) == kiv::BST_CHECKED; }

}  // namespace tc_input_settings
}  // namespace

bool CTcInputPage::WriteRegister(int32_t reg, uint16_t value) {
  return QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, reg, 1, &value) != 0;
}

// ---- channel enables ----

uint16_t CTcInputPage::EnableMask(const TcArray<uint16_t>& enables) const {
  uint16_t mask = 0;
  for (int ch = 0; ch < Channels(); ++ch)
    if (enables[size_t(ch)]) mask |= uint16_t(1u << ch);
  return mask;
}

bool CTcInputPage::WriteEnableMask(uint16_t mask) {
  using namespace tc_input_settings;
  return QMR8642K_WriteSingleReg(Handle(), m_nAddress, kEnableReg, mask) != 0;
}

// Enables not read are neither ticked nor clear.
void CTcInputPage::ShowEnables() {
  using namespace tc_input_settings;
  for (int ch = 0; ch < Channels(); ++ch)
    kiv::ShowRead(this, kChecks[ch], m_Enables.Map([ch](const TcArray<uint16_t>& e) { return e[size_t(ch)] != 0; }));
}

// A refused write puts the boxes back to the enables the module keeps.
void CTcInputPage::OnBnClickedChannelEnable(int nChannel) {
  using namespace tc_input_settings;
  if (!m_Enables) {  // the other channels' bits are not known: nothing to write
    ShowEnables();
    return;
  }
  if (m_Model.enableWrite == EnableWrite::ClickedBox) {
    TcArray<uint16_t> enables = m_Enables.Value();
    enables[size_t(nChannel)] = Checked(this, kChecks[nChannel]) ? 1 : 0;
    if (!WriteEnableMask(EnableMask(enables))) {
      Log(QStringLiteral("设置AI使能状态失败!"));
      ShowEnables();
      return;
    }
    m_Enables = kiv::ReadOf(enables);
    kiv::postMessage(this, WM_FORMAT_CHANGED, 0, nChannel);
    return;
  }
  TcArray<uint16_t> boxes{};
  for (int ch = 0; ch < Channels(); ++ch) boxes[size_t(ch)] = Checked(this, kChecks[ch]) ? 1 : 0;
  if (!WriteEnableMask(EnableMask(boxes))) {
    Log(QStringLiteral("设置AI使能状态失败!"));
    ShowEnables();
    return;
  }
  m_Enables = kiv::ReadOf(boxes);
  for (int ch = Channels() - 1; ch >= 0; --ch) kiv::postMessage(this, WM_FORMAT_CHANGED, 0, ch);
}

void CTcInputPage::OnBnClickedCopyEnableAll() {
  using namespace tc_input_settings;
  if (!m_Enables) return;  // AI0's box shows no enable to copy
  const uint16_t on = Checked(this, kChecks[0]) ? 1 : 0;
  if (!WriteEnableMask(on ? uint16_t((1u << Channels()) - 1) : 0)) {
    Log(QStringLiteral("设置通道AI使能状态失败!"));
    return;
  }
  TcArray<uint16_t> enables = m_Enables.Value();
  std::fill(enables.begin(), enables.begin() + Channels(), on);
  m_Enables = kiv::ReadOf(enables);
  ShowEnables();
  kiv::postMessage(this, WM_FORMAT_CHANGED, 0, Channels());
}

void CTcInputPage::OnBnClickedCopyEnableHigh() {
  using namespace tc_input_settings;
  constexpr int kHigh = 8;
  if (!m_Enables) return;
  const uint16_t on = Checked(this, kChecks[kHigh]) ? 1 : 0;
  const uint16_t mask = uint16_t((EnableMask(m_Enables.Value()) & 0x00FF) | (on ? 0xFF00 : 0));
  if (!WriteEnableMask(mask)) {
    Log(QStringLiteral("设置通道AI使能状态失败!"));
    return;
  }
  TcArray<uint16_t> enables = m_Enables.Value();
  std::fill(enables.begin() + kHigh, enables.end(), on);
  m_Enables = kiv::ReadOf(enables);
  ShowEnables();
  kiv::postMessage(this, WM_FORMAT_CHANGED, 0, Channels());
}

// ---- range, conversion mode, ADC rate, burn-out option ----

void CTcInputPage::OnCbnSelchangeRange() {
  using namespace tc_input_settings;
  QComboBox* combo = kiv::comboItem(this, kRange);
  const int sel = kiv::comboSelection(combo);
  if (sel < 0 || size_t(sel) >= m_Model.ranges.size()) return;
  const int32_t code = m_Model.ranges[size_t(sel)].code;
  if (!WriteRegister(kRangeReg, uint16_t(code))) {
    ShowRangeBox();  // the range the module keeps
    Log(QStringLiteral("修改量程失败"));
    return;
  }
  m_Range = kiv::ReadOf(code);
  kiv::postMessage(this, WM_FORMAT_CHANGED, 0, Channels());
}

void CTcInputPage::OnCbnSelchangeConvertMode() {
  using namespace tc_input_settings;
  QComboBox* combo = kiv::comboItem(this, kConvertMode);
  const int sel = kiv::comboSelection(combo);
  if (sel < 0 || !WriteRegister(kConvertReg, uint16_t(sel))) {
    ShowSetting(kConvertMode, m_ConvertMode);
    Log(QStringLiteral("设置数据转换方式失败"));
    return;
  }
  m_ConvertMode = kiv::ReadOf(sel);
  UpdateWaveRange(false);  // the raw axis of direct mode is in tenths
}

void CTcInputPage::OnCbnSelchangeAdcRate() {
  using namespace tc_input_settings;
  QComboBox* combo = kiv::comboItem(this, kAdcRate);
  const int sel = kiv::comboSelection(combo);
  if (sel < 0 || !WriteRegister(kAdcRateReg, uint16_t(sel))) {
    ShowSetting(kAdcRate, m_AdcRate);
    Log(QStringLiteral("修改ADC采集速率失败"));
    return;
  }
  m_AdcRate = kiv::ReadOf(uint16_t(sel));
}

// Read by the acquisition at its next sample; nothing is written.
void CTcInputPage::OnBnClickedReadBurnout() {
  using namespace tc_input_settings;
  m_bReadBurnout = Checked(this, kReadBurnout) ? 1 : 0;
}

// ---- safe communication time ----

// A text that is no number, or past the register, is refused with its range and writes nothing;
// a refused write shows the time the page keeps again.
void CTcInputPage::OnBnClickedSetSafeTime() {
  using namespace tc_input_settings;
  const kiv::SafeTimeWrite w = kiv::SetSafeTime(this, Handle(), m_nAddress, kSafeTimeRow,
                                                [this](const QString& text) { Log(text); }, m_SafeTime);
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held;
}

// ---- display formats ----

void CTcInputPage::OnBnClickedDataFormat() { ::OnBnClickedDataFormat(this, Channels(), m_strModel); }

// A channel off, or whose enable was not read, shows no unit (unless asked for every channel:
// then each shows the unit of the range, once read).
void CTcInputPage::ShowUnit(int nChannel, bool enabledOnly) {
  using namespace tc_input_settings;
  const size_t i = size_t(nChannel);
  if (!enabledOnly) {
    kiv::ShowRead(this, kFirstUnit + nChannel, m_Range.Map([this, i](int32_t) { return m_strUnit[i]; }));
    return;
  }
  kiv::ShowRead(this, kFirstUnit + nChannel,
                m_Enables.Map([this, i](const TcArray<uint16_t>& e) { return e[i] ? m_strUnit[i] : QString(); }));
}

LRESULT CTcInputPage::OnFormatChanged(const SChannelFormat* format, int nChannel) {
  using namespace tc_input_settings;
  const int target = format ? format->nChannel : nChannel;
  for (int ch = 0; ch < Channels(); ++ch) {
    if (target != ch && target != Channels()) continue;
    const size_t i = size_t(ch);
    if (format) {
      m_nShowType[i] = format->nFormat;
      if (format->nFormat == kShowRaw) m_strUnit[i].clear();
      else RefreshRangeLimits(ch);
    } else if (!Enabled(ch) || m_nShowType[i] == kShowRaw) {  // raw codes have no unit
      m_strUnit[i].clear();
    } else if (m_nShowType[i] != kShowCustom) {
      RefreshRangeLimits(ch);
    }
    ShowUnit(ch);
  }
  UpdateWaveRange(true);
  return 1;
}

void CTcInputPage::OnBnClickedRestoreDisplay() {
  using namespace tc_input_settings;
  for (int ch = 0; ch < Channels(); ++ch) {
    m_nShowType[size_t(ch)] = kShowEngineering;
    RefreshRangeLimits(ch);
    ShowUnit(ch, false);  // off channels too, until their next enable change
  }
  UpdateWaveRange(false);
}

// ---- configuration file ----

void CTcInputPage::FillConfig(SAIModuleConfig& cfg) const {
  using namespace tc_input_settings;
  cfg.strModel = m_strModel;
  cfg.nChannelCount = Channels();
  for (size_t i = 0; i < size_t(Channels()); ++i) {
    cfg.byEnable[i] = uint8_t(Enabled(int(i)));
    cfg.nRange[i] = m_Range.ValueOr(0);
    cfg.nShowType[i] = m_nShowType[i];
    if (m_nShowType[i] != kShowCustom) continue;
    cfg.strUnit[i] = m_strUnit[i];
    cfg.fMax[i] = m_fRangeMax;
    cfg.fMin[i] = m_fRangeMin;
  }
}

void CTcInputPage::OnBnClickedExportConfig() {
  const QString path = ChooseAIConfigFileToExport(*this, m_strModel);
  if (path.isEmpty()) return;
  if (!m_Enables || !m_Range) {  // no file of enables or a range never read
    Log(QStringLiteral("导出配置文件失败"));
    return;
  }
  SAIModuleConfig cfg;
  FillConfig(cfg);
  Log(WriteAIModuleConfigIni(path, cfg) ? QStringLiteral("导出配置文件成功") : QStringLiteral("导出配置文件失败"));
}

// The page takes the file's display types; the file's enables and its last channel's range go to
// the module through the writes of the boxes and the range combo, and the page keeps only what the
// module accepted (a range read on the old range's scale would be wrong). A last-channel range that
// is not one of this model's, or a model whose range is locked, keeps the module's range.
void CTcInputPage::OnBnClickedImportConfig() {
  using namespace tc_input_settings;
  SAIModuleConfig held, cfg;
  FillConfig(held);  // what the file holds that the check refuses stays as the page holds it
  QString keysRefused;
  if (!ImportAIModuleConfig(*this, m_strModel, cfg, held, {}, keysRefused)) return;
  if (!keysRefused.isEmpty()) Log(keysRefused);
  const int32_t fileRange = cfg.nRange[size_t(Channels() - 1)];
  bool accepted = true;  // every write the import made went through
  if (!m_Model.rangeLocked && m_Range != kiv::ReadOf(fileRange) && TcRangeIndex(m_Model.ranges, fileRange) >= 0) {
    if (WriteRegister(kRangeReg, uint16_t(fileRange))) {
      m_Range = kiv::ReadOf(fileRange);
    } else {
      accepted = false;
      Log(QStringLiteral("修改量程失败"));
    }
  }
  TcArray<uint16_t> enables{};
  for (size_t i = 0; i < size_t(Channels()); ++i) enables[i] = cfg.byEnable[i] ? 1 : 0;
  if (m_Enables != kiv::ReadOf(enables)) {
    if (WriteEnableMask(EnableMask(enables))) {
      m_Enables = kiv::ReadOf(enables);
    } else {
      accepted = false;
      Log(QStringLiteral("设置AI使能状态失败!"));
    }
  }
  for (size_t i = 0; i < size_t(Channels()); ++i) {
    m_nShowType[i] = cfg.nShowType[i];
    if (m_nShowType[i] == kShowCustom) {
      m_strUnit[i] = cfg.strUnit[i];
      m_fRangeMax = cfg.fMax[i];
      m_fRangeMin = cfg.fMin[i];
    } else {
      RefreshRangeLimits(int(i));
    }
  }
  kiv::postMessage(this, WM_PAGE_PARAMS_READ);
  // Else its failure rows tell what the module and the page kept.
  if (accepted && keysRefused.isEmpty()) Log(QStringLiteral("导入配置文件成功"));
}

// ---- cold junction ----

void CTcInputPage::OnBnClickedReadEnvTemp() {
  using namespace tc_input_settings;
  uint16_t value = 0;
  const int32_t ok = QMR8642K_ReadInputRegsUInt16(Handle(), m_nAddress, kiv::tc::kEnvTempInput, 1, &value);
  if (!ok) Log(QStringLiteral("读取环境温度失败"));
  // A failed read shows nothing, not the previous reading.
  kiv::ShowRead(this, kEnvTempEdit,
                kiv::FromCall(ok, QString::asprintf("%4.1f", (int(value) - kiv::tc::kEnvTempOffset) / 10.0)));
}

void CTcInputPage::OnBnClickedReadEnvTempFloat() {
  using namespace tc_input_settings;
  float value = 0;
  const int32_t ok = QMR8642K_ReadMultiRegsFloat32(Handle(), m_nAddress, kiv::tc::kEnvTempFloat, 1, &value);
  if (!ok) Log(QStringLiteral("读取环境温度失败"));
  kiv::ShowRead(this, kEnvTempFloatEdit, kiv::FromCall(ok, QString::asprintf("%0.3f", double(value))));
}

// Tenths of a degree, truncated toward zero; a text that is no number writes nothing.
void CTcInputPage::OnBnClickedCalibrateTemp() {
  using namespace tc_input_settings;
  const std::optional<double> value = kiv::CheckStoredNumber(this, kiv::itemText(this, kCalibTempEdit),
                                                             kiv::tc::kCalibrationMin, kiv::tc::kCalibrationMax);
  if (!value) return;
  const uint16_t word = uint16_t(int32_t(std::trunc(*value * 10)) & 0xFFFF);
  const bool taken = QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, kiv::tc::kCalibrationReg, 1, &word) != 0;
  if (!taken) Log(QStringLiteral("校准温度失败"));
  kiv::tc::ShowCalibrationWritten(this, kCalibTempEdit, int16_t(word), taken);
}

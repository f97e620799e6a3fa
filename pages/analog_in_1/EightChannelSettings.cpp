// The eight-channel pages' settings: ranges, channel enables, display formats, the waveform axis,
// the safe-communication time and the configuration file.
#include "pages/analog_in_1/CEightChannelAIPage.h"

#include "core/DataUnit.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDialogSelfUnit.h"
#include "dialogs/analog/PostRecord.h"
#include "pages/base/AIModuleConfig.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/WindowMessages.h"

#include <QFile>

using namespace kiv::analog_in_1;

namespace {

constexpr int kSafeTimeRegister = 514;
// The multi-channel calls take an inclusive first and last index, so eight channels are 0 to 7.
constexpr int kLastChannel = kEightChannels - 1;
// The value 8 is one past the last channel index, so it cannot be mistaken for a real channel.
constexpr int kAllChannels = kEightChannels;  // a format notice for every channel

// Export and import share these options, so both propose the same file name, the model text with
// .ini added.
kiv::FileDialogOptions ConfigFileOptions(const QString& model) {
  return {.title = QString(), .defaultExt = QStringLiteral("ini"), .fileName = model + QStringLiteral(".ini"),
          .filter = QStringLiteral("config(*.ini)|*.ini||")};
}

}  // namespace

// ---- ranges ----

bool CEightChannelAIPage::WriteRange(int nChannel, int32_t code) {
  // Zero would count as a valid register; a negative value selects the call without an address.
  if (m_Model.rangeRegister >= 0)
    return QMR8642K_SetModeAD_Addr(Handle(), m_nAddress, m_Model.rangeRegister, code, nChannel) != 0;
  return QMR8642K_SetModeAD(Handle(), m_nAddress, code, nChannel) != 0;
}

// The codes must point to eight values, one per channel, since the call covers channels 0 to 7.
// There is one result for the whole set, so callers accept or reject all eight together.
bool CEightChannelAIPage::WriteRanges(const int32_t* codes) {
  if (m_Model.rangeRegister >= 0)
    return QMR8642K_SetModeAD_Multi_Addr(Handle(), m_nAddress, m_Model.rangeRegister, codes, 0, kLastChannel) != 0;
  return QMR8642K_SetModeAD_Multi(Handle(), m_nAddress, codes, 0, kLastChannel) != 0;
}

// Works from the stored range code, so m_nRange has to be updated first. It overwrites limits and
// unit, which is why callers skip it for a channel in custom format.
void CEightChannelAIPage::SetRangeLimits(int nChannel) {
  const size_t i = size_t(nChannel);
  GetRangeLimits(uint32_t(m_nRange[i]), m_fMin[i], m_fMax[i], m_strUnit[i]);
}

// In raw display the label is blank, whatever unit is stored for the channel.
void CEightChannelAIPage::ShowUnit(int nChannel) {
  const size_t i = size_t(nChannel);
  kiv::setItemText(this, m_Model.ids.unitIds[i], m_nShowType[i] == kShowRaw ? QString() : m_strUnit[i]);
}

// The box shows the module's code; a code outside the table selects nothing.
void CEightChannelAIPage::ShowRangeBox(int nChannel) {
  kiv::setComboSelection(kiv::comboItem(this, eight_ids::kFirstRange + nChannel),
                         RangeNameIndex(m_Model.ranges, m_nRange[size_t(nChannel)]));
}

void CEightChannelAIPage::OnCbnSelchangeRange(int nChannel) {
  const int sel = kiv::comboSelection(kiv::comboItem(this, eight_ids::kFirstRange + nChannel));
  // The negative test must come first: -1, for no selection, would turn into a huge index when
  // cast to size_t.
  if (sel < 0 || size_t(sel) >= m_Model.ranges.size()) return;
  const int32_t code = m_Model.ranges[size_t(sel)].code;
  if (WriteRange(nChannel, code)) {
    // The stored code changes only after the module accepts the write. The null format in the next
    // call marks a range change, which renews the limits and unit but leaves a custom format
    // alone.
    m_nRange[size_t(nChannel)] = code;
    OnFormatChanged(nullptr, nChannel);
  } else {
    Log(QString::fromUtf8(m_Model.setRangeFailure));
    ShowRangeBox(nChannel);  // refused: the box goes back to the range the module keeps
  }
  UpdateWaveAxis(false);
}

void CEightChannelAIPage::OnBnClickedCopyRangeDown() {
  const int sel = kiv::comboSelection(kiv::comboItem(this, eight_ids::kFirstRange));
  if (sel < 0 || size_t(sel) >= m_Model.ranges.size()) return;
  Channels<int32_t> codes;
  codes.fill(m_Model.ranges[size_t(sel)].code);
  if (!WriteRanges(codes.data())) {
    Log(QString::fromUtf8(m_Model.copyRangeFailure));
    return;
  }
  // Reached only when the single write for all channels succeeded, so a refusal leaves the stored
  // ranges and the boxes as they were.
  m_nRange = codes;
  for (int ch = 0; ch < kEightChannels; ++ch) ShowRangeBox(ch);
  OnFormatChanged(nullptr, kAllChannels);
}

// ---- channel enables ----

void CEightChannelAIPage::OnBnClickedChannelEnable(int nChannel) {
  const size_t i = size_t(nChannel);
  const uint8_t tick = kiv::isChecked(this, eight_ids::kFirstEnable + nChannel) == kiv::BST_CHECKED ? 1 : 0;
  if (m_Model.enableOwner == EnableOwner::Module) {
    // Changes a copy, so m_bEnable still holds the old state if the write is refused and the box
    // can be restored from it. The array is full size although only nChannel is written, because
    // first and last are both nChannel.
    Channels<uint8_t> enables = m_bEnable;
    enables[i] = tick;
    if (!QMR8642K_SetDeviceADEanble(Handle(), m_nAddress, enables.data(), nChannel, nChannel)) {
      Log(QStringLiteral("改变通道AI使能状态失败"));
      kiv::setCheck(this, eight_ids::kFirstEnable + nChannel, m_bEnable[i]);  // back to the module's state
      return;
    }
    m_bEnable[i] = tick;
    SyncEnableAll();
  } else {
    m_bEnable[i] = tick;
    // Replaces the last reading, which would otherwise stay on show for a channel that is switched
    // off.
    if (!tick) kiv::setItemText(this, m_Model.ids.valueIds[i], QStringLiteral(" "));
  }
  UpdateWaveAxis(true);
}

// Spreads channel 0's tick over the page's stored enables and boxes; there is no module call here.
void CEightChannelAIPage::OnBnClickedCopyEnableDown() {
  const uint8_t tick = kiv::isChecked(this, eight_ids::kFirstEnable) == kiv::BST_CHECKED ? 1 : 0;
  for (int ch = 0; ch < kEightChannels; ++ch) {
    m_bEnable[size_t(ch)] = tick;
    kiv::setCheck(this, eight_ids::kFirstEnable + ch, tick);
    if (!tick) kiv::setItemText(this, m_Model.ids.valueIds[size_t(ch)], QStringLiteral(" "));
  }
  UpdateWaveAxis(true);
}

void CEightChannelAIPage::OnBnClickedEnableAll() {
  Channels<uint8_t> enables;
  enables.fill(kiv::isChecked(this, m_Model.ids.enableAll) == kiv::BST_CHECKED ? 1 : 0);
  if (!QMR8642K_SetDeviceADEanble(Handle(), m_nAddress, enables.data(), 0, kLastChannel)) {
    Log(QStringLiteral("设置AI使能状态失败"));
    // The single boxes have not been touched yet, so only the box for all channels needs to be set
    // back, from the unchanged m_bEnable.
    SyncEnableAll();
    return;
  }
  m_bEnable = enables;
  for (int ch = 0; ch < kEightChannels; ++ch) kiv::setCheck(this, eight_ids::kFirstEnable + ch, m_bEnable[size_t(ch)]);
  UpdateWaveAxis(true);
}

// Ticks the box only when all eight enables are set, so one disabled channel clears it. Pages
// whose id is 0 have no such box.
void CEightChannelAIPage::SyncEnableAll() {
  if (!m_Model.ids.enableAll) return;
  bool all = true;
  for (uint8_t e : m_bEnable) all = all && e;
  kiv::setCheck(this, m_Model.ids.enableAll, all ? kiv::BST_CHECKED : 0);
}

// ---- display formats ----

void CEightChannelAIPage::OnBnClickedDataFormat8() {
  CDialogSelfUnit dlg(this, kEightChannels, QString());
  dlg.DoModal();
}

// Serves two cases. With a record, the record's own channel decides and nChannel is ignored;
// without one, the range of nChannel has changed. A target of 3 updates AI3 alone and a target of
// 8 updates all channels.
LRESULT CEightChannelAIPage::OnFormatChanged(const SChannelFormat* format, int nChannel) {
  const int target = format ? format->nChannel : nChannel;
  for (int ch = 0; ch < kEightChannels; ++ch) {
    if (target != ch && target != kAllChannels) continue;
    const size_t i = size_t(ch);
    if (!format) {
      // Custom limits and units were entered by the user, so a new range must not replace them.
      if (m_nShowType[i] != kShowCustom) SetRangeLimits(ch);
    } else {
      m_nShowType[i] = format->nFormat;
      if (format->nFormat == kShowCustom) {
        m_fMax[i] = float(format->dMax);
        m_fMin[i] = float(format->dMin);
        m_strUnit[i] = format->strUnit;
      } else if (format->nFormat == kShowRaw) {
        m_strUnit[i].clear();
      } else {
        SetRangeLimits(ch);
      }
    }
    kiv::setItemText(this, m_Model.ids.unitIds[i], m_strUnit[i]);
  }
  UpdateWaveAxis(false);
  RefreshRunHeader();
  return 1;
}

void CEightChannelAIPage::OnBnClickedRestoreDisplay() {
  for (int ch = 0; ch < kEightChannels; ++ch) {
    // Set before ShowUnit, which reads the display type to decide whether a unit is shown. Limits
    // and units of custom formats are replaced by those of the range.
    m_nShowType[size_t(ch)] = kShowEngineering;
    SetRangeLimits(ch);
    ShowUnit(ch);
  }
  UpdateWaveAxis(false);
  RefreshRunHeader();
}

void CEightChannelAIPage::RefreshRunHeader() {
  // The header matters only while a run is being saved. The comparison below avoids setting the
  // same header again when a change does not alter its text.
  if (!m_bRunning || !m_pSaveDlg) return;
  const QString header = CsvHeader();
  if (header == m_strRunHeader) return;
  m_strRunHeader = header;
  m_pSaveDlg->SetHeader(header, 1, CSaveFile::kSingle);
}

// ---- waveform axis ----

bool CEightChannelAIPage::CheckEnabledChannelsSameRange() {
  // Also records the first enabled channel in m_nFirstEnabled, which the type check and the axis
  // record use. Disabled channels are ignored: with AI0 off and AI1 and AI2 both on code 9, the
  // ranges agree whatever AI0 holds. With no channel enabled the result is false and
  // m_nFirstEnabled keeps its old value.
  int first = -1;
  for (int ch = 0; ch < kEightChannels; ++ch) {
    if (!m_bEnable[size_t(ch)]) continue;
    if (first < 0) {
      first = ch;
      m_nFirstEnabled = ch;
    } else if (m_nRange[size_t(ch)] != m_nRange[size_t(first)]) {
      return false;
    }
  }
  return first >= 0;
}

bool CEightChannelAIPage::CheckEnabledChannelsSameType() const {
  const bool all = m_Model.axisRule == AxisRule::AllTypes;
  const int reference = m_nShowType[size_t(all ? 0 : m_nFirstEnabled)];
  // The enabled rule can start at 1: if channel 0 is enabled it is itself the reference, and if
  // not it does not count. The other rule compares all channels with channel 0, so even a disabled
  // channel in another format breaks the match.
  for (int ch = all ? 0 : 1; ch < kEightChannels; ++ch)
    if ((all || m_bEnable[size_t(ch)]) && m_nShowType[size_t(ch)] != reference) return false;
  return true;
}

SWaveRange CEightChannelAIPage::WaveAxisRecord() {
  // Starts from the last record, so when the channels do not agree only the mode becomes raw and
  // the previous limits and range code stay.
  SWaveRange r = m_WaveRange;
  // The order is needed: the range check sets m_nFirstEnabled, which the type check then reads.
  if (CheckEnabledChannelsSameRange() && CheckEnabledChannelsSameType()) {
    const size_t f = size_t(m_nFirstEnabled);
    r = {.nMode = m_nShowType[f], .nReserved1 = m_nRange[f], .nReserved2 = 0, .fMax = m_fMax[f], .fMin = m_fMin[f]};
  } else {
    r.nMode = kShowRaw;
  }
  return r;
}

void CEightChannelAIPage::UpdateWaveAxis(bool bApplyEnables) {
  if (!m_pWaveForm) return;
  // Callers pass true when enables may have changed; range and format changes leave the curves'
  // visibility alone.
  if (bApplyEnables)
    for (int ch = 0; ch < kEightChannels; ++ch) m_pWaveForm->EnableChannel(ch, m_bEnable[size_t(ch)] != 0);
  m_WaveRange = WaveAxisRecord();
  kiv::analog::PostRecord(m_pWaveForm, WM_WAVE_SET_RANGE, m_WaveRange, kiv::analog::RecordIn::LParam);
}

// ---- safe-communication time ----

void CEightChannelAIPage::OnBnClickedSetSafeTime() {
  // Not checked against the hint: the register takes the low 16 bits.
  const int32_t value = int32_t(kiv::crt::strtol(kiv::itemText(this, eight_ids::kSafeTime), 10));
  // Only SafeTime::Register selects the call with a register address.
  const bool ok = m_Model.safeTime == SafeTime::Register
                      ? QMR8642K_SetDevSafeTime_Addr(Handle(), m_nAddress, kSafeTimeRegister, value) != 0
                      : QMR8642K_SetDevSafeTime(Handle(), m_nAddress, value) != 0;
  if (!ok) {
    Log(QStringLiteral("设置安全通信时间失败"));
    return;
  }
  // Kept only after an accepted write, so the member does not take a value the module refused.
  m_nSafeTime = value;
}

// ---- module parameters shown ----

LRESULT CEightChannelAIPage::OnPageParamsRead() {
  // Shows what the members already hold, so enables, ranges, units and safe time must be filled in
  // before the call. An import on a page with module-owned enables calls it directly.
  kiv::setItemText(this, eight_ids::kSafeTime, QString::number(m_nSafeTime));
  for (int ch = 0; ch < kEightChannels; ++ch) {
    kiv::setCheck(this, eight_ids::kFirstEnable + ch, m_bEnable[size_t(ch)]);
    ShowRangeBox(ch);
    kiv::setItemText(this, m_Model.ids.valueIds[size_t(ch)], QString());
    ShowUnit(ch);
  }
  SyncEnableAll();
  UpdateWaveAxis(true);
  return 0;
}

// ---- configuration file ----

void CEightChannelAIPage::FillConfig(SAIModuleConfig& cfg) const {
  cfg.strModel = m_strModel;
  cfg.nChannelCount = kEightChannels;
  for (int ch = 0; ch < kEightChannels; ++ch) {
    const size_t i = size_t(ch);
    cfg.byEnable[i] = m_bEnable[i];
    cfg.nRange[i] = m_nRange[i];
    cfg.nShowType[i] = m_nShowType[i];
    // Units and limits are saved for custom formats only; for the others an import works them out
    // again from the range code.
    if (m_nShowType[i] != kShowCustom) continue;
    cfg.strUnit[i] = m_strUnit[i];
    cfg.fMax[i] = m_fMax[i];
    cfg.fMin[i] = m_fMin[i];
  }
}

void CEightChannelAIPage::OnBnClickedExportConfig() {
  const QString path = kiv::saveFileName(this, ConfigFileOptions(m_strModel));
  if (path.isEmpty()) return;
  // Removing the file first means no entry of an older configuration can remain beside the new
  // ones.
  QFile::remove(path);
  SAIModuleConfig cfg;
  FillConfig(cfg);
  Log(WriteAIModuleConfigIni(path, cfg) ? QStringLiteral("导出配置文件成功") : QStringLiteral("导出配置文件失败"));
}

void CEightChannelAIPage::OnBnClickedImportConfig() {
  const QString path = kiv::openFileName(this, ConfigFileOptions(m_strModel));
  if (path.isEmpty()) return;
  SAIModuleConfig cfg;
  cfg.strModel = m_strModel;
  if (!ReadAIModuleConfigIni(path, cfg)) {
    Log(QStringLiteral("导入配置文件失败"));
    return;
  }
  Channels<uint8_t> enables{};
  // Reduces whatever the file holds to 0 or 1 before it goes to the module.
  for (int ch = 0; ch < kEightChannels; ++ch) enables[size_t(ch)] = cfg.byEnable[ch] ? 1 : 0;
  const bool enablesOk = QMR8642K_SetDeviceADEanble(Handle(), m_nAddress, enables.data(), 0, kLastChannel) != 0;
  const bool moduleOwned = m_Model.enableOwner == EnableOwner::Module;
  // Page-owned enables follow the file even if the module refuses them. Module-owned ones change
  // only on success, so the page keeps showing the module's state.
  if (enablesOk || !moduleOwned) m_bEnable = enables;
  else kiv::messageBox(this, QStringLiteral("导入AI使能参数失败"), QStringLiteral("Kiv"));
  // Tried whether or not the enables were accepted, so an import can take effect in part.
  if (WriteRanges(cfg.nRange))
    std::copy(cfg.nRange, cfg.nRange + kEightChannels, m_nRange.begin());
  else
    kiv::messageBox(this, QStringLiteral("导入AI量程参数失败"), QStringLiteral("Kiv"));
  // Has to follow the range write: SetRangeLimits uses m_nRange, which holds the new codes if they
  // were accepted and the old ones if not.
  for (int ch = 0; ch < kEightChannels; ++ch) {
    const size_t i = size_t(ch);
    m_nShowType[i] = cfg.nShowType[ch];
    if (m_nShowType[i] == kShowCustom) {
      m_strUnit[i] = cfg.strUnit[ch];
      m_fMax[i] = cfg.fMax[ch];
      m_fMin[i] = cfg.fMin[ch];
    } else {
      SetRangeLimits(ch);
    }
  }
  if (moduleOwned) {
    // Refreshes the whole page, which also blanks the readings and rewrites the safe time field.
    // The other branch updates enables, ranges and units and leaves those two alone.
    OnPageParamsRead();
  } else {
    for (int ch = 0; ch < kEightChannels; ++ch) {
      kiv::setCheck(this, eight_ids::kFirstEnable + ch, m_bEnable[size_t(ch)]);
      ShowRangeBox(ch);
      ShowUnit(ch);
    }
    UpdateWaveAxis(true);
  }
  RefreshRunHeader();
  Log(QString::fromUtf8(m_Model.importDone));
}

// Ranges, enables, the safe time, the drawing of what the module gives and display formats of the
// history pages.
#include "pages/family_bases/CHistoryAIPage.h"

#include "core/DataUnit.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/family_bases/AIModuleAccess.h"
#include "pages/base/ReadForm.h"
#include "pages/base/SafeTimeSetting.h"
#include "platform/DialogBuilder.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QComboBox>

#include <algorithm>

// ---- ranges, enables, safe time ----

void CHistoryAIPage::OnCbnSelchangeRange(int nChannel) {
  const size_t i = size_t(nChannel);
  const kiv::ReadValue<int> oldPos = m_Ranges[i].Map([&](int32_t c) { return std::max(0, RangePosition(nChannel, c)); });
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.ids->range[i]));
  if (sel < 0 || size_t(sel) >= RangeList(nChannel).size()) return;
  const int32_t code = m_Model.ranges[size_t(RangeList(nChannel)[size_t(sel)])].code;
  if (Access().setRanges(Handle(), m_nAddress, &code, nChannel, nChannel)) {
    m_Ranges[i] = kiv::ReadOf(code);
    kiv::sendMessage(this, WM_FORMAT_CHANGED, 0, nChannel);
  } else {
    Log(QString::fromUtf8(m_Model.texts.setRangeFailure));
    kiv::ShowRead(this, m_Model.ids->range[i], oldPos);
    AfterRangeChange(nChannel, false);
    UpdateWaveRange();
    return;
  }
  AfterRangeChange(nChannel, true);
  UpdateWaveRange();
}

void CHistoryAIPage::OnBnClickedRangeCopyDown() {
  // Channel 0 showing no range (its code is not in the table): nothing to copy.
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.ids->range[0]));
  if (sel < 0 || size_t(sel) >= RangeList(0).size()) return;
  // Each channel takes the entry at that position of its own list; a shorter list keeps its code.
  std::vector<int32_t> codes = RangeCodes();
  for (int ch = 0; ch < Channels(); ++ch) {
    if (size_t(sel) < RangeList(ch).size()) codes[size_t(ch)] = m_Model.ranges[size_t(RangeList(ch)[size_t(sel)])].code;
    else if (!RangeRead(ch)) return;  // its code was never read: the block would write one the module did not give
  }
  if (Access().setRanges(Handle(), m_nAddress, codes.data(), 0, Channels() - 1)) {
    TakeRanges(codes);
    for (int ch = 0; ch < Channels(); ++ch) SelectRangeRow(ch);
    kiv::sendMessage(this, WM_FORMAT_CHANGED, 0, Channels());
    AfterRangeCopy(sel, true);
  } else {
    Log(QString::asprintf(m_Model.texts.copyRangeFailure, 0, Channels() - 1));
    AfterRangeCopy(sel, false);
  }
  UpdateWaveRange();
}

bool CHistoryAIPage::ReadEnablesBeforeWrite() {
  if (m_Enables) return true;
  std::vector<int32_t> flags(size_t(Channels()), 0);
  const int failed = Access().readEnables(Handle(), m_nAddress, Channels(), flags.data());
  if (failed) {
    Log(QString::fromUtf8(m_Model.texts.enablesReadFailure));
    return false;
  }
  m_Enables = kiv::ReadOf(flags);
  return true;
}

// A channel enabled in custom display takes its range's unit and limits; its display type stays custom.
void CHistoryAIPage::TakeRangeLimitsOnEnable(int nChannel) {
  if (m_Model.enableTakesRangeLimits && m_nShowTypes[size_t(nChannel)] == kiv::history_ai::kShowCustom)
    RangeLimits(nChannel);
}

void CHistoryAIPage::OnBnClickedChannelEnable(int nChannel) {
  const size_t i = size_t(nChannel);
  const int32_t state = ChannelChecked(nChannel) ? 1 : 0;
  // The write carries every channel's flag: the others must be the module's.
  if (!ReadEnablesBeforeWrite()) {
    ShowEnable(nChannel);  // not read: no state
    return;
  }
  std::vector<int32_t> flags = EnablesOrNone();
  flags[i] = state;
  const int written = Access().writeEnables(Handle(), m_nAddress, Channels(), flags.data());
  if (written < Channels()) {
    Log(QStringLiteral("设置通道AI使能状态失败"));
    // The write that held this channel was refused: flag and box stay with the module.
    if (nChannel >= written) {
      for (int ch = 0; ch < Channels(); ++ch) ShowEnable(ch);
      AfterEnableChange(false);
      return;
    }
  }
  std::vector<int32_t> taken = EnablesOrNone();
  taken[i] = state;
  m_Enables = kiv::ReadOf(std::move(taken));
  for (int ch = 0; ch < Channels(); ++ch) ShowEnable(ch);
  if (state) TakeRangeLimitsOnEnable(nChannel);
  if (state)
    kiv::sendMessage(this, WM_FORMAT_CHANGED, 0, nChannel);
  else
    ShowUnit(nChannel, true);  // an off channel shows no unit
  AfterEnableChange(written == Channels());
  UpdateWaveRange();  // the waveform follows the flag the module took
}

void CHistoryAIPage::OnBnClickedEnableCopyDown() {
  using namespace kiv::history_ai;
  // Channel 0's box not read: it holds no state to copy.
  if (kiv::isChecked(this, m_Model.ids->enable[0]) == kiv::BST_INDETERMINATE) return;
  const int32_t state = ChannelChecked(0) ? 1 : 0;
  const int n = Channels();
  const std::vector<int32_t> flags(size_t(n), state);
  // Channels from 0 the module took: a change of two calls may stop after the first.
  int taken = 0;
  if (m_Model.splitEnableCopy) {
    taken = Access().writeEnables(Handle(), m_nAddress, n, flags.data());
    if (taken < n) Log(QStringLiteral("设置通道AI使能状态失败"));
    if (taken == 0) return;
  } else if (m_Model.access) {
    taken = Access().writeEnables(Handle(), m_nAddress, n, flags.data());
    if (taken < n) Log(QString::asprintf(m_Model.texts.copyEnableFailure, 0, n - 1));
  } else {
    // One named call over every channel, then the high register above 16 channels: the first
    // taken, every channel holds the state.
    taken = QMR8642K_AISetChanEn(Handle(), m_nAddress, flags.data(), 0, n - 1, 2) ? n : 0;
    if (!taken)
      Log(QString::asprintf(m_Model.texts.copyEnableFailure, 0, n - 1));
    else if (n > kEnableLowChannels &&
             !QMR8642K_AISetChanEn_Addr(Handle(), m_nAddress, kHighEnableRegister, flags.data() + kEnableLowChannels,
                                        n - kEnableLowChannels, 2))
      Log(QStringLiteral("设置通道AI使能状态失败"));
  }
  if (taken == 0) {
    AfterEnableCopyRefused();
    UpdateWaveRange();
    return;
  }
  TakeEnables(state, taken);
  for (int ch = 0; ch < taken; ++ch) {
    if (state) TakeRangeLimitsOnEnable(ch);
    if (state)
      kiv::sendMessage(this, WM_FORMAT_CHANGED, 0, ch);
    else
      ShowUnit(ch, true);
  }
  AfterEnableCopy(state);
  AfterEnableChange(taken == n);
  UpdateWaveRange();
}

// Channels 0..taken-1 hold state; the others keep what the module gave (read again when the page
// never held them).
void CHistoryAIPage::TakeEnables(int32_t state, int taken) {
  const bool whole = taken >= Channels();
  if (!whole && !m_Enables) ReadEnablesBeforeWrite();
  if (whole || m_Enables) {
    std::vector<int32_t> flags = EnablesOrNone();
    std::fill(flags.begin(), flags.begin() + std::min<size_t>(size_t(taken), flags.size()), state);
    m_Enables = kiv::ReadOf(std::move(flags));
  }
  for (int ch = 0; ch < Channels(); ++ch) ShowEnable(ch);
}

void CHistoryAIPage::OnBnClickedSetSafeTime() {
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, SafeTimeSetting(), [this](const QString& text) { Log(text); }, m_SafeTime);
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held;
}

// ---- what the module gives, as the page holds it ----

void CHistoryAIPage::ShowReadFields() {
  ShowSafeTimeRead();
  for (int ch = 0; ch < Channels(); ++ch) ShowChannelRead(ch);
}

void CHistoryAIPage::ShowChannelRead(int nChannel) {
  const kiv::history_ai::SHistoryIds& id = *m_Model.ids;
  const size_t i = size_t(nChannel);
  ShowEnable(nChannel);
  ShowUnit(nChannel, true);
  // A code the combo does not offer leaves it without a selection (not the one shown before).
  SelectRangeRow(nChannel);
  const bool on = Enabled(nChannel) != 0;
  for (auto [edit, reading] : {std::pair{id.value[i], &m_Values[i]}, {id.histMax[i], &m_HistMax[i]}, {id.histMin[i], &m_HistMin[i]}})
    kiv::ShowRead(this, edit, on ? *reading : kiv::ReadText());
}

void CHistoryAIPage::ShowReadings(std::span<const int> edits, const std::vector<kiv::ReadText>& readings) {
  for (int ch = 0; ch < Channels() && size_t(ch) < readings.size(); ++ch)
    kiv::ShowRead(this, edits[size_t(ch)], Enabled(ch) ? readings[size_t(ch)] : kiv::ReadText());
}

void CHistoryAIPage::ShowEnable(int nChannel) {
  kiv::ShowRead(this, m_Model.ids->enable[size_t(nChannel)], m_Enables.Map([this, nChannel](const std::vector<int32_t>&) {
    return Enabled(nChannel) != 0;
  }));
}

void CHistoryAIPage::ShowSafeTimeRead() {
  kiv::ShowRead(this, SafeTimeSetting().editId, m_SafeTime.Map([](int32_t t) { return QString::number(t); }));
}

void CHistoryAIPage::ShowUnit(int nChannel, bool bEnabledOnly) {
  const size_t i = size_t(nChannel);
  const bool shown = !bEnabledOnly || Enabled(nChannel);
  kiv::ShowRead(this, m_Model.ids->unit[i], m_Ranges[i].Map([&](int32_t) { return shown ? m_strUnits[i] : QString(); }));
}

void CHistoryAIPage::SelectRangeRow(int nChannel) {
  kiv::ShowRead(this, m_Model.ids->range[size_t(nChannel)],
                m_Ranges[size_t(nChannel)].Map([this, nChannel](int32_t code) { return RangePosition(nChannel, code); }));
}

// ---- display formats ----

void CHistoryAIPage::OnBnClickedDataFormat8() {
  if (m_Model.dataFormat) m_Model.dataFormat(this, Channels());
}

LRESULT CHistoryAIPage::OnFormatChanged(const SChannelFormat* format, int nChannel) {
  using namespace kiv::history_ai;
  const int n = Channels();
  const int target = format ? format->nChannel : nChannel;
  if (target < 0 || target > n) return 1;
  for (int ch = (target == n ? 0 : target); ch < (target == n ? n : target + 1); ++ch) {
    const size_t i = size_t(ch);
    if (!format) {
      if (target == n && m_Model.allFormatResets) m_nShowTypes[i] = kShowByRange;
      if (m_nShowTypes[i] != kShowCustom) RangeLimits(ch);
    } else {
      m_nShowTypes[i] = format->nFormat;
      if (format->nFormat == kShowCustom) {
        m_fMax[i] = float(format->dMax);
        m_fMin[i] = float(format->dMin);
        m_strUnits[i] = format->strUnit;
      } else if (format->nFormat == kShowRaw) {
        m_strUnits[i].clear();
      } else {
        RangeLimits(ch);
      }
    }
    ShowUnit(ch, target == n);
  }
  UpdateWaveRange();
  return 1;
}

// Every channel back to its range; a unit shows beside every channel whose range was read, an off
// one too (until its next enable change).
void CHistoryAIPage::OnBnClickedRestoreDisplay() {
  using namespace kiv::history_ai;
  for (int ch = 0; ch < Channels(); ++ch) {
    m_nShowTypes[size_t(ch)] = kShowByRange;
    RangeLimits(ch);
    ShowUnit(ch, false);
  }
  AfterRestoreDisplay();
  UpdateWaveRange();
}


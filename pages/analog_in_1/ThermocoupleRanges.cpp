// The thermocouple base's ranges: the codes the module gave or took kept per channel and shown in
// their combos, the writes of one channel, of the shared input type and of channel 0's to all, the
// channel boxes and the waveform's common range.
#include "pages/analog_in_1/CThermocouplePage.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Event.h"
#include "platform/Form.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QPushButton>

namespace {
namespace thermocouple_ranges {
using namespace kiv::analog_in_1;
}  // namespace thermocouple_ranges
}  // namespace

// The channel's code is the module's, listed or not; a code the list lacks selects no entry. A
// code not read selects nothing.
void CThermocouplePage::TakeRangeCodes(const kiv::analog_in_1::TcCodes& codes) {
  for (int c = 0; c < Channels(); ++c) {
    if (codes[size_t(c)]) TakeRange(c, codes[size_t(c)].Value());
    ShowRange(c);
  }
}

void CThermocouplePage::TakeRange(int nChannel, int32_t code) {
  const size_t i = size_t(nChannel);
  m_Range[i] = kiv::ReadOf(code);
  // The record (the calibration dialogs') takes a listed code; an unlisted one leaves it unknown.
  if (RangeIndex(m_Model.ranges, code) >= 0)
    kiv::known::Take<&SAnalogChannelParam::wRange>(m_Params[i], uint16_t(code));
  else
    kiv::known::Forget<&SAnalogChannelParam::wRange>(m_Params[i]);
}

void CThermocouplePage::ShowRange(int nChannel) {
  using namespace thermocouple_ranges;
  if (m_Model.sharedInputType && nChannel != 0) return;  // the one combo shows channel 0's
  QComboBox* combo = kiv::comboItem(this, m_Model.sharedInputType ? tc::kInputType : tc::kRanges[nChannel]);
  if (!combo) return;
  kiv::ShowRead(combo, m_Range[size_t(nChannel)].Map([this](int32_t code) { return RangeIndex(m_Model.ranges, code); }));
}

void CThermocouplePage::OnBnClickedChannelEnable() {
  StoreEnables();
  UpdateWaveChannels(!m_Model.waveRangeOnly);
}

// One range read for every enabled channel; the AD-enable pages: over the module's enables, true
// with none (first -1) when none is on.
bool CThermocouplePage::IsCommonRange() {
  using namespace thermocouple_ranges;
  const bool ad = m_Model.adChannelEnable;
  int first = -1;
  for (int c = 0; c < (ad ? Channels() : kChannels); ++c) {
    const bool on = ad ? m_bEnable[size_t(c)] != 0 : kiv::isChecked(this, tc::kChecks[c]) == kiv::BST_CHECKED;
    if (!on) continue;
    if (!m_Range[size_t(c)]) return false;  // a range not read is common to nothing
    if (first < 0)
      first = c;
    else if (m_Range[size_t(c)] != m_Range[size_t(first)])
      return false;
  }
  if (first < 0 && !ad) return false;
  m_nFirstCommon = first;
  return true;
}

void CThermocouplePage::UpdateWaveChannels(bool bApplyShow) {
  if (!m_pWaveForm) return;
  if (m_Model.adChannelEnable) {
    UpdateAdWaveRange();
    return;
  }
  if (bApplyShow)
    for (int c = 0; c < kChannels; ++c) m_pWaveForm->EnableChannel(c, m_bEnable[size_t(c)] != 0);
  m_WaveRange = {};
  if (IsCommonRange()) {
    const int32_t code = m_Range[size_t(m_nFirstCommon)].Value();
    m_WaveRange = {.nMode = m_nDisplayType, .nReserved1 = code, .nReserved2 = 0, .fMax = 0, .fMin = 0};
    if (m_nDisplayType == 0) {
      float mn = 0, mx = 0;
      QString unit;
      if (GetRangeLimits(uint32_t(code), mn, mx, unit)) {
        m_WaveRange.fMax = mx;
        m_WaveRange.fMin = mn;
      }
    }
  } else {
    m_WaveRange = {.nMode = 1, .nReserved1 = 0, .nReserved2 = 0, .fMax = 0, .fMin = 0};
  }
  kiv::postMessage(m_pWaveForm, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
}

void CThermocouplePage::OnCbnSelchangeRange(int nChannel) {
  using namespace thermocouple_ranges;
  QComboBox* combo = kiv::comboItem(this, tc::kRanges[nChannel]);
  const int index = kiv::comboSelection(combo);
  if (index < 0 || size_t(index) >= m_Model.ranges.size()) return;
  if (index == 0 && !FirmwareAtLeast(m_Model.firmwareRange15mV)) {
    kiv::messageBox(this, QStringLiteral("版本不支持，需V6.13版本以上固件"), QString());
    ShowRange(nChannel);
    return;
  }
  const int32_t code = m_Model.ranges[size_t(index)].code;
  PauseAfterRangeWrite();
  if (!QMR8642K_SetModeAD(Handle(), m_nAddress, code, nChannel)) {
    Log(QStringLiteral("修改输入量程失败"));
    // Refused: the combo goes back on the range the module holds (none when never read).
    ShowRange(nChannel);
  } else {
    TakeRange(nChannel, code);
  }
  m_tLastRangeWrite = PageClock().now();
  UpdateWaveChannels(!m_Model.waveRangeOnly);
}

void CThermocouplePage::PauseAfterRangeWrite() {
  using namespace thermocouple_ranges;
  const auto due = m_tLastRangeWrite + std::chrono::milliseconds(tc::kRangeWritePauseMs);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - PageClock().now()).count();
  if (m_tLastRangeWrite == kiv::Clock::time_point{} || left <= 0) return;
  kiv::Event never(true, false);
  kiv::waitPumping(never, int(left));
}

// Every channel takes the type; a channel whose write is refused keeps the module's code, and the
// combo shows channel 0's code as the module holds it.
void CThermocouplePage::OnCbnSelchangeInputType() {
  using namespace thermocouple_ranges;
  QComboBox* combo = kiv::comboItem(this, tc::kInputType);
  const int index = kiv::comboSelection(combo);
  if (index < 0 || size_t(index) >= m_Model.ranges.size()) return;
  const int32_t code = m_Model.ranges[size_t(index)].code;
  for (int c = 0; c < Channels(); ++c) {
    if (!QMR8642K_SetModeAD(Handle(), m_nAddress, code, c)) {
      Log(QStringLiteral("修改输入类型失败"));
      continue;
    }
    TakeRange(c, code);
  }
  ShowRange(0);
}

void CThermocouplePage::OnBnClickedCopyEnable() {
  using namespace thermocouple_ranges;
  const int state = kiv::isChecked(this, tc::kChecks[0]);
  for (int c = 0; c < kChannels; ++c) {
    kiv::setCheck(this, tc::kChecks[c], state);
    if (state != kiv::BST_CHECKED) kiv::setItemText(this, tc::kValues[c], QStringLiteral(" "));
  }
  StoreEnables();
  UpdateWaveChannels(true);
}

void CThermocouplePage::OnBnClickedCopyRange() {
  using namespace thermocouple_ranges;
  const int index = kiv::comboSelection(kiv::comboItem(this, tc::kRanges[0]));
  if (index < 0 || size_t(index) >= m_Model.ranges.size()) return;
  const int32_t code = m_Model.ranges[size_t(index)].code;
  std::array<int32_t, kChannels> codes;
  codes.fill(code);
  if (!QMR8642K_SetModeAD_Multi(Handle(), m_nAddress, codes.data(), 0, kChannels - 1)) {
    Log(QStringLiteral("修改AI量程失败！"));
  } else {
    for (int c = 0; c < kChannels; ++c) {
      TakeRange(c, code);
      ShowRange(c);
    }
  }
  UpdateWaveChannels(false);
}

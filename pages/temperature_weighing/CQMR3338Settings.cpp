// The QMR-3338's settings: ranges and their copy-down, channel enables, the waveform range, the
// cold junction and the NTC parameters. Each writes to the module at once; a refused write leaves
// the control and the page's value as the module keeps them.
#include "pages/temperature_weighing/CQMR3338.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/ContinueAfter.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "pages/family_bases/TcTemperature.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QComboBox>

#include <cfloat>
#include <cmath>
#include <cstring>

using namespace kiv::timer_ai;
namespace q3338 = kiv::temperature_weighing::q3338;

namespace {

constexpr int kPauseAfterRangeMs = 50;  // the module applies a range before the waveform follows
constexpr int kBValueReg = 224;         // 16 bits, high byte first
constexpr int kRntcReg = 225;           // a float's four bytes in memory order
// The cold-junction calibration: tenths of a degree in one signed register.
constexpr double kCalibMax = 3276.7, kCalibMin = -3276.8;

int32_t TruncatedTenths(double degrees) { return int32_t(std::trunc(degrees * 10 + (degrees < 0 ? -1e-9 : 1e-9))); }

}  // namespace

// ---- ranges ----

void CQMR3338::OnCbnSelchangeRange(int nChannel) {
  const size_t i = size_t(nChannel);
  QComboBox* combo = kiv::comboItem(this, m_Model.rangeIds[i]);
  const int sel = kiv::comboSelection(combo);
  if (sel < 0 || size_t(sel) >= m_Model.table.size()) return;
  const int32_t code = m_Model.table[size_t(sel)].code;
  if (QMR8642K_AISetRng(Handle(), m_nAddress, &code, nChannel, nChannel, 2) != 0) {
    TakeRange(nChannel, kiv::ReadOf(code));
  } else {
    Log(QStringLiteral("修改输入量程失败"));
    ShowRange(nChannel);  // the range the module keeps (none while not read)
  }
  kiv::ContinueAfter(this, kPauseAfterRangeMs, [this] { UpdateWaveRange(); });
}

void CQMR3338::OnBnClickedCopyRange() {
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.rangeIds[0]));
  if (sel < 0 || size_t(sel) >= m_Model.table.size()) return;
  std::array<int32_t, kChannels> codes;
  codes.fill(m_Model.table[size_t(sel)].code);
  if (QMR8642K_AISetRng(Handle(), m_nAddress, codes.data(), 0, kChannels - 1, 2) == 0) {
    Log(QString::asprintf("AI%d~AI%d修改AI量程失败", 0, kChannels - 1));
  } else {
    for (int ch = 0; ch < kChannels; ++ch) {
      TakeRange(ch, kiv::ReadOf(codes[size_t(ch)]));
      ShowRange(ch);
    }
  }
  UpdateWaveRange();
}

void CQMR3338::OnCbnSelchangeDisplayType() {
  CTimerAIPage::OnCbnSelchangeDisplayType();
  UpdateWaveRange();
}

// ---- channel enables ----

// Enables not read are not written: the box goes back to no state.
void CQMR3338::OnBnClickedChannel(int nChannel) {
  if (!m_Enables) {
    ShowEnable(nChannel);
    return;
  }
  std::array<uint8_t, kChannels> enables{};
  for (int ch = 0; ch < kChannels; ++ch) enables[size_t(ch)] = ChannelChecked(ch) ? 1 : 0;
  if (QMR8642K_AMM_AD_SetChanEnableSts(Handle(), m_nAddress, enables.data(), kChannels) != 0) {
    m_Enables = kiv::ReadOf(enables);
  } else {
    Log(QStringLiteral("修改通道使能失败"));
    ShowEnable(nChannel);
  }
  for (int ch = 0; ch < kChannels; ++ch)
    if (ChannelChecked(ch)) kiv::enableItem(this, m_Model.valueIds[size_t(ch)], true);
  UpdateWaveRange();
}

// ---- waveform range ----

// A ticked channel whose range was not read shares none.
bool CQMR3338::AllTickedSameRange() {
  int first = -1;
  for (int ch = 0; ch < kChannels; ++ch) {
    if (!ChannelChecked(ch)) continue;
    if (!RangeRead(ch)) return false;
    if (first < 0) {
      first = ch;
      m_nFirstTicked = ch;
    } else if (RangeRead(ch) != RangeRead(first)) {
      return false;
    }
  }
  return first >= 0;
}

void CQMR3338::UpdateWaveRange() {
  if (!m_pWaveForm) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    if (m_Enables) m_pWaveForm->EnableChannel(ch, Enable(ch) != 0);
    else m_pWaveForm->ShowChannelUnread(ch, true);
  }
  m_WaveRange = SWaveRange{};
  if (AllTickedSameRange()) {
    const int32_t code = RangeRead(m_nFirstTicked).Value();  // read: every ticked channel's is
    m_WaveRange.nMode = m_nDisplayType;
    m_WaveRange.nReserved1 = code;
    float min = 0, max = 0;
    QString unit;
    if (m_nDisplayType == 0 && GetRangeLimits(uint32_t(code), min, max, unit)) {
      m_WaveRange.fMax = max;
      m_WaveRange.fMin = min;
    }
  } else {
    m_WaveRange.nMode = 1;  // raw codes
  }
  // Sent, not posted: the panel takes its copy before the record changes again.
  kiv::sendMessage(m_pWaveForm, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
}

// ---- cold junction ----

// A read that fails shows no temperature, never the reading before.
void CQMR3338::OnBnClickedReadEnvTemp() {
  int32_t tenths = 0;
  const kiv::ReadValue<int32_t> read = kiv::FromCall(QMR8642K_GetCJTemp(Handle(), m_nAddress, &tenths, 1, 2), tenths);
  if (!read) Log(QStringLiteral("读取环境温度失败"));
  kiv::ShowRead(this, q3338::kEnvTemp, read.Map([](int32_t t) { return QString::asprintf("%4.1f", int16_t(t) * 0.1); }));
}

void CQMR3338::OnBnClickedCalibrateTemp() {
  const QString text = kiv::itemText(this, q3338::kCalibValue);
  if (text.isEmpty()) {
    kiv::messageBox(this, QStringLiteral("校准失败：未输入校准值，退出校准。"), QString());
    return;
  }
  // One signed register of tenths: a value past it, or no number, is refused, not cut.
  const std::optional<double> v = kiv::CheckStoredNumber(this, text, kCalibMin, kCalibMax);
  if (!v) return;
  const int32_t tenths = TruncatedTenths(*v);
  const bool taken = QMR8642K_SetCJC(Handle(), m_nAddress, &tenths, 1, 2) != 0;
  if (!taken) Log(QStringLiteral("校准温度失败"));
  kiv::tc::ShowCalibrationWritten(this, q3338::kCalibValue, tenths, taken);
}

// ---- NTC parameters ----

void CQMR3338::OnBnClickedSetBValue() {
  const std::optional<int64_t> v = kiv::CheckStoredItem(this, q3338::kBValue);
  if (!v) return;
  const uint8_t bytes[2] = {uint8_t(*v >> 8), uint8_t(*v & 0xFF)};
  if (QMR8642K_WriteMultiRegs(Handle(), m_nAddress, kBValueReg, 1, bytes) != 0) {
    m_BValue = kiv::ReadOf(int(*v));
  } else {
    Log(QStringLiteral("设置B值失败"));
    ShowBValue();  // refused: the module's B value again (empty when never read)
  }
}

void CQMR3338::OnBnClickedSetRntc() {
  // The registers hold a float: a text that is no number (or past a float) is refused, not sent as 0.
  const std::optional<double> v =
      kiv::CheckStoredNumber(this, kiv::itemText(this, q3338::kRntc), -double(FLT_MAX), double(FLT_MAX));
  if (!v) return;
  const float rntc = float(*v);
  uint8_t bytes[4];
  std::memcpy(bytes, &rntc, sizeof bytes);
  if (QMR8642K_WriteMultiRegs(Handle(), m_nAddress, kRntcReg, 2, bytes) != 0) {
    m_Rntc = kiv::ReadOf(rntc);
  } else {
    Log(QStringLiteral("设置Rntc失败"));
    ShowRntc();
  }
}

// The QMR-3766's settings: ranges and "follow AI0", channel enables, the environment temperature,
// the test parameters with their limits, and the safe-communication time. A refused range or enable
// write leaves the control and the page's value as the module keeps them.
#include "pages/temperature_weighing/CQMR3766.h"

#include "pages/base/StoredValue.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"

#include <QComboBox>

#include <cstring>

using namespace kiv::timer_ai;
namespace p3766 = kiv::temperature_weighing::q3766;

namespace {

// The test parameters' limits.
constexpr int kColdFixedMax = 60, kFilterMax = 20, kCorrectionMin = 5000, kCorrectionMax = 15000;

void PutWord(STestParams& p, size_t at, uint16_t w) { std::memcpy(p.b + at, &w, sizeof w); }

}  // namespace

// ---- ranges ----

void CQMR3766::OnCbnSelchangeRange(int nChannel) {
  const size_t i = size_t(nChannel);
  QComboBox* combo = kiv::comboItem(this, m_Model.rangeIds[i]);
  const int sel = kiv::comboSelection(combo);
  if (sel < 0 || size_t(sel) >= m_Model.table.size()) return;
  const int32_t code = m_Model.table[size_t(sel)].code;
  if (QMR8642K_AMM_AD_SetInputRange(Handle(), m_nAddress, code, nChannel) != 0) {
    m_nRange[i] = code;
    MarkRangesRead(nChannel, 1, true);
  } else {
    Log(QStringLiteral("修改输入量程失败"));
    // The range the module keeps (none while it was not read).
    kiv::setComboSelection(combo, RangeKnown(nChannel) ? RangeIndex(m_Model.table, m_nRange[i]) : -1);
  }
  LetRangeSettle();  // either way, as the module may have begun to apply it
}

// Channels 1..5 take AI0's range, each on its own; AI0 keeps its own.
void CQMR3766::OnBnClickedFollowAI0Range() {
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.rangeIds[0]));
  if (sel < 0 || size_t(sel) >= m_Model.table.size()) return;
  const int32_t code = m_Model.table[size_t(sel)].code;
  for (int ch = 1; ch < kChannels; ++ch) {
    if (QMR8642K_AMM_AD_SetInputRange(Handle(), m_nAddress, code, ch) == 0) {
      Log(QStringLiteral("修改输入量程失败"));
      continue;
    }
    m_nRange[size_t(ch)] = code;
    MarkRangesRead(ch, 1, true);
    kiv::setComboSelection(kiv::comboItem(this, m_Model.rangeIds[size_t(ch)]), sel);
  }
}

// ---- channel enables ----

bool CQMR3766::ReadEnablesBeforeWrite() {
  if (m_bEnablesRead) return true;
  std::array<uint8_t, kChannels> enables{};
  if (QMR8642K_AMM_AD_GetChanEnableSts(Handle(), m_nAddress, enables.data(), 0, kChannels - 1) == 0) {
    Log(QStringLiteral("获取AI通道使能状态失败"));
    return false;
  }
  for (int ch = 0; ch < kChannels; ++ch) m_byEnable[size_t(ch)] = enables[size_t(ch)] ? 1 : 0;
  m_bEnablesRead = true;
  return true;
}

// The write carries every channel's enable: the others must be the module's.
void CQMR3766::OnBnClickedChannelEnable(int nChannel) {
  const uint8_t tick = ChannelChecked(nChannel) ? 1 : 0;
  if (ReadEnablesBeforeWrite()) {
    std::array<uint8_t, kChannels> enables = m_byEnable;
    enables[size_t(nChannel)] = tick;
    if (QMR8642K_AMM_AD_SetChanEnableSts(Handle(), m_nAddress, enables.data(), kChannels) != 0)
      m_byEnable = enables;
    else
      Log(QString::asprintf("AI%d修改使能状态失败", nChannel));
  }
  for (int ch = 0; ch < kChannels; ++ch) ShowEnable(ch);
}

// ---- environment temperature ----

void CQMR3766::OnBnClickedReadEnvTemp() {
  float degrees = 0;
  if (QMR8642K_GetEnvironmentTemp(Handle(), m_nAddress, &degrees) == 0) {
    Log(QStringLiteral("读取环境温度失败"));
    kiv::setItemText(this, p3766::kEnvTemp, QString());  // not read: never the reading before
    return;
  }
  kiv::setItemText(this, p3766::kEnvTemp, QString::asprintf("%4.1f", double(degrees)));
}

// ---- test parameters ----

void CQMR3766::CheckTestParam(int id, int min, int max, const char* logText) {
  const std::optional<double> typed = kiv::TypedNumber(kiv::itemText(this, id));
  if (!typed) return;  // no number: "应用" refuses it with the range
  const double v = *typed;
  if (v >= min && v <= max) return;
  kiv::setItemText(this, id, QString::number(v > max ? max : min));
  Log(QString::fromUtf8(logText));
}

void CQMR3766::OnEnKillfocusColdFixedValue() { CheckTestParam(p3766::kColdFixed, 0, kColdFixedMax, "冷端固定值0~60"); }

void CQMR3766::OnEnKillfocusFilterConstant() { CheckTestParam(p3766::kFilter, 0, kFilterMax, "数字滤波时间常数0~20"); }

// The record also carries bytes the page does not show: they go back only as the module gave them.
bool CQMR3766::ReadTestParamsBeforeWrite() {
  if (m_bTestParamsRead) return true;
  STestParams params{};
  if (QMR8642K_GetTestPara(Handle(), m_nAddress, &params) == 0) {
    Log(QStringLiteral("获取设备测试参数失败"));
    return false;
  }
  m_TestParams = params;
  m_bTestParamsRead = true;
  ShowTestParams(true);
  return true;
}

void CQMR3766::OnBnClickedApplyTestParams() {
  if (!ReadTestParamsBeforeWrite()) return;
  // The two edits checked when they lose the focus are checked again: a record never leaves with
  // a value past its limits.
  OnEnKillfocusColdFixedValue();
  OnEnKillfocusFilterConstant();
  CheckTestParam(p3766::kCorrection, kCorrectionMin, kCorrectionMax, "冷端补尝修正值5000~15000");
  const std::optional<int64_t> coldFixed = kiv::CheckStoredItem(this, p3766::kColdFixed, {0, kColdFixedMax});
  if (!coldFixed) return;
  const std::optional<int64_t> filter = kiv::CheckStoredItem(this, p3766::kFilter, {0, kFilterMax});
  if (!filter) return;
  const std::optional<int64_t> correction =
      kiv::CheckStoredItem(this, p3766::kCorrection, {kCorrectionMin, kCorrectionMax});
  if (!correction) return;
  STestParams p = m_TestParams;  // the bytes the page does not show go back as read
  p.b[p3766::kFrequencyByte] = uint8_t(kiv::comboSelection(kiv::comboItem(this, p3766::kFrequency)));
  p.b[p3766::kColdSelectByte] = uint8_t(kiv::comboSelection(kiv::comboItem(this, p3766::kColdSelect)));
  p.b[p3766::kColdChannelByte] = uint8_t(kiv::comboSelection(kiv::comboItem(this, p3766::kColdChannel)));
  p.b[p3766::kModeByte] = uint8_t(kiv::comboSelection(kiv::comboItem(this, p3766::kMeasureMode)));
  PutWord(p, p3766::kColdFixedWord, uint16_t(*coldFixed));
  p.b[p3766::kFilterByte] = uint8_t(*filter);
  PutWord(p, p3766::kCorrectionWord, uint16_t(*correction));
  if (QMR8642K_SetTestPara(Handle(), m_nAddress, &p) == 0) {
    Log(QStringLiteral("设置设备测试参数失败"));
    ShowTestParams(false);  // refused: every field back on the record the module holds
    return;
  }
  m_TestParams = p;
}

// ---- safe-communication time ----

void CQMR3766::OnBnClickedSetSafeTime() {
  if (const kiv::SafeTimeWrite w = kiv::SetSafeTime(this, Handle(), m_nAddress, kiv::temperature_weighing::SafeTime3766(),
                                                    [this](const QString& text) { Log(text); })) {
    m_nSafeTime = w.value;
    m_bSafeTimeRead = true;
  }
}

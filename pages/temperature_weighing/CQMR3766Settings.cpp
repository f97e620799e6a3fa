// The QMR-3766's settings: ranges and "follow AI0", channel enables, the environment temperature,
// the test parameters with their limits, and the safe-communication time. A refused range or enable
// write leaves the control and the page's value as the module keeps them.
#include "pages/temperature_weighing/CQMR3766.h"

#include "pages/base/ReadForm.h"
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
    TakeRange(nChannel, kiv::ReadOf(code));
  } else {
    Log(QStringLiteral("修改输入量程失败"));
    ShowRange(nChannel);  // the range the module keeps (none while it was not read)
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
    TakeRange(ch, kiv::ReadOf(code));
    ShowRange(ch);
  }
}

// ---- channel enables ----

bool CQMR3766::ReadEnablesBeforeWrite() {
  if (m_Enables) return true;
  std::array<uint8_t, kChannels> enables{};
  m_Enables = kiv::FromCall(QMR8642K_AMM_AD_GetChanEnableSts(Handle(), m_nAddress, enables.data(), 0, kChannels - 1),
                            enables);
  if (!m_Enables) Log(QStringLiteral("获取AI通道使能状态失败"));
  return m_Enables.IsRead();
}

// The write carries every channel's enable: the others must be the module's.
void CQMR3766::OnBnClickedChannelEnable(int nChannel) {
  const uint8_t tick = ChannelChecked(nChannel) ? 1 : 0;
  if (ReadEnablesBeforeWrite()) {
    std::array<uint8_t, kChannels> enables = m_Enables.Value();
    enables[size_t(nChannel)] = tick;
    if (QMR8642K_AMM_AD_SetChanEnableSts(Handle(), m_nAddress, enables.data(), kChannels) != 0)
      m_Enables = kiv::ReadOf(enables);
    else
      Log(QString::asprintf("AI%d修改使能状态失败", nChannel));
  }
  for (int ch = 0; ch < kChannels; ++ch) ShowEnable(ch);
}

// ---- environment temperature ----

// A read that fails shows no temperature, never the reading before.
void CQMR3766::OnBnClickedReadEnvTemp() {
  float degrees = 0;
  const kiv::ReadValue<float> read = kiv::FromCall(QMR8642K_GetEnvironmentTemp(Handle(), m_nAddress, &degrees), degrees);
  if (!read) Log(QStringLiteral("读取环境温度失败"));
  kiv::ShowRead(this, p3766::kEnvTemp, read.Map([](float t) { return QString::asprintf("%4.1f", double(t)); }));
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
  if (m_TestParams) return true;
  STestParams params{};
  m_TestParams = kiv::FromCall(QMR8642K_GetTestPara(Handle(), m_nAddress, &params), params);
  if (!m_TestParams) {
    Log(QStringLiteral("获取设备测试参数失败"));
    return false;
  }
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
  STestParams p = m_TestParams.Value();  // the bytes the page does not show go back as read
  // A combo without a row (the module's byte has none) sends the module's byte, never "none".
  const auto chosen = [&](int id, size_t byte) {
    const int row = kiv::comboSelection(kiv::comboItem(this, id));
    if (row >= 0) p.b[byte] = uint8_t(row);
  };
  chosen(p3766::kFrequency, p3766::kFrequencyByte);
  chosen(p3766::kColdSelect, p3766::kColdSelectByte);
  chosen(p3766::kColdChannel, p3766::kColdChannelByte);
  chosen(p3766::kMeasureMode, p3766::kModeByte);
  PutWord(p, p3766::kColdFixedWord, uint16_t(*coldFixed));
  p.b[p3766::kFilterByte] = uint8_t(*filter);
  PutWord(p, p3766::kCorrectionWord, uint16_t(*correction));
  if (QMR8642K_SetTestPara(Handle(), m_nAddress, &p) == 0) {
    Log(QStringLiteral("设置设备测试参数失败"));
    ShowTestParams();  // the fields back on the record the module holds, not the refused one
    return;
  }
  m_TestParams = kiv::ReadOf(p);
}

// ---- safe-communication time ----

void CQMR3766::OnBnClickedSetSafeTime() {
  const kiv::SafeTimeWrite w = kiv::SetSafeTime(this, Handle(), m_nAddress, kiv::temperature_weighing::SafeTime3766(),
                                                [this](const QString& text) { Log(text); }, m_SafeTime);
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held;
}

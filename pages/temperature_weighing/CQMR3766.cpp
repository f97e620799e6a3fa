/*
 * Builds the page's settings controls, fills them from the module and turns raw codes into channel
 * text. Each start-up or repeat read makes its device calls first and returns a closure holding
 * the results. That closure alone changes the members and the widgets, so it has to run on the UI
 * thread. Values go through kiv::ReadValue, which keeps "not read" apart from zero, and the
 * handlers wired here work on the same held enables, test parameters and safe time.
 */
#include "pages/temperature_weighing/CQMR3766.h"

#include "pages/base/AnalogRange.h"
#include "pages/base/ReadForm.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstring>

using namespace kiv::timer_ai;
namespace q3766 = kiv::temperature_weighing::q3766;

namespace {

// Both ends are inclusive. The voltage codes that FormatChannelValue words itself (2, 3, 13, 129,
// 130) all lie outside, so no code takes both paths.
constexpr int32_t kFirstTemperatureCode = 16, kLastTemperatureCode = 113;
constexpr int kParamEditW = 40, kParamComboW = 96;  // dialog units

// The 16-bit value at byte offset `at`, in host byte order; at + 1 must still lie inside p.b. The
// copy avoids an unaligned access, and PutWord in the settings code stores with the same layout.
uint16_t Word(const STestParams& p, size_t at) {
  uint16_t w;
  std::memcpy(&w, p.b + at, sizeof w);
  return w;
}

// TickReadsBreaks and FormatChannelValue must share this test: a code that only the formatter took
// for a temperature would wait for a break state that no tick had asked for.
bool TemperatureCode(int32_t code) { return code >= kFirstTemperatureCode && code <= kLastTemperatureCode; }

}  // namespace

// ---- template ----

void CQMR3766::CreateControls(unsigned nIDTemplate) {
  // First, because the connections below look the controls up by id.
  CTimerAIPage::CreateControls(nIDTemplate);
  kiv::onClicked(this, q3766::kFollow, [this] { OnBnClickedFollowAI0Range(); });
  // The check boxes' ids must run consecutively from kFirstCheck. ch is captured by value, so each
  // handler keeps its own channel after the loop ends.
  for (int ch = 0; ch < kChannels; ++ch)
    kiv::onClicked(this, q3766::kFirstCheck + ch, [this, ch] { OnBnClickedChannelEnable(ch); });
  kiv::onClicked(this, q3766::kReadEnvTemp, [this] { OnBnClickedReadEnvTemp(); });
  kiv::onClicked(this, q3766::kApply, [this] { OnBnClickedApplyTestParams(); });
  kiv::onClicked(this, q3766::kSetSafeTime, [this] { OnBnClickedSetSafeTime(); });
  // editingFinished comes on Enter as well as on loss of focus. The correction edit has no such
  // handler; its limits are checked when 应用 is clicked.
  connect(kiv::itemAs<QLineEdit>(this, q3766::kColdFixed), &QLineEdit::editingFinished, this,
          [this] { OnEnKillfocusColdFixedValue(); });
  connect(kiv::itemAs<QLineEdit>(this, q3766::kFilter), &QLineEdit::editingFinished, this,
          [this] { OnEnKillfocusFilterConstant(); });
}

void CQMR3766::BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) {
  auto* group = new QGroupBox(outer);
  auto* grid = new QGridLayout(group);
  // A row's index is the byte exchanged with the module: ShowTestParams selects row p.b[byte], and
  // 应用 writes the selected row back. Choosing "60Hz", row 1, sends 1. Reordering or inserting
  // items would therefore change what is sent.
  const auto combo = [group](int id, std::initializer_list<const char*> items) {
    auto* c = kiv::makeControl<QComboBox>(id, group);
    c->setFixedWidth(kiv::dluX(c->font(), kParamComboW));
    for (const char* text : items) kiv::addComboItem(c, QString::fromUtf8(text));
    kiv::ShowRead(c, kiv::ReadValue<int>());  // none until the module's parameters are read
    return c;
  };
  int r = 0;
  kiv::form::labelledRow(grid, r++, QStringLiteral("电源频率"), {combo(q3766::kFrequency, {"50Hz", "60Hz"})});
  kiv::form::labelledRow(grid, r++, QStringLiteral("数字滤波时间常数"), {kiv::form::edit(q3766::kFilter, group, kParamEditW)});
  kiv::form::labelledRow(grid, r++, QStringLiteral("冷端选择"),
                         {combo(q3766::kColdSelect, {"0:固定值", "1:内部冷端传感器", "2:外部通道"})});
  kiv::form::labelledRow(grid, r++, QStringLiteral("冷端固定值"), {kiv::form::edit(q3766::kColdFixed, group, kParamEditW)});
  kiv::form::labelledRow(grid, r++, QStringLiteral("冷端通道"), {combo(q3766::kColdChannel, {"0", "1", "2", "3", "4", "5"})});
  kiv::form::labelledRow(grid, r++, QStringLiteral("冷端补尝修正值"),
                         {kiv::form::edit(q3766::kCorrection, group, kParamEditW)});
  kiv::form::labelledRow(grid, r++, QStringLiteral("测量模式"), {combo(q3766::kMeasureMode, {"0:普通模式", "1:慢速模式"})});
  grid->addWidget(kiv::form::button(q3766::kApply, QStringLiteral("应用"), group), r++, 1, Qt::AlignLeft);
  auto* reading = kiv::form::edit(q3766::kEnvTemp, group, kParamEditW);
  reading->setReadOnly(true);
  auto* ambient = new QWidget(group);
  auto* line = new QHBoxLayout(ambient);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(kiv::form::button(q3766::kReadEnvTemp, QStringLiteral("读取"), ambient));
  line->addWidget(reading);
  line->addWidget(new QLabel(QStringLiteral("℃"), ambient));
  line->addStretch(1);
  kiv::form::labelledRow(grid, r++, QStringLiteral("环境温度"), {ambient});
  kiv::safeTimeRow(grid, r, group, kiv::temperature_weighing::SafeTime3766());
  grid->setColumnStretch(2, 1);
  column->addWidget(group);
}

// ---- start-up ----

// Worker thread, in the module's order: the identity (only its failure is noted), the test
// parameters, each channel's range and the enables.
kiv::FirstReadsShow CQMR3766::ReadRanges(int32_t h, int address, const STimerVariant* variant, int channels,
                                         kiv::WorkerCycle& cycle) {
  _QMR8642K_DEVICE_INFO record{};
  const auto info = kiv::FromCall(QMR8642K_GetDeviceInfo(h, address, &record), record);
  kiv::FirstReadsShow params = ReadTestParams(h, address, true);
  kiv::FirstReadsShow ranges = ReadRangeCodes(h, address);
  kiv::FirstReadsShow enables = ReadEnables(h, address, true);
  // The four results are shown in the order they were read, so the log rows of several failures
  // keep that order too.
  return [this, info, params, ranges, enables] {
    if (!info) Log(QStringLiteral("获取设备信息失败，或将引起不可预计问题"));
    params();
    ranges();
    enables();
  };
}

// Worker thread, at a tick while a range is unknown (a start that could not read them): the test
// parameters, the ranges, the enables and the safe time again, a value held before kept when its
// read fails; the tick's failed read is the row of a silent module.
kiv::FirstReadsShow CQMR3766::RereadRanges(int32_t h, int address, const STimerVariant*, int, kiv::WorkerCycle&) {
  kiv::FirstReadsShow params = ReadTestParams(h, address, false);
  kiv::FirstReadsShow ranges = ReadRangeCodes(h, address);
  kiv::FirstReadsShow enables = ReadEnables(h, address, false);
  kiv::FirstReadsShow safeTime = ReadSafeTime(h, address, false);
  return [params, ranges, enables, safeTime] {
    params();
    ranges();
    enables();
    safeTime();
  };
}

kiv::FirstReadsShow CQMR3766::ReadTestParams(int32_t h, int address, bool logFailure) {
  STestParams params{};
  const kiv::ReadValue<STestParams> read = kiv::FromCall(QMR8642K_GetTestPara(h, address, &params), params);
  return [this, read, logFailure] {
    // The first record held wins. One that 应用 has read or written between this read and its
    // showing is not replaced by the older copy, and controls already filled stay as they are.
    if (read && !m_TestParams) {
      m_TestParams = read;
      ShowTestParams(true);
    } else if (!read && logFailure) {
      Log(QStringLiteral("获取设备测试参数失败"));
    }
  };
}

// Worker thread: each channel's range; one not read leaves its combo without a selection.
kiv::FirstReadsShow CQMR3766::ReadRangeCodes(int32_t h, int address) {
  std::array<kiv::ReadValue<int32_t>, kChannels> codes{};
  // A channel that fails does not end the loop; the others still get their ranges.
  for (int ch = 0; ch < kChannels; ++ch) {
    int32_t code = 0;
    codes[size_t(ch)] = kiv::FromCall(QMR8642K_AMM_AD_GetInputRange(h, address, &code, ch), code);
  }
  return [this, codes] {
    for (int ch = 0; ch < kChannels; ++ch) {
      TakeRange(ch, codes[size_t(ch)]);
      ShowRange(ch);
    }
  };
}

// Unread enables: a row, every box shows no state, and the page counts every channel as enabled.
kiv::FirstReadsShow CQMR3766::ReadEnables(int32_t h, int address, bool logFailure) {
  std::array<uint8_t, kChannels> enables{};
  // One call covers all channels; its last two arguments are the first and last channel, both
  // inclusive.
  const auto read =
      kiv::FromCall(QMR8642K_AMM_AD_GetChanEnableSts(h, address, enables.data(), 0, kChannels - 1), enables);
  return [this, read, logFailure] {
    if (!read && logFailure) Log(QStringLiteral("获取AI通道使能状态失败"));
    m_Enables = m_Enables.Refreshed(read);  // read before: kept
    for (int ch = 0; ch < kChannels; ++ch) ShowEnable(ch);
  };
}

// Worker thread: the safe time, last.
kiv::FirstReadsShow CQMR3766::ReadSideBlocks(int32_t h, int address) { return ReadSafeTime(h, address, true); }

kiv::FirstReadsShow CQMR3766::ReadSafeTime(int32_t h, int address, bool logFailure) {
  int32_t time = 0;
  const kiv::ReadValue<int32_t> read = kiv::FromCall(QMR8642K_GetDevSafeTime(h, address, &time), time);
  return [this, read, logFailure] {
    if (!read) {  // the edit stays as it is: no time to show or to set back
      if (logFailure) Log(QStringLiteral("读取安全通信时间失败"));
      return;
    }
    // A time already held, perhaps set by the user after this read was made, is neither replaced
    // nor shown again.
    if (m_SafeTime) return;
    m_SafeTime = read;
    kiv::ShowSafeTime(this, kiv::temperature_weighing::SafeTime3766(), read.Value());
  };
}

// With onlyUnset false, as after a refused write, every field returns to the held record and typed
// text is lost. A byte beyond a combo's rows, such as 6 for the cold-end channel with rows 0 to 5,
// leaves it without a selection.
void CQMR3766::ShowTestParams(bool onlyUnset) {
  const auto combo = [&](int id, size_t byte) {
    QComboBox* c = kiv::comboItem(this, id);
    if (onlyUnset && kiv::comboSelection(c) >= 0) return;
    kiv::ShowRead(c, m_TestParams.Map([byte](const STestParams& p) { return int(p.b[byte]); }));
  };
  const auto edit = [&](int id, auto value) {
    // An edit holding only blanks counts as empty and is filled.
    if (onlyUnset && !kiv::itemText(this, id).trimmed().isEmpty()) return;
    kiv::ShowRead(this, id, m_TestParams.Map([&value](const STestParams& p) { return QString::number(value(p)); }));
  };
  combo(q3766::kFrequency, q3766::kFrequencyByte);
  combo(q3766::kColdSelect, q3766::kColdSelectByte);
  combo(q3766::kColdChannel, q3766::kColdChannelByte);
  combo(q3766::kMeasureMode, q3766::kModeByte);
  edit(q3766::kColdFixed, [](const STestParams& p) { return Word(p, q3766::kColdFixedWord); });
  edit(q3766::kFilter, [](const STestParams& p) { return p.b[q3766::kFilterByte]; });
  edit(q3766::kCorrection, [](const STestParams& p) { return Word(p, q3766::kCorrectionWord); });
}

// While the enables are unread the box shows no state, yet the value stays active, since Enable
// then answers 1. A disabled channel's text is blanked so that its last reading does not linger.
void CQMR3766::ShowEnable(int nChannel) {
  const int valueId = m_Model.valueIds[size_t(nChannel)];
  const bool on = Enable(nChannel) != 0;
  kiv::ShowRead(this, m_Model.checkIds[size_t(nChannel)], EnableRead(nChannel));
  kiv::enableItem(this, valueId, on);
  if (!on) kiv::setItemText(this, valueId, QStringLiteral(" "));
}

// ---- acquisition ----

// The break states are read once a tick, when a shown channel is on a temperature range.
bool CQMR3766::TickReadsBreaks() const {
  if (m_nDisplayType != 0) return false;
  // One match is enough. A range not yet read counts as no temperature range, so it asks for no
  // break states.
  for (int ch = 0; ch < kChannels; ++ch)
    if (ChannelChecked(ch) && RangeRead(ch).Map(TemperatureCode).ValueOr(false)) return true;
  return false;
}

// A temperature range's text by the channel's break state: not read while that is not.
kiv::ReadText CQMR3766::FormatChannelValue(int nChannel, int32_t code, int32_t nRaw, float& value) {
  // These five codes replace the formatter's text with four decimals: 1.25 on code 13 becomes
  // "1.2500V", on code 2 "1.2500mV".
  QString text;
  value = FormatRangeValueFine(uint32_t(code), unsigned(nRaw), text);
  if (code == 13 || code == 130)
    text = QString::asprintf("%.4fV", double(value));
  else if (code == 129 || code == 2 || code == 3)
    text = QString::asprintf("%.4fmV", double(value));
  if (!TemperatureCode(code)) return Converted(text);
  // An open sensor changes only the text to 8888.8; `value` still carries the number converted
  // from the raw code.
  return BreakRead(nChannel).Map([&text](bool open) { return open ? kiv::ReadOf(QStringLiteral("8888.8")) : Converted(text); });
}

// What the user does on the four-output pages read on worker threads.
#include "pages/output_counter/CWorkerAOPage.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <utility>

namespace {
namespace worker_ao_actions {

using namespace kiv::output_counter;
namespace wids = kiv::output_counter::idsWorkerAO;

// The combo row of a range code, or -1.
int RowOf(std::span<const kiv::ao::RangeEntry> rows, int32_t code) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (int32_t(rows[i].code) == code) return int(i);
  return -1;
}

}  // namespace worker_ao_actions
}  // namespace

// ---- helpers ----

QSlider* CWorkerAOPage::Slider(int ch) { return kiv::itemAs<QSlider>(this, worker_ao_actions::wids::kSlider[ch]); }

void CWorkerAOPage::MoveSlider(int ch, int32_t code) {
  const QSignalBlocker quiet(Slider(ch));
  Slider(ch)->setValue(code);
}

QString CWorkerAOPage::CodeToValueText(int ch, int32_t code) const {
  const kiv::ao::RangeLimits& limits = Limits(ch);
  return limits.known ? kiv::ao::Fixed3(float(kiv::ao::ValueOfCode(limits, code))) : QString();
}

void CWorkerAOPage::TakeRange(int ch, const kiv::ReadValue<int32_t>& code) { m_Range[size_t(ch)] = code; }

// A code none of the page's rows has gets no limits, and then nothing is converted or written.
kiv::ao::RangeLimits CWorkerAOPage::Limits(int ch) const {
  using namespace worker_ao_actions;
  const kiv::ReadValue<int32_t>& code = m_Range[size_t(ch)];
  if (!code || RowOf(m_Model.ranges, code.Value()) < 0) return {};
  return kiv::ao::LimitsOf(uint32_t(code.Value()));
}

void CWorkerAOPage::ShowLabels(int ch) {
  using namespace worker_ao_actions;
  if (!Limits(ch).known) return;  // the labels stay as they are
  const std::array<const char*, 3>* labels = WorkerAOLabels(uint32_t(m_Range[size_t(ch)].Value()));
  if (!labels) return;
  for (size_t i = 0; i < 3; ++i)
    kiv::setItemText(this, m_Model.labelIds[size_t(ch)][i], QString::fromUtf8((*labels)[i]));
}

void CWorkerAOPage::SelectRange(int ch) {
  using namespace worker_ao_actions;
  const auto row = [this](int32_t code) { return RowOf(m_Model.ranges, code); };
  kiv::ShowRead(kiv::comboItem(this, m_Model.rangeIds[ch]), m_Range[size_t(ch)].Map(row));
}

void CWorkerAOPage::EnableWrites(int ch) {
  using namespace worker_ao_actions;
  const bool known = Limits(ch).known;
  for (int id : {m_Model.valueIds[ch], wids::kSetPowerOn[ch], wids::kSetSafe[ch]}) kiv::enableItem(this, id, known);
  // The slider stands at the output read: off until a read gives it.
  kiv::enableItem(this, wids::kSlider[ch], known && m_Output[size_t(ch)].IsRead());
}

void CWorkerAOPage::SetValueText(int ch, const kiv::ReadText& text) {
  const bool guard = std::exchange(m_bTextGuard, true);
  kiv::ShowRead(this, m_Model.valueIds[ch], text);
  m_bTextGuard = guard;
}

kiv::ReadText CWorkerAOPage::ValueTextOf(int ch, const kiv::ReadValue<int32_t>& code) const {
  return code.Map([this, ch](int32_t c) {
    return Limits(ch).known ? kiv::ReadOf(CodeToValueText(ch, c)) : kiv::ReadText();
  });
}

kiv::ReadValue<int32_t> CWorkerAOPage::ReadCode(int32_t (*call)(int32_t, int32_t, int32_t*, int32_t), int ch) const {
  int32_t code = 0;
  return kiv::FromCall(call(Handle(), m_nAddress, &code, ch), code);
}

bool CWorkerAOPage::WriteCode(int ch, int32_t code) {
  if (!QMR8642K_WriteDeviceDA(Handle(), m_nAddress, code, ch)) {
    Log(QString::fromUtf8(m_Model.writeFailure));
    return false;
  }
  m_nSliderCode[ch] = code;
  if (m_Output[size_t(ch)]) m_Output[size_t(ch)] = kiv::ReadOf(code);  // what the module holds until the next read
  return true;
}

void CWorkerAOPage::ReadBackAfterWrite(int ch) {
  using namespace worker_ao_actions;
  const kiv::ReadValue<int32_t> code = ReadCode(QMR8642K_GetDeviceDAVal, ch);
  if (!code) {
    Log(QStringLiteral("获取模拟量输出失败"));
    ShowReadBack(ch, code);  // not read: not the reading from before the write
    return;
  }
  m_Output[size_t(ch)] = code;
  MoveSlider(ch, code.Value());
  ShowReadBack(ch, code);
}

// A live read-back: the code's value when read under a range the page knows, else not read.
void CWorkerAOPage::ShowReadBack(int ch, const kiv::ReadValue<int32_t>& code) {
  using namespace worker_ao_actions;
  m_ReadBackText[size_t(ch)] = code.Map([this, ch](int32_t c) {
    return Limits(ch).known ? kiv::ReadOf(CodeToValueText(ch, c)) : kiv::ReadText();
  });
  kiv::ShowRead(this, wids::kReadBack[ch], m_ReadBackText[size_t(ch)]);
}

// ---- ranges and slopes ----

void CWorkerAOPage::OnCbnSelchangeRange(int ch) {
  if (!Acts()) return;
  QComboBox* combo = kiv::comboItem(this, m_Model.rangeIds[ch]);
  const int row = combo->currentIndex();
  if (row < 0 || row >= int(m_Model.ranges.size())) return;
  const int32_t code = int32_t(m_Model.ranges[size_t(row)].code);
  if (!QMR8642K_SetOutPutRangeDA(Handle(), m_nAddress, code, ch)) {
    Log(QStringLiteral("设置输出模式失败"));
    SelectRange(ch);  // the module kept its range
    return;
  }
  if (m_Model.rangePerChannel) {
    TakeRange(ch, kiv::ReadOf(code));
    EnableWrites(ch);
    ReadStoredUnderNewRange(ch);
    return;
  }
  for (int c = 0; c < kChannels; ++c) {
    TakeRange(c, kiv::ReadOf(code));
    EnableWrites(c);
  }
  for (int c = 0; c < kChannels; ++c)
    if (!RewriteUnderNewRange(c)) return;
}

// One channel after the module-wide range changed: its power-on and safe values shown in the new
// range, and its present code written again so that the output keeps its code. False: a failed
// read ends the change here.
bool CWorkerAOPage::RewriteUnderNewRange(int ch) {
  using namespace worker_ao_actions;
  const size_t c = size_t(ch);
  const kiv::ReadValue<int32_t> powerOn = ReadCode(QMR8642K_GetPowerOnValueDA, ch);
  if (!powerOn) {
    Log(QStringLiteral("获取上电值失败"));
    return false;
  }
  m_PowerOn[c] = powerOn;
  for (int id : {wids::kPowerOnShown[ch], wids::kPowerOnSet[ch]}) kiv::ShowRead(this, id, ValueTextOf(ch, powerOn));
  const kiv::ReadValue<int32_t> safe = ReadCode(QMR8642K_GetSafeValueDA, ch);
  if (!safe) {
    Log(QStringLiteral("获取安全值失败"));
    return false;
  }
  m_Safe[c] = safe;
  for (int id : {wids::kSafeShown[ch], wids::kSafeSet[ch]}) kiv::ShowRead(this, id, ValueTextOf(ch, safe));
  const kiv::ReadValue<int32_t> output = ReadCode(QMR8642K_GetDeviceDAVal, ch);
  if (!output) Log(QStringLiteral("获取模拟量输出失败"));
  m_Output[c] = m_Output[c].Refreshed(output);
  ShowLabels(ch);
  if (!m_Output[c]) return true;  // no code of its own to keep: nothing written
  const int32_t code = m_Output[c].Value();
  MoveSlider(ch, code);
  m_pPacer[ch]->cancel();
  if (WriteCode(ch, code)) SetValueText(ch, ValueTextOf(ch, kiv::ReadOf(code)));
  return true;
}

// One channel after its own range changed: its values read and shown in the new range; nothing is
// written and the slider stays.
void CWorkerAOPage::ReadStoredUnderNewRange(int ch) {
  using namespace worker_ao_actions;
  const size_t c = size_t(ch);
  const struct {
    kiv::ReadValue<int32_t>& into;
    int32_t (*call)(int32_t, int32_t, int32_t*, int32_t);
    const char* failure;
  } reads[] = {{m_PowerOn[c], QMR8642K_GetPowerOnValueDA, "获取上电值失败"},
               {m_Safe[c], QMR8642K_GetSafeValueDA, "获取安全值失败"},
               {m_Output[c], QMR8642K_GetDeviceDAVal, "获取模拟量输出失败"}};
  for (const auto& r : reads) {  // a value read before keeps it when its re-read fails
    const kiv::ReadValue<int32_t> fresh = ReadCode(r.call, ch);
    if (!fresh) Log(QString::fromUtf8(r.failure));
    r.into = r.into.Refreshed(fresh);
  }
  ShowLabels(ch);
  const bool guard = std::exchange(m_bTextGuard, true);
  SetValueText(ch, ValueTextOf(ch, m_Output[c]));
  ShowStored(ch);
  m_bTextGuard = guard;
}

// The power-on and safe values in the channel's range; one never read shows nothing.
void CWorkerAOPage::ShowStored(int ch) {
  using namespace worker_ao_actions;
  for (int id : {wids::kPowerOnShown[ch], wids::kPowerOnSet[ch]}) kiv::ShowRead(this, id, ValueTextOf(ch, m_PowerOn[size_t(ch)]));
  for (int id : {wids::kSafeShown[ch], wids::kSafeSet[ch]}) kiv::ShowRead(this, id, ValueTextOf(ch, m_Safe[size_t(ch)]));
}

void CWorkerAOPage::OnCbnSelchangeSlope(int ch) {
  if (!Acts()) return;
  QComboBox* combo = kiv::comboItem(this, m_Model.slopeIds[ch]);
  const int index = combo->currentIndex();
  if (!QMR8642K_SetSlopeDA(Handle(), m_nAddress, index, ch)) {
    Log(QStringLiteral("设置输出斜率失败"));
    kiv::ShowRead(combo, m_Slope[size_t(ch)]);  // the module kept its slope
    return;
  }
  if (m_Model.rangePerChannel)
    m_Slope[size_t(ch)] = kiv::ReadOf(int32_t(index));
  else
    m_Slope.fill(kiv::ReadOf(int32_t(index)));
}

void CWorkerAOPage::OnBnClickedFollowChannel0() {
  using namespace worker_ao_actions;
  if (!m_Range[0]) {  // no range of channel 0 read to give the others
    Log(QStringLiteral("设置输出模式失败"));
    return;
  }
  std::array<int32_t, kChannels> codes;
  codes.fill(m_Range[0].Value());
  if (!QMR8642K_SetOutPutRangeDA_Addr(Handle(), m_nAddress, kFollowRangeRegister, codes.data(), 0, kChannels - 1)) {
    Log(QStringLiteral("设置输出模式失败"));
    return;
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    TakeRange(ch, kiv::ReadOf(codes[size_t(ch)]));
    SelectRange(ch);
    ShowLabels(ch);
    EnableWrites(ch);
  }
}

// ---- output values ----

void CWorkerAOPage::OnHScroll(int ch, int position) {
  if (!Acts() || !Limits(ch).known) return;  // no range: nothing is written
  m_nSliderCode[ch] = position;
  if (m_Model.writesOnChange) {
    m_bSliderText = true;  // the pacer writes, at most once a period
    kiv::setItemText(this, m_Model.valueIds[ch], CodeToValueText(ch, position));
    m_bSliderText = false;
  }
  m_pPacer[ch]->step(position);
}

// Enter: the typed value clamped to the range; the code read back is shown.
void CWorkerAOPage::OnEnterOutputValue(int ch) {
  if (!Acts() || m_Model.writesOnChange) return;
  const kiv::ao::RangeLimits& limits = Limits(ch);
  if (!limits.known) return;  // no span to convert with: nothing is written
  const std::optional<double> typed = kiv::TypedNumber(kiv::itemText(this, m_Model.valueIds[ch]));
  if (!typed) {  // a text that is no number never moves the output
    kiv::RefuseNotANumber(this);
    return;
  }
  const double x = *typed;
  const int32_t code = x > limits.max ? kiv::ao::kFullScale : x < limits.min ? 0 : *kiv::ao::CodeOfValue(limits, x);
  m_pPacer[ch]->cancel();
  if (WriteCode(ch, code))
    ReadBackAfterWrite(ch);
  else
    ShowHeldValue(ch);
}

void CWorkerAOPage::OnEnChangeOutputValue(int ch) {
  if (!m_Model.writesOnChange || m_bTextGuard || m_bSliderText) return;
  m_pPacer[ch]->cancel();
  WriteTypedValue(ch);
}

// The code of the value text; a code past 0..4095 writes nothing.
void CWorkerAOPage::WriteTypedValue(int ch) {
  const std::optional<double> x = kiv::TypedNumber(kiv::itemText(this, m_Model.valueIds[ch]));
  if (!x) return;  // no number (yet): the output stays
  const std::optional<int32_t> code = kiv::ao::CodeOfValue(Limits(ch), *x);
  if (!code || *code < 0 || *code > kiv::ao::kFullScale) return;
  if (WriteCode(ch, *code))
    ReadBackAfterWrite(ch);
  else
    ShowHeldValue(ch);
}

// After a refused output: the slider and the text on the output the module holds (an empty text
// when never read).
void CWorkerAOPage::ShowHeldValue(int ch) {
  if (m_Output[size_t(ch)]) MoveSlider(ch, m_Output[size_t(ch)].Value());
  SetValueText(ch, ValueTextOf(ch, m_Output[size_t(ch)]));
}

// ---- power-on and safe values ----

void CWorkerAOPage::SetStoredValue(int ch, bool powerOn) {
  using namespace worker_ao_actions;
  if (!Acts()) return;
  const kiv::ao::RangeLimits& limits = Limits(ch);
  if (!limits.known) return;
  const int editId = powerOn ? wids::kPowerOnSet[ch] : wids::kSafeSet[ch];
  const std::optional<double> x = kiv::CheckStoredNumber(this, kiv::itemText(this, editId), limits.min, limits.max);
  if (!x) return;  // refused with the range box
  const int32_t code = std::clamp(*kiv::ao::CodeOfValue(limits, *x), 0, kiv::ao::kFullScale);
  const int32_t h = Handle();
  const bool done = powerOn ? QMR8642K_SetPowerOnValueDA(h, m_nAddress, code, ch) != 0
                            : QMR8642K_SetSafeValueDA(h, m_nAddress, code, ch) != 0;
  const QString what = powerOn ? QStringLiteral("上电值") : QStringLiteral("安全值");
  const QString prefix = m_Model.channelInStoredLogs ? QStringLiteral("设置%1通道").arg(ch) : QStringLiteral("设置");
  Log(prefix + what + (done ? QStringLiteral("成功") : QStringLiteral("失败")));
  kiv::ReadValue<int32_t>& stored = (powerOn ? m_PowerOn : m_Safe)[size_t(ch)];
  if (!done) {
    // Refused: the edit shows the value the module holds (empty when never read).
    kiv::ShowRead(this, editId, ValueTextOf(ch, stored));
    return;
  }
  stored = kiv::ReadOf(code);  // taken; the read again shows what the module made of it
  const kiv::ReadValue<int32_t> read = ReadCode(powerOn ? QMR8642K_GetPowerOnValueDA : QMR8642K_GetSafeValueDA, ch);
  if (!read) {
    Log(QStringLiteral("获取") + what + QStringLiteral("失败"));
    return;
  }
  stored = read;
  kiv::ShowRead(this, powerOn ? wids::kPowerOnShown[ch] : wids::kSafeShown[ch], ValueTextOf(ch, stored));
}

// ---- auto read and heartbeat ----

void CWorkerAOPage::OnBnClickedAutoRead() {
  using namespace worker_ao_actions;
  const bool on = kiv::isChecked(this, wids::kAutoRead) == kiv::BST_CHECKED;
  StopReadBack();  // waits for a round under way, the window still served
  if (on) AskAgain();  // reading on again also asks for what the page could not read so far
  if (on) StartReadBack();
  if (m_Model.autoReadSwitchesHeartbeat) RestartHeartbeat(on);
}

// The voltage page's auto-read box also switches the heartbeat, whatever the heartbeat box shows.
void CWorkerAOPage::RestartHeartbeat(bool on) {
  using namespace worker_ao_actions;
  KillTimer(kHeartbeatTimer0);
  if (on) SetTimer(kHeartbeatTimer0, unsigned(std::max(0, m_nHeartbeatPeriod)));
}

void CWorkerAOPage::OnTimer(unsigned id) { m_Watchdog.OnTimer(id); }

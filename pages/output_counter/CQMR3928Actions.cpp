// What the user does on the four-output, four-input page, and its two polling timers.
#include "pages/output_counter/CQMR3928.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include <cmath>
#include <cstring>

namespace {
namespace qmr3928_actions {

using namespace kiv::output_counter;
namespace ids = kiv::output_counter::ids3928;

}  // namespace qmr3928_actions
}  // namespace

void CQMR3928::OnCbnSelchangeRange(int ch) {
  using namespace qmr3928_actions;
  QComboBox* combo = kiv::comboItem(this, ids::kRange[ch]);
  const int row = combo->currentIndex();
  if (row < 0 || row >= int(Ranges3928().size())) return;
  const S3928Range& r = Ranges3928()[size_t(row)];
  if (!QMR8642K_SetOutPutRangeDA(Handle(), m_nAddress, int32_t(r.code), ch)) {
    Log(QStringLiteral("设置输出模式失败"));
    kiv::ShowRead(combo, m_Range[size_t(ch)].Map(Row3928));  // the module kept its range
    return;
  }
  m_Range[size_t(ch)] = kiv::ReadOf(int32_t(r.code));
  EnableWrites(ch, true);
  int32_t output = 0;
  m_Output[size_t(ch)] = kiv::FromCall(QMR8642K_GetDeviceDAVal(Handle(), m_nAddress, &output, ch), output);
  ApplyRange(ch);
  m_pPacer[ch]->cancel();
  ShowHeldOutput(ch);  // the output under the new range (not written by the text)
  if (m_Output[size_t(ch)])
    OnEnChangeOutputValue(ch);  // the output written back under the new range
  else  // nothing written back from a value not read
    Log(QStringLiteral("获取%1通道输出值失败").arg(ch));
  // The stored codes under the new range: one whose read fails is not read (its value by the old
  // range is no longer what the edit would say), and the other is still asked.
  for (const bool powerOn : {true, false}) {
    int32_t code = 0;
    kiv::ReadValue<int32_t>& held = (powerOn ? m_PowerOn : m_Safe)[size_t(ch)];
    held = kiv::FromCall(powerOn ? QMR8642K_GetPowerOnValueDA(Handle(), m_nAddress, &code, ch)
                                 : QMR8642K_GetSafeValueDA(Handle(), m_nAddress, &code, ch),
                         code);
    if (!held) Log(QStringLiteral("获取%1通道%2失败").arg(ch).arg(powerOn ? QStringLiteral("上电值") : QStringLiteral("安全值")));
    if (held) kiv::setItemText(this, powerOn ? ids::kPowerOnSet[ch] : ids::kSafeSet[ch], QString());
  }
  ShowStored(ch);
}

// A slope the module refuses puts the combo back on the module's slope (none when never read).
void CQMR3928::OnCbnSelchangeSlope() {
  using namespace qmr3928_actions;
  QComboBox* combo = kiv::comboItem(this, ids::kSlope);
  const int index = combo->currentIndex();
  if (!QMR8642K_SetSlopeDA(Handle(), m_nAddress, index, 0)) {
    Log(QStringLiteral("设置输出斜率失败"));
    kiv::ShowRead(combo, m_Slope);
    return;
  }
  m_Slope = kiv::ReadOf(index);
}

void CQMR3928::OnHScroll(int ch, int position) {
  using namespace qmr3928_actions;
  m_nSliderPos[ch] = position;
  const S3928Range* r = ChannelRange(ch);
  const double value = r ? double(position - r->positionOffset) / kPositionScale : 0;
  m_bSliderText = true;  // the pacer writes, at most once a period
  SetValueText(ch, kiv::ao::Fixed3(value));
  m_bSliderText = false;
  m_pPacer[ch]->step(position);
}

// A change of the value text: clamped to the range (the clamped text writes in turn), else written.
void CQMR3928::OnEnChangeOutputValue(int ch) {
  using namespace qmr3928_actions;
  if (m_bWriteSuppressed[ch] || m_bSliderText) return;
  const S3928Range* r = ChannelRange(ch);
  if (!r) return;  // no known range: nothing is written
  const std::optional<double> typed = kiv::TypedNumber(kiv::itemText(this, ids::kValue[ch]));
  if (!typed) return;  // no number (yet): the output stays
  const float x = float(*typed);
  if (x > r->high) {
    SetValueText(ch, kiv::ao::Fixed3(r->high));
    return;
  }
  if (x < r->low) {
    if (r->code != 12) SetValueText(ch, kiv::ao::Fixed3(r->low));  // 4~20 mA: below 4 waits for more digits
    return;
  }
  MoveSlider(ch, int(std::trunc(double(x) * kPositionScale + r->positionOffset)));
  m_pPacer[ch]->cancel();
  if (!WriteCode(ch, CodeOf3928(*r, x))) ShowHeldOutput(ch);
}

void CQMR3928::SetStoredValue(int ch, bool powerOn) {
  using namespace qmr3928_actions;
  const S3928Range* r = ChannelRange(ch);
  if (!r) return;
  const int editId = powerOn ? ids::kPowerOnSet[ch] : ids::kSafeSet[ch];
  const std::optional<double> x = kiv::ParseStoredNumber(kiv::itemText(this, editId), r->low, r->high);
  if (!x) {
    RefuseOutputValue(this, editId, powerOn, QString::fromUtf8(r->limitText));
    return;
  }
  const int32_t code = CodeOf3928(*r, float(*x));
  const bool done = powerOn ? QMR8642K_SetPowerOnValueDA(Handle(), m_nAddress, code, ch) != 0
                            : QMR8642K_SetSafeValueDA(Handle(), m_nAddress, code, ch) != 0;
  const QString what = powerOn ? QStringLiteral("上电值") : QStringLiteral("安全值");
  Log(QStringLiteral("设置%1通道%2%3").arg(ch).arg(what, done ? QStringLiteral("成功") : QStringLiteral("失败")));
  if (!done) {  // the entry empty again: the value beside it is the module's
    kiv::setItemText(this, editId, QString());
    return;
  }
  (powerOn ? m_PowerOn : m_Safe)[size_t(ch)] = kiv::ReadOf(code);  // the module's value now
  ShowStored(ch);
}

void CQMR3928::GetStoredValue(int ch, bool powerOn) {
  using namespace qmr3928_actions;
  int32_t code = 0;
  const bool done = powerOn ? QMR8642K_GetPowerOnValueDA(Handle(), m_nAddress, &code, ch) != 0
                            : QMR8642K_GetSafeValueDA(Handle(), m_nAddress, &code, ch) != 0;
  const QString what = powerOn ? QStringLiteral("上电值") : QStringLiteral("安全值");
  Log(QStringLiteral("获取%1通道%2%3").arg(ch).arg(what, done ? QStringLiteral("成功") : QStringLiteral("失败")));
  // A value read before keeps it when the read fails (the row says so).
  kiv::ReadValue<int32_t>& stored = (powerOn ? m_PowerOn : m_Safe)[size_t(ch)];
  stored = stored.Refreshed(kiv::FromCall(done, code));
  ShowStored(ch);
}

void CQMR3928::OnBnClickedSetSafeTime() {
  using namespace qmr3928_actions;
  const std::optional<int64_t> time = kiv::CheckStoredItem(this, ids::kSafeTime);
  if (!time) return;
  if (QMR8642K_SetDevSafeTime(Handle(), m_nAddress, int32_t(*time))) {
    m_SafeTime = kiv::ReadOf(int32_t(*time));
    Log(QStringLiteral("设置设备安全时间成功"));
    return;
  }
  Log(QStringLiteral("设置设备安全时间失败"));
  ShowSafeTime();  // refused: the time the module holds again (empty when never read)
}

void CQMR3928::ShowSafeTime() {
  using namespace qmr3928_actions;
  kiv::ShowRead(this, ids::kSafeTime, m_SafeTime.Map([](int32_t t) { return QString::number(t); }));
}

void CQMR3928::OnBnClickedGetSafeTime() {
  using namespace qmr3928_actions;
  int32_t time = 0;
  if (!QMR8642K_GetDevSafeTime(Handle(), m_nAddress, &time)) {
    Log(QStringLiteral("获取设备安全时间失败"));
    return;
  }
  Log(QStringLiteral("获取设备安全时间成功"));
  m_SafeTime = kiv::ReadOf(time);
  ShowSafeTime();
}

void CQMR3928::OnBnClickedSafeOutputEnable(int ch) {
  using namespace qmr3928_actions;
  const int state = kiv::isChecked(this, ids::kSafeEnable[ch]) == kiv::BST_CHECKED ? 1 : 0;
  if (!QMR8642K_SetDeviceSafeOutENDO(Handle(), m_nAddress, state, ch)) {
    Log(QStringLiteral("设置使能功能失败"));
    // The box goes back on the module's state: neither on nor off when never read.
    kiv::ShowRead(this, ids::kSafeEnable[ch], m_SafeOutEnables.Map([ch](const Bytes& e) { return e[size_t(ch)] != 0; }));
    return;
  }
  if (auto* box = kiv::itemAs<QCheckBox>(this, ids::kSafeEnable[ch])) box->setTristate(false);  // the state written
  // The module holds the state written: a later refused write goes back to it.
  m_SafeOutEnables = m_SafeOutEnables.Map([ch, state](const Bytes& e) {
    Bytes taken = e;
    taken[size_t(ch)] = uint8_t(state);
    return taken;
  });
  int enables = 0;
  if (!Port() || !Port()->m_DO.GetDeviceSafeOutENDO(m_nAddress, &enables)) {
    Log(QStringLiteral("读取紧急输出使能状态失败"));
    return;
  }
  Bytes bytes{};
  std::memcpy(bytes.data(), &enables, sizeof enables);
  ShowSafeOutputEnable(kiv::ReadOf(bytes));
}

void CQMR3928::ShowSafeOutputEnable(const kiv::ReadValue<Bytes>& enables) {
  using namespace qmr3928_actions;
  m_SafeOutEnables = enables;
  for (int ch = 0; ch < kChannels; ++ch)
    kiv::ShowRead(this, ids::kSafeEnable[ch], enables.Map([ch](const Bytes& e) { return e[size_t(ch)] != 0; }));
}

// ---- timers ----

void CQMR3928::OnTimer(unsigned id) {
  using namespace qmr3928_actions;
  if (!Port()) return;
  if (id == k3928ReadBackTimer && m_bReadBackGuard) {
    m_bReadBackGuard = 0;  // until the round is shown
    m_ReadBack.request(Snapshot());
  } else if (id == k3928InputTimer && m_bInputGuard) {
    m_bInputGuard = 0;
    m_Inputs.request(Snapshot());
  }
}

// Worker thread: the output codes in channel order; a failed read does not stop the others (one
// log row for a run of failed rounds, named by the first channel that failed).
CQMR3928::ReadBackRound CQMR3928::ReadBack(const Job& job, kiv::WorkerCycle& cycle) {
  ReadBackRound round;
  int failed = -1;
  for (int ch = 0; ch < kChannels && !cycle.stopping(); ++ch) {
    int32_t code = 0;
    round[size_t(ch)] = kiv::FromCall(QMR8642K_GetDeviceDAVal(job.hDevice, job.address, &code, ch), code);
    if (!round[size_t(ch)] && failed < 0) failed = ch;
  }
  if (failed >= 0) cycle.fail(QStringLiteral("获取%1通道输出值失败").arg(failed));
  return round;
}

// The channels the round could not read show no read-back (not the last one).
void CQMR3928::OnReadBack(const ReadBackRound& round) {
  using namespace qmr3928_actions;
  for (int ch = 0; ch < kChannels; ++ch)
    kiv::ShowRead(this, ids::kReadBack[ch], round[size_t(ch)].Map([this, ch](int32_t c) { return ValueText(ch, c); }));
  m_bReadBackGuard = 1;
}

// Worker thread: the four inputs (one log row for a run of failed reads).
CQMR3928::InputRound CQMR3928::ReadInputs(const Job& job, kiv::WorkerCycle& cycle) {
  Bytes states{};
  const bool read = job.di && job.di->GetDeviceDI(job.address, states.data(), kChannels) != 0;
  return cycle.expect(kiv::FromCall(read, states), QStringLiteral("获取DI状态失败"));
}

// A round that failed shows the unknown lamps, not the states before.
void CQMR3928::ShowInputLamps(const kiv::ReadValue<Bytes>& states) {
  using namespace qmr3928_actions;
  m_InputStates = states;
  for (int ch = 0; ch < kChannels; ++ch)
    kiv::ShowRead(kiv::itemAs<kiv::StatePicture>(this, ids::kLamp[ch]),
                  states.Map([ch](const Bytes& s) { return s[size_t(ch)] == 1; }));
}

bool CQMR3928::DestroyWindow() {
  using namespace qmr3928_actions;
  KillTimer(k3928ReadBackTimer);
  KillTimer(k3928InputTimer);
  for (kiv::ao::SliderPacer* pacer : m_pPacer)
    if (pacer && Port()) pacer->flush();  // the last slider position still goes out
  m_FirstRead.stop();
  m_ReadBack.stop();
  m_Inputs.stop();
  if (Port()) QMR8642K_CloseWatchdog(Handle(), m_nAddress);  // the module's watchdog goes off with the page
  return CBaseDlgClass::DestroyWindow();
}

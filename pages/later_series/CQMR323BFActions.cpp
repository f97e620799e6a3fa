// The user's commands of the counter page: each a single write (or a few) on the UI thread.
#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "pages/later_series/CQMR323BF.h"
#include "platform/DialogBuilder.h"

#include <QComboBox>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <limits>

namespace {
namespace qmr323bf_actions {

namespace cnt = kiv::later_series::counter;
namespace cids = kiv::later_series::counter::ids;

// Limits, initial values and alarm values are signed 32-bit values of the module.
constexpr kiv::StoredRange kCounterValue{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};

int Selection(QWidget* page, int id) { return kiv::comboSelection(kiv::comboItem(page, id)); }
// The combos of the alarm bytes: upper enable, lower enable, alarm mode.
constexpr int kAlarmCombos[] = {cids::kUpperAlarmEnable, cids::kLowerAlarmEnable, cids::kAlarmMode};

}  // namespace qmr323bf_actions
}  // namespace

// ---- mode words ----

bool CQMR323BF::WriteMode(int ch) {
  return QMR8642K_SetModeCNT(Handle(), m_nAddress, m_Mode[size_t(ch)].Value().word, ch) != 0;
}

// A word the module refused goes back to what it holds, its combos and layout with it, so no later
// write sends the refused bits.
void CQMR323BF::OnCbnSelchangeInputMode(int pair) {
  using namespace qmr323bf_actions;
  const int first = 2 * pair;
  if (!m_Mode[size_t(first)] || !m_Mode[size_t(first + 1)]) return;  // its combo is disabled
  const int phase = Selection(this, cids::kInputMode[size_t(pair)]);
  const std::array<kiv::ReadValue<CounterMode>, 2> before = {m_Mode[size_t(first)], m_Mode[size_t(first + 1)]};
  for (int ch : {first, first + 1})
    m_Mode[size_t(ch)] = m_Mode[size_t(ch)].Map([phase](CounterMode m) { return m.with(cnt::kPhaseBit, phase); });
  ApplyPairLayout(pair, true);
  for (int ch : {first, first + 1}) {
    if (!WriteMode(ch)) {
      Log(QStringLiteral("设置输入模式失败"));
      for (int back = ch; back <= first + 1; ++back) m_Mode[size_t(back)] = before[size_t(back - first)];
      ShowMode(first);
      ShowMode(first + 1);
      return;
    }
  }
}

void CQMR323BF::OnCbnSelchangeModeBit(int ch, qmr323bf_actions::cnt::ModeBit bit) {
  using namespace qmr323bf_actions;
  const auto i = size_t(ch);
  if (!m_Mode[i]) return;  // its combos are disabled
  const int id = bit == cnt::kWorkBit ? cids::kWorkMode[i] : bit == cnt::kDirectionBit ? cids::kDirection[i]
                                                                                        : cids::kOverflow[i];
  const kiv::ReadValue<CounterMode> before = m_Mode[i];
  const int value = Selection(this, id);
  m_Mode[i] = m_Mode[i].Map([bit, value](CounterMode m) { return m.with(bit, value); });
  if (bit == cnt::kWorkBit) ApplyRowLayout(ch);
  if (!WriteMode(ch)) {
    Log(QStringLiteral("设置输入模式失败"));
    m_Mode[i] = before;
    ShowMode(ch);
  }
}

// ---- limits, counts, counting ----

// Each of the three typed values is checked before anything is written; each write is made
// whatever the one before gave, and a value is kept once the module took it.
void CQMR323BF::OnBnClickedSetLimits(int ch) {
  using namespace qmr323bf_actions;
  const auto i = size_t(ch);
  const std::optional<int64_t> min = kiv::CheckStoredItem(this, cids::kMinimum[i], kCounterValue);
  if (!min) return;
  const std::optional<int64_t> max = kiv::CheckStoredItem(this, cids::kMaximum[i], kCounterValue);
  if (!max) return;
  const std::optional<int64_t> init = kiv::CheckStoredItem(this, cids::kInitial[i], kCounterValue);
  if (!init) return;
  const struct {
    int32_t (*set)(int32_t, int32_t, int32_t, int32_t);
    int32_t value;
    kiv::ReadValue<int32_t>* stored;
    const char* failure;
  } writes[] = {{QMR8642K_SetCNTMinValue, int32_t(*min), &m_Min[i], "设置计数最小值失败"},
                {QMR8642K_SetCNTMaxValue, int32_t(*max), &m_Max[i], "设置计数最大值失败"},
                {QMR8642K_SetCNTInitValue, int32_t(*init), &m_Init[i], "设置计数初值失败"}};
  for (const auto& w : writes) {
    if (w.set(Handle(), m_nAddress, w.value, ch)) *w.stored = kiv::ReadOf(w.value);
    else Log(QString::fromUtf8(w.failure));
  }
  ShowLimits(ch);  // a refused value back on the module's (empty when never read)
}

void CQMR323BF::OnBnClickedResetCount(int ch) {
  using namespace qmr323bf_actions;
  if (!m_Init[size_t(ch)]) return;  // its button is disabled
  const int32_t init = m_Init[size_t(ch)].Value();
  if (QMR8642K_SetCNTValue(Handle(), m_nAddress, init, ch))
    kiv::setItemText(this, cids::kCurrent[size_t(ch)], QString::number(init));
  else
    Log(QStringLiteral("重置计数值失败"));
  Values counts{};
  m_Counts = kiv::FromCall(QMR8642K_GetCNTValue(Handle(), m_nAddress, counts.data(), 0, kChannels - 1), counts);
  if (!m_Counts) Log(QStringLiteral("获取计数值失败"));
}

void CQMR323BF::OnBnClickedStartStopCount(int ch) {
  using namespace qmr323bf_actions;
  if (!m_Running) return;  // the buttons are disabled: the mask would stop the unread counters
  Bytes running = m_Running.Value();
  running[size_t(ch)] = running[size_t(ch)] ? 0 : 1;
  if (!DI().EnableCNT(m_nAddress, running.data())) {
    Log(QStringLiteral("设置失败"));
    return;
  }
  m_Running = kiv::ReadOf(running);
  kiv::setItemText(this, cids::kStartStop[size_t(ch)], running[size_t(ch)] ? QStringLiteral("停止") : QStringLiteral("开始"));
}

// ---- reading switches ----

void CQMR323BF::OnBnClickedStartCounterRead() {
  using namespace qmr323bf_actions;
  kiv::enableItem(this, cids::kStartCounterRead, false);
  m_bCounterReading = 1;
  if (m_pRecorder) m_pRecorder->SetHeader(CsvHeader(), 1, 0);
  SetTimer(kCountTimer, kReadMs);
}

void CQMR323BF::OnBnClickedStopCounterRead() {
  using namespace qmr323bf_actions;
  if (m_pRecorder) m_pRecorder->SetHeader(QString(), 1, 0);
  kiv::enableItem(this, cids::kStartCounterRead, true);
  m_bCounterReading = 0;
  KillTimer(kCountTimer);
}

void CQMR323BF::OnBnClickedStartInputRead() {
  using namespace qmr323bf_actions;
  kiv::enableItem(this, cids::kStartInputRead, false);
  m_bInputReading = 1;
  SetTimer(kInputTimer, kReadMs);
}

void CQMR323BF::OnBnClickedStopInputRead() {
  using namespace qmr323bf_actions;
  kiv::enableItem(this, cids::kStartInputRead, true);
  m_bInputReading = 0;
  KillTimer(kInputTimer);
}

// ---- alarms ----

int CQMR323BF::AlarmChannel() const { return 2 * std::max(0, qmr323bf_actions::Selection(const_cast<CQMR323BF*>(this), qmr323bf_actions::cids::kAlarmChannel)); }

// What is not read shows empty; its combo is disabled, so no mask write sends unread bytes.
void CQMR323BF::ShowAlarmChannel(int c) {
  using namespace qmr323bf_actions;
  const auto i = size_t(c);
  kiv::setItemText(this, cids::kAlarmGroup, QStringLiteral("计数器%1").arg(c));
  const auto value = [i](const Values& v) { return QString::number(v[i]); };
  kiv::ShowRead(this, cids::kUpperAlarm, m_UpperAlarm.Map(value));
  kiv::ShowRead(this, cids::kLowerAlarm, m_LowerAlarm.Map(value));
  for (size_t b = 0; b < 3; ++b) {
    kiv::ShowRead(this, kAlarmCombos[b], m_AlarmBytes[b].Map([i](const Bytes& v) { return v[i] ? 1 : 0; }));
    kiv::enableItem(this, kAlarmCombos[b], m_AlarmBytes[b].IsRead());
  }
}

void CQMR323BF::ShowDisplayChannel() {
  using namespace qmr323bf_actions;
  kiv::ShowRead(this, cids::kDisplayChannel, m_Display);
}

// Re-reads the alarm settings up to the first failure; what was read shows for the chosen channel.
void CQMR323BF::OnCbnSelchangeAlarmChannel() {
  using namespace qmr323bf_actions;
  const int c = AlarmChannel();
  kiv::setItemText(this, cids::kAlarmGroup, QStringLiteral("计数器%1").arg(c));
  const int32_t h = Handle();
  CDIFunctions& di = DI();
  // A failed read keeps what an earlier one gave.
  const auto took = [](auto& into, int64_t result, const auto& value) {
    into = into.Refreshed(kiv::FromCall(result, value));
    return result != 0;
  };
  Values upper{}, lower{};
  std::array<Bytes, 3> bytes{};
  const std::function<bool()> reads[] = {
      [&] { return took(m_UpperAlarm, QMR8642K_GetUpperLimitAlarmVal(h, m_nAddress, upper.data(), 0, kChannels - 1), upper); },
      [&] { return took(m_LowerAlarm, QMR8642K_GetLowerLimitAlarmVal(h, m_nAddress, lower.data(), 0, kChannels - 1), lower); },
      [&] { return took(m_AlarmBytes[0], di.GetUpperLimitAlarmEnable(m_nAddress, bytes[0].data()), bytes[0]); },
      [&] { return took(m_AlarmBytes[1], di.GetLowerLimitAlarmEnable(m_nAddress, bytes[1].data()), bytes[1]); },
      [&] { return took(m_AlarmBytes[2], di.GetLimitAlarmMode(m_nAddress, bytes[2].data()), bytes[2]); },
  };
  constexpr const char* kFailures[] = {"获取上限报警值失败", "获取下限报警值失败", "获取上限报警使能失败",
                                       "获取下限报警使能失败", "获取报警方式使能失败"};
  for (size_t i = 0; i < std::size(reads); ++i) {
    if (!reads[i]()) {
      Log(QString::fromUtf8(kFailures[i]));
      break;
    }
  }
  ShowAlarmChannel(c);
}

bool CQMR323BF::WriteFlags(int which, const Bytes& bytes) {
  CDIFunctions& di = DI();
  if (which == 0) return di.UpperLimitAlarmEnable(m_nAddress, bytes.data()) != 0;
  if (which == 1) return di.LowerLimitAlarmEnable(m_nAddress, bytes.data()) != 0;
  return di.SetLimitAlarmMode(m_nAddress, bytes.data()) != 0;
}

// The chosen channel's byte; the mask write sends every other channel's stored byte unchanged.
void CQMR323BF::OnCbnSelchangeAlarmByte(int which) {
  using namespace qmr323bf_actions;
  static constexpr const char* kFailures[] = {"设置上限值报警失败", "设置下限值报警失败", "设置报警方式失败"};
  kiv::ReadValue<Bytes>& stored = m_AlarmBytes[size_t(which)];
  if (!stored) return;  // its combo is disabled
  Bytes bytes = stored.Value();
  const size_t c = size_t(AlarmChannel());
  bytes[c] = Selection(this, kAlarmCombos[which]) == 1 ? 1 : 0;
  if (WriteFlags(which, bytes)) {
    stored = kiv::ReadOf(bytes);
    return;
  }
  Log(QString::fromUtf8(kFailures[which]));
  kiv::ShowRead(this, kAlarmCombos[which], stored.Map([c](const Bytes& v) { return v[c] ? 1 : 0; }));
}

void CQMR323BF::OnBnClickedSetAlarmValues() {
  using namespace qmr323bf_actions;
  const int c = AlarmChannel();
  const std::optional<int64_t> upper = kiv::CheckStoredItem(this, cids::kUpperAlarm, kCounterValue);
  if (!upper) return;
  // A refused value goes back to what the module holds (empty when never read).
  const auto value = [c](const Values& v) { return QString::number(v[size_t(c)]); };
  const auto taken = [c](kiv::ReadValue<Values>& stored, int32_t v) {
    if (stored) stored = stored.Map([c, v](Values all) { return all[size_t(c)] = v, all; });
  };
  if (!QMR8642K_SetUpperLimitAlarmVal(Handle(), m_nAddress, int32_t(*upper), c)) {
    Log(QStringLiteral("设置上限报警值失败"));
    // Nothing more goes out: the lower value goes back as well.
    kiv::ShowRead(this, cids::kUpperAlarm, m_UpperAlarm.Map(value));
    kiv::ShowRead(this, cids::kLowerAlarm, m_LowerAlarm.Map(value));
    return;
  }
  taken(m_UpperAlarm, int32_t(*upper));
  const std::optional<int64_t> lower = kiv::CheckStoredItem(this, cids::kLowerAlarm, kCounterValue);
  if (!lower) return;
  if (QMR8642K_SetLowerLimitAlarmVal(Handle(), m_nAddress, int32_t(*lower), c)) {
    taken(m_LowerAlarm, int32_t(*lower));
    return;
  }
  Log(QStringLiteral("设置下限报警值失败"));
  kiv::ShowRead(this, cids::kLowerAlarm, m_LowerAlarm.Map(value));
}

// ---- display channel, outputs ----

void CQMR323BF::OnCbnSelchangeDisplayChannel() {
  using namespace qmr323bf_actions;
  const int channel = Selection(this, cids::kDisplayChannel);
  if (QMR8642K_SetLed(Handle(), m_nAddress, channel)) {
    m_Display = kiv::ReadOf(channel);
    return;
  }
  Log(QStringLiteral("设置显示通道失败"));
  ShowDisplayChannel();  // back to what the module shows (nothing when never read)
}

// Not before the outputs were read once: a write of all four would switch the unread ones off.
// The picture follows at the next output read.
void CQMR323BF::OnBnClickedOutput(int j) {
  using namespace qmr323bf_actions;
  if (!m_pPort || !m_Outputs) return;
  OutputStates states = m_Outputs.Value();
  states[size_t(j)] = states[size_t(j)] == 1 ? 0 : 1;
  if (QMR8642K_DO_SetValue_Addr(Handle(), m_nAddress, cnt::kDORegister, states.data(), 0, kOutputs - 1))
    m_Outputs = kiv::ReadOf(states);
  else
    Log(QStringLiteral("设置DO状态失败"));
}

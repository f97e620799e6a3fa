// What the user does on the two-counter page: counters, the text logs, the alarm settings, the
// outputs by hand, the LED display and the counter pages' parameters.
#include "pages/output_counter/CQMR3926.h"

#include "pages/base/CSaveFile.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "pages/output_counter/CPropertyPage3926CNT.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <limits>

namespace {
namespace qmr3926_actions {

namespace ids26 = kiv::output_counter::ids3926;
namespace oc = kiv::output_counter;
constexpr kiv::StoredRange kSigned32{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
}  // namespace qmr3926_actions
}  // namespace

// ---- counters ----

// A start asks first for a status record not read (its work mode picks the poll).
void CQMR3926::OnBnClickedStartCounter(int n) {
  using namespace qmr3926_actions;
  kiv::form::Toggle* start = kiv::form::toggleItem(this, ids26::kStart[n]);
  if (!start->isOn()) {
    AskStatusAgain(n);
    if (!QMR8642K_StartCounter(Handle(), m_nAddress, n)) {  // no timers for a counter that does not count
      Log(QStringLiteral("计数器%1开始计数失败").arg(n));
      return;
    }
    StartPolling(n);
    start->setOn(true);
    return;
  }
  const bool stopped = QMR8642K_StopCounter(Handle(), m_nAddress, n) != 0;
  CloseLog(n);
  if (!stopped) {
    Log(QStringLiteral("计数器%1停止计数失败").arg(n));
    return;
  }
  StopPolling(n);
  ShowValueReadNow(n);
  start->setOn(false);
}

// The value timer of the counter's work mode (the count while the mode is not read: the module
// gives the count register's value whatever its mode); counting also sets its alarm poll by the
// kept enable, none while the alarm record is not read.
void CQMR3926::StartPolling(int n) {
  using namespace qmr3926_actions;
  const bool counting = m_Mode[n].Map([](const SCounterMode& m) { return m.nWorkMode == 0; }).ValueOr(true);
  if (counting) {
    const int enable = m_Alarm.Map([n](const SCounterAlarm& a) { return int(n == 0 ? a.nEnable0 : a.nEnable1); }).ValueOr(0);
    const unsigned alarmTimer = oc::k3926AlarmTimer[n];
    if (enable == 0)
      KillTimer(alarmTimer);
    else if (enable == 1 || (n == 0 && enable == 2))
      SetTimer(alarmTimer, oc::k3926PollMs);
  }
  SetTimer(counting ? oc::k3926ValueTimer[n] : oc::k3926FreqTimer[n], oc::k3926PollMs);
}

void CQMR3926::StopPolling(int n) {
  using namespace qmr3926_actions;
  for (unsigned id : {oc::k3926ValueTimer[n], oc::k3926FreqTimer[n], oc::k3926AlarmTimer[n]}) KillTimer(id);
}

void CQMR3926::OnBnClickedClearCounter(int n) {
  if (!QMR8642K_ResetCounter(Handle(), m_nAddress, n)) Log(QStringLiteral("计数器%1清零失败").arg(n));
  ShowValueReadNow(n);
}

// The count read after a stop or a clear; not read, it is logged and shown empty.
void CQMR3926::ShowValueReadNow(int n) {
  uint32_t value = 0;
  m_CurrentValue[n] = kiv::FromCall(QMR8642K_GetCounterCurVal(Handle(), m_nAddress, &value, n), value);
  if (!m_CurrentValue[n]) Log(QStringLiteral("读取计数器%1当前值失败").arg(n));
  ShowValue(n);
}

// ---- text logs ----

void CQMR3926::OnBnClickedSaveLog(int n) {
  using namespace qmr3926_actions;
  kiv::FileDialogOptions options;
  options.fileName = QDir(CSaveFile::DefaultFolder())
                         .filePath(oc::CounterLogName(m_strModel, m_nAddress, QDate::currentDate(), n));
  options.filter = QStringLiteral("文件(*.txt)|*.txt||");
  options.overwritePrompt = true;
  const QString path = kiv::saveFileName(this, options);
  if (path.isEmpty()) return;  // cancelled: no log
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  file.close();
  m_strLogFile[n] = path;
  m_bLogging[n] = true;
  kiv::enableItem(this, ids26::kSaveLog[n], false);
}

void CQMR3926::CloseLog(int n) {
  using namespace qmr3926_actions;
  m_bLogging[n] = false;
  kiv::enableItem(this, ids26::kSaveLog[n], true);
}

// ---- LED, alarms and outputs ----

// A channel or mode the module refuses puts its combo back on what the module shows (nothing when
// it was never read).
void CQMR3926::OnCbnSelchangeLedChannel() {
  using namespace qmr3926_actions;
  QComboBox* combo = kiv::comboItem(this, ids26::kLedChannel);
  const int channel = combo->currentIndex();
  if (QMR8642K_SetLEDCounterCH(Handle(), m_nAddress, channel)) {
    m_LedChannel = kiv::ReadOf(channel);
    return;
  }
  Log(QStringLiteral("设置LED显示通道失败"));
  kiv::ShowRead(combo, m_LedChannel);
}

// A mode taken reads both status records again: their alarm fields are what the module now holds
// (not read, drawn empty, when that read fails).
void CQMR3926::OnCbnSelchangeAlarmMode() {
  using namespace qmr3926_actions;
  QComboBox* combo = kiv::comboItem(this, ids26::kAlarmMode);
  const int mode = combo->currentIndex();
  if (!QMR8642K_SetCounterAlarmMode(Handle(), m_nAddress, mode)) {
    Log(QStringLiteral("设置报警参数失败"));
    kiv::ShowRead(combo, m_AlarmMode);
    return;
  }
  m_AlarmMode = kiv::ReadOf(mode);
  for (int n = 0; n < kCounters; ++n) {
    SCounterStatus record{};
    const Status status = kiv::FromCall(QMR8642K_GetCounterSts(Handle(), m_nAddress, &record, n), record);
    if (!status) Log(QStringLiteral("读取计数器%1参数失败").arg(n));
    TakeStatus(n, status);
  }
  m_Alarm = m_Alarm.Map([mode](SCounterAlarm a) {
    a.nAlarmMode = mode;
    return a;
  });
  ShowAlarm(false);
}

bool CQMR3926::AskStatusAgain(int n) {
  using namespace qmr3926_actions;
  if (m_Status[n]) return false;
  SCounterStatus record{};
  const Status status = kiv::FromCall(QMR8642K_GetCounterSts(Handle(), m_nAddress, &record, n), record);
  if (!status) {
    Log(QStringLiteral("读取计数器%1参数失败").arg(n));
    return false;
  }
  TakeStatus(n, status);
  FillCounterPage(n);
  if (n == 0) {
    m_AlarmMode = m_Alarm.Map([](const SCounterAlarm& alarm) { return int(alarm.nAlarmMode); });
    kiv::ShowRead(kiv::comboItem(this, ids26::kAlarmMode), m_AlarmMode);
    ShowAlarm(true);
  }
  return true;
}

std::optional<int32_t> CQMR3926::AlarmValue(int id, int32_t SCounterAlarm::*kept) {
  if (!kiv::item(this, id)->isHidden()) {
    const std::optional<int64_t> value = kiv::CheckStoredItem(this, id, kiv::kRegisterPair);
    if (!value) return std::nullopt;
    return int32_t(uint32_t(*value));
  }
  if (const auto value = kiv::ParseStoredValue(kiv::itemText(this, id), kiv::kRegisterPair)) return int32_t(uint32_t(*value));
  const std::optional<int32_t> value = m_Alarm.Map([kept](const SCounterAlarm& a) { return a.*kept; }).Optional();
  if (!value) Log(QStringLiteral("设置报警参数失败"));  // a hidden value never read
  return value;
}

std::optional<int32_t> CQMR3926::AlarmEnable(int id, int32_t SCounterAlarm::*kept) {
  const int row = kiv::comboSelection(kiv::comboItem(this, id));
  if (!kiv::item(this, id)->isHidden()) return row >= 0 ? std::optional<int32_t>(row) : std::nullopt;
  return m_Alarm.Map([kept](const SCounterAlarm& a) { return a.*kept; }).Optional();
}

// The mode read with the enables and values shown; a field with neither a choice nor a kept read
// sends nothing (a row), a value refused by its check neither (its box).
void CQMR3926::OnBnClickedApplyAlarm() {
  using namespace qmr3926_actions;
  if (AskStatusAgain(0)) return;  // the module's record drawn, nothing written
  const std::optional<int32_t> enable0 = AlarmEnable(ids26::kEnable0, &SCounterAlarm::nEnable0);
  const std::optional<int32_t> enable1 = AlarmEnable(ids26::kEnable1, &SCounterAlarm::nEnable1);
  if (!m_AlarmMode || !enable0 || !enable1) {  // nothing read to send with the values
    Log(QStringLiteral("设置报警参数失败"));
    return;
  }
  std::optional<int32_t> value0, value1, upper;
  if (!(value0 = AlarmValue(ids26::kValue0, &SCounterAlarm::nValue0)) ||
      !(value1 = AlarmValue(ids26::kValue1, &SCounterAlarm::nValue1)) ||
      !(upper = AlarmValue(ids26::kUpperUpper, &SCounterAlarm::nUpperUpper)))
    return;
  SCounterAlarm alarm{m_AlarmMode.Value(), *enable0, *enable1, *value0, *value1, *upper};
  if (!QMR8642K_InitCounterAlarm(Handle(), m_nAddress, &alarm)) {  // the controls back on the kept record
    Log(QStringLiteral("设置报警参数失败"));
    ShowAlarm(true);
    return;
  }
  m_Alarm = kiv::ReadOf(alarm);
  ShowAlarm(true);
}

// The output follows the module: the lamp, the check and the caption show the state read back
// (the state before, when neither the write nor the read-back went through; not read, no lamp).
void CQMR3926::OnBnClickedDo(int k) {
  using namespace qmr3926_actions;
  auto* button = kiv::itemAs<QPushButton>(this, ids26::kDo[k]);
  const int32_t wanted = button->isChecked() ? 1 : 0;
  uint8_t states[2] = {};
  states[k] = uint8_t(wanted);  // indexed by output: only output k goes out
  const bool written = QMR8642K_SetCounterDO(Handle(), m_nAddress, states, k, k) != 0;
  if (!written) Log(QStringLiteral("设置开关量DO失败"));
  int32_t alarm = 0, output = 0;
  if (QMR8642K_GetCounterAlarmSts(Handle(), m_nAddress, &alarm, &output, k)) {
    m_AlarmState[size_t(k)] = kiv::ReadOf(alarm);
    m_DoState[size_t(k)] = kiv::ReadOf(int32_t(output != 0 ? 1 : 0));
  } else if (written) {
    m_DoState[size_t(k)] = kiv::ReadOf(wanted);
  }
  const kiv::ReadValue<bool> on = m_DoState[size_t(k)].Map([](int32_t d) { return d != 0; });
  DrawLamp(k, on);
  kiv::ShowRead(button, on);
  button->setText(QStringLiteral("DO%1输出(%2)").arg(k).arg(on.ValueOr(false) ? QStringLiteral("关") : QStringLiteral("开")));
}

// ---- the counter pages ----

// A counter's tab drawn from the kept records, with the enables of its modes. Records not read:
// no selection, empty edits, the filter box neither on nor off (a submit is refused).
void CQMR3926::FillCounterPage(int n) {
  using namespace qmr3926_actions;
  QWidget* p = m_pCounterPage[n];
  const kiv::ReadValue<SCounterMode>& m = m_Mode[n];
  const kiv::ReadValue<SCounterFilter>& f = m_Filter[n];
  const auto row = [&m](int32_t SCounterMode::*field) { return m.Map([field](const SCounterMode& r) { return int(r.*field); }); };
  kiv::ShowRead(p, ids26::kWorkMode, row(&SCounterMode::nWorkMode));
  kiv::ShowRead(p, ids26::kBuildTime, row(&SCounterMode::nBuildTime));
  kiv::ShowRead(p, ids26::kSignalMode, row(&SCounterMode::nSignalMode));
  kiv::ShowRead(p, ids26::kGateLevel, row(&SCounterMode::nGateLevel));
  const auto count = [&m](int32_t SCounterMode::*field) {
    return m.Map([field](const SCounterMode& r) { return QString::number(uint32_t(r.*field)); });
  };
  kiv::ShowRead(p, ids26::kInitValue, count(&SCounterMode::nInitValue));
  kiv::ShowRead(p, ids26::kMaxValue, count(&SCounterMode::nMaxValue));
  const auto number = [&f](int32_t SCounterFilter::*field, int64_t scale) {
    return f.Map([field, scale](const SCounterFilter& r) { return QString::number(int64_t(r.*field) * scale); });
  };
  kiv::ShowRead(p, ids26::kHighWidth, number(&SCounterFilter::nHighWidth, 1));
  kiv::ShowRead(p, ids26::kLowWidth, number(&SCounterFilter::nLowWidth, 1));
  kiv::ShowRead(p, ids26::kHighTrigger, number(&SCounterFilter::nHighTrigger, 100));  // mV
  kiv::ShowRead(p, ids26::kLowTrigger, number(&SCounterFilter::nLowTrigger, 100));
  kiv::ShowRead(p, ids26::kFilter, f.Map([](const SCounterFilter& r) { return r.nFilterEnable != 0; }));
  OnSignalModeChanged(n);
  OnWorkModeChanged(n);
}

// The page's controls into the records; a value past its field is refused (its box), a choice
// left unmade or a filter box neither on nor off too (a row), and nothing changes.
bool CQMR3926::ReadCounterPage(int n, SCounterMode& m, SCounterFilter& f) {
  using namespace qmr3926_actions;
  QWidget* p = m_pCounterPage[n];
  const auto init = kiv::CheckStoredItem(p, ids26::kInitValue, kiv::kRegisterPair);
  if (!init) return false;
  const auto max = kiv::CheckStoredItem(p, ids26::kMaxValue, kiv::kRegisterPair);
  if (!max) return false;
  const auto high = kiv::CheckStoredItem(p, ids26::kHighTrigger, kSigned32);
  if (!high) return false;
  const auto low = kiv::CheckStoredItem(p, ids26::kLowTrigger, kSigned32);
  if (!low) return false;
  const auto highWidth = kiv::CheckStoredItem(p, ids26::kHighWidth, kSigned32);
  if (!highWidth) return false;
  const auto lowWidth = kiv::CheckStoredItem(p, ids26::kLowWidth, kSigned32);
  if (!lowWidth) return false;
  const int filter = kiv::isChecked(p, ids26::kFilter);
  m = {kiv::comboSelection(kiv::comboItem(p, ids26::kWorkMode)), kiv::comboSelection(kiv::comboItem(p, ids26::kBuildTime)),
       kiv::comboSelection(kiv::comboItem(p, ids26::kSignalMode)), int32_t(uint32_t(*init)), int32_t(uint32_t(*max)),
       kiv::comboSelection(kiv::comboItem(p, ids26::kGateLevel))};
  if (m.nWorkMode < 0 || m.nBuildTime < 0 || m.nSignalMode < 0 || m.nGateLevel < 0 || filter == kiv::BST_INDETERMINATE) {
    Log(QStringLiteral("初始化计数器%1参数失败").arg(n));
    return false;
  }
  f = {int32_t(*high / 100), int32_t(*low / 100),  // 100 mV units, the fraction dropped
       int32_t(*highWidth), int32_t(*lowWidth), filter == kiv::BST_CHECKED ? 1 : 0};
  return true;
}

// Mode, filter and filter enable in this order, up to the first refusal. What the module took is
// kept as read (the filter record carries its enable): a start uses the work mode just written.
void CQMR3926::ApplyCounter(int n) {
  using namespace qmr3926_actions;
  if (AskStatusAgain(n)) return;  // the module's record drawn, nothing written
  SCounterMode mode{};
  SCounterFilter filter{};
  if (!ReadCounterPage(n, mode, filter)) return;
  if (!QMR8642K_SetCounterMode(Handle(), m_nAddress, &mode, n)) {
    Log(QStringLiteral("初始化计数器%1参数失败").arg(n));
    FillCounterPage(n);  // back on what the module holds
    return;
  }
  m_Mode[n] = kiv::ReadOf(mode);
  if (!QMR8642K_InitCounterFilter(Handle(), m_nAddress, &filter, n)) {
    Log(QStringLiteral("初始化滤波器%1参数失败").arg(n));
    FillCounterPage(n);
    return;
  }
  m_Filter[n] = kiv::ReadOf(filter);
  if (!QMR8642K_EnableFilter(Handle(), m_nAddress, filter.nFilterEnable, n)) {
    Log(QStringLiteral("使能滤波器%1参数失败").arg(n));
    FillCounterPage(n);
    return;
  }
  Log(QStringLiteral("计数器%1参数设置成功").arg(n));
}

void CQMR3926::OnWorkModeChanged(int n) {
  using namespace qmr3926_actions;
  QWidget* p = m_pCounterPage[n];
  const bool frequency = kiv::comboItem(p, ids26::kWorkMode)->currentIndex() == 1;
  kiv::enableItem(p, ids26::kBuildTime, frequency);
  for (int id : {ids26::kGateLevel, ids26::kInitValue, ids26::kMaxValue, ids26::kHighWidth, ids26::kLowWidth, ids26::kFilter})
    kiv::enableItem(p, id, !frequency);
}

void CQMR3926::OnSignalModeChanged(int n) {
  using namespace qmr3926_actions;
  QWidget* p = m_pCounterPage[n];
  const bool isolated = kiv::comboItem(p, ids26::kSignalMode)->currentIndex() == 1;
  kiv::enableItem(p, ids26::kHighTrigger, !isolated);
  kiv::enableItem(p, ids26::kLowTrigger, !isolated);
}

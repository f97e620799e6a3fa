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

void CQMR3926::OnBnClickedStartCounter(int n) {
  using namespace qmr3926_actions;
  kiv::form::Toggle* start = kiv::form::toggleItem(this, ids26::kStart[n]);
  if (!start->isOn()) {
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

// The value timer of the counter's work mode; counting also sets its alarm poll by the kept enable.
void CQMR3926::StartPolling(int n) {
  using namespace qmr3926_actions;
  const bool counting = m_Status[n].v[oc::cnt::kWorkMode] == 0;
  if (counting) {
    const int enable = n == 0 ? m_Alarm.nEnable0 : m_Alarm.nEnable1;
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
  using namespace qmr3926_actions;
  if (QMR8642K_GetCounterCurVal(Handle(), m_nAddress, &m_nCurrentValue[n], n)) {
    ShowValue(n, m_nCurrentValue[n]);
    return;
  }
  Log(QStringLiteral("读取计数器%1当前值失败").arg(n));
  kiv::setItemText(this, ids26::kValue[n], QString());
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

void CQMR3926::OnCbnSelchangeAlarmMode() {
  using namespace qmr3926_actions;
  QComboBox* combo = kiv::comboItem(this, ids26::kAlarmMode);
  const int mode = combo->currentIndex();
  if (!QMR8642K_SetCounterAlarmMode(Handle(), m_nAddress, mode)) {
    Log(QStringLiteral("设置报警参数失败"));
    kiv::ShowRead(combo, m_AlarmMode);
    return;
  }
  m_Alarm.nAlarmMode = mode;
  m_AlarmMode = kiv::ReadOf(mode);
  std::array<bool, kCounters> read{};
  for (int n = 0; n < kCounters; ++n) {
    read[n] = QMR8642K_GetCounterSts(Handle(), m_nAddress, &m_Status[n], n) != 0;
    if (!read[n]) Log(QStringLiteral("读取计数器%1参数失败").arg(n));
  }
  ShowAlarmMode(mode, m_Status[0]);
  if (!read[0]) {  // the mode's controls, with nothing shown as read
    for (int id : {ids26::kEnable0, ids26::kEnable1}) kiv::setComboSelection(kiv::comboItem(this, id), -1);
    for (int id : {ids26::kValue0, ids26::kValue1, ids26::kUpperUpper}) kiv::setItemText(this, id, QString());
    for (int k = 0; k < 2; ++k) kiv::enableItem(this, ids26::kDo[k], false);
    return;
  }
  ShowDoButtons(mode, m_Status[0].v[oc::cnt::kEnable0], m_Status[0].v[oc::cnt::kEnable1]);
}

void CQMR3926::OnCbnSelchangeAlarmEnable(int n) {
  using namespace qmr3926_actions;
  const int enable = kiv::comboItem(this, n == 0 ? ids26::kEnable0 : ids26::kEnable1)->currentIndex();
  (n == 0 ? m_Alarm.nEnable0 : m_Alarm.nEnable1) = enable;
}

// A shown alarm value is checked (refused: the box, nothing written); a hidden one keeps the
// kept value unless its edit holds a valid one.
bool CQMR3926::ReadAlarmValue(int id, int32_t& into) {
  if (!kiv::item(this, id)->isHidden()) {
    const std::optional<int64_t> value = kiv::CheckStoredItem(this, id, kiv::kRegisterPair);
    if (!value) return false;
    into = int32_t(uint32_t(*value));
    return true;
  }
  if (const auto value = kiv::ParseStoredValue(kiv::itemText(this, id), kiv::kRegisterPair)) into = int32_t(uint32_t(*value));
  return true;
}

void CQMR3926::OnBnClickedApplyAlarm() {
  using namespace qmr3926_actions;
  if (!m_AlarmMode) {  // no alarm mode read to send with the values
    Log(QStringLiteral("设置报警参数失败"));
    return;
  }
  SCounterAlarm alarm = m_Alarm;
  alarm.nAlarmMode = m_AlarmMode.Value();
  alarm.nEnable0 = kiv::comboItem(this, ids26::kEnable0)->currentIndex();
  alarm.nEnable1 = kiv::comboItem(this, ids26::kEnable1)->currentIndex();
  if (!ReadAlarmValue(ids26::kValue0, alarm.nValue0) || !ReadAlarmValue(ids26::kValue1, alarm.nValue1) ||
      !ReadAlarmValue(ids26::kUpperUpper, alarm.nUpperUpper))
    return;
  m_Alarm = alarm;
  if (!QMR8642K_InitCounterAlarm(Handle(), m_nAddress, &m_Alarm)) {
    Log(QStringLiteral("设置报警参数失败"));
    return;
  }
  ShowDoButtons(m_Alarm.nAlarmMode, m_Alarm.nEnable0, m_Alarm.nEnable1);
}

// The output follows the module: the lamp, the check and the caption show the state read back
// (the state before, when neither the write nor the read-back went through).
void CQMR3926::OnBnClickedDo(int k) {
  using namespace qmr3926_actions;
  auto* button = kiv::itemAs<QPushButton>(this, ids26::kDo[k]);
  const int32_t before = m_nDoState[k];
  m_nDoState[k] = button->isChecked() ? 1 : 0;
  const uint8_t states[2] = {uint8_t(m_nDoState[0]), uint8_t(m_nDoState[1])};
  const bool written = QMR8642K_SetCounterDO(Handle(), m_nAddress, states, k, k) != 0;
  int32_t alarm = m_Status[k].v[oc::cnt::kEnable0 + k], output = m_nDoState[k];
  if (QMR8642K_GetCounterAlarmSts(Handle(), m_nAddress, &alarm, &output, k)) {
    m_Status[k].v[oc::cnt::kEnable0 + k] = alarm;
    m_nDoState[k] = output != 0 ? 1 : 0;
  } else if (!written) {
    m_nDoState[k] = before;
  }
  DrawLamp(k, m_nDoState[k] != 0);
  button->setChecked(m_nDoState[k] != 0);
  button->setText(QStringLiteral("DO%1输出(%2)").arg(k).arg(m_nDoState[k] ? QStringLiteral("关") : QStringLiteral("开")));
}

// ---- the counter pages ----

void CQMR3926::FillCounterPage(int n) {
  using namespace qmr3926_actions;
  QWidget* p = m_pCounterPage[n];
  const SCounterMode& m = m_Mode[n];
  const SCounterFilter& f = m_Filter[n];
  kiv::setComboSelection(kiv::comboItem(p, ids26::kWorkMode), m.nWorkMode);
  kiv::setComboSelection(kiv::comboItem(p, ids26::kBuildTime), m.nBuildTime);
  kiv::setComboSelection(kiv::comboItem(p, ids26::kSignalMode), m.nSignalMode);
  kiv::setComboSelection(kiv::comboItem(p, ids26::kGateLevel), m.nGateLevel);
  kiv::setItemText(p, ids26::kInitValue, QString::number(uint32_t(m.nInitValue)));
  kiv::setItemText(p, ids26::kMaxValue, QString::number(uint32_t(m.nMaxValue)));
  kiv::setItemText(p, ids26::kHighWidth, QString::number(f.nHighWidth));
  kiv::setItemText(p, ids26::kLowWidth, QString::number(f.nLowWidth));
  kiv::setItemText(p, ids26::kHighTrigger, QString::number(int64_t(f.nHighTrigger) * 100));  // mV
  kiv::setItemText(p, ids26::kLowTrigger, QString::number(int64_t(f.nLowTrigger) * 100));
  kiv::setCheck(p, ids26::kFilter, f.nFilterEnable ? kiv::BST_CHECKED : kiv::BST_UNCHECKED);
}

void CQMR3926::ClearCounterPage(int n) {
  using namespace qmr3926_actions;
  QWidget* p = m_pCounterPage[n];
  for (int id : {ids26::kWorkMode, ids26::kBuildTime, ids26::kSignalMode, ids26::kGateLevel})
    kiv::setComboSelection(kiv::comboItem(p, id), -1);
  for (int id : {ids26::kInitValue, ids26::kMaxValue, ids26::kHighWidth, ids26::kLowWidth, ids26::kHighTrigger, ids26::kLowTrigger})
    kiv::setItemText(p, id, QString());
  kiv::setCheck(p, ids26::kFilter, kiv::BST_UNCHECKED);
}

// The page's controls into the records; a value past its field is refused and nothing changes.
bool CQMR3926::ReadCounterPage(int n) {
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
  SCounterMode& m = m_Mode[n];
  m.nWorkMode = kiv::comboItem(p, ids26::kWorkMode)->currentIndex();
  m.nBuildTime = kiv::comboItem(p, ids26::kBuildTime)->currentIndex();
  m.nSignalMode = kiv::comboItem(p, ids26::kSignalMode)->currentIndex();
  m.nGateLevel = kiv::comboItem(p, ids26::kGateLevel)->currentIndex();
  m.nInitValue = int32_t(uint32_t(*init));
  m.nMaxValue = int32_t(uint32_t(*max));
  SCounterFilter& f = m_Filter[n];
  f.nHighTrigger = int32_t(*high / 100);  // 100 mV units, the fraction dropped
  f.nLowTrigger = int32_t(*low / 100);
  f.nHighWidth = int32_t(*highWidth);
  f.nLowWidth = int32_t(*lowWidth);
  f.nFilterEnable = kiv::isChecked(p, ids26::kFilter) == kiv::BST_CHECKED ? 1 : 0;
  return true;
}

// Mode, filter and filter enable in this order, up to the first refusal. What the module took is
// its status too: a start uses the work mode just written.
void CQMR3926::ApplyCounter(int n) {
  using namespace qmr3926_actions;
  if (!ReadCounterPage(n)) return;
  if (!QMR8642K_SetCounterMode(Handle(), m_nAddress, &m_Mode[n], n)) {
    Log(QStringLiteral("初始化计数器%1参数失败").arg(n));
    return;
  }
  int32_t* s = m_Status[n].v;
  const SCounterMode& m = m_Mode[n];
  s[oc::cnt::kWorkMode] = m.nWorkMode;
  s[oc::cnt::kBuildTime] = m.nBuildTime;
  s[oc::cnt::kSignalMode] = m.nSignalMode;
  s[oc::cnt::kInitValue] = m.nInitValue;
  s[oc::cnt::kMaxValue] = m.nMaxValue;
  s[oc::cnt::kGateLevel] = m.nGateLevel;
  if (!QMR8642K_InitCounterFilter(Handle(), m_nAddress, &m_Filter[n], n)) {
    Log(QStringLiteral("初始化滤波器%1参数失败").arg(n));
    return;
  }
  const SCounterFilter& f = m_Filter[n];
  s[oc::cnt::kHighTrigger] = f.nHighTrigger;
  s[oc::cnt::kLowTrigger] = f.nLowTrigger;
  s[oc::cnt::kHighWidth] = f.nHighWidth;
  s[oc::cnt::kLowWidth] = f.nLowWidth;
  if (!QMR8642K_EnableFilter(Handle(), m_nAddress, f.nFilterEnable, n)) {
    Log(QStringLiteral("使能滤波器%1参数失败").arg(n));
    return;
  }
  s[oc::cnt::kFilterEnable] = f.nFilterEnable;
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

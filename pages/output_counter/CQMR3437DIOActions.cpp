// The DIO tab's handlers: each write on the UI thread, its failure to the operation log; reads
// that follow a write go to the tab's reader.
#include "pages/output_counter/CQMR3437DIO.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/output_counter/Models.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/StatePicture.h"

#include <QComboBox>

namespace {
namespace qmr3437dio_actions {

using namespace kiv::output_counter;
namespace io = kiv::output_counter::ids3437;
// The counter takes any 32-bit pattern; a leading minus sign wraps around 2^32 ("-1" is 4294967295).
constexpr kiv::StoredRange kCounterRange{-4294967295LL, 4294967295LL};
}  // namespace qmr3437dio_actions
}  // namespace

void CQMR3437DIO::LogIf(bool failed, const char* text) const {
  if (failed) Log(QString::fromUtf8(text));
}

std::optional<int64_t> CQMR3437DIO::Typed(int id, kiv::StoredRange range) {
  return kiv::CheckStoredItem(this, id, range);
}

// ---- input side ----

// A mode the module refuses puts the combo back on the module's mode (none while not read); a
// mode taken leaves the states of the new mode not read until the reader reads them.
void CQMR3437DIO::OnCbnSelchangeDIMode() {
  using namespace qmr3437dio_actions;
  const int index = kiv::comboSelection(kiv::comboItem(this, io::kDIMode));
  if (index < 0) return;
  if (!QMR8642K_DI_SetMode(Handle(), m_nAddress, index + 1, 0)) {
    Log(QStringLiteral("设置DI输入模式失败!"));
    kiv::ShowRead(this, io::kDIMode, m_DIMode.Map([](int m) { return m - 1; }));
    return;
  }
  const bool wasRead = DIRow() != nullptr;  // else the controls are set up as at initialisation
  m_DIMode = kiv::ReadOf(index + 1);
  m_Latch = m_Overflow = Flag();
  m_DIValue = {};
  m_Edited.erase(io::kCount);
  ApplyDIMode(!wasRead);
  if (m_DIPoller.isArmed()) ArmDIPoller();  // the poller reads by the new mode
  StartReader(m_DIMode.Value(), 0);
}

// A refused switch puts the box (and what it enables) back on what the module holds.
void CQMR3437DIO::OnBnClickedReverse() {
  using namespace qmr3437dio_actions;
  uint8_t wanted = kiv::isChecked(this, io::kReverse) == kiv::BST_CHECKED ? 1 : 0;
  if (QMR8642K_DI_SetReverseValue(Handle(), m_nAddress, &wanted)) {
    m_Reverse = kiv::ReadOf(wanted == 1);
    return;
  }
  Log(QStringLiteral("设置DI反向信号失败!"));
  kiv::ShowRead(this, io::kReverse, m_Reverse);  // neither on nor off while never read
}

void CQMR3437DIO::OnBnClickedFilter() {
  using namespace qmr3437dio_actions;
  uint8_t wanted = kiv::isChecked(this, io::kFilter) == kiv::BST_CHECKED ? 1 : 0;
  const bool taken = QMR8642K_DI_SetFilterEnable(Handle(), m_nAddress, &wanted) != 0;
  if (taken)
    m_Filter = kiv::ReadOf(wanted == 1);
  else
    Log(QStringLiteral("设置DI过滤使能状态失败!"));
  const bool on = m_Filter.ValueOr(false) && DIRow();  // the widths need a mode read
  kiv::ShowRead(this, io::kFilter, m_Filter);
  for (int id : {io::kDILowWidth, io::kDIHighWidth, io::kSetDILowWidth, io::kSetDIHighWidth})
    kiv::enableItem(this, id, on);
}

// The widths and the counter belong to the input's modes, the delay and the pulses to the
// output's: with the side's mode not read, nothing of them is written.
bool CQMR3437DIO::InPulseMode() const {
  const kiv::output_counter::SDOModeRow* row = DORow();
  return row && row->pulses;
}

void CQMR3437DIO::OnBnClickedSetDILowWidth() {
  using namespace qmr3437dio_actions;
  if (!DIRow()) return;
  const std::optional<int64_t> v = Typed(io::kDILowWidth);
  if (!v) return;
  int32_t typed = int32_t(uint32_t(*v));
  Written(QMR8642K_DI_SetLowLevelTime(Handle(), m_nAddress, &typed, 0, 0) != 0, io::kDILowWidth, m_DILowWidth, typed,
          QStringLiteral("设置DI低电平最小宽度失败!"));
}

void CQMR3437DIO::OnBnClickedSetDIHighWidth() {
  using namespace qmr3437dio_actions;
  if (!DIRow()) return;
  const std::optional<int64_t> v = Typed(io::kDIHighWidth);
  if (!v) return;
  int32_t typed = int32_t(uint32_t(*v));
  Written(QMR8642K_DI_SetHighLevelTime(Handle(), m_nAddress, &typed, 0, 0) != 0, io::kDIHighWidth, m_DIHighWidth, typed,
          QStringLiteral("设置DI高电平最小宽度失败!"));
}

void CQMR3437DIO::OnBnClickedStartRead() {
  using namespace qmr3437dio_actions;
  kiv::enableItem(this, io::kStartRead, false);
  ArmDIPoller();
}

void CQMR3437DIO::OnBnClickedStopRead() {
  using namespace qmr3437dio_actions;
  kiv::enableItem(this, io::kStartRead, true);
  m_DIPoller.disarm();
}

// Nothing is read back: the input poller shows the result.
void CQMR3437DIO::OnBnClickedClear() {
  const int mode = DIRow() ? m_DIMode.Value() : 0;
  if (mode == 2 || mode == 3) {
    LogIf(!QMR8642K_DI_SetLatchStatus(Handle(), m_nAddress, 0), "清除锁存失败!");
  } else if (mode == 4) {
    const int32_t zero = 0;
    const bool cleared = QMR8642K_DI_SetValue(Handle(), m_nAddress, &zero, 0, 0) != 0;
    LogIf(!cleared, "清除计数值失败!");
    if (cleared) m_DIValue = kiv::ReadOf(uint32_t(0));
  }
}

void CQMR3437DIO::OnBnClickedSetCount() {
  using namespace qmr3437dio_actions;
  if (!DIRow()) return;
  const std::optional<int64_t> v = Typed(io::kCount, kCounterRange);
  if (!v) return;
  // Taken, the count is the typed one; refused, the edit shows the module's again.
  int32_t typed = int32_t(uint32_t(*v));
  Number stored = m_DIValue.Map([](uint32_t c) { return int32_t(c); });
  Written(QMR8642K_DI_SetValue(Handle(), m_nAddress, &typed, 0, 0) != 0, io::kCount, stored, typed,
          QStringLiteral("清除计数值失败!"));
  m_DIValue = stored.Map([](int32_t c) { return uint32_t(c); });
}

void CQMR3437DIO::OnBnClickedClearOverflow() {
  if (kiv::messageBox(this, QStringLiteral("确定要清除溢出状态吗？"), QString(), kiv::MB_OKCANCEL) != kiv::IDOK) return;
  if (QMR8642K_DI_SetOverflowStatus(Handle(), m_nAddress, 0)) return;
  Log(QStringLiteral("DI计数溢出标志清除失败"));
  kiv::messageBox(this, QStringLiteral("DI计数溢出标志清除失败"), QString(), kiv::MB_OK);
}

// ---- output side ----

void CQMR3437DIO::OnCbnSelchangeDOMode() {
  using namespace qmr3437dio_actions;
  const int index = kiv::comboSelection(kiv::comboItem(this, io::kDOMode));
  if (index < 0) return;
  if (!QMR8642K_DO_SetMode(Handle(), m_nAddress, index + 1, 0)) {
    Log(QStringLiteral("设置DO输出模式失败!"));
    kiv::ShowRead(this, io::kDOMode, m_DOMode.Map([](int m) { return m - 1; }));
    return;
  }
  m_DOMode = kiv::ReadOf(index + 1);
  for (int id : {io::kDelay, io::kDOHighWidth, io::kDOLowWidth, io::kPulseCount, io::kPulseAdd}) Applied(id);
  m_bZerosShown = false;
  ApplyDOMode();
  ArmDOPoller();  // the poller reads by the new mode
  StartReader(0, m_DOMode.Value());
}

void CQMR3437DIO::OnBnClickedSetDelay() {
  using namespace qmr3437dio_actions;
  const SDOModeRow* row = DORow();
  if (!row || !row->delay) return;
  const std::optional<int64_t> v = Typed(io::kDelay);
  if (!v) return;
  int32_t typed = int32_t(uint32_t(*v));
  const bool lowToHigh = row->mode == 2;
  const bool taken = lowToHigh ? QMR8642K_DO_SetLToHDelayTime(Handle(), m_nAddress, &typed, 0, 0) != 0
                               : QMR8642K_DO_SetHToLDelayTime(Handle(), m_nAddress, &typed, 0, 0) != 0;
  Written(taken, io::kDelay, m_Delay, typed,
          lowToHigh ? QStringLiteral("设置DO低到高延时时间失败!") : QStringLiteral("设置DO高到低延时时间失败!"));
}

void CQMR3437DIO::OnBnClickedSetDOHighWidth() {
  using namespace qmr3437dio_actions;
  if (!InPulseMode()) return;
  const std::optional<int64_t> v = Typed(io::kDOHighWidth);
  if (!v) return;
  int32_t typed = int32_t(uint32_t(*v));
  Written(QMR8642K_DO_SetHighLevelTime(Handle(), m_nAddress, &typed, 0, 0) != 0, io::kDOHighWidth, m_DOHighWidth, typed,
          QStringLiteral("设置DO高电平宽度失败!"));
}

void CQMR3437DIO::OnBnClickedSetDOLowWidth() {
  using namespace qmr3437dio_actions;
  if (!InPulseMode()) return;
  const std::optional<int64_t> v = Typed(io::kDOLowWidth);
  if (!v) return;
  int32_t typed = int32_t(uint32_t(*v));
  Written(QMR8642K_DO_SetLowLevelTime(Handle(), m_nAddress, &typed, 0, 0) != 0, io::kDOLowWidth, m_DOLowWidth, typed,
          QStringLiteral("设置DO低电平宽度失败!"));
}

// 0 runs the train continuously, more than 0 gives that many pulses.
void CQMR3437DIO::OnBnClickedStartPulses() {
  using namespace qmr3437dio_actions;
  if (!InPulseMode()) return;
  const std::optional<int64_t> v = Typed(io::kPulseCount);
  if (!v) return;
  kiv::enableItem(this, io::kStartPulses, false);
  int32_t typed = int32_t(uint32_t(*v));
  Written(QMR8642K_DO_SetPulseCount(Handle(), m_nAddress, &typed, 0, 0) != 0, io::kPulseCount, m_PulseCount, typed,
          *v > 0 ? QStringLiteral("设置DO脉冲输出个数失败!") : QStringLiteral("设置DO脉冲连续输出失败!"));
  kiv::enableItem(this, io::kStartPulses, true);
  kiv::enableItem(this, io::kStopPulses, true);
}

// A finite train of one pulse ends the train; 0 would restart continuous output.
void CQMR3437DIO::OnBnClickedStopPulses() {
  using namespace qmr3437dio_actions;
  if (!InPulseMode()) return;
  kiv::enableItem(this, io::kStartPulses, true);
  int32_t one = 1;
  const bool stopped = QMR8642K_DO_SetPulseCount(Handle(), m_nAddress, &one, 0, 0) != 0;
  LogIf(!stopped, "停止DO脉冲输出失败!");
  if (stopped) m_PulseCount = kiv::ReadOf(one);
}

void CQMR3437DIO::OnBnClickedAddPulses() {
  using namespace qmr3437dio_actions;
  if (!InPulseMode()) return;
  const std::optional<int64_t> v = Typed(io::kPulseAdd);
  if (!v) return;
  int32_t typed = int32_t(uint32_t(*v));
  Written(QMR8642K_DO_SetPulseAddCount(Handle(), m_nAddress, &typed, 0, 0) != 0, io::kPulseAdd, m_PulseAdd, typed,
          QStringLiteral("设置DO脉冲输出增加个数失败!"));
}

// The stored state decides: on switches off, off switches on, unknown does nothing. The lamp
// follows at the next refresh; a refusal is a row and leaves the face.
void CQMR3437DIO::OnBnClickedToggleOutput() {
  using namespace qmr3437dio_actions;
  if (!m_DOState) return;
  const uint8_t state = m_DOState.Value() ? 0 : 1;
  const int32_t result = QMR8642K_SetDeviceDO(Handle(), m_nAddress, &state, 0, 0);
  if (state == 1 ? result != 1 : result == 0) {
    Log(QStringLiteral("设置DO输出状态失败!"));
    return;
  }
  kiv::ShowRead(Lamp(io::kToggleOutput), kiv::ReadOf(state == 1));  // the state the module took
}

void CQMR3437DIO::OnBnClickedTogglePowerOn() {
  using namespace qmr3437dio_actions;
  if (!m_PowerOn) return;
  const int state = m_PowerOn.Value() ? 0 : 1;
  if (QMR8642K_DO_SetPowerOnStatus(Handle(), m_nAddress, state) != 1) {
    Log(QStringLiteral("设置DO上电输出状态失败!"));
    return;
  }
  m_PowerOn = kiv::ReadOf(state == 1);
  kiv::ShowRead(Lamp(io::kPowerOn), m_PowerOn);
  kiv::ShowRead(Lamp(io::kTogglePowerOn), m_PowerOn);
}

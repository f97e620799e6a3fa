// The requests of the DI/DO tab page's tabs and channel dialogs, each under the busy guard.
#include "devicelib/QMR8642K_32.h"
#include "pages/dio_newer/CDealCommunication.h"
#include "pages/dio_newer/CQMR3647C.h"
#include "pages/dio_newer/CQMR3647C_DI.h"
#include "pages/dio_newer/CQMR3647C_DIMode.h"
#include "pages/dio_newer/CQMR3647C_DO.h"
#include "pages/dio_newer/CQMR3647C_DOMode.h"
#include "platform/Dialogs.h"
#include "platform/WindowMessages.h"

#include <QScopeGuard>

#include <type_traits>

namespace {
namespace qmr3647c_requests {

using namespace kiv::dio_newer;
// The device calls take a first and a last channel, both included, so one channel is passed as ch,
// ch and the whole module as 0, kLast.
constexpr int kLast = kTabChannels - 1;

// True when the call succeeded; its failure text is logged otherwise.
template <class Page>
bool Done(Page* page, int32_t result, const char* failure) {
  // A nonzero result is success. The call has already been made when this runs, since its result
  // arrives as an argument.
  if (result) return true;
  page->Log(QString::fromUtf8(failure));
  return false;
}
}  // namespace qmr3647c_requests
}  // namespace

// Carries out one setting or clear of a single input: call the module, log a refusal, then update
// the channel dialog and, where the workers need it, the shared state. Shared state and stored
// values change only after the module has answered, so a refused write leaves the previous ones in
// place.
void CQMR3647C::OnDIRequest(unsigned msg, int ch, uint32_t value) {
  using namespace qmr3647c_requests;
  // Held until the function returns by whichever path, so the device calls and the updates of the
  // dialog both fall inside it.
  CDealCommunication busy(this);
  // Checked before the channel dialog is looked up and dereferenced below. A request without a tab
  // or with a channel out of range is dropped without a message.
  if (!m_pDITab || ch < 0 || ch >= kTabChannels) return;
  const int32_t h = Handle();
  const int a = m_nAddress;
  const size_t i = size_t(ch);
  // The library takes signed values, so large unsigned ones travel as the same bits: 4000000000 is
  // passed as -294967296. The stored copy is made from the unsigned value and keeps 4000000000.
  int32_t v = int32_t(value);
  CQMR3647C_DIMode* dialog = m_pDITab->ChannelDialog(ch);
  SDIModeValues& stored = dialog->Values();
  // A value the module took is stored in the channel dialog; the field then shows the stored
  // value, also after a refusal (what the module holds, or not read).
  const auto write = [&](int32_t result, const char* failure, auto SDIModeValues::*field) {
    using Value = typename std::remove_reference_t<decltype(stored.*field)>::value_type;
    // The value is converted to the field's own type, which lets one lambda serve fields of
    // different types.
    if (Done(this, result, failure)) stored.*field = kiv::ReadOf(Value(value));
    dialog->ShowStored(msg);
  };
  switch (msg) {
    case WM_DI_SET_MODE:
      if (!Done(this, QMR8642K_DISetMode(h, a, &v, ch, ch, 2), "设置DI输入模式失败!")) {
        dialog->ShowStored(msg);
        return;
      }
      // Must come before the header is rebuilt: SetDIHeader takes the modes from this array, and
      // DIRowField picks the row's fields by them. With the old mode here the DI file would keep
      // the columns of the mode just left.
      m_pShared->diModes[i] = v;
      dialog->OnParamRefresh(refresh::kDIMode, v);
      SetDIHeader();
      return;
    case WM_DI_SET_REVERSE:
      write(QMR8642K_DISetReverseStat(h, a, &v, ch, ch), "设置反向信号失败!", &SDIModeValues::reverse);
      return;
    case WM_DI_SET_FILTER:
      write(QMR8642K_DISetFilterEn(h, a, &v, ch, ch), "设置滤波使能失败!", &SDIModeValues::filter);
      return;
    case WM_DI_SET_LOW_WIDTH:
      write(QMR8642K_DISetLvWidLow(h, a, &v, ch, ch, 4), "设置低电平宽度失败!", &SDIModeValues::lowWidth);
      return;
    case WM_DI_SET_HIGH_WIDTH:
      write(QMR8642K_DISetLvWidHi(h, a, &v, ch, ch, 4), "设置高电平宽度失败!", &SDIModeValues::highWidth);
      return;
    case WM_DI_SET_COUNT_INIT:
      write(QMR8642K_DISetCntInitVal(h, a, &v, ch, ch, 4), "设置计数初值失败!", &SDIModeValues::countInit);
      return;
    case WM_DI_SET_COUNT_ENABLE:
      // A refused enable leaves the button as the module counts.
      if (!Done(this, QMR8642K_DISetCntEn(h, a, &v, ch, ch), "设置计数器使能失败!")) return;
      // Shared with the workers, so it is set only once the module has taken the change.
      m_pShared->countEnable[i] = v;
      dialog->ShowCounting(v == 1);
      return;
    case WM_DI_CLEAR_COUNT: {
      // When the clear is refused the stored count still stands, so it is neither read again nor
      // redrawn.
      if (!Done(this, QMR8642K_DIClrCntVal(h, a, ch, ch), "清除计数值失败!")) return;
      // The count before the clear is gone: not read when the read after it fails.
      uint32_t count = 0;
      const int32_t read = QMR8642K_DIGetCntVal(h, a, &count, ch, ch, 4);
      Done(this, read, "获取计数值失败!");
      stored.count = kiv::FromCall(read, count);
      dialog->ShowStored(msg);
      return;
    }
    case WM_DI_CLEAR_OVERFLOW:
      // The flag is shown as 0 on the strength of the successful clear, without reading it back; a
      // refused clear leaves the lamp as it was.
      if (Done(this, QMR8642K_DIClrCntOverflow(h, a, ch, ch), "清除计数器溢出标志失败!"))
        dialog->OnParamRefresh(refresh::kDIOverflow, 0);
      return;
    case WM_DI_CLEAR_LATCH:
      if (Done(this, QMR8642K_DIClrLatchStat(h, a, ch, ch), "清除锁存状态失败!")) dialog->OnParamRefresh(refresh::kDILatch, 0);
      return;
    default:
      return;
  }
}

// The counterpart of OnDIRequest for one output. The redraw is left to a scope guard, so each case
// below may return early and the field is still brought back to the stored value.
void CQMR3647C::OnDORequest(unsigned msg, int ch, uint32_t value) {
  using namespace qmr3647c_requests;
  CDealCommunication busy(this);
  // Returns before the scope guard exists, so nothing is redrawn for a request that has no dialog.
  if (!m_pDOTab || ch < 0 || ch >= kTabChannels) return;
  const int32_t h = Handle();
  const int a = m_nAddress;
  const size_t i = size_t(ch);
  int32_t v = int32_t(value);
  CQMR3647C_DOMode* dialog = m_pDOTab->ChannelDialog(ch);
  SDOModeValues& stored = dialog->Values();
  // A value the module took is stored in the channel dialog.
  const auto took = [&](kiv::ReadValue<uint32_t> SDOModeValues::*field) { stored.*field = kiv::ReadOf(value); };
  // Whatever the module did with a write, its field then shows what the module holds.
  const auto shownAfter = qScopeGuard([&] { dialog->ShowStored(msg); });
  switch (msg) {
    case WM_DO_WRITE_STATE:
      // The icon follows at the tab's next refresh.
      if (!Done(this, QMR8642K_DOSetStat(h, a, &v, ch, ch), "设置DO输出状态失败!")) return;
      // The output state is kept in the tab, not in the channel dialog's values like the other
      // settings.
      m_pDOTab->m_States[i] = kiv::ReadOf(v);
      return;
    case WM_DO_SET_MODE:
      if (!Done(this, QMR8642K_DOSetMode(h, a, &v, ch, ch, 2), "设置DO输出模式失败!")) return;
      // As for the inputs, the mode is stored before SetDOHeader, which builds the DO columns from
      // this array.
      m_pShared->doModes[i] = v;
      dialog->OnParamRefresh(refresh::kDOMode, v);
      SetDOHeader();
      return;
    case WM_DO_SET_DELAY_LOW_TO_HIGH:
      if (Done(this, QMR8642K_DOSetDelayLowToHi(h, a, &v, ch, ch, 4), "设置DO低到高延时时间失败!")) took(&SDOModeValues::delayLowToHigh);
      return;
    case WM_DO_SET_DELAY_HIGH_TO_LOW:
      if (Done(this, QMR8642K_DOSetDelayHiToLow(h, a, &v, ch, ch, 4), "设置DO高到低延时时间失败!")) took(&SDOModeValues::delayHighToLow);
      return;
    case WM_DO_SET_LOW_WIDTH:
      if (Done(this, QMR8642K_DOSetPulseWidLow(h, a, &v, ch, ch, 4), "设置DO低电平宽度失败!")) took(&SDOModeValues::lowWidth);
      return;
    case WM_DO_SET_HIGH_WIDTH:
      if (Done(this, QMR8642K_DOSetPulseWidHi(h, a, &v, ch, ch, 4), "设置DO高电平宽度失败!")) took(&SDOModeValues::highWidth);
      return;
    case WM_DO_SET_PULSE_COUNT:
      // A count of 0 is continuous output.
      if (!Done(this, QMR8642K_DOSetPulseCount(h, a, &v, ch, ch, 4),
                v == 0 ? "设置DO脉冲连续输出失败!" : "设置DO脉冲输出个数失败!"))
        return;
      // Set for a finite count and for 0 alike, and only after the module took the count.
      m_pShared->pulseRunning[i] = 1;
      took(&SDOModeValues::pulseCount);
      return;
    case WM_DO_SET_APPEND_COUNT:
      // A count of 0 is still sent to the module, but then neither marks an append as running nor
      // replaces the stored count.
      if (!Done(this, QMR8642K_DOSetPulseAddCount(h, a, &v, ch, ch, 4), "设置DO脉冲输出增加个数失败!") || v == 0) return;
      m_pShared->appendRunning[i] = 1;
      took(&SDOModeValues::appendCount);
      return;
    case WM_DO_STOP_PULSE: {
      // A finite output of one pulse; the poller clears the running flag when it reads 0.
      const int32_t one = 1;
      // The stored pulse count is not touched: after a set count of 500, a stop sends 1 and the
      // field still shows 500.
      Done(this, QMR8642K_DOSetPulseCount(h, a, &one, ch, ch, 4), "停止DO脉冲输出失败!");
      return;
    }
    case WM_DO_CLEAR_APPEND_COUNT: {
      const int32_t zero = 0;
      // Here too the stored append count and the running flag stay as they are; only the module is
      // told.
      Done(this, QMR8642K_DOSetPulseAddCount(h, a, &zero, ch, ch, 4), "设置DO脉冲输出增加个数失败!");
      return;
    }
    default:
      return;
  }
}

// Writes or reads the safe and power-on values of all outputs. The two sets are handled
// independently, so a refusal of the safe values does not keep the power-on values from being
// written.
void CQMR3647C::OnSafePowerOn(const int32_t* values) {
  using namespace qmr3647c_requests;
  CDealCommunication busy(this);
  if (!m_pDOTab) return;
  const int32_t h = Handle();
  // Returns a reference, so assigning to stored(safe) changes the tab's own record.
  const auto stored = [this](bool safe) -> kiv::ReadValue<TabValues>& {
    return safe ? m_pDOTab->m_SafeStates : m_pDOTab->m_PowerOnStates;
  };
  const auto read = [&](bool safe) {
    TabValues held{};
    const auto call = safe ? &QMR8642K_DOGetSafeStat : &QMR8642K_DOGetPowerOnStat;
    const int32_t result = call(h, m_nAddress, held.data(), 0, kLast);
    Done(this, result, safe ? "读取安全值失败" : "读取上电值失败");
    return kiv::FromCall(result, held);
  };
  if (values) {
    // A refused mask: its edit goes back to the one the module holds, read again (not read when
    // it cannot be read).
    const auto set = [&](const int32_t* typed, bool safe) {
      const auto write = safe ? &QMR8642K_DOSetSafeStat : &QMR8642K_DOSetPowerOnStat;
      TabValues taken{};
      // Copied out of the sender's buffer, so that what is stored afterwards is an array of the
      // tab's own.
      std::copy_n(typed, kTabChannels, taken.begin());
      if (Done(this, write(h, m_nAddress, typed, 0, kLast), safe ? "设置安全值失败" : "设置上电值失败"))
        stored(safe) = kiv::ReadOf(taken);
      else
        stored(safe) = read(safe);
      m_pDOTab->ShowStoredMask(safe);  // as the module took it, or holds it
    };
    set(values, true);
    set(values + kTabChannels, false);
    return;
  }
  // 获取: a failed read leaves the edit with the values stored before (empty if none).
  for (bool safe : {true, false}) stored(safe) = stored(safe).Refreshed(read(safe));
  m_pDOTab->ShowStoredMasks();
}

// Writes one channel's settings to every input: first the settings the mode uses, then the mode,
// then a read-back. The writes are independent; a refused one is logged and the rest, including
// the mode, still go out.
void CQMR3647C::ApplyToAllInputs(kiv::dio_newer::SDIApplyRecord record) {
  using namespace qmr3647c_requests;
  CDealCommunication busy(this);
  if (!m_pDITab) return;
  if (record.mode < 0 || record.mode >= kDIModes) {
    kiv::appMessageBox(this, QStringLiteral("DI工作模式不匹配"));
    return;
  }
  const int32_t h = Handle();
  const int a = m_nAddress;
  auto all = [](int32_t v) {
    TabValues values;
    values.fill(v);
    return values;
  };
  // One setting written to every input; stored on success.
  auto storeAll = [this](auto SDIModeValues::*field, auto value) {
    // One call covers the whole range, so its single result decides for all channels: every dialog
    // gets the value or none does.
    for (int ch = 0; ch < kTabChannels; ++ch) m_pDITab->ChannelDialog(ch)->Values().*field = kiv::ReadOf(value);
  };
  auto write = [&](int32_t result, const char* failure, auto SDIModeValues::*field, auto value) {
    if (Done(this, result, failure)) storeAll(field, value);
  };
  const TabValues low = all(int32_t(record.lowWidth)), high = all(int32_t(record.highWidth)), init = all(int32_t(record.countInit));
  // A box never read nor clicked writes nothing.
  if (record.mode <= 3 && record.reverse)
    write(QMR8642K_DISetReverseStat(h, a, all(record.reverse.Value()).data(), 0, kLast), "设置反向信号失败!", &SDIModeValues::reverse,
          record.reverse.Value());
  // Mode 0 writes reverse, filter and both widths; mode 1 adds the initial count; modes 2 and 3
  // write reverse alone; a mode from 4 up writes nothing but itself.
  if (record.mode <= 1) {
    if (record.filter)
      write(QMR8642K_DISetFilterEn(h, a, all(record.filter.Value()).data(), 0, kLast), "设置滤波使能失败!", &SDIModeValues::filter,
            record.filter.Value());
    write(QMR8642K_DISetLvWidLow(h, a, low.data(), 0, kLast, 4), "设置低电平宽度失败!", &SDIModeValues::lowWidth, record.lowWidth);
    write(QMR8642K_DISetLvWidHi(h, a, high.data(), 0, kLast, 4), "设置高电平宽度失败!", &SDIModeValues::highWidth, record.highWidth);
  }
  if (record.mode == 1)
    write(QMR8642K_DISetCntInitVal(h, a, init.data(), 0, kLast, 4), "设置计数初值失败!", &SDIModeValues::countInit, record.countInit);
  const TabValues modes = all(record.mode);
  if (Done(this, QMR8642K_DISetMode(h, a, modes.data(), 0, kLast, 2), "设置DI输出模式失败!")) {
    for (auto& mode : m_pShared->diModes) mode = record.mode;
    storeAll(&SDIModeValues::mode, record.mode);
  }
  // Started even when writes were refused, so the DI side is read from the module again whatever
  // was stored above. A read-back still running is finished first.
  StartReadBack(kDIPart);
}

// Works like ApplyToAllInputs for the outputs, except that a mode out of range is dropped without
// a message.
void CQMR3647C::ApplyToAllOutputs(kiv::dio_newer::SDOApplyRecord record) {
  using namespace qmr3647c_requests;
  CDealCommunication busy(this);
  if (!m_pDOTab || record.mode < 0 || record.mode >= kDOModes) return;
  const int32_t h = Handle();
  const int a = m_nAddress;
  auto all = [](uint32_t v) {
    TabValues values;
    values.fill(int32_t(v));
    return values;
  };
  auto storeAll = [this](auto SDOModeValues::*field, auto value) {
    for (int ch = 0; ch < kTabChannels; ++ch) m_pDOTab->ChannelDialog(ch)->Values().*field = kiv::ReadOf(value);
  };
  auto write = [&](int32_t result, const char* failure, auto SDOModeValues::*field, auto value) {
    if (Done(this, result, failure)) storeAll(field, value);
  };
  const TabValues lh = all(record.delayLowToHigh), hl = all(record.delayHighToLow), low = all(record.lowWidth),
                  high = all(record.highWidth);
  if (record.mode == 1)
    write(QMR8642K_DOSetDelayLowToHi(h, a, lh.data(), 0, kLast, 4), "设置DO低到高延时时间失败!", &SDOModeValues::delayLowToHigh,
          record.delayLowToHigh);
  if (record.mode == 2)
    write(QMR8642K_DOSetDelayHiToLow(h, a, hl.data(), 0, kLast, 4), "设置DO高到低延时时间失败!", &SDOModeValues::delayHighToLow,
          record.delayHighToLow);
  // Only the widths are written for pulse mode; no pulse count is sent from here.
  if (record.mode == kPulseMode) {
    write(QMR8642K_DOSetPulseWidLow(h, a, low.data(), 0, kLast, 4), "设置DO低电平宽度失败!", &SDOModeValues::lowWidth, record.lowWidth);
    write(QMR8642K_DOSetPulseWidHi(h, a, high.data(), 0, kLast, 4), "设置DO高电平宽度失败!", &SDOModeValues::highWidth, record.highWidth);
  }
  const TabValues modes = all(uint32_t(record.mode));
  if (Done(this, QMR8642K_DOSetMode(h, a, modes.data(), 0, kLast, 2), "设置DO输出模式失败!")) {
    for (size_t i = 0; i < size_t(kTabChannels); ++i) {
      m_pShared->doModes[i] = record.mode;
      // Both flags are raised on every output although no count was written, as the module may
      // still hold counts. Other modes leave the flags alone.
      if (record.mode == kPulseMode) m_pShared->pulseRunning[i] = m_pShared->appendRunning[i] = 1;
    }
    storeAll(&SDOModeValues::mode, int32_t(record.mode));
  }
  StartReadBack(kDOPart);
}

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
constexpr int kLast = kTabChannels - 1;

// True when the call succeeded; its failure text is logged otherwise.
template <class Page>
bool Done(Page* page, int32_t result, const char* failure) {
  if (result) return true;
  page->Log(QString::fromUtf8(failure));
  return false;
}
}  // namespace qmr3647c_requests
}  // namespace

void CQMR3647C::OnDIRequest(unsigned msg, int ch, uint32_t value) {
  using namespace qmr3647c_requests;
  CDealCommunication busy(this);
  if (!m_pDITab || ch < 0 || ch >= kTabChannels) return;
  const int32_t h = Handle();
  const int a = m_nAddress;
  const size_t i = size_t(ch);
  int32_t v = int32_t(value);
  CQMR3647C_DIMode* dialog = m_pDITab->ChannelDialog(ch);
  SDIModeValues& shown = dialog->Values();
  // A value the module took is stored, in the page and in the channel dialog; the field then shows
  // the stored value, also after a refusal (what the module holds, or not read).
  const auto took = [&](TabValues& stored, auto SDIModeValues::*field, uint32_t bit) {
    stored[i] = v;
    shown.*field = static_cast<std::remove_reference_t<decltype(shown.*field)>>(value);
    shown.known |= bit;
    m_DIKnown[i] |= bit;
  };
  const auto write = [&](int32_t result, const char* failure, TabValues& stored, auto SDIModeValues::*field, uint32_t bit) {
    if (Done(this, result, failure)) took(stored, field, bit);
    dialog->ShowStored(msg);
  };
  switch (msg) {
    case WM_DI_SET_MODE:
      if (!Done(this, QMR8642K_DISetMode(h, a, &v, ch, ch, 2), "设置DI输入模式失败!")) {
        dialog->ShowStored(msg);
        return;
      }
      m_pShared->diModes[i] = v;
      m_DIKnown[i] |= SDIModeValues::kMode;
      dialog->OnParamRefresh(refresh::kDIMode, v);
      SetDIHeader();
      return;
    case WM_DI_SET_REVERSE:
      write(QMR8642K_DISetReverseStat(h, a, &v, ch, ch), "设置反向信号失败!", m_Reverses, &SDIModeValues::reverse,
            SDIModeValues::kReverse);
      return;
    case WM_DI_SET_FILTER:
      write(QMR8642K_DISetFilterEn(h, a, &v, ch, ch), "设置滤波使能失败!", m_Filters, &SDIModeValues::filter, SDIModeValues::kFilter);
      return;
    case WM_DI_SET_LOW_WIDTH:
      write(QMR8642K_DISetLvWidLow(h, a, &v, ch, ch, 4), "设置低电平宽度失败!", m_LowWidths, &SDIModeValues::lowWidth,
            SDIModeValues::kLow);
      return;
    case WM_DI_SET_HIGH_WIDTH:
      write(QMR8642K_DISetLvWidHi(h, a, &v, ch, ch, 4), "设置高电平宽度失败!", m_HighWidths, &SDIModeValues::highWidth,
            SDIModeValues::kHigh);
      return;
    case WM_DI_SET_COUNT_INIT:
      write(QMR8642K_DISetCntInitVal(h, a, &v, ch, ch, 4), "设置计数初值失败!", m_CountInits, &SDIModeValues::countInit,
            SDIModeValues::kInit);
      return;
    case WM_DI_SET_COUNT_ENABLE:
      // A refused enable leaves the button as the module counts.
      if (!Done(this, QMR8642K_DISetCntEn(h, a, &v, ch, ch), "设置计数器使能失败!")) return;
      m_pShared->countEnable[i] = v;
      dialog->ShowCounting(v == 1);
      return;
    case WM_DI_CLEAR_COUNT: {
      if (!Done(this, QMR8642K_DIClrCntVal(h, a, ch, ch), "清除计数值失败!")) return;
      uint32_t count = 0;
      if (!Done(this, QMR8642K_DIGetCntVal(h, a, &count, ch, ch, 4), "获取计数值失败!")) return;
      m_Counts[i] = int32_t(count);
      m_DIKnown[i] |= SDIModeValues::kCount;
      dialog->OnParamRefresh(refresh::kDICount, int32_t(count));
      return;
    }
    case WM_DI_CLEAR_OVERFLOW:
      // The stored overflow flag stays until the next read.
      if (Done(this, QMR8642K_DIClrCntOverflow(h, a, ch, ch), "清除计数器溢出标志失败!"))
        dialog->OnParamRefresh(refresh::kDIOverflow, 0);
      return;
    case WM_DI_CLEAR_LATCH:
      if (!Done(this, QMR8642K_DIClrLatchStat(h, a, ch, ch), "清除锁存状态失败!")) return;
      m_Latches[i] = 0;
      m_DIKnown[i] |= SDIModeValues::kLatch;
      shown.known |= SDIModeValues::kLatch;
      dialog->OnParamRefresh(refresh::kDILatch, 0);
      return;
    default:
      return;
  }
}

void CQMR3647C::OnDORequest(unsigned msg, int ch, uint32_t value) {
  using namespace qmr3647c_requests;
  CDealCommunication busy(this);
  if (!m_pDOTab || ch < 0 || ch >= kTabChannels) return;
  const int32_t h = Handle();
  const int a = m_nAddress;
  const size_t i = size_t(ch);
  int32_t v = int32_t(value);
  CQMR3647C_DOMode* dialog = m_pDOTab->ChannelDialog(ch);
  SDOModeValues& shown = dialog->Values();
  // A value the module took is stored, in the page and in the channel dialog.
  const auto took = [&](TabValues& stored, uint32_t bit) {
    stored[i] = v;
    m_DOKnown[i] |= bit;
    shown.known |= bit;
    using K = SDOModeValues;
    if (bit == K::kLowToHigh) shown.delayLowToHigh = value;
    if (bit == K::kHighToLow) shown.delayHighToLow = value;
    if (bit == K::kLow) shown.lowWidth = value;
    if (bit == K::kHigh) shown.highWidth = value;
    if (bit == K::kPulses) shown.pulseCount = shown.shownPulseCount = value;
    if (bit == K::kAppends) shown.appendCount = shown.shownAppendCount = value;
  };
  // Whatever the module did with a write, its field then shows what the module holds.
  const auto shownAfter = qScopeGuard([&] { dialog->ShowStored(msg); });
  switch (msg) {
    case WM_DO_WRITE_STATE:
      // The icon follows at the tab's next refresh.
      if (!Done(this, QMR8642K_DOSetStat(h, a, &v, ch, ch), "设置DO输出状态失败!")) return;
      took(m_DOStates, SDOModeValues::kState);
      m_pDOTab->m_States[i] = kiv::ReadOf(v);
      return;
    case WM_DO_SET_MODE:
      if (!Done(this, QMR8642K_DOSetMode(h, a, &v, ch, ch, 2), "设置DO输出模式失败!")) return;
      m_pShared->doModes[i] = v;
      m_DOKnown[i] |= SDOModeValues::kMode;
      dialog->OnParamRefresh(refresh::kDOMode, v);
      SetDOHeader();
      return;
    case WM_DO_SET_DELAY_LOW_TO_HIGH:
      if (Done(this, QMR8642K_DOSetDelayLowToHi(h, a, &v, ch, ch, 4), "设置DO低到高延时时间失败!"))
        took(m_LHDelays, SDOModeValues::kLowToHigh);
      return;
    case WM_DO_SET_DELAY_HIGH_TO_LOW:
      if (Done(this, QMR8642K_DOSetDelayHiToLow(h, a, &v, ch, ch, 4), "设置DO高到低延时时间失败!"))
        took(m_HLDelays, SDOModeValues::kHighToLow);
      return;
    case WM_DO_SET_LOW_WIDTH:
      if (Done(this, QMR8642K_DOSetPulseWidLow(h, a, &v, ch, ch, 4), "设置DO低电平宽度失败!")) took(m_PulseLows, SDOModeValues::kLow);
      return;
    case WM_DO_SET_HIGH_WIDTH:
      if (Done(this, QMR8642K_DOSetPulseWidHi(h, a, &v, ch, ch, 4), "设置DO高电平宽度失败!")) took(m_PulseHighs, SDOModeValues::kHigh);
      return;
    case WM_DO_SET_PULSE_COUNT:
      // A count of 0 is continuous output.
      if (!Done(this, QMR8642K_DOSetPulseCount(h, a, &v, ch, ch, 4),
                v == 0 ? "设置DO脉冲连续输出失败!" : "设置DO脉冲输出个数失败!"))
        return;
      m_pShared->pulseRunning[i] = 1;
      took(m_PulseCounts, SDOModeValues::kPulses);
      return;
    case WM_DO_SET_APPEND_COUNT:
      if (!Done(this, QMR8642K_DOSetPulseAddCount(h, a, &v, ch, ch, 4), "设置DO脉冲输出增加个数失败!") || v == 0) return;
      m_pShared->appendRunning[i] = 1;
      took(m_AppendCounts, SDOModeValues::kAppends);
      return;
    case WM_DO_STOP_PULSE: {
      // A finite output of one pulse; the poller clears the running flag when it reads 0.
      const int32_t one = 1;
      Done(this, QMR8642K_DOSetPulseCount(h, a, &one, ch, ch, 4), "停止DO脉冲输出失败!");
      return;
    }
    case WM_DO_CLEAR_APPEND_COUNT: {
      const int32_t zero = 0;
      Done(this, QMR8642K_DOSetPulseAddCount(h, a, &zero, ch, ch, 4), "设置DO脉冲输出增加个数失败!");
      return;
    }
    default:
      return;
  }
}

void CQMR3647C::OnSafePowerOn(const int32_t* values) {
  using namespace qmr3647c_requests;
  CDealCommunication busy(this);
  const int32_t h = Handle();
  // Values the module took or gave are stored in the page and the tab; a failed read leaves the
  // tab's edit with the values stored before (empty if none), not zeros.
  const auto store = [this](const int32_t* from, TabValues& page, bool safe) {
    std::copy_n(from, kTabChannels, page.begin());
    if (m_pDOTab) (safe ? m_pDOTab->m_SafeStates : m_pDOTab->m_PowerOnStates) = kiv::ReadOf(page);
  };
  if (values) {
    // A refused mask: its edit goes back to the one the module holds, read again (not read when
    // it cannot be read).
    const auto set = [&](const int32_t* typed, bool safe) {
      const auto write = safe ? &QMR8642K_DOSetSafeStat : &QMR8642K_DOSetPowerOnStat;
      const auto read = safe ? &QMR8642K_DOGetSafeStat : &QMR8642K_DOGetPowerOnStat;
      TabValues& page = safe ? m_SafeStates : m_PowerOnStates;
      if (Done(this, write(h, m_nAddress, typed, 0, kLast), safe ? "设置安全值失败" : "设置上电值失败")) {
        store(typed, page, safe);
      } else {
        TabValues held{};
        if (Done(this, read(h, m_nAddress, held.data(), 0, kLast), safe ? "读取安全值失败" : "读取上电值失败"))
          store(held.data(), page, safe);
        else if (m_pDOTab)
          (safe ? m_pDOTab->m_SafeStates : m_pDOTab->m_PowerOnStates) = {};
      }
      if (m_pDOTab) m_pDOTab->ShowStoredMask(safe);  // as the module took it, or holds it
    };
    set(values, true);
    set(values + kTabChannels, false);
    return;
  }
  std::array<int32_t, 2 * kTabChannels> read{};
  if (Done(this, QMR8642K_DOGetSafeStat(h, m_nAddress, read.data(), 0, kLast), "读取安全值失败"))
    store(read.data(), m_SafeStates, true);
  if (Done(this, QMR8642K_DOGetPowerOnStat(h, m_nAddress, read.data() + kTabChannels, 0, kLast), "读取上电值失败"))
    store(read.data() + kTabChannels, m_PowerOnStates, false);
  if (m_pDOTab) m_pDOTab->ShowStoredMasks();
}

void CQMR3647C::ApplyToAllInputs(kiv::dio_newer::SDIApplyRecord record) {
  using namespace qmr3647c_requests;
  CDealCommunication busy(this);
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
  auto write = [&](int32_t result, const TabValues& values, TabValues& stored, const char* failure, uint32_t bit = 0) {
    if (!Done(this, result, failure)) return;
    stored = values;
    for (auto& known : m_DIKnown) known |= bit;
  };
  const TabValues reverse = all(record.reverse), filter = all(record.filter), low = all(int32_t(record.lowWidth)),
                  high = all(int32_t(record.highWidth)), init = all(int32_t(record.countInit));
  // A box never read nor clicked writes nothing.
  if (record.mode <= 3 && record.reverse >= 0)
    write(QMR8642K_DISetReverseStat(h, a, reverse.data(), 0, kLast), reverse, m_Reverses, "设置反向信号失败!", SDIModeValues::kReverse);
  if (record.mode <= 1) {
    if (record.filter >= 0)
      write(QMR8642K_DISetFilterEn(h, a, filter.data(), 0, kLast), filter, m_Filters, "设置滤波使能失败!", SDIModeValues::kFilter);
    write(QMR8642K_DISetLvWidLow(h, a, low.data(), 0, kLast, 4), low, m_LowWidths, "设置低电平宽度失败!", SDIModeValues::kLow);
    write(QMR8642K_DISetLvWidHi(h, a, high.data(), 0, kLast, 4), high, m_HighWidths, "设置高电平宽度失败!", SDIModeValues::kHigh);
  }
  if (record.mode == 1)
    write(QMR8642K_DISetCntInitVal(h, a, init.data(), 0, kLast, 4), init, m_CountInits, "设置计数初值失败!", SDIModeValues::kInit);
  const TabValues modes = all(record.mode);
  if (Done(this, QMR8642K_DISetMode(h, a, modes.data(), 0, kLast, 2), "设置DI输出模式失败!"))
    for (size_t i = 0; i < size_t(kTabChannels); ++i) {
      m_pShared->diModes[i] = record.mode;
      m_DIKnown[i] |= SDIModeValues::kMode;
    }
  StartReadBack(kDIPart);
}

void CQMR3647C::ApplyToAllOutputs(kiv::dio_newer::SDOApplyRecord record) {
  using namespace qmr3647c_requests;
  CDealCommunication busy(this);
  if (record.mode < 0 || record.mode >= kDOModes) return;
  const int32_t h = Handle();
  const int a = m_nAddress;
  auto all = [](uint32_t v) {
    TabValues values;
    values.fill(int32_t(v));
    return values;
  };
  auto write = [&](int32_t result, const TabValues& values, TabValues& stored, const char* failure, uint32_t bit) {
    if (!Done(this, result, failure)) return;
    stored = values;
    for (auto& known : m_DOKnown) known |= bit;
  };
  const TabValues lh = all(record.delayLowToHigh), hl = all(record.delayHighToLow), low = all(record.lowWidth),
                  high = all(record.highWidth);
  if (record.mode == 1) write(QMR8642K_DOSetDelayLowToHi(h, a, lh.data(), 0, kLast, 4), lh, m_LHDelays, "设置DO低到高延时时间失败!",
                              SDOModeValues::kLowToHigh);
  if (record.mode == 2) write(QMR8642K_DOSetDelayHiToLow(h, a, hl.data(), 0, kLast, 4), hl, m_HLDelays, "设置DO高到低延时时间失败!",
                              SDOModeValues::kHighToLow);
  if (record.mode == kPulseMode) {
    write(QMR8642K_DOSetPulseWidLow(h, a, low.data(), 0, kLast, 4), low, m_PulseLows, "设置DO低电平宽度失败!", SDOModeValues::kLow);
    write(QMR8642K_DOSetPulseWidHi(h, a, high.data(), 0, kLast, 4), high, m_PulseHighs, "设置DO高电平宽度失败!", SDOModeValues::kHigh);
  }
  const TabValues modes = all(uint32_t(record.mode));
  if (Done(this, QMR8642K_DOSetMode(h, a, modes.data(), 0, kLast, 2), "设置DO输出模式失败!")) {
    for (size_t i = 0; i < size_t(kTabChannels); ++i) {
      m_pShared->doModes[i] = record.mode;
      m_DOKnown[i] |= SDOModeValues::kMode;
      if (record.mode == kPulseMode) m_pShared->pulseRunning[i] = m_pShared->appendRunning[i] = 1;
    }
  }
  StartReadBack(kDOPart);
}

// The DI page's workers and the requests of its channel sub-pages. Workers read the module into
// values; the page stores and shows them on the UI thread. A request is written on the UI thread
// and the value kept when the write is done.
#include "pages/dio_newer/CNewerDIPage.h"

#include "dialogs/digital/DOChannelModels.h"
#include "pages/base/SafeTimeSetting.h"
#include "pages/dio_newer/CDIChannelPage.h"
#include "pages/dio_newer/NewerDICalls.h"
#include "platform/DialogBuilder.h"

namespace {
namespace newer_di_page_work {

using namespace kiv::dio_newer;
using kiv::digital::kThisChannel;
namespace diids = kiv::dio_newer::diids;

struct ParamRead {
  calls::Get read;
  DIValue into;
  const char* failure;  // null: the row's own text
  bool filterForm;      // only on forms with the filter
};
const ParamRead kParamReads[] = {
    {calls::kGetMode, DIValue::Mode, "获取DI工作模式失败！", false},
    {calls::kGetState, DIValue::State, "获取DI输入状态失败!", false},
    {calls::kGetReverse, DIValue::Reverse, "获取反向信号失败!", false},
    {calls::kGetFilter, DIValue::Filter, "获取滤波使能失败!", true},
    {calls::kGetLowWidth, DIValue::LowWidth, "获取低电平宽度失败!", true},
    {calls::kGetHighWidth, DIValue::HighWidth, "获取高电平宽度失败!", true},
    {calls::kGetCount, DIValue::Count, "获取计数值失败!", false},
    {calls::kGetCountInit, DIValue::CountInit, "获取计数初值失败!", false},
    {calls::kGetOverflow, DIValue::Overflow, nullptr, false},
    {calls::kGetLatch, DIValue::Latch, "获取锁存状态失败!", false},
    {calls::kGetCount, DIValue::Frequency, "获取频率失败!", false},
};

// What the reader shows per input mode, after the mode itself. The form without the filter gets
// every channel's state and reversal whatever its mode, so a later mode change shows them right.
std::vector<DIValue> ShownAfterRead(uint32_t mode, bool filterForm) {
  using enum DIValue;
  if (!filterForm) {
    switch (mode) {
      case 1: return {State, Reverse, CountInit, Count, Overflow};
      case 2:
      case 3: return {State, Reverse, Latch};
      case 4: return {State, Reverse, Frequency};
      default: return {State, Reverse};
    }
  }
  switch (mode) {
    case 0: return {State, Reverse, Filter, LowWidth, HighWidth};
    case 1: return {State, Reverse, Filter, LowWidth, HighWidth, CountInit, Count, Overflow};
    case 2:
    case 3: return {Reverse, Latch};
    case 4: return {Frequency};
    default: return {};
  }
}

const calls::Set kScopedWrites[kDIValues] = {
    nullptr, nullptr, calls::kSetReverse, calls::kSetFilter, calls::kSetLowWidth, calls::kSetHighWidth,
    calls::kSetCountInit, nullptr, nullptr, nullptr, nullptr,
};
const char* const kScopedFailures[kDIValues] = {
    nullptr, nullptr, "设置反向信号失败!", "设置滤波使能失败!", "设置低电平宽度失败!", "设置高电平宽度失败!",
    "设置计数初值失败!", nullptr, nullptr, nullptr, nullptr,
};

}  // namespace newer_di_page_work
}  // namespace

// ---- parameter reader ----

CNewerDIPage::ValueSet CNewerDIPage::ParamReads(const kiv::dio_newer::SNewerDIModel& model) {
  using namespace newer_di_page_work;
  ValueSet reads{};
  for (const ParamRead& r : kParamReads)
    if (!r.filterForm || model.channelPage->hasFilter) reads[size_t(r.into)] = true;
  return reads;
}

void CNewerDIPage::StartParamReader() {
  emit paramPassStarted();
  m_bPassOpen = true;
  Job job{Handle(), m_nAddress, &m_Model, m_nChannels, m_pShared};
  job.asked = ParamReads(m_Model);
  m_ParamReader.start(job);
}

bool CNewerDIPage::AskAgain() {
  if (!m_pPort || m_bClosing || m_bPassOpen) return false;
  const bool any = std::find(m_Unread.begin(), m_Unread.end(), true) != m_Unread.end();
  if (!any && !SafeTimeUnread()) return false;
  emit paramPassStarted();
  m_bPassOpen = true;
  Job job{Handle(), m_nAddress, &m_Model, m_nChannels, m_pShared};
  job.asked = m_Unread;
  job.safeTime = SafeTimeUnread();
  job.again = true;
  m_ParamReader.start(job);
  return true;
}

CNewerDIPage::ParamPass CNewerDIPage::ReadParams(const Job& job, kiv::WorkerCycle& cycle) {
  using namespace newer_di_page_work;
  ParamPass pass;
  pass.again = job.again;
  if (job.safeTime) {
    pass.safeTimeAsked = true;
    int32_t time = 0;
    if (kiv::ReadSafeTime(job.hDevice, job.address, SafeTime(), &time)) pass.safeTime = time;
    else cycle.fail(QStringLiteral("读取安全通信时间失败"));
  }
  for (const ParamRead& r : kParamReads) {
    if (r.filterForm && !job.model->channelPage->hasFilter) continue;
    if (!job.asked[size_t(r.into)]) continue;
    pass.asked[size_t(r.into)] = true;
    InputValues values{};
    if (r.read(job.hDevice, job.address, values.data(), 0, job.channels - 1))
      pass.read[size_t(r.into)] = values;
    else
      cycle.fail(QString::fromUtf8(r.failure ? r.failure : job.model->readerOverflowFailure));
    if (cycle.stopping()) {
      pass.stopped = true;
      return pass;
    }
  }
  return pass;
}

void CNewerDIPage::OnParamsRead(const ParamPass& pass) {
  using namespace newer_di_page_work;
  if (m_bClosing) return;
  m_bPassOpen = false;
  SDIChannels& s = *m_pShared;
  bool anyRead = pass.safeTime.has_value(), anyAsked = pass.safeTimeAsked;
  bool anyFailed = pass.safeTimeAsked && !pass.safeTime;
  for (int v = 0; v < kDIValues; ++v) {
    if (!pass.asked[size_t(v)]) continue;
    anyAsked = true;
    anyRead = anyRead || pass.read[size_t(v)].has_value();
    anyFailed = anyFailed || !pass.read[size_t(v)];
    if (!pass.stopped) m_Unread[size_t(v)] = !pass.read[size_t(v)];
  }
  // Lost: a read of a pass not asking again failed (asked once more when a poll answers). A pass
  // asking again does not ask again by itself: what it could not read waits for the polls to
  // find the module gone and back, so a refused read is not asked each poll.
  if (anyAsked && !pass.stopped && !pass.again && (!anyRead || anyFailed)) m_bModuleLost = true;
  if (pass.safeTime) {
    m_SafeTime = kiv::ReadOf(*pass.safeTime);
    kiv::ShowSafeTime(this, SafeTime(), *pass.safeTime);
  }
  {
    std::lock_guard lock(s.lock);
    for (int v = 0; v < kDIValues; ++v)  // a failed read keeps the stored values
      if (pass.read[size_t(v)]) s.StoreRead(DIValue(v), *pass.read[size_t(v)], m_nChannels);
  }
  for (int ch = 0; ch < m_nChannels; ++ch) {
    Push(ch, DIValue::Mode);
    const kiv::ReadValue<uint32_t>& mode = s.At(DIValue::Mode, ch);
    if (!mode) continue;  // no mode read: no mode's rows
    for (DIValue v : ShownAfterRead(mode.Value(), m_Model.channelPage->hasFilter)) Push(ch, v);
  }
  ++m_nParamPasses;
  if (pass.read[size_t(DIValue::Mode)]) emit modesChanged();
  emit paramPassEnded(pass.stopped);
}

// ---- state poller ----

void CNewerDIPage::StartPoller() {
  if (m_pPort) m_StatePoller.start(Job{Handle(), m_nAddress, &m_Model, m_nChannels, m_pShared});
}

// Worker thread: every input state, then the shown channel's live value by its mode.
CNewerDIPage::PollResult CNewerDIPage::PollStates(const Job& job, kiv::WorkerCycle& cycle) {
  using namespace newer_di_page_work;
  PollResult poll;
  InputValues states{};
  poll.states = kiv::FromCall(calls::kGetState(job.hDevice, job.address, states.data(), 0, job.channels - 1), states);
  if (!poll.states) cycle.fail(QStringLiteral("获取DI输入状态失败!"));
  if (cycle.stopping()) return poll;
  SDIChannels& s = *job.shared;
  const int c = poll.channel = s.current;
  uint32_t mode;
  {
    std::lock_guard lock(s.lock);
    mode = s.At(DIValue::Mode, c).ValueOr(kNoMode);
  }
  const auto readOne = [&](calls::Get get, DIValue v, const char* failure) {
    uint32_t value = 0;
    const auto& [asked, read] = poll.live.emplace_back(v, kiv::FromCall(get(job.hDevice, job.address, &value, c, c), value));
    if (!read) cycle.fail(QString::fromUtf8(failure));
    return !cycle.stopping();
  };
  if (mode == 1 && s.counterEnables[size_t(c)]) {
    if (readOne(calls::kGetCount, DIValue::Count, "获取计数值失败!"))
      readOne(calls::kGetOverflow, DIValue::Overflow, "获取计数器溢出状态失败!");
  } else if (mode == 2 || mode == 3) {
    readOne(calls::kGetLatch, DIValue::Latch, "获取DI锁存状态失败!");
  } else if (mode == 4) {
    readOne(calls::kGetCount, DIValue::Frequency, "获取频率失败!");
  }
  return poll;
}

void CNewerDIPage::OnStatesPolled(const PollResult& poll) {
  using namespace newer_di_page_work;
  if (m_bClosing) return;
  SDIChannels& s = *m_pShared;
  // A live value whose read failed is not read again until a read gives it.
  {
    std::lock_guard lock(s.lock);
    if (poll.states) s.StoreRead(DIValue::State, poll.states.Value(), m_nChannels);
    else s.Store(DIValue::State, 0, m_nChannels - 1, {});
    for (const auto& [v, value] : poll.live) s[v][size_t(poll.channel)] = value;
  }
  m_LastPoll = poll;
  // The module answers again after it was lost: what no pass could read is asked for again.
  if (!poll.states) {
    m_bModuleLost = true;
  } else if (m_bModuleLost && !m_bPassOpen) {
    m_bModuleLost = false;
    AskAgain();
  }
  ShowLamps();
  for (const auto& [v, value] : poll.live) Push(poll.channel, v);
  emit statesPolled(poll.states.IsRead());
}

kiv::ReadValue<uint32_t> CNewerDIPage::Polled(kiv::dio_newer::DIValue v, int ch) const {
  using namespace newer_di_page_work;
  const PollResult& poll = m_LastPoll;
  if (v == DIValue::State) return poll.states.Map([ch](const InputValues& states) { return states[size_t(ch)]; });
  if (ch != poll.channel) return {};
  for (const auto& [polled, value] : poll.live)
    if (polled == v) return value;
  return {};
}

// ---- requests ----

void CNewerDIPage::OnSetMode(int32_t mode, int ch) {
  using namespace newer_di_page_work;
  if (!QMR8642K_DISetMode(Handle(), m_nAddress, &mode, ch, ch, 2)) {
    Log(QStringLiteral("设置DI输入模式失败!"));
    ShowStored(DIValue::Mode, ch, ch);
    return;
  }
  SDIChannels& s = *m_pShared;
  {
    std::lock_guard lock(s.lock);
    s[DIValue::Mode][size_t(ch)] = kiv::ReadOf(uint32_t(mode));
  }
  CDIChannelPage* sub = ChannelPage(ch);
  sub->ShowModeControls(mode);
  using enum DIValue;
  std::vector<DIValue> shown;
  if (mode == 0) shown = {LowWidth, HighWidth};
  if (mode == 1) shown = {LowWidth, HighWidth, CountInit, Count, Overflow};
  if (mode == 4) shown = {Frequency};
  for (DIValue v : shown)
    if (m_Model.channelPage->kinds[int(v)] != kNoKind) Push(ch, v);
  emit modesChanged();
}

void CNewerDIPage::OnApplyMode(int32_t mode) {
  using namespace newer_di_page_work;
  if (mode < 0 || mode >= kDIModeCount) return;  // no mode chosen: nothing to apply
  InputValues copies;
  copies.fill(uint32_t(mode));
  if (!QMR8642K_DISetMode(Handle(), m_nAddress, calls::I(copies.data()), 0, m_nChannels - 1, 2)) {
    Log(QStringLiteral("设置DI输出模式失败!"));
    ShowStored(DIValue::Mode, 0, m_nChannels - 1);
    return;
  }
  {
    std::lock_guard lock(m_pShared->lock);
    m_pShared->Store(DIValue::Mode, 0, m_nChannels - 1, kiv::ReadOf(uint32_t(mode)));
  }
  emit modesChanged();
  m_ParamReader.stop();
  StartParamReader();
  emit modesApplied();
}

void CNewerDIPage::OnSetScoped(kiv::dio_newer::DIValue v, uint32_t value, int32_t scope, int ch) {
  using namespace newer_di_page_work;
  if (!m_pPort || !kScopedWrites[int(v)]) return;
  const bool one = scope == kThisChannel;
  const int first = one ? ch : 0, last = one ? ch : m_nChannels - 1;
  InputValues copies;
  copies.fill(value);
  if (!kScopedWrites[int(v)](Handle(), m_nAddress, copies.data(), first, last)) {
    Log(QString::fromUtf8(kScopedFailures[int(v)]));
    ShowStored(v, first, last);
    return;
  }
  {
    std::lock_guard lock(m_pShared->lock);
    m_pShared->Store(v, first, last, kiv::ReadOf(value));
  }
  ShowStored(v, first, last);
}

void CNewerDIPage::OnSetCountEnable(int ch, int32_t flag) {
  // A refused enable leaves the module counting (or not) as before, and the button says so.
  if (QMR8642K_DISetCntEn(Handle(), m_nAddress, &flag, ch, ch)) {
    m_pShared->counterEnables[size_t(ch)] = flag;
    return;
  }
  Log(QStringLiteral("设置计数器使能失败!"));
  ChannelPage(ch)->ShowCounting(m_pShared->counterEnables[size_t(ch)] != 0);
}

void CNewerDIPage::OnClearCount(int ch) {
  using namespace newer_di_page_work;
  if (!QMR8642K_DIClrCntVal(Handle(), m_nAddress, ch, ch)) {
    Log(QString::fromUtf8(m_Model.clearCountFailure));
    return;
  }
  // The count runs on from 0: not read until a read gives it (the row's read back, or a poll).
  kiv::ReadValue<uint32_t> count;
  if (m_Model.readsClearedCount) {
    uint32_t value = 0;
    if (calls::kGetCount(Handle(), m_nAddress, &value, ch, ch)) count = kiv::ReadOf(value);
    else Log(QStringLiteral("获取计数值失败!"));
  }
  {
    std::lock_guard lock(m_pShared->lock);
    (*m_pShared)[DIValue::Count][size_t(ch)] = count;
  }
  Push(ch, DIValue::Count);
}

void CNewerDIPage::OnClearOverflow(int ch) {
  using namespace newer_di_page_work;
  if (!QMR8642K_DIClrCntOverflow(Handle(), m_nAddress, ch, ch)) {
    Log(QStringLiteral("清除计数器溢出标志失败!"));
    return;
  }
  {
    std::lock_guard lock(m_pShared->lock);
    (*m_pShared)[DIValue::Overflow][size_t(ch)] = kiv::ReadOf(0u);
  }
  Push(ch, DIValue::Overflow);
}

// The page's two workers: the parameter reader and the state poller. Their steps read the module
// into values; the page stores and shows them on the UI thread.
#include "dialogs/digital/CNewerDOPage.h"

#include "dialogs/digital/CDOChannelPage.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

namespace {
namespace newer_do_page_workers {

using namespace kiv::digital;
namespace ids = kiv::digital::dopageids;
using kiv::digital::DOValue;

// The parameter reads in their order, with the array each fills: states, modes (no parameter), then
// the range parameters.
struct ParamRead {
  std::optional<DOParam> param;
  ChannelReads SDOChannels::*array;
  const char* failure;
};
const ParamRead kParamReads[] = {
    {std::nullopt, &SDOChannels::states, "获取DO输出状态失败!"},
    {std::nullopt, &SDOChannels::modes, "获取DO输出模式失败!"},
    {DOParam::LowToHighDelay, &SDOChannels::lowToHighDelays, "获取DO低到高延时时间失败!"},
    {DOParam::HighToLowDelay, &SDOChannels::highToLowDelays, "获取DO高到低延时时间失败!"},
    {DOParam::LowWidth, &SDOChannels::lowWidths, "获取DO输出低电平宽度失败!"},
    {DOParam::HighWidth, &SDOChannels::highWidths, "获取DO输出高电平宽度失败!"},
    {DOParam::PulseCount, &SDOChannels::pulseCounts, "获取DO输出脉冲个数失败!"},
    {DOParam::AppendCount, &SDOChannels::appendCounts, "获取DO输出脉冲增加个数失败!"},
};
constexpr size_t kStatesRead = 0;

int32_t Read(const SDOCalls& calls, size_t i, int32_t h, int32_t a, int32_t* values, int channels) {
  if (i == kStatesRead) return calls.readStates(h, a, values, channels);
  const ParamRead& r = kParamReads[i];
  return r.param ? calls.readParam(*r.param, h, a, values, 0, channels - 1) : calls.readModes(h, a, values, channels);
}
constexpr size_t kModesRead = 1;
static_assert(std::size(kParamReads) == 8);

kiv::ReadValue<uint32_t> Unsigned(const kiv::ReadValue<int32_t>& v) {
  return v.Map([](int32_t n) { return uint32_t(n); });
}

}  // namespace newer_do_page_workers
}  // namespace

// ---- parameter reader ----

void CNewerDOPage::StartParamReader(bool reread) {
  const bool firstPass = !m_pShared->paramsRead;
  ArraysAsked arrays{};
  arrays.fill(firstPass || reread || m_Model.rereadAfterApply);
  StartPass(firstPass, firstPass ? SettingsAsked{true, true, true, true} : SettingsAsked{}, arrays);
}

bool CNewerDOPage::AskAgain() {
  if (!m_pPort || Closing() || m_bPassOpen) return false;
  const ArraysAsked unread = ArraysUnread();
  const bool arrays = std::find(unread.begin(), unread.end(), true) != unread.end();
  if (!arrays && !SettingsUnread().Any()) return false;
  StartPass(false, SettingsUnread(), unread, true);
  return true;
}

CNewerDOPage::SettingsAsked CNewerDOPage::SettingsUnread() const {
  return {!m_PowerOnValues.IsRead(), !m_SafeValues.IsRead(), !m_SafeTime.IsRead(), !m_SafeMode.IsRead()};
}

// An array with a channel not read (a read failed, or never ran).
CNewerDOPage::ArraysAsked CNewerDOPage::ArraysUnread() const {
  using namespace newer_do_page_workers;
  ArraysAsked unread{};
  for (size_t i = 0; i < std::size(kParamReads); ++i) {
    const ChannelReads& values = (*m_pShared).*(kParamReads[i].array);
    unread[i] = std::any_of(values.begin(), values.begin() + m_nChannels, [](const auto& v) { return !v.IsRead(); });
  }
  return unread;
}

void CNewerDOPage::StartPass(bool firstPass, SettingsAsked settings, ArraysAsked arrays, bool again) {
  using namespace newer_do_page_workers;
  emit paramPassStarted();
  m_bPassOpen = true;
  m_ParamReader.start(ReadJob{Handle(), m_nAddress, m_nChannels, &Calls(), SafeTime(), firstPass, again, settings, arrays,
                              [this](const ChannelValues& modes) { OnModesRead(modes); },
                              // The state poll starts once the module-wide settings have been read.
                              [this] {
                                if (!Closing() && kiv::isChecked(this, m_Model.autoReadId) == kiv::BST_CHECKED) StartPoller();
                              }});
}

// Worker thread. A later pass reads nothing unless the row re-reads: the page re-sends what it keeps.
CNewerDOPage::ParamPass CNewerDOPage::ReadParams(const ReadJob& job, kiv::WorkerCycle& cycle) {
  using namespace newer_do_page_workers;
  ParamPass pass;
  pass.firstPass = job.firstPass;
  pass.again = job.again;
  if (job.settings.Any()) {
    pass.settings = ReadSettings(job, cycle);
    if (cycle.stopping()) {
      pass.stopped = true;
      return pass;
    }
  }
  if (job.firstPass) cycle.deliver(job.settingsRead);
  pass.asked = job.arrays;
  for (size_t i = 0; i < std::size(kParamReads); ++i) {
    if (!job.arrays[i]) continue;
    const ParamRead& r = kParamReads[i];
    ChannelValues values{};
    if (Read(*job.calls, i, job.hDevice, job.address, values.data(), job.channels)) {
      pass.arrays[i] = values;
      if (i == kModesRead) cycle.deliver([f = job.modesRead, values] { f(values); });  // the shown tab first
    } else {
      cycle.fail(QString::fromUtf8(r.failure));
    }
    if (cycle.stopping()) {
      pass.stopped = true;
      return pass;
    }
  }
  return pass;
}

void CNewerDOPage::OnModesRead(const kiv::digital::ChannelValues& modes) {
  using namespace newer_do_page_workers;
  if (Closing()) return;
  {
    std::lock_guard lock(m_pShared->lock);
    SDOChannels::StoreRead(m_pShared->modes, modes, m_nChannels);
  }
  ChannelPage(0)->ShowMode(m_pShared->modes[0]);
  emit modesChanged();
}

void CNewerDOPage::OnParamsRead(const ParamPass& pass) {
  using namespace newer_do_page_workers;
  if (Closing()) return;
  m_bPassOpen = false;
  if (pass.settings) ShowSettings(*pass.settings);
  if (pass.firstPass) kiv::EndReading(this);
  if (pass.stopped) {
    emit paramPassEnded(true);
    return;
  }
  NoteLost(pass);
  {
    std::lock_guard lock(m_pShared->lock);
    for (size_t i = 0; i < std::size(kParamReads); ++i)  // a failed read keeps the array
      if (pass.arrays[i]) SDOChannels::StoreRead((*m_pShared).*(kParamReads[i].array), *pass.arrays[i], m_nChannels);
  }
  for (int ch = 0; ch < m_nChannels; ++ch) SendChannelValues(ch, pass.firstPass);
  m_pShared->paramsRead = true;
  emit paramPassEnded(false);
}

void CNewerDOPage::NoteLost(const ParamPass& pass) {
  bool asked = false, read = false, failed = false;
  for (size_t i = 0; i < pass.asked.size(); ++i) {
    if (!pass.asked[i]) continue;
    asked = true;
    read = read || pass.arrays[i].has_value();
    failed = failed || !pass.arrays[i];
  }
  if (const Settings* s = pass.settings ? &*pass.settings : nullptr) {
    const std::pair<bool, bool> settings[] = {{s->asked.powerOn, s->powerOn.has_value()}, {s->asked.safe, s->safe.has_value()},
                                              {s->asked.safeTime, s->safeTime.has_value()},
                                              {s->asked.safeMode, s->safeMode.has_value()}};
    for (auto [wasAsked, wasRead] : settings) {
      if (!wasAsked) continue;
      asked = true;
      read = read || wasRead;
      failed = failed || !wasRead;
    }
  }
  // Lost: a read of a pass not asking again failed (asked once more when a poll answers). A pass
  // asking again does not ask again by itself: what it could not read waits for the polls to
  // find the module gone and back, so a refused read is not asked each poll.
  if (asked && !pass.again && (!read || failed)) m_bModuleLost = true;
}

void CNewerDOPage::SendChannelValues(int ch, bool firstPass) {
  using namespace newer_do_page_workers;
  CDOChannelPage* sub = ChannelPage(ch);
  SDOChannels& s = *m_pShared;
  if (firstPass) sub->m_pOutputStates = m_RequestedStates.data();
  // A value the module has not given (its read failed) is not shown: the sub-page keeps its field
  // empty (a mode or state not read leaves the combo and icon as they are).
  const size_t c = size_t(ch);
  if (s.modes[c]) sub->ShowMode(s.modes[c]);
  if (s.states[c]) sub->SetOutputIcon(s.states[c]);
  if (const kiv::ReadValue<int32_t>& mode = s.modes[c]) {
    if (mode.Value() == LowToHighMode()) sub->ShowDelay(Unsigned(s.lowToHighDelays[c]));
    if (mode.Value() == HighToLowMode()) sub->ShowDelay(Unsigned(s.highToLowDelays[c]));
  }
  sub->ShowPulseValues(Unsigned(s.lowWidths[c]), Unsigned(s.highWidths[c]), Unsigned(s.pulseCounts[c]),
                       Unsigned(s.appendCounts[c]));
}

// ---- state poller ----

void CNewerDOPage::StartPoller() {
  if (m_pPort) m_StatePoller.start(PollJob{Handle(), m_nAddress, m_nChannels, &Calls(), PulseMode(), m_pShared});
}

// Worker thread: every output, then the shown channel's counts while it runs pulses.
CNewerDOPage::PollResult CNewerDOPage::PollStates(const PollJob& job, kiv::WorkerCycle& cycle) {
  using namespace newer_do_page_workers;
  PollResult poll;
  ChannelValues states{};
  if (job.calls->readStates(job.hDevice, job.address, states.data(), job.channels))
    poll.states = states;
  else
    cycle.fail(QStringLiteral("获取DO输出状态失败!"));
  if (cycle.stopping()) return poll;
  SDOChannels& s = *job.shared;
  const int ch = poll.channel = s.current;
  {
    std::lock_guard lock(s.lock);
    if (s.modes[size_t(ch)].ValueOr(~job.pulseMode) != job.pulseMode) return poll;
  }
  if (s.pulsePending[size_t(ch)]) {
    poll.pulsePolled = true;
    poll.pulseCount = PollCount(job, ch, true, cycle);
    if (cycle.stopping()) return poll;
  }
  if (s.appendPending[size_t(ch)]) {
    poll.appendPolled = true;
    poll.appendCount = PollCount(job, ch, false, cycle);
  }
  return poll;
}

// One channel's remaining pulse (or append) count; a count that has run out is not polled again.
std::optional<int32_t> CNewerDOPage::PollCount(const PollJob& job, int ch, bool pulse, kiv::WorkerCycle& cycle) {
  using namespace newer_do_page_workers;
  ChannelValues counts{};
  const DOParam param = pulse ? DOParam::PulseCount : DOParam::AppendCount;
  if (!job.calls->readParam(param, job.hDevice, job.address, counts.data(), ch, ch)) {
    cycle.fail(pulse ? QString::fromUtf8(job.calls->pulsePollFailure) : QStringLiteral("获取DO输出脉冲增加个数失败!"));
    return std::nullopt;
  }
  const int32_t count = counts[size_t(ch)];
  if (count == 0) (pulse ? job.shared->pulsePending : job.shared->appendPending)[size_t(ch)] = 0;
  return count;
}

void CNewerDOPage::OnStatesPolled(const PollResult& poll) {
  using namespace newer_do_page_workers;
  if (Closing()) return;
  SDOChannels& s = *m_pShared;
  // The module answers again after it was lost: what no pass could read is asked for again.
  if (!poll.states) {
    m_bModuleLost = true;
  } else if (m_bModuleLost && !m_bPassOpen) {
    m_bModuleLost = false;
    AskAgain();
  }
  // Not read until a poll reads them again.
  const size_t c = size_t(poll.channel);
  {
    std::lock_guard lock(s.lock);
    if (poll.states) SDOChannels::StoreRead(s.states, *poll.states, m_nChannels);
    else std::fill_n(s.states.begin(), m_nChannels, kiv::ReadValue<int32_t>());
    if (poll.pulsePolled) s.pulseCounts[c] = kiv::ReadValue<int32_t>::FromOptional(poll.pulseCount);
    if (poll.appendPolled) s.appendCounts[c] = kiv::ReadValue<int32_t>::FromOptional(poll.appendCount);
  }
  for (int ch = 0; ch < m_nChannels; ++ch) kiv::ShowRead(Lamp(ch), OutputState(s.states[size_t(ch)]));
  ChannelPage(s.current)->SetOutputIcon(s.states[size_t(s.current.load())]);
  // A failed read leaves the count not read (an edit the user is typing in keeps the text).
  if (poll.pulsePolled) ChannelPage(poll.channel)->ShowPulseCount(Unsigned(s.pulseCounts[c]));
  if (poll.appendPolled) ChannelPage(poll.channel)->ShowAppendCount(Unsigned(s.appendCounts[c]));
  emit statesPolled(poll.states.has_value());
}

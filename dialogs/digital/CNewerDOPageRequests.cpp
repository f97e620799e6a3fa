// The requests of the channel sub-pages: each is written to the module on the UI thread; the page
// keeps the value when the write is done.
#include "dialogs/digital/CNewerDOPage.h"

#include "dialogs/digital/CDOChannelPage.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"

namespace {
namespace newer_do_page_requests {

using namespace kiv::digital;
namespace ids = kiv::digital::dopageids;
using kiv::digital::kThisChannel;
namespace subids = kiv::digital::doids;

// A kept value as its edit shows it: unsigned, or empty when the module never gave it.
kiv::ReadText KeptText(const kiv::ReadValue<int32_t>& value) {
  return value.Map([](int32_t v) { return QString::number(uint32_t(v)); });
}

// The sub-page's edit of a channel value.
int EditOf(kiv::digital::DOParam param) {
  switch (param) {
    case DOParam::LowToHighDelay:
    case DOParam::HighToLowDelay: return subids::kDelay;
    case DOParam::LowWidth: return subids::kLowWidth;
    case DOParam::HighWidth: return subids::kHighWidth;
    case DOParam::PulseCount: return subids::kPulseCount;
    case DOParam::AppendCount: return subids::kAppendCount;
  }
  return 0;
}

}  // namespace newer_do_page_requests
}  // namespace

bool CNewerDOPage::WriteScoped(kiv::digital::DOParam param, uint32_t value, int32_t scope, kiv::digital::ChannelReads& stored) {
  using namespace newer_do_page_requests;
  const int cur = m_pShared->current;
  const bool one = scope == kThisChannel;
  const int first = one ? cur : 0, last = one ? cur : m_nChannels - 1;
  // The value of the request is written; the page keeps it once the module took it.
  ChannelValues copies;
  copies.fill(int32_t(value));
  if (!Calls().writeParam(param, Handle(), m_nAddress, copies.data(), first, last)) {
    // refused: the edit shows what the module holds again, and what is computed from it follows
    kiv::ReadValue<int32_t> held;
    {
      std::lock_guard lock(m_pShared->lock);
      held = stored[size_t(cur)];
    }
    kiv::ShowRead(ChannelPage(cur), EditOf(param), KeptText(held));
    return false;
  }
  std::lock_guard lock(m_pShared->lock);
  std::fill(stored.begin() + first, stored.begin() + last + 1, kiv::ReadOf(int32_t(value)));
  return true;
}

void CNewerDOPage::OnSetMode(int32_t mode, int ch) {
  using namespace newer_do_page_requests;
  ChannelValues one{};
  one[size_t(ch)] = mode;
  SDOChannels& s = *m_pShared;
  if (!Calls().writeModes(Handle(), m_nAddress, one.data(), ch, ch)) {
    Log(QStringLiteral("设置DO输出模式失败!"));
    RestoreMode(ch);
    return;
  }
  {
    std::lock_guard lock(s.lock);
    s.modes[size_t(ch)] = kiv::ReadOf(mode);
  }
  CDOChannelPage* sub = ChannelPage(ch);
  const size_t c = size_t(ch);
  sub->ShowModeControls(mode);
  kiv::ShowRead(sub, subids::kHighWidth, KeptText(s.highWidths[c]));
  kiv::ShowRead(sub, subids::kLowWidth, KeptText(s.lowWidths[c]));
  if (mode == LowToHighMode()) kiv::ShowRead(sub, subids::kDelay, KeptText(s.lowToHighDelays[c]));
  if (mode == HighToLowMode()) kiv::ShowRead(sub, subids::kDelay, KeptText(s.highToLowDelays[c]));
  if (mode == PulseMode()) s.pulsePending[size_t(ch)] = s.appendPending[size_t(ch)] = 1;
  emit modesChanged();
}

// The channel's combo back on the mode the module holds: the one kept, none selected while it was
// never read (its rows stay as they were).
void CNewerDOPage::RestoreMode(int ch) {
  using namespace newer_do_page_requests;
  ChannelPage(ch)->ShowMode(m_pShared->modes[size_t(ch)]);
}

void CNewerDOPage::OnApplyMode(int32_t mode) {
  using namespace newer_do_page_requests;
  const int n = m_nChannels;
  ChannelValues copies;
  copies.fill(mode);
  if (!Calls().writeModes(Handle(), m_nAddress, copies.data(), 0, n - 1)) {
    Log(QStringLiteral("设置DO输出模式失败!"));
    // The modes are kept; the refill shows them again where a tab shows another.
    if (m_Model.refillAfterFailedApply) StartParamReader();
    return;
  }
  SDOChannels& s = *m_pShared;
  {
    std::lock_guard lock(s.lock);
    std::fill_n(s.modes.begin(), n, kiv::ReadOf(mode));
  }
  emit modesChanged();
  if (mode == PulseMode())
    for (int ch = 0; ch < n; ++ch) s.pulsePending[size_t(ch)] = s.appendPending[size_t(ch)] = 1;
  StartParamReader();  // shows the stored values on every sub-page again
}

void CNewerDOPage::OnSetDelays(uint32_t value, int32_t scope) {
  using namespace newer_do_page_requests;
  SDOChannels& s = *m_pShared;
  // Only the delayed modes have a delay: any other mode makes no call.
  const int32_t mode = s.modes[size_t(s.current.load())].ValueOr(-1);
  if (mode == LowToHighMode()) {
    if (!WriteScoped(DOParam::LowToHighDelay, value, scope, s.lowToHighDelays))
      Log(QStringLiteral("设置DO低到高延时时间失败!"));
  } else if (mode == HighToLowMode()) {
    if (!WriteScoped(DOParam::HighToLowDelay, value, scope, s.highToLowDelays))
      Log(QStringLiteral("设置DO高到低延时时间失败!"));
  }
}

void CNewerDOPage::OnSetLowWidth(uint32_t value, int32_t scope) {
  using namespace newer_do_page_requests;
  if (m_pPort && !WriteScoped(DOParam::LowWidth, value, scope, m_pShared->lowWidths))
    Log(QStringLiteral("设置DO低电平宽度失败!"));
}

void CNewerDOPage::OnSetHighWidth(uint32_t value, int32_t scope) {
  using namespace newer_do_page_requests;
  if (m_pPort && !WriteScoped(DOParam::HighWidth, value, scope, m_pShared->highWidths))
    Log(QStringLiteral("设置DO高电平宽度失败!"));
}

void CNewerDOPage::OnSetPulseCount(uint32_t value, int32_t scope) {
  using namespace newer_do_page_requests;
  // A count for every channel (the apply button) is not written.
  if (!m_pPort || scope != kThisChannel) return;
  if (!WriteScoped(DOParam::PulseCount, value, scope, m_pShared->pulseCounts)) {
    Log(value ? QStringLiteral("设置DO脉冲输出个数失败!") : QStringLiteral("设置DO脉冲连续输出失败!"));
    return;
  }
  m_pShared->pulsePending[size_t(m_pShared->current.load())] = 1;
}

void CNewerDOPage::OnSetAppendCount(uint32_t value, int32_t scope) {
  using namespace newer_do_page_requests;
  if (!m_pPort || scope != kThisChannel) return;
  if (!WriteScoped(DOParam::AppendCount, value, scope, m_pShared->appendCounts)) {
    Log(QStringLiteral("设置DO脉冲输出增加个数失败!"));
    return;
  }
  m_pShared->appendPending[size_t(m_pShared->current.load())] = value != 0;
}

void CNewerDOPage::OnStopPulse(int ch) {
  using namespace newer_do_page_requests;
  SDOChannels& s = *m_pShared;
  ChannelValues one{};
  one[size_t(ch)] = 1;  // the train ends after its current pulse
  // A refused stop leaves the train running: its remaining count is still polled.
  if (!Calls().writeParam(DOParam::PulseCount, Handle(), m_nAddress, one.data(), ch, ch)) {
    Log(QStringLiteral("停止DO脉冲输出失败!"));
    return;
  }
  {
    std::lock_guard lock(s.lock);
    s.pulseCounts[size_t(ch)] = kiv::ReadOf(one[size_t(ch)]);
  }
  s.pulsePending[size_t(ch)] = 0;
}

void CNewerDOPage::OnClearAppendCount(int ch) {
  using namespace newer_do_page_requests;
  SDOChannels& s = *m_pShared;
  const ChannelValues none{};
  if (!Calls().writeParam(DOParam::AppendCount, Handle(), m_nAddress, none.data(), ch, ch)) {
    Log(QStringLiteral("设置DO脉冲输出增加个数失败!"));
    return;
  }
  {
    std::lock_guard lock(s.lock);
    s.appendCounts[size_t(ch)] = kiv::ReadOf(0);
  }
  ChannelPage(ch)->ShowAppendCount(kiv::ReadOf(0u));
  s.appendPending[size_t(ch)] = 0;
}

// What the counter page shows of the values it read: limits, running flags, mode words with the
// layout rule, the current values and the input lamps.
#include "pages/base/ReadForm.h"
#include "pages/later_series/CQMR323BF.h"

#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"

#include <QComboBox>

#include <array>

namespace {
namespace qmr323bf_show {

namespace cnt = kiv::later_series::counter;
namespace cids = kiv::later_series::counter::ids;
constexpr const char* kCountingOff = "开始";
constexpr const char* kCountingOn = "停止";

}  // namespace qmr323bf_show
}  // namespace

// The limits as read or taken (empty while not read).
void CQMR323BF::ShowLimits(int ch) {
  using namespace qmr323bf_show;
  const auto i = size_t(ch);
  const auto text = [](int32_t v) { return QString::number(v); };
  kiv::ShowRead(this, cids::kMaximum[i], m_Max[i].Map(text));
  kiv::ShowRead(this, cids::kMinimum[i], m_Min[i].Map(text));
  kiv::ShowRead(this, cids::kInitial[i], m_Init[i].Map(text));
  UpdateResetButton(ch);
}

void CQMR323BF::ShowRunning(int ch) {
  using namespace qmr323bf_show;
  const auto i = size_t(ch);
  kiv::ShowRead(this, cids::kStartStop[i], m_Running.Map([i](const Bytes& r) { return QString::fromUtf8(r[i] ? kCountingOn : kCountingOff); }));
  kiv::enableItem(this, cids::kStartStop[i], true);
}

// The channel's word in its combos (an even channel's also in its pair's), then the layout rule.
void CQMR323BF::ShowMode(int ch) {
  using namespace qmr323bf_show;
  const auto i = size_t(ch);
  if (!m_Mode[i]) return;  // its combos stay empty and disabled
  const CounterMode m = m_Mode[i].Value();
  kiv::setComboSelection(kiv::comboItem(this, cids::kWorkMode[i]), m.bit(cnt::kWorkBit));
  kiv::setComboSelection(kiv::comboItem(this, cids::kDirection[i]), m.bit(cnt::kDirectionBit));
  kiv::setComboSelection(kiv::comboItem(this, cids::kOverflow[i]), m.bit(cnt::kOverflowBit));
  for (int id : {cids::kWorkMode[i], cids::kDirection[i], cids::kOverflow[i]}) kiv::enableItem(this, id, true);
  const int pair = ch / 2;
  if (ch % 2 == 0) kiv::setComboSelection(kiv::comboItem(this, cids::kInputMode[size_t(pair)]), m.bit(cnt::kPhaseBit));
  // The input mode writes both words of the pair.
  kiv::enableItem(this, cids::kInputMode[size_t(pair)], m_Mode[size_t(2 * pair)] && m_Mode[size_t(2 * pair + 1)]);
  if (m_Mode[size_t(2 * pair)]) ApplyPairLayout(pair);
  kiv::setItemText(this, cids::kCurrent[i], CurrentText(ch));
}

// "重置" writes the initial value: not before it is known, and not for a frequency meter.
void CQMR323BF::UpdateResetButton(int ch) {
  using namespace qmr323bf_show;
  const auto i = size_t(ch);
  kiv::enableItem(this, cids::kReset[i], m_Init[i] && !FrequencyMeter(ch));
}

// A count not read is empty; a channel whose mode is not read shows its count without a unit.
QString CQMR323BF::CurrentText(int ch) const {
  if (!m_Counts) return QString();
  const int32_t v = m_Counts.Value()[size_t(ch)];
  return FrequencyMeter(ch) ? QStringLiteral("%1 HZ").arg(v)
                                                                        : QString::number(v);
}

bool CQMR323BF::FrequencyMeter(int ch) const {
  return m_Mode[size_t(ch)].Map([](CounterMode m) { return m.frequencyMeter(); }).ValueOr(false);
}

// ---- the layout rule ----

void CQMR323BF::ApplyPairLayout(int pair, bool forced) {
  using namespace qmr323bf_show;
  const int first = 2 * pair, second = first + 1;
  const auto a = size_t(first), b = size_t(second);
  const auto show = [this](int id, bool on) { kiv::showItem(this, id, on); };
  const std::array<int, 10> secondRow = {cids::kWorkMode[b], cids::kDirection[b], cids::kOverflow[b],
                                         cids::kMinimum[b],  cids::kMaximum[b],   cids::kInitial[b],
                                         cids::kSetLimits[b], cids::kCurrent[b],  cids::kReset[b],
                                         cids::kStartStop[b]};
  // Only for a pair whose first word was read.
  if (!m_Mode[a].Value().singlePhase()) {
    if (forced) {
      m_Mode[a] = m_Mode[a].Map([](CounterMode m) { return m.with(cnt::kWorkBit, 0); });
      kiv::setComboSelection(kiv::comboItem(this, cids::kWorkMode[a]), 0);
      for (int id : {cids::kMinimum[a], cids::kMaximum[a], cids::kInitial[a], cids::kSetLimits[a]})
        kiv::enableItem(this, id, true);
      UpdateResetButton(first);
    }
    kiv::enableItem(this, cids::kWorkMode[a], false);
    show(cids::kDirection[a], false);
    show(cids::kOverflow[a], true);
    for (int id : secondRow) show(id, false);
    return;
  }
  for (int id : secondRow) show(id, true);
  kiv::enableItem(this, cids::kWorkMode[a], m_Mode[a].IsRead());
  ApplyRowLayout(first);
  ApplyRowLayout(second);
}

// Single-phase: a frequency meter has no direction or overflow, and no limits to set or reset.
void CQMR323BF::ApplyRowLayout(int ch) {
  using namespace qmr323bf_show;
  const auto i = size_t(ch);
  const bool counter = !FrequencyMeter(ch);
  kiv::showItem(this, cids::kDirection[i], counter);
  kiv::showItem(this, cids::kOverflow[i], counter);
  for (int id : {cids::kMinimum[i], cids::kMaximum[i], cids::kInitial[i], cids::kSetLimits[i]})
    kiv::enableItem(this, id, counter);
  UpdateResetButton(ch);
}

// The lamps are unknown while the inputs are not read.
void CQMR323BF::ShowCurrentAndLamps() {
  using namespace qmr323bf_show;
  for (int ch = 0; ch < kChannels; ++ch) {
    kiv::setItemText(this, cids::kCurrent[size_t(ch)], CurrentText(ch));
    kiv::ShowRead(this, cids::kInputLamp[size_t(ch)], m_InputStates.Map([ch](const Bytes& s) { return s[size_t(ch)] == 1; }));
  }
}

// The timer AI pages' range state: each channel's code as read (or set), the range and input-type
// lists drawn from it, the start-up's range reads and the range writes.
#include "pages/family_bases/CTimerAIPage.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"

#include <QComboBox>

#include <algorithm>

namespace {
namespace timer_ai_page_ranges {
using namespace kiv::timer_ai;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace timer_ai_page_ranges
}  // namespace

kiv::ReadValue<int32_t> CTimerAIPage::RangeRead(int nChannel) const {
  using namespace timer_ai_page_ranges;
  if (m_nVoltageCode && nChannel >= kFirstVoltageChannel) return kiv::ReadOf(m_nVoltageCode);
  if (nChannel < 0 || nChannel >= kMaxChannels) return {};
  return m_Range[size_t(nChannel)];
}

// The type every input the list is about holds; none while one is not read or two differ.
kiv::ReadValue<int32_t> CTimerAIPage::InputType() const {
  using namespace timer_ai_page_ranges;
  const int inputs = m_nVoltageCode ? std::min(m_nChannelCount, kFirstVoltageChannel) : m_nChannelCount;
  for (int c = 1; c < inputs; ++c)
    if (!(m_Range[size_t(c)] == m_Range[0])) return {};
  return m_Range[0];
}

kiv::ReadValue<int32_t> CTimerAIPage::ConversionRange(int nChannel) const {
  if (m_Model.variants.empty()) return RangeRead(nChannel);
  return kiv::Combine([](uint16_t, int32_t code) { return code; }, m_Suffix, RangeRead(nChannel));
}

void CTimerAIPage::TakeRange(int nChannel, const kiv::ReadValue<int32_t>& code) {
  using namespace timer_ai_page_ranges;
  if (nChannel < 0 || nChannel >= kMaxChannels) return;
  m_Range[size_t(nChannel)] = m_Range[size_t(nChannel)].Refreshed(code);
}

void CTimerAIPage::ShowInputType() {
  const auto table = InputTypeTable();
  kiv::ShowRead(kiv::comboItem(this, m_Model.ids.inputType),
                InputType().Map([table](int32_t code) { return kiv::timer_ai::RangeIndex(table, code); }));
}

void CTimerAIPage::ShowRange(int nChannel) {
  if (nChannel < 0 || size_t(nChannel) >= m_Model.rangeIds.size()) return;
  const auto table = RangeTable(nChannel);
  kiv::ShowRead(kiv::comboItem(this, m_Model.rangeIds[size_t(nChannel)]),
                RangeRead(nChannel).Map([table](int32_t code) { return kiv::timer_ai::RangeIndex(table, code); }));
}

bool CTimerAIPage::RangesKnown() const {
  for (int c = 0; c < m_nChannelCount; ++c)
    if (!ConversionRange(c)) return false;
  return true;
}

void CTimerAIPage::ForgetRanges(int first, int count) {
  using namespace timer_ai_page_ranges;
  for (int c = std::max(first, 0); c < std::min(first + count, kMaxChannels); ++c) m_Range[size_t(c)] = {};
}

// "修改输入类型失败" gives "读取输入类型失败".
QString CTimerAIPage::RangeReadFailure() const {
  using namespace timer_ai_page_ranges;
  QString text = m_Model.setRangeFailure ? Utf8(m_Model.setRangeFailure) : QStringLiteral("修改输入类型失败");
  for (const QString& verb : {QStringLiteral("修改"), QStringLiteral("设置")})
    if (text.startsWith(verb)) text.replace(0, verb.size(), QStringLiteral("读取"));
  while (text.endsWith(QChar(0xFF01)) || text.endsWith(QLatin1Char('!'))) text.chop(1);
  return text;
}

std::span<const kiv::timer_ai::SInputRangeItem> CTimerAIPage::RangeTable(int nChannel) const {
  using namespace timer_ai_page_ranges;
  return m_Model.rangeKind == RangeKind::EvenOdd && nChannel % 2 ? m_Model.oddTable : m_Model.table;
}

// Worker thread: the module's range codes; a code not in the table selects nothing and is still
// used. A code not read selects nothing and converts nothing.
kiv::FirstReadsShow CTimerAIPage::ReadRanges(int32_t h, int address, const kiv::timer_ai::STimerVariant* variant,
                                             int channels, kiv::WorkerCycle& cycle) {
  using namespace timer_ai_page_ranges;
  const VariantRanges kind = variant ? variant->ranges : VariantRanges::ReadEach;
  if (m_Model.rangeKind == RangeKind::Common) {
    // Each input's own type: a change the module took only in part leaves them apart. A variant's
    // fixed type needs channel 0's only, for the list.
    const bool fixed = kind == VariantRanges::Fixed;
    std::vector<kiv::ReadValue<int32_t>> codes(size_t(fixed ? 1 : std::max(channels, 1)));
    for (size_t c = 0; c < codes.size() && !cycle.stopping(); ++c) {
      int32_t code = 0;
      codes[c] = kiv::FromCall(QMR8642K_GetModeAD(h, address, &code, int32_t(c)), code);
    }
    return [this, fixed, codes] {
      QComboBox* input = kiv::comboItem(this, m_Model.ids.inputType);
      if (m_pVariant && !m_pVariant->table.empty()) {
        input->clear();
        FillRanges(input, m_pVariant->table);
      }
      if (!fixed) {
        for (size_t c = 0; c < codes.size(); ++c) TakeRange(int(c), codes[c]);  // (a type set meanwhile is kept)
        ShowInputType();
        return;
      }
      // A variant's fixed type converts, but the list shows only a type the module gave.
      const auto table = InputTypeTable();
      kiv::ShowRead(input, codes[0].Map([table](int32_t c) { return RangeIndex(table, c); }));
      for (int c = 0; c < kMaxChannels; ++c) TakeRange(c, kiv::ReadOf(m_pVariant->currentCode));
    };
  }
  const int combos = std::min(channels, int(m_Model.rangeIds.size()));
  if (kind == VariantRanges::ReadEach) {
    std::vector<kiv::ReadValue<int32_t>> codes(static_cast<size_t>(std::max(combos, 0)));
    for (int c = 0; c < combos && !cycle.stopping(); ++c) {
      int32_t code = 0;
      codes[size_t(c)] = kiv::FromCall(QMR8642K_GetModeAD(h, address, &code, c), code);
    }
    return [this, codes] {
      for (size_t c = 0; c < codes.size(); ++c) {
        TakeRange(int(c), codes[c]);
        ShowRange(int(c));
      }
    };
  }
  // Variants without per-channel combos: every channel takes one code.
  int32_t code = variant->currentCode;
  kiv::ReadValue<int32_t> held = kiv::ReadOf(code);
  const bool writes = kind != VariantRanges::Channel0 && variant->writeCurrentCode;  // what the pass asks
  if (kind == VariantRanges::Channel0)
    held = kiv::FromCall(QMR8642K_GetModeAD(h, address, &code, 0), code);
  else if (writes)
    held = kiv::FromCall(QMR8642K_SetModeAD(h, address, code, 0), code);  // a refused code converts nothing
  return [this, combos, held, writes] {
    for (int rangeId : m_Model.rangeIds) kiv::comboItem(this, rangeId)->clear();
    if (writes && !held) Log(Utf8(m_Model.setRangeFailure));
    if (!held) return;
    for (int c = 0; c < combos; ++c) TakeRange(c, held);
  };
}

// ---- range writes ----

void CTimerAIPage::OnCbnSelchangeInputType() {
  using namespace timer_ai_page_ranges;
  const auto table = InputTypeTable();
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.ids.inputType));
  if (sel < 0 || size_t(sel) >= table.size()) return;
  const int32_t code = table[size_t(sel)].code;
  const int writes = m_Model.inputTypeWrites ? m_Model.inputTypeWrites : m_nChannelCount;
  const bool known = RangesKnown();
  // Writes past the module's inputs may be refused. Each input that took the type converts with
  // it, one that refused it with its own.
  for (int c = 0; c < writes; ++c) {
    if (QMR8642K_SetModeAD(Handle(), m_nAddress, code, c) == 0) Log(Utf8(m_Model.setRangeFailure));
    else if (c < m_nChannelCount) TakeRange(c, kiv::ReadOf(code));
  }
  ShowInputType();  // the type the inputs hold (none when they differ or one is not known)
  AfterInputTypeChanged();
  if (!known && RangesKnown()) AfterRangesKnown();
}

void CTimerAIPage::OnCbnSelchangeRange(int nChannel) {
  using namespace timer_ai_page_ranges;
  const auto table = RangeTable(nChannel);
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.rangeIds[size_t(nChannel)]));
  if (sel < 0 || size_t(sel) >= table.size()) return;
  const int32_t code = table[size_t(sel)].code;
  if (!QMR8642K_SetModeAD(Handle(), m_nAddress, code, nChannel)) {
    Log(Utf8(m_Model.setRangeFailure));
    ShowRange(nChannel);  // the range the channel holds (none when not read); it keeps converting with it
    return;
  }
  TakeRange(nChannel, kiv::ReadOf(code));
  LetRangeSettle();
}

void CTimerAIPage::LetRangeSettle() {
  if (m_Model.rangeWritePauseMs > 0)
    m_tRangeSettled = PageClock().now() + std::chrono::milliseconds(m_Model.rangeWritePauseMs);
}

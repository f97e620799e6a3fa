#include "pages/analog_in_1/CQMR3104.h"

void CQMR3104::OnTimer(unsigned id) {
  if (id == kiv::timer_ai::kAcquireTimer) CTimerAIPage::OnTimer(id);
}

// "AI3(0 ～ 10V)" by the channel's own type; one the list lacks gives "AI3()".
QString CQMR3104::ChannelHeaderField(int nChannel) const {
  const auto table = InputTypeTable();
  const kiv::ReadText type = RangeRead(nChannel).Map([table](int32_t code) -> kiv::ReadText {
    const int index = RangeIndex(table, code);
    return index < 0 ? kiv::ReadText() : kiv::ReadOf(QString::fromUtf8(table[size_t(index)].text));
  });
  return QStringLiteral("AI%1(%2)").arg(nChannel).arg(type.ValueOr(QString()));
}

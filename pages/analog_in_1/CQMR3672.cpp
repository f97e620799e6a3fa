#include "pages/analog_in_1/CQMR3672.h"

#include "pages/base/CDialogWaveForm.h"
#include "platform/DialogBuilder.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QGroupBox>
#include <QVBoxLayout>

void CQMR3672::BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) { BuildWaveFrame(outer, column); }

// The unit of a range read into the channel's table; none before it is read, or for a code the
// table lacks.
kiv::ReadText CQMR3672::RangeUnit(int nChannel) const {
  const auto table = RangeTable(nChannel);
  return ConversionRange(nChannel).Map([table, nChannel](int32_t code) -> kiv::ReadText {
    if (RangeIndex(table, code) < 0) return {};
    return kiv::ReadOf(QString::fromLatin1(nChannel % 2 ? "V" : "A"));
  });
}

// In raw-code mode from the start, and it stays in it.
void CQMR3672::MakeWavePanel() { m_pWaveForm = MakeWaveForm(); }

kiv::ReadText CQMR3672::FormatChannelValue(int, int32_t code, int32_t nRaw, float& value) {
  QString text;
  value = ScaleRawCode(kiv::analog_in_1::kScale3672, code, nRaw, false, text);
  return Converted(text);
}

// Raw codes have no unit.
QString CQMR3672::ChannelHeaderField(int nChannel) const {
  return QStringLiteral("AI%1(%2)").arg(nChannel).arg(m_nDisplayType == 0 ? RangeUnit(nChannel).ValueOr(QString()) : QString());
}

// The waveform has the tick's samples before its CSV row is written.
void CQMR3672::AfterValuesShown() { kiv::sendMessage(this, WM_PAGE_SHOW_DATA); }

LRESULT CQMR3672::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAGE_SHOW_DATA) return OnPageShowData(wParam, lParam);
  return CTimerAIPage::onMessage(msg, wParam, lParam);
}

LRESULT CQMR3672::OnPageShowData(WPARAM, LPARAM) {
  if (m_pWaveForm) m_pWaveForm->AddSamplesAndDraw(m_fValue.data(), m_nRaw.data());
  return 0;
}

#include "pages/analog_in_1/CQMR3741.h"

#include "platform/DialogBuilder.h"

#include <QComboBox>

void CQMR3741::CreateControls(unsigned nIDTemplate) {
  CTimerAIPage::CreateControls(nIDTemplate);
  kiv::onClicked(this, m_Model.ids.follow, [this] { OnBnClickedFollowChannel0(); });
}

kiv::ReadText CQMR3741::FormatChannelValue(int, int32_t code, int32_t nRaw, float& value) {
  QString text;
  value = ScaleRawCode(kiv::analog_in_1::kScale3741, code, nRaw, true, text);
  return Converted(text);
}

// Every channel is set to channel 0's range as by its own combo: a channel converts with a range
// only once the module took it, a refused one goes back to what it holds, with its row. Without a
// selection on channel 0 nothing changes.
void CQMR3741::OnBnClickedFollowChannel0() {
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.rangeIds[0]));
  if (sel < 0 || size_t(sel) >= m_Model.table.size()) return;
  for (int c = 1; c < GridChannels(); ++c) {
    kiv::setComboSelection(kiv::comboItem(this, m_Model.rangeIds[size_t(c)]), sel);
    OnCbnSelchangeRange(c);
  }
}

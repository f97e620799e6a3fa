#include "pages/analog_in_2/CQMR3449.h"

#include "platform/DialogBuilder.h"

using namespace kiv::analog_in_2;

CQMR3449::CQMR3449(const kiv::pages::PageRow& row, int nComPort, int nAddress) : COneTemplatePage(kModel3449, row, nComPort, nAddress) {}

// The waveform keeps the plain model text; the AI panel, the recorder and the log take the variant's.
// An identity that was not read is the plain model.
void CQMR3449::ChooseVariant() {
  const S3449Variant* variant = m_Suffix ? Find3449Variant(m_Suffix.Value()) : nullptr;
  if (!variant) return;
  m_strModel = QString::fromUtf8(variant->model);
  kiv::setItemText(this, m_Model.ids.caption, QString::fromUtf8(variant->caption));
  m_Ranges.clear();
  for (const SRangeItem& item : variant->ranges) m_Ranges.push_back({QString::fromUtf8(item.name), item.code});
}

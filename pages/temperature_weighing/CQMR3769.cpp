#include "pages/temperature_weighing/CQMR3769.h"

#include "platform/DialogBuilder.h"

using namespace kiv::temperature_weighing;
using kiv::one_template::ReadCall;

CQMR3769::CQMR3769(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : COneTemplatePage(kModel3769, row, nComPort, nAddress), m_pVariant(&Find3769Variant(0)) {}

// Before the waveform is made, so that every panel, the recorder and the log take the variant's
// text. An identity not read is the plain variant (that of suffix 0).
void CQMR3769::TakeSuffix(const kiv::ReadValue<int32_t>& modelSuffix) {
  m_pVariant = modelSuffix ? &Find3769Variant(modelSuffix.Value()) : &Find3769Variant(0);
  m_strModel = QString::fromUtf8(m_pVariant->model);
  kiv::setItemText(this, m_Model.ids.caption, QString::fromUtf8(m_pVariant->caption));
  m_Ranges.clear();
  for (const auto& item : m_pVariant->ranges) m_Ranges.push_back({QString::fromUtf8(item.name), item.code});
  if (m_pVariant->averaging) m_Read = ReadCall::Meter;
}

CAIPanel* CQMR3769::MakeAIPanel() {
  return m_pVariant->averaging ? MakeMeterPanel() : COneTemplatePage::MakeAIPanel();
}

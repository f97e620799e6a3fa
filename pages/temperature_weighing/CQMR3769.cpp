#include "pages/temperature_weighing/CQMR3769.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/AIFormat.h"
#include "dialogs/analog/CDialogAIAMM.h"
#include "pages/base/AnalogRange.h"
#include "platform/DialogBuilder.h"

using namespace kiv::temperature_weighing;
using kiv::one_template::ReadCall;
using kiv::one_template::SReading;
using kiv::one_template::SReadSnapshot;

namespace {

// 32-bit codes through the averaging-meter call, converted by the second range table.
SReading ReadMeterCodes(const SReadSnapshot& s, kiv::WorkerCycle& cycle) {
  SReading r;
  if (!QMR8642K_AMM_AD_ReadWORD(s.handle, s.address, r.codes.data(), 0, s.channels - 1)) {
    if (!s.failure.isEmpty()) cycle.fail(s.failure);
    return r;
  }
  r.ok = true;
  std::array<QString, kiv::one_template::kMaxOneTemplateChannels> texts;  // the page formats its own texts
  kiv::analog::FormatMeterCodes(*s.feed->Current(), false, 0, s.channels, false, r.codes.data(), r.values.data(),
                                texts.data());
  return r;
}

}  // namespace

CQMR3769::CQMR3769(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : COneTemplatePage(kModel3769, row, nComPort, nAddress), m_pVariant(&Find3769Variant(0)) {}

// Before the waveform is made, so that every panel, the recorder and the log take the variant's
// text. A failed identity read gives suffix 0: the plain variant.
void CQMR3769::TakeSuffix(int32_t modelSuffix) {
  m_pVariant = &Find3769Variant(modelSuffix);
  m_strModel = QString::fromUtf8(m_pVariant->model);
  kiv::setItemText(this, m_Model.ids.caption, QString::fromUtf8(m_pVariant->caption));
  m_Ranges.clear();
  for (const auto& item : m_pVariant->ranges) m_Ranges.push_back({QString::fromUtf8(item.name), item.code});
  if (m_pVariant->averaging) m_Read = ReadCall::AveragingInt;
}

CAIPanel* CQMR3769::MakeAIPanel() {
  if (!m_pVariant->averaging) return COneTemplatePage::MakeAIPanel();
  auto* panel = new CDialogAIAMM(m_Ranges, false, m_nAddress, m_nDeviceType, m_pPort, m_strModel, m_pWaveForm, this);
  panel->SetContext(Context());
  panel->ReadsLater();  // in the page's start-up pass
  panel->Create(CDialogAIAMM::IDD, this);
  return panel;
}

COneTemplatePage::ReadWorker::Step CQMR3769::ReadStep() const {
  return [plain = COneTemplatePage::ReadStep()](const SReadSnapshot& s, kiv::WorkerCycle& cycle) {
    return s.read == ReadCall::AveragingInt ? ReadMeterCodes(s, cycle) : plain(s, cycle);
  };
}

// The second table gives the unit of its own codes 21 and 85, and of every code of the Y variant.
QString CQMR3769::RangeUnit(int32_t code) const {
  if (!m_pVariant->averaging && code != 21 && code != 85) return COneTemplatePage::RangeUnit(code);
  float mn = 0, mx = 0;
  QString unit;
  GetRangeLimitsAlt(uint32_t(code), mn, mx, unit);
  return unit;
}

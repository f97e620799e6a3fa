#include "pages/temperature_weighing/CSamplingAIPage.h"

#include "devicelib/QMR8642K_32.h"
#include "platform/DialogBuilder.h"

#include <QComboBox>

namespace {
namespace sampling_ai_page {

const QString kRateFailure = QStringLiteral("读取采样率失败");

}  // namespace sampling_ai_page
}  // namespace

// The start-up pass as the base reads it; its showing first takes whether the rate was read.
COneTemplatePage::StartStep CSamplingAIPage::StartReads() {
  using namespace sampling_ai_page;
  StartStep base = COneTemplatePage::StartReads();
  if (!m_Model.sampleRateCombo) return base;
  return [this, base](const StartSnapshot& s, kiv::WorkerCycle& cycle) {
    StartRead r = base(s, cycle);
    r.more = [this, then = r.more, read = r.sampleRate.IsRead()] {
      if (!read) Log(kRateFailure);
      if (then) then();
    };
    return r;
  };
}

COneTemplatePage::StartStep CSamplingAIPage::AgainReads() const {
  StartStep base = COneTemplatePage::AgainReads();
  if (!m_Model.sampleRateCombo || SampleRate()) return base;
  return [base](const StartSnapshot& s, kiv::WorkerCycle& cycle) {
    StartRead r = base ? base(s, cycle) : StartRead{};
    int32_t code = 0;
    r.sampleRate = kiv::FromCall(QMR8642K_GetDevSampleRate(s.handle, s.address, &code), code);
    return r;
  };
}

// The rate asked again: shown and its combo on, as the start-up pass shows it; else one more row.
void CSamplingAIPage::ShowAgain(const StartRead& r) {
  using namespace sampling_ai_page;
  COneTemplatePage::ShowAgain(r);
  if (!m_Model.sampleRateCombo || SampleRate()) return;
  if (!r.sampleRate) {
    Log(kRateFailure);
    return;
  }
  TakeSampleRate(r.sampleRate);
}

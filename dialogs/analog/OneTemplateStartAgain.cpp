// The one-template pages' Start: what the start-up pass could not read is asked again.
#include "dialogs/analog/COneTemplatePage.h"

COneTemplatePage::StartStep COneTemplatePage::AgainReads() const {
  if (!m_Model.safeTime || m_SafeTime) return {};
  return [](const StartSnapshot& s, kiv::WorkerCycle&) {
    StartRead r;
    ReadSafeTimeInto(s, r);
    return r;
  };
}

void COneTemplatePage::ShowAgain(const StartRead& r) {
  if (r.more) r.more();
  if (!m_Model.safeTime || m_SafeTime) return;
  if (!r.safeTime) {
    Log(QStringLiteral("获取安全通信时间失败"));
    return;
  }
  TakeSafeTime(r.safeTime.Value());
}

// One pass at a time: a Start while the last one still reads asks nothing more.
void COneTemplatePage::StartAgain() {
  if (m_pAgain && m_pAgain->isRunning()) return;
  StartStep step = AgainReads();
  if (!step) return;
  m_pAgain = std::make_unique<kiv::PageWorker<StartSnapshot, StartRead>>(this, kiv::WorkerMode::Once, std::move(step));
  m_pAgain->onRow([this](const StartRead& r) {
    if (!m_pAgain->isStopping()) ShowAgain(r);
  });
  m_pAgain->start({.handle = Handle(), .address = m_nAddress, .model = &m_Model, .safeTime = true});
}

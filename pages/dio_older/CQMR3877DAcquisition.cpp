// Continuous acquisition of the linkage pages and their DI and DO CSV rows.
#include "pages/dio_older/CQMR3877D.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QDateTime>

namespace {
namespace qmr3877d_acquisition {

using namespace kiv::dio;
namespace form = kiv::form;
namespace lid = kiv::dio::linkage_ids;

}  // namespace qmr3877d_acquisition
}  // namespace

QString CQMR3877D::CsvHeader(int kind) const {
  const QString prefix = kind == kDIKind ? QStringLiteral("DI%1") : QStringLiteral("DO%1");
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int ch = 0; ch < m_nChannels; ++ch) header += PadCsvField(prefix.arg(ch));
  return header;
}

void CQMR3877D::OnBnClickedStartAcquisition() {
  using namespace qmr3877d_acquisition;
  form::Toggle* start = form::toggleItem(this, lid::kStart);
  if (start->isOn()) {
    StopAcquisition();
    return;
  }
  start->setOn(true);
  kiv::enableItem(this, lid::kParamConfig, false);
  if (m_pRecorder) {  // none without a port
    m_pRecorder->SetHeader(CsvHeader(kDIKind), 1, kDIKind);
    m_pRecorder->SetHeader(CsvHeader(kDOKind), 1, kDOKind);
  }
  if (m_bParamsRead && !ParamsMissing()) {
    StartAcquisition();
    return;
  }
  // Cycles begin when the parameters have been read; a read ended by an earlier stop, or what a
  // read could not get, is asked again.
  m_bAcquireWhenRead = true;
  if (!m_bParamsPending) StartParamRead();
}

void CQMR3877D::StartAcquisition() {
  m_bAcquireWhenRead = false;
  AcqJob job{Handle(), m_nAddress, m_nChannels, {}, {}};
  for (int ch = 0; ch < m_nChannels; ++ch) {
    job.diModes[ch] = m_DI[ch].nMode;  // -1, never read: neither latch nor 8087 asked
    job.doModes[ch] = m_DO[ch].nMode;
  }
  m_Acquirer.start(job);
}

void CQMR3877D::StopAcquisition() {
  using namespace qmr3877d_acquisition;
  m_bAcquireWhenRead = false;
  m_Acquirer.stop();
  m_ParamReader.stop();  // a read still under way ends too; the next start makes it again
  m_bParamsPending = false;
  form::toggleItem(this, lid::kStart)->setOn(false);
  if (!m_pParamWnd || !m_pParamWnd->isVisible()) kiv::enableItem(this, lid::kParamConfig, true);
  if (m_pRecorder) {
    m_pRecorder->SetHeader(QString(), 1, kDIKind);
    m_pRecorder->SetHeader(QString(), 1, kDOKind);
  }
}

// Worker thread: one cycle of outputs, inputs, latches (latching inputs only) and the
// master/slave word (dual-unit linkage outputs only). A failed cycle waits the worker's failure
// pause before the next; a run of equal failures is logged once.
CQMR3877D::AcqReading CQMR3877D::Acquire(const AcqJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3877d_acquisition;
  AcqReading r;
  const int32_t h = job.hDevice;
  const int a = job.address;
  const int last = job.channels - 1;
  Values states{};
  r.doStates = kiv::FromCall(QMR8642K_DOGetStat(h, a, states.data(), 0, last), states);
  if (!r.doStates) cycle.fail(QStringLiteral("获取DO输出状态失败!"));
  if (cycle.stopping()) return r;
  r.diAsked = true;
  states = {};
  r.diStates = kiv::FromCall(QMR8642K_DIGetStat(h, a, states.data(), 0, last), states);
  if (!r.diStates) cycle.fail(QStringLiteral("获取DI输入状态失败!"));
  if (cycle.stopping()) return r;
  for (int c = 0; c < job.channels; ++c) {
    if (IsLatchingInput(job.diModes[c])) {
      r.latchAsked[c] = true;
      int32_t latch = 0;
      r.latches[c] = kiv::FromCall(QMR8642K_DIGetLatchStat(h, a, &latch, c, c), latch);
      if (!r.latches[c]) cycle.fail(QStringLiteral("获取锁存状态失败!"));
    }
    if (IsDualMode(job.doModes[c])) {
      r.dualAsked = true;
      uint16_t word = 0;
      r.dualWord = kiv::FromCall(QMR8642K_ReadInputRegsUInt16(h, a, kDualModeRegister, 1, &word), word);
      if (!r.dualWord) cycle.fail(QStringLiteral("读取模块主从模式失败"));
    }
    if (cycle.stopping()) return r;
  }
  return r;
}

// Every cycle, shown or not: the records (a failed read leaves its values never read, -1, also
// in the parameter window's lists), then one row per kind whose read succeeded.
void CQMR3877D::OnCycle(const AcqReading& r) {
  using D = SDigitalChannelParam;
  ++m_nCycles;
  const auto state = [](const kiv::ReadValue<Values>& states, int ch) {
    return states.Map([ch](const Values& v) { return v[size_t(ch)]; }).ValueOr(-1);
  };
  for (int ch = 0; ch < m_nChannels; ++ch) {
    m_DO[ch].nState = state(r.doStates, ch);
    if (r.diAsked) m_DI[ch].nState = state(r.diStates, ch);  // a cycle cut before the inputs leaves them
    if (r.latchAsked[ch]) m_DI[ch].nLatch = r.latches[size_t(ch)].ValueOr(-1);
    if (r.dualAsked && r.dualWord)
      kiv::known::Take<&D::nDualMode>(m_DO[ch], (uint32_t(m_DO[ch].nDualMode) & 0xFFFF0000u) | r.dualWord.Value());
    else if (r.dualAsked)
      kiv::known::Forget<&D::nDualMode>(m_DO[ch]);
  }
  // A failed read is drawn at once: the display throttle may not show this cycle.
  bool failed = !r.doStates || (r.diAsked && !r.diStates) || (r.dualAsked && !r.dualWord);
  for (int ch = 0; ch < m_nChannels; ++ch) failed = failed || (r.latchAsked[ch] && !r.latches[size_t(ch)]);
  if (failed) RefreshControls();
  if (!m_pRecorder) return;
  if (r.doStates && m_pRecorder->IsRecording(kDOKind)) OnSaveRow(kDOKind);
  if (r.diStates && m_pRecorder->IsRecording(kDIKind)) OnSaveRow(kDIKind);
}

void CQMR3877D::OnSaveRow(int kind) {
  if (!m_pRecorder || (kind != kDIKind && kind != kDOKind)) return;
  QString row = PadCsvField(CsvRowTime(QDateTime::currentDateTime()));
  for (int ch = 0; ch < m_nChannels; ++ch)
    row += PadCsvField(QString::number(kind == kDIKind ? m_DI[ch].nState : m_DO[ch].nState));
  m_pRecorder->WriteLine(row, 1, kind);
}

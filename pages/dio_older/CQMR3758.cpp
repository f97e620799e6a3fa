#include "pages/dio_older/CQMR3758.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/RecordedRow.h"
#include "pages/base/ReadingState.h"
#include "pages/dio_older/OlderDiModes.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {
namespace qmr3758 {

using namespace kiv::dio;
namespace form = kiv::form;

QString Number(uint8_t v) { return QString::number(v); }

}  // namespace qmr3758
}  // namespace

CQMR3758::CQMR3758(const kiv::dio::SThreadDIModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress, Recording recording)
    : COlderThreadDIPage(model, row, nComPort, nAddress),
      m_Recording(recording),
      m_ParamReader(this, kiv::WorkerMode::Once, &CQMR3758::ReadParams) {
  m_ParamReader.onResult([this](const ParamReading& r) { OnParamsRead(r); });
}

CQMR3758::~CQMR3758() = default;

// The recorder's frame; the recorder itself comes with the port.
void CQMR3758::AddBelowInputs(QWidget* outer, QVBoxLayout* layout) {
  auto* frame = kiv::makeControl<QGroupBox>(kRecorderFrameId, QString(), outer);
  new QVBoxLayout(frame);
  layout->addWidget(frame);
}

bool CQMR3758::OnInitDialog() {
  if (!FindPort()) return false;
  QWidget* frame = kiv::item(this, kRecorderFrameId);
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, m_Recording.multiFile,
                                     m_Recording.kinds);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, frame);
  frame->layout()->addWidget(m_pRecorder);
  m_pRecorder->show();
  for (int i = 0; i < m_nInputs; ++i) kiv::setItemText(this, m_DiModel.labelIds[i], QStringLiteral("DI[%1]").arg(i));
  kiv::BeginReading(this);  // no start before the modes that head the recorded file are known
  m_bParamsPending = true;
  m_ParamReader.start(MakeParamJob());
  return true;
}

CQMR3758::ParamJob CQMR3758::MakeParamJob() const {
  ParamJob job{Handle(), m_nAddress, m_nInputs, &m_pPort->m_DO, m_Recording};
  for (int i = 0; i < m_nInputs; ++i) job.ask[size_t(i)] = !m_bChannelStarted[size_t(i)];
  if (m_bParamsShown) job.outputs = MissingOutputParams();
  return job;
}

// The page stays usable meanwhile: Stop stays at hand.
void CQMR3758::AskStartAgain() {
  if (!m_pPort || !m_bParamsShown || !StartMissing()) return;
  if (m_bParamsPending) {
    m_bParamsAgain = true;
  } else {
    m_bParamsPending = true;
    m_ParamReader.start(MakeParamJob());
  }
}

// Worker thread: each channel's mode, and its count or latch start.
CQMR3758::ParamReading CQMR3758::ReadParams(const ParamJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3758;
  ParamReading r;
  r.asked = job.ask;
  cycle.log(QStringLiteral("读取界面参数......"));
  for (int i = 0; i < job.inputs && !cycle.stopping(); ++i) {
    if (!job.ask[size_t(i)]) continue;
    int32_t mode = 0, edge = 0;
    if (!QMR8642K_GetModeDI(job.hDevice, job.address, &mode, &edge, i, i)) {
      cycle.log(QStringLiteral("获取DI工作模式失败！"));
      continue;
    }
    // A mode without a row (or another edge) is shown as none.
    const bool known = mode == kLibModeInput || mode == kLibModeCounter || mode == kLibModeLatch;
    r.codes[i] = kiv::ReadOf(known ? DiModeCodeOf(mode, edge) : -1);
    if (mode == kLibModeCounter) {
      uint32_t count = 0;
      const int32_t read = QMR8642K_GetCNTDI(job.hDevice, job.address, &count, i, i);
      r.counts[i] = kiv::FromCall(read, int32_t(count));
      if (!r.counts[i]) cycle.log(QStringLiteral("获取DI计数值失败！"));
    } else if (mode == kLibModeLatch) {
      if (!QMR8642K_StartLatch(job.hDevice, job.address, i)) cycle.log(QStringLiteral("启动锁存失败！"));
    } else if (mode != kLibModeInput) {
      if (job.recording.badModeLogged)
        cycle.log(QStringLiteral("获得错误的输入模式"));
      else
        r.badMode[i] = true;  // told on the UI thread
    }
  }
  if (job.recording.outputs > 0 && job.outputs.any() && !cycle.stopping()) ReadOutputParams(job, cycle, r.outputs);
  cycle.log(QStringLiteral("停止读取界面参数......"));
  return r;
}

// Worker thread: the watchdog status, the relays' power-on and safe values and states, and the
// watchdog time-out.
void CQMR3758::ReadOutputParams(const ParamJob& job, kiv::WorkerCycle& cycle, OutputParams& out) {
  const int a = job.address;
  const int n = job.recording.outputs;
  const OutputAsk& ask = out.asked = job.outputs;
  // A read asked for (and not cut by a stop); its failure is a row.
  auto check = [&](bool asked, auto& into, const auto& read, const char* failure) {
    if (!asked || cycle.stopping()) return;
    into = read();
    if (!into) cycle.log(QString::fromUtf8(failure));
  };
  auto word = [](const auto& call) {
    int32_t v = 0;
    const auto result = call(&v);
    return kiv::FromCall(result, v);
  };
  auto mask = [](const auto& call) { return kiv::dio::ReadBuffer<kiv::dio::OutputBytes>(call); };
  check(ask.status, out.status, [&] { return word([&](int32_t* v) { return QMR8642K_GetWatchdogStatus(job.hDevice, a, v); }); },
        "获取看门狗状态失败");
  check(ask.powerOn, out.powerOn, [&] { return mask([&](uint8_t* b) { return job.dOut->GetPowerOnValueDO(a, b, n); }); },
        "获取上电值失败");
  check(ask.safe, out.safe, [&] { return mask([&](uint8_t* b) { return job.dOut->GetSafeValueDO(a, b, n); }); },
        "获取安全值失败");
  check(ask.states, out.states, [&] { return mask([&](uint8_t* b) { return job.dOut->GetDeviceDO(a, b, n); }); },
        "获取DO状态失败");
  check(ask.timeout, out.timeout,
        [&] { return word([&](int32_t* v) { return QMR8642K_GetWatchdogTimeoutVal(job.hDevice, a, v); }); },
        "取得看门狗设置的时间间隔失败");
}

void CQMR3758::OnParamsRead(const ParamReading& r) {
  m_bParamsPending = false;
  bool asked = false, answered = false;
  for (int ch = 0; ch < m_nInputs; ++ch) {
    if (!r.asked[size_t(ch)]) continue;
    ShowChannelParams(ch, r);
    asked = true;
    answered = answered || r.codes[size_t(ch)];
  }
  if (asked) NotePassAnswered(answered);
  m_pRecorder->SetHeader(CsvHeader(), 1, kDIKind);
  if (!std::exchange(m_bParamsShown, true)) kiv::EndReading(this);
  if (std::exchange(m_bParamsAgain, false))  // after this pass has ended
    QMetaObject::invokeMethod(this, [this] { AskStartAgain(); }, Qt::QueuedConnection);
}

void CQMR3758::ShowChannelParams(int ch, const ParamReading& r) {
  using namespace qmr3758;
  if (!r.codes[ch] && m_bParamsShown && m_ModeCode[ch]) return;  // a mode read before stays
  if (r.badMode[ch]) kiv::appMessageBox(this, QStringLiteral("获得错误的输入模式"), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
  const kiv::ReadValue<int32_t>& count = r.counts[ch];
  if (count) m_StoredCount[ch] = count;
  const int code = r.codes[ch].ValueOr(-1);  // not read: no mode shown
  m_bChannelStarted[ch] = r.codes[ch] && (!IsCounterMode(code) || count);
  m_ModeCode[ch] = ModeRow(code);  // a mode without a row: none
  GreyLamp(ch);
  ApplyModeControls(code, ch);
  kiv::ShowRead(this, m_DiModel.modeComboIds[ch], ModeRow(code));
  SetDescription(ch, code);
  // A count is 32 bits unsigned; one not read leaves the edit empty.
  if (IsCounterMode(code)) kiv::ShowRead(this, m_DiModel.valueIds[ch], CountText(count));
}

// The recorder's next segment has the channels' new modes in its header.
void CQMR3758::AfterModeChange(int) {
  if (m_pRecorder) m_pRecorder->SetHeader(CsvHeader(), 1, kDIKind);
}

void CQMR3758::OnPageRefresh(const DiReading& reading) {
  COlderThreadDIPage::OnPageRefresh(reading);
  if (m_pRecorder->IsRecording(kDIKind)) OnSaveRow(reading);
}

QString CQMR3758::CsvHeader() const {
  using namespace qmr3758;
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int ch = 0; ch < m_nInputs; ++ch) {
    const kiv::ReadValue<int32_t>& code = m_ModeCode[ch];
    QString name = QStringLiteral("DI%1").arg(ch);
    if (code && code.Value() < kDiModeCount) name += QStringLiteral("(%1)").arg(DiModeText(code.Value()));
    header += PadCsvField(name);
  }
  return header;
}

// One field per input in the header's order: what this cycle read for the input's mode, or an
// empty field (a read that failed, a mode without a value). Counts are unsigned, as the module holds them.
void CQMR3758::AddCsvValues(CRecordRow& row, const DiReading& r) const {
  using namespace qmr3758;
  for (int ch = 0; ch < m_nInputs; ++ch) {
    if (!m_ModeCode[ch]) {  // no mode read: no value
      row.Unread();
      continue;
    }
    switch (m_ModeCode[ch].Value()) {
      case kModeInput: row.Field(ReadEntry(r.inputs, ch), Number); break;
      case kModeCountRising:
      case kModeCountFalling: {
        // A stopped counter records its initial value: empty when never read nor written.
        const bool stored = m_DiModel.stoppedCountRecorded && m_bCountingStarted[ch] != 1;
        if (stored) row.Field(CountText(m_StoredCount[ch]));
        else row.Field(r.counters, [ch](const auto& c) { return UnsignedText(c[size_t(ch)]); });
        break;
      }
      case kModeLatchRising: row.Field(ReadEntry(r.rising, ch), Number); break;
      case kModeLatchFalling: row.Field(ReadEntry(r.falling, ch), Number); break;
      default: row.Unread(); break;
    }
  }
}

// A cycle whose reads all failed gives no row.
void CQMR3758::OnSaveRow(const DiReading& r) {
  if (!r.inputs && !r.counters && !r.falling && !r.rising) return;
  CRecordRow row(QDateTime::currentDateTime());
  AddCsvValues(row, r);
  m_pRecorder->WriteLine(row.Line(), 1, kDIKind);
}

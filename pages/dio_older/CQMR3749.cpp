/*
 * Runs one page where digital inputs, relays and a software watchdog share a single read thread.
 * The one-off parameter pass ends in OnParamsRead, and from then on UpdateReader may start the
 * cycle. Two flags in m_Switches, one for input reading and one for the watchdog, say who needs
 * that cycle; handlers change their flag first and then call UpdateReader. A cycle's result is
 * kept and recorded in OnCycleRead, while OnPageRefresh only displays it.
 */
#include "pages/dio_older/CQMR3749.h"

#include "core/PageRows.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/RecordedRow.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QDateTime>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
namespace qmr3749 {

using namespace kiv::dio;
namespace form = kiv::form;

}  // namespace qmr3749
}  // namespace

CQMR3749::CQMR3749(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CQMR3758(kModel, row, nComPort, nAddress,
               {.multiFile = 2, .kinds = kDIKind | kDOKind, .outputs = kiv::dio::OutputCount(row, kiv::dio::kRelays3749), .badModeLogged = true}),
      m_Side(*this, *this, kiv::dio::kRelays3749, WatchdogSetup()) {
  using namespace qmr3749;
  m_Switches.inputs = false;  // until "开始读取"
  m_Reader.onRow([this](const DiReading& r) { OnCycleRead(r); });
  OlderWatchdog& watchdog = m_Side.Watchdog();
  // The cycle polls the watchdog status, so starting the watchdog can start the thread with input
  // reading off; stopping it leaves the thread running if inputs are still read.
  watchdog.afterStarted = [this] {
    m_Switches.watchdog = true;
    UpdateReader();
  };
  watchdog.afterStopped = [this] {
    m_Switches.watchdog = false;
    UpdateReader();
  };
}

CQMR3749::~CQMR3749() = default;

kiv::dio::OlderWatchdog::Setup CQMR3749::WatchdogSetup() {
  using namespace qmr3749;
  return {.heartbeatTimer = kHeartbeatTimer, .statusTimer = kHeartbeatTimer, .statusTimerPolls = false,
          .timeoutDivisor = 1, .timeoutUnit = "*0.1s",
          .controls = kWatchdogControls};
}

void CQMR3749::AddBelowInputs(QWidget* outer, QVBoxLayout* layout) {
  layout->addLayout(m_Side.CreateControls(outer));
  CQMR3758::AddBelowInputs(outer, layout);  // the recorder frame
}

void CQMR3749::OnParamsRead(const ParamReading& r) {
  const bool first = !m_bOutputParamsShown;
  // The base call sets m_bParamsShown, without which UpdateReader would start nothing.
  CQMR3758::OnParamsRead(r);
  if (first) m_pRecorder->SetHeader(DOCsvHeader(), 1, kDOKind);
  ShowOutputParams(r.outputs);
  UpdateReader();
}

void CQMR3749::ShowOutputParams(const OutputParams& out) {
  using namespace qmr3749;
  OlderWatchdog& watchdog = m_Side.Watchdog();
  // A later pass asks only for what is still missing, so a value absent from it must not blank one
  // already shown; the first pass shows unread values too.
  const bool first = !std::exchange(m_bOutputParamsShown, true);
  // A status not read shows none.
  if (first || out.status) watchdog.ShowStatus(out.status);
  if (out.status && watchdog.Tripped()) Log(watchdog.OverflowText());
  m_Side.Masks().ShowModuleValues(ModuleMasks{.powerOn = out.powerOn, .safe = out.safe});
  OlderOutputs& relays = m_Side.Outputs();
  if (first) relays.Init(out.states);  // unread relays stay grey
  else if (out.states) relays.Refresh(out.states.Value().data());
  const kiv::ReadText timeout = out.timeout.Map([](int32_t t) { return QString::number(t); });
  if (first || timeout) {
    watchdog.HoldTimeout(timeout.Optional());
    kiv::ShowRead(this, ids::kTimeoutMs, timeout);
  }
  // Set once, so that a later pass does not overwrite a typed period.
  if (first) kiv::setItemText(this, ids::kHeartbeatMs, QStringLiteral("1000"));
}

// If only the time-out failed, the next pass asks for the time-out alone.
CQMR3758::OutputAsk CQMR3749::MissingOutputParams() const {
  const kiv::dio::OlderOutputSide& side = m_Side;
  return {.status = !side.Watchdog().StatusRead(), .powerOn = !side.Masks().PowerOnKnown(),
          .safe = !side.Masks().SafeKnown(), .states = !side.Outputs().StatesKnown(), .timeout = !side.Watchdog().TimeoutHeld()};
}

void CQMR3749::OnBnClickedRead() {
  using namespace qmr3749;
  form::Toggle* read = form::toggleItem(this, kReadButtonId);
  read->setOn(!read->isOn());
  m_Switches.inputs = read->isOn();
  if (m_Switches.inputs) AskStartAgain();  // what a failed start left not read
  UpdateReader();
}

// Safe to call repeatedly: a running thread that is still needed is left alone, with the job it
// was started with.
void CQMR3749::UpdateReader() {
  const bool needed = m_pPort && m_bParamsShown && (m_Switches.inputs || m_Switches.watchdog);
  if (needed && !m_Reader.isRunning()) {
    ReadJob job = MakeJob();
    job.outputsOnTrip = m_Side.Outputs().Channels();
    StartReader(job);
  } else if (!needed && m_Reader.isRunning()) {
    StopReader();
  }
}

void CQMR3749::OnCycleRead(const DiReading& r) {
  KeepReading(r);
  // Comes before the recording test, since the watchdog needs its status even when nothing is
  // recorded.
  if (r.status) m_Side.Watchdog().SetStatus(r.status.Value());
  if (!r.inputsAsked || !m_pRecorder->IsRecording()) return;
  // A cycle the module did not answer gives no rows; the relays are as last read or switched.
  if (!r.inputs && !r.counters && !r.falling && !r.rising) return;
  // One time stamp serves both rows, so the DO and DI files can be matched line by line.
  const QDateTime now = QDateTime::currentDateTime();
  CRecordRow outputs(now);
  // A relay never read nor switched is an empty field.
  for (int j = 0; j < m_Side.Outputs().Channels(); ++j)
    outputs.Field(m_Side.Outputs().ReadState(j), [](uint8_t s) { return QString::number(s); });
  m_pRecorder->WriteLine(outputs.Line(), 1, kDOKind);
  CRecordRow inputs(now);
  AddCsvValues(inputs, r);
  m_pRecorder->WriteLine(inputs.Line(), 1, kDIKind);
}

void CQMR3749::OnPageRefresh(const DiReading& r) {
  using namespace qmr3749;
  // The CQMR3758 version is bypassed because its OnSaveRow would write each DI row a second time.
  COlderThreadDIPage::OnPageRefresh(r);  // the rows were written when the cycle arrived
  OlderWatchdog& watchdog = m_Side.Watchdog();
  if (!watchdog.Running() || !watchdog.Tripped()) return;
  if (r.outputsAsked && r.outputs) m_Side.Outputs().Refresh(r.outputs.Value().data());
  watchdog.ShowStatus(kiv::ReadOf(watchdog.Status()));
  Log(watchdog.HostLostText());
}

// The columns must follow the field order in OnCycleRead: three relays give Time, DO0, DO1, DO2.
QString CQMR3749::DOCsvHeader() const {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int j = 0; j < m_Side.Outputs().Channels(); ++j) header += PadCsvField(QStringLiteral("DO%1").arg(j));
  return header;
}

bool CQMR3749::DestroyWindow() {
  // Both flags are cleared first, so an UpdateReader call during the shutdown finds no need and
  // cannot restart the thread.
  m_Switches.inputs = false;
  m_Switches.watchdog = false;
  StopReader();
  killAllTimers();
  m_Side.SwitchOff();
  return CQMR3758::DestroyWindow();
}

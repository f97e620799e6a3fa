/*
 * Joins the output rows, mask editor and software watchdog of a combined page and runs their first
 * reads. FirstReads works in three steps: the call itself notes what to ask, the function it
 * returns reads on the worker, and the closure that one returns shows the result on the UI thread.
 * m_bStartShown separates the first full pass from later ones that ask only for what is missing.
 */
#include "pages/dio_older/OlderOutputSide.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/dio_older/OlderTimerModels.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kiv::dio {

namespace {
namespace older_output_side {

constexpr int kNumberWidth = 40;  // dialog units of the mask and number edits
}  // namespace older_output_side
}  // namespace

OlderOutputSide::OlderOutputSide(CBaseDlgClass& page, kiv::TimerHost& timers, const OutputRows& rows,
                                 bool tripRereadsOutputs)
    : OlderOutputSide(page, timers, rows, WatchdogSetup(tripRereadsOutputs)) {}

// Members are built in the order the class declares them; m_Outputs takes m_Masks, so the masks
// must stay declared first. m_Rows is a reference, so rows must outlive this object, and the page
// must already have its Row().
OlderOutputSide::OlderOutputSide(CBaseDlgClass& page, kiv::TimerHost& timers, const OutputRows& rows,
                                 OlderWatchdog::Setup setup)
    : m_Page(page),
      m_Rows(rows),
      m_Masks(page, OutputCount(*page.Row(), rows), rows.hexDigits,
              {.blocks = rows.maskBlocks, .plainLabels = rows.plainMaskLabels}),
      m_Outputs(page, rows, m_Masks),
      m_Watchdog(page, timers, std::move(setup)) {
  m_Watchdog.onTripOutputs = [this](const uint8_t* states) { m_Outputs.Refresh(states); };
}

// Runs before any member is constructed, so it may only store this in the closure; m_Outputs and
// m_Page are used when the closure is called later.
OlderWatchdog::Setup OlderOutputSide::WatchdogSetup(bool tripRereadsOutputs) {
  OlderWatchdog::Setup setup{.heartbeatTimer = kDIDOHeartbeatTimer, .statusTimer = kDIDOStatusTimer,
                              .controls = kWatchdogControls};
  if (tripRereadsOutputs) setup.readOutputs = [this](uint8_t* states) { return ReadOutputs(states); };
  return setup;
}

// The returned layout has no parent yet; the caller has to install it.
QLayout* OlderOutputSide::CreateControls(QWidget* outer, QWidget* aboveOutputs) {
  using namespace older_output_side;
  auto* outputColumn = new QVBoxLayout;
  if (aboveOutputs) outputColumn->addWidget(aboveOutputs);
  outputColumn->addWidget(m_Outputs.CreateGroup(outer, [this](int ch) { ToggleOutput(ch); }));
  auto* masks = new QWidget(outer);  // the mask rows' controls need their parent when they are made
  auto* masksGrid = new QGridLayout(masks);
  masksGrid->setContentsMargins(0, 0, 0, 0);
  m_Masks.CreateRows(masksGrid, 0, kNumberWidth);
  outputColumn->addWidget(masks);
  auto* lower = new QHBoxLayout;
  lower->addLayout(outputColumn);
  auto* watchdogColumn = new QVBoxLayout;
  watchdogColumn->addWidget(m_Watchdog.CreateGroup(outer, kNumberWidth));
  watchdogColumn->addStretch(1);
  lower->addLayout(watchdogColumn);
  lower->addStretch(1);
  return lower;
}

OlderOutputSide::Reads OlderOutputSide::FirstReads() {
  if (m_bStartShown && !StartMissing()) return {};
  // Port functions, channel count and missing parts are taken before the worker starts, so the
  // worker's function reads none of this object's members.
  CDOFunctions* dio = &m_Page.Port()->m_DO;
  const int channels = m_Outputs.Channels();
  const OutputAsk ask = m_bStartShown ? MissingOutputStart(m_Watchdog, m_Masks, m_Outputs) : OutputAsk{};
  return [this, dio, channels, ask](int32_t h, int address) -> std::function<void()> {
    const OutputStart start = ReadOutputStart(
        h, *dio, address, channels, [&](uint8_t* states) { return dio->GetDeviceDO(address, states, channels); }, ask);
    // start is copied because the worker's local is gone when this closure runs.
    return [this, start] { ShowStart(start); };
  };
}

bool OlderOutputSide::StartMissing() const {
  return !m_bStartShown || MissingOutputStart(m_Watchdog, m_Masks, m_Outputs).any();
}

void OlderOutputSide::ShowStart(const OutputStart& start) {
  const LogFn log = [this](const QString& text) { m_Page.Log(text); };
  QStringList failures;
  // Failures are collected instead of logged at once, because m_StartRun picks the rows to log
  // from the whole pass; log writes straight to the page.
  const LogFn fail = [&failures](const QString& text) { failures << text; };
  const QString statusFailure = QStringLiteral("取得看门狗状态失败");
  if (m_bStartShown) {
    ShowOutputStartAgain(start, m_Watchdog, m_Masks, m_Outputs, statusFailure, fail, log);
  } else {
    // Set even when some reads failed, so the next pass asks only for the missing parts.
    m_bStartShown = true;
    ShowOutputStart(start, m_Watchdog, m_Masks, m_Outputs, statusFailure, fail, log);
  }
  // A pass asked again failing alike, or a poll failing what a pass failed, is no new row.
  m_StartRun.SetBook(kiv::FailureBook::Of(&m_Page));
  for (const QString& row : m_StartRun.Pass(failures)) m_Page.Log(row);
}

// Also called by the status poll's worker.
int OlderOutputSide::ReadOutputs(uint8_t* states) {
  // Without a port the result is 0 and states stays untouched; otherwise the buffer needs room for
  // Channels() entries.
  return m_Page.Port() ? m_Page.Port()->m_DO.GetDeviceDO(m_Page.m_nAddress, states, m_Outputs.Channels()) : 0;
}

void OlderOutputSide::ToggleOutput(int ch) {
  m_Outputs.Toggle(ch, m_Watchdog.Tripped(), m_Watchdog.OverflowText(), [this](const uint8_t* states) {
    // All outputs are written even for one click; the last index is inclusive, so eight outputs
    // give 0 and 7.
    return QMR8642K_SetDeviceDO(m_Page.Handle(), m_Page.m_nAddress, states, 0, m_Outputs.Channels() - 1);
  }, [this](uint8_t* states) { return ReadOutputs(states); });
}

}  // namespace kiv::dio

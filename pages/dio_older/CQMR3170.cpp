/*
 * Polls eight inputs without blocking the window and runs the software watchdog beside them.
 * Opening greys the lamps and starts the first reads on a worker; Start sets the window timer,
 * whose ticks hand a job to m_Reader, and each result returns through OnInputsRead to the edits
 * and lamps. m_InputStates holds the block on show, and m_bInputGuard lets one polled read through
 * at a time. Device calls in the worker code use values copied on the UI thread; widgets are
 * touched only in the returned closures and the result handler.
 */
#include "pages/dio_older/CQMR3170.h"

#include "core/CQMR8642K_RS485.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/dio_older/OlderDiModes.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
namespace qmr3170 {

namespace form = kiv::form;
constexpr int kNumberWidth = 40;  // dialog units of the watchdog's number edits

// The count is in registers, the buffer in bytes: one register takes both bytes of
// kHeartbeatBytes.
int WriteHeartbeat(int32_t h, int address) {
  return QMR8642K_WriteMultiRegs(h, address, CQMR3170::kHeartbeatRegister, 1, CQMR3170::kHeartbeatBytes);
}
}  // namespace qmr3170
}  // namespace

// The watchdog shares this window's timers with the input poll, so its two ids must stay different
// from kInputTimer.
CQMR3170::CQMR3170(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Watchdog(*this, *this,
                 {.heartbeatTimer = kHeartbeatTimer, .statusTimer = kStatusTimer, .heartbeat = qmr3170::WriteHeartbeat,
                  .pollShowsEveryStatus = true, .controls = kiv::dio::kWatchdogControls}),
      m_Reader(this, kiv::WorkerMode::Armed, &CQMR3170::ReadInputs),
      m_FirstReads(this) {
  m_Reader.setFailurePause(0);  // the window timer paces the reads
  m_Reader.onResult([this](const InputReading& r) { OnInputsRead(r); });
}

CQMR3170::~CQMR3170() = default;

void CQMR3170::CreateControls(unsigned) {
  using namespace qmr3170;
  QGroupBox* outer = form::outerGroup(this, QStringLiteral("QMR-3170(8路数字量输入)"));
  auto* inputs = new QGroupBox(QStringLiteral("DI 数字量输入"), outer);
  const auto lampPictures = kiv::dio::InputLampPictures(Pictures());
  const form::Column columns[] = {
      {.heading = "通道号", .kind = form::Kind::Value, .width = 40, .ids = kLabelIds},
      {.heading = "输入状态", .kind = form::Kind::Value, .width = 40, .ids = kStateIds, .align = Qt::AlignCenter},
      {.kind = form::Kind::Picture, .ids = kLampIds, .init = lampPictures},
  };
  auto* inputsLayout = new QVBoxLayout(inputs);
  inputsLayout->addLayout(form::channelGrid(inputs, columns, kInputs, {.rowLabel = "[%1]", .rowHeight = 15}).layout());
  auto* read = kiv::makeControl<form::Toggle>(kReadButtonId, QStringLiteral("开始读取"), QStringLiteral("停止读取"), inputs);
  inputsLayout->addWidget(read, 0, Qt::AlignRight);
  inputsLayout->addStretch(1);

  auto* watchdogColumn = new QVBoxLayout;
  watchdogColumn->addWidget(m_Watchdog.CreateGroup(outer, kNumberWidth));
  watchdogColumn->addStretch(1);
  auto* columnsLayout = new QHBoxLayout(outer);
  columnsLayout->addWidget(inputs);
  columnsLayout->addLayout(watchdogColumn);
  columnsLayout->addStretch(1);
  kiv::onClicked(this, kReadButtonId, [this] { OnBnClickedRead(); });
}

bool CQMR3170::OnInitDialog() {
  if (!FindPort()) return false;
  for (int ch = 0; ch < kInputs; ++ch) {
    kiv::setItemText(this, kLabelIds[ch], QStringLiteral("DI[%1]").arg(ch));
    // An empty value shows the lamp as unknown, so no input looks switched off before it has been
    // read.
    kiv::ShowRead(this, kLampIds[ch], kiv::ReadValue<bool>());
  }
  const int32_t h = Handle();
  const int address = m_nAddress;
  CDIFunctions* di = &m_pPort->m_DI;
  m_FirstReads.start([=, this](kiv::WorkerCycle&) -> kiv::FirstReadsShow {
    const InputReading inputs =
        kiv::dio::ReadBuffer<InputReading::value_type>([&](uint8_t* s) { return di->GetDeviceDI(address, s, kInputs); });
    int32_t value = 0;
    // A failed call gives an unread value, so the 0 that value starts with cannot pass for a
    // status.
    const kiv::ReadValue<int32_t> status = kiv::FromCall(QMR8642K_GetWatchdogStatus(h, address, &value), value);
    return [=, this] {
      // Not read: the lamps stay grey and the states empty.
      if (inputs) {
        m_InputStates = inputs;
        ShowInputs();
      } else {
        Log(QStringLiteral("获取数字量失败"));
      }
      if (!status) Log(QStringLiteral("取得看门狗状态失败"));
      m_Watchdog.ShowStatus(status);  // not read: none shown
      if (m_Watchdog.Tripped()) Log(m_Watchdog.OverflowText());
      m_Watchdog.ShowDefaults();
    };
  });
  return true;
}

void CQMR3170::ShowInputs() {
  for (int ch = 0; ch < kInputs; ++ch) {
    // If the block was not read, each entry taken from it is unread too, and all eight rows lose
    // their state together.
    const kiv::ReadValue<uint8_t> state = kiv::dio::ReadEntry(m_InputStates, ch);
    kiv::ShowRead(this, kStateIds[ch], kiv::dio::InputText(state));
    kiv::ShowRead(this, kLampIds[ch], kiv::dio::LampOn(state, true));
  }
}

// Flips polling by the toggle's present state. No input is read here: the first read waits for a
// tick of kInputTimer. A read under way at Stop is still shown, since OnInputsRead does not look
// at m_bReading.
void CQMR3170::OnBnClickedRead() {
  using namespace qmr3170;
  form::Toggle* read = form::toggleItem(this, kReadButtonId);
  if (!read->isOn()) {
    m_bReading = 1;
    read->setOn(true);
    SetTimer(kInputTimer, kInputPeriodMs);
    ReadStatusAgain();
  } else {
    m_bReading = 0;
    read->setOn(false);
    KillTimer(kInputTimer);
  }
}

// A status the first reads could not read is asked again at the next Start (the page stays usable).
void CQMR3170::ReadStatusAgain() {
  // Nothing is asked without a port, once a status is held, or while an earlier request is
  // unanswered, so quick Stop and Start clicks do not pile up reads.
  if (!m_pPort || m_Watchdog.StatusRead() || m_bStatusPending) return;
  m_bStatusPending = true;
  const int32_t h = Handle();
  const int address = m_nAddress;
  m_FirstReads.start([=, this](kiv::WorkerCycle&) -> kiv::FirstReadsShow {
    int32_t value = 0;
    const kiv::ReadValue<int32_t> status = kiv::FromCall(QMR8642K_GetWatchdogStatus(h, address, &value), value);
    return [=, this] {
      // Cleared before the result is checked, so that a later Start can ask again after a failure.
      m_bStatusPending = false;
      if (!status) {
        Log(QStringLiteral("取得看门狗状态失败"));
        return;
      }
      m_Watchdog.ShowStatus(status);
      if (m_Watchdog.Tripped()) Log(m_Watchdog.OverflowText());
    };
  }, false);
}

void CQMR3170::OnTimer(unsigned id) {
  // The watchdog gets each tick first and claims those of its own timers; what is left must be the
  // input timer.
  if (m_Watchdog.OnTimer(id) || id != kInputTimer) return;
  // Ticks during a read are dropped, not queued. With a 500 ms period and a read of 1200 ms, the
  // ticks at 500 and 1000 ms do nothing and the one at 1500 ms starts the next read.
  if (!m_pPort || !m_bReading || !m_bInputGuard) return;
  m_bInputGuard = 0;  // until the read is shown
  m_Reader.request(ReadJob{&m_pPort->m_DI, m_nAddress});
}

// Worker thread.
CQMR3170::InputReading CQMR3170::ReadInputs(const ReadJob& job, kiv::WorkerCycle& cycle) {
  const InputReading r = kiv::dio::ReadBuffer<InputReading::value_type>(
      [&](uint8_t* s) { return job.di->GetDeviceDI(job.address, s, kInputs); });
  // The failure is reported and the unread value still returned, so the page can empty its rows.
  if (!r) cycle.fail(QStringLiteral("获取数字量失败"));
  return r;
}

void CQMR3170::OnInputsRead(const InputReading& r) {
  // A failed read shows the inputs not read until the next good one.
  m_InputStates = r;
  ShowInputs();
  // Opened after good and failed reads alike; otherwise one failure would end the polling while
  // the button still showed it running.
  m_bInputGuard = 1;
}

// The timers go first, so no tick can hand out new work while the workers are being stopped. The
// watchdog is switched off before the base class takes the window down.
bool CQMR3170::DestroyWindow() {
  killAllTimers();
  StopWorkers();
  m_Watchdog.SwitchOff();
  return CBaseDlgClass::DestroyWindow();
}

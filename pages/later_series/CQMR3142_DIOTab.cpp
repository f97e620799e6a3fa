/*
 * Runs the readings of both tabs through two workers that share the static Read. The UI side packs
 * the handle, address and flags into a Job, Read makes the device calls on the worker thread, and
 * OnPoll takes the resulting Poll, updates m_States and calls the derived tab's virtuals.
 * m_pSettingsWanted is shared with a running job: it is atomic, and held by shared_ptr so that the
 * job's copy stays valid by itself. AddCommonControls has to run before OnInitDialog, which adds
 * the panels to the tab control made there.
 */
#include "pages/later_series/CQMR3142_DIOTab.h"

#include "devicelib/QMR8642K_32.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace qmr3142_dio_tab {

using namespace kiv::later_series::mixed;
// The device calls take a first and a last channel, both included, so a read of all channels ends
// at kChannels - 1.
constexpr int kDIOLast = kChannels - 1;
constexpr int kDIODefaultInterval = 1000;
constexpr int kDIOIntervalW = 40;
}  // namespace qmr3142_dio_tab
}  // namespace

CQMR3142_DIOTab::CQMR3142_DIOTab(const kiv::pages::PageRow& row, int nComPort, int nAddress, const Kind& kind)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_Kind(kind),
      m_FirstPass(this, kiv::WorkerMode::Once, &CQMR3142_DIOTab::Read),
      m_Poller(this, kiv::WorkerMode::Paced, &CQMR3142_DIOTab::Read) {
  m_Poller.setPacing(kiv::Pacing::FromStart);
  m_FirstPass.onRow([this](const Poll& p) { OnPoll(p); });
  m_Poller.onRow([this](const Poll& p) { OnPoll(p); });
}

void CQMR3142_DIOTab::AddCommonControls(QVBoxLayout* column) {
  using namespace qmr3142_dio_tab;
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(kiv::form::button(m_Kind.startId, QStringLiteral("开始读取"), this));
  buttons->addWidget(kiv::form::button(m_Kind.stopId, QStringLiteral("停止读取"), this));
  buttons->addWidget(new QLabel(QStringLiteral("读取间隔(ms)"), this));
  buttons->addWidget(kiv::form::edit(IDC_INTERVAL, this, kDIOIntervalW, {}, QString::number(kDIODefaultInterval)));
  buttons->addStretch(1);
  column->addLayout(buttons);
  m_pChannelTabs = kiv::makeControl<QTabWidget>(IDC_CHANNEL_TABS, this);
  column->addWidget(m_pChannelTabs, 1);
  kiv::onClicked(this, m_Kind.startId, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, m_Kind.stopId, [this] { OnBnClickedStop(); });
}

bool CQMR3142_DIOTab::OnInitDialog() {
  using namespace qmr3142_dio_tab;
  // A derived tab has to check this result: on false there are no panels, and the buttons have not
  // been set.
  if (!FindPort()) return false;
  for (int ch = 0; ch < kChannels; ++ch) {
    CBaseDlgClass* panel = MakePanel(ch, m_pChannelTabs);
    m_pChannelTabs->addTab(panel, QString::fromUtf8(m_Kind.tabText).arg(ch));
  }
  m_pChannelTabs->setCurrentIndex(0);
  ShowRunning(false);
  return true;
}

void CQMR3142_DIOTab::ShowRunning(bool running) {
  kiv::enableItem(this, m_Kind.startId, !running);
  kiv::enableItem(this, m_Kind.stopId, running);
}

void CQMR3142_DIOTab::StartFirstPass() {
  // "开始读取" stays disabled until OnPoll receives this pass and sets the buttons again. The job's
  // first flag makes Read log its failures and, for outputs, read the power-on and safe states
  // whatever m_pSettingsWanted holds.
  ShowRunning(true);
  m_FirstPass.start({Handle(), m_nAddress, m_Kind.di, true, m_pSettingsWanted});
}

void CQMR3142_DIOTab::OnBnClickedStart() {
  // A first pass still reading runs to its end first.
  if (m_FirstPass.isRunning()) m_FirstPass.finish();
  // The rule comes from GetAcquisitions, so the edit is judged here by the same rule that the tab
  // reports. A result below 0 is raised to 0.
  m_Poller.setInterval(std::max(0, TakeInterval(IDC_INTERVAL, GetAcquisitions().front().rule, m_Poller.interval())));
  // The job holds the flag's pointer, not its value, so SetSettingsWanted also takes effect on a
  // poll already running. If the worker does not start, the buttons stay as they are.
  if (!m_Poller.start({Handle(), m_nAddress, m_Kind.di, false, m_pSettingsWanted})) return;
  ShowRunning(true);
}

kiv::Acquisitions CQMR3142_DIOTab::GetAcquisitions() {
  return {{.host = this, .edit = IDC_INTERVAL, .start = m_Kind.startId, .stop = m_Kind.stopId,
           .rule = {kiv::IntervalText::Digits}}};
}

void CQMR3142_DIOTab::OnBnClickedStop() {
  if (!m_Poller.isRunning()) return;
  m_Poller.stop();  // wakes the wait between passes at once
  ShowRunning(false);
}

// Worker thread. The DO tab's first pass, and its polls while they are wanted, also read the
// power-on and safe states.
CQMR3142_DIOTab::Poll CQMR3142_DIOTab::Read(const Job& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3142_dio_tab;
  Poll p;
  p.first = job.first;
  // The first pass only logs a failure, while a poll hands it to cycle.fail.
  const auto report = [&](const char* text) {
    if (job.first) cycle.log(QString::fromUtf8(text));
    else cycle.fail(QString::fromUtf8(text));
  };
  Bytes b{};
  const bool read = job.di ? QMR8642K_GetDeviceDI_Addr(job.handle, job.address, regs::kDIStates, b.data(), 0, kDIOLast)
                           : QMR8642K_DO_GetValue_Addr(job.handle, job.address, regs::kDOStates, b.data(), 0, kDIOLast);
  p.states = kiv::FromCall(read, b);
  if (!read) report(job.di ? "获取DI状态失败" : "获取DO状态失败");
  // Input jobs end here, as do output polls once the settings are known. A first output pass goes
  // on even when its states read failed. The stop check comes before the two further device calls,
  // so a stop does not have to wait for them.
  if (job.di || !(job.first || (job.settings && job.settings->load())) || cycle.stopping()) return p;
  p.powerOn = kiv::FromCall(QMR8642K_DO_GetValue_Addr(job.handle, job.address, regs::kDOPowerOn, b.data(), 0, kDIOLast), b);
  if (!p.powerOn) report("获取DO上电值状态失败");
  p.safe = kiv::FromCall(QMR8642K_DO_GetValue_Addr(job.handle, job.address, regs::kDOSafe, b.data(), 0, kDIOLast), b);
  if (!p.safe) report("获取DO安全值状态失败");
  return p;
}

void CQMR3142_DIOTab::OnPoll(const Poll& p) {
  // A failed read leaves the states not read again (not the last poll's).
  if (p.states || m_States) {
    // After a good read, a first failure clears the states and redraws. A second failure in a row
    // finds both sides not read and skips the redraw.
    m_States = p.states;
    OnStatesRefresh();
  }
  // One of the two may still be not read here, so the receiver has to handle each by itself.
  if (p.powerOn || p.safe) OnSettingsRead(p);
  if (!p.first) {
    ++m_nPolls;
    return;
  }
  m_bFirstPassShown = true;
  // Polling may already be running when the first pass's result arrives, and the buttons must then
  // keep showing it. A poller that is still ending counts as stopped.
  ShowRunning(m_Poller.isRunning() && !m_Poller.isStopping());
}

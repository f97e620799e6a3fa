/*
 * Builds the page for a four-counter module and moves data between its registers and the controls.
 * Once the dialog is set up, a one-shot worker reads settings, LED channel and outputs, and
 * ShowFirstReads stores and displays what came back. After Start, each timer tick hands at most
 * one count read to a second worker, whose result reaches OnCounts and frees the next tick. User
 * commands write to the module directly, and the held values change after a write is taken or, for
 * a counter's settings, after a read back. Values that could not be read stay marked as unread and
 * are asked for again on Start or when a lost module answers.
 */
#include "pages/output_counter/CQMR3765.h"


#include "core/CQMR8642K_RS485.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/output_counter/CPropertyPage3765CH.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
namespace qmr3765 {

namespace ids65 = kiv::output_counter::ids3765;
namespace oc = kiv::output_counter;
namespace form = kiv::form;

constexpr int k3765CountWidth = 60;  // dialog units
constexpr int k3765IntervalWidth = 36;
constexpr int k3765ParamPauseMs = 10;  // between the counters' first reads
// The refresh interval: not an unsigned integer, the prompt and the one before stays.
constexpr kiv::SIntervalRule kRefreshRule{kiv::IntervalText::BoxKeepsPositive, int(oc::k3765DefaultIntervalMs)};

}  // namespace qmr3765
}  // namespace

// Both workers are bound to the page here, but nothing is read yet: the first reads start in
// OnInitDialog and the count reads with the timer.
CQMR3765::CQMR3765(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_FirstReads(this),
      m_Poller(this, kiv::WorkerMode::Armed, &CQMR3765::ReadCounts) {
  m_Poller.setFailurePause(0);  // the window timer paces the reads
  m_Poller.onRow([this](const Counts& counts) { OnCounts(counts); });
}

CQMR3765::~CQMR3765() = default;

// ---- template ----

void CQMR3765::CreateControls(unsigned) {
  using namespace qmr3765;
  QGroupBox* outer = form::outerGroup(this, QStringLiteral("QMR-3765(4路定时/计数器)"), ids65::kCaption);
  auto* layout = new QHBoxLayout(outer);
  layout->addWidget(CreateSheet(outer), 0, Qt::AlignTop);
  auto* right = new QVBoxLayout;
  right->addWidget(CreateOutputs(outer));
  auto* led = new QGroupBox(QStringLiteral("LED"), outer);
  auto* ledRow = new QHBoxLayout(led);
  ledRow->addWidget(new QLabel(QStringLiteral("显示控制"), led));
  QComboBox* ledCombo = oc::CounterCombo(ids65::kLedChannel, led, {"计数器0", "计数器1", "计数器2", "计数器3"});
  ledRow->addWidget(ledCombo);
  ledRow->addStretch(1);
  right->addWidget(led);
  right->addWidget(CreateCounts(outer));
  right->addStretch(1);
  layout->addLayout(right);
  layout->addStretch(1);
  // Qt emits activated for a user's choice and not for a change made by code, so ShowRead can put
  // the combo back without causing another register write.
  connect(ledCombo, &QComboBox::activated, this, [this] { OnCbnSelchangeLedChannel(); });
  kiv::onClicked(this, ids65::kStartRead, [this] { OnBnClickedStartRead(); });
  kiv::onClicked(this, ids65::kClearCounts, [this] { OnBnClickedClearCounts(); });
  kiv::onClicked(this, ids65::kSaveFlash, [this] { OnBnClickedSaveFlash(); });
  kiv::onClicked(this, ids65::kRestart, [this] { OnBnClickedRestart(); });
}

// The channel pages on tabs in the template's frame; a page is filled when it is first shown.
QWidget* CQMR3765::CreateSheet(QWidget* parent) {
  using namespace qmr3765;
  auto* frame = kiv::makeControl<QFrame>(ids65::kSheetFrame, parent);
  auto* inFrame = new QVBoxLayout(frame);
  inFrame->setContentsMargins(0, 0, 0, 0);
  m_pSheet = new QTabWidget(frame);
  m_pSheet->setUsesScrollButtons(false);  // every tab in sight
  for (int c = 0; c < kCounters; ++c) {
    auto* page = new CPropertyPage3765CH;
    // The counter number and owner are set before the page can be filled, since filling comes
    // later, from the tab signal or ShowFirstReads.
    page->m_nCounter = c;
    page->m_pOwner = this;
    m_pPages[c] = page;
    m_pSheet->addTab(page, QStringLiteral("计数器%1").arg(c));
  }
  inFrame->addWidget(m_pSheet);
  // Connected after the tabs are added, because adding the first tab already emits currentChanged
  // and would fill page 0 before anything was read. The index is -1 when no tab is current, hence
  // the lower bound.
  connect(m_pSheet, &QTabWidget::currentChanged, this, [this](int c) {
    if (c >= 0 && c < kCounters && !kiv::IsReading(this) && !m_pPages[c]->IsInitialized()) m_pPages[c]->OnInitDialog();
  });
  return frame;
}

QWidget* CQMR3765::CreateOutputs(QWidget* parent) {
  using namespace qmr3765;
  auto* box = new QGroupBox(QStringLiteral("开关量输出"), parent);
  auto* grid = new QGridLayout(box);
  kiv::StatePictures& pictures = Pictures();
  for (int k = 0; k < kCounters; ++k) {
    auto* bar = kiv::makeControl<kiv::StatePicture>(ids65::kDo[k], box);
    bar->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDOUnknown);  // red bar on, green off
    bar->setDoubleClick(kiv::StatePicture::DoubleClick::SecondClick);
    kiv::ShowRead(bar, kiv::ReadValue<bool>());  // until read
    grid->addWidget(new QLabel(QStringLiteral("DO%1").arg(k), box), 0, k, Qt::AlignHCenter);
    grid->addWidget(bar, 1, k, Qt::AlignHCenter);
    connect(bar, &QAbstractButton::clicked, this, [this, k] { ToggleDO(k); });
  }
  return box;
}

QWidget* CQMR3765::CreateCounts(QWidget* parent) {
  using namespace qmr3765;
  auto* box = new QGroupBox(QStringLiteral("计数值"), parent);
  auto* grid = new QGridLayout(box);
  for (int c = 0; c < kCounters; ++c)
    form::labelledRow(grid, c, QStringLiteral("计数器%1").arg(c), {form::valueEdit(ids65::kCount[c], box, k3765CountWidth)});
  form::labelledRow(grid, kCounters, QStringLiteral("刷新间隔"),
                    {form::edit(ids65::kInterval, box, k3765IntervalWidth), new QLabel(QStringLiteral("mS"), box)});
  auto* buttons = new QGridLayout;
  buttons->addWidget(kiv::makeControl<form::Toggle>(ids65::kStartRead, QStringLiteral("开始读取"), QStringLiteral("停止读取"), box), 0, 0);
  buttons->addWidget(form::button(ids65::kClearCounts, QStringLiteral("清计数值"), box), 0, 1);
  buttons->addWidget(form::button(ids65::kSaveFlash, QStringLiteral("保存参数至Flash"), box), 1, 0);
  buttons->addWidget(form::button(ids65::kRestart, QStringLiteral("设备重启"), box), 1, 1);
  grid->addLayout(buttons, kCounters + 1, 0, 1, 3);
  return box;
}

// ---- start-up ----

bool CQMR3765::OnInitDialog() {
  using namespace qmr3765;
  if (!CBaseDlgClass::OnInitDialog()) return false;
  StartFirstReads(false);
  return true;
}

// True until the first pass has been shown, and afterwards while the LED channel, the outputs or
// at least one counter's settings are still unread.
bool CQMR3765::FirstReadsMissing() const {
  return !m_bFirstShown || !m_Led || !m_DoStates ||
         std::any_of(m_Params.begin(), m_Params.end(), [](const kiv::ReadValue<Param>& p) { return !p; });
}

// Decides on the calling thread what to ask, then passes it to the worker by value, so the worker
// need not look at members the page may be changing.
void CQMR3765::StartFirstReads(bool again) {
  using namespace qmr3765;
  const int32_t h = Handle();
  const int a = m_nAddress;
  CDOFunctions* dos = &m_pPort->m_DO;
  std::array<bool, kCounters> asked{};
  // With again set, only the gaps are asked: if just counter 2 is unread, asked is {false, false,
  // true, false} and the LED and output reads are skipped too.
  for (int c = 0; c < kCounters; ++c) asked[size_t(c)] = !again || !m_Params[size_t(c)];
  const bool askLed = !again || !m_Led, askOutputs = !again || !m_DoStates;
  m_FirstReads.start([this, h, a, dos, asked, askLed, askOutputs, again](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
    FirstRead r;
    r.again = again;
    for (int c = 0; c < kCounters && !cycle.stopping(); ++c) {
      if (!asked[size_t(c)]) continue;
      Param p;
      kiv::ReadValue<Param>& read = r.params[size_t(c)];
      read = kiv::FromCall(ReadChannelParams(h, a, c, p), p);
      // Each item asked adds one to reads or failures, at most six in a pass (four counters, LED,
      // outputs). ShowFirstReads judges from these totals whether the module is lost.
      ++(read ? r.reads : r.failures);
      if (!read) cycle.log(QStringLiteral("读取计数器%1参数失败").arg(c));
      cycle.pause(k3765ParamPauseMs);
    }
    if (askLed) {
      uint8_t bytes[2] = {};
      // A stopping cycle skips the call and counts the item as failed, so a worker being closed
      // does not start another bus read.
      const bool read = !cycle.stopping() && QMR8642K_ReadMultiRegs(h, a, oc::k3765LedRegister, 1, bytes) != 0;
      // The register arrives high byte first, so the channel is in the second byte; the mask keeps
      // it within the four combo rows. Bytes {0, 6} give 6 & 3 = 2, the row of counter 2.
      r.led = kiv::FromCall(read, int(bytes[1] & 3));
      if (!r.led) cycle.log(QStringLiteral("读取LED显示通道失败"));
      ++(r.led ? r.reads : r.failures);
    }
    if (askOutputs) {
      DoStates outputs{};
      const bool read = !cycle.stopping() && dos->GetDeviceDO(a, outputs.data(), kCounters) != 0;
      r.outputs = kiv::FromCall(read, outputs);
      if (!r.outputs) cycle.log(QStringLiteral("读取开关量DO失败"));
      ++(r.outputs ? r.reads : r.failures);
    }
    // The result travels by value inside the returned closure, so the widgets and held values are
    // touched when that closure runs and not during the reads.
    return [this, r] { ShowFirstReads(r); };
  });
}

// What was not read shows nothing: a counter's tab, the LED combo, the output pictures. A pass
// asking again keeps what the passes before read.
void CQMR3765::ShowFirstReads(const FirstRead& r) {
  using namespace qmr3765;
  // exchange returns the old flag, so first is true for one pass only, and from here on
  // FirstReadsMissing looks at the values themselves.
  const bool first = !std::exchange(m_bFirstShown, true);
  // A first pass with 5 reads and 1 failure marks the module lost, so the next good count asks
  // again. A repeat with 1 read and 1 failure does not, otherwise every good count could start
  // another pass for an item that keeps failing.
  if (r.reads == 0 || (r.failures > 0 && !r.again)) m_bModuleLost = true;
  for (int c = 0; c < kCounters; ++c) {
    // On a repeat, an unread entry was either not asked or failed again; skipping it keeps the
    // settings already held.
    if (!r.params[size_t(c)] && !first) continue;
    m_Params[size_t(c)] = r.params[size_t(c)];
    if (!first && m_pPages[c]->IsInitialized()) m_pPages[c]->OnInitDialog();  // shown before it was read
  }
  if (first) {
    m_pSheet->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits nothing when tab 0 is already current, which
    // would leave the page empty.
    m_pPages[0]->OnInitDialog();
  }
  m_Led = m_Led.Refreshed(r.led);
  kiv::ShowRead(this, ids65::kLedChannel, m_Led);
  if (first) {
    // Set on the first pass only, so a repeat pass does not overwrite an interval the user has
    // entered since.
    m_nRefreshInterval = oc::k3765DefaultIntervalMs;
    kiv::setItemText(this, ids65::kInterval, QString::number(m_nRefreshInterval));
  }
  // The request is cleared whether or not anything is missing. The new pass is queued so that it
  // starts after this function has returned, and it checks again that no other pass began in
  // between.
  if (std::exchange(m_bAskAgain, false) && FirstReadsMissing())  // a Start came while they ran
    QMetaObject::invokeMethod(this, [this] { if (!m_FirstReads.isRunning()) StartFirstReads(true); }, Qt::QueuedConnection);
  // Unread here also means not asked, so a repeat pass that skipped the outputs leaves the held
  // states alone.
  if (!r.outputs) return;
  m_DoStates = r.outputs;
  for (int k = 0; k < kCounters; ++k) ShowDo(k);
}

void CQMR3765::ShowDo(int output) {
  using namespace qmr3765;
  if (m_DoStates)  // a face the module gave, else the one it had
    kiv::ShowRead(kiv::itemAs<kiv::StatePicture>(this, ids65::kDo[output]),
                  m_DoStates.Map([output](const DoStates& s) { return s[size_t(output)] != 0; }));
}

// ---- the counters' settings ----

int CQMR3765::ReadChannelParams(int32_t hDevice, int address, int counter, Param& param) {
  using namespace qmr3765;
  // Packing the caller's record first gives the buffer defined contents before the first group is
  // read into it.
  oc::SCounterChannelWords words = oc::PackCounterChannel(param);
  int result = 1;
  const auto groups = oc::SCounterChannelWords::Groups(counter);
  for (size_t g = 0; g < groups.size(); ++g) {
    uint8_t* at = words.bytes.data() + oc::SCounterChannelWords::kOffsets[g];
    if (!QMR8642K_ReadMultiRegs(hDevice, address, groups[g].first, groups[g].count, at)) result = 0;  // the others still asked
  }
  // Unpacked even after a failed group, so the caller must check the return value before treating
  // the record as read.
  param = oc::UnpackCounterChannel(words);
  return result;
}

int CQMR3765::WriteChannelParams(int counter, const Param& param) {
  using namespace qmr3765;
  const oc::SCounterChannelWords words = oc::PackCounterChannel(param);
  const auto groups = oc::SCounterChannelWords::Groups(counter);
  for (size_t g = 0; g < groups.size(); ++g) {
    const uint8_t* at = words.bytes.data() + oc::SCounterChannelWords::kOffsets[g];
    // Returning here leaves the earlier groups written and the later ones not sent, a mix that
    // ApplyChannel resolves by reading the counter back.
    if (!QMR8642K_WriteMultiRegs(Handle(), m_nAddress, groups[g].first, groups[g].count, at)) return 0;
  }
  return 1;
}

void CQMR3765::ApplyChannel(int counter, const Param& param) {
  kiv::ReadValue<Param>& held = m_Params[size_t(kiv::output_counter::CounterIndex(counter))];
  if (WriteChannelParams(counter, param)) {
    held = kiv::ReadOf(param);
    Log(QStringLiteral("参数设置成功"));
    return;
  }
  Log(QStringLiteral("参数设置失败"));
  // The groups before the refusal went out: what the module holds now is read again.
  Param back;
  // The held record becomes what the module reports, or unread if that fails too, so the typed
  // values are not kept as if they had been taken.
  held = kiv::FromCall(ReadChannelParams(Handle(), m_nAddress, counter, back), back);
  if (!held) Log(QStringLiteral("读取计数器%1参数失败").arg(counter));
  m_pPages[counter]->OnInitDialog();
}

// ---- polling ----

// One button starts and stops the poll timer.
kiv::Acquisitions CQMR3765::GetAcquisitions() {
  using namespace qmr3765;
  return {{.edit = ids65::kInterval, .start = ids65::kStartRead, .stop = ids65::kStartRead, .rule = kRefreshRule,
           .timer = oc::k3765PollTimer}};
}

void CQMR3765::OnBnClickedStartRead() {
  using namespace qmr3765;
  // Taken on every press, stopping included; the previous interval is passed along as the value to
  // fall back on.
  m_nRefreshInterval = unsigned(TakeInterval(ids65::kInterval, kRefreshRule, int(m_nRefreshInterval)));
  kiv::form::Toggle* read = kiv::form::toggleItem(this, ids65::kStartRead);
  if (!read->isOn()) {
    // Start asks again for what the first reads could not read (once they are shown, if still on).
    if (m_FirstReads.isRunning() || !m_bFirstShown) m_bAskAgain = true;
    else if (FirstReadsMissing()) StartFirstReads(true);
    // Must be set before the timer runs: it starts out false, and OnTimer drops every tick while
    // it is, so no read would ever be requested.
    m_bPollReady = true;
    SetTimer(oc::k3765PollTimer, m_nRefreshInterval);
    read->setOn(true);
  } else {
    // Stops further ticks but does not cancel a read already handed over; OnCounts can still show
    // that result.
    KillTimer(oc::k3765PollTimer);
    read->setOn(false);
  }
}

void CQMR3765::OnTimer(unsigned) {
  if (!m_bPollReady) return;  // the read before is still under way
  // Cleared before the request and set again by OnCounts. With a 100 ms interval and a 250 ms
  // read, the tick at 100 starts a read, those at 200 and 300 are dropped, and the one at 400
  // starts the next.
  m_bPollReady = false;
  m_Poller.request(CountJob{Handle(), m_nAddress});
}

// Works from the job alone, being static. All four counts come from one call starting at register
// 0, with two buffer bytes per register.
CQMR3765::Counts CQMR3765::ReadCounts(const CountJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3765;
  Counts counts;
  counts.read = QMR8642K_ReadInputRegs(job.hDevice, job.address, 0, oc::k3765CountRegisters, counts.bytes.data()) != 0;
  if (!counts.read) cycle.fail(QStringLiteral("读取计数当前值失败!"));
  return counts;
}

void CQMR3765::OnCounts(const Counts& counts) {
  using namespace qmr3765;
  // The module answers again after it was lost: what the first reads could not read is asked again.
  if (!counts.read) {
    m_bModuleLost = true;
  } else if (m_bModuleLost && m_bFirstShown && !m_FirstReads.isRunning()) {
    // Cleared before the pass starts, so one recovery starts one pass; a pass that reads nothing
    // sets it again.
    m_bModuleLost = false;
    if (FirstReadsMissing()) StartFirstReads(true);
  }
  // A failed read leaves the counts not read until a read gives them again.
  for (int c = 0; c < kCounters; ++c)
    kiv::ShowRead(this, ids65::kCount[c], kiv::FromCall(counts.read, QString::number(oc::CountOf(counts.bytes, c))));
  // Set after failed reads as well, otherwise a single failure would end the polling while the
  // button still showed it as running.
  m_bPollReady = true;
}

// ---- commands ----

bool CQMR3765::WriteCommand(int reg, uint16_t value) {
  // Registers go out high byte first: 0x0102 becomes {0x01, 0x02}, the same order in which the LED
  // channel is read.
  const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
  return QMR8642K_WriteMultiRegs(Handle(), m_nAddress, reg, 1, bytes) != 0;
}

void CQMR3765::OnBnClickedClearCounts() {
  using namespace qmr3765;
  if (!WriteCommand(oc::k3765ClearCounts, oc::k3765ClearAll)) {
    Log(QStringLiteral("清计数值失败"));
    kiv::messageBox(this, QStringLiteral("清计数值失败。"), QStringLiteral("Kiv"), kiv::MB_OK);
    return;
  }
  // Cleared: no count read until the next poll gives one.
  for (int c = 0; c < kCounters; ++c) kiv::ShowRead(this, ids65::kCount[c], kiv::ReadText());
}

void CQMR3765::OnBnClickedSaveFlash() {
  using namespace qmr3765;
  if (!WriteCommand(oc::k3765SaveFlash, 1)) Log(QStringLiteral("保存设置参数至Flash失败!"));
}

void CQMR3765::OnBnClickedRestart() {
  using namespace qmr3765;
  // Only the command is sent: the held settings, LED channel and output states are not reset, and
  // a running poll timer goes on.
  if (!WriteCommand(oc::k3765Restart, 1)) Log(QStringLiteral("设备重启失败!"));
}

void CQMR3765::OnCbnSelchangeLedChannel() {
  using namespace qmr3765;
  const int counter = oc::CounterIndex(kiv::comboItem(this, ids65::kLedChannel)->currentIndex());
  // The held channel changes only once the module took the write, so a refusal still has the
  // former value to show.
  if (WriteCommand(oc::k3765LedRegister, uint16_t(counter))) {
    m_Led = kiv::ReadOf(counter);
    return;
  }
  Log(QStringLiteral("设置LED显示通道失败"));
  kiv::ShowRead(this, ids65::kLedChannel, m_Led);  // back to what the module shows
}

// The four states go out in one write: not before they were read, or the unread ones would be
// switched by the page.
void CQMR3765::ToggleDO(int output) {
  if (!m_DoStates) return;
  // Works on a copy so a refused write leaves the held states as they were. Toggling output 2 of
  // {1, 0, 0, 1} sends {1, 0, 1, 1}; any nonzero state counts as on and becomes 0.
  DoStates wanted = m_DoStates.Value();
  wanted[size_t(output)] = wanted[size_t(output)] ? 0 : 1;
  if (!QMR8642K_SetDeviceDO(Handle(), m_nAddress, wanted.data(), 0, kCounters - 1)) {
    Log(QStringLiteral("设置开关量DO失败"));
    return;
  }
  m_DoStates = kiv::ReadOf(wanted);
  ShowDo(output);
}

// ---- closing ----

bool CQMR3765::DestroyWindow() {
  // Timers go first so that no tick hands a job to a worker being stopped, and the workers stop
  // before the base class closes the window their results are shown in.
  killAllTimers();
  StopWorkers();
  return CBaseDlgClass::DestroyWindow();
}

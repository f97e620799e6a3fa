/*
 * Runs a page for two counters: it builds the controls, reads both status records and the LED
 * channel once on a worker, then shows polled counts, frequencies and alarm lamps. A timer tick
 * packs a job, the worker with the same number runs ReadPoll, and OnPoll stores the result, draws
 * it and frees the timer for its next read. TakeStatus splits a status record into the mode,
 * filter and alarm records that the tabs and ShowAlarm draw from, so it has to run before them.
 * Values that could not be read stay marked as not read and are not replaced by zeros.
 */
#include "pages/output_counter/CQMR3926.h"

#include "core/StatePictures.h"
#include "pages/base/CSaveFile.h"
#include "pages/base/ReadForm.h"
#include "pages/output_counter/CPropertyPage3926CNT0.h"
#include "pages/output_counter/CPropertyPage3926CNT1.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {
namespace qmr3926 {

namespace ids26 = kiv::output_counter::ids3926;
namespace oc = kiv::output_counter;
namespace form = kiv::form;

constexpr int k3926ValueWidth = 60;  // dialog units
constexpr int k3926EditWidth = 52;

// These labels carry an id because ShowAlarm later hides or rewords them with the alarm mode.
QLabel* Label3926(int id, const char* text, QWidget* parent) {
  return kiv::makeControl<QLabel>(id, QString::fromUtf8(text), parent);
}

}  // namespace qmr3926
}  // namespace

CQMR3926::CQMR3926(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_FirstReads(this) {
  // One worker per polled timer; OnTimer uses the timer id as the index here, so the two
  // numberings must stay equal.
  for (auto& poller : m_Pollers) {
    poller = std::make_unique<Poller>(this, kiv::WorkerMode::Armed, &CQMR3926::ReadPoll);
    poller->setFailurePause(0);  // the window timers pace the reads
    poller->onRow([this](const Poll& poll) { OnPoll(poll); });
  }
}

CQMR3926::~CQMR3926() = default;

// ---- template ----

void CQMR3926::CreateControls(unsigned) {
  using namespace qmr3926;
  QGroupBox* outer = form::outerGroup(this, QStringLiteral("QMR-3926(2路定时/计数器)"), ids26::kCaption);
  auto* layout = new QVBoxLayout(outer);
  auto* tab = kiv::makeControl<QTabWidget>(ids26::kTab, outer);
  m_pCounterPage[0] = new CPropertyPage3926CNT0(this);
  m_pCounterPage[1] = new CPropertyPage3926CNT1(this);
  // Tab n, m_pCounterPage[n] and counter n are the same number, so the pages must be added in this
  // order.
  for (int n = 0; n < kCounters; ++n) tab->addTab(m_pCounterPage[n], QStringLiteral("计数器%1").arg(n));
  layout->addWidget(tab);
  auto* counters = new QHBoxLayout;
  counters->addWidget(CreateCounterRows(outer));
  auto* led = new QGroupBox(QStringLiteral("LED"), outer);
  auto* ledRow = new QHBoxLayout(led);
  ledRow->addWidget(new QLabel(QStringLiteral("显示控制"), led));
  ledRow->addWidget(oc::CounterCombo(ids26::kLedChannel, led, {"计数器0", "计数器1"}));
  counters->addWidget(led);
  counters->addStretch(1);
  layout->addLayout(counters);
  auto* alarms = new QHBoxLayout;
  alarms->addWidget(CreateAlarmGroup(outer));
  alarms->addWidget(CreateLamps(outer));
  alarms->addStretch(1);
  layout->addLayout(alarms);
  layout->addStretch(1);
  Connect();
}

// One row per counter, counter 0 first, on the page itself.
QWidget* CQMR3926::CreateCounterRows(QWidget* parent) {
  using namespace qmr3926;
  auto* box = new QWidget(parent);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int n = 0; n < kCounters; ++n) {
    form::labelledRow(grid, n, QStringLiteral("当前值"),
                      {form::valueEdit(ids26::kValue[n], box, k3926ValueWidth),
                       kiv::makeControl<form::Toggle>(ids26::kStart[n], QStringLiteral("开始计数"), QStringLiteral("停止计数"), box),
                       form::button(ids26::kClear[n], QStringLiteral("清除"), box),
                       form::button(ids26::kSaveLog[n], QStringLiteral("保存数据"), box)});
  }
  // The template's output edit and button: hidden, without a function.
  auto* output = form::edit(ids26::kOutputValue, box, k3926EditWidth, {}, QStringLiteral("10"));
  auto* outputButton = form::button(ids26::kOutput, QStringLiteral("输出"), box);
  for (QWidget* w : {static_cast<QWidget*>(output), static_cast<QWidget*>(outputButton)}) {
    w->setEnabled(false);
    w->hide();
  }
  return box;
}

QWidget* CQMR3926::CreateAlarmGroup(QWidget* parent) {
  using namespace qmr3926;
  auto* box = new QGroupBox(QStringLiteral("报警/DO输出"), parent);
  auto* grid = new QGridLayout(box);
  form::labelledRow(grid, 0, QStringLiteral("报警方式"), {oc::CounterCombo(ids26::kAlarmMode, box, {"报警方式 0", "报警方式 1"})});
  auto* first = new QGroupBox(QStringLiteral("计数器0"), box);
  auto* g0 = new QGridLayout(first);
  // Left without items: the choices depend on the alarm mode, and ShowAlarm fills them in.
  form::labelledRow(g0, 0, QStringLiteral("报警使能"), {oc::CounterCombo(ids26::kEnable0, first, {})});
  g0->addWidget(Label3926(ids26::kValue0Label, "报警值", first), 1, 0);
  g0->addWidget(form::edit(ids26::kValue0, first, k3926EditWidth), 1, 1);
  g0->addWidget(Label3926(ids26::kUpperUpperLabel, "上上限报警值", first), 2, 0);
  g0->addWidget(form::edit(ids26::kUpperUpper, first, k3926EditWidth), 2, 1);
  grid->addWidget(first, 1, 0, 1, 2);
  auto* second = kiv::makeControl<QGroupBox>(ids26::kCounter1Group, QStringLiteral("计数器1"), box);
  auto* g1 = new QGridLayout(second);
  g1->addWidget(Label3926(ids26::kEnable1Label, "报警使能", second), 0, 0);
  g1->addWidget(oc::CounterCombo(ids26::kEnable1, second, {"禁止报警", "允许报警"}), 0, 1);
  g1->addWidget(Label3926(ids26::kValue1Label, "报警值", second), 1, 0);
  g1->addWidget(form::edit(ids26::kValue1, second, k3926EditWidth), 1, 1);
  grid->addWidget(second, 1, 2, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(form::button(ids26::kApplyAlarm, QStringLiteral("提交设置"), box));
  for (int k = 0; k < 2; ++k) {
    QPushButton* b = form::button(ids26::kDo[k], QStringLiteral("DO%1输出(开)").arg(k), box);
    b->setCheckable(true);
    buttons->addWidget(b);
  }
  grid->addLayout(buttons, 2, 0, 1, 4);
  return box;
}

QWidget* CQMR3926::CreateLamps(QWidget* parent) {
  using namespace qmr3926;
  auto* box = new QGroupBox(QStringLiteral("报警状态"), parent);
  auto* grid = new QGridLayout(box);
  kiv::StatePictures& pictures = Pictures();
  for (int k = 0; k < 2; ++k) {
    auto* lamp = kiv::makeControl<kiv::StatePicture>(ids26::kLamp[k], box);
    lamp->setPictures(pictures.m_hbmDIOn, pictures.m_hbmDIOff, pictures.m_hbmDIUnknown);  // red on, green off
    // Stands until the lamp is drawn from a read, so that it does not claim an output is off
    // before anything is known.
    lamp->setState(kiv::PictureState::Unknown);
    grid->addWidget(new QLabel(QStringLiteral("DO%1").arg(k), box), k, 0);
    grid->addWidget(lamp, k, 1);
  }
  return box;
}

void CQMR3926::Connect() {
  using namespace qmr3926;
  for (int n = 0; n < kCounters; ++n) {
    kiv::onClicked(this, ids26::kStart[n], [this, n] { OnBnClickedStartCounter(n); });
    kiv::onClicked(this, ids26::kClear[n], [this, n] { OnBnClickedClearCounter(n); });
    kiv::onClicked(this, ids26::kSaveLog[n], [this, n] { OnBnClickedSaveLog(n); });
    kiv::onClicked(this, ids26::kDo[n], [this, n] { OnBnClickedDo(n); });
  }
  connect(kiv::comboItem(this, ids26::kLedChannel), &QComboBox::activated, this, [this] { OnCbnSelchangeLedChannel(); });
  connect(kiv::comboItem(this, ids26::kAlarmMode), &QComboBox::activated, this, [this] { OnCbnSelchangeAlarmMode(); });
  kiv::onClicked(this, ids26::kApplyAlarm, [this] { OnBnClickedApplyAlarm(); });
}

// ---- start-up ----

bool CQMR3926::OnInitDialog() {
  if (!FindPort()) return false;
  const int32_t h = Handle();
  const int a = m_nAddress;
  m_FirstReads.start([this, h, a](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
    std::array<Status, kCounters> status;
    // When the page closes during the reads, the loop ends early and the remaining records stay
    // not read, as after a failed call.
    for (int n = 0; n < kCounters && !cycle.stopping(); ++n) {
      SCounterStatus record{};
      const bool read = QMR8642K_GetCounterSts(h, a, &record, n) != 0;  // one record, one read
      status[n] = kiv::FromCall(read, record);
    }
    int32_t channel = 0;
    const bool ledRead = !cycle.stopping() && QMR8642K_GetLEDCounterCH(h, a, &channel);
    const kiv::ReadValue<int> led = kiv::FromCall(ledRead, int(channel));
    return [this, status, led] { ShowFirstReads(status, led); };
  });
  return true;
}

// A status record not read is logged and shows nothing: its counter page and (counter 0's) the
// alarm controls stay empty, so no zeroed record is shown or written back.
void CQMR3926::ShowFirstReads(const std::array<Status, kCounters>& status, const kiv::ReadValue<int>& ledCounter) {
  using namespace qmr3926;
  for (int n = 0; n < kCounters; ++n) {
    TakeStatus(n, status[n]);
    if (!status[n]) Log(QStringLiteral("读取计数器%1参数失败").arg(n));
  }
  // Must be set before ShowAlarm, which picks its controls by m_AlarmMode and not by the record's
  // own mode field.
  m_AlarmMode = m_Alarm.Map([](const SCounterAlarm& alarm) { return int(alarm.nAlarmMode); });
  kiv::ShowRead(kiv::comboItem(this, ids26::kAlarmMode), m_AlarmMode);
  ShowAlarm(true);
  m_LedChannel = ledCounter;
  if (!m_LedChannel) Log(QStringLiteral("读取LED显示通道失败"));
  kiv::ShowRead(kiv::comboItem(this, ids26::kLedChannel), m_LedChannel);
  for (int n = 0; n < kCounters; ++n) {
    FillCounterPage(n);
  }
  SetTimer(oc::k3926LampTimer, oc::k3926LampMs);
}

// The record is a flat array of words, and each Map below picks the words of one settings group.
// The braces fill by position, so their order must follow the fields of the target struct. When
// the status is not read, the result is not read either, and no zeros are copied out.
void CQMR3926::TakeStatus(int n, const Status& status) {
  using namespace qmr3926;
  m_Status[n] = status;
  m_Mode[n] = m_Mode[n].Refreshed(status.Map([](const SCounterStatus& r) {
    const int32_t* s = r.v;
    return SCounterMode{s[oc::cnt::kWorkMode], s[oc::cnt::kBuildTime], s[oc::cnt::kSignalMode],
                        s[oc::cnt::kInitValue], s[oc::cnt::kMaxValue], s[oc::cnt::kGateLevel]};
  }));
  m_Filter[n] = m_Filter[n].Refreshed(status.Map([](const SCounterStatus& r) {
    const int32_t* s = r.v;
    return SCounterFilter{s[oc::cnt::kHighTrigger], s[oc::cnt::kLowTrigger], s[oc::cnt::kHighWidth],
                          s[oc::cnt::kLowWidth], s[oc::cnt::kFilterEnable]};
  }));
  // Only counter 0's record supplies the alarm settings; counter 1's must not overwrite them.
  if (n != 0) return;
  // Assigned outright, unlike the two records above, so a failed read also clears what was held,
  // and ShowAlarm then disables the DO buttons.
  m_Alarm = status.Map([](const SCounterStatus& r) {
    const int32_t* s = r.v;
    return SCounterAlarm{s[oc::cnt::kAlarmMode], s[oc::cnt::kEnable0], s[oc::cnt::kEnable1],
                         s[oc::cnt::kValue0],    s[oc::cnt::kValue1],  s[oc::cnt::kUpperUpper]};
  });
}

// Two layouts share these controls. Mode 1 gives both limits to counter 0: counter 1's group is
// hidden, the upper-upper value appears and the first label is reworded. Any other mode shows one
// enable and one value per counter.
void CQMR3926::ShowAlarm(bool value0) {
  using namespace qmr3926;
  const int mode = m_AlarmMode.ValueOr(0);  // which controls there are; none drawn as read without a record
  const bool upper = mode == 1;
  QComboBox* enable0 = kiv::comboItem(this, ids26::kEnable0);
  // Rebuilt on every call because the choices differ by mode; clearing drops the selection, which
  // the ShowRead of nEnable0 below restores.
  enable0->clear();
  for (const char* item : oc::AlarmEnableItems(mode)) enable0->addItem(QString::fromUtf8(item));
  for (int id : {ids26::kEnable1, ids26::kValue1, ids26::kCounter1Group, ids26::kValue1Label, ids26::kEnable1Label})
    kiv::showItem(this, id, !upper);
  kiv::showItem(this, ids26::kUpperUpperLabel, upper);
  kiv::showItem(this, ids26::kUpperUpper, upper);
  kiv::setItemText(this, ids26::kValue0Label, upper ? QStringLiteral("上限\n报警值") : QStringLiteral("报警值"));
  // An enable is used as a combo index, so a negative word is raised to 0: -1 selects the first
  // item instead of none.
  const auto row = [this](int32_t SCounterAlarm::*field) {
    return m_Alarm.Map([field](const SCounterAlarm& a) { return std::max(0, int(a.*field)); });
  };
  // Shown as unsigned 32-bit, like the counts: a stored -1 reads 4294967295.
  const auto number = [this](int32_t SCounterAlarm::*field) {
    return m_Alarm.Map([field](const SCounterAlarm& a) { return QString::number(uint32_t(a.*field)); });
  };
  kiv::ShowRead(enable0, row(&SCounterAlarm::nEnable0));
  kiv::ShowRead(this, ids26::kEnable1, row(&SCounterAlarm::nEnable1));
  kiv::ShowRead(this, ids26::kValue1, number(&SCounterAlarm::nValue1));
  kiv::ShowRead(this, ids26::kUpperUpper, number(&SCounterAlarm::nUpperUpper));
  if (value0 || !m_Alarm) kiv::ShowRead(this, ids26::kValue0, number(&SCounterAlarm::nValue0));
  const auto allowed = kiv::Combine(
      [](int m, const SCounterAlarm& a) { return oc::ManualDoAllowed(m, a.nEnable0, a.nEnable1); }, m_AlarmMode, m_Alarm);
  for (int k = 0; k < 2; ++k)  // no outputs by hand while the alarm is not known to leave them
    kiv::enableItem(this, ids26::kDo[k], allowed.Map([k](const std::array<bool, 2>& on) { return on[size_t(k)]; }).ValueOr(false));
}

// ---- polling ----

void CQMR3926::OnTimer(unsigned id) {
  using namespace qmr3926;
  if (id == oc::k3926LampTimer) {
    // Redraws the outputs last polled without asking the module, so this tick needs neither guard
    // nor worker.
    for (int k = 0; k < 2; ++k) DrawLamp(k, m_DoState[k].Map([](int32_t on) { return on != 0; }));
    return;
  }
  // Rejects ids past the array as well as a timer whose earlier read is still out, so slow answers
  // skip ticks instead of piling up jobs.
  if (id >= m_bPollGuard.size() || !m_bPollGuard[id]) return;
  m_bPollGuard[id] = 0;  // until the read is shown
  // The time is taken at the tick, so the log line bears the moment of the request and not that of
  // the answer.
  m_Pollers[id]->request(PollJob{id, Handle(), m_nAddress, QDateTime::currentDateTime()});
}

// Worker thread: timers 0/1 the count, 2/3 the frequency, 4 both alarm states, 5 counter 1's. A
// failed call leaves its value not read.
CQMR3926::Poll CQMR3926::ReadPoll(const PollJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3926;
  // Starts with each value not read, so the fields this timer does not poll stay that way. All
  // input comes from the job, since this static function has no page to take it from.
  Poll r{job, {}, {}, {}};
  const int32_t h = job.hDevice;
  // The remainder selects the counter: ids 0 and 2 give n 0, ids 1 and 3 give n 1.
  const int a = job.address, n = int(job.id % 2);
  auto alarm = [&](int c) {
    int32_t state = 0, output = 0;
    // One call delivers state and output together, so on failure neither zero is taken for a
    // reading.
    const bool read = QMR8642K_GetCounterAlarmSts(h, a, &state, &output, c) != 0;
    if (!read) cycle.fail(QStringLiteral("读取计数器%1报警状态失败").arg(c));
    r.alarmState[size_t(c)] = kiv::FromCall(read, state);
    r.doState[size_t(c)] = kiv::FromCall(read, output);
  };
  if (job.id < 4) {
    uint32_t value = 0;
    const bool read = job.id < 2 ? QMR8642K_GetCounterCurVal(h, a, &value, n) != 0 : QMR8642K_GetFreqCurVal(h, a, &value, n) != 0;
    if (!read)
      cycle.fail((job.id < 2 ? QStringLiteral("读取计数器%1当前值失败") : QStringLiteral("读取计数器%1频率值失败")).arg(n));
    r.value = kiv::FromCall(read, value);
  } else {
    // Timer 4 therefore makes two calls, counter 0 then counter 1, while timer 5 makes only the
    // second.
    if (job.id == oc::k3926AlarmTimer[0]) alarm(0);
    alarm(1);  // timer 4 ends with counter 1's poll
  }
  return r;
}

void CQMR3926::OnPoll(const Poll& poll) {
  using namespace qmr3926;
  const unsigned id = poll.job.id;
  const int n = int(id % 2);
  if (id < 4) {
    // Timers 0 and 1 bring a count, 2 and 3 a frequency, and both land in the same member, so the
    // edit and the log take whichever was polled last.
    m_CurrentValue[n] = poll.value;
    ShowValue(n);
    AppendLogLine(n, poll.job.time);
  } else {
    // Starts at the first counter this timer polled: for id 4 both entries are copied, for id 5
    // only entry 1, because entry 0 of that poll was never read and would wipe the held state.
    for (int c = id == oc::k3926AlarmTimer[0] ? 0 : 1; c < kCounters; ++c) {
      m_AlarmState[size_t(c)] = poll.alarmState[size_t(c)];
      m_DoState[size_t(c)] = poll.doState[size_t(c)];
      PollCounterAlarm(c);
    }
  }
  // Released last, after the result has been stored and shown; from here the next tick of this
  // timer may ask again.
  m_bPollGuard[id] = 1;
}

void CQMR3926::ShowValue(int n) {
  kiv::ShowRead(this, qmr3926::ids26::kValue[n], m_CurrentValue[n].Map([](uint32_t v) { return QString::number(v); }));
}

// A count not read writes no line.
void CQMR3926::AppendLogLine(int n, const QDateTime& time) {
  using namespace qmr3926;
  if (m_bLogging[n] && m_CurrentValue[n]) CSaveFile::AppendLine(m_strLogFile[n], oc::CounterLogLine(time, m_CurrentValue[n].Value()));
}

// The counter's alarm mode as its status record gave it; not read, no lamp is drawn from it.
void CQMR3926::PollCounterAlarm(int n) {
  using namespace qmr3926;
  const kiv::ReadValue<int> mode = m_Status[n].Map([](const SCounterStatus& s) { return int(s.v[oc::cnt::kAlarmMode]); });
  if (!mode) return;
  // Carries the not-read state along, so a failed output poll is not turned into off.
  const auto on = [this](int k) { return m_DoState[size_t(k)].Map([](int32_t d) { return d != 0; }); };
  switch (mode.Value()) {
    case 0:
      DrawLamp(n, on(n));
      break;
    case 1:  // both outputs are counter 0's
      for (int k = 0; k < 2; ++k) DrawLamp(k, on(k).Map([n](bool o) { return n == 0 && o; }));
      break;
    default:
      break;
  }
}

void CQMR3926::DrawLamp(int k, const kiv::ReadValue<bool>& on) {
  kiv::ShowRead(kiv::itemAs<kiv::StatePicture>(this, qmr3926::ids26::kLamp[k]), on);
}

// ---- closing ----

bool CQMR3926::DestroyWindow() {
  // Timers go first so that no tick can hand a job to a worker being stopped, and the workers stop
  // before the base class takes the window down.
  killAllTimers();
  StopWorkers();
  return CBaseDlgClass::DestroyWindow();
}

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

QLabel* Label3926(int id, const char* text, QWidget* parent) {
  return kiv::makeControl<QLabel>(id, QString::fromUtf8(text), parent);
}

}  // namespace qmr3926
}  // namespace

CQMR3926::CQMR3926(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_FirstReads(this) {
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
  connect(kiv::comboItem(this, ids26::kEnable0), &QComboBox::activated, this, [this] { OnCbnSelchangeAlarmEnable(0); });
  connect(kiv::comboItem(this, ids26::kEnable1), &QComboBox::activated, this, [this] { OnCbnSelchangeAlarmEnable(1); });
  kiv::onClicked(this, ids26::kApplyAlarm, [this] { OnBnClickedApplyAlarm(); });
}

// ---- start-up ----

bool CQMR3926::OnInitDialog() {
  if (!FindPort()) return false;
  const int32_t h = Handle();
  const int a = m_nAddress;
  const int32_t led = m_LedChannel.ValueOr(0);
  m_FirstReads.start([this, h, a, led](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
    std::array<SCounterStatus, kCounters> status{};
    std::array<bool, kCounters> read{};
    for (int n = 0; n < kCounters && !cycle.stopping(); ++n) read[n] = QMR8642K_GetCounterSts(h, a, &status[n], n) != 0;
    int32_t ledCounter = led;
    const bool ledRead = !cycle.stopping() && QMR8642K_GetLEDCounterCH(h, a, &ledCounter);
    return [this, status, read, ledCounter, ledRead] { ShowFirstReads(status, read, ledCounter, ledRead); };
  });
  return true;
}

// A status record not read is logged and shows nothing: its counter page and (counter 0's) the
// alarm controls stay empty, so no zeroed record is shown or written back.
void CQMR3926::ShowFirstReads(const std::array<SCounterStatus, kCounters>& status, const std::array<bool, kCounters>& read,
                              int32_t ledCounter, bool ledRead) {
  using namespace qmr3926;
  m_Status = status;
  for (int n = 0; n < kCounters; ++n) {
    TakeRecords(n);
    if (!read[n]) Log(QStringLiteral("读取计数器%1参数失败").arg(n));
  }
  const int32_t* s0 = m_Status[0].v;
  m_Alarm = {s0[oc::cnt::kAlarmMode], s0[oc::cnt::kEnable0], s0[oc::cnt::kEnable1],
             s0[oc::cnt::kValue0],    s0[oc::cnt::kValue1],  s0[oc::cnt::kUpperUpper]};
  m_AlarmMode = kiv::ReadValue<int>::FromCall(read[0], m_Alarm.nAlarmMode);
  if (read[0]) {
    kiv::ShowRead(kiv::comboItem(this, ids26::kAlarmMode), m_AlarmMode);
    ShowAlarmMode(m_Alarm.nAlarmMode, m_Status[0]);
    kiv::setComboSelection(kiv::comboItem(this, ids26::kEnable0), m_Alarm.nEnable0);
    kiv::setComboSelection(kiv::comboItem(this, ids26::kEnable1), m_Alarm.nEnable1);
    kiv::setItemText(this, ids26::kValue0, QString::number(uint32_t(m_Alarm.nValue0)));
    kiv::setItemText(this, ids26::kValue1, QString::number(uint32_t(m_Alarm.nValue1)));
    kiv::setItemText(this, ids26::kUpperUpper, QString::number(uint32_t(m_Alarm.nUpperUpper)));
    ShowDoButtons(m_Alarm.nAlarmMode, m_Alarm.nEnable0, m_Alarm.nEnable1);
  } else {
    ShowAlarmNotRead();
  }
  m_LedChannel = kiv::ReadValue<int>::FromCall(ledRead, ledCounter);
  if (!ledRead) Log(QStringLiteral("读取LED显示通道失败"));
  kiv::ShowRead(kiv::comboItem(this, ids26::kLedChannel), m_LedChannel);
  for (int n = 0; n < kCounters; ++n) {
    if (read[n])
      FillCounterPage(n);
    else
      ClearCounterPage(n);
    OnSignalModeChanged(n);
    OnWorkModeChanged(n);
  }
  SetTimer(oc::k3926LampTimer, oc::k3926LampMs);
}

// The alarm controls of a status not read: no mode, no enables, empty values, no outputs by hand.
void CQMR3926::ShowAlarmNotRead() {
  using namespace qmr3926;
  ShowAlarmMode(0, SCounterStatus{});
  for (int id : {ids26::kAlarmMode, ids26::kEnable0, ids26::kEnable1})
    kiv::setComboSelection(kiv::comboItem(this, id), -1);
  for (int id : {ids26::kValue0, ids26::kValue1, ids26::kUpperUpper}) kiv::setItemText(this, id, QString());
  for (int k = 0; k < 2; ++k) kiv::enableItem(this, ids26::kDo[k], false);
}

// The counter's mode and filter records from its status record.
void CQMR3926::TakeRecords(int n) {
  using namespace qmr3926;
  const int32_t* s = m_Status[n].v;
  m_Mode[n] = {s[oc::cnt::kWorkMode], s[oc::cnt::kBuildTime], s[oc::cnt::kSignalMode],
               s[oc::cnt::kInitValue], s[oc::cnt::kMaxValue], s[oc::cnt::kGateLevel]};
  m_Filter[n] = {s[oc::cnt::kHighTrigger], s[oc::cnt::kLowTrigger], s[oc::cnt::kHighWidth],
                 s[oc::cnt::kLowWidth], s[oc::cnt::kFilterEnable]};
}

// The alarm controls of a mode, with the enables and values of counter 0's status record.
void CQMR3926::ShowAlarmMode(int mode, const SCounterStatus& status0) {
  using namespace qmr3926;
  const bool upper = mode == 1;
  QComboBox* enable0 = kiv::comboItem(this, ids26::kEnable0);
  enable0->clear();
  for (const char* item : oc::AlarmEnableItems(mode)) enable0->addItem(QString::fromUtf8(item));
  for (int id : {ids26::kEnable1, ids26::kValue1, ids26::kCounter1Group, ids26::kValue1Label, ids26::kEnable1Label})
    kiv::showItem(this, id, !upper);
  kiv::showItem(this, ids26::kUpperUpperLabel, upper);
  kiv::showItem(this, ids26::kUpperUpper, upper);
  kiv::setComboSelection(enable0, status0.v[oc::cnt::kEnable0]);
  if (upper) {
    kiv::setItemText(this, ids26::kUpperUpper, QString::number(uint32_t(status0.v[oc::cnt::kUpperUpper])));
    kiv::setItemText(this, ids26::kValue0Label, QStringLiteral("上限\n报警值"));
  } else {
    kiv::setComboSelection(kiv::comboItem(this, ids26::kEnable1), std::max(0, status0.v[oc::cnt::kEnable1]));
    kiv::setItemText(this, ids26::kValue1, QString::number(uint32_t(status0.v[oc::cnt::kValue1])));
    kiv::setItemText(this, ids26::kValue0Label, QStringLiteral("报警值"));
  }
}

void CQMR3926::ShowDoButtons(int mode, int enable0, int enable1) {
  using namespace qmr3926;
  const std::array<bool, 2> allowed = oc::ManualDoAllowed(mode, enable0, enable1);
  for (int k = 0; k < 2; ++k) kiv::enableItem(this, ids26::kDo[k], allowed[k]);
}

// ---- polling ----

void CQMR3926::OnTimer(unsigned id) {
  using namespace qmr3926;
  if (id == oc::k3926LampTimer) {
    for (int k = 0; k < 2; ++k) DrawLamp(k, m_nDoState[k] != 0);
    return;
  }
  if (id >= m_bPollGuard.size() || !m_bPollGuard[id]) return;
  m_bPollGuard[id] = 0;  // until the read is shown
  const int n = int(id % 2);
  m_Pollers[id]->request(PollJob{id, Handle(), m_nAddress, m_nCurrentValue[n], m_nDoState,
                                 {m_Status[0].v[oc::cnt::kEnable0], m_Status[1].v[oc::cnt::kEnable1]},
                                 QDateTime::currentDateTime()});
}

// Worker thread: timers 0/1 the count, 2/3 the frequency, 4 both alarm states, 5 counter 1's. A
// failed call leaves its buffer as it was, as the page shows it.
CQMR3926::Poll CQMR3926::ReadPoll(const PollJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3926;
  Poll r{job, job.value, job.doState, job.alarmState};
  const int32_t h = job.hDevice;
  const int a = job.address, n = int(job.id % 2);
  auto alarm = [&](int c) {
    if (!QMR8642K_GetCounterAlarmSts(h, a, &r.alarmState[c], &r.doState[c], c))
      cycle.fail(QStringLiteral("读取计数器%1报警状态失败").arg(c));
  };
  if (job.id < 2) {
    if (!QMR8642K_GetCounterCurVal(h, a, &r.value, n)) cycle.fail(QStringLiteral("读取计数器%1当前值失败").arg(n));
  } else if (job.id < 4) {
    if (!QMR8642K_GetFreqCurVal(h, a, &r.value, n)) cycle.fail(QStringLiteral("读取计数器%1频率值失败").arg(n));
  } else {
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
    m_nCurrentValue[n] = poll.value;
    ShowValue(n, poll.value);
    AppendLogLine(n, poll.job.time, poll.value);
  } else {
    for (int c = id == oc::k3926AlarmTimer[0] ? 0 : 1; c < kCounters; ++c) {
      m_Status[c].v[oc::cnt::kEnable0 + c] = poll.alarmState[c];
      m_nDoState[c] = poll.doState[c];
      PollCounterAlarm(c);
    }
  }
  m_bPollGuard[id] = 1;
}

void CQMR3926::ShowValue(int n, uint32_t value) { kiv::setItemText(this, qmr3926::ids26::kValue[n], QString::number(value)); }

void CQMR3926::AppendLogLine(int n, const QDateTime& time, uint32_t value) {
  using namespace qmr3926;
  if (m_bLogging[n]) CSaveFile::AppendLine(m_strLogFile[n], oc::CounterLogLine(time, value));
}

void CQMR3926::PollCounterAlarm(int n) {
  using namespace qmr3926;
  switch (m_Status[n].v[oc::cnt::kAlarmMode]) {
    case 0:
      DrawLamp(n, m_nDoState[n] != 0);
      break;
    case 1:  // both outputs are counter 0's
      for (int k = 0; k < 2; ++k) DrawLamp(k, n == 0 && m_nDoState[k] != 0);
      break;
    default:
      break;
  }
}

void CQMR3926::DrawLamp(int k, bool on) { kiv::itemAs<kiv::StatePicture>(this, qmr3926::ids26::kLamp[k])->setOn(on); }

// ---- closing ----

bool CQMR3926::DestroyWindow() {
  killAllTimers();
  StopWorkers();
  return CBaseDlgClass::DestroyWindow();
}

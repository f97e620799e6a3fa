#include "pages/dio_older/COlderTimerDIPage.h"

#include "core/CQMR8642K_RS485.h"
#include "core/PageRows.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "pages/dio_older/CounterStart.h"
#include "pages/dio_older/InputModeChange.h"
#include "pages/dio_older/OlderDiModes.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <algorithm>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {
namespace older_timer_di_page {

using namespace kiv::dio;
namespace form = kiv::form;

const char* const kStartCount = "开始计数";
const char* const kStopCount = "停止计数";
constexpr int kRowHeight = 15;  // dialog units of a channel row

int KindOf(int code) { return IsCounterMode(code) ? kKindCounters : IsLatchMode(code) ? kKindLatches : kKindInputs; }
bool Has(const InputIds& ids) { return ids[0] != 0; }
std::span<const int> Ids(const InputIds& ids, int n) { return std::span(ids).first(size_t(n)); }

}  // namespace older_timer_di_page
}  // namespace

COlderTimerDIPage::COlderTimerDIPage(const kiv::dio::STimerDIModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_DiModel(model),
      m_nInputs(std::clamp(row.channels.di, 0, kiv::dio::kMaxTimerInputs)),
      m_FirstReads(this) {
  for (auto& reader : m_Readers) {
    reader = std::make_unique<Reader>(this, kiv::WorkerMode::Armed, &COlderTimerDIPage::ReadKind);
    reader->setFailurePause(0);  // the window timer paces the reads
    reader->onResult([this](const KindReading& r) { OnKindRead(r); });
  }
}

COlderTimerDIPage::~COlderTimerDIPage() = default;

// ---- template ----

void COlderTimerDIPage::CreateControls(unsigned) {
  using namespace older_timer_di_page;
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_DiModel.caption), m_DiModel.captionId);
  auto* layout = new QVBoxLayout(outer);
  layout->addLayout(CreateInputControls(outer));
  layout->addStretch(1);
}

QLayout* COlderTimerDIPage::CreateInputControls(QWidget* outer) {
  using namespace older_timer_di_page;
  const STimerDIModel& m = m_DiModel;
  const int n = m_nInputs;
  auto* channels = new QGroupBox(QStringLiteral("DI 数字量输入"), outer);
  const auto lampPictures = InputLampPictures(Pictures());
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  std::vector<form::Column> columns;
  if (Has(m.labelIds)) columns.push_back({.heading = "通道号", .kind = form::Kind::Value, .width = 40, .ids = Ids(m.labelIds, n)});
  columns.push_back({.heading = "输入模式", .kind = form::Kind::Combo, .width = 70, .ids = Ids(m.modeComboIds, n), .init = FillModeCombo});
  if (Has(m.descriptionIds))
    columns.push_back({.heading = "描述", .kind = form::Kind::Value, .width = 64, .ids = Ids(m.descriptionIds, n)});
  columns.push_back({.heading = "计数值/状态", .kind = form::Kind::Edit, .width = 64, .ids = Ids(m.valueIds, n), .align = right});
  columns.push_back({.kind = form::Kind::Picture, .ids = Ids(m.lampIds, n), .init = lampPictures});
  columns.push_back({.kind = form::Kind::Toggle, .ids = Ids(m.startIds, n), .text = kStartCount, .onText = kStopCount});
  columns.push_back({.kind = form::Kind::Button, .ids = Ids(m.clearIds, n), .text = m.clearText});
  auto* blocks = new QHBoxLayout(channels);
  const char* rowLabel = Has(m.labelIds) ? "[%1]" : "%1";
  for (int first = 0; first < n; first += m.rowsPerColumn) {
    const form::GridOptions rows{.first = first, .rowLabel = rowLabel, .rowHeight = kRowHeight};
    form::Grid grid = form::channelGrid(channels, columns, std::min(m.rowsPerColumn, n - first), rows);
    grid.layout()->setRowStretch(grid.gridRow(std::min(m.rowsPerColumn, n - first)), 1);
    blocks->addLayout(grid.layout());
  }

  auto* inputs = new QVBoxLayout;
  auto* row = new QHBoxLayout;
  inputs->addLayout(row);
  row->addWidget(channels);
  // The initial values with the read button under them, beside the inputs; without initial values
  // the button stands under the inputs.
  auto* side = new QVBoxLayout;
  row->addLayout(side);
  row->addStretch(1);
  if (Has(m.initValueIds)) {
    auto* initials = new QGroupBox(QStringLiteral("设置计数初值"), outer);
    const form::Column initColumns[] = {
        {.heading = "初值", .kind = form::Kind::Edit, .width = 60, .ids = Ids(m.initValueIds, n), .align = right,
         .headingId = ids::kInitHeading},
        {.kind = form::Kind::Button, .ids = Ids(m.setInitIds, n), .text = "设置"},
    };
    form::Grid init = form::channelGrid(initials, initColumns, n, {.rowHeight = kRowHeight});
    init.layout()->setRowStretch(n + 1, 1);
    initials->setLayout(init.layout());
    side->addWidget(initials, 1);
    for (int ch = 0; ch < n; ++ch) kiv::onClicked(this, m.setInitIds[ch], [this, ch] { OnBnClickedSetInitValue(ch); });
  }
  auto* read = kiv::makeControl<form::Toggle>(ids::kReadInputs, QStringLiteral("开始读取"), QStringLiteral("停止读取"), outer);
  read->setMinimumWidth(kiv::dluX(font(), 60));
  if (Has(m.initValueIds)) side->addWidget(read, 0, Qt::AlignRight);
  else inputs->addWidget(read, 0, Qt::AlignLeft);

  for (int ch = 0; ch < n; ++ch) {
    connect(kiv::comboItem(this, m.modeComboIds[ch]), &QComboBox::activated, this, [this, ch] { OnCbnSelchangeInputMode(ch); });
    kiv::onClicked(this, m.startIds[ch], [this, ch] { OnBnClickedStartCount(ch); });
    kiv::onClicked(this, m.clearIds[ch], [this, ch] { OnBnClickedClear(ch); });
  }
  kiv::onClicked(this, ids::kReadInputs, [this] { OnBnClickedRead(); });
  return inputs;
}

// ---- initialisation ----

bool COlderTimerDIPage::OnInitDialog() {
  // The page base's tooltip set-up is not used on these pages.
  if (!FindPort()) return false;
  StartPass();
  return true;
}

bool COlderTimerDIPage::StartMissing() const {
  return MoreReadsMissing() ||
         std::any_of(m_bChannelStarted.begin(), m_bChannelStarted.begin() + m_nInputs, [](bool started) { return !started; });
}

void COlderTimerDIPage::StartPass() {
  const bool first = !m_bStartAsked;  // a later pass leaves the page usable: Stop stays at hand
  m_bStartAsked = true;
  m_bPassPending = true;
  StartJob job{Handle(), m_nAddress, m_nInputs, m_DiModel.modeReadSpan};
  for (int ch = 0; ch < m_nInputs; ++ch) job.ask[ch] = !m_bChannelStarted[ch];
  job.first = first;
  MoreReads more = MoreFirstReads();
  m_FirstReads.start([this, job, more](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
    const ChannelStarts starts = ReadChannelStarts(job);
    std::function<void()> showMore = more && !cycle.stopping() ? more(job.hDevice, job.address) : nullptr;
    return [this, job, starts, showMore] {
      m_bPassPending = false;
      ShowChannelStarts(job, starts);
      if (showMore) showMore();
      if (std::exchange(m_bPassAgain, false))  // after this pass has ended
        QMetaObject::invokeMethod(this, [this] { AskStartAgain(); }, Qt::QueuedConnection);
    };
  }, first);
}

void COlderTimerDIPage::AskStartAgain() {
  if (!m_bReading || !m_pPort || !StartMissing()) return;
  if (m_bPassPending) m_bPassAgain = true;
  else StartPass();
}

void COlderTimerDIPage::ShowChannelStarts(const StartJob& job, const ChannelStarts& starts) {
  using namespace older_timer_di_page;
  bool modeFailed = false, countFailed = false, latchFailed = false, asked = false, answered = false;
  for (int ch = 0; ch < m_nInputs; ++ch) {
    if (!job.ask[ch]) continue;
    asked = true;
    const kiv::ReadValue<ModeEdge>& mode = starts.modes[ch];
    answered = answered || mode;
    GreyLamp(ch);
    latchFailed = latchFailed || starts.latchRefused[ch];
    if (Has(m_DiModel.labelIds)) kiv::setItemText(this, m_DiModel.labelIds[ch], QStringLiteral("DI[%1]").arg(ch));
    if (!mode) {  // no mode shown, no timer for the channel, no command of its row
      modeFailed = true;
      if (!job.first && m_ModeCode[ch]) continue;  // a mode read before stays (its count is asked again)
      m_ModeCode[ch] = {};
      ApplyModeControls(-1, ch);
      continue;
    }
    const bool counter = mode.Value().mode == kLibModeCounter;
    countFailed = countFailed || (counter && !starts.counts[ch]);
    m_bChannelStarted[ch] = (!counter || starts.counts[ch]) && !starts.latchRefused[ch];
    InitChannel(ch, mode.Value().mode, mode.Value().edge, starts.counts[ch]);
  }
  if (modeFailed) Log(QStringLiteral("获取输入模式失败"));
  if (countFailed) Log(QStringLiteral("获取计数值失败"));
  if (latchFailed) Log(QStringLiteral("启动锁存失败") + QString::fromUtf8(m_DiModel.modeChange.modeFailureMark));
  if (asked) m_bReadAnswered = answered;  // none answered: a silence, asked again at the next answered read
}

// Worker thread: the asked channels' modes, each counter's count, and each latch started; a
// channel whose mode was not read is left alone.
COlderTimerDIPage::ChannelStarts COlderTimerDIPage::ReadChannelStarts(const StartJob& job) {
  using namespace older_timer_di_page;
  ChannelStarts s;
  for (int first = 0; first < job.inputs; first += job.modeReadSpan) {
    const int last = std::min(job.inputs, first + job.modeReadSpan) - 1;
    if (std::none_of(job.ask.begin() + first, job.ask.begin() + last + 1, [](bool ask) { return ask; })) continue;
    std::array<int32_t, kMaxTimerInputs> modes{}, edges{};
    const int32_t read = QMR8642K_GetModeDI(job.hDevice, job.address, &modes[first], &edges[first], first, last);
    for (int ch = first; ch <= last; ++ch) s.modes[ch] = kiv::FromCall(read, ModeEdge{modes[ch], edges[ch]});
  }
  for (int ch = 0; ch < job.inputs; ++ch) {
    if (!job.ask[ch] || !s.modes[ch]) continue;
    const ModeEdge m = s.modes[ch].Value();
    if (m.mode == kLibModeCounter) {
      uint32_t count = 0;
      const int32_t read = QMR8642K_GetCNTDI(job.hDevice, job.address, &count, ch, ch);
      s.counts[ch] = kiv::FromCall(read, int32_t(count));
    } else if (m.mode == kLibModeLatch && DiModeCodeOf(m.mode, m.edge) >= 0) {
      s.latchRefused[ch] = !QMR8642K_StartLatch(job.hDevice, job.address, ch);
    }
  }
  return s;
}

void COlderTimerDIPage::InitChannel(int ch, int32_t mode, int32_t edge, const kiv::ReadValue<int32_t>& count) {
  using namespace older_timer_di_page;
  if (mode != kLibModeInput && mode != kLibModeCounter && mode != kLibModeLatch) {
    m_ModeCode[ch] = {};
    ApplyModeControls(-1, ch);
    if (m_DiModel.badModeLogged)
      Log(QStringLiteral("获得错误的输入模式"));
    else
      kiv::appMessageBox(this, QStringLiteral("获得错误的输入模式"), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
    return;
  }
  const int code = DiModeCodeOf(mode, edge);
  m_ModeCode[ch] = ModeRow(code);  // an edge without a row: none, the combo stays unselected
  ApplyModeControls(code, ch);  // a code without a row: no command of the row
  if (code >= 0) {
    kiv::ShowRead(this, m_DiModel.modeComboIds[ch], ModeRow(code));
    SetDescription(ch, code);
  }
  if (mode == kLibModeCounter) {
    if (count) m_StoredCount[ch] = count;  // a count not read is not kept: the channel has no stored count
    kiv::ShowRead(this, m_DiModel.valueIds[ch], CountText(count));
    SetTimer(TimerOfKind(kKindCounters), m_DiModel.initPeriodMs[kKindCounters]);
  } else if (mode == kLibModeLatch) {
    SetTimer(TimerOfKind(kKindLatches), m_DiModel.initPeriodMs[kKindLatches]);
  } else {
    SetTimer(TimerOfKind(kKindInputs), m_DiModel.initPeriodMs[kKindInputs]);
  }
}

void COlderTimerDIPage::SetDescription(int ch, int code) {
  using namespace older_timer_di_page;
  if (Has(m_DiModel.descriptionIds)) kiv::setItemText(this, m_DiModel.descriptionIds[ch], DiModeText(code));
}

void COlderTimerDIPage::GreyLamp(int ch) { kiv::ShowRead(this, m_DiModel.lampIds[ch], kiv::ReadValue<bool>()); }

// ---- per-channel commands ----

void COlderTimerDIPage::ApplyModeControls(int code, int ch) {
  using namespace older_timer_di_page;
  const STimerDIModel& m = m_DiModel;
  auto* value = kiv::itemAs<QLineEdit>(this, m.valueIds[ch]);
  const bool initColumn = Has(m.initValueIds);
  auto enable = [&](bool start, bool clear, bool init) {
    kiv::enableItem(this, m.startIds[ch], start);
    kiv::enableItem(this, m.clearIds[ch], clear);
    if (!initColumn) return;
    kiv::enableItem(this, m.setInitIds[ch], init);
    kiv::enableItem(this, m.initValueIds[ch], init);
    if (!init) kiv::ShowRead(this, m.initValueIds[ch], kiv::ReadText());  // no initial value of this mode
  };
  if (!IsCounterMode(code)) {
    value->setReadOnly(true);
    kiv::ShowRead(this, m.valueIds[ch], kiv::ReadText());  // the new mode's value not read yet
    enable(false, IsLatchMode(code), false);
    return;
  }
  enable(true, true, true);
  if (initColumn) ShowInitValue(ch);
  if (!form::toggleItem(this, m.startIds[ch])->isOn()) {
    value->setReadOnly(false);
  } else {
    value->setReadOnly(true);
    kiv::ShowRead(this, m.valueIds[ch], kiv::ReadText());  // the new mode's value not read yet
  }
}

void COlderTimerDIPage::ShowInitValue(int ch, bool refused) {
  using namespace older_timer_di_page;
  const auto values = ReadBuffer<std::array<int32_t, kMaxTimerInputs>>(
      [&](int32_t* v) { return QMR8642K_GetCNTDI_InitValue(Handle(), m_nAddress, v, 0, m_nInputs - 1); });
  m_InitReads.SetBook(kiv::FailureBook::Of(this));  // shared with the page's readers
  for (const QString& row : m_InitReads.Pass(values ? QStringList() : QStringList{QStringLiteral("获取计数初值失败")})) Log(row);
  if (values || refused)
    kiv::ShowRead(this, m_DiModel.initValueIds[ch], CountText(values.Map([ch](const auto& v) { return v[size_t(ch)]; })));
}

void COlderTimerDIPage::OnCbnSelchangeInputMode(int ch) {
  using namespace older_timer_di_page;
  const STimerDIModel& m = m_DiModel;
  ChangeInputMode({this, ch, m.modeComboIds[ch], m.startIds[ch], m.valueIds[ch], m.descriptionIds[ch], m.lampIds[ch],
                   m_ModeCode[ch], m_StoredCount[ch]},
                  m.modeChange, *this);
}

void COlderTimerDIPage::SwitchTimers(int code) {
  using namespace older_timer_di_page;
  std::array<int, kInputKinds> used{};
  for (int ch = 0; ch < m_nInputs; ++ch)
    if (m_ModeCode[ch]) ++used[KindOf(m_ModeCode[ch].Value())];
  const int kind = KindOf(code);
  for (int other = 0; other < kInputKinds; ++other)
    if (other != kind && used[other] == 0) KillTimer(TimerOfKind(other));
  SetTimer(TimerOfKind(kind), m_DiModel.changePeriodMs[kind]);
}

void COlderTimerDIPage::OnBnClickedStartCount(int ch) {
  using namespace older_timer_di_page;
  ToggleCount({this, ch, m_DiModel.startIds[ch], m_DiModel.valueIds[ch], m_StoredCount[ch], m_bCountingStarted[ch]},
              {.takesInitial = m_DiModel.startWritesInitial});
}

void COlderTimerDIPage::OnBnClickedClear(int ch) {
  using namespace older_timer_di_page;
  const kiv::ReadValue<int32_t>& code = m_ModeCode[ch];
  if (ModeIs(code, IsCounterMode)) {
    if (QMR8642K_ClearCNTVal(Handle(), m_nAddress, ch))
      kiv::ShowRead(this, m_DiModel.valueIds[ch], kiv::ReadText());  // not read until the next read
    else
      Log(QStringLiteral("清除计数值失败"));
  } else if (ModeIs(code, IsLatchMode)) {
    if (QMR8642K_ClearLatchStatus(Handle(), m_nAddress, ch))
      kiv::ShowRead(this, m_DiModel.valueIds[ch], kiv::ReadText());  // not read until the next read
    else
      Log(QStringLiteral("清除锁存失败"));
  }
}

void COlderTimerDIPage::OnBnClickedSetInitValue(int ch) {
  using namespace older_timer_di_page;
  const STimerDIModel& m = m_DiModel;
  const std::optional<int32_t> typed = kiv::TypedInteger(kiv::itemText(this, m.initValueIds[ch]));
  if (m.refuseNegativeInitial && typed && *typed < 0) {
    kiv::appMessageBox(this, QStringLiteral("计数值不能为负数"), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
    kiv::ShowRead(this, m.initValueIds[ch], CountText(m_StoredCount[ch]));
    return;
  }
  const std::optional<int32_t> value = kiv::dio::TypedInitialCount(this, m.initValueIds[ch]);
  if (!value) return;
  // Stored once the module took it: a refused value is a log row, the last accepted one stays and
  // the edit shows the module's initial value again.
  if (!QMR8642K_SetCNTDI(Handle(), m_nAddress, *value, ch)) {
    Log(QStringLiteral("设置计数初始值失败"));
    ShowInitValue(ch, true);
    return;
  }
  m_StoredCount[ch] = kiv::ReadOf(*value);
  if (!QMR8642K_ClearCNTVal(Handle(), m_nAddress, ch)) {
    Log(QStringLiteral("设置计数初始值失败"));
    return;
  }
  if (!m.initReadBack) return;
  std::array<int32_t, kMaxTimerInputs> values{};
  if (QMR8642K_GetCNTDI_InitValue(Handle(), m_nAddress, values.data(), 0, m_nInputs - 1))
    kiv::setItemText(this, m.valueIds[ch], QString::number(uint32_t(values[ch])));
  else
    Log(QStringLiteral("获取计数初值失败"));
}

void COlderTimerDIPage::OnBnClickedRead() {
  using namespace older_timer_di_page;
  form::Toggle* read = form::toggleItem(this, ids::kReadInputs);
  m_bReading = read->isOn() ? 0 : 1;  // the timers keep running; their ticks read only while this is set
  read->setOn(m_bReading != 0);
  // A start pass that left something not read is asked again; its channels' timers start with it.
  AskStartAgain();
}

// ---- timer reads ----

void COlderTimerDIPage::OnTimer(unsigned id) {
  using namespace older_timer_di_page;
  const int kind = int(id) - 1;
  if (kind < 0 || kind >= kInputKinds) {
    OnOtherTimer(id);
    return;
  }
  if (!m_pPort || !m_bReading || !m_bGuard[kind]) return;
  m_bGuard[kind] = 0;  // until the read is shown
  m_Readers[kind]->request(ReadJob{kind, Handle(), &m_pPort->m_DI, m_nAddress, m_nInputs});
}

// Worker thread: one kind's read; the two latch reads 1 ms apart, each failure with its own row.
COlderTimerDIPage::KindReading COlderTimerDIPage::ReadKind(const ReadJob& job, kiv::WorkerCycle& cycle) {
  using namespace older_timer_di_page;
  KindReading r;
  r.kind = job.kind;
  const int a = job.address, n = job.inputs;
  switch (job.kind) {
    case kKindInputs:
      r.first = ReadBuffer<InputBytes>([&](uint8_t* b) { return job.di->GetDeviceDI(a, b, n); });
      if (!r.first) cycle.fail(QStringLiteral("获取数字量失败"));
      break;
    case kKindLatches:
      r.first = ReadBuffer<InputBytes>([&](uint8_t* b) { return job.di->GetLatchStatus(a, kEdgeFalling, b, n); });
      if (!r.first) cycle.fail(QStringLiteral("获取下降沿锁存状态失败"));
      if (!cycle.pause(1)) break;
      r.second = ReadBuffer<InputBytes>([&](uint8_t* b) { return job.di->GetLatchStatus(a, kEdgeRising, b, n); });
      if (!r.second) cycle.fail(QStringLiteral("获取上升沿锁存状态失败"));
      break;
    default: {
      r.counters = ReadBuffer<std::array<uint32_t, kMaxTimerInputs>>(
          [&](uint32_t* c) { return QMR8642K_GetCNTDI(job.hDevice, a, c, 0, n - 1); });
      if (!r.counters) cycle.fail(QStringLiteral("获取计数值失败"));  // its own text: not the inputs' read
    }
  }
  return r;
}

void COlderTimerDIPage::OnKindRead(const KindReading& r) {
  using namespace older_timer_di_page;
  // A failed read leaves its kind not read: the fields it feeds show nothing until the next good read.
  switch (r.kind) {
    case kKindInputs:
      m_InputStates = r.first;
      ShowInputStates();
      break;
    case kKindLatches:
      m_FallingLatch = r.first;
      m_RisingLatch = r.second;
      ShowLatchStates();
      break;
    default:
      m_CounterValues = r.counters;
      ShowCounterValues();
  }
  m_bGuard[r.kind] = 1;
  // A module that answers again after reads (or a start pass) without a reply is asked for what the
  // start pass left not read; a refusal among answered reads waits for the next Start.
  const bool answered = r.first || r.second || r.counters;
  if (answered && !m_bReadAnswered) AskStartAgain();
  m_bReadAnswered = answered;
}

void COlderTimerDIPage::ShowInputStates() {
  using namespace older_timer_di_page;
  for (int ch = 0; ch < m_nInputs; ++ch) {
    if (!ModeIs(m_ModeCode[ch], kModeInput)) continue;
    const kiv::ReadValue<uint8_t> state = ReadEntry(m_InputStates, ch);
    kiv::ShowRead(this, m_DiModel.valueIds[ch], InputText(state));
    kiv::ShowRead(this, m_DiModel.lampIds[ch], LampOn(state, m_DiModel.lampOnExactlyOne));
  }
}

void COlderTimerDIPage::ShowLatchStates() {
  using namespace older_timer_di_page;
  for (int ch = 0; ch < m_nInputs; ++ch) {
    if (ModeIs(m_ModeCode[ch], kModeLatchRising))
      kiv::ShowRead(this, m_DiModel.valueIds[ch], LatchText(ReadEntry(m_RisingLatch, ch), kModeLatchRising));
    else if (ModeIs(m_ModeCode[ch], kModeLatchFalling))
      kiv::ShowRead(this, m_DiModel.valueIds[ch],
                    LatchText(ReadEntry(m_FallingLatch, ch), kModeLatchFalling));
  }
}

void COlderTimerDIPage::ShowCounterValues() {
  using namespace older_timer_di_page;
  for (int ch = 0; ch < m_nInputs; ++ch)
    if (ModeIs(m_ModeCode[ch], IsCounterMode) && m_bCountingStarted[ch])
      kiv::ShowRead(this, m_DiModel.valueIds[ch],
                    m_CounterValues.Map([ch](const auto& counts) { return QString::number(counts[size_t(ch)]); }));
}

// ---- closing ----

bool COlderTimerDIPage::DestroyWindow() {
  killAllTimers();
  StopWorkers();
  return CBaseDlgClass::DestroyWindow();
}

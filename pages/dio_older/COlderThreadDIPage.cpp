/*
 * Runs a page of digital inputs in two stages. A one-shot worker pass reads each channel's mode
 * with its count or latch start, and its handler fills the controls; a paced reader then repeats
 * the input, counter and latch reads while reading is switched on. Both workers take a job struct
 * and return a record of values that may be unread, and the page's buffers and fields change only
 * when the handlers receive that record. Channels whose start failed stay marked and are asked
 * again when reading starts or when the module answers after silence.
 */
#include "pages/dio_older/COlderThreadDIPage.h"

#include "core/CQMR8642K_RS485.h"
#include "core/PageRows.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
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

#include <span>
#include <utility>

namespace {
namespace older_thread_di_page {

using namespace kiv::dio;
namespace form = kiv::form;

const char* const kStartCount = "开始计数";
const char* const kStopCount = "停止计数";
constexpr int kRowHeight = 15;  // dialog units of a channel row

QLineEdit* Edit(QWidget* page, int id) { return kiv::itemAs<QLineEdit>(page, id); }

}  // namespace older_thread_di_page
}  // namespace

// The channel count is clamped to kMaxInputs because the buffers used for the reads have that
// fixed size; a row asking for more shows only the first kMaxInputs.
COlderThreadDIPage::COlderThreadDIPage(const kiv::dio::SThreadDIModel& model, const kiv::pages::PageRow& row, int nComPort,
                                       int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_DiModel(model),
      m_nInputs(std::clamp(row.channels.di, 0, kMaxInputs)),
      m_Reader(this, kiv::WorkerMode::Paced, &COlderThreadDIPage::ReadCycle),
      m_FirstPass(this, kiv::WorkerMode::Once, &COlderThreadDIPage::ReadFirstPass) {
  m_Timing = {.latchGapMs = model.latchGapMs, .cyclePauseMs = model.cyclePauseMs};
  m_Reader.setPacing(kiv::Pacing::AfterEnd);  // the pause follows each display update
  m_Reader.onResult([this](const DiReading& r) { OnPageRefresh(r); });
  m_FirstPass.onRow([this](const FirstPass& pass) { OnFirstPassRead(pass); });
}

COlderThreadDIPage::~COlderThreadDIPage() = default;

void COlderThreadDIPage::CreateControls(unsigned) {
  using namespace older_thread_di_page;
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_DiModel.caption), m_DiModel.captionId);
  auto* layout = new QVBoxLayout(outer);
  layout->addLayout(CreateInputControls(outer));
  AddBelowInputs(outer, layout);
  layout->addStretch(1);
}

QLayout* COlderThreadDIPage::CreateInputControls(QWidget* outer) {
  using namespace older_thread_di_page;
  const int n = m_nInputs;
  // The model's id arrays have room for the largest page, so the columns get just the first n
  // entries.
  auto ids = [n](const InputIds& all) { return std::span<const int>(all.data(), size_t(n)); };
  auto* channels = new QGroupBox(QStringLiteral("DI 数字量输入"), outer);
  const auto lampPictures = InputLampPictures(Pictures());
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  const form::Column channelColumns[] = {
      {.heading = "通道号", .kind = form::Kind::Value, .width = 40, .ids = ids(m_DiModel.labelIds)},
      {.heading = "输入模式", .kind = form::Kind::Combo, .width = 70, .ids = ids(m_DiModel.modeComboIds), .init = FillModeCombo},
      {.heading = "描述", .kind = form::Kind::Value, .width = 64, .ids = ids(m_DiModel.descriptionIds)},
      {.heading = "计数值/状态", .kind = form::Kind::Edit, .width = 70, .ids = ids(m_DiModel.valueIds), .align = right},
      {.kind = form::Kind::Picture, .ids = ids(m_DiModel.lampIds), .init = lampPictures},
      {.kind = form::Kind::Toggle, .ids = ids(m_DiModel.startIds), .text = kStartCount, .onText = kStopCount},
      {.kind = form::Kind::Button, .ids = ids(m_DiModel.clearIds), .text = "清除"},
  };
  channels->setLayout(form::channelGrid(channels, channelColumns, n, {.rowLabel = "[%1]", .rowHeight = kRowHeight}).layout());

  auto* columns = new QHBoxLayout;
  columns->addWidget(channels);
  if (HasInitColumn()) {
    auto* initials = new QGroupBox(QStringLiteral("设置计数初值"), outer);
    const form::Column initColumns[] = {
        {.heading = "初值", .kind = form::Kind::Edit, .width = 60, .ids = ids(m_DiModel.initValueIds), .align = right,
         .headingId = kInitHeadingId},
        {.kind = form::Kind::Button, .ids = ids(m_DiModel.setInitIds), .text = "设置"},
    };
    form::Grid init = form::channelGrid(initials, initColumns, n, {.rowHeight = kRowHeight});
    init.layout()->setRowStretch(n + 1, 1);
    initials->setLayout(init.layout());
    columns->addWidget(initials);
  }
  columns->addStretch(1);

  auto* read = kiv::makeControl<form::Toggle>(kReadButtonId, QStringLiteral("开始读取"), QStringLiteral("停止读取"), outer);
  read->setMinimumWidth(kiv::dluX(font(), 60));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(read);
  auto* inputLayout = new QVBoxLayout;
  inputLayout->addLayout(columns);
  inputLayout->addLayout(buttons);

  for (int ch = 0; ch < n; ++ch) {
    // Qt emits activated only for a choice made by the user, so selecting a row from a value read
    // does not send a mode change to the module.
    connect(kiv::comboItem(this, m_DiModel.modeComboIds[ch]), &QComboBox::activated, this,
            [this, ch] { OnCbnSelchangeInputMode(ch); });
    kiv::onClicked(this, m_DiModel.startIds[ch], [this, ch] { OnBnClickedStartCount(ch); });
    kiv::onClicked(this, m_DiModel.clearIds[ch], [this, ch] { OnBnClickedClear(ch); });
    if (HasInitColumn()) kiv::onClicked(this, m_DiModel.setInitIds[ch], [this, ch] { OnBnClickedSetInitValue(ch); });
  }
  kiv::onClicked(this, kReadButtonId, [this] { OnBnClickedRead(); });
  return inputLayout;
}

bool COlderThreadDIPage::OnInitDialog() {
  // The page base's tooltip set-up is not used on these pages.
  if (!FindPort()) return false;
  for (int i = 0; i < m_nInputs; ++i) kiv::setItemText(this, m_DiModel.labelIds[i], QStringLiteral("DI[%1]").arg(i));
  // Returns at once; the fields fill when OnFirstPassRead receives the result.
  StartPass();
  return true;
}

// Only the first m_nInputs flags count. The entries beyond them are not set by any pass and would
// keep the page asking forever.
bool COlderThreadDIPage::StartMissing() const {
  return MoreReadsMissing() ||
         std::any_of(m_bChannelStarted.begin(), m_bChannelStarted.begin() + m_nInputs, [](bool started) { return !started; });
}

void COlderThreadDIPage::StartPass() {
  FirstPassJob job{Handle(), m_nAddress, m_nInputs, HasInitColumn(), MoreFirstReads()};
  // A repeated pass asks only for channels not started yet, so a latch already running is not
  // started again and a counter already shown is left alone.
  for (int i = 0; i < m_nInputs; ++i) job.ask[size_t(i)] = !m_bChannelStarted[size_t(i)];
  // True for the first call only, since exchange returns the old flag while setting it. The
  // reading state opened below is closed in OnFirstPassRead under the same condition.
  job.first = !std::exchange(m_bStartAsked, true);
  if (job.first) kiv::BeginReading(this);
  m_bPassPending = true;
  m_FirstPass.start(job);
}

void COlderThreadDIPage::AskStartAgain() {
  if (!m_pPort || !StartMissing()) return;
  // One pass runs at a time. Requests made meanwhile collapse into a single flag, so three of them
  // lead to one further pass.
  if (m_bPassPending) m_bPassAgain = true;
  else StartPass();
}

// Worker thread: each channel's mode, and its count (with the initial values) or latch start.
COlderThreadDIPage::FirstPass COlderThreadDIPage::ReadFirstPass(const FirstPassJob& job, kiv::WorkerCycle& cycle) {
  using namespace older_thread_di_page;
  FirstPass pass;
  pass.asked = job.ask;
  pass.first = job.first;
  const int32_t h = job.hDevice;
  for (int i = 0; i < job.inputs; ++i) {
    // Leaves complete at false, which tells the handler to ignore the whole pass.
    if (cycle.stopping()) return pass;
    if (!job.ask[size_t(i)]) continue;
    ChannelParams& c = pass.channels[size_t(i)];
    ModeEdge m;
    const int32_t modeRead = QMR8642K_GetModeDI(h, job.address, &m.mode, &m.edge, i, i);
    c.mode = kiv::FromCall(modeRead, m);
    // Without a mode it is unknown whether a count or a latch applies, so nothing else is asked of
    // this channel.
    if (!c.mode) continue;
    if (m.mode != kLibModeInput && m.mode != kLibModeCounter && m.mode != kLibModeLatch) continue;
    const int code = DiModeCodeOf(m.mode, m.edge);
    if (m.mode == kLibModeCounter) {
      // The call fetches the initial values of all inputs, though only this channel's entry is
      // shown from the result.
      if (code >= 0 && job.initColumn) c.init = ReadInitValues(h, job.address, job.inputs);
      uint32_t count = 0;
      // First and last index are both i, so one counter is read into a single variable rather than
      // an array. The count is then held as int32_t with the same bits: 4294967295 becomes -1.
      const int32_t countRead = QMR8642K_GetCNTDI(h, job.address, &count, i, i);
      c.count = kiv::FromCall(countRead, int32_t(count));
    } else if (code >= 0 && IsLatchMode(code)) {
      c.latchRefused = !QMR8642K_StartLatch(h, job.address, i);
    }
  }
  // The further reads of a derived page come last and return a closure, which the handler runs
  // after the channels have been shown.
  if (job.more && !cycle.stopping()) pass.more = job.more(h, job.address);
  pass.complete = !cycle.stopping();
  return pass;
}

void COlderThreadDIPage::OnFirstPassRead(const FirstPass& pass) {
  using namespace older_thread_di_page;
  // The pending flag stays set on this path, so AskStartAgain cannot start another pass on a
  // closing page.
  if (!pass.complete) return;  // closing: nothing more to show
  m_bPassPending = false;
  bool modeFailed = false, countFailed = false, latchFailed = false, asked = false, answered = false;
  for (int i = 0; i < m_nInputs; ++i) {
    if (!pass.asked[size_t(i)]) continue;
    const ChannelParams& c = pass.channels[size_t(i)];
    asked = true;
    answered = answered || c.mode;
    latchFailed = latchFailed || c.latchRefused;
    if (!c.mode) {  // no mode shown, nothing shown as the channel's value, no command of its row
      modeFailed = true;
      // On a repeated pass a failed mode read does not wipe a mode known from before; the channel
      // keeps its controls and remains marked as not started.
      if (!pass.first && m_ModeCode[i]) continue;  // a mode read before stays (its count is asked again)
      m_ModeCode[i] = {};
      ApplyModeControls(-1, i, nullptr);
      continue;
    }
    const bool counter = c.mode.Value().mode == kLibModeCounter;
    countFailed = countFailed || (counter && !c.count);
    // Decides whether a later pass asks again. A counter whose count failed or a latch that
    // refused its start stays false; a plain input is done once its mode is read. A mode outside
    // the three known ones also counts as done, so its message box is not repeated by later
    // passes.
    m_bChannelStarted[size_t(i)] = (!counter || c.count) && !c.latchRefused;
    ShowChannelParams(i, c);
  }
  // Failures are gathered over the loop and logged once per kind: three channels without a mode
  // give one row, not three.
  if (modeFailed) Log(QStringLiteral("获取输入模式失败"));
  if (countFailed) Log(QStringLiteral("获取计数值失败"));
  if (latchFailed) Log(QStringLiteral("启动锁存失败") + QString::fromUtf8(m_DiModel.modeChange.modeFailureMark));
  // Skipped when the pass asked no channel, because such a pass says nothing about whether the
  // module answers.
  if (asked) NotePassAnswered(answered);
  if (pass.more) pass.more();
  if (pass.first) {
    kiv::EndReading(this);
    AfterFirstPass();
  }
  // Queued, so the new pass starts from the event loop after this handler has returned, not from
  // inside it.
  if (std::exchange(m_bPassAgain, false))  // after this pass has ended
    QMetaObject::invokeMethod(this, [this] { AskStartAgain(); }, Qt::QueuedConnection);
}

void COlderThreadDIPage::ShowChannelParams(int i, const ChannelParams& c) {
  using namespace older_thread_di_page;
  const ModeEdge m = c.mode.Value();
  if (m.mode != kLibModeInput && m.mode != kLibModeCounter && m.mode != kLibModeLatch) {
    m_ModeCode[i] = {};  // in no mode: nothing read is shown for it
    ApplyModeControls(-1, i, nullptr);
    kiv::appMessageBox(this, QStringLiteral("获得错误的输入模式"), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
    return;
  }
  auto showCount = [&] {
    // A failed read keeps the last good count in m_StoredCount, while the field itself shows the
    // value as not read.
    if (c.count) m_StoredCount[i] = c.count;
    kiv::ShowRead(this, m_DiModel.valueIds[i], CountText(c.count));
  };
  const int code = DiModeCodeOf(m.mode, m.edge);
  if (code < 0) {  // an edge without a row: the combo stays unselected; a counter still shows its count
    m_ModeCode[i] = {};
    // This blanks the value field, so the count has to be written after it; the other way round it
    // would be lost.
    ApplyModeControls(-1, i, nullptr);
    if (m.mode == kLibModeCounter) showCount();
    return;
  }
  kiv::ShowRead(this, m_DiModel.modeComboIds[i], ModeRow(code));
  m_ModeCode[i] = kiv::ReadOf(code);
  // Passing the initial values from the pass spares a second device call here. The count is again
  // shown afterwards, because this call clears the field of a channel whose start button is on.
  ApplyModeControls(code, i, &c.init);
  SetDescription(i, code);
  if (IsCounterMode(code)) showCount();
  GreyLamp(i);
}

void COlderThreadDIPage::SetDescription(int ch, int code) { kiv::setItemText(this, m_DiModel.descriptionIds[ch], kiv::dio::DiModeText(code)); }

void COlderThreadDIPage::GreyLamp(int ch) { kiv::ShowRead(this, m_DiModel.lampIds[ch], kiv::ReadValue<bool>()); }

COlderThreadDIPage::InitValues COlderThreadDIPage::ReadInitValues(int32_t h, int address, int inputs) {
  // The range is inclusive, 0 to inputs - 1, and a failed call yields an unread buffer instead of
  // zeros.
  return kiv::dio::ReadBuffer<std::array<int32_t, kMaxInputs>>(
      [&](int32_t* v) { return QMR8642K_GetCNTDI_InitValue(h, address, v, 0, inputs - 1); });
}

// Sets which controls of a row can be used in the given mode; callers pass -1 when no mode is
// known. With given set, the initial values come from the caller; with null they are read from the
// module during the call, which blocks the UI thread for that time.
void COlderThreadDIPage::ApplyModeControls(int mode, int ch, const InitValues* given) {
  using namespace older_thread_di_page;
  QLineEdit* value = Edit(this, m_DiModel.valueIds[ch]);
  auto enable = [&](bool init, bool start, bool clear) {
    if (HasInitColumn()) {
      kiv::enableItem(this, m_DiModel.setInitIds[ch], init);
      kiv::enableItem(this, m_DiModel.initValueIds[ch], init);
    }
    kiv::enableItem(this, m_DiModel.startIds[ch], start);
    kiv::enableItem(this, m_DiModel.clearIds[ch], clear);
  };
  if (IsCounterMode(mode)) {
    enable(true, true, true);
    if (HasInitColumn() && m_pPort) {
      const InitValues read = given ? InitValues{} : ReadInitValues(Handle(), m_nAddress, m_nInputs);
      ShowInitValue(ch, given ? *given : read);
    }
    // The value field has two roles. While the channel is stopped it is an edit the user can type
    // in; while it counts it is read-only and stays blank until the next cycle brings a count.
    const bool stopped = !form::toggleItem(this, m_DiModel.startIds[ch])->isOn();
    value->setReadOnly(!stopped);
    if (!stopped) kiv::ShowRead(this, m_DiModel.valueIds[ch], kiv::ReadText());
    return;
  }
  value->setReadOnly(true);
  kiv::ShowRead(this, m_DiModel.valueIds[ch], kiv::ReadText());  // the new mode's value not read yet
  if (HasInitColumn()) kiv::ShowRead(this, m_DiModel.initValueIds[ch], kiv::ReadText());
  enable(false, false, IsLatchMode(mode));
}

void COlderThreadDIPage::ShowStoredCount(int ch, const InitValues* given) {
  using namespace older_thread_di_page;
  kiv::ShowRead(this, m_DiModel.valueIds[ch], CountText(m_StoredCount[ch]));
  // ApplyModeControls only asks whether the mode is a counter, so the rising code stands for
  // either edge here. It runs after the text is set and blanks it again if the channel is
  // counting.
  ApplyModeControls(kModeCountRising, ch, given);
}

void COlderThreadDIPage::ShowInitValue(int ch, const InitValues& values, bool refused) {
  using namespace older_thread_di_page;
  m_InitReads.SetBook(kiv::FailureBook::Of(this));  // shared with the page's readers
  for (const QString& row : m_InitReads.Pass(values ? QStringList() : QStringList{QStringLiteral("获取计数初值失败")})) Log(row);
  // A failed read normally leaves the edit untouched. After a refused write the edit is updated
  // even so, since it would otherwise go on showing a number the module did not take.
  if (values || refused)
    kiv::ShowRead(this, m_DiModel.initValueIds[ch], CountText(values.Map([ch](const auto& v) { return v[size_t(ch)]; })));
}

void COlderThreadDIPage::OnCbnSelchangeInputMode(int ch) {
  using namespace older_thread_di_page;
  const SThreadDIModel& m = m_DiModel;
  ChangeInputMode({this, ch, m.modeComboIds[ch], m.startIds[ch], m.valueIds[ch], m.descriptionIds[ch], m.lampIds[ch],
                   m_ModeCode[ch], m_StoredCount[ch]},
                  m.modeChange, *this);
}

void COlderThreadDIPage::OnBnClickedStartCount(int ch) {
  using namespace older_thread_di_page;
  const SThreadDIModel& m = m_DiModel;
  // The initial value edit is locked during counting only if the page has that column and the
  // model asks for it; otherwise the id passed on is 0.
  const bool lockInit = HasInitColumn() && m.startLocksInitEdit;
  ToggleCount({this, ch, m.startIds[ch], m.valueIds[ch], m_StoredCount[ch], m_bCountingStarted[ch]},
              {.takesInitial = m.startWritesInitial, .eachStepChecked = true, .editFollowsStart = m.startWritesInitial,
               .lockedEditId = lockInit ? m.initValueIds[ch] : 0});
}

void COlderThreadDIPage::OnBnClickedClear(int ch) {
  using namespace older_thread_di_page;
  const int32_t h = Handle();
  const kiv::ReadValue<int32_t>& code = m_ModeCode[ch];
  // An unread mode matches neither branch, so the button then sends no command.
  if (ModeIs(code, IsCounterMode)) {
    if (QMR8642K_ClearCNTVal(h, m_nAddress, ch))
      kiv::ShowRead(this, m_DiModel.valueIds[ch], kiv::ReadText());  // not read until the next read
    else
      Log(QStringLiteral("清除计数值失败"));
  } else if (ModeIs(code, IsLatchMode)) {
    if (QMR8642K_ClearLatchStatus(h, m_nAddress, ch))
      kiv::ShowRead(this, m_DiModel.valueIds[ch], kiv::ReadText());  // not read until the next read
    else
      Log(QStringLiteral("清除锁存失败"));
  }
}

void COlderThreadDIPage::OnBnClickedSetInitValue(int ch) {
  const int32_t h = Handle();
  const std::optional<int32_t> value = kiv::dio::TypedInitialCount(this, m_DiModel.initValueIds[ch]);
  // Without a usable number nothing is sent and the edit stays as typed.
  if (!value) return;
  // Stored once the module took it: a refused value is not kept as the channel's initial value, and
  // the edit shows the module's again.
  const bool taken = QMR8642K_SetCNTDI(h, m_nAddress, *value, ch) != 0;
  if (taken) m_StoredCount[ch] = kiv::ReadOf(*value);
  if (!taken) {
    Log(QStringLiteral("设置计数初始值失败"));
    ShowInitValue(ch, ReadInitValues(h, m_nAddress, m_nInputs), true);
    return;
  }
  // The clear follows only a value the module has accepted. If it fails, the same text is logged,
  // but m_StoredCount already holds the new value and is not rolled back.
  if (!QMR8642K_ClearCNTVal(h, m_nAddress, ch)) {
    Log(QStringLiteral("设置计数初始值失败"));
    return;
  }
  if (!m_DiModel.initReadBack) return;
  std::array<int32_t, kMaxInputs> values{};
  if (QMR8642K_GetCNTDI_InitValue(h, m_nAddress, values.data(), 0, m_nInputs - 1))
    kiv::setItemText(this, m_DiModel.valueIds[ch], QString::number(uint32_t(values[ch])));
  else
    Log(QStringLiteral("获取计数初值失败"));
}

COlderThreadDIPage::ReadJob COlderThreadDIPage::MakeJob() const {
  // Most fields are copies, but di, dOut, model and switches point into objects shared with the
  // page. The reader must therefore be stopped before the page goes. The sharing also lets a
  // changed switch reach a running thread without a new job.
  return ReadJob{.hDevice = Handle(), .di = &DI(), .dOut = &DO(), .address = m_nAddress,
                 .model = &m_DiModel, .inputs = m_nInputs, .timing = m_Timing, .switches = &m_Switches, .outputs = 0,
                 .outputPauseMs = 0, .inputPauseMs = 0};
}

// Without a port nothing is read.
bool COlderThreadDIPage::StartReader(ReadJob job) {
  if (!Port()) return false;
  // The interval applies only to jobs without pauses of their own. With no outputs, inputPauseMs 0
  // and cyclePauseMs 200 it is 200; with 8 outputs, or any input pause, it is 0 and the pauses
  // inside the cycle set the pace.
  m_Reader.setInterval(job.inputPauseMs || job.outputs ? 0 : job.timing.cyclePauseMs);
  return m_Reader.start(job);
}

void COlderThreadDIPage::OnBnClickedRead() {
  using namespace older_thread_di_page;
  form::Toggle* read = form::toggleItem(this, kReadButtonId);
  if (!read->isOn()) {
    // A click while the reader is still running is ignored and the button stays off, so the button
    // does not show a start that did not happen.
    if (!m_pPort || m_Reader.isRunning()) return;
    read->setOn(true);
    AskStartAgain();  // what a failed start left not read; its channels show from the next cycle on
    StartReader(MakeJob());
    OnReadingSwitched(true);
  } else {
    read->setOn(false);
    m_Reader.stop();
    OnReadingSwitched(false);
  }
}

// Worker thread: the reads of a cycle; a failed read is reported and the cycle goes on. A
// stopping page (or reading) ends the cycle after the read under way.
COlderThreadDIPage::DiReading COlderThreadDIPage::ReadCycle(const ReadJob& job, kiv::WorkerCycle& cycle) {
  DiReading r;
  ReadCycleInto(r, job, cycle);
  // Taken after the reads, so it is also set when the stop came during the last one. Handlers use
  // it to tell a read that failed from one that was not reached.
  r.cut = cycle.stopping();
  return r;
}

void COlderThreadDIPage::ReadCycleInto(DiReading& r, const ReadJob& job, kiv::WorkerCycle& cycle) {
  using namespace older_thread_di_page;
  const int a = job.address;
  const int n = job.inputs;
  // The switch is sampled once and stored in the result, so the handler knows what this cycle
  // asked for even if the user has changed the switch since.
  r.inputsAsked = job.switches->inputs;
  if (r.inputsAsked) {
    using Bytes = std::array<uint8_t, kMaxInputs>;
    r.inputs = ReadBuffer<Bytes>([&](uint8_t* b) { return job.di->GetDeviceDI(a, b, n); });
    if (!r.inputs) cycle.fail(QString::fromUtf8(job.model->inputsFailure));
    // Checked between device calls so that a closing page waits for one call at most; the reads
    // skipped here stay unread, and ReadCycle marks the result as cut.
    if (cycle.stopping()) return;
    r.counters = ReadBuffer<std::array<uint32_t, kMaxInputs>>(
        [&](uint32_t* c) { return QMR8642K_GetCNTDI(job.hDevice, a, c, 0, n - 1); });
    if (!r.counters) cycle.fail(QString::fromUtf8(job.model->countersFailure));
    if (cycle.stopping()) return;
    r.falling = ReadBuffer<Bytes>([&](uint8_t* b) { return job.di->GetLatchStatus(a, kEdgeFalling, b, n); });
    if (!r.falling) cycle.fail(QString::fromUtf8(job.model->latchFailure));
    // A pause that returns false was interrupted by a stop, so the rising edge is not read any
    // more.
    if (job.timing.latchGapMs > 0 && !cycle.pause(job.timing.latchGapMs)) return;
    if (cycle.stopping()) return;
    r.rising = ReadBuffer<Bytes>([&](uint8_t* b) { return job.di->GetLatchStatus(a, kEdgeRising, b, n); });
    // Both latch reads share one failure text. If the falling read has already reported it, a
    // second failure adds nothing; if only the rising read fails, it is reported here.
    if (!r.rising && r.falling) cycle.fail(QString::fromUtf8(job.model->latchFailure));  // one row a cycle
    if (cycle.stopping() || (job.inputPauseMs > 0 && !cycle.pause(job.inputPauseMs))) return;
  }
  r.outputsAsked = job.outputs > 0 && job.switches->outputs;
  using Outputs = std::array<uint8_t, kiv::dio::kMaxOutputs>;
  if (r.outputsAsked) {
    r.outputs = ReadBuffer<Outputs>([&](uint8_t* s) { return job.dOut->GetDeviceDO(a, s, job.outputs); });
    if (!r.outputs) cycle.fail(QStringLiteral("读取DO数字量输出失败"));
    if (job.outputPauseMs > 0) cycle.pause(job.outputPauseMs);
  }
  r.statusAsked = job.switches->watchdog;
  if (r.statusAsked && !cycle.stopping()) {
    int32_t status = 0;
    r.status = kiv::FromCall(QMR8642K_GetWatchdogStatus(job.hDevice, a, &status), status);
    if (!r.status) cycle.fail(QStringLiteral("读取看门狗的状态失败"));
    // Status 1 fetches the outputs even when their own switch is off, and replaces any read
    // earlier in this cycle, so the display gets the state after the trip. A job with
    // outputsOnTrip 0 skips this.
    if (r.status && status == 1 && job.outputsOnTrip > 0) {  // the outputs it switched to
      r.outputsAsked = true;
      r.outputs = ReadBuffer<Outputs>([&](uint8_t* s) { return job.dOut->GetDeviceDO(a, s, job.outputsOnTrip); });
      if (!r.outputs) cycle.fail(QStringLiteral("读取DO数字量输出失败"));
    }
  }
}

void COlderThreadDIPage::KeepReading(const DiReading& r) {
  // A cycle that did not ask for the inputs carries empty reads, and copying them would erase the
  // values on show.
  if (!r.inputsAsked) return;
  // A failed read leaves its buffer not read: its fields show nothing until the next good read.
  // A read a stop cut off says nothing: the buffer stays.
  const auto keep = [&r](auto& buffer, const auto& read) {
    // A good read is kept even from a cut cycle. An unread one clears the buffer only if the cycle
    // ran to its end.
    if (read || !r.cut) buffer = read;
  };
  keep(m_InputStates, r.inputs);
  keep(m_CounterValues, r.counters);
  keep(m_FallingLatch, r.falling);
  keep(m_RisingLatch, r.rising);
}

void COlderThreadDIPage::OnPageRefresh(const DiReading& r) {
  // Buffers are updated first because ShowChannels draws from them and not from r.
  KeepReading(r);
  if (r.inputsAsked) ShowChannels();
  NoteCycle(r);
}

// A module that answers again after cycles (or a start pass) without a reply is asked for what
// the start pass left not read; a refusal among answered reads waits for the next Start.
void COlderThreadDIPage::NotePassAnswered(bool answered) { m_bCycleAnswered = answered; }

void COlderThreadDIPage::NoteCycle(const DiReading& r) {
  if (r.cut) return;
  // One good read of any kind counts as an answer. For two silent cycles followed by a good one,
  // the start is asked again once, on the third; later good cycles find the flag already set.
  const bool answered = r.inputs || r.counters || r.falling || r.rising || r.outputs || r.status;
  if (answered && !m_bCycleAnswered) AskStartAgain();
  m_bCycleAnswered = answered;
}

void COlderThreadDIPage::ShowChannels() {
  for (int ch = 0; ch < m_nInputs; ++ch) ShowChannel(ch);
}

void COlderThreadDIPage::ShowChannel(int ch) {
  using namespace older_thread_di_page;
  const int id = m_DiModel.valueIds[ch];
  if (!m_ModeCode[ch]) return;  // no mode read: nothing to show
  switch (m_ModeCode[ch].Value()) {
    case kModeInput: {
      const kiv::ReadValue<uint8_t> state = ReadEntry(m_InputStates, ch);
      kiv::ShowRead(this, id, InputText(state));
      // Text and lamp are drawn from the same entry, so an unread state shows as unread in both.
      kiv::ShowRead(this, m_DiModel.lampIds[ch], LampOn(state, true));
      break;
    }
    case kModeLatchRising:
      // Each cycle reads both latch edges for all inputs; the channel's mode picks the buffer that
      // applies to it.
      kiv::ShowRead(this, id, LatchText(ReadEntry(m_RisingLatch, ch), kModeLatchRising));
      break;
    case kModeLatchFalling:
      kiv::ShowRead(this, id, LatchText(ReadEntry(m_FallingLatch, ch), kModeLatchFalling));
      break;
    case kModeCountRising:
    case kModeCountFalling:
      // A stopped counter's field belongs to the user, who may be typing a start value, so the
      // refresh must not write over it.
      if (m_bCountingStarted[ch])
        kiv::ShowRead(this, id, m_CounterValues.Map([ch](const auto& c) { return QString::number(c[size_t(ch)]); }));
      break;
    default: break;  // no mode read: nothing to show
  }
}

#include "pages/output_counter/CWorkerAOPage.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/RecordedRow.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Controls.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
namespace worker_ao_page {

using namespace kiv::output_counter;
namespace form = kiv::form;
namespace wids = kiv::output_counter::idsWorkerAO;

constexpr int kNumberWidth = 44;  // dialog units
constexpr int kComboWidth = 62;
constexpr int kRecorderHeight = 70;  // pixels
constexpr int kSliderPage = 409;     // codes of a page step and between ticks

kiv::OlderWatchdog::Setup WorkerAoWatchdog(const CWorkerAOPage::Model& model) {
  return {.heartbeatTimer = kHeartbeatTimer0,
          .statusTimer = kUnusedStatusTimer,
          .statusTimerPolls = false,  // the read-back worker reads the status
          .timeoutDivisor = 1,        // typed in 0.1 s, sent as typed
          .timeoutUnit = "*0.1s",
          .timeoutWriteChecked = true,
          .timeoutRangeChecked = true,
          .resetReadsStatus = false,
          .timeoutRead = true,
          .texts = {.group = "看门狗", .heartbeatLabel = "发送周期", .hostIsOk = "自动发送Host is OK",
                    .statusNote = "看门狗状态\n0:OK, \n1:Host is down"},
          .controls = model.watchdog};
}

}  // namespace worker_ao_page
}  // namespace

CWorkerAOPage::CWorkerAOPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_Model(model),
      m_Watchdog(*this, *this, worker_ao_page::WorkerAoWatchdog(model)),
      m_ParamRead(this, kiv::WorkerMode::Once, &CWorkerAOPage::ReadParams),
      m_ReadBack(this, kiv::WorkerMode::Paced, &CWorkerAOPage::ReadBack) {
  using namespace worker_ao_page;
  m_ParamRead.onRow([this](const Params& params) { OnParamsRead(params); });
  m_ParamRead.setRunAcrossPasses(true);  // a read asked again that fails alike is no new row
  m_ReadBack.setInterval(kWorkerReadBackMs);
  m_ReadBack.onRow([this](const ReadBackRound& round) { OnPageRefresh(round); });  // shown or not
  m_Watchdog.afterStarted = [this] { *m_pWatchdogOn = true; };
  m_Watchdog.afterStopped = [this] { *m_pWatchdogOn = false; };
}

CWorkerAOPage::~CWorkerAOPage() = default;

// ---- template ----

void CWorkerAOPage::CreateControls(unsigned) {
  using namespace worker_ao_page;
  for (int ch = 0; ch < kChannels; ++ch)  // on the context's clock, given by now
    m_pPacer[ch] = new kiv::ao::SliderPacer(this, [this, ch](int position) {
      if (m_Model.writesOnChange) {
        WriteTypedValue(ch);  // the slider's value text
      } else if (WriteCode(ch, position)) {
        SetValueText(ch, ValueTextOf(ch, kiv::ReadOf(int32_t(position))));
      } else {
        ShowHeldValue(ch);
      }
    }, Context().clock);
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.caption), wids::kCaption);
  auto* layout = new QVBoxLayout(outer);
  if (!m_Model.rangePerChannel) layout->addWidget(CreateOutputSettings(outer), 0, Qt::AlignLeft);
  auto* channels = new QGridLayout;
  layout->addLayout(channels);
  for (int ch = 0; ch < kChannels; ++ch) channels->addWidget(CreateChannel(outer, ch), ch / 2, ch % 2);

  auto* below = new QHBoxLayout;
  below->addWidget(m_Watchdog.CreateGroup(outer, kiv::dluX(font(), kNumberWidth)));
  auto* right = new QVBoxLayout;
  if (m_Model.followButton)
    right->addWidget(form::button(wids::kFollowChannel0, QStringLiteral("跟随0通道量程"), outer), 0, Qt::AlignLeft);
  right->addWidget(kiv::makeControl<QCheckBox>(wids::kAutoRead, QStringLiteral("自动读取"), outer));
  auto* note = new QLabel(QStringLiteral("当勾选自动读取后，界面在初始化加载后会一直读取状态及参数，否则停止读取"), outer);
  note->setWordWrap(true);
  right->addWidget(note);
  auto* frame = kiv::makeControl<QGroupBox>(wids::kRecorderFrame, outer);
  frame->setMinimumHeight(kRecorderHeight);
  right->addWidget(frame);
  below->addLayout(right, 1);
  layout->addLayout(below);
  layout->addStretch(1);

  kiv::onClicked(this, m_Model.watchdog.hostIsOk, [this] {  // after the watchdog's own handler
    if (kiv::isChecked(this, m_Model.watchdog.hostIsOk) == kiv::BST_CHECKED)
      m_nHeartbeatPeriod = kiv::crt::strtol(kiv::itemText(this, m_Model.watchdog.heartbeatMs), 10);
  });
  kiv::onClicked(this, wids::kAutoRead, [this] { OnBnClickedAutoRead(); });
  if (m_Model.followButton) kiv::onClicked(this, wids::kFollowChannel0, [this] { OnBnClickedFollowChannel0(); });
  for (int ch = 0; ch < kChannels; ++ch) Connect(ch);
}

QWidget* CWorkerAOPage::CreateOutputSettings(QWidget* parent) {
  auto* group = new QGroupBox(QStringLiteral("输出设置"), parent);
  auto* row = new QHBoxLayout(group);
  row->addWidget(CreateRangeRow(group, 0));
  return group;
}

// The range and slope combos of a channel (the module's one pair on channel 0).
QWidget* CWorkerAOPage::CreateRangeRow(QWidget* parent, int ch) {
  using namespace worker_ao_page;
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  auto combo = [&](int id) {
    auto* c = kiv::makeControl<QComboBox>(id, box);
    c->setMinimumWidth(kiv::dluX(font(), kComboWidth));
    return c;
  };
  QComboBox* range = combo(m_Model.rangeIds[ch]);
  QComboBox* slope = combo(m_Model.slopeIds[ch]);
  for (const kiv::ao::RangeEntry& r : m_Model.ranges) range->addItem(QString::fromUtf8(r.name));
  for (const char* item : m_Model.slopes) slope->addItem(QString::fromUtf8(item));
  row->addWidget(new QLabel(QStringLiteral("量程选择"), box));
  row->addWidget(range);
  row->addWidget(new QLabel(QStringLiteral("输出斜率"), box));
  row->addWidget(slope);
  row->addStretch(1);
  connect(range, &QComboBox::activated, this, [this, ch] { OnCbnSelchangeRange(ch); });
  connect(slope, &QComboBox::activated, this, [this, ch] { OnCbnSelchangeSlope(ch); });
  return box;
}

QWidget* CWorkerAOPage::CreateChannel(QWidget* parent, int ch) {
  using namespace worker_ao_page;
  auto* group = new QGroupBox(QString::fromUtf8(m_Model.channelCaptions[size_t(ch)]), parent);
  auto* grid = new QGridLayout(group);
  int row = 0;
  if (m_Model.rangePerChannel) grid->addWidget(CreateRangeRow(group, ch), row++, 0, 1, 4);
  auto* slider = kiv::makeControl<QSlider>(wids::kSlider[ch], Qt::Horizontal, group);
  slider->setTickPosition(QSlider::TicksBelow);
  {
    const QSignalBlocker quiet(slider);
    slider->setRange(0, kiv::ao::kFullScale);
    slider->setPageStep(kSliderPage);
    slider->setTickInterval(kSliderPage);
  }
  grid->addWidget(slider, row++, 0, 1, 4);
  auto* labels = new QHBoxLayout;
  const Qt::Alignment where[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  for (int i = 0; i < 3; ++i) {
    auto* label = kiv::makeControl<QLabel>(m_Model.labelIds[size_t(ch)][size_t(i)], QString(), group);
    label->setAlignment(where[i]);
    labels->addWidget(label, 1);
  }
  grid->addLayout(labels, row++, 0, 1, 4);
  form::labelledRow(grid, row++, QStringLiteral("输出值"),
                    {form::edit(m_Model.valueIds[ch], group, kNumberWidth), new QLabel(QStringLiteral("回读值"), group),
                     form::valueEdit(wids::kReadBack[ch], group, kNumberWidth)});
  grid->addWidget(CreateStoredGroup(group, ch, true), row++, 0, 1, 4);
  grid->addWidget(CreateStoredGroup(group, ch, false), row, 0, 1, 4);
  return group;
}

QWidget* CWorkerAOPage::CreateStoredGroup(QWidget* parent, int ch, bool powerOn) {
  using namespace worker_ao_page;
  auto* group = new QGroupBox(powerOn ? QStringLiteral("上电值") : QStringLiteral("安全值"), parent);
  auto* row = new QHBoxLayout(group);
  row->addWidget(new QLabel(QStringLiteral("原始值"), group));
  row->addWidget(form::valueEdit(powerOn ? wids::kPowerOnShown[ch] : wids::kSafeShown[ch], group, kNumberWidth));
  row->addWidget(new QLabel(QStringLiteral("设定值"), group));
  row->addWidget(form::edit(powerOn ? wids::kPowerOnSet[ch] : wids::kSafeSet[ch], group, kNumberWidth));
  row->addWidget(form::button(powerOn ? wids::kSetPowerOn[ch] : wids::kSetSafe[ch],
                              powerOn ? QStringLiteral("设置上电值") : QStringLiteral("设置安全值"), group));
  return group;
}

void CWorkerAOPage::Connect(int ch) {
  using namespace worker_ao_page;
  QSlider* slider = Slider(ch);
  connect(slider, &QSlider::valueChanged, this, [this, ch](int position) { OnHScroll(ch, position); });
  connect(slider, &QSlider::sliderReleased, this, [this, ch] { m_pPacer[ch]->flush(); });
  auto* value = kiv::itemAs<QLineEdit>(this, m_Model.valueIds[ch]);
  if (m_Model.writesOnChange)
    connect(value, &QLineEdit::textChanged, this, [this, ch] { OnEnChangeOutputValue(ch); });
  else
    kiv::onEnterKey(value, [this, ch] { OnEnterOutputValue(ch); });
  kiv::onClicked(this, wids::kSetPowerOn[ch], [this, ch] { OnBnClickedSetPowerOn(ch); });
  kiv::onClicked(this, wids::kSetSafe[ch], [this, ch] { OnBnClickedSetSafe(ch); });
}

// ---- start-up ----

bool CWorkerAOPage::OnInitDialog() {
  // The page base's initialisation is not used; without a port there is no panel and no worker.
  if (!FindPort()) return false;
  CreateRecorder();
  if (!m_Model.writesOnChange) {
    m_ToolTip.Create(this);
    m_ToolTip.Activate(true);
    for (int id : m_Model.valueIds) m_ToolTip.AddTool(kiv::item(this, id), QStringLiteral("按回车键生效"));
  }
  kiv::BeginReading(this);
  m_ParamRead.start(ParamJob{Handle(), m_nAddress, m_Model.rangePerChannel});
  return true;
}

void CWorkerAOPage::CreateRecorder() {
  using namespace worker_ao_page;
  QWidget* frame = kiv::item(this, wids::kRecorderFrame);
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, frame);
  (new QVBoxLayout(frame))->addWidget(m_pRecorder);
  m_pRecorder->SetHeader(CsvHeader(), 1, CSaveFile::kSingle);
}

QString CWorkerAOPage::CsvHeader() const {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int ch = 0; ch < kChannels; ++ch)
    header += PadCsvField(QStringLiteral("AI%1(%2)").arg(ch).arg(QString::fromUtf8(m_Model.csvUnit)));
  return header;
}

// Worker thread: every channel's range, slope, power-on, safe and output codes, then the watchdog.
// A failed read is logged and marked not read; the module-wide range and slope take the last that
// was read.
CWorkerAOPage::Params CWorkerAOPage::ReadParams(const ParamJob& job, kiv::WorkerCycle& cycle) {
  Params p;
  const int32_t h = job.hDevice;
  const int a = job.address;
  cycle.log(QStringLiteral("进行界面参数初始化......"));
  p.again = job.again;
  // One call's outcome, counted; a failure is logged.
  const auto take = [&](auto call, const char* failure) {
    int32_t v = 0;
    const kiv::ReadValue<int32_t> code = kiv::FromCall(call(&v), v);
    ++(code ? p.reads : p.failures);
    if (!code) cycle.fail(QString::fromUtf8(failure));
    return code;
  };
  using Call = int32_t (*)(int32_t, int32_t, int32_t*, int32_t);
  const auto read = [&](Call call, int ch, const char* failure) {
    return take([&](int32_t* v) { return call(h, a, v, ch); }, failure);
  };
  for (int ch = 0; ch < kChannels && !cycle.stopping(); ++ch) {
    const int slot = job.rangePerChannel ? ch : 0;
    p.range[slot] = p.range[slot].Refreshed(read(QMR8642K_GetOutPutRangeDA, ch, "获取模拟量输出模式失败"));
    p.slope[slot] = p.slope[slot].Refreshed(read(QMR8642K_GetSlopeDA, ch, "获取斜率类型失败"));
    p.powerOn[ch] = read(QMR8642K_GetPowerOnValueDA, ch, "获取上电值失败");
    p.safe[ch] = read(QMR8642K_GetSafeValueDA, ch, "获取安全值失败");
    p.output[ch] = read(QMR8642K_GetDeviceDAVal, ch, "获取AO输出值失败");
  }
  if (!cycle.stopping()) {
    p.status = take([&](int32_t* v) { return QMR8642K_GetWatchdogStatus(h, a, v); }, "获取看门狗状态失败");
    p.timeout = take([&](int32_t* v) { return QMR8642K_GetWatchdogTimeoutVal(h, a, v); }, "获取看门狗时间间隔失败");
    p.complete = true;
  }
  cycle.log(QStringLiteral("结束界面初始化......"));
  return p;
}

// A value read before keeps it when a pass asking again could not read it.
void CWorkerAOPage::TakeParams(const Params& params) {
  for (int ch = 0; ch < kChannels; ++ch) {
    const int slot = SettingChannel(ch);
    const kiv::ReadValue<int32_t>& range = params.range[slot];
    const kiv::ReadValue<int32_t>& slope = params.slope[slot];
    TakeRange(ch, m_bParamsShown ? m_Range[ch].Refreshed(range) : range);
    m_Slope[ch] = m_bParamsShown ? m_Slope[ch].Refreshed(slope) : slope;
    m_PowerOn[ch] = m_PowerOn[ch].Refreshed(params.powerOn[ch]);
    m_Safe[ch] = m_Safe[ch].Refreshed(params.safe[ch]);
    m_Output[ch] = m_Output[ch].Refreshed(params.output[ch]);
    if (params.output[ch]) m_nSliderCode[ch] = params.output[ch].Value();
  }
}

bool CWorkerAOPage::AskAgain() {
  if (!m_pPort || !m_bParamsShown || !m_bParamsUnread || m_ParamRead.isRunning()) return false;
  m_ParamRead.start(ParamJob{Handle(), m_nAddress, m_Model.rangePerChannel, true});
  return true;
}

void CWorkerAOPage::OnParamsRead(const Params& params) {
  using namespace worker_ao_page;
  if (!params.complete) return;  // closing
  m_bParamsUnread = params.failures > 0;
  // Lost: a read of a pass not asking again failed (asked once more when a read-back answers);
  // a pass asking again leaves it to the read-backs, so a refused read is not asked each one.
  if (!params.again && (params.reads == 0 || params.failures > 0)) m_bModuleLost = true;
  TakeParams(params);
  for (int ch = 0; ch < kChannels; ++ch) {
    if (m_Model.rangeIds[ch]) {
      SelectRange(ch);
      kiv::ShowRead(kiv::comboItem(this, m_Model.slopeIds[ch]), m_Slope[ch]);
    }
    ShowLabels(ch);
    if (!Limits(ch).known) continue;  // nothing to show in a range the page does not know
    const bool guard = std::exchange(m_bTextGuard, true);
    ShowStored(ch);
    if (params.output[ch]) {  // an output not read shows nothing until a read-back round reads it
      MoveSlider(ch, m_Output[ch].Value());
      ShowReadBack(ch, m_Output[ch]);
      SetValueText(ch, ValueTextOf(ch, m_Output[ch]));
    }
    m_bTextGuard = guard;
  }
  if (params.status) {  // a status never read shows nothing, not "0"
    m_Watchdog.SetStatus(params.status.Value());
    m_Watchdog.SetStatusText(QString::number(params.status.Value()));
  }
  // The time-out the module holds: a refused time-out write puts the edit back on it, empty when
  // the first read failed; a pass asking again that fails keeps what the watchdog holds.
  const kiv::ReadText timeout = params.timeout.Map([](int32_t t) { return QString::number(t); });
  if (timeout) kiv::ShowRead(this, m_Model.watchdog.timeoutMs, timeout);
  if (timeout || !m_bParamsShown) m_Watchdog.HoldTimeout(timeout.Optional());
  for (int ch = 0; ch < kChannels; ++ch) EnableWrites(ch);
  if (std::exchange(m_bParamsShown, true)) return;  // a pass asking again: the read-back runs on
  kiv::setItemText(this, m_Model.watchdog.heartbeatMs, QStringLiteral("1000"));
  kiv::setCheck(this, wids::kAutoRead, kiv::BST_CHECKED);
  kiv::EndReading(this);
  StartReadBack();
}

// ---- read-back ----

void CWorkerAOPage::StartReadBack() {
  m_bReadBackRunning = true;
  m_ReadBack.start(ReadBackJob{Handle(), m_nAddress, m_Model.readBackFailure, m_pWatchdogOn});
}

void CWorkerAOPage::StopReadBack() {
  m_bReadBackRunning = false;
  m_ReadBack.stop();  // a round under way ends first
}

// Worker thread: the four output codes (a failed read skips the channels after it), and the
// watchdog status while the watchdog is on (a failed read is logged and the reading goes on).
CWorkerAOPage::ReadBackRound CWorkerAOPage::ReadBack(const ReadBackJob& job, kiv::WorkerCycle& cycle) {
  ReadBackRound round;
  for (int ch = 0; ch < kChannels && !cycle.stopping(); ++ch) {
    int32_t code = 0;
    round.codes[size_t(ch)] = kiv::FromCall(QMR8642K_GetDeviceDAVal(job.hDevice, job.address, &code, ch), code);
    if (!round.codes[size_t(ch)]) {
      cycle.fail(QString::fromUtf8(job.readBackFailure));
      break;
    }
  }
  if (job.watchdogOn->load()) {
    int32_t status = 0;
    round.status = kiv::FromCall(QMR8642K_GetWatchdogStatus(job.hDevice, job.address, &status), status);
    if (!round.status) cycle.fail(QStringLiteral("读取看门狗的状态失败"));
  }
  return round;
}

void CWorkerAOPage::OnPageRefresh(const ReadBackRound& round) {
  using namespace worker_ao_page;
  if (!m_bReadBackRunning) return;
  // The module answers again after it was lost: what no pass could read is asked for again.
  const auto read = [](const kiv::ReadValue<int32_t>& code) { return code.IsRead(); };
  if (!std::all_of(round.codes.begin(), round.codes.end(), read)) {
    m_bModuleLost = true;
  } else if (m_bModuleLost && !m_ParamRead.isRunning()) {
    m_bModuleLost = false;
    AskAgain();
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    if (!round.codes[size_t(ch)]) continue;
    const bool before = m_Output[ch].IsRead();
    m_Output[ch] = round.codes[size_t(ch)];
    if (!before) EnableWrites(ch);
  }
  // A channel this round could not read shows and records no read-back (not the last one); the
  // slider stays on the output read last.
  const bool guard = std::exchange(m_bTextGuard, true);
  for (int ch = 0; ch < kChannels; ++ch) {
    const kiv::ReadValue<int32_t>& code = round.codes[size_t(ch)];
    if (code && Limits(ch).known) MoveSlider(ch, code.Value());
    ShowReadBack(ch, code);
  }
  m_bTextGuard = guard;
  ++m_nRefreshes;
  if (m_pRecorder && m_pRecorder->IsRecording()) WriteCsvRow();
  if (!m_Watchdog.Running()) return;
  // A status whose read failed shows nothing (not the last one) and says nothing of the host.
  if (round.status) m_Watchdog.SetStatus(round.status.Value());
  kiv::ShowRead(this, m_Model.watchdog.status, round.status.Map([](int32_t s) { return QString::number(s); }));
  if (round.status.ValueOr(0) == 1) Log(m_Watchdog.HostLostText());  // every refresh while tripped
}

// The channels read back this round (a text only where the channel's limits are known); one not
// read has an empty field, a round that read none gives no row.
void CWorkerAOPage::WriteCsvRow() {
  CRecordRow row(QDateTime::currentDateTime());
  for (const kiv::ReadText& text : m_ReadBackText) row.Field(text);
  m_pRecorder->WriteLine(row.Line(), 1, CSaveFile::kSingle);
}

// ---- closing ----

bool CWorkerAOPage::DestroyWindow() {
  for (kiv::ao::SliderPacer* pacer : m_pPacer)
    if (pacer && Port()) pacer->flush();  // the last slider position still goes out
  m_ParamRead.stop();
  StopReadBack();
  if (m_pRecorder && m_pRecorder->IsRecording()) m_pRecorder->StopRecording();
  m_Watchdog.SwitchOff();  // heartbeat off, the module's watchdog closed
  return CBaseDlgClass::DestroyWindow();
}

void CWorkerAOPage::showEvent(QShowEvent* event) {
  CBaseDlgClass::showEvent(event);
  m_bShown = true;
}

void CWorkerAOPage::hideEvent(QHideEvent* event) {
  CBaseDlgClass::hideEvent(event);
  m_bShown = false;
}

#include "pages/output_counter/CTimerAOPage.h"

#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
namespace timer_ao_page {

using namespace kiv::output_counter;
namespace form = kiv::form;

constexpr int kComboWidth = 62;   // dialog units
constexpr int kNumberWidth = 44;

kiv::OlderWatchdog::Setup TimerAoWatchdog(const CTimerAOPage::Model& model) {
  return {.heartbeatTimer = kHeartbeatTimer,
          .statusTimer = kStatusTimer,
          .pollShowsEveryStatus = true,
          .timeoutDivisor = 100,
          .timeoutWriteChecked = false,
          .timeoutRangeChecked = true,
          .resetReadsStatus = false,
          .texts = {.group = "看门狗", .heartbeatLabel = "发送周期", .hostIsOk = "自动发送Host is OK",
                    .statusNote = "看门狗状态\n0:OK, \n1:Host is down"},
          .controls = model.watchdog};
}

// The combo row of a range code, or -1.
int RowOf(std::span<const kiv::ao::RangeEntry> rows, int32_t code) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (int32_t(rows[i].code) == code) return int(i);
  return -1;
}

}  // namespace timer_ao_page
}  // namespace

CTimerAOPage::CTimerAOPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_Model(model),
      m_Watchdog(*this, *this, timer_ao_page::TimerAoWatchdog(model)),
      m_FirstRead(this, kiv::WorkerMode::Once, &CTimerAOPage::ReadFirst),
      m_ReadBack(this, kiv::WorkerMode::Armed, &CTimerAOPage::ReadBack) {
  m_FirstRead.onRow([this](const FirstRead& read) { OnFirstRead(read); });
  m_ReadBack.setFailurePause(0);  // the window timer paces the reads
  m_ReadBack.onRow([this](const ReadBackRound& round) { OnReadBack(round); });
}

int CTimerAOPage::Channels() const { return std::min(Row()->channels.ao, kiv::output_counter::kMaxAoChannels); }

CTimerAOPage::~CTimerAOPage() = default;

// ---- template ----

void CTimerAOPage::CreateControls(unsigned) {
  using namespace timer_ao_page;
  for (int ch = 0; ch < Channels(); ++ch)  // on the context's clock, given by now
    m_pPacer[ch] = new kiv::ao::SliderPacer(this, [this, ch](int) { WriteOutput(ch); }, Context().clock);
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.caption), 1291);
  auto* layout = new QVBoxLayout(outer);
  auto* channels = new QGridLayout;
  layout->addLayout(channels);
  for (int ch = 0; ch < Channels(); ++ch) channels->addWidget(CreateChannel(outer, ch), ch / 2, ch % 2);
  auto* below = new QHBoxLayout;
  below->addWidget(m_Watchdog.CreateGroup(outer, kiv::dluX(font(), kNumberWidth)));
  below->addStretch(1);
  layout->addLayout(below);
  layout->addStretch(1);
}

QWidget* CTimerAOPage::CreateChannel(QWidget* parent, int ch) {
  using namespace timer_ao_page;
  const SAoChannelIds& ids = Ids(ch);
  const bool current = Kind(ch) == AoKind::Current;
  auto* group = new QGroupBox(QStringLiteral("通道%1 (%2)").arg(ch).arg(current ? QStringLiteral("电流通道") : QStringLiteral("电压通道")), parent);
  auto* grid = new QGridLayout(group);
  auto combo = [&](int id) {
    auto* c = kiv::makeControl<QComboBox>(id, group);
    c->setMinimumWidth(kiv::dluX(font(), kComboWidth));
    return c;
  };
  QComboBox* range = combo(ids.range);
  QComboBox* slope = combo(ids.slope);
  if (current)
    for (const kiv::ao::RangeEntry& r : kCurrentRanges) range->addItem(QString::fromUtf8(r.name));
  else if (m_Model.voltageRangeFixed)
    range->addItem(QString::fromUtf8(kFixedVoltageRange.name));
  for (const char* item : SlopeItems(Kind(ch))) slope->addItem(QString::fromUtf8(item));
  form::labelledRow(grid, 0, QStringLiteral("量程选择"), {range, new QLabel(QStringLiteral("输出斜率"), group), slope});

  auto* slider = kiv::makeControl<QSlider>(ids.slider, Qt::Horizontal, group);
  slider->setTickPosition(QSlider::TicksBelow);
  grid->addWidget(slider, 1, 0, 1, 4);
  auto* labels = new QHBoxLayout;
  const Qt::Alignment where[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  for (int i = 0; i < 3; ++i) {
    auto* label = kiv::makeControl<QLabel>(ids.labels[size_t(i)], QString(), group);
    label->setAlignment(where[i]);
    labels->addWidget(label, 1);
  }
  grid->addLayout(labels, 2, 0, 1, 4);
  form::labelledRow(grid, 3, QStringLiteral("输出值"),
                    {form::valueEdit(ids.value, group, kNumberWidth), new QLabel(QStringLiteral("回读值"), group),
                     form::valueEdit(ids.readBack, group, kNumberWidth)});
  grid->addWidget(CreateStoredGroup(group, ch, true), 4, 0, 1, 4);
  grid->addWidget(CreateStoredGroup(group, ch, false), 5, 0, 1, 4);

  if (current) connect(range, &QComboBox::activated, this, [this, ch] { OnCbnSelchangeRange(ch); });
  connect(slope, &QComboBox::activated, this, [this, ch] { OnCbnSelchangeSlope(ch); });
  connect(slider, &QSlider::valueChanged, this, [this, ch](int position) { OnHScroll(ch, position); });
  connect(slider, &QSlider::sliderReleased, this, [this, ch] { m_pPacer[ch]->flush(); });
  kiv::onClicked(this, ids.setPowerOn, [this, ch] { OnBnClickedSetPowerOn(ch); });
  kiv::onClicked(this, ids.setSafe, [this, ch] { OnBnClickedSetSafe(ch); });
  return group;
}

QWidget* CTimerAOPage::CreateStoredGroup(QWidget* parent, int ch, bool powerOn) {
  using namespace timer_ao_page;
  const SAoChannelIds& ids = Ids(ch);
  auto* group = new QGroupBox(powerOn ? QStringLiteral("上电值") : QStringLiteral("安全值"), parent);
  auto* row = new QHBoxLayout(group);
  row->addWidget(new QLabel(QStringLiteral("原始值"), group));
  row->addWidget(form::valueEdit(powerOn ? ids.powerOnShown : ids.safeShown, group, kNumberWidth));
  row->addWidget(new QLabel(QStringLiteral("设定值"), group));
  row->addWidget(form::edit(powerOn ? ids.powerOnSet : ids.safeSet, group, kNumberWidth));
  row->addWidget(form::button(powerOn ? ids.setPowerOn : ids.setSafe,
                              powerOn ? QStringLiteral("设置上电值") : QStringLiteral("设置安全值"), group));
  return group;
}

// ---- start-up ----

bool CTimerAOPage::OnInitDialog() {
  using namespace timer_ao_page;
  if (!FindPort()) return false;
  kiv::BeginReading(this);
  m_FirstRead.start(FirstJob());
  return true;
}

CTimerAOPage::FirstReadJob CTimerAOPage::FirstJob() const {
  using namespace timer_ao_page;
  FirstReadJob job{Handle(), m_nAddress, Channels(), {}};
  for (int ch = 0; ch < Channels(); ++ch)
    job.rangeAsked[size_t(ch)] = !(m_Model.voltageRangeFixed && Kind(ch) == AoKind::Voltage);
  return job;
}

bool CTimerAOPage::AskAgain() {
  if (!m_pPort || !m_bFirstShown || !m_bFirstUnread || m_FirstRead.isRunning()) return false;
  FirstReadJob job = FirstJob();
  job.again = true;
  m_FirstRead.start(job);
  return true;
}

// Worker thread: the power-on and safe codes of every channel, then ranges and slopes, then the
// watchdog status; each a read or not read.
CTimerAOPage::FirstRead CTimerAOPage::ReadFirst(const FirstReadJob& job, kiv::WorkerCycle& cycle) {
  using namespace timer_ao_page;
  FirstRead read;
  read.again = job.again;
  const int32_t h = job.hDevice;
  const int a = job.address;
  // One call's outcome, counted.
  const auto take = [&read](auto call) {
    int32_t value = 0;
    const int64_t result = call(&value);
    ++(result != 0 ? read.reads : read.failures);
    return kiv::FromCall(result, value);
  };
  for (int ch = 0; ch < job.channels && !cycle.stopping(); ++ch) {
    read.powerOn[ch] = take([&](int32_t* v) { return QMR8642K_GetPowerOnValueDA(h, a, v, ch); });
    read.safe[ch] = take([&](int32_t* v) { return QMR8642K_GetSafeValueDA(h, a, v, ch); });
  }
  for (int ch = 0; ch < job.channels && !cycle.stopping(); ++ch) {
    read.range[ch] = job.rangeAsked[size_t(ch)] ? take([&](int32_t* v) { return QMR8642K_GetOutPutRangeDA(h, a, v, ch); })
                                               : kiv::ReadOf(int32_t(kFixedVoltageRange.code));
    read.slope[ch] = take([&](int32_t* v) { return QMR8642K_GetSlopeDA(h, a, v, ch); });
  }
  if (!cycle.stopping()) read.status = take([&](int32_t* v) { return QMR8642K_GetWatchdogStatus(h, a, v); });
  read.complete = !cycle.stopping();
  return read;
}

void CTimerAOPage::OnFirstRead(const FirstRead& read) {
  using namespace timer_ao_page;
  if (!read.complete) return;  // closing
  m_bFirstUnread = read.failures > 0;
  // Lost: silent through the pass, or a read of a pass not asking again failed (once more).
  if (read.reads == 0 || (read.failures > 0 && !read.again)) m_bModuleLost = true;
  const bool first = !m_bFirstShown;
  // A pass asking again redraws only the channels it read something new of.
  std::array<bool, kMaxAoChannels> redraw{};
  for (int ch = 0; ch < Channels(); ++ch)
    redraw[ch] = first || (read.powerOn[ch] && !m_PowerOn[ch]) || (read.safe[ch] && !m_Safe[ch]) ||
                 (read.range[ch] && !Limits(ch).known) || (read.slope[ch] && !m_Slope[ch]);
  TakeFirstRead(read);
  for (int ch = 0; ch < Channels(); ++ch)
    if (redraw[ch]) ShowChannel(ch);
  LogNotRead(read);
  // The status as the watchdog holds it (a status never read shows nothing, not "0"), then as
  // this pass read it, with "%d"; a pass asking again that could not read it leaves it on show.
  if (first) m_Watchdog.ShowDefaults();
  if (read.status) {
    m_Watchdog.SetStatus(read.status.Value());
    kiv::ShowRead(this, m_Model.watchdog.status, read.status.Map([](int32_t s) { return QString::number(s); }));
  } else if (first) {
    Log(QStringLiteral("读取看门狗的状态失败"));
  }
  for (int ch = 0; ch < Channels(); ++ch) {
    EnableWrites(ch, Limits(ch).known);
    // The slider stands at the power-on value: one not read leaves it off (a fixed range too).
    if (!m_PowerOn[ch]) kiv::enableItem(this, Ids(ch).slider, false);
  }
  if (!first) return;  // a pass asking again: the read-back runs on
  m_bFirstShown = true;
  kiv::EndReading(this);
  SetTimer(kReadBackTimer, kReadBackMs);
}

// A value read before keeps it when a pass asking again could not read it.
void CTimerAOPage::TakeFirstRead(const FirstRead& read) {
  for (int ch = 0; ch < Channels(); ++ch) {
    m_PowerOn[ch] = m_PowerOn[ch].Refreshed(read.powerOn[ch]);
    m_Safe[ch] = m_Safe[ch].Refreshed(read.safe[ch]);
    m_Range[ch] = m_Range[ch].Refreshed(read.range[ch]);
    m_Slope[ch] = m_Slope[ch].Refreshed(read.slope[ch]);
  }
}

// Each kind of value a pass could not read is one log row.
void CTimerAOPage::LogNotRead(const FirstRead& read) {
  bool powerOnFailed = false, safeFailed = false, slopeFailed = false, rangeFailed = false;
  for (int ch = 0; ch < Channels(); ++ch) {
    powerOnFailed = powerOnFailed || !read.powerOn[ch];
    safeFailed = safeFailed || !read.safe[ch];
    slopeFailed = slopeFailed || !read.slope[ch];
    rangeFailed = rangeFailed || !read.range[ch];
  }
  if (rangeFailed) Log(QStringLiteral("读取输出模式失败"));
  if (powerOnFailed) Log(QStringLiteral("读取上电值失败"));
  if (safeFailed) Log(QStringLiteral("读取安全值失败"));
  if (slopeFailed) Log(QStringLiteral("读取输出斜率失败"));
}

// The channel's range, slope and values; a value not read, or with no range to convert by, is
// empty (a set button then refuses the empty edit). The slider and the value stand at the
// power-on value.
void CTimerAOPage::ShowChannel(int ch) {
  using namespace timer_ao_page;
  const SAoChannelIds& ids = Ids(ch);
  QComboBox* range = kiv::comboItem(this, ids.range);
  if (Kind(ch) == AoKind::Current) {
    kiv::ShowRead(range, m_Range[ch].Map([](int32_t code) { return RowOf(kCurrentRanges, code); }));
  } else {
    if (!m_Model.voltageRangeFixed) {
      range->clear();  // only the module's own range, its one entry
      const int row = m_Range[ch].Map([](int32_t code) { return RowOf(kVoltageRanges, code); }).ValueOr(-1);
      if (row >= 0) range->addItem(QString::fromUtf8(kVoltageRanges[size_t(row)].name));
    }
    kiv::ShowRead(range, Limits(ch).known ? kiv::ReadOf(0) : kiv::ReadValue<int>());
  }
  kiv::ShowRead(this, ids.slope, m_Slope[ch].Map([](int slope) { return slope < 16 ? slope : -1; }));

  const kiv::ao::RangeLimits limits = Limits(ch);
  if (limits.known) SetUpSlider(ch);
  const auto valueOf = [&limits](int32_t code) {
    return limits.known ? kiv::ReadOf(float(kiv::ao::ValueOfCode(limits, code))) : kiv::ReadValue<float>();
  };
  const auto text = [this](float v) { return Format(v); };
  const kiv::ReadValue<float> value = m_PowerOn[ch].Map(valueOf);
  if (value) {
    m_nSliderPos[ch] = int32_t(std::trunc(double(value.Value()) * kPositionScale));
    const QSignalBlocker quiet(Slider(ch));
    Slider(ch)->setValue(m_nSliderPos[ch]);
    m_nLastCode[ch] = m_PowerOn[ch].Value();
    m_fOutputValue[ch] = value.Value();
  }
  kiv::ShowRead(this, ids.value, value.Map(text));
  ShowStored(ch);
}

void CTimerAOPage::ShowStored(int ch) {
  using namespace timer_ao_page;
  const SAoChannelIds& ids = Ids(ch);
  const kiv::ao::RangeLimits limits = Limits(ch);
  const auto text = [&](int32_t code) {
    return limits.known ? kiv::ReadOf(Format(float(kiv::ao::ValueOfCode(limits, code)))) : kiv::ReadText();
  };
  for (int id : {ids.powerOnShown, ids.powerOnSet}) kiv::ShowRead(this, id, m_PowerOn[ch].Map(text));
  for (int id : {ids.safeShown, ids.safeSet}) kiv::ShowRead(this, id, m_Safe[ch].Map(text));
}

// ---- helpers ----

kiv::ao::RangeLimits CTimerAOPage::Limits(int ch) const {
  using namespace timer_ao_page;
  if (Kind(ch) == AoKind::Voltage && m_Model.voltageRangeFixed) return kiv::ao::LimitsOf(kFixedVoltageRange.code);
  if (!m_Range[ch] || RowOf(RangesOf(Kind(ch)), m_Range[ch].Value()) < 0) return {};
  return kiv::ao::LimitsOf(uint32_t(m_Range[ch].Value()));
}

QString CTimerAOPage::Format(double v) const { return QString::asprintf(m_Model.format, v); }

QSlider* CTimerAOPage::Slider(int ch) { return kiv::itemAs<QSlider>(this, Ids(ch).slider); }

void CTimerAOPage::SetUpSlider(int ch) {
  using namespace timer_ao_page;
  const SliderSetup* s = nullptr;
  if (Kind(ch) == AoKind::Voltage && m_Model.fixedVoltageSlider)
    s = m_Model.fixedVoltageSlider;
  else if (m_Range[ch])
    s = SliderOf(TimerAoSliders(), uint32_t(m_Range[ch].Value()));
  if (!s) return;
  QSlider* slider = Slider(ch);
  const QSignalBlocker quiet(slider);
  slider->setRange(s->min, s->max);
  slider->setSingleStep(s->lineSize);
  // Without a page size of its own a slider pages by a fifth of its range, as the platform's does.
  slider->setPageStep(s->pageSize ? s->pageSize : (s->max - s->min) / 5);
  slider->setTickInterval(s->tickStep);
  for (int i = 0; i < 3; ++i) kiv::setItemText(this, Ids(ch).labels[size_t(i)], QString::fromUtf8(s->labels[size_t(i)]));
}

void CTimerAOPage::EnableWrites(int ch, bool known) {
  using namespace timer_ao_page;
  const SAoChannelIds& ids = Ids(ch);
  for (int id : {ids.slider, ids.setPowerOn, ids.setSafe}) kiv::enableItem(this, id, known);
}

void CTimerAOPage::ShowValue(int ch, float value) {
  m_fOutputValue[ch] = value;
  kiv::setItemText(this, Ids(ch).value, Format(value));
}

// ---- user actions ----

void CTimerAOPage::OnCbnSelchangeRange(int ch) {
  using namespace timer_ao_page;
  QComboBox* combo = kiv::comboItem(this, Ids(ch).range);
  const int row = combo->currentIndex();
  if (row < 0 || row >= int(kCurrentRanges.size())) return;
  const int32_t code = int32_t(kCurrentRanges[size_t(row)].code);
  if (!QMR8642K_SetOutPutRangeDA(Handle(), m_nAddress, code, ch)) {
    Log(QStringLiteral("设置输出模式失败"));
    kiv::ShowRead(combo, m_Range[ch].Map([](int32_t kept) { return RowOf(kCurrentRanges, kept); }));  // kept by the module
    return;
  }
  m_Range[ch] = kiv::ReadOf(code);
  SetUpSlider(ch);
  EnableWrites(ch, true);
  ShowStored(ch);  // the codes the module holds, under the range it holds now
  QSlider* slider = Slider(ch);
  m_nSliderPos[ch] = slider->minimum();
  {
    const QSignalBlocker quiet(slider);
    slider->setValue(m_nSliderPos[ch]);
  }
  m_pPacer[ch]->cancel();
  ShowValue(ch, float(m_nSliderPos[ch] * 0.01 / 10000));
  WriteOutput(ch);  // the range's minimum
}

// A slope the module refuses puts the combo back on the module's slope (none when never read).
void CTimerAOPage::OnCbnSelchangeSlope(int ch) {
  QComboBox* combo = kiv::comboItem(this, Ids(ch).slope);
  const int index = combo->currentIndex();
  if (!QMR8642K_SetSlopeDA(Handle(), m_nAddress, index, ch)) {
    Log(QStringLiteral("设置输出斜率失败"));
    kiv::ShowRead(combo, m_Slope[ch]);  // none when never read
    return;
  }
  m_Slope[ch] = kiv::ReadOf(index);
}

void CTimerAOPage::OnHScroll(int ch, int position) {
  m_nSliderPos[ch] = position;
  ShowValue(ch, float(position * 0.01 / 10000));
  m_pPacer[ch]->step(position);  // writes the value text's code
}

void CTimerAOPage::OnEnChangeOutputValue(int ch) { WriteOutput(ch); }

void CTimerAOPage::WriteOutput(int ch) {
  const kiv::ao::RangeLimits limits = Limits(ch);
  const std::optional<double> x = kiv::TypedNumber(kiv::itemText(this, Ids(ch).value));
  if (!x) return;  // no number (yet): the output stays
  const std::optional<int32_t> code = kiv::ao::CodeOfValue(limits, float(*x));
  if (!code) return;  // no known range: nothing is written
  if (!QMR8642K_WriteDeviceDA(Handle(), m_nAddress, *code, ch)) {
    Log(QStringLiteral("设置AO输出值失败"));
    ShowHeldOutput(ch);
    return;
  }
  m_nLastCode[ch] = *code;
  m_Output[ch] = kiv::ReadOf(*code);
}

// After a refused output: the slider and the value text on the output the module holds (the
// read-back or the write it accepted last; an empty text while neither is known).
void CTimerAOPage::ShowHeldOutput(int ch) {
  const kiv::ao::RangeLimits limits = Limits(ch);
  const kiv::ReadValue<float> value = m_Output[ch].Map([&](int32_t code) {
    return limits.known ? kiv::ReadOf(float(kiv::ao::ValueOfCode(limits, code))) : kiv::ReadValue<float>();
  });
  if (value) {
    m_fOutputValue[ch] = value.Value();
    m_nSliderPos[ch] = int32_t(std::trunc(double(value.Value()) * kiv::output_counter::kPositionScale));
    const QSignalBlocker quiet(Slider(ch));
    Slider(ch)->setValue(m_nSliderPos[ch]);
  }
  kiv::ShowRead(this, Ids(ch).value, value.Map([this](float v) { return Format(v); }));
}

void CTimerAOPage::SetStoredValue(int ch, bool powerOn) {
  using namespace timer_ao_page;
  const SAoChannelIds& ids = Ids(ch);
  const kiv::ao::RangeLimits limits = Limits(ch);
  if (!limits.known) return;
  const int editId = powerOn ? ids.powerOnSet : ids.safeSet;
  const std::optional<double> x = kiv::ParseStoredNumber(kiv::itemText(this, editId), limits.min, limits.max);
  if (!x) {
    RefuseOutputValue(this, editId, powerOn, QStringLiteral("%1~%2").arg(limits.min).arg(limits.max));
    return;
  }
  const int32_t code = *kiv::ao::CodeOfValue(limits, float(*x));
  const bool done = powerOn ? QMR8642K_SetPowerOnValueDA(Handle(), m_nAddress, code, ch) != 0
                            : QMR8642K_SetSafeValueDA(Handle(), m_nAddress, code, ch) != 0;
  if (powerOn)
    Log(done ? QStringLiteral("设置上电值成功") : QStringLiteral("设置上电值失败"));
  else
    Log(done ? QStringLiteral("设置安全值成功") : QStringLiteral("设置安全值失败"));
  kiv::ReadValue<int32_t>& stored = powerOn ? m_PowerOn[ch] : m_Safe[ch];
  if (done) {
    stored = kiv::ReadOf(code);
    // The module's value now (the edit to set keeps what was typed).
    kiv::ShowRead(this, powerOn ? ids.powerOnShown : ids.safeShown,
                  stored.Map([&](int32_t c) { return Format(float(kiv::ao::ValueOfCode(limits, c))); }));
    return;
  }
  // Refused: the edit shows the value the module holds (empty when never read).
  kiv::ShowRead(this, editId, stored.Map([&](int32_t c) { return Format(kiv::ao::ValueOfCode(limits, c)); }));
}

// ---- timers ----

void CTimerAOPage::OnTimer(unsigned id) {
  using namespace timer_ao_page;
  if (m_Watchdog.OnTimer(id)) return;
  if (id != kReadBackTimer || !m_bReadBackGuard) return;
  // Until the round is shown; a request not taken (the last round still on its way) is asked at the next tick.
  m_bReadBackGuard = m_ReadBack.request(ReadBackJob{Handle(), m_nAddress, Channels()}) ? 0 : 1;
}

// Worker thread: every channel's output code, a failed read not stopping the others (one log row,
// under the worker's rule of runs); the channels not read show nothing.
CTimerAOPage::ReadBackRound CTimerAOPage::ReadBack(const ReadBackJob& job, kiv::WorkerCycle& cycle) {
  ReadBackRound round;
  bool failed = false;
  for (int ch = 0; ch < job.channels && !cycle.stopping(); ++ch) {
    int32_t code = 0;
    round.codes[ch] = kiv::FromCall(QMR8642K_GetDeviceDAVal(job.hDevice, job.address, &code, ch), code);
    failed = failed || !round.codes[ch];
  }
  if (failed) cycle.fail(QStringLiteral("获取AO输出值失败"));
  return round;
}

void CTimerAOPage::OnReadBack(const ReadBackRound& round) {
  // The module answers again after it was lost: what the first reads could not read is asked again.
  const bool all = std::all_of(round.codes.begin(), round.codes.begin() + Channels(),
                               [](const kiv::ReadValue<int32_t>& code) { return code.IsRead(); });
  if (!all) {
    m_bModuleLost = true;
  } else if (m_bModuleLost && !m_FirstRead.isRunning()) {
    m_bModuleLost = false;
    AskAgain();
  }
  for (int ch = 0; ch < Channels(); ++ch) {
    const kiv::ReadValue<int32_t>& code = round.codes[ch];
    m_Output[ch] = m_Output[ch].Refreshed(code);  // what a refused write goes back to
    const kiv::ao::RangeLimits limits = Limits(ch);
    kiv::ShowRead(this, Ids(ch).readBack, code.Map([&](int32_t c) {
      return limits.known ? kiv::ReadOf(Format(kiv::ao::ValueOfCode(limits, c))) : kiv::ReadText();
    }));
  }
  m_bReadBackGuard = 1;
}

bool CTimerAOPage::DestroyWindow() {
  using namespace timer_ao_page;
  KillTimer(kReadBackTimer);
  for (int ch = 0; ch < Channels(); ++ch)
    if (Port()) m_pPacer[ch]->flush();  // the last slider position still goes out
  m_ReadBack.stop();
  m_Watchdog.SwitchOff();  // the module's watchdog goes off with the page
  return CBaseDlgClass::DestroyWindow();
}

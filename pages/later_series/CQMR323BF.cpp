/*
 * Builds the counter page, hands its module reads to one worker per timer, and shows what comes
 * back. A tick runs from OnTimer, which packs a TickJob, through ReadTick on the worker to
 * OnTickRead, which stores the result and refreshes the controls. The start-up reads take the same
 * path inside the output timer's job. m_nStartStep and m_nModesRead remember how far they got, so
 * that a later tick resumes there. CreateControls has to run before the results arrive, since
 * controls are found by id. OnInitDialog makes the first request, and only if the base class
 * succeeds.
 */
#include "pages/later_series/CQMR323BF.h"

#include "core/CQMR8642K_RS485.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {
namespace qmr323bf {

namespace form = kiv::form;
namespace cnt = kiv::later_series::counter;
namespace cids = kiv::later_series::counter::ids;

constexpr int kCounterCaption = 1463;
constexpr int kCellWidth = 46;  // dialog units of a channel column
// In these four lists an item's index is the value of its bit in the mode word, so the order of
// the texts is part of the protocol. A word with bit kPhaseBit set, for example, means
// single-phase, which is item 1 of kInputModes.
constexpr const char* kWorkModes[] = {"计数器", "频率计"};
constexpr const char* kDirections[] = {"加计数", "减计数"};
constexpr const char* kOverflows[] = {"溢出重载", "溢出停止"};
constexpr const char* kInputModes[] = {"两相", "单相"};

// A combo without selection: what it stands for is not read yet.
template <size_t N>
QComboBox* Combo(int id, QWidget* parent, const char* const (&items)[N]) {
  auto* combo = kiv::makeControl<QComboBox>(id, parent);
  for (const char* text : items) kiv::addComboItem(combo, QString::fromUtf8(text));
  kiv::setComboSelection(combo, -1);
  return combo;
}

}  // namespace qmr323bf
}  // namespace

// What the page reads at its start: the steps in order from fromStep up to the first failure,
// then the channels' mode words from fromMode up to the first failure. A step not read this pass
// (before fromStep, failed, or after the failure) is not read here.
struct CQMR323BF::Startup {
  // This has to match both the steps array in ReadAtStart and kStartupFailures, which are indexed
  // by the same step number. It also serves as the value of m_nStartStep that means no step is
  // left.
  static constexpr int kSteps = 12;
  int fromStep = 0, fromMode = 0;
  int failedStep = -1;  // -1: every step read
  bool stopped = false;  // ended by the page's close before failedStep
  kiv::ReadValue<Values> counts, upper, lower, max, min, init;
  kiv::ReadValue<int> display;
  std::array<kiv::ReadValue<Bytes>, 3> alarmBytes;
  kiv::ReadValue<Bytes> running, inputs;
  std::array<kiv::ReadValue<CounterMode>, kChannels> modes;
  // Index of the first channel whose mode word is still unread, not a count for this pass. With
  // fromMode 3 and modesRead 6, this pass read channels 3, 4 and 5.
  int modesRead = 0;
};

// The readers are stored by timer id, and ids start at 1, so slot 0 stays empty; OnTimer and
// ReadPending test the pointer for that reason. Creating them here asks for no read: the first
// request is made in OnInitDialog.
CQMR323BF::CQMR323BF(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress) {
  for (unsigned timer : {kInputTimer, kOutputTimer, kCountTimer}) {
    auto& reader = m_Readers[timer];
    reader = std::make_unique<Reader>(this, kiv::WorkerMode::Armed, &CQMR323BF::ReadTick);
    reader->setFailurePause(0);  // the ticks pace the reads
    reader->onRow([this](const TickReading& r) { OnTickRead(r); });
  }
}

CQMR323BF::~CQMR323BF() = default;

// ---- layout ----

void CQMR323BF::CreateControls(unsigned) {
  using namespace qmr323bf;
  QGroupBox* outer = form::outerGroup(
      this, QStringLiteral("QMR-323BF(8路单相/4路两相隔离输入计数器,4路DO,8路DI,可报警)"), kCounterCaption);
  auto* column = new QVBoxLayout(outer);
  column->addLayout(CreateChannelGrid(outer));
  auto* lower = new QHBoxLayout;
  lower->addWidget(CreateReadGroup(outer));
  lower->addWidget(CreateAlarmGroup(outer));
  lower->addStretch(1);
  column->addLayout(lower);

  // The frame needs its layout from the start, because OnInitDialog adds the recorder through
  // frame->layout(), which would be null otherwise. On a page without a port the frame stays
  // empty.
  auto* frame = kiv::makeControl<QGroupBox>(cids::kRecorderFrame, QStringLiteral("保存计数值"), outer);
  new QVBoxLayout(frame);  // the recorder goes in once the port is found
  column->addWidget(frame);
  column->addStretch(1);
  // Has to come last, as it looks up by id the controls created above.
  ConnectChannelControls();
}

// One column per channel, one row per setting; the input mode spans the pair's two columns.
QGridLayout* CQMR323BF::CreateChannelGrid(QWidget* parent) {
  using namespace qmr323bf;
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(kiv::dluX(font(), 3));
  const int width = kiv::dluX(font(), kCellWidth);
  // Shared by the lambdas below: cells() places its widgets in this row and then moves it on,
  // while caption() leaves it alone. A row built without cells() therefore has to advance it by
  // hand, as the input mode row does.
  int row = 0;
  const auto caption = [&](const char* text) {
    grid->addWidget(new QLabel(QString::fromUtf8(text), parent), row, 0);
  };
  const auto cells = [&](const char* text, const std::function<QWidget*(int ch)>& make) {
    caption(text);
    for (int ch = 0; ch < kChannels; ++ch) {
      QWidget* w = make(ch);
      w->setFixedWidth(width);
      grid->addWidget(w, row, 1 + ch);
    }
    ++row;
  };
  const auto edits = [&](const char* text, const std::array<int, kChannels>& ids) {
    cells(text, [&](int ch) { return form::edit(ids[size_t(ch)], parent, 0, Qt::AlignRight | Qt::AlignVCenter); });
  };
  const auto buttons = [&](const char* text, const std::array<int, kChannels>& ids, const char* label) {
    cells(text, [&](int ch) { return form::button(ids[size_t(ch)], QString::fromUtf8(label), parent); });
  };
  cells("", [&](int ch) {
    auto* heading = new QLabel(QStringLiteral("[%1]").arg(ch), parent);
    heading->setAlignment(Qt::AlignCenter);
    return heading;
  });
  caption("输入模式");
  // Pair k covers channels 2k and 2k + 1, and column 0 holds the captions. Pair 2 thus starts at
  // column 1 + 2 * 2 = 5 and spans columns 5 and 6, under channels 4 and 5.
  for (int k = 0; k < cnt::kPairs; ++k)
    grid->addWidget(Combo(cids::kInputMode[size_t(k)], parent, kInputModes), row, 1 + 2 * k, 1, 2);
  ++row;
  cells("工作模式", [&](int ch) { return Combo(cids::kWorkMode[size_t(ch)], parent, kWorkModes); });
  cells("选择方向", [&](int ch) { return Combo(cids::kDirection[size_t(ch)], parent, kDirections); });
  cells("溢出控制", [&](int ch) { return Combo(cids::kOverflow[size_t(ch)], parent, kOverflows); });
  edits("计数值最小值", cids::kMinimum);
  edits("计数值最大值", cids::kMaximum);
  edits("计数初值", cids::kInitial);
  buttons("", cids::kSetLimits, "设置");
  cells("当前值", [&](int ch) {
    QLineEdit* e = form::valueEdit(cids::kCurrent[size_t(ch)], parent, 0, Qt::AlignRight | Qt::AlignVCenter);
    e->setEnabled(false);
    return e;
  });
  buttons("", cids::kReset, "重置");
  buttons("", cids::kStartStop, "");  // the caption once the running flags are read
  kiv::StatePictures& pictures = Pictures();
  cells("输入控制", [&](int ch) {
    auto* lamp = kiv::makeControl<kiv::StatePicture>(cids::kInputLamp[size_t(ch)], parent);
    pictures.SetLampPictures(lamp);
    return lamp;
  });
  // The input reading starts and stops beside the lamps it reads.
  grid->addWidget(form::button(cids::kStartInputRead, QStringLiteral("开始读取"), parent), row - 1, 1 + kChannels);
  // cells() has already moved on to the next row, so row - 1 is the lamps' row. The channels end
  // at column 8, which puts the two buttons in columns 9 and 10 and the stretch in column 11.
  grid->addWidget(form::button(cids::kStopInputRead, QStringLiteral("停止读取"), parent), row - 1, 2 + kChannels);
  grid->setColumnStretch(3 + kChannels, 1);
  return grid;
}

QWidget* CQMR323BF::CreateReadGroup(QWidget* parent) {
  using namespace qmr323bf;
  auto* box = new QWidget(parent);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* outputs = new QGroupBox(QStringLiteral("输出控制"), box);
  auto* outputRow = new QHBoxLayout(outputs);
  kiv::StatePictures& pictures = Pictures();
  for (int j = 0; j < kOutputs; ++j) {
    outputRow->addWidget(new QLabel(QStringLiteral("DO%1").arg(j), outputs));
    auto* out = kiv::makeControl<kiv::StatePicture>(cids::kOutput[size_t(j)], outputs);
    out->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDOUnknown);  // unknown until read
    connect(out, &kiv::StatePicture::clicked, this, [this, j] { OnBnClickedOutput(j); });
    outputRow->addWidget(out);
  }
  grid->addWidget(outputs, 0, 0, 1, 2);
  auto* reading = new QGroupBox(QStringLiteral("采集控制"), box);
  auto* readingRow = new QHBoxLayout(reading);
  readingRow->addWidget(form::button(cids::kStartCounterRead, QStringLiteral("开始读取"), reading));
  readingRow->addWidget(form::button(cids::kStopCounterRead, QStringLiteral("停止读取"), reading));
  grid->addWidget(reading, 1, 0);
  auto* display = new QHBoxLayout;
  display->addWidget(new QLabel(QStringLiteral("显示通道"), box));
  auto* channel = Combo(cids::kDisplayChannel, box, {"0", "1", "2", "3", "4", "5", "6", "7"});
  display->addWidget(channel);
  display->addStretch(1);
  grid->addLayout(display, 2, 0, 1, 2);
  return box;
}

QWidget* CQMR323BF::CreateAlarmGroup(QWidget* parent) {
  using namespace qmr323bf;
  auto* alarm = new QGroupBox(QStringLiteral("报警"), parent);
  auto* outerGrid = new QGridLayout(alarm);
  outerGrid->addWidget(new QLabel(QStringLiteral("报警通道"), alarm), 0, 0);
  auto* channel = Combo(cids::kAlarmChannel, alarm, {"0", "2", "4", "6"});
  kiv::setComboSelection(channel, 0);  // the page's choice, not a value of the module
  outerGrid->addWidget(channel, 0, 1);
  auto* counter = kiv::makeControl<QGroupBox>(cids::kAlarmGroup, QStringLiteral("计数器0"), alarm);
  auto* grid = new QGridLayout(counter);
  const int width = kiv::dluX(font(), kCellWidth);
  const auto value = [&](int id) {
    QLineEdit* e = form::edit(id, counter, 0, Qt::AlignRight | Qt::AlignVCenter);
    e->setFixedWidth(width);
    return e;
  };
  form::labelledRow(grid, 0, QStringLiteral("上限报警值"),
                    {value(cids::kUpperAlarm), Combo(cids::kUpperAlarmEnable, counter, {"禁止报警", "允许报警"})});
  form::labelledRow(grid, 1, QStringLiteral("下限报警值"),
                    {value(cids::kLowerAlarm), Combo(cids::kLowerAlarmEnable, counter, {"禁止报警", "允许报警"})});
  form::labelledRow(grid, 2, QStringLiteral("报警方式"),
                    {Combo(cids::kAlarmMode, counter, {"通道瞬时报警", "通道锁存报警"}),
                     form::button(cids::kSetAlarm, QStringLiteral("设置"), counter)});
  outerGrid->addWidget(counter, 1, 0, 1, 3);
  // These three start without a selection, so there is nothing to edit until the module's flags
  // are known. The lookup by id works here because the group's parent chain already reaches the
  // page.
  for (int id : {cids::kUpperAlarmEnable, cids::kLowerAlarmEnable, cids::kAlarmMode}) kiv::enableItem(this, id, false);
  return alarm;
}

void CQMR323BF::ConnectChannelControls() {
  using namespace qmr323bf;
  const auto onCombo = [this](int id, std::function<void()> f) {
    // activated is emitted when the user picks an item, not when code changes the selection, so
    // showing a value just read does not write it back to the module. It also fires when the item
    // already selected is picked again, so a handler cannot assume a change.
    connect(kiv::comboItem(this, id), &QComboBox::activated, this, [f = std::move(f)](int) { f(); });
  };
  for (int k = 0; k < cnt::kPairs; ++k) onCombo(cids::kInputMode[size_t(k)], [this, k] { OnCbnSelchangeInputMode(k); });
  for (int ch = 0; ch < kChannels; ++ch) {
    const auto i = size_t(ch);
    // The three combos of a channel share one handler and differ in the bit they pass. The input
    // mode combo is connected by pair instead, since its setting concerns both channels of the
    // pair.
    onCombo(cids::kWorkMode[i], [this, ch] { OnCbnSelchangeModeBit(ch, cnt::kWorkBit); });
    onCombo(cids::kDirection[i], [this, ch] { OnCbnSelchangeModeBit(ch, cnt::kDirectionBit); });
    onCombo(cids::kOverflow[i], [this, ch] { OnCbnSelchangeModeBit(ch, cnt::kOverflowBit); });
    kiv::onClicked(this, cids::kSetLimits[i], [this, ch] { OnBnClickedSetLimits(ch); });
    kiv::onClicked(this, cids::kReset[i], [this, ch] { OnBnClickedResetCount(ch); });
    kiv::onClicked(this, cids::kStartStop[i], [this, ch] { OnBnClickedStartStopCount(ch); });
  }
  kiv::onClicked(this, cids::kStartCounterRead, [this] { OnBnClickedStartCounterRead(); });
  kiv::onClicked(this, cids::kStopCounterRead, [this] { OnBnClickedStopCounterRead(); });
  kiv::onClicked(this, cids::kStartInputRead, [this] { OnBnClickedStartInputRead(); });
  kiv::onClicked(this, cids::kStopInputRead, [this] { OnBnClickedStopInputRead(); });
  kiv::onClicked(this, cids::kSetAlarm, [this] { OnBnClickedSetAlarmValues(); });
  onCombo(cids::kAlarmChannel, [this] { OnCbnSelchangeAlarmChannel(); });
  onCombo(cids::kUpperAlarmEnable, [this] { OnCbnSelchangeAlarmByte(0); });
  onCombo(cids::kLowerAlarmEnable, [this] { OnCbnSelchangeAlarmByte(1); });
  onCombo(cids::kAlarmMode, [this] { OnCbnSelchangeAlarmByte(2); });
  onCombo(cids::kDisplayChannel, [this] { OnCbnSelchangeDisplayChannel(); });
  // Nothing of a channel is written back before it is read.
  for (int ch = 0; ch < kChannels; ++ch) {
    const auto i = size_t(ch);
    for (int id : {cids::kWorkMode[i], cids::kDirection[i], cids::kOverflow[i], cids::kReset[i], cids::kStartStop[i]})
      kiv::enableItem(this, id, false);
  }
  for (int id : cids::kInputMode) kiv::enableItem(this, id, false);
}

// ---- start ----

bool CQMR323BF::OnInitDialog() {
  using namespace qmr323bf;
  if (!CBaseDlgClass::OnInitDialog()) return false;  // no port: no reads, no timers, no recorder
  // The recorder comes before the start-up reads, so every later check finds it whatever they gave.
  QWidget* frame = kiv::item(this, cids::kRecorderFrame);
  // The frame becomes the recorder's parent in Create, so the page keeps a plain pointer and does
  // not delete it. The pointer stays null when no port was found, which is why OnPageShowData
  // tests it before use.
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, frame);
  frame->layout()->addWidget(m_pRecorder);
  m_pRecorder->show();
  SetTimer(kOutputTimer, kOutputMs);                 // for the page's whole life
  // The start-up reads are the output reader's first request: while they fail, each tick reads
  // again from the failed step on the same worker, so the run of failures is one row and the
  // module's return another.
  kiv::BeginReading(this);
  // fromStep 0 asks for all start-up steps and fromMode 0 for all mode words. Output ticks that
  // fall due while this request is under way are refused, so the reads are not started twice. The
  // BeginReading above is closed by the EndReading of the first ShowStartup.
  m_Readers[kOutputTimer]->request(TickJob{kOutputTimer, Handle(), m_nAddress, 0, 0});
  return true;
}

namespace {
namespace qmr323bf {

// One text per start-up step, in the order of the steps array in ReadAtStart: step 3 reads the
// lower alarm limits, and entry 3 reports its failure. A step added or moved there needs the same
// change here, or a failure is logged under the wrong name.
constexpr const char* kStartupFailures[] = {
    "获取计数值失败",       "获取显示通道失败",     "获取上限报警值失败",   "获取下限报警值失败",
    "获取上限报警使能失败", "获取下限报警使能失败", "获取报警方式失败",     "获取计数器启停状态失败",
    "获取DI输入状态失败",   "获取计数值最大值失败", "获取计数值最小值失败", "获取计数值初值失败"};
}  // namespace qmr323bf
}  // namespace

// Worker thread: the start-up reads in order from the job's step, up to the first failure.
CQMR323BF::Startup CQMR323BF::ReadAtStart(const TickJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr323bf;
  Startup s;
  s.fromStep = std::max(0, job.fromStep);
  // modesRead starts at the resume point rather than at 0. If a step fails before the mode words
  // are reached, ShowStartup then stores the same position again, and the words read by earlier
  // passes are not asked for a second time.
  s.fromMode = s.modesRead = job.fromMode;
  const int32_t h = job.hDevice;
  const int a = job.address;
  // Reads a flag word and spreads it over one byte per channel, with bit ch going to bytes[ch]. A
  // word of 5 (binary 101) gives 1, 0, 1 and then five zeros. The result tells the step loop
  // whether to go on.
  const auto mask = [&](int32_t (*get)(int32_t, int32_t, int32_t*), kiv::ReadValue<Bytes>& out) {
    int32_t m = 0;
    out = kiv::FromCall(get(h, a, &m), m).Map([](int32_t bits) {
      Bytes bytes{};
      for (int ch = 0; ch < kChannels; ++ch) bytes[size_t(ch)] = (bits >> ch) & 1;
      return bytes;
    });
    return out.IsRead();
  };
  // The eight channels' values of one call.
  const auto values = [&](int32_t (*get)(int32_t, int32_t, int32_t*, int32_t, int32_t), kiv::ReadValue<Values>& out) {
    // The last two arguments of the call are the first and last channel, both included. The eight
    // values succeed or fail together, so a failed call leaves the whole set unread.
    Values v{};
    out = kiv::FromCall(get(h, a, v.data(), 0, kChannels - 1), v);
    return out.IsRead();
  };
  // The order here is the step number that failedStep and m_nStartStep refer to. The lambdas
  // capture the locals by reference, so they must not outlive this call.
  const std::function<bool()> steps[Startup::kSteps] = {
      [&] { return values(QMR8642K_GetCNTValue, s.counts); },
      [&] {
        int32_t channel = 0;
        s.display = kiv::FromCall(QMR8642K_GetLed(h, a, &channel), channel);
        return s.display.IsRead();
      },
      [&] { return values(QMR8642K_GetUpperLimitAlarmVal, s.upper); },
      [&] { return values(QMR8642K_GetLowerLimitAlarmVal, s.lower); },
      [&] { return mask(QMR8642K_GetUpperLimitAlarmEnable, s.alarmBytes[0]); },
      [&] { return mask(QMR8642K_GetLowerLimitAlarmEnable, s.alarmBytes[1]); },
      [&] { return mask(QMR8642K_GetLimitAlarmMode, s.alarmBytes[2]); },
      [&] { return mask(QMR8642K_GetEnableCNT, s.running); },
      [&] {
        Bytes inputs{};
        s.inputs = kiv::FromCall(QMR8642K_GetDeviceDI_Addr(h, a, cnt::kDIRegister, inputs.data(), 0, kChannels - 1), inputs);
        return s.inputs.IsRead();
      },
      [&] { return values(QMR8642K_GetCNTMaxValue, s.max); },
      [&] { return values(QMR8642K_GetCNTMinValue, s.min); },
      [&] { return values(QMR8642K_GetCNTInitValue, s.init); },
  };
  for (int i = s.fromStep; i < Startup::kSteps; ++i) {
    // Tested before each read so that closing the page waits for one call at most, not for the
    // whole list. A stop sets failedStep like a failure, but it is not passed to cycle.fail and so
    // is not reported as a read error.
    if (cycle.stopping()) {
      s.failedStep = i;
      s.stopped = true;
      return s;
    }
    if (!steps[i]()) {
      // Returning here also skips the mode words. If step 5 fails, steps up to 4 have been read, 6
      // to 11 have not been tried, and the next pass begins at 5.
      s.failedStep = i;
      cycle.fail(QString::fromUtf8(kStartupFailures[i]));
      return s;
    }
  }
  // Reached once no step is outstanding. On a later pass with fromStep 12 the loop above does
  // nothing, and only the missing words are read. The break leaves modesRead at the channel that
  // failed: if channel 3 fails, modesRead stays 3 and the next pass asks for channel 3 first.
  for (; s.modesRead < kChannels && !cycle.stopping(); ++s.modesRead) {
    int32_t word = 0;
    auto& mode = s.modes[size_t(s.modesRead)];
    mode = kiv::FromCall(QMR8642K_GetModeCNT(h, a, &word, s.modesRead), word).Map([](int32_t w) {
      return CounterMode{uint16_t(w)};
    });
    if (!mode) break;
  }
  // Decided before the failure is reported: a pass cut short by the page's close counts as
  // stopped, even if its last read failed, and logs nothing.
  s.stopped = s.modesRead < kChannels && cycle.stopping();
  if (s.modesRead < kChannels && !s.stopped) cycle.fail(QStringLiteral("获取输入模式失败"));
  return s;
}

// Each step read shows; the one that failed was logged by the reader, and the next output tick
// reads from it on.
void CQMR323BF::ShowStartup(const Startup& s) {
  using namespace qmr323bf;
  // A step this pass read replaces what was read before; one it did not read leaves it.
  const auto take = [](auto& into, const auto& fresh) { into = into.Refreshed(fresh); };
  take(m_Counts, s.counts);
  if (s.display) {
    take(m_Display, s.display);
    ShowDisplayChannel();
  }
  take(m_UpperAlarm, s.upper);
  take(m_LowerAlarm, s.lower);
  for (size_t b = 0; b < 3; ++b) take(m_AlarmBytes[b], s.alarmBytes[b]);
  take(m_Running, s.running);
  take(m_InputStates, s.inputs);
  // The limits come as one array for all channels but are kept per channel, because each channel's
  // limits are also set on their own. Every channel takes its element of the fresh array, or keeps
  // its earlier value when the array was not read.
  const auto takeChannels = [](Channels& into, const kiv::ReadValue<Values>& fresh) {
    for (size_t i = 0; i < into.size(); ++i) into[i] = into[i].Refreshed(fresh.Map([i](const Values& v) { return v[i]; }));
  };
  takeChannels(m_Max, s.max);
  takeChannels(m_Min, s.min);
  takeChannels(m_Init, s.init);
  // The resume point for OnTimer. A failure at step 5 stores 5; a pass without a failed step
  // stores 12, which ends the step part of the start-up.
  m_nStartStep = s.failedStep < 0 ? Startup::kSteps : s.failedStep;
  if (s.upper || s.lower || s.alarmBytes[0] || s.alarmBytes[1] || s.alarmBytes[2]) ShowAlarmChannel(AlarmChannel());
  for (int ch = 0; ch < kChannels; ++ch) {
    if (s.max || s.min || s.init) ShowLimits(ch);
    if (s.running) ShowRunning(ch);
  }
  // Goes over the words of this pass alone. Channels below fromMode were shown by an earlier pass
  // and are unread in this Startup, so they have nothing new to show.
  for (int ch = s.fromMode; ch < s.modesRead; ++ch) {
    take(m_Mode[size_t(ch)], s.modes[size_t(ch)]);
    ShowMode(ch);
  }
  m_nModesRead = s.modesRead;
  ShowCurrentAndLamps();
  // Closes the BeginReading of OnInitDialog exactly once, after the first pass, even if that pass
  // was incomplete. Setting m_bStarted also lets OnTimer attach the remaining start-up reads to
  // the output ticks.
  if (!m_bStarted) kiv::EndReading(this);
  m_bStarted = true;
}

// Both parts are needed: the steps can all be done while mode words are still missing, since the
// words are read after the last step.
bool CQMR323BF::StartupComplete() const { return m_nStartStep >= Startup::kSteps && m_nModesRead >= kChannels; }

// ---- timers ----

void CQMR323BF::OnTimer(unsigned id) {
  if (!m_pPort || id >= m_Readers.size() || !m_Readers[id]) return;
  // A tick that arrives after its reading was switched off is dropped here. The output timer has
  // no such switch.
  if ((id == kInputTimer && !m_bInputReading) || (id == kCountTimer && !m_bCounterReading)) return;
  TickJob job{id, Handle(), m_nAddress};
  // Without this the job keeps fromStep -1, and ReadTick does no start-up reads. When all steps
  // are done but the word of channel 3 is missing, the job carries 12 and 3.
  if (id == kOutputTimer && m_bStarted && !StartupComplete()) job.fromStep = m_nStartStep, job.fromMode = m_nModesRead;
  m_Readers[id]->request(job);  // refused while the last read is under way
}

bool CQMR323BF::ReadPending(unsigned timer) const {
  return timer < m_Readers.size() && m_Readers[timer] && m_Readers[timer]->isRequestPending();
}

// Worker thread: the read of one tick.
CQMR323BF::TickReading CQMR323BF::ReadTick(const TickJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr323bf;
  TickReading r;
  r.timer = job.timer;
  // Runs before the tick's own read, which follows even if a start-up step failed. The result is
  // held by shared_ptr because the header only declares Startup, and TickReading has to be
  // complete there.
  if (job.fromStep >= 0) r.startup = std::make_shared<const Startup>(ReadAtStart(job, cycle));
  Values counts{};
  Bytes states{};
  switch (job.timer) {
    case kInputTimer:
      r.states = cycle.expect(kiv::FromCall(QMR8642K_GetDeviceDI_Addr(job.hDevice, job.address, cnt::kDIRegister,
                                                                      states.data(), 0, kChannels - 1), states),
                              QStringLiteral("获取输入状态失败"));
      break;
    case kOutputTimer:
      // Fills the first four of the eight bytes; the others stay 0, and OnTickRead copies only the
      // first kOutputs.
      r.states = cycle.expect(kiv::FromCall(QMR8642K_DO_GetValue_Addr(job.hDevice, job.address, cnt::kDORegister,
                                                                      states.data(), 0, kOutputs - 1), states),
                              QStringLiteral("获取DO状态失败"));
      break;
    default:
      r.counts = cycle.expect(kiv::FromCall(QMR8642K_GetCNTValue(job.hDevice, job.address, counts.data(), 0, kChannels - 1), counts),
                              QStringLiteral("获取计数值失败"));
      break;
  }
  return r;
}

void CQMR323BF::OnTickRead(const TickReading& r) {
  if (r.startup) ShowStartup(*r.startup);
  // A live value whose read failed is not read until the next good read.
  if (r.timer == kOutputTimer) {
    // The new result is assigned directly, not merged with Refreshed as the start-up values are,
    // so a failed read discards the old states and the pictures turn to unknown instead of showing
    // stale outputs.
    m_Outputs = r.states.Map([](const Bytes& b) {
      OutputStates outputs{};
      std::copy_n(b.begin(), kOutputs, outputs.begin());
      return outputs;
    });
    ShowOutputs();
  } else if (r.timer == kInputTimer) {
    m_InputStates = r.states;
    // A failed read still refreshes the display, to show the lamps as unread, but it is not
    // counted.
    if (!r.states) return ShowCurrentAndLamps();
    ++m_nInputReads;
    OnPageShowData(false);
  } else {
    m_Counts = r.counts;
    if (!r.counts) return ShowCurrentAndLamps();
    ++m_nCountReads;
    // The flag is looked at when the result arrives, not when the read was requested. A read that
    // finishes after the counter reading was stopped is therefore still shown and counted, but
    // adds no row to the file.
    OnPageShowData(m_bCounterReading != 0);
  }
}

void CQMR323BF::ShowOutputs() {
  using namespace qmr323bf;
  for (int j = 0; j < kOutputs; ++j) {
    // Only a state of exactly 1 shows as on, any other value as off; an unread state stays unread
    // through Map.
    kiv::ShowRead(this, cids::kOutput[size_t(j)], Output(j).Map([](uint8_t state) { return state == 1; }));
  }
}

// The current values and input lamps; a count read also records its row (the input reads add
// none, so every row has a count of its own under the header of the count reading).
void CQMR323BF::OnPageShowData(bool record) {
  using namespace qmr323bf;
  ShowCurrentAndLamps();
  if (!record || !m_pRecorder || !m_pRecorder->IsRecording()) return;
  // The time is taken when the result is shown, not when the worker read the module. The fields
  // that follow have to keep the order of CsvHeader: the time, then channels 0 to 7, nine fields
  // in all.
  QString row = PadCsvField(CsvRowTime(QDateTime::currentDateTime()));
  for (int ch = 0; ch < kChannels; ++ch) row += PadCsvField(CurrentText(ch));
  m_pRecorder->WriteLine(row, 1, 0);
}

// Static, so the header is available without a page. A column added here must be added to the row
// built in OnPageShowData as well.
QString CQMR323BF::CsvHeader() {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int ch = 0; ch < kChannels; ++ch) header += PadCsvField(QStringLiteral("CNT%1").arg(ch));
  return header;
}

bool CQMR323BF::DestroyWindow() {
  // The timers go first, so no new read is requested while the page closes. Clearing the flags
  // then keeps a count result that still arrives from being recorded.
  killAllTimers();
  m_bCounterReading = m_bInputReading = 0;
  return CBaseDlgClass::DestroyWindow();
}

/*
 * Builds the page of four analogue outputs and four digital inputs, fills it from the module and
 * passes output changes back. A one-shot worker reads the stored settings into a FirstRead;
 * OnFirstRead copies them into the members, draws each channel, enables the writes and only then
 * starts the two polling timers. Codes become numbers only through the channel's range, so m_Range
 * has to be set before a value is shown. An output change goes through the channel's pacer to
 * WriteCode, and m_Output keeps the last code read or accepted, which ShowHeldOutput puts back
 * after a refusal.
 */
#include "pages/output_counter/CQMR3928.h"

#include "core/CQMR8642K_RS485.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/StoredValue.h"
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
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace {
namespace qmr3928 {

using namespace kiv::output_counter;
namespace form = kiv::form;
namespace ids = kiv::output_counter::ids3928;

constexpr int kNumberWidth = 36;  // dialog units
constexpr int kComboWidth = 56;

// One call's outcome: `call` fills the value and gives the library's result.
template <class Call>
kiv::ReadValue<int32_t> Take(Call call) {
  // The call finishes in its own statement, so value is filled before it is handed on with the
  // result. A failed call thus ends as "not read" and not as a genuine 0.
  int32_t value = 0;
  const int64_t result = call(&value);
  return kiv::FromCall(result, value);
}

// The text is a UTF-8 literal, and the width limit of 30 dialog units is converted with the
// parent's font, so it grows with the font.
QPushButton* SmallButton(int id, const char* text, QWidget* parent) {
  QPushButton* b = form::button(id, QString::fromUtf8(text), parent);
  b->setMaximumWidth(kiv::dluX(parent->font(), 30));
  return b;
}

}  // namespace qmr3928
}  // namespace

// The first read runs once; the read-back and input workers are armed again for each round.
// ReadFirst touches no widget: it works from the Job it is given, and its result reaches the
// controls through the onRow handler.
CQMR3928::CQMR3928(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_FirstRead(this, kiv::WorkerMode::Once, &CQMR3928::ReadFirst),
      m_ReadBack(this, kiv::WorkerMode::Armed, &CQMR3928::ReadBack),
      m_Inputs(this, kiv::WorkerMode::Armed, &CQMR3928::ReadInputs) {
  m_FirstRead.onRow([this](const FirstRead& read) { OnFirstRead(read); });
  m_ReadBack.setFailurePause(0);  // the window timers pace the reads
  m_Inputs.setFailurePause(0);
  m_ReadBack.onRow([this](const ReadBackRound& round) { OnReadBack(round); });
  m_Inputs.onRow([this](const InputRound& round) {
    ShowInputLamps(round);
    m_bInputGuard = 1;
  });
}

CQMR3928::~CQMR3928() = default;

// ---- template ----

void CQMR3928::CreateControls(unsigned) {
  using namespace qmr3928;
  // The pacers are made before Connect wires the signals, because releasing a slider calls flush
  // on its channel's pacer.
  for (int ch = 0; ch < kChannels; ++ch)  // on the context's clock, given by now
    m_pPacer[ch] = new kiv::ao::SliderPacer(this, [this, ch](int) {
      // The callback's int is ignored: the code written comes from the text in the value edit at
      // that moment. An unknown range or a text that is no number writes nothing and leaves the
      // controls as they are.
      const S3928Range* r = ChannelRange(ch);
      const std::optional<double> x = kiv::TypedNumber(kiv::itemText(this, ids::kValue[ch]));
      // Refused: the slider and the text back on the output the module holds.
      if (r && x && !WriteCode(ch, CodeOf3928(*r, float(*x)))) ShowHeldOutput(ch);
    }, Context().clock);
  QGroupBox* outer = form::outerGroup(this, QStringLiteral("QMR-3928(4路模拟量输出,4路数字量输入模块)"), ids::kCaption);
  auto* layout = new QVBoxLayout(outer);
  auto* outputs = new QGroupBox(QStringLiteral("模拟量输出"), outer);
  auto* grid = new QGridLayout(outputs);
  // Two channels to a row: channel 3 goes to row 3 / 2 = 1, column 3 % 2 = 1.
  for (int ch = 0; ch < kChannels; ++ch) grid->addWidget(CreateOutput(outputs, ch), ch / 2, ch % 2);
  layout->addWidget(outputs);
  auto* below = new QHBoxLayout;
  below->addWidget(CreateInputs(outer));
  below->addWidget(CreateOtherSettings(outer));
  below->addStretch(1);
  layout->addLayout(below);
  layout->addStretch(1);
  // Connecting comes last because Connect looks the controls up by id, so they must all exist by
  // then.
  for (int ch = 0; ch < kChannels; ++ch) Connect(ch);
}

// Builds one channel's box. Labels for units and slider ends are created empty, since their texts
// depend on the range and are set by ApplyRange.
QWidget* CQMR3928::CreateOutput(QWidget* parent, int ch) {
  using namespace qmr3928;
  auto* group = kiv::makeControl<QGroupBox>(ids::kOutputGroups[ch], QStringLiteral("通道%1").arg(ch), parent);
  auto* grid = new QGridLayout(group);
  auto* range = kiv::makeControl<QComboBox>(ids::kRange[ch], group);
  range->setMinimumWidth(kiv::dluX(font(), kComboWidth));
  // ShowChannel selects the row that Row3928 gives for the module's range code, so the order of
  // these items must agree with that function.
  for (const char* item : {"-10~+10V", "0～20mA", "4～20mA"}) range->addItem(QString::fromUtf8(item));
  form::labelledRow(grid, 0, QStringLiteral("量程选择"), {range});
  auto* slider = kiv::makeControl<QSlider>(ids::kSlider[ch], Qt::Horizontal, group);
  slider->setTickPosition(QSlider::TicksBelow);
  grid->addWidget(slider, 1, 0, 1, 6);
  auto* labels = new QHBoxLayout;
  const Qt::Alignment where[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  for (int i = 0; i < 3; ++i) {
    auto* label = kiv::makeControl<QLabel>(ids::kLabels[ch][size_t(i)], QString(), group);
    label->setAlignment(where[i]);
    labels->addWidget(label, 1);
  }
  grid->addLayout(labels, 2, 0, 1, 6);
  // Unit labels 0 and 1 belong to the output value and the read-back; CreateStoredGroup uses 2 to
  // 5.
  auto unit = [&](int i) { return kiv::makeControl<QLabel>(ids::kUnits[ch][size_t(i)], QString(), group); };
  form::labelledRow(grid, 3, QStringLiteral("输出值"),
                    {form::edit(ids::kValue[ch], group, kNumberWidth), unit(0), new QLabel(QStringLiteral("回读值"), group),
                     form::valueEdit(ids::kReadBack[ch], group, kNumberWidth), unit(1)});
  grid->addWidget(CreateStoredGroup(group, ch, true), 4, 0, 1, 6);
  grid->addWidget(CreateStoredGroup(group, ch, false), 5, 0, 1, 6);
  return group;
}

// Serves both the power-on and the safe value: the flag picks the title, the ids and the unit
// labels. The first edit shows the code kept from the module, the second takes the user's new
// value, so typing does not disturb what was read.
QWidget* CQMR3928::CreateStoredGroup(QWidget* parent, int ch, bool powerOn) {
  using namespace qmr3928;
  auto* group = new QGroupBox(powerOn ? QStringLiteral("上电值") : QStringLiteral("安全值"), parent);
  auto* row = new QHBoxLayout(group);
  // Index of the first of two neighbouring unit labels: 2 and 3 for power-on, 4 and 5 for safe. An
  // overlap would give two labels the same id, and ApplyRange would leave one without its unit.
  const size_t u = powerOn ? 2 : 4;
  row->addWidget(new QLabel(QStringLiteral("原始值"), group));
  row->addWidget(form::valueEdit(powerOn ? ids::kPowerOnShown[ch] : ids::kSafeShown[ch], group, kNumberWidth));
  row->addWidget(kiv::makeControl<QLabel>(ids::kUnits[ch][u], QString(), group));
  row->addWidget(new QLabel(QStringLiteral("设定值"), group));
  row->addWidget(form::edit(powerOn ? ids::kPowerOnSet[ch] : ids::kSafeSet[ch], group, kNumberWidth));
  row->addWidget(kiv::makeControl<QLabel>(ids::kUnits[ch][u + 1], QString(), group));
  for (auto [id, text] : {std::pair{powerOn ? ids::kSetPowerOn[ch] : ids::kSetSafe[ch], "设置"},
                          std::pair{powerOn ? ids::kGetPowerOn[ch] : ids::kGetSafe[ch], "获取"}}) {
    row->addWidget(SmallButton(id, text, group));
  }
  return group;
}

QWidget* CQMR3928::CreateInputs(QWidget* parent) {
  using namespace qmr3928;
  auto* group = new QGroupBox(QStringLiteral("数字量输入"), parent);
  auto* layout = new QVBoxLayout(group);
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  kiv::StatePictures& pictures = Pictures();
  for (int ch = 0; ch < kChannels; ++ch) {
    auto* input = kiv::makeControl<QGroupBox>(ids::kInputGroups[ch], QStringLiteral("通道%1").arg(ch), group);
    auto* grid = new QGridLayout(input);
    auto* lamp = kiv::makeControl<kiv::StatePicture>(ids::kLamp[ch], input);
    pictures.SetLampPictures(lamp);
    kiv::ShowRead(lamp, kiv::ReadValue<bool>());  // not read yet
    grid->addWidget(new QLabel(QStringLiteral("输入状态"), input), 0, 0);
    grid->addWidget(lamp, 0, 1);
    grid->addWidget(kiv::makeControl<QCheckBox>(ids::kSafeEnable[ch], QStringLiteral("安全输出使能"), input), 1, 0, 1, 2);
    row->addWidget(input);
  }
  layout->addWidget(new QLabel(QStringLiteral("* 1(高):红灯 0(低):绿灯"), group));
  return group;
}

QWidget* CQMR3928::CreateOtherSettings(QWidget* parent) {
  using namespace qmr3928;
  auto* group = new QGroupBox(QStringLiteral("其它设置"), parent);
  auto* grid = new QGridLayout(group);
  auto* slope = kiv::makeControl<QComboBox>(ids::kSlope, group);
  // The slope read from the module is used directly as the row, without a mapping as for the
  // range, so the order of kSlopeItems3928 must follow the module's codes.
  for (const char* item : kSlopeItems3928) slope->addItem(QString::fromUtf8(item));
  form::labelledRow(grid, 0, QStringLiteral("模拟量输出斜率"), {slope});
  grid->addWidget(new QLabel(QStringLiteral("*4个模拟量输出通道共用此配置"), group), 1, 0, 1, 4);
  form::labelledRow(grid, 2, QStringLiteral("安全通信时间"),
                    {form::edit(ids::kSafeTime, group, kNumberWidth, Qt::AlignRight | Qt::AlignVCenter),
                     new QLabel(QStringLiteral("* 0.1s"), group), SmallButton(ids::kSetSafeTime, "设置", group),
                     SmallButton(ids::kGetSafeTime, "获取", group)});
  // The time counts in units of 0.1 s: 5 is 0.5 s and 65535 is 6553.5 s.
  grid->addWidget(new QLabel(QStringLiteral("范围:5~65535\n禁用:0"), group), 3, 1, 1, 3);
  // activated fires only on a choice by the user, so showing a slope that was read does not set it
  // again.
  connect(slope, &QComboBox::activated, this, [this] { OnCbnSelchangeSlope(); });
  kiv::onClicked(this, ids::kSetSafeTime, [this] { OnBnClickedSetSafeTime(); });
  kiv::onClicked(this, ids::kGetSafeTime, [this] { OnBnClickedGetSafeTime(); });
  return group;
}

// valueChanged and textChanged also fire when code changes the control. ApplyRange, MoveSlider and
// ShowHeldOutput therefore block signals while they set the slider or the text; otherwise a value
// just read would come back as user input.
void CQMR3928::Connect(int ch) {
  using namespace qmr3928;
  connect(kiv::comboItem(this, ids::kRange[ch]), &QComboBox::activated, this, [this, ch] { OnCbnSelchangeRange(ch); });
  connect(Slider(ch), &QSlider::valueChanged, this, [this, ch](int position) { OnHScroll(ch, position); });
  connect(Slider(ch), &QSlider::sliderReleased, this, [this, ch] { m_pPacer[ch]->flush(); });
  connect(kiv::itemAs<QLineEdit>(this, ids::kValue[ch]), &QLineEdit::textChanged, this,
          [this, ch] { OnEnChangeOutputValue(ch); });
  kiv::onClicked(this, ids::kSetPowerOn[ch], [this, ch] { OnBnClickedSetPowerOn(ch); });
  kiv::onClicked(this, ids::kSetSafe[ch], [this, ch] { OnBnClickedSetSafe(ch); });
  kiv::onClicked(this, ids::kGetPowerOn[ch], [this, ch] { OnBnClickedGetPowerOn(ch); });
  kiv::onClicked(this, ids::kGetSafe[ch], [this, ch] { OnBnClickedGetSafe(ch); });
  kiv::onClicked(this, ids::kSafeEnable[ch], [this, ch] { OnBnClickedSafeOutputEnable(ch); });
}

// ---- start-up ----

CQMR3928::Job CQMR3928::Snapshot() const { return {Handle(), m_nAddress, Port() ? &Port()->m_DI : nullptr, Port()}; }

// Without a port no reading begins. ReadFirst dereferences job.port, so the snapshot may be taken
// only after FindPort has succeeded. The method returns before the values are there; the reading
// state begun here is ended by OnFirstRead.
bool CQMR3928::OnInitDialog() {
  // The page base's initialisation (tooltip) is not used on this page.
  if (!FindPort()) return false;
  kiv::BeginReading(this);
  m_FirstRead.start(Snapshot());
  return true;
}

// Worker thread: each channel's range, power-on, safe and output codes, then the slope, the
// safe-communication time and the safe-output enables; each a read or not read.
CQMR3928::FirstRead CQMR3928::ReadFirst(const Job& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3928;
  // complete stays false until the last call is done, so a round cut short by closing is told
  // apart from one in which some calls failed.
  FirstRead read;
  const int32_t h = job.hDevice;
  const int a = job.address;
  // A stop is noticed between channels, after the current channel's remaining calls. A failed call
  // does not end the loop; only its own field stays not read.
  for (int ch = 0; ch < kChannels && !cycle.stopping(); ++ch) {
    read.range[ch] = Take([&](int32_t* v) { return QMR8642K_GetOutPutRangeDA(h, a, v, ch); });
    read.powerOn[ch] = Take([&](int32_t* v) { return QMR8642K_GetPowerOnValueDA(h, a, v, ch); });
    read.safe[ch] = Take([&](int32_t* v) { return QMR8642K_GetSafeValueDA(h, a, v, ch); });
    read.output[ch] = Take([&](int32_t* v) { return QMR8642K_GetDeviceDAVal(h, a, v, ch); });
  }
  if (cycle.stopping()) return read;
  // Channel 0 is asked for all four, as the outputs share one slope.
  read.slope = Take([&](int32_t* v) { return QMR8642K_GetSlopeDA(h, a, v, 0); });
  read.safeTime = Take([&](int32_t* v) { return QMR8642K_GetDevSafeTime(h, a, v); });
  // The four enables arrive packed in one int32_t and are split by memory order: on a
  // little-endian machine 0x00000100 sets byte 1, which is channel 1. Bytes must hold at least the
  // four bytes copied.
  read.enables = Take([&](int32_t* v) { return job.port->m_DO.GetDeviceSafeOutENDO(a, v); }).Map([](int32_t e) {
    Bytes bytes{};
    std::memcpy(bytes.data(), &e, sizeof e);  // byte i = channel i, as stored
    return bytes;
  });
  read.complete = true;
  return read;
}

void CQMR3928::OnFirstRead(const FirstRead& read) {
  using namespace qmr3928;
  if (!read.complete) return;  // closing
  for (int ch = 0; ch < kChannels; ++ch) {
    // The three stored values go into the members before ShowChannel, which reads them from there;
    // only the output is passed in, and ShowChannel stores it itself.
    m_Range[size_t(ch)] = read.range[size_t(ch)];
    if (!m_Range[size_t(ch)]) Log(QStringLiteral("获取%1通道量程失败").arg(ch));
    m_PowerOn[size_t(ch)] = read.powerOn[size_t(ch)];
    m_Safe[size_t(ch)] = read.safe[size_t(ch)];
    ShowChannel(ch, read.output[size_t(ch)]);
  }
  m_Slope = read.slope.Map([](int32_t s) { return int(s); });
  kiv::ShowRead(kiv::comboItem(this, ids::kSlope), m_Slope);
  if (!m_Slope) Log(QStringLiteral("获取输出斜率失败"));
  // Set before ShowSafeTime, which takes no argument and so depends on the member.
  m_SafeTime = read.safeTime;
  ShowSafeTime();
  if (!m_SafeTime) Log(QStringLiteral("获取设备安全时间失败"));
  ShowSafeOutputEnable(read.enables);
  if (!read.enables) Log(QStringLiteral("读取紧急输出使能状态失败"));
  kiv::EndReading(this);
  // Comes after EndReading so that it has the last word on these controls: a channel without a
  // usable range keeps them disabled, since no number could be turned into a code.
  for (int ch = 0; ch < kChannels; ++ch) EnableWrites(ch, ChannelRange(ch) != nullptr);
  // The timers start only now, so they pace no reads while the first read is still using the
  // module.
  SetTimer(k3928ReadBackTimer, k3928ReadBackMs);
  SetTimer(k3928InputTimer, k3928InputMs);
}

// Null while the range code is not read, and also when the lookup finds no range for it, so
// callers test the pointer before using it.
const kiv::output_counter::S3928Range* CQMR3928::ChannelRange(int ch) const {
  const kiv::ReadValue<int32_t>& code = m_Range[size_t(ch)];
  return code ? kiv::output_counter::Range3928(uint32_t(code.Value())) : nullptr;
}

// A value not read is logged and shown empty (an output not read leaves the slider where it is).
void CQMR3928::ShowChannel(int ch, const kiv::ReadValue<int32_t>& output) {
  using namespace qmr3928;
  kiv::ShowRead(kiv::comboItem(this, ids::kRange[ch]), m_Range[size_t(ch)].Map(Row3928));
  const S3928Range* r = ChannelRange(ch);
  // The slider needs its new limits before ShowHeldOutput moves it; under the old ones the
  // position could be clipped.
  if (r) ApplyRange(ch);
  m_Output[size_t(ch)] = output;
  ShowHeldOutput(ch);  // still suppressed: not written
  ShowStored(ch);
  if (!output) Log(QStringLiteral("获取%1通道输出值失败").arg(ch));
  if (!m_PowerOn[size_t(ch)]) Log(QStringLiteral("获取%1通道上电值失败").arg(ch));
  if (!m_Safe[size_t(ch)]) Log(QStringLiteral("获取%1通道安全值失败").arg(ch));
  // Lifted only when the controls show the module's output, so filling them is not taken for a
  // change by the user.
  m_bWriteSuppressed[ch] = false;
}

// ---- helpers ----

// The power-on and safe "原始值" edits: each code by the channel's range, empty when not read.
void CQMR3928::ShowStored(int ch) {
  using namespace qmr3928;
  // The edit also stays empty when the code was read but the range is unknown: ValueText then
  // gives a value not read, and Map passes it through.
  const auto text = [this, ch](int32_t code) { return ValueText(ch, code); };
  kiv::ShowRead(this, ids::kPowerOnShown[ch], m_PowerOn[size_t(ch)].Map(text));
  kiv::ShowRead(this, ids::kSafeShown[ch], m_Safe[size_t(ch)].Map(text));
}

QSlider* CQMR3928::Slider(int ch) { return kiv::itemAs<QSlider>(this, qmr3928::ids::kSlider[ch]); }

void CQMR3928::ApplyRange(int ch) {
  using namespace qmr3928;
  const S3928Range* r = ChannelRange(ch);
  if (!r) return;
  QSlider* slider = Slider(ch);
  {
    // New limits can push the current position to an end and emit valueChanged; blocked, this does
    // not reach OnHScroll as a move by the user.
    const QSignalBlocker quiet(slider);
    slider->setRange(r->slider.min, r->slider.max);
  }
  slider->setSingleStep(r->slider.lineSize);
  slider->setTickInterval(r->slider.tickStep);
  for (int i = 0; i < 3; ++i) kiv::setItemText(this, ids::kLabels[ch][size_t(i)], QString::fromUtf8(r->slider.labels[size_t(i)]));
  // Covers all six unit labels of the channel, including those in the power-on and safe groups.
  for (int id : ids::kUnits[ch]) kiv::setItemText(this, id, QString::fromUtf8(r->unit));
}

// Moves the slider without reporting it as user input. The position is read back because the
// slider clamps it: with limits 0 to 100, a request for 120 stores 100, so m_nSliderPos matches
// what is displayed.
void CQMR3928::MoveSlider(int ch, int position) {
  const QSignalBlocker quiet(Slider(ch));
  Slider(ch)->setValue(position);
  m_nSliderPos[ch] = Slider(ch)->value();
}

// The range combo and the two get buttons are left alone, so a range can still be chosen for a
// channel whose range is not known.
void CQMR3928::EnableWrites(int ch, bool known) {
  using namespace qmr3928;
  for (int id : {ids::kSlider[ch], ids::kValue[ch], ids::kSetPowerOn[ch], ids::kSetSafe[ch]}) kiv::enableItem(this, id, known);
}

// Signals are not blocked here, unlike in ShowHeldOutput, so a changed text does reach
// OnEnChangeOutputValue.
void CQMR3928::SetValueText(int ch, const QString& text) { kiv::setItemText(this, qmr3928::ids::kValue[ch], text); }

kiv::ReadText CQMR3928::ValueText(int ch, int32_t code) const {
  using namespace qmr3928;
  // Without a range the code has no unit or scale, so the result is "not read" and not the bare
  // code.
  const S3928Range* r = ChannelRange(ch);
  return r ? kiv::ReadOf(kiv::ao::Fixed3(float(ValueOf3928(*r, code)))) : kiv::ReadText();
}

// A refused code is a log row; the page keeps the code the module holds.
bool CQMR3928::WriteCode(int ch, int32_t code) {
  if (!QMR8642K_WriteDeviceDA(Handle(), m_nAddress, code, ch)) {
    Log(QStringLiteral("设置%1通道输出值失败").arg(ch));
    return false;
  }
  // Updated only after the module accepted the code; ShowHeldOutput relies on this to return to
  // the earlier output after a refusal.
  m_Output[size_t(ch)] = kiv::ReadOf(code);
  return true;
}

// The value text and the slider on the output the module holds (an empty text when not known).
void CQMR3928::ShowHeldOutput(int ch) {
  using namespace qmr3928;
  const S3928Range* r = ChannelRange(ch);
  // A value only from a code by a range the page knows.
  const kiv::ReadValue<float> value = m_Output[size_t(ch)].Map([r](int32_t code) {
    return r ? kiv::ReadOf(float(ValueOf3928(*r, code))) : kiv::ReadValue<float>();
  });
  // When no value is known, m_fOutputValue and the slider keep their last state and only the text
  // is cleared.
  if (value) {
    m_fOutputValue[ch] = value.Value();
    // The position is cut toward zero, not rounded: a sum of 3.7 gives 3 and -3.7 gives -3.
    // MoveSlider then clamps it to the range's limits.
    MoveSlider(ch, int(std::trunc(double(m_fOutputValue[ch]) * kPositionScale + r->positionOffset)));
  }
  // Blocks textChanged, so putting the held value back after a refused write does not itself count
  // as an edit and ask for another write.
  const QSignalBlocker quiet(kiv::item(this, ids::kValue[ch]));
  kiv::ShowRead(this, ids::kValue[ch], value.Map([](float v) { return kiv::ao::Fixed3(v); }));
}

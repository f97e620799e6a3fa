/*
 * Shows and sets the range, output, safe value and power-on value of the analog outputs. A worker
 * pass reads the four settings as raw codes, and OnParamsRead merges them into per-channel members
 * that remember whether they were ever read. Codes are turned into text, and typed numbers into
 * codes, with the channel's range, so nothing can be shown or typed for a channel until its range
 * is known. Writes run directly in the click handlers: they check the typed values first, then
 * call the device library and show what the module holds. A change of ranges ends in a full new
 * read, since the other texts depend on them.
 */
#include "pages/later_series/CQMR3142_AO.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/CBatchList.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace qmr3142_ao {

using namespace kiv::later_series::mixed;
namespace form = kiv::form;
// The device calls take a first and a last channel, both included, so a whole block is 0 to
// kAOLast.
constexpr int kAOLast = kChannels - 1;
constexpr int kAOEditW = 36, kAOSliderW = 84, kAORangeW = 48, kAORateW = 32, kAOButtonW = 26;  // dialog units
// The range code for which ShowChannel uses the smaller slider steps.
constexpr int kAOHalfScaleRange = 15;
// Distance of the tick marks and page step in codes; the half-scale value is 409 / 2 rounded down,
// which keeps about the same number of ticks on a slider half as long.
constexpr int kTicksFull = 409, kTicksHalf = 204;
}  // namespace qmr3142_ao
}  // namespace

// All that SetStored needs to handle the safe values: register, write and read calls, edits, the
// member holding the codes, and the messages. The %1 in the failure of a single channel takes its
// number, so channel 2 reads 设置AO2安全值失败; the text for all channels has no place for one.
const CQMR3142_AO::Stored CQMR3142_AO::kSafeValues{
    kiv::later_series::mixed::regs::kAOSafe, QMR8642K_SetSafeValueDA_Addr, QMR8642K_GetSafeValueDA_Addr, IDC_SAFE, &CQMR3142_AO::m_Safe,
    "安全值超出量程范围", "设置AO%1安全值失败", "设置AO0~AO3安全值失败", "回读AO安全值失败"};
// The same set for the power-on values. Register, calls, edits and member must belong to one
// setting, because SetStored uses them together without a check.
const CQMR3142_AO::Stored CQMR3142_AO::kPowerOnValues{
    kiv::later_series::mixed::regs::kAOPowerOn, QMR8642K_SetPowerOnValueDA_Addr, QMR8642K_GetPowerOnValueDA_Addr, IDC_POWER_ON,
    &CQMR3142_AO::m_PowerOn, "上电值超出量程范围", "设置AO%1上电值失败", "设置AO0~AO3上电值失败", "回读AO上电值失败"};

// The read does not start here but in OnInitDialog, once the port is found and the controls are
// filled. OnParamsRead works on the controls, so it has to be delivered on the UI thread.
CQMR3142_AO::CQMR3142_AO(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Reader(this, kiv::WorkerMode::Once, &CQMR3142_AO::ReadParams) {
  m_Reader.onRow([this](const Reading& r) { OnParamsRead(r); });
}

CQMR3142_AO::~CQMR3142_AO() = default;

// The const_cast lets const methods look up the slider; the window itself is not changed by it.
QSlider* CQMR3142_AO::Slider(int ch) const {
  return kiv::itemAs<QSlider>(const_cast<CQMR3142_AO*>(this), IDC_SLIDER[size_t(ch)]);
}

// ---- layout ----

void CQMR3142_AO::CreateControls(unsigned) {
  using namespace qmr3142_ao;
  auto* column = new QVBoxLayout(this);
  column->addWidget(CreateChannelRows(this));
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(form::button(IDC_GET_ALL, QStringLiteral("获取所有设置"), this));
  column->addLayout(bottom);
  column->addStretch(1);

  // The lookups go by id, so these connections must follow CreateChannelRows.
  kiv::onClicked(this, IDC_GET_ALL, [this] { OnBnClickedGetAll(); });
  kiv::onClicked(this, IDC_SET_RANGES, [this] { OnBnClickedSetRanges(); });
  kiv::onClicked(this, IDC_SET_ALL_SAFE, [this] { OnBnClickedSetAllSafe(); });
  kiv::onClicked(this, IDC_SET_ALL_POWER_ON, [this] { OnBnClickedSetAllPowerOn(); });
  // Copies only the selection. The module gets the ranges when OnBnClickedSetRanges runs.
  kiv::onClicked(this, IDC_FOLLOW_RANGE, [this] {
    const int sel = kiv::comboSelection(kiv::comboItem(this, IDC_RANGE[0]));
    for (int ch = 1; ch < kChannels; ++ch) kiv::setComboSelection(kiv::comboItem(this, IDC_RANGE[size_t(ch)]), sel);
  });
  // One loop serves both value columns; the address of the id array decides which follow button it
  // belongs to. The inner lambda keeps that pointer, so the arrays must outlive the window.
  for (const std::array<int, 4>* edits : {&IDC_SAFE, &IDC_POWER_ON}) {
    kiv::onClicked(this, edits == &IDC_SAFE ? IDC_FOLLOW_SAFE : IDC_FOLLOW_POWER_ON, [this, edits] {
      for (int ch = 1; ch < kChannels; ++ch) kiv::setItemText(this, (*edits)[size_t(ch)], kiv::itemText(this, (*edits)[0]));
    });
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    kiv::onClicked(this, IDC_SET_OUTPUT[i], [this, ch] { OnBnClickedSetOutput(ch); });
    kiv::onClicked(this, IDC_DO_READ_BACK[i], [this, ch] { OnBnClickedReadBack(ch); });
    kiv::onClicked(this, IDC_SET_SAFE[i], [this, ch] { OnBnClickedSetSafe(ch); });
    kiv::onClicked(this, IDC_SET_POWER_ON[i], [this, ch] { OnBnClickedSetPowerOn(ch); });
    // Unlike the combo signal activated, valueChanged also fires when code moves the slider. Code
    // that sets range or position therefore blocks the signals first.
    connect(Slider(ch), &QSlider::valueChanged, this, [this, ch](int position) { OnHScroll(ch, position); });
  }
}

// One row per output; the column buttons under the range, safe and power-on columns.
QWidget* CQMR3142_AO::CreateChannelRows(QWidget* parent) {
  using namespace qmr3142_ao;
  auto* w = new QWidget(parent);
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(0, 0, 0, 0);
  const QFont& f = parent->font();
  const char* headings[] = {"", "板载量程", "", "输出值", "", "回读值", "", "安全值", "", "上电值", "", "输出速率"};
  const auto small = [&](int id, const char* text) {
    QPushButton* b = form::button(id, QString::fromUtf8(text), w);
    b->setMaximumWidth(kiv::dluX(f, kAOButtonW));
    return b;
  };
  // The index of a heading is its grid column, 0 to 11; the empty ones stand above the channel
  // names, sliders and buttons.
  for (int c = 0; c < int(std::size(headings)); ++c) grid->addWidget(new QLabel(QString::fromUtf8(headings[c]), w), 0, c);
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    const int row = ch + 1;
    grid->addWidget(new QLabel(QStringLiteral("AO%1").arg(ch), w), row, 0);
    auto* range = kiv::makeControl<QComboBox>(IDC_RANGE[i], w);
    range->setMinimumWidth(kiv::dluX(f, kAORangeW));
    grid->addWidget(range, row, 1);
    auto* sliderBox = new QWidget(w);
    auto* sliderColumn = new QVBoxLayout(sliderBox);
    sliderColumn->setContentsMargins(0, 0, 0, 0);
    sliderColumn->setSpacing(0);
    auto* slider = kiv::makeControl<QSlider>(IDC_SLIDER[i], Qt::Horizontal, sliderBox);
    slider->setMinimumWidth(kiv::dluX(f, kAOSliderW));
    slider->setTickPosition(QSlider::TicksBelow);
    sliderColumn->addWidget(slider);
    auto* scale = new QHBoxLayout;
    for (int id : {IDC_SCALE_MIN[i], IDC_SCALE_MID[i], IDC_SCALE_MAX[i]}) {
      scale->addWidget(kiv::makeControl<QLabel>(id, QString(), sliderBox), 0, Qt::AlignCenter);
      // Stretches between the labels, but not after the last, keep the marks at the left end, the
      // middle and the right end of the slider.
      if (id != IDC_SCALE_MAX[i]) scale->addStretch(1);
    }
    sliderColumn->addLayout(scale);
    grid->addWidget(sliderBox, row, 2);
    grid->addWidget(form::edit(IDC_OUTPUT[i], w, kAOEditW), row, 3);
    grid->addWidget(small(IDC_SET_OUTPUT[i], "设置"), row, 4);
    grid->addWidget(form::valueEdit(IDC_READ_BACK[i], w, kAOEditW), row, 5);
    grid->addWidget(small(IDC_DO_READ_BACK[i], "回读"), row, 6);
    grid->addWidget(form::edit(IDC_SAFE[i], w, kAOEditW), row, 7);
    grid->addWidget(small(IDC_SET_SAFE[i], "设置"), row, 8);
    grid->addWidget(form::edit(IDC_POWER_ON[i], w, kAOEditW), row, 9);
    grid->addWidget(small(IDC_SET_POWER_ON[i], "设置"), row, 10);
    auto* rate = kiv::makeControl<QComboBox>(IDC_RATE[i], w);
    rate->setMinimumWidth(kiv::dluX(f, kAORateW));
    rate->setEnabled(false);  // no function on this module
    grid->addWidget(rate, row, 11);
  }
  // The first line below the channels: with four of them in rows 1 to 4, the follow buttons go to
  // row 5 and the set buttons to row 6.
  const int last = kChannels + 1;
  const struct {
    int column, follow, set;
  } columnButtons[] = {{1, IDC_FOLLOW_RANGE, IDC_SET_RANGES}, {7, IDC_FOLLOW_SAFE, IDC_SET_ALL_SAFE},
                       {9, IDC_FOLLOW_POWER_ON, IDC_SET_ALL_POWER_ON}, {11, IDC_FOLLOW_RATE, IDC_SET_RATES}};
  for (const auto& b : columnButtons) {
    grid->addWidget(form::button(b.follow, QStringLiteral("跟随AO0"), w), last, b.column);
    grid->addWidget(form::button(b.set, QStringLiteral("设置"), w), last + 1, b.column);
  }
  // The rate column has no function, so its buttons are disabled like its combos.
  for (int id : {IDC_FOLLOW_RATE, IDC_SET_RATES}) kiv::enableItem(w, id, false);
  // Extra width goes to the slider column; the edits and buttons keep their size.
  grid->setColumnStretch(2, 1);
  return w;
}

// Prepares sliders and range lists, then starts the first read. Without a port it stops before any
// of this and reports failure.
bool CQMR3142_AO::OnInitDialog() {
  using namespace qmr3142_ao;
  if (!FindPort()) return false;
  for (int ch = 0; ch < kChannels; ++ch) {
    QSlider* slider = Slider(ch);
    const QSignalBlocker quiet(slider);
    slider->setRange(0, kFullScale);
    slider->setTickInterval(kTicksFull);
    slider->setPageStep(kTicksFull);
    QComboBox* range = kiv::comboItem(this, IDC_RANGE[size_t(ch)]);
    // Entries are added in table order, so a selection index is also an index into kAORanges;
    // OnBnClickedSetRanges relies on that.
    for (const RangeEntry& e : kAORanges) kiv::addComboItem(range, QString::fromUtf8(e.text), e.code);
  }
  // Stays disabled until OnParamsRead, which enables it again however the pass ended.
  kiv::enableItem(this, IDC_GET_ALL, false);
  m_Reader.start({Handle(), m_nAddress});
  return true;
}

// ---- the parameter read ----

void CQMR3142_AO::ReadUnread() {
  using namespace qmr3142_ao;
  // A setting counts as read only when all its channels are. One missing value in any of the four
  // settings is enough to read everything again, unless a pass is already running.
  const auto all = [](const Channels& c) { return std::ranges::all_of(c, [](const kiv::ReadValue<int32_t>& v) { return v.IsRead(); }); };
  if (m_Reader.isRunning() || (all(m_Range) && all(m_Output) && all(m_PowerOn) && all(m_Safe))) return;
  kiv::enableItem(this, IDC_GET_ALL, false);
  m_Reader.start({Handle(), m_nAddress});
}

// Runs on the worker, so it works from the job and the cycle alone and touches neither controls
// nor members. Each setting is one call for all channels.
CQMR3142_AO::Reading CQMR3142_AO::ReadParams(const Job& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3142_ao;
  Reading r;
  const struct {
    kiv::ReadValue<Codes>* into;
    int32_t (*get)(int32_t, int32_t, int32_t, int32_t*, int32_t, int32_t);
    int reg;
    const char* failure;
  } steps[] = {
      {&r.range, QMR8642K_GetOutPutRangeDA_Addr, regs::kAORange, "获取AO量程失败"},
      {&r.output, QMR8642K_GetDeviceDAVal_Addr, regs::kAOOutput, "获取AO输出值失败"},
      {&r.powerOn, QMR8642K_GetPowerOnValueDA_Addr, regs::kAOPowerOn, "获取AO上电值失败"},
      {&r.safe, QMR8642K_GetSafeValueDA_Addr, regs::kAOSafe, "获取AO安全值失败"},
  };
  for (const auto& s : steps) {
    // Checked before each call, so a stop waits for at most the call in progress. Returning here
    // skips the line that marks the reading complete, and OnParamsRead then drops it.
    if (cycle.stopping()) return r;
    Codes codes{};
    *s.into = kiv::FromCall(s.get(job.handle, job.address, s.reg, codes.data(), 0, kAOLast), codes);
    // A failure is logged and leaves this setting unread, but the next ones are still tried.
    if (!*s.into) cycle.log(QString::fromUtf8(s.failure));
  }
  // A stop that arrives during the last call also counts as incomplete, even though all four calls
  // were made.
  r.complete = !cycle.stopping();
  return r;
}

// Takes the result of a pass into the members and redraws the channels. The button comes back
// before the test for a stopped pass, or a stop would leave it disabled.
void CQMR3142_AO::OnParamsRead(const Reading& r) {
  using namespace qmr3142_ao;
  kiv::enableItem(this, IDC_GET_ALL, true);
  if (!r.complete) return;  // stopped: nothing shown
  // A setting whose re-read failed keeps the value read before (the failure is a row).
  const auto take = [](const kiv::ReadValue<Codes>& read, Channels& channels) {
    // Splits the block into channels. If the range call failed but the output call worked, each
    // channel keeps its old range and the new output code is shown on that scale.
    for (size_t i = 0; i < channels.size(); ++i)
      channels[i] = channels[i].Refreshed(read.Map([i](const Codes& c) { return c[i]; }));
  };
  take(r.range, m_Range);
  take(r.output, m_Output);
  take(r.powerOn, m_PowerOn);
  take(r.safe, m_Safe);
  for (int ch = 0; ch < kChannels; ++ch) ShowChannel(ch);
  ++m_nReadsShown;
}

// Redraws one channel from the members, replacing any typed text that was not yet written.
void CQMR3142_AO::ShowChannel(int ch) {
  using namespace qmr3142_ao;
  const size_t i = size_t(ch);
  // The 0 for an unread range is only a filler: what is derived from it is used only inside the
  // test that the range was read.
  const uint32_t range = uint32_t(m_Range[i].ValueOr(0));
  kiv::ShowRead(this, IDC_RANGE[i], m_Range[i].Map([](int32_t code) { return RangeIndex(kAORanges, uint32_t(code)); }));
  // The scale marks of the range read (none for a code with no limits).
  const int ids[] = {IDC_SCALE_MIN[i], IDC_SCALE_MID[i], IDC_SCALE_MAX[i]};
  for (int k = 0; k < 3; ++k)
    kiv::ShowRead(this, ids[k], m_Range[i].Map([k](int32_t code) {
      float min = 0, max = 0;
      QString unit;
      if (!GetRangeLimits(uint32_t(code), min, max, unit)) return kiv::ReadText();
      // The middle mark is the mean of the limits: for 0 and 10 the marks read 0.0, 5.0 and 10.0,
      // each followed by the unit.
      const float values[] = {min, (min + max) / 2, max};
      return kiv::ReadOf(QString::asprintf("%0.1f%s", double(values[k]), qUtf8Printable(unit)));
    }));
  QSlider* slider = Slider(ch);
  // A new range can clamp the position, and that move would otherwise reach OnHScroll as if the
  // user had dragged the slider.
  const QSignalBlocker quiet(slider);
  const bool half = range == kAOHalfScaleRange;
  if (m_Range[i]) {
    // The range has to be set before the value. QSlider clamps a value to its current range, so an
    // output code above the old maximum would be cut.
    slider->setRange(0, AOSliderMax(range));
    slider->setTickInterval(half ? kTicksHalf : kTicksFull);
    slider->setPageStep(half ? kTicksHalf : kTicksFull);
  }
  if (m_Output[i]) slider->setValue(m_Output[i].Value());
  // Both are needed: the output gives the position, and the range gives the text that a drag
  // produces.
  slider->setEnabled(m_Range[i] && m_Output[i]);
  kiv::ShowRead(this, IDC_OUTPUT[i], Text(ch, m_Output[i]));
  // The pass has just read the output from the module, so it also serves as the read-back value.
  kiv::ShowRead(this, IDC_READ_BACK[i], Text(ch, m_Output[i]));
  kiv::ShowRead(this, IDC_SAFE[i], Text(ch, m_Safe[i]));
  kiv::ShowRead(this, IDC_POWER_ON[i], Text(ch, m_PowerOn[i]));
}

// A code means nothing without its channel's range, so the text depends on both having been read.
kiv::ReadText CQMR3142_AO::Text(int ch, const kiv::ReadValue<int32_t>& code) const {
  return kiv::Combine([](int32_t range, int32_t c) { return kiv::later_series::mixed::AOCodeText(uint32_t(range), c); },
                      m_Range[size_t(ch)], code);
}

void CQMR3142_AO::OnBnClickedGetAll() {
  // A click during a pass only asks it to stop and tells the user to try again; it does not queue
  // a new read.
  if (m_Reader.isRunning()) {
    m_Reader.requestStop();
    kiv::appMessageBox(this, QStringLiteral("正在停止获取设备参数线程，请稍后重试！"));
    return;
  }
  kiv::enableItem(this, IDC_GET_ALL, false);
  m_Reader.start({Handle(), m_nAddress});
}

// ---- writes ----

std::optional<int32_t> CQMR3142_AO::TypedCode(int ch, int editId, const char* refusal) {
  using namespace qmr3142_ao;
  // Three cases end in no code and the same refusal box: text that is not a number, a range that
  // was never read, and a value AOValueCode does not accept for the range.
  const std::optional<double> v = kiv::TypedNumber(kiv::itemText(this, editId));
  const kiv::ReadValue<int32_t>& range = m_Range[size_t(ch)];
  const std::optional<int32_t> code = v && range ? AOValueCode(uint32_t(range.Value()), *v) : std::nullopt;
  if (!code) kiv::appMessageBox(this, QString::fromUtf8(refusal));
  return code;
}

// Writes one output and then reads it back. If the text is refused or the write fails, the edit
// returns to the last known output and no read-back follows.
void CQMR3142_AO::OnBnClickedSetOutput(int ch) {
  using namespace qmr3142_ao;
  const size_t i = size_t(ch);
  const std::optional<int32_t> code = TypedCode(ch, IDC_OUTPUT[i], "超出量程范围");
  if (!code) {
    kiv::ShowRead(this, IDC_OUTPUT[i], Text(ch, m_Output[i]));
    return;
  }
  Codes codes{};
  // The array is indexed by channel even for a single write: for AO2 the code goes into codes[2]
  // and the call gets 2 as both first and last.
  codes[i] = *code;
  if (!QMR8642K_WriteDeviceDA_Addr(Handle(), m_nAddress, regs::kAOOutput, codes.data(), ch, ch)) {
    Log(QStringLiteral("设置AO输出值失败"));
    kiv::ShowRead(this, IDC_OUTPUT[i], Text(ch, m_Output[i]));  // refused: the module's output
    return;
  }
  // Kept as soon as the write succeeds, so a read-back that fails afterwards does not lose the
  // output now in force.
  m_Output[i] = kiv::ReadOf(*code);
  Slider(ch)->setEnabled(true);  // the range is known: the code was converted with it
  kiv::ShowRead(this, IDC_OUTPUT[i], Text(ch, m_Output[i]));  // what the module took, not the typed text
  OnBnClickedReadBack(ch);
}

// Affects only the read-back box; m_Output keeps its value whatever comes back. It runs on the
// button and after each successful output write.
void CQMR3142_AO::OnBnClickedReadBack(int ch) {
  using namespace qmr3142_ao;
  Codes codes{};
  const kiv::ReadValue<int32_t> back = kiv::FromCall(QMR8642K_GetDeviceDAVal_Addr(Handle(), m_nAddress, regs::kAOOutput, codes.data(), ch, ch), codes[size_t(ch)]);
  if (!back) Log(QStringLiteral("回读AO输出值失败"));
  // A failed read-back shows nothing (not the last one's value).
  kiv::ShowRead(this, IDC_READ_BACK[size_t(ch)], Text(ch, back));
}

// The slider position is itself the code. Dragging only fills the output edit; nothing is sent
// until the set button is pressed, which converts that text back through TypedCode.
void CQMR3142_AO::OnHScroll(int ch, int position) { kiv::ShowRead(this, IDC_OUTPUT[size_t(ch)], Text(ch, position)); }

// Writes the ranges of all channels as one block, after checking that the choices go together and
// that no channel lacks a code. Nothing is sent if either check fails.
void CQMR3142_AO::OnBnClickedSetRanges() {
  using namespace qmr3142_ao;
  Codes codes{};
  int currents = 0, chosen = 0;
  QStringList unset;  // neither read nor chosen: the block is not written (0 would be a range)
  for (int ch = 0; ch < kChannels; ++ch) {
    const int sel = kiv::comboSelection(kiv::comboItem(this, IDC_RANGE[size_t(ch)]));
    if (sel < 0 && !m_Range[size_t(ch)]) unset << QStringLiteral("AO%1").arg(ch);
    codes[size_t(ch)] = m_Range[size_t(ch)].ValueOr(0);  // only written when read (else refused above)
    // A channel with nothing selected but a known code takes part with that code, so the block
    // write leaves its range as it was.
    if (sel < 0) continue;
    ++chosen;
    // Holds only while kAORanges lists the voltage ranges first and the current ranges from
    // kFirstCurrentAORange on.
    if (sel >= kFirstCurrentAORange) ++currents;
    codes[size_t(ch)] = int32_t(kAORanges[size_t(sel)].code);
  }
  // Passes when the choices are all voltage or all current. Four choices with one current range
  // give 1 against 4 and are refused; 0 or 4 current ranges go on.
  if (currents != 0 && currents != chosen) {
    kiv::appMessageBox(this, QStringLiteral("配置量程不合规范，退出配置。\r\n注意：所有通道，需要同为电压量程或者同为电流量程。"));
    return;
  }
  if (!unset.isEmpty()) {
    kiv::appMessageBox(this, kiv::batch::NotSetText(unset, "量程"));
    return;
  }
  if (!QMR8642K_SetOutPutRangeDA_Addr(Handle(), m_nAddress, regs::kAORange, codes.data(), 0, kAOLast)) {
    Log(QStringLiteral("设置AO量程失败"));
    return;
  }
  // m_Range is not changed here; the new read brings in the ranges together with the codes shown
  // on them.
  OnBnClickedGetAll();
}

// The same channel as first and last makes SetStored write one value and use the failure text with
// the channel number.
void CQMR3142_AO::OnBnClickedSetSafe(int ch) { SetStored(kSafeValues, ch, ch); }
void CQMR3142_AO::OnBnClickedSetAllSafe() { SetStored(kSafeValues, 0, qmr3142_ao::kAOLast); }
void CQMR3142_AO::OnBnClickedSetPowerOn(int ch) { SetStored(kPowerOnValues, ch, ch); }
void CQMR3142_AO::OnBnClickedSetAllPowerOn() { SetStored(kPowerOnValues, 0, qmr3142_ao::kAOLast); }

// The typed values of channels first..last (each checked first: one refused writes none), one
// write, and the read-back shown.
void CQMR3142_AO::SetStored(const Stored& s, int first, int last) {
  // Resolves to m_Safe or m_PowerOn of this window, so the update after the write lands in the
  // right member.
  Channels& stored = this->*s.codes;
  const auto showStored = [&] {
    for (int c = first; c <= last; ++c) kiv::ShowRead(this, s.edits[size_t(c)], Text(c, stored[size_t(c)]));
  };
  Codes codes{};  // only channels first..last are written: each typed
  for (int ch = first; ch <= last; ++ch) {
    const std::optional<int32_t> code = TypedCode(ch, s.edits[size_t(ch)], s.refusal);
    // With four values typed and AO2 refused, nothing is written and all four edits return to
    // their stored values, including the ones that were valid.
    if (!code) return showStored();
    codes[size_t(ch)] = *code;
  }
  if (!s.set(Handle(), m_nAddress, s.reg, codes.data(), first, last)) {
    Log(first == last ? QString::fromUtf8(s.failure).arg(first) : QString::fromUtf8(s.allFailure));
    return showStored();  // refused: the edits show what the module holds (empty where never read)
  }
  // From here on the accepted codes are what a later refusal restores; the read-back below goes
  // only to the edits.
  for (int ch = first; ch <= last; ++ch) stored[size_t(ch)] = kiv::ReadOf(codes[size_t(ch)]);
  // A read-back that fails is a row; the edits show what the module took, not the typed text.
  Codes back{};
  const bool readBack = s.get(Handle(), m_nAddress, s.reg, back.data(), first, last) != 0;
  if (!readBack) Log(QString::fromUtf8(s.readBackFailure));
  // Shows the module's own answer where there is one, so a value it adjusted becomes visible, and
  // otherwise the code that was sent.
  for (int ch = first; ch <= last; ++ch)
    kiv::ShowRead(this, s.edits[size_t(ch)], Text(ch, readBack ? back[size_t(ch)] : codes[size_t(ch)]));
}

/*
 * Shows and edits one digital input and one digital output, with the bus reads done by workers
 * that get the handle, address and modes as a snapshot. Results come back tagged with the mode
 * they were read for; TakeInputSide and TakeOutputSide store them in the members, and the display
 * methods show the members, not the raw result. Values that depend on a mode are dropped when the
 * mode has changed in the meantime. The show part of FirstReadsStep sets the modes and then arms
 * the output poller, so it has to run before the mode-dependent controls and polls mean anything.
 */
#include "pages/output_counter/CQMR3437DIO.h"

#include "core/StatePictures.h"
#include "pages/base/ReadForm.h"
#include "pages/output_counter/Models.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <span>
#include <utility>

namespace {
namespace qmr3437dio {

using namespace kiv::output_counter;
using namespace kiv::output_counter::dio3437;
namespace io = kiv::output_counter::ids3437;
namespace form = kiv::form;

constexpr int kNumberW = 44;  // dialog units
constexpr const char* kWidthTip = "以0.1ms为单位，实际值为设置值*0.1ms。";
// The order of both lists is fixed by the mode numbers, which start at 1: row 0 is mode 1, so the
// counter, row 3, is input mode 4 and the pulse output, also row 3, is output mode 4.
constexpr const char* kDIModeItems[] = {"普通DI输入", "低到高锁存", "高到低锁存", "计数", "频率"};
constexpr const char* kDOModeItems[] = {"立即输出", "低到高延时", "高到低延时", "脉冲输出"};

// A state or flag as read: 0 off, 1 on; another value or no read is not read.
kiv::ReadValue<bool> FlagOf(const std::optional<uint8_t>& v) {
  return v && *v <= 1 ? kiv::ReadOf(*v == 1) : kiv::ReadValue<bool>();
}

// A numbered row of a side: caption, edit, unit or note, and up to two buttons.
struct SNumberRow {
  const char* caption;
  int edit;
  const char* unit;
  int button;
  const char* buttonText;
  // An id of 0 means no second button, and an empty note takes no grid line of its own; the row
  // counts in the two Build methods follow from that.
  int button2 = 0;
  const char* button2Text = "";
  const char* note = "";
};
constexpr SNumberRow kInputNumbers[] = {
    {"低电平最小宽度", io::kDILowWidth, "0.1ms", io::kSetDILowWidth, "设置"},
    {"高电平最小宽度", io::kDIHighWidth, "0.1ms", io::kSetDIHighWidth, "设置"},
    {"计数/频率值", io::kCount, "", io::kSetCount, "设置计数值"},
};
constexpr SNumberRow kOutputNumbers[] = {
    {"延迟时间", io::kDelay, "0.1ms", io::kSetDelay, "设置"},
    {"高电平宽度", io::kDOHighWidth, "0.1ms", io::kSetDOHighWidth, "设置"},
    {"低电平宽度", io::kDOLowWidth, "0.1ms", io::kSetDOLowWidth, "设置"},
    {"脉冲个数", io::kPulseCount, "", io::kStartPulses, "开始", io::kStopPulses, "停止", "(0:连续输出; >0有限输出)"},
    {"追加个数", io::kPulseAdd, "", io::kAddPulses, "追加", 0, "", "(0:清空追加)"},
};
// The edits the pollers refresh; typing in one is kept until it is applied.
constexpr int kRefreshedEdits[] = {io::kDelay, io::kDOHighWidth, io::kDOLowWidth, io::kPulseCount, io::kPulseAdd,
                                   io::kCount};

QLabel* Label(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

QComboBox* ModeCombo(int id, std::span<const char* const> items, QWidget* parent) {
  auto* combo = kiv::makeControl<QComboBox>(id, parent);
  for (const char* item : items) kiv::addComboItem(combo, QString::fromUtf8(item));
  // Qt selects the first item added to an empty combo, which would show a mode nobody has read;
  // the selection is cleared until a read sets it.
  kiv::setComboSelection(combo, -1);
  return combo;
}

// The combo row of a mode read (a mode the combo does not have selects none).
kiv::ReadValue<int> ModeRowOf(const kiv::ReadValue<int>& mode) {
  // Mode 5 gives row 4. A mode not read stays not read, since Map acts on a value that is there.
  return mode.Map([](int m) { return m - 1; });
}

kiv::StatePicture* MakeLamp(int id, QWidget* parent) { return kiv::makeControl<kiv::StatePicture>(id, parent); }

// Rows of numbers from `row` on: caption, edit, unit, buttons, a note on the line below. Returns
// the next row.
int NumberRows(QGridLayout* grid, int row, std::span<const SNumberRow> rows, QWidget* parent) {
  for (const SNumberRow& r : rows) {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(form::button(r.button, QString::fromUtf8(r.buttonText), parent));
    if (r.button2) buttons->addWidget(form::button(r.button2, QString::fromUtf8(r.button2Text), parent));
    buttons->addStretch(1);
    form::labelledRow(grid, row, QString::fromUtf8(r.caption), {form::edit(r.edit, parent, kNumberW), Label(r.unit, parent)});
    // The buttons share the caption's grid line, and the increment here moves on to the line a
    // note would take.
    grid->addLayout(buttons, row++, 3);
    if (*r.note) grid->addWidget(Label(r.note, parent), row++, 1, 1, 3);
  }
  return row;
}

}  // namespace qmr3437dio
}  // namespace

// The read functions capture nothing, so on the worker they depend on the snapshot alone and
// cannot touch members or widgets. The result handlers do capture this and update the controls.
CQMR3437DIO::CQMR3437DIO(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_DOPoller(this, kiv::WorkerMode::Armed,
                 [](const qmr3437dio::SSideRead& s, kiv::WorkerCycle& cycle) {
  using namespace qmr3437dio;
                   // The input half is left empty, which is why the result handlers test each half
                   // before using it.
                   return SSides{{}, ReadOutputSide(s.handle, s.address, s.doMode, [&](const QString& t) { cycle.fail(t); })};
                 }),
      m_DIPoller(this, kiv::WorkerMode::Armed,
                 [](const qmr3437dio::SSideRead& s, kiv::WorkerCycle& cycle) {
  using namespace qmr3437dio;
                   return SSides{ReadInputSide(s.handle, s.address, s.diMode, s.diReads, false,
                                               [&](const QString& t) { cycle.fail(t); }),
                                 {}};
                 }),
      m_Reader(this, kiv::WorkerMode::Once, [](const qmr3437dio::SSideRead& s, kiv::WorkerCycle& cycle) {
        return ReadSides(s, [&](const QString& t) { cycle.fail(t); });
      }) {
  using namespace qmr3437dio;
  m_DOPoller.setInterval(k3437DOPollMs);
  m_DOPoller.setPacing(kiv::Pacing::AfterEnd);
  m_DOPoller.onResult([this](const SSides& r) {
    if (r.out) OnRefresh(*r.out);
  });
  m_DIPoller.setInterval(k3437DIPollMs);
  m_DIPoller.setPacing(kiv::Pacing::AfterEnd);
  m_DIPoller.onResult([this](const SSides& r) {
    // A result may still be on its way when reading is stopped; the check drops it, so the display
    // does not change after the stop.
    if (r.in && m_DIPoller.isArmed()) OnShowData(*r.in);
  });
  // The reader delivers both halves: after a mode change on one side the other side's display is
  // brought up to date too.
  m_Reader.onRow([this](const SSides& r) {
    if (r.in) ShowInputSide(*r.in);
    if (r.out) OnDIOStates(*r.out);
  });
}

CQMR3437DIO::~CQMR3437DIO() = default;

// ---- template ----

// "DI" over the left half, "DO" over the right half, a vertical line between them; no frame.
void CQMR3437DIO::CreateControls(unsigned) {
  using namespace qmr3437dio;
  auto* sides = new QHBoxLayout(this);
  const auto half = [this](const char* title) {
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Label(title, side));
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    column->addStretch(1);
    return std::pair{side, grid};
  };
  const auto [input, inputGrid] = half("DI");
  BuildInputSide(inputGrid);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  const auto [output, outputGrid] = half("DO");
  BuildOutputSide(outputGrid);
  sides->addWidget(input, 1);
  sides->addWidget(line);
  sides->addWidget(output, 1);
  // Comes last because Connect looks the controls up by id, so both halves must have been built.
  Connect();
}

void CQMR3437DIO::BuildInputSide(QGridLayout* grid) {
  using namespace qmr3437dio;
  // The grid already sits in the column layout installed on the half's widget, so parentWidget
  // gives that widget; a grid not yet added to a layout would give null.
  QWidget* p = grid->parentWidget();
  form::labelledRow(grid, 0, QStringLiteral("输入方式"), {ModeCombo(io::kDIMode, kDIModeItems, p)});
  grid->addWidget(form::button(io::kClear, QStringLiteral("清除锁存"), p), 0, 3);
  form::labelledRow(grid, 1, QStringLiteral("DI状态"), {MakeLamp(io::kDIState, p)});
  form::labelledRow(grid, 2, QStringLiteral("锁存状态"), {MakeLamp(io::kLatch, p)});
  auto* settings = new QHBoxLayout;
  for (auto [id, text] : {std::pair{io::kReverse, "反向信号"}, std::pair{io::kFilter, "过滤使能"}}) {
    auto* box = kiv::makeControl<QCheckBox>(id, QString::fromUtf8(text), p);
    box->setCheckState(Qt::PartiallyChecked);  // until read
    settings->addWidget(box);
  }
  settings->addStretch(1);
  grid->addWidget(Label("设置", p), 3, 0);
  grid->addLayout(settings, 3, 1, 1, 3);
  // The three input rows carry no notes and so fill grid rows 4, 5 and 6. The fixed rows 7 to 10
  // below rely on this; a row or note added to kInputNumbers means moving them.
  NumberRows(grid, 4, kInputNumbers, p);
  form::labelledRow(grid, 7, QStringLiteral("溢出"), {MakeLamp(io::kOverflow, p)});
  auto* reading = new QHBoxLayout;
  reading->addWidget(form::button(io::kStartRead, QStringLiteral("开始读取"), p));
  reading->addWidget(form::button(io::kStopRead, QStringLiteral("停止读取"), p));
  reading->addStretch(1);
  grid->addLayout(reading, 8, 0, 1, 4);
  auto* legend = new QHBoxLayout;
  legend->addWidget(Label("说明:", p));
  legend->addWidget(MakeLamp(io::kLegendRed, p));
  legend->addWidget(Label("--高或溢出", p));
  legend->addWidget(MakeLamp(io::kLegendGreen, p));
  legend->addWidget(Label("--低或不溢出", p));
  legend->addStretch(1);
  grid->addLayout(legend, 9, 0, 1, 4);
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(10, 1);
}

void CQMR3437DIO::BuildOutputSide(QGridLayout* grid) {
  using namespace qmr3437dio;
  QWidget* p = grid->parentWidget();
  form::labelledRow(grid, 0, QStringLiteral("输出方式"), {ModeCombo(io::kDOMode, kDOModeItems, p)});
  // The first lamp of the pair shows the state and follows the poller. The second is the switch
  // the user clicks; OnRefresh leaves its face alone and OnDIOStates sets it.
  form::labelledRow(grid, 1, QStringLiteral("DO输出状态"), {MakeLamp(io::kDOState, p), MakeLamp(io::kToggleOutput, p)});
  form::labelledRow(grid, 2, QStringLiteral("DO上电输出状态"), {MakeLamp(io::kPowerOn, p), MakeLamp(io::kTogglePowerOn, p)});
  form::labelledRow(grid, 3, QStringLiteral("DO安全输出状态"), {MakeLamp(io::kSafe, p)});
  // Five rows and two note lines starting at 4 take grid rows 4 to 10, so next is 11 and the
  // stretch goes to the empty row below the last note.
  const int next = NumberRows(grid, 4, kOutputNumbers, p);
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(next, 1);
}

void CQMR3437DIO::Connect() {
  using namespace qmr3437dio;
  // Qt emits activated for a choice by the user and not for a selection set by the program, so
  // showing a mode that was read does not run the mode change handler.
  connect(kiv::comboItem(this, io::kDIMode), &QComboBox::activated, this, [this] { OnCbnSelchangeDIMode(); });
  connect(kiv::comboItem(this, io::kDOMode), &QComboBox::activated, this, [this] { OnCbnSelchangeDOMode(); });
  const std::pair<int, void (CQMR3437DIO::*)()> clicks[] = {
      {io::kReverse, &CQMR3437DIO::OnBnClickedReverse},
      {io::kFilter, &CQMR3437DIO::OnBnClickedFilter},
      {io::kSetDILowWidth, &CQMR3437DIO::OnBnClickedSetDILowWidth},
      {io::kSetDIHighWidth, &CQMR3437DIO::OnBnClickedSetDIHighWidth},
      {io::kStartRead, &CQMR3437DIO::OnBnClickedStartRead},
      {io::kStopRead, &CQMR3437DIO::OnBnClickedStopRead},
      {io::kClear, &CQMR3437DIO::OnBnClickedClear},
      {io::kSetCount, &CQMR3437DIO::OnBnClickedSetCount},
      {io::kOverflow, &CQMR3437DIO::OnBnClickedClearOverflow},
      {io::kSetDelay, &CQMR3437DIO::OnBnClickedSetDelay},
      {io::kSetDOHighWidth, &CQMR3437DIO::OnBnClickedSetDOHighWidth},
      {io::kSetDOLowWidth, &CQMR3437DIO::OnBnClickedSetDOLowWidth},
      {io::kStartPulses, &CQMR3437DIO::OnBnClickedStartPulses},
      {io::kStopPulses, &CQMR3437DIO::OnBnClickedStopPulses},
      {io::kAddPulses, &CQMR3437DIO::OnBnClickedAddPulses},
      {io::kToggleOutput, &CQMR3437DIO::OnBnClickedToggleOutput},
      {io::kTogglePowerOn, &CQMR3437DIO::OnBnClickedTogglePowerOn},
  };
  // The handler is copied into the lambda under a new name, because the loop variable and the
  // clicks array are gone when a click arrives.
  for (const auto& [id, handler] : clicks) kiv::onClicked(this, id, [this, h = handler] { (this->*h)(); });
  // Qt emits textEdited for typing and not for setText, so the program's own refreshes do not mark
  // an edit as being edited.
  for (int id : kRefreshedEdits)
    connect(kiv::itemAs<QLineEdit>(this, id), &QLineEdit::textEdited, this, [this, id] { m_Edited.insert(id); });
}

// ---- initialisation ----

bool CQMR3437DIO::OnInitDialog() {
  using namespace qmr3437dio;
  // The tab keeps its own tooltip; the page base's watchdog tips do not belong here.
  FindPort();
  kiv::StatePictures& pictures = Pictures();
  // The legend lamps get the same pictures as the real ones, so the legend matches what the lamps
  // show; their two states are fixed below.
  for (int id : {io::kDIState, io::kLatch, io::kOverflow, io::kLegendRed, io::kLegendGreen, io::kDOState,
                 io::kPowerOn, io::kSafe})
    Lamp(id)->setPictures(pictures.m_hbmDIOn, pictures.m_hbmDIOff, pictures.m_hbmDIUnknown);
  for (int id : {io::kToggleOutput, io::kTogglePowerOn}) {
    Lamp(id)->setPictures(pictures.m_hbmSwitchOn, pictures.m_hbmSwitchOff, pictures.m_hbmDOUnknown);  // not read: no face
    Lamp(id)->setDoubleClick(kiv::StatePicture::DoubleClick::SecondClick);  // a bitmap push button
  }
  Lamp(io::kLegendRed)->setState(kiv::PictureState::On);
  Lamp(io::kLegendGreen)->setState(kiv::PictureState::Off);
  m_ToolTip.Create(this);
  m_ToolTip.Activate(true);
  for (int id : {io::kDILowWidth, io::kDIHighWidth}) m_ToolTip.AddTool(kiv::item(this, id), QString::fromUtf8(kWidthTip));
  // Hidden until ApplyDIMode finds a mode that has a text for this button.
  kiv::showItem(this, io::kClear, false);
  return true;
}

// Works in three stages: the handle and address are taken here, the outer lambda reads on the
// worker, and the inner one stores and shows the results. The outer lambda captures this merely to
// hand it to the inner one, and keeps its results in locals, so no member is touched during the
// reads.
kiv::FirstReadsStep CQMR3437DIO::FirstReadsStep() {
  using namespace qmr3437dio;
  const int32_t h = Handle();
  const int32_t a = m_nAddress;
  return [this, h, a](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
    const Fail log = [&](const QString& t) { cycle.fail(t); };  // a poll failing alike after it adds no row
    // The sides are read by the modes read (0: by none, the states alone).
    const kiv::ReadValue<int> diMode = ReadDIMode(h, a, log);
    // The mode has to be read first because its table row says which further values to ask for.
    // Without a mode the mask is 0 and the side is read for mode 0.
    const SDIModeRow* diRow = diMode ? DIModeRow(diMode.Value()) : nullptr;
    const unsigned diReads = diRow ? diRow->reads : 0u;
    const SInputSide in = ReadInputSide(h, a, diMode.ValueOr(0), diReads, true, log);
    const kiv::ReadValue<int> doMode = ReadDOMode(h, a, log);
    const SOutputSide out = ReadOutputSide(h, a, doMode.ValueOr(0), log);
    return [this, diMode, diReads, in, doMode, out] {
      // A mode read before keeps its value when this pass could not read it.
      m_DIMode = m_DIMode.Refreshed(diMode);
      kiv::ShowRead(this, io::kDIMode, ModeRowOf(m_DIMode));
      // Stored before ApplyDIMode, which decides on the width controls from m_Filter and shows the
      // latch and overflow lamps from the members. ShowInputSide stores the same values once more,
      // which changes nothing.
      TakeInputSide(in, diReads);
      ApplyDIMode(true);
      ShowInputSide(in);
      m_DOMode = m_DOMode.Refreshed(doMode);
      kiv::ShowRead(this, io::kDOMode, ModeRowOf(m_DOMode));
      ApplyDOMode();
      OnDIOStates(out);
      // Set before the poller is armed, so that its first good read after a failed pass counts as
      // the module coming back. The poller is armed even when nothing could be read, since it is
      // what notices the return.
      m_bLost = !out.state;
      ArmDOPoller();
    };
  };
}

// ---- display ----

kiv::StatePicture* CQMR3437DIO::Lamp(int id) { return kiv::itemAs<kiv::StatePicture>(this, id); }

bool CQMR3437DIO::IsBeingEdited(int id) {
  QWidget* edit = kiv::item(this, id);
  // Focus alone is not enough: a user who types 50 and then clicks elsewhere has not applied it
  // yet, so the id stays in m_Edited and the next poll does not overwrite the 50.
  return m_Edited.count(id) != 0 || (edit && edit->hasFocus());
}

void CQMR3437DIO::ShowNumber(int id, const kiv::ReadValue<uint32_t>& value) {
  if (!IsBeingEdited(id)) kiv::ShowRead(this, id, value.Map([](uint32_t v) { return QString::number(v); }));
}

void CQMR3437DIO::ShowNumber(int id, const Number& value) {
  // The cast shows the pair's bits as unsigned: a stored -1 appears as 4294967295.
  ShowNumber(id, value.Map([](int32_t v) { return uint32_t(v); }));
}

void CQMR3437DIO::Written(bool taken, int id, Number& stored, int32_t typed, const QString& failure) {
  // The typing mark is removed first, or ShowNumber below would take the edit as still in use and
  // leave the refused text. With 100 stored and 250 typed, a taken write stores 250; a refused one
  // puts 100 back, unless the edit still has the focus.
  Applied(id);
  if (taken) {
    stored = kiv::ReadOf(typed);
    return;
  }
  Log(failure);
  ShowNumber(id, stored);
}

const kiv::output_counter::SDIModeRow* CQMR3437DIO::DIRow() const {
  // A mode not read and a mode missing from the table both give null, so callers need one test for
  // the two cases.
  return m_DIMode ? kiv::output_counter::DIModeRow(m_DIMode.Value()) : nullptr;
}

const kiv::output_counter::SDOModeRow* CQMR3437DIO::DORow() const {
  return m_DOMode ? kiv::output_counter::DOModeRow(m_DOMode.Value()) : nullptr;
}

// The controls of the input mode; the lamps show the mode's states, not read until its next read.
void CQMR3437DIO::ApplyDIMode(bool initial) {
  using namespace qmr3437dio;
  const SDIModeRow* row = DIRow();
  // In a mode without a latch lamp an older latch state may still be stored, so an empty flag is
  // shown instead of it.
  kiv::ShowRead(Lamp(io::kLatch), row && row->latchLamp ? m_Latch : Flag());
  kiv::ShowRead(Lamp(io::kOverflow), m_Overflow);
  if (!row) {  // nothing that depends on the mode
    // The inversion box is not in this list: it does not depend on the mode, and ShowInputSide
    // shows it without a mode row as well.
    for (int id : {io::kFilter, io::kDILowWidth, io::kDIHighWidth, io::kSetDILowWidth, io::kSetDIHighWidth, io::kCount,
                   io::kSetCount})
      kiv::enableItem(this, id, false);
    kiv::showItem(this, io::kClear, false);
    return;
  }
  kiv::enableItem(this, io::kReverse, true);
  kiv::enableItem(this, io::kFilter, row->filterBox);
  // Three cases: On always enables the edits; ByFilter enables them at initialisation if the
  // filter was read as on, and after a mode change whatever the filter is. With the filter off or
  // not read, a ByFilter mode thus starts with the edits disabled.
  bool edits = row->widths == SDIModeRow::On || (row->widths == SDIModeRow::ByFilter && (!initial || m_Filter.ValueOr(false)));
  for (int id : {io::kDILowWidth, io::kDIHighWidth}) kiv::enableItem(this, id, edits);
  if (initial) {  // after a change the buttons keep their state
    const bool buttons = row->widths == SDIModeRow::On || (row->widths == SDIModeRow::ByFilter && m_Filter.ValueOr(false));
    for (int id : {io::kSetDILowWidth, io::kSetDIHighWidth}) kiv::enableItem(this, id, buttons);
  }
  kiv::enableItem(this, io::kCount, row->countEdit);
  kiv::enableItem(this, io::kSetCount, true);
  kiv::showItem(this, io::kClear, row->clearText != nullptr);
  if (row->clearText) kiv::setItemText(this, io::kClear, QString::fromUtf8(row->clearText));
}

void CQMR3437DIO::TakeInputSide(const InputSide& in, unsigned reads) {
  using namespace qmr3437dio;
  // Settings keep what was read before; a live value whose read failed is not read.
  m_DIState = FlagOf(in.state);
  m_Reverse = m_Reverse.Refreshed(FlagOf(in.reverse));
  m_Filter = m_Filter.Refreshed(FlagOf(in.filter));
  m_DILowWidth = m_DILowWidth.Refreshed(Number::FromOptional(in.lowWidth));
  m_DIHighWidth = m_DIHighWidth.Refreshed(Number::FromOptional(in.highWidth));
  if (reads & kReadLatch) m_Latch = FlagOf(in.latch);
  if (reads & kReadOverflow) m_Overflow = FlagOf(in.overflow);
  // Counter and frequency share this member, so the mode decides how the number is shown.
  if (reads & (kReadCounter | kReadFrequency)) m_DIValue = kiv::ReadValue<uint32_t>::FromOptional(in.value);
}

void CQMR3437DIO::ShowInputSide(const InputSide& in) {
  using namespace qmr3437dio;
  if (in.mode != m_DIMode.ValueOr(0)) return;  // read for a mode since left
  const SDIModeRow* row = DIRow();
  TakeInputSide(in, row ? row->reads : 0);
  kiv::ShowRead(Lamp(io::kDIState), m_DIState);
  kiv::ShowRead(this, io::kReverse, m_Reverse);
  // The state and the inversion are shown by now; what follows needs the mode's row.
  if (!row) return;
  if (row->reads & kReadFilter) kiv::ShowRead(this, io::kFilter, m_Filter);
  if (row->reads & kReadWidths) {
    // Written without asking IsBeingEdited: these two edits are not among kRefreshedEdits, and
    // OnShowData does not fill them.
    for (auto [id, width] : {std::pair{io::kDILowWidth, &m_DILowWidth}, std::pair{io::kDIHighWidth, &m_DIHighWidth}})
      kiv::ShowRead(this, id, width->Map([](int32_t v) { return QString::number(uint32_t(v)); }));
  }
  if (row->latchLamp) kiv::ShowRead(Lamp(io::kLatch), m_Latch);
  if (row->reads & kReadCounter) ShowNumber(io::kCount, m_DIValue);
  if (row->reads & kReadFrequency) kiv::ShowRead(this, io::kCount, Frequency());
}

kiv::ReadText CQMR3437DIO::Frequency() const {
  // The stored number is in tenths of a hertz: 1234 becomes "123.4".
  return m_DIValue.Map([](uint32_t v) { return QString::asprintf("%.1f", v / 10.0); });
}

// The input poller: the state, the overflow lamp in every mode, then what the mode polls.
void CQMR3437DIO::OnShowData(const InputSide& in) {
  using namespace qmr3437dio;
  // Counted before the mode check, so a result dropped below counts as well.
  ++m_nInputShows;
  if (in.mode != m_DIMode.ValueOr(0)) return;
  const SDIModeRow* row = DIRow();
  // This is the mask ArmDIPoller asked with for this mode, so a value missing here was really
  // asked for and not given. The wider reads mask would wrongly turn values that are not polled to
  // not read.
  TakeInputSide(in, row ? row->polls : 0);
  kiv::ShowRead(Lamp(io::kDIState), m_DIState);
  kiv::ShowRead(Lamp(io::kOverflow), m_Overflow);
  if (!row) return;
  if (row->latchLamp) kiv::ShowRead(Lamp(io::kLatch), m_Latch);
  if (row->polls & kReadCounter) ShowNumber(io::kCount, m_DIValue);
  if ((row->polls & kReadFrequency) && !IsBeingEdited(io::kCount)) kiv::ShowRead(this, io::kCount, Frequency());
}

// The delay or the pulse controls of the output mode; neither while the mode is not read.
void CQMR3437DIO::ApplyDOMode() {
  using namespace qmr3437dio;
  const SDOModeRow* row = DORow();
  // A null row makes both conditions false, so an unread mode disables the delay and the pulse
  // controls alike.
  for (int id : {io::kDelay, io::kSetDelay}) kiv::enableItem(this, id, row && row->delay);
  for (int id : {io::kDOHighWidth, io::kSetDOHighWidth, io::kDOLowWidth, io::kSetDOLowWidth, io::kPulseCount,
                 io::kPulseAdd, io::kStartPulses, io::kStopPulses, io::kAddPulses})
    kiv::enableItem(this, id, row && row->pulses);
}

void CQMR3437DIO::TakeOutputSide(const OutputSide& out) {
  using namespace qmr3437dio;
  // The output state is live: a failed read leaves it not read; the settings keep what was read.
  m_DOState = FlagOf(out.state);
  m_PowerOn = m_PowerOn.Refreshed(FlagOf(out.powerOn));
  m_Safe = m_Safe.Refreshed(FlagOf(out.safe));
  // The three states above hold in any mode, but the numbers belong to the mode they were read
  // for. A poll made for mode 4 that arrives after a change to mode 2 still updates the lamps,
  // while its pulse numbers are dropped. A number not given keeps its stored value.
  if (out.mode == m_DOMode.ValueOr(0)) {
    const auto take = [](const std::optional<int32_t>& read, Number& into) { into = into.Refreshed(Number::FromOptional(read)); };
    take(out.delay, m_Delay);
    take(out.highWidth, m_DOHighWidth);
    take(out.lowWidth, m_DOLowWidth);
    take(out.pulseCount, m_PulseCount);
    take(out.pulseAdd, m_PulseAdd);
  }
  kiv::ShowRead(Lamp(io::kDOState), m_DOState);
  kiv::ShowRead(Lamp(io::kPowerOn), m_PowerOn);
  kiv::ShowRead(Lamp(io::kSafe), m_Safe);
}

void CQMR3437DIO::ShowPulseValues() {
  using namespace qmr3437dio;
  ShowNumber(io::kDOHighWidth, m_DOHighWidth);
  ShowNumber(io::kDOLowWidth, m_DOLowWidth);
  ShowNumber(io::kPulseCount, m_PulseCount);
  ShowNumber(io::kPulseAdd, m_PulseAdd);
}

// The output poller: no faces; in pulse mode with nothing pending the counts show "0" once and are
// then the user's until pulses are pending again.
void CQMR3437DIO::OnRefresh(const OutputSide& out) {
  using namespace qmr3437dio;
  ++m_nRefreshes;
  // The callback runs once for each loss: with polls that fail, fail, succeed and succeed, it is
  // called on the third, and the exchange has cleared the flag by the fourth.
  if (!out.state) m_bLost = true;
  else if (std::exchange(m_bLost, false) && m_OnBack) m_OnBack();
  TakeOutputSide(out);
  const SDOModeRow* row = DORow();
  // The lamps are already refreshed here; a result for another mode stops before it reaches the
  // edits.
  if (!row || out.mode != row->mode) return;
  if (row->delay) ShowNumber(io::kDelay, m_Delay);
  if (!row->pulses) return;
  if (!m_PulseCount || !m_PulseAdd) {
    ShowPulseValues();
  } else if (m_PulseCount.Value() == 0 && m_PulseAdd.Value() == 0) {
    // With 10 pulses pending the values are shown at each poll and the flag is false. At 0 and 0
    // the zeros are shown once, so a count the user enters for the next run is not overwritten;
    // once pulses are pending again the flag is reset. The widths are not refreshed in this
    // branch.
    if (!m_bZerosShown) {
      m_bZerosShown = true;
      ShowNumber(io::kPulseCount, m_PulseCount);
      ShowNumber(io::kPulseAdd, m_PulseAdd);
    }
  } else {
    ShowPulseValues();
    m_bZerosShown = false;
  }
}

// Initialisation and the reader: the states with the faces, then the mode's values.
void CQMR3437DIO::OnDIOStates(const OutputSide& out) {
  using namespace qmr3437dio;
  TakeOutputSide(out);
  // The switch faces are set from the members TakeOutputSide has just stored, so a failed state
  // read leaves the output switch at not read too.
  kiv::ShowRead(Lamp(io::kToggleOutput), m_DOState);
  kiv::ShowRead(Lamp(io::kTogglePowerOn), m_PowerOn);
  const SDOModeRow* row = DORow();
  if (!row || out.mode != row->mode) return;
  if (row->delay) ShowNumber(io::kDelay, m_Delay);
  if (row->pulses) ShowPulseValues();
}

// ---- workers ----

void CQMR3437DIO::ArmDOPoller() {
  // The poller keeps the mode given here. After a mode change it must be armed again, or its
  // results carry the old mode and OnRefresh drops their numbers.
  m_DOPoller.arm({.handle = Handle(), .address = m_nAddress, .doMode = m_DOMode.ValueOr(0)});
}

void CQMR3437DIO::ArmDIPoller() {
  using namespace qmr3437dio;
  const SDIModeRow* row = DIRow();
  // Asks for the mode's polls and not its reads, in step with the mask OnShowData stores by; the
  // two must stay the same.
  m_DIPoller.arm({.handle = Handle(), .address = m_nAddress, .diMode = m_DIMode.ValueOr(0), .diReads = row ? row->polls : 0u});
}

void CQMR3437DIO::StartReader(int diMode, int doMode) {
  using namespace qmr3437dio;
  // The modes come as arguments and must match the members when the result arrives, or
  // ShowInputSide drops the input half and OnDIOStates shows just the lamps and switches. A mode
  // without a table row is read with mask 0.
  const SDIModeRow* row = DIModeRow(diMode);
  m_Reader.start({.handle = Handle(), .address = m_nAddress, .diMode = diMode, .diReads = row ? row->reads : 0u,
                  .reverse = true, .doMode = doMode});
}

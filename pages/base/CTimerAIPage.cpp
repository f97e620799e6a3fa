/*
 * Polls a module's analog inputs on a timer, shows one value per channel and hands each good
 * reading to an embedded CSV recorder. The Model table decides which controls exist and which
 * reads are made. On opening, ReadStartUp queries the module on a worker thread and returns a
 * closure, ShowStartUp, that stores and shows what was read. During a run OnTimer sends a snapshot
 * to ReadChannels on the reader's worker, and ShowResult takes the answer. m_bReady lets one read
 * at a time through, and m_nRun, raised by Start, Stop and closing, marks answers that belong to
 * an earlier run.
 */
#include "pages/base/CTimerAIPage.h"

#include "core/PageContext.h"
#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace kiv::timer_ai;

namespace {

// Sizes in dialog units.
constexpr int kCheckW = 40;
constexpr int kRangeW = 70;
constexpr int kValueW = 64;
constexpr int kComboW = 96;
constexpr int kIntervalW = 40;
constexpr QSize kWaveFrameDlu(280, 190);
constexpr int kPageWidthDlu = 545;  // what the outer box holds side by side in the host at 1280x800
constexpr int32_t kWaveRawMax = 65535;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

QComboBox* Combo(int id, QWidget* parent, std::initializer_list<const char*> items = {}) {
  auto* combo = kiv::makeControl<QComboBox>(id, parent);
  combo->setFixedWidth(kiv::dluX(combo->font(), kComboW));
  for (const char* text : items) kiv::addComboItem(combo, Utf8(text));
  return combo;
}

// Items go in table order, so a combo index is also the table index; the selection handlers and
// RangeIndex depend on that. Filling a combo from one table and looking up in another would give a
// wrong code.
void FillRanges(QComboBox* combo, std::span<const SInputRangeItem> table) {
  for (const SInputRangeItem& item : table) kiv::addComboItem(combo, Utf8(item.text), item.code);
}

// An edit with its "mS" unit.
QWidget* MillisecondsEdit(int id, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(kiv::form::edit(id, box, kIntervalW));
  row->addWidget(new QLabel(QStringLiteral("mS"), box));
  row->addStretch(1);
  return box;
}

// Works from the snapshot alone and touches no page member, because it runs on the reader's
// thread. Each device call sets its own ok flag, so a failed alarm or input read does not spoil
// the analog values.
STickResult ReadChannels(const STickSnapshot& s, kiv::WorkerCycle&) {
  STickResult r;
  r.run = s.run;
  if (s.readAlarm) r.alarmOk = QMR8642K_GetAlarmPulse(s.handle, s.address, &r.alarmState, 0) != 0;
  const int last = s.channels - 1;
  if (s.read == TickRead::ValuesBurnouts) {
    // The device calls take the first and last channel inclusive: 8 channels are read as 0 to 7.
    r.ok = QMR8642K_AIGetVal(s.handle, s.address, r.raw.data(), 0, last, 2) != 0;
    std::array<int32_t, kMaxChannels> flags{};
    r.breaksOk = QMR8642K_DIGetBurnoutStat(s.handle, s.address, flags.data(), 0, last) != 0;
    // Any nonzero flag becomes 1. The whole array is copied, so channels past the last one read
    // stay 0.
    for (size_t i = 0; i < flags.size(); ++i) r.breaks[i] = flags[i] ? 1 : 0;
  } else if (s.read == TickRead::WordsBreaks) {
    r.ok = QMR8642K_AMM_AD_ReadWORD(s.handle, s.address, r.raw.data(), 0, last) != 0;
    // The break inputs are asked for only after the values arrived; ShowResult ignores them
    // without values anyway.
    if (r.ok && s.breaks) r.breaksOk = QMR8642K_GetDeviceDI(s.handle, s.address, r.breaks.data(), s.channels) != 0;
  } else {
    r.ok = QMR8642K_ReadDeviceAD(s.handle, s.address, r.raw.data(), 0, last) != 0;
  }
  if (s.readDI) r.diOk = QMR8642K_GetDeviceDI(s.handle, s.address, r.di.data(), int(r.di.size())) != 0;
  return r;
}

}  // namespace

// The channel count starts at the model's default, or at its full count when no default is given;
// a variant found at start-up may replace it.
CTimerAIPage::CTimerAIPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model), m_nChannelCount(model.defaultChannels ? model.defaultChannels : model.channels) {}

CTimerAIPage::~CTimerAIPage() = default;

// A nonzero voltage code wins for channels from kFirstVoltageChannel up, whatever the range kind.
// Other channels use the common input type or their own stored code.
int32_t CTimerAIPage::RangeCode(int nChannel) const {
  if (m_nVoltageCode && nChannel >= kFirstVoltageChannel) return m_nVoltageCode;
  return m_Model.rangeKind == RangeKind::Common ? m_nInputType : m_nRange[size_t(nChannel)];
}

// Only EvenOdd models have a second table: there channel 3 takes oddTable and channel 2 takes
// table. Other kinds use table for each channel.
std::span<const SInputRangeItem> CTimerAIPage::RangeTable(int nChannel) const {
  return m_Model.rangeKind == RangeKind::EvenOdd && nChannel % 2 ? m_Model.oddTable : m_Model.table;
}

// A model without check boxes counts all its channels as checked, so they are all shown and
// recorded. The cast is needed because the lookup takes a non-const window; nothing is changed.
bool CTimerAIPage::ChannelChecked(int nChannel) const {
  if (m_Model.checkIds.empty()) return true;
  return kiv::isChecked(const_cast<CTimerAIPage*>(this), m_Model.checkIds[size_t(nChannel)]) == kiv::BST_CHECKED;
}

// ---- template ----

void CTimerAIPage::CreateControls(unsigned) {
  QGroupBox* outer = kiv::form::outerGroup(this, Utf8(m_Model.caption), m_Model.captionId);
  auto* columns = new QBoxLayout(QBoxLayout::LeftToRight, outer);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  columns->addStretch(1);
  BuildInputGroup(outer, left);
  // The frame gets an empty layout at once, since PlaceInFrame later adds the recorder panel to
  // the layout it finds there.
  auto* recorderFrame = kiv::makeControl<QGroupBox>(RecorderFrame(), outer);
  new QVBoxLayout(recorderFrame);
  left->addWidget(recorderFrame);
  left->addStretch(1);
  BuildSideBlocks(outer, right);
  right->addStretch(1);
  // The side blocks (waveform, DI lamps) under the inputs when beside them they would pass the host.
  if (left->sizeHint().width() + right->sizeHint().width() > kiv::dluX(font(), kPageWidthDlu))
    columns->setDirection(QBoxLayout::TopToBottom);

  // An id of 0 means the model lacks that control. The combos are connected to activated, which Qt
  // emits for a user's choice only, so selecting an entry from code does not write a range back to
  // the module.
  const STimerIds& id = m_Model.ids;
  if (id.inputType)
    connect(kiv::comboItem(this, id.inputType), &QComboBox::activated, this, [this] { OnCbnSelchangeInputType(); });
  connect(kiv::comboItem(this, id.displayType), &QComboBox::activated, this, [this] { OnCbnSelchangeDisplayType(); });
  for (size_t c = 0; c < m_Model.rangeIds.size(); ++c)
    connect(kiv::comboItem(this, m_Model.rangeIds[c]), &QComboBox::activated, this,
            [this, c] { OnCbnSelchangeRange(int(c)); });
  kiv::onClicked(this, id.start, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, id.stop, [this] { OnBnClickedStop(); });
}

void CTimerAIPage::BuildInputGroup(QGroupBox* outer, QVBoxLayout* column) {
  auto* group = new QGroupBox(Utf8(m_Model.inputGroup), outer);
  auto* layout = new QVBoxLayout(group);
  // A model with neither blocks nor value ids gets no channel grid; its value appears in the
  // single edit that BuildSettings adds.
  if (m_Model.blockChannels)
    BuildChannelBlocks(group, layout);
  else if (!m_Model.valueIds.empty())
    BuildChannelGrid(group, layout);
  auto* settings = new QGridLayout;
  layout->addLayout(settings);
  BuildSettings(group, settings);
  column->addWidget(group);
}

// One grid of channels; even and odd channels in two grids side by side when their kinds differ.
void CTimerAIPage::BuildChannelGrid(QWidget* group, QVBoxLayout* layout) {
  const bool evenOdd = m_Model.rangeKind == RangeKind::EvenOdd;
  const int grids = evenOdd ? 2 : 1;
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  for (int p = 0; p < grids; ++p) {
    // Turns a grid row into a channel number. With two grids, row 2 is channel 4 in the first and
    // channel 5 in the second; with one grid the row is the channel.
    auto channel = [grids, p](int r) { return r * grids + p; };
    std::vector<kiv::form::Column> columns;
    columns.push_back({.heading = evenOdd ? (p ? "电压通道" : "电流通道") : "通道", .kind = kiv::form::Kind::Check,
                       .width = kCheckW, .idOf = [this, channel](int r) { return m_Model.checkIds[size_t(channel(r))]; },
                       .textOf = [this, channel](int r) { return Utf8(m_Model.checkText).arg(channel(r)); }});
    if (!m_Model.rangeIds.empty())
      columns.push_back({.heading = "量程", .kind = kiv::form::Kind::Combo, .width = kRangeW,
                         .idOf = [this, channel](int r) { return m_Model.rangeIds[size_t(channel(r))]; },
                         .init = [this, channel](QWidget* w, int r) {
                           FillRanges(static_cast<QComboBox*>(w), RangeTable(channel(r)));
                         }});
    columns.push_back({.heading = "数值", .kind = kiv::form::Kind::Value, .width = kValueW,
                       .idOf = [this, channel](int r) { return m_Model.valueIds[size_t(channel(r))]; }});
    if (evenOdd) columns.push_back({.heading = "单位", .kind = kiv::form::Kind::Label, .text = p ? "V" : "A"});
    // Rounds up so that an odd count leaves the extra channel in the first grid: 7 channels give
    // (7 - 0 + 1) / 2 = 4 rows and (7 - 1 + 1) / 2 = 3 rows.
    const int count = (m_Model.channels - p + grids - 1) / grids;
    kiv::form::Grid grid = kiv::form::channelGrid(group, columns, count);
    row->addLayout(grid.layout());
  }
  row->addStretch(1);
}

// Blocks of channels side by side, each in its numbered frame when the row has one; the DI lamps
// share the second frame. Channels past the default count wait for a variant to show them.
void CTimerAIPage::BuildChannelBlocks(QWidget* group, QVBoxLayout* layout) {
  // The lamps are built as soon as one variant has them, because the controls are made before the
  // module's variant is known.
  const bool di = std::any_of(m_Model.variants.begin(), m_Model.variants.end(),
                              [](const STimerVariant& v) { return v.di; });
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  const int step = m_Model.blockChannels;
  for (int first = 0; first < m_Model.channels; first += step) {
    const size_t block = size_t(first / step);
    QWidget* box = block < m_Model.frameIds.size() ? kiv::makeControl<QGroupBox>(m_Model.frameIds[block], group)
                                                   : new QWidget(group);
    auto* boxLayout = new QVBoxLayout(box);
    // The last block may be shorter: 10 channels in steps of 8 give blocks of 8 and 2.
    const int count = std::min(step, m_Model.channels - first);
    // A block gets range combos only when every channel in it has one. With 8 range ids and steps
    // of 8, the first block ends at 8 and has them, the second ends at 16 and has none.
    const auto columns = BlockColumns(first, first + count <= int(m_Model.rangeIds.size()));
    QGridLayout* grid = kiv::form::channelGrid(box, columns, count, {.first = first}).layout();
    boxLayout->addLayout(grid);
    m_Blocks.push_back({.box = box, .first = first, .di = block == 1 && di, .grid = grid});
    if (block == 1 && di) BuildDiBlock(box, boxLayout);
    boxLayout->addStretch(1);
    row->addWidget(box, 0, Qt::AlignTop);
  }
  row->addStretch(1);
  ShowChannelCount();
}

// The id lists are passed whole and the grid is told its first channel, so the callbacks receive
// channel numbers, not rows within the block. AddBlockColumns may append further columns after the
// value.
std::vector<kiv::form::Column> CTimerAIPage::BlockColumns(int first, bool withRanges) {
  std::vector<kiv::form::Column> columns;
  columns.push_back({.heading = "通道", .kind = kiv::form::Kind::Check, .width = kCheckW, .ids = m_Model.checkIds,
                     .textOf = [this](int ch) { return Utf8(m_Model.checkText).arg(ch); }});
  if (withRanges)
    columns.push_back({.heading = "量程", .kind = kiv::form::Kind::Combo, .width = kRangeW, .ids = m_Model.rangeIds,
                       .init = [this](QWidget* w, int ch) {
                         FillRanges(static_cast<QComboBox*>(w), RangeTable(ch));
                       }});
  columns.push_back({.heading = "数值", .kind = kiv::form::Kind::Value, .width = kValueW, .ids = m_Model.valueIds});
  AddBlockColumns(first, columns);
  return columns;
}

// Builds the setting rows from top to bottom; r moves on only for rows that are really added, so a
// missing control leaves no gap.
void CTimerAIPage::BuildSettings(QWidget* group, QGridLayout* grid) {
  const STimerIds& id = m_Model.ids;
  int r = 0;
  if (id.inputType) {
    QComboBox* input = Combo(id.inputType, group);
    FillRanges(input, m_Model.table);
    auto* label = kiv::makeControl<QLabel>(ids::kInputTypeLabel, Utf8(m_Model.inputTypeLabel), group);
    grid->addWidget(label, r, 0);
    grid->addWidget(input, r++, 1);
  }
  // The item order carries meaning: ShowChannels formats values in range units for index 0 and
  // prints the raw number for any other index.
  kiv::form::labelledRow(grid, r++, Utf8(m_Model.displayTypeLabel),
                         {Combo(id.displayType, group, {"工程单位", "原码值"})});
  if (id.grounding)
    kiv::form::labelledRow(grid, r++, QStringLiteral("接地方式"),
                           {Combo(id.grounding, group, {"双端", "单端"}),
                            id.setGrounding ? kiv::form::button(id.setGrounding, QStringLiteral("设置"), group)
                                            : nullptr});
  kiv::form::labelledRow(grid, r++, Utf8(m_Model.intervalLabel), {MillisecondsEdit(id.interval, group)});
  if (id.saveInterval)
    kiv::form::labelledRow(grid, r++, QStringLiteral("数据存盘间隔时间"), {MillisecondsEdit(id.saveInterval, group)});
  // Used by models without per-channel value ids; ShowChannels then writes to this edit.
  if (id.value) kiv::form::labelledRow(grid, r++, QStringLiteral("数值"), {kiv::form::valueEdit(id.value, group, kValueW)});
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(kiv::form::button(id.start, QStringLiteral("开始采集"), group));
  buttons->addWidget(kiv::form::button(id.stop, QStringLiteral("停止采集"), group));
  if (id.follow)
    buttons->addWidget(kiv::form::button(
        id.follow, m_Model.followCaption ? Utf8(m_Model.followCaption) : QStringLiteral("跟随通道0量程"), group));
  buttons->addStretch(1);
  grid->addLayout(buttons, r, 0, 1, 4);
  grid->setColumnStretch(3, 1);
}

// The minimum size reserves room for the waveform before it exists, and the empty layout is what
// PlaceInFrame will fill.
void CTimerAIPage::BuildWaveFrame(QGroupBox* outer, QVBoxLayout* column) {
  auto* frame = kiv::makeControl<QGroupBox>(m_Model.ids.waveFrame, outer);
  frame->setMinimumSize(kiv::dluToPixels(frame->font(), kWaveFrameDlu));
  new QVBoxLayout(frame);
  column->addWidget(frame, 1);
}

CDialogWaveForm* CTimerAIPage::MakeWaveForm() {
  auto* wave = new CDialogWaveForm(m_Model.channels, 0, 0, kWaveRawMax, 1, m_strModel, 0);
  wave->SetContext(Context());
  wave->Create(CDialogWaveForm::IDD, this);
  PlaceInFrame(wave, m_Model.ids.waveFrame);
  return wave;
}

// Does nothing when the frame or the panel is missing. A frame that is found must already have a
// layout, as the recorder and waveform frames get when they are built.
void CTimerAIPage::PlaceInFrame(QWidget* panel, int frameId) {
  auto* frame = kiv::itemAs<QGroupBox>(this, frameId);
  if (!frame || !panel) return;
  frame->layout()->addWidget(panel);
  panel->show();
}

// ---- initialisation ----

bool CTimerAIPage::OnInitDialog() {
  // The page base's tooltip set-up is not used on these pages.
  m_pReader = std::make_unique<Reader>(this, kiv::WorkerMode::Armed, ReadChannels);
  m_pReader->onRow([this](const Result& r) { ShowResult(r); });
  // All channels start checked, so a first run shows and records every one of them unless the user
  // unchecks some.
  for (int checkId : m_Model.checkIds) kiv::setCheck(this, checkId, kiv::BST_CHECKED);
  // Without a port the start-up reads never begin, so ShowStartUp does not run and no recorder is
  // made; later code therefore tests m_pRecorder.
  if (!FindPort()) return false;
  // Handle, address and count are copied here, on the window's thread, so the worker does not read
  // members that the page may change meanwhile.
  const int32_t h = Handle();
  const int address = m_nAddress;
  const int channels = m_nChannelCount;
  m_FirstReads.start(
      [this, h, address, channels](kiv::WorkerCycle& cycle) { return ReadStartUp(h, address, channels, cycle); });
  return true;
}

// Worker thread: the suffix (pages with variants), the ranges, the identity, the side blocks.
kiv::FirstReadsShow CTimerAIPage::ReadStartUp(int32_t h, int address, int channels, kiv::WorkerCycle& cycle) {
  uint16_t suffix = 0;
  if (!m_Model.variants.empty()) {
    _QMR8642K_DEVICE_INFO info{};
    QMR8642K_GetDeviceInfo(h, address, &info);  // not tested: a zero record is no listed suffix
    suffix = uint16_t(info.nModelSuffix);
  }
  const STimerVariant* v = VariantOf(suffix);
  // A listed variant sets the number of channels whose ranges are read; its count of 0 falls back
  // to the model's default. An unlisted suffix keeps the count passed in.
  if (v) channels = v->channels ? v->channels : m_Model.defaultChannels;
  kiv::FirstReadsShow ranges = ReadRanges(h, address, v, channels, cycle);
  // When the page is closing, an empty closure is returned and the remaining device calls are
  // skipped.
  if (cycle.stopping()) return {};
  if (m_Model.readIdentity) {
    _QMR8642K_DEVICE_INFO info{};
    QMR8642K_GetDeviceInfo(h, address, &info);  // the record is not used
  }
  kiv::FirstReadsShow sideBlocks = ReadSideBlocks(h, address);
  // No widget is touched on this thread. The results travel by value inside the closure, which
  // does the storing and showing later.
  return [this, suffix, ranges, sideBlocks] { ShowStartUp(suffix, ranges, sideBlocks); };
}

// The variant must be applied before the ranges closure runs, because that closure reads
// m_pVariant and picks tables through it. The side blocks' readings are likewise shown before
// InitSideBlocks, and the recorder comes last.
void CTimerAIPage::ShowStartUp(uint16_t suffix, const kiv::FirstReadsShow& ranges,
                               const kiv::FirstReadsShow& sideBlocks) {
  ApplyVariant(suffix);
  if (ranges) ranges();
  // The member is set by hand next to the combo, since OnCbnSelchangeDisplayType answers only to
  // the user's choice.
  kiv::setComboSelection(kiv::comboItem(this, m_Model.ids.displayType), 0);
  m_nDisplayType = 0;
  kiv::setItemText(this, m_Model.ids.interval,
                   QString::number(m_Model.defaultInterval ? m_Model.defaultInterval : kDefaultIntervalMs));
  if (m_Model.ids.saveInterval)
    kiv::setItemText(this, m_Model.ids.saveInterval, QString::number(kDefaultSaveIntervalMs));
  kiv::enableItem(this, m_Model.ids.start, true);
  kiv::enableItem(this, m_Model.ids.stop, false);
  if (m_Model.shownCaption) kiv::setItemText(this, m_Model.captionId, Utf8(m_Model.shownCaption));
  if (sideBlocks) sideBlocks();
  InitSideBlocks();
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, this);
  PlaceInFrame(m_pRecorder, RecorderFrame());
}

int CTimerAIPage::RecorderFrame() const { return m_Model.recorderFrame ? m_Model.recorderFrame : ids::kRecorderFrame; }

// Worker thread: the module's range codes; a code not in the table selects nothing and is still used.
kiv::FirstReadsShow CTimerAIPage::ReadRanges(int32_t h, int address, const STimerVariant* variant, int channels,
                                             kiv::WorkerCycle& cycle) {
  // With no variant each channel's range is read from the module.
  const VariantRanges kind = variant ? variant->ranges : VariantRanges::ReadEach;
  if (m_Model.rangeKind == RangeKind::Common) {
    int32_t code = 0;
    // Channel 0 is asked on behalf of all channels, as a common range has one code.
    QMR8642K_GetModeAD(h, address, &code, 0);  // not tested: what it leaves is used
    return [this, kind, code] {
      QComboBox* input = kiv::comboItem(this, m_Model.ids.inputType);
      // A variant with its own table replaces the combo's items, so that indexes match
      // InputTypeTable, which the selection handler uses for its lookup.
      if (m_pVariant && !m_pVariant->table.empty()) {
        input->clear();
        FillRanges(input, m_pVariant->table);
      }
      m_nInputType = kind == VariantRanges::Fixed ? m_pVariant->currentCode : code;
      kiv::setComboSelection(input, RangeIndex(InputTypeTable(), code));
    };
  }
  // Bounded by both the channels present and the combos that exist: 16 channels with 8 combos read
  // 8 codes.
  const int combos = std::min(channels, int(m_Model.rangeIds.size()));
  if (kind == VariantRanges::ReadEach) {
    // Codes start at 0, and a channel whose read fails or is cut short by closing keeps whatever
    // is in its entry.
    std::vector<int32_t> codes(size_t(std::max(combos, 0)), 0);
    for (int c = 0; c < combos && !cycle.stopping(); ++c) QMR8642K_GetModeAD(h, address, &codes[size_t(c)], c);
    return [this, codes] {
      for (size_t c = 0; c < codes.size(); ++c) {
        m_nRange[c] = codes[c];
        kiv::setComboSelection(kiv::comboItem(this, m_Model.rangeIds[c]), RangeIndex(RangeTable(int(c)), codes[c]));
      }
    };
  }
  // Variants without per-channel combos: every channel takes one code.
  int32_t code = variant->currentCode;
  // The code comes from channel 0 when the variant asks for it. Otherwise it is the variant's
  // fixed code, which is also written to channel 0 if the variant says so.
  if (kind == VariantRanges::Channel0)
    QMR8642K_GetModeAD(h, address, &code, 0);
  else if (variant->writeCurrentCode)
    QMR8642K_SetModeAD(h, address, code, 0);  // not tested
  // The combos are emptied because they offer no choice here, but the codes are still stored:
  // RangeCode needs them to format values.
  return [this, combos, code] {
    for (int rangeId : m_Model.rangeIds) kiv::comboItem(this, rangeId)->clear();
    for (int c = 0; c < combos; ++c) m_nRange[size_t(c)] = code;
  };
}

// ---- ranges and display type ----

void CTimerAIPage::OnCbnSelchangeInputType() {
  // Must be the table the combo was filled from, the variant's own or the model's, or the index
  // would pick another range's code.
  const auto table = InputTypeTable();
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.ids.inputType));
  // No selection gives a negative index; nothing is written then and the old code stays in force.
  if (sel < 0 || size_t(sel) >= table.size()) return;
  const int32_t code = table[size_t(sel)].code;
  // A model may limit the writes, for example to 1 when one write covers the module; 0 means one
  // write per channel. A refused write is logged and the loop goes on with the next channel.
  const int writes = m_Model.inputTypeWrites ? m_Model.inputTypeWrites : m_nChannelCount;
  for (int c = 0; c < writes; ++c)
    if (!QMR8642K_SetModeAD(Handle(), m_nAddress, code, c)) Log(Utf8(m_Model.setRangeFailure));
  m_nInputType = code;  // kept whether or not the module took it
  AfterInputTypeChanged();
}

// Writes one channel's range. The chosen code is kept even when the write fails, so later values
// are formatted with what the combo shows.
void CTimerAIPage::OnCbnSelchangeRange(int nChannel) {
  const auto table = RangeTable(nChannel);
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.rangeIds[size_t(nChannel)]));
  if (sel < 0 || size_t(sel) >= table.size()) return;
  const int32_t code = table[size_t(sel)].code;
  if (!QMR8642K_SetModeAD(Handle(), m_nAddress, code, nChannel)) Log(Utf8(m_Model.setRangeFailure));
  m_nRange[size_t(nChannel)] = code;
}

// Takes effect with the next result; values already on screen are not converted.
void CTimerAIPage::OnCbnSelchangeDisplayType() {
  m_nDisplayType = kiv::comboSelection(kiv::comboItem(this, m_Model.ids.displayType));
}

// ---- acquisition ----

void CTimerAIPage::TakeInterval() {
  if (TakeInt(m_Model.ids.interval, m_nInterval) && m_Model.ids.saveInterval)
    TakeInt(m_Model.ids.saveInterval, m_nSaveInterval);  // the exchange stops at its first refusal
}

// With LeadingDigits the text is never refused: like C's atoi, "250x" gives 250 and "x" gives 0.
// Otherwise ExchangeInt decides, and false tells TakeInterval to leave the save interval alone.
bool CTimerAIPage::TakeInt(int id, int& into) {
  const QString text = kiv::itemText(this, id);
  if (m_Model.intervalRule == IntervalRule::LeadingDigits) {
    into = kiv::crt::atoi(text);
    return true;
  }
  return ExchangeInt(id, into);
}

// Start and Stop are kept opposite to each other. The display type is not locked, so it can be
// switched during a run.
void CTimerAIPage::SetAcquiringControls(bool acquiring) {
  const STimerIds& id = m_Model.ids;
  kiv::enableItem(this, id.start, !acquiring);
  kiv::enableItem(this, id.stop, acquiring);
  for (int other : {id.inputType, id.follow, id.grounding})
    if (other) kiv::enableItem(this, other, !acquiring);
  if (m_Model.intervalLockedWhileAcquiring) kiv::enableItem(this, id.interval, !acquiring);
  if (id.saveInterval) kiv::enableItem(this, id.saveInterval, !acquiring);
  // Locked check boxes keep the CSV rows in step with the header, which is built once at Start
  // from the boxes checked then.
  if (!m_Model.checksFreeWhileAcquiring)
    for (int checkId : m_Model.checkIds) kiv::enableItem(this, checkId, !acquiring);
  // Ranges stay fixed during a run, so the code used to format a value is the one the run began
  // with.
  for (int rangeId : m_Model.rangeIds) kiv::enableItem(this, rangeId, !acquiring);
}

// The channel number is put in only where the model's text has a place for it: "CH%1" gives "CH3"
// for channel 3, plain "CH" stays as it is. Calling arg without a marker would make Qt print a
// warning.
QString CTimerAIPage::ChannelHeaderField(int nChannel) const {
  const QString field = Utf8(m_Model.headerField);
  return field.contains(QLatin1String("%1")) ? field.arg(nChannel) : field;
}

// The order matters. The interval is read before its edit may be locked, the new run number makes
// late answers of an earlier run stale, and the recorder has its header before the timer can bring
// the first row.
void CTimerAIPage::OnBnClickedStart() {
  TakeInterval();
  m_bReady = 1;
  m_bAcquiring = true;
  ++m_nRun;
  SetAcquiringControls(true);
  GiveStartHeader(ChannelsHeader());
  BeforeTimerStarts();
  SetTimer(kAcquireTimer, unsigned(m_nInterval));
}

// Walks the channels in the same order and with the same check test as ShowChannels, so columns
// line up. With channels 0 and 2 checked, the header has three fields: time, 0 and 2.
QString CTimerAIPage::ChannelsHeader() const {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int c = 0; c < m_nChannelCount; ++c)
    if (ChannelChecked(c)) header += PadCsvField(ChannelHeaderField(c));
  return header;
}

void CTimerAIPage::GiveStartHeader(const QString& header) {
  if (m_pRecorder) m_pRecorder->SetHeader(header, 1, CSaveFile::kSingle);
}

// A read may still be on its way here. It is not waited for: raising m_nRun makes ShowResult drop
// it, and the cleared m_bReady stops any tick that still arrives.
void CTimerAIPage::OnBnClickedStop() {
  m_bReady = 0;
  m_bAcquiring = false;
  ++m_nRun;
  KillTimer(kAcquireTimer);
  SetAcquiringControls(false);
  // The recorder is given an empty header, unless the model wants the last run's header kept.
  if (m_pRecorder && !m_Model.keepHeaderAtStop) m_pRecorder->SetHeader(QString(), 1, CSaveFile::kSingle);
}

// m_bReady is cleared before the request and set again by ShowResult, so a module slower than the
// interval loses ticks instead of piling up requests.
void CTimerAIPage::OnTimer(unsigned) {
  if (!m_bReady || !m_pReader) return;
  m_bReady = 0;
  // Everything the worker needs is copied now, including the run number that comes back in the
  // result.
  STickSnapshot snapshot{.handle = Handle(), .address = m_nAddress, .channels = m_nChannelCount,
                         .readAlarm = m_Model.display && m_Model.display->alarms, .readDI = m_bHasDI,
                         .run = m_nRun, .read = m_Model.tickRead, .breaks = TickReadsBreaks()};
  // A read of the previous run still on its way: this tick is skipped.
  if (!m_pReader->request(snapshot)) m_bReady = 1;
}

void CTimerAIPage::ShowResult(const Result& result) {
  // Leaves without touching m_bReady, which by now belongs to the current run or was cleared by
  // Stop.
  if (result.run != m_nRun || !m_bAcquiring) return;  // read before a Stop
  ++m_nResultsShown;
  if (m_Model.display && m_Model.display->alarms) ShowAlarmState(result.alarmOk, result.alarmState);
  if (result.ok) {
    // Break flags are taken over only together with good values, and before ShowChannels, so that
    // they match the readings being shown.
    m_bBreaksOk = result.breaksOk;
    m_byBreak = result.breaks;
    // The row carries the PC's time when the result is shown, not the moment the module was read.
    QString row = PadCsvField(CsvRowTime(QDateTime::currentDateTime()));
    ShowChannels(result, row);
    AfterValuesShown();
    if (m_pRecorder) m_pRecorder->WriteLine(row, 1, CSaveFile::kSingle);
  } else if (m_Model.logReadFailure) {
    SendOperationLog(m_Model.readFailure ? Utf8(m_Model.readFailure) : QStringLiteral("读取AD模拟量输入值失败！"));
  }
  // The inputs are shown whatever the analog read gave; after a failed input read they are unknown.
  if (m_bHasDI && result.diOk) {
    // The page's array sets the length copied, so the result's input array must be at least as
    // long.
    std::copy_n(result.di.begin(), m_byDIState.size(), m_byDIState.begin());
    ShowDiLamps();
  } else if (m_bHasDI) {
    ShowDiUnknown();
  }
  // Reached after failed reads too, so one failure costs one reading and polling goes on.
  m_bReady = 1;
}

// Shows each channel and appends its CSV field to the row. The raw value is stored even for an
// unchecked channel.
void CTimerAIPage::ShowChannels(const Result& result, QString& row) {
  for (int c = 0; c < m_nChannelCount; ++c) {
    const size_t i = size_t(c);
    m_nRaw[i] = result.raw[i];
    const int valueId = m_Model.valueIds.empty() ? m_Model.ids.value : m_Model.valueIds[i];
    if (!ChannelChecked(c)) {
      // An unchecked channel is blanked and adds no field, just as ChannelsHeader leaves out its
      // heading.
      kiv::setItemText(this, valueId, QString());
      continue;
    }
    QString text;
    // Only this branch renews m_fValue; while raw numbers are displayed it keeps the last
    // formatted value.
    if (m_nDisplayType == 0)
      m_fValue[i] = FormatChannelValue(c, m_nRaw[i], text);
    else
      text = QString::number(m_nRaw[i]);
    kiv::setItemText(this, valueId, text);
    row += PadCsvField(ChannelRowField(c, text));
  }
}

// The combo's contents and the code lookup both go through this choice, which keeps them on the
// same table.
std::span<const SInputRangeItem> CTimerAIPage::InputTypeTable() const {
  return m_pVariant && !m_pVariant->table.empty() ? m_pVariant->table : m_Model.table;
}

// A variant full scale of 0 or below counts as not given, and 65536 is used.
double CTimerAIPage::FullScale() const {
  return m_pVariant && m_pVariant->fullScale > 0 ? m_pVariant->fullScale : 65536.0;
}

// Yields two results: the text goes to the edit and the CSV row, the number to m_fValue. The raw
// value is passed on as unsigned.
float CTimerAIPage::FormatChannelValue(int nChannel, int32_t nRaw, QString& text) {
  return FormatRangeValue(uint32_t(RangeCode(nChannel)), unsigned(nRaw), text);
}

// ---- closing ----

bool CTimerAIPage::DestroyWindow() {
  // Timers stop first so that no new read is requested, and the raised run number makes an answer
  // that arrives during closing return before it touches a control.
  killAllTimers();
  m_bAcquiring = false;
  m_bReady = 0;
  ++m_nRun;
  return CBaseDlgClass::DestroyWindow();
}

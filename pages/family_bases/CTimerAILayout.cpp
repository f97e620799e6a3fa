// The timer page's template: the input group with its channel grid or blocks and settings rows,
// the recorder frame, the side blocks, and the waveform frame some rows put in the right column.
#include "pages/family_bases/CTimerAIPage.h"

#include "pages/base/CDialogWaveForm.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace timer_ai_layout {
using namespace kiv::timer_ai;

// Sizes in dialog units.
constexpr int kCheckW = 40;
constexpr int kRangeW = 70;
constexpr int kValueW = 64;
constexpr int kComboW = 96;
constexpr int kIntervalW = 40;
// This is only the frame's minimum. BuildWaveFrame adds the frame with a stretch of 1, so it grows
// with the free height of its column.
constexpr QSize kWaveFrameDlu(280, 190);
constexpr int kPageWidthDlu = 545;  // what the outer box holds side by side in the host at 1280x800
constexpr int32_t kWaveRawMax = 65535;

// The model's texts are narrow strings held as UTF-8, so captions and headings with Chinese
// characters must be decoded as such.
QString LayoutText(const char* text) { return QString::fromUtf8(text); }

// The items carry no code of their own, so a handler can tell them apart only by position and
// their order matters. Without items the combo starts empty for the caller to fill, as
// BuildSettings does for the input type.
QComboBox* Combo(int id, QWidget* parent, std::initializer_list<const char*> items = {}) {
  auto* combo = kiv::makeControl<QComboBox>(id, parent);
  combo->setFixedWidth(kiv::dluX(combo->font(), kComboW));
  for (const char* text : items) kiv::addComboItem(combo, LayoutText(text));
  return combo;
}

// An edit with its "mS" unit.
QWidget* MillisecondsEdit(int id, QWidget* parent) {
  // The id belongs to the edit inside, not to the returned box, so reading or enabling by id
  // reaches the edit and leaves the unit label alone.
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(kiv::form::edit(id, box, kIntervalW));
  row->addWidget(new QLabel(QStringLiteral("mS"), box));
  row->addStretch(1);
  return box;
}

}  // namespace timer_ai_layout
}  // namespace

// Appends to what the combo already holds, in table order, so on an empty combo row n is table
// entry n. Each row carries the entry's code as its data.
void CTimerAIPage::FillRanges(QComboBox* combo, std::span<const SInputRangeItem> table) {
  using namespace timer_ai_layout;
  for (const SInputRangeItem& item : table) kiv::addComboItem(combo, LayoutText(item.text), item.code);
}

// The controls are all built before any signal is connected, because the connections look them up
// by id. The frames stay empty here; MakePanels and MakeWaveForm fill them later through
// PlaceInFrame.
void CTimerAIPage::CreateControls(unsigned) {
  using namespace timer_ai_layout;
  QGroupBox* outer = kiv::form::outerGroup(this, LayoutText(m_Model.caption), m_Model.captionId);
  auto* columns = new QBoxLayout(QBoxLayout::LeftToRight, outer);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  columns->addStretch(1);
  BuildInputGroup(outer, left);
  auto* recorderFrame = kiv::makeControl<QGroupBox>(RecorderFrame(), outer);
  // The frame needs a layout from the start: PlaceInFrame adds the recorder to frame->layout()
  // without testing it for null.
  new QVBoxLayout(recorderFrame);
  left->addWidget(recorderFrame);
  left->addStretch(1);
  BuildSideBlocks(outer, right);
  right->addStretch(1);
  // The side blocks (waveform, DI lamps) under the inputs when beside them they would pass the host.
  if (left->sizeHint().width() + right->sizeHint().width() > kiv::dluX(font(), kPageWidthDlu))
    columns->setDirection(QBoxLayout::TopToBottom);

  // An id of 0 means the model has no such control, so optional ones are tested before they are
  // used.
  const STimerIds& id = m_Model.ids;
  if (id.inputType)
    connect(kiv::comboItem(this, id.inputType), &QComboBox::activated, this, [this] { OnCbnSelchangeInputType(); });
  // QComboBox::activated comes only from a user's choice. Selecting a row in code does not run the
  // handler, which is why ShowStartUp sets m_nDisplayType itself after selecting row 0.
  connect(kiv::comboItem(this, id.displayType), &QComboBox::activated, this, [this] { OnCbnSelchangeDisplayType(); });
  // The position in rangeIds is the channel number handed to the handler. It is captured by value
  // because the loop variable is gone when the signal arrives.
  for (size_t c = 0; c < m_Model.rangeIds.size(); ++c)
    connect(kiv::comboItem(this, m_Model.rangeIds[c]), &QComboBox::activated, this,
            [this, c] { OnCbnSelchangeRange(int(c)); });
  kiv::onClicked(this, id.start, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, id.stop, [this] { OnBnClickedStop(); });
}

// The input group takes one of three forms: framed blocks, a plain grid, or, with neither
// blockChannels nor valueIds, the settings rows alone. Blocks win when a model gives both.
void CTimerAIPage::BuildInputGroup(QGroupBox* outer, QVBoxLayout* column) {
  using namespace timer_ai_layout;
  auto* group = new QGroupBox(LayoutText(m_Model.inputGroup), outer);
  auto* layout = new QVBoxLayout(group);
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
  using namespace timer_ai_layout;
  const bool evenOdd = m_Model.rangeKind == RangeKind::EvenOdd;
  const int grids = evenOdd ? 2 : 1;
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  for (int p = 0; p < grids; ++p) {
    // Maps a grid row to its channel. With two grids, row 3 of the second (p = 1) is channel 3 * 2
    // + 1 = 7; with one grid the row is the channel.
    auto channel = [grids, p](int r) { return r * grids + p; };
    std::vector<kiv::form::Column> columns;
    columns.push_back({.heading = evenOdd ? (p ? "电压通道" : "电流通道") : "通道", .kind = kiv::form::Kind::Check,
                       .width = kCheckW, .idOf = [this, channel](int r) { return m_Model.checkIds[size_t(channel(r))]; },
                       .textOf = [this, channel](int r) { return LayoutText(m_Model.checkText).arg(channel(r)); }});
    if (!m_Model.rangeIds.empty())
      columns.push_back({.heading = "量程", .kind = kiv::form::Kind::Combo, .width = kRangeW,
                         .idOf = [this, channel](int r) { return m_Model.rangeIds[size_t(channel(r))]; },
                         .init = [this, channel](QWidget* w, int r) {
                           FillRanges(static_cast<QComboBox*>(w), RangeTable(channel(r)));
                         }});
    columns.push_back({.heading = "数值", .kind = kiv::form::Kind::Value, .width = kValueW,
                       .idOf = [this, channel](int r) { return m_Model.valueIds[size_t(channel(r))]; }});
    if (evenOdd) columns.push_back({.heading = "单位", .kind = kiv::form::Kind::Label, .text = p ? "V" : "A"});
    // Rounds up so that an odd channel count leaves the extra row in the even grid. Seven channels
    // give (7 - 0 + 1) / 2 = 4 rows for 0, 2, 4, 6 and (7 - 1 + 1) / 2 = 3 rows for 1, 3, 5.
    const int count = (m_nGridChannels - p + grids - 1) / grids;
    kiv::form::Grid grid = kiv::form::channelGrid(group, columns, count);
    row->addLayout(grid.layout());
  }
  row->addStretch(1);
}

// Blocks of channels side by side, each in its numbered frame when the row has one; the DI lamps
// share the second frame. Channels past the default count wait for a variant to show them.
void CTimerAIPage::BuildChannelBlocks(QWidget* group, QVBoxLayout* layout) {
  using namespace timer_ai_layout;
  // All variants are asked, since the one that applies is known only after the module's suffix has
  // been read.
  const bool di = std::any_of(m_Model.variants.begin(), m_Model.variants.end(),
                              [](const STimerVariant& v) { return v.di; });
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  const int step = m_Model.blockChannels;
  for (int first = 0; first < m_nGridChannels; first += step) {
    const size_t block = size_t(first / step);
    QWidget* box = block < m_Model.frameIds.size() ? kiv::makeControl<QGroupBox>(m_Model.frameIds[block], group)
                                                   : new QWidget(group);
    auto* boxLayout = new QVBoxLayout(box);
    // The last block may be short: 20 channels in steps of 8 give blocks of 8, 8 and 4.
    const int count = std::min(step, m_nGridChannels - first);
    // A block gets range combos only when each of its channels has a range id. With 8 range ids
    // and blocks of 8, the first passes (8 <= 8) and the second does not (16 <= 8).
    const auto columns = BlockColumns(first, first + count <= int(m_Model.rangeIds.size()));
    QGridLayout* grid = kiv::form::channelGrid(box, columns, count, {.first = first}).layout();
    boxLayout->addLayout(grid);
    // The di flag uses the same test that builds the lamps on the next line; change both together.
    m_Blocks.push_back({.box = box, .first = first, .di = block == 1 && di, .grid = grid});
    if (block == 1 && di) BuildDiBlock(box, boxLayout);
    boxLayout->addStretch(1);
    row->addWidget(box, 0, Qt::AlignTop);
  }
  row->addStretch(1);
  ShowChannelCount();
}

std::vector<kiv::form::Column> CTimerAIPage::BlockColumns(int first, bool withRanges) {
  using namespace timer_ai_layout;
  std::vector<kiv::form::Column> columns;
  columns.push_back({.heading = "通道", .kind = kiv::form::Kind::Check, .width = kCheckW, .ids = m_Model.checkIds,
                     .textOf = [this](int ch) { return LayoutText(m_Model.checkText).arg(ch); }});
  // Where each combo has its own label, the label names it and both headings stay empty.
  const bool labelled = !m_Model.rangeLabelIds.empty();
  if (withRanges && labelled)
    columns.push_back({.heading = "", .kind = kiv::form::Kind::Label, .ids = m_Model.rangeLabelIds,
                       .text = m_Model.rangeLabel});
  if (withRanges)
    columns.push_back({.heading = labelled ? "" : "量程", .kind = kiv::form::Kind::Combo, .width = kRangeW, .ids = m_Model.rangeIds,
                       .init = [this](QWidget* w, int ch) {
                         FillRanges(static_cast<QComboBox*>(w), RangeTable(ch));
                       }});
  columns.push_back({.heading = "数值", .kind = kiv::form::Kind::Value, .width = kValueW, .ids = m_Model.valueIds});
  // Called after the common columns are in the list, so anything appended there stands to the
  // right of the value.
  AddBlockColumns(first, columns);
  return columns;
}

// The counter r moves on only for rows that are really added, so a missing optional control leaves
// no gap in the grid.
void CTimerAIPage::BuildSettings(QWidget* group, QGridLayout* grid) {
  using namespace timer_ai_layout;
  const STimerIds& id = m_Model.ids;
  int r = 0;
  if (id.inputType) {
    QComboBox* input = Combo(id.inputType, group);
    FillRanges(input, m_Model.table);
    auto* label = kiv::makeControl<QLabel>(ids::kInputTypeLabel, LayoutText(m_Model.inputTypeLabel), group);
    grid->addWidget(label, r, 0);
    grid->addWidget(input, r++, 1);
  }
  // The order of the two items is fixed by ChannelText: row 0 gives engineering text, any other
  // row the raw code.
  kiv::form::labelledRow(grid, r++, LayoutText(m_Model.displayTypeLabel),
                         {Combo(id.displayType, group, {"工程单位", "原码值"})});
  if (id.grounding)
    kiv::form::labelledRow(grid, r++, QStringLiteral("接地方式"),
                           {Combo(id.grounding, group, {"双端", "单端"}),
                            id.setGrounding ? kiv::form::button(id.setGrounding, QStringLiteral("设置"), group)
                                            : nullptr});
  kiv::form::labelledRow(grid, r++, LayoutText(m_Model.intervalLabel), {MillisecondsEdit(id.interval, group)});
  if (id.saveInterval)
    kiv::form::labelledRow(grid, r++, QStringLiteral("数据存盘间隔时间"), {MillisecondsEdit(id.saveInterval, group)});
  // ValueId falls back to this edit when valueIds is empty; GridChannelsOf then limits the page to
  // one channel.
  if (id.value) kiv::form::labelledRow(grid, r++, QStringLiteral("数值"), {kiv::form::valueEdit(id.value, group, kValueW)});
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(kiv::form::button(id.start, QStringLiteral("开始采集"), group));
  buttons->addWidget(kiv::form::button(id.stop, QStringLiteral("停止采集"), group));
  if (id.follow)
    buttons->addWidget(kiv::form::button(
        id.follow, m_Model.followCaption ? LayoutText(m_Model.followCaption) : QStringLiteral("跟随通道0量程"), group));
  buttons->addStretch(1);
  grid->addLayout(buttons, r, 0, 1, 4);
  grid->setColumnStretch(3, 1);
}

void CTimerAIPage::BuildWaveFrame(QGroupBox* outer, QVBoxLayout* column) {
  using namespace timer_ai_layout;
  auto* frame = kiv::makeControl<QGroupBox>(m_Model.ids.waveFrame, outer);
  frame->setMinimumSize(kiv::dluToPixels(frame->font(), kWaveFrameDlu));
  new QVBoxLayout(frame);
  column->addWidget(frame, 1);
}

// Sized by m_nGridChannels, which allows for the widest variant, rather than by the current
// m_nChannelCount. The context is set before Create so that it is in place while the dialog is
// being created.
CDialogWaveForm* CTimerAIPage::MakeWaveForm() {
  using namespace timer_ai_layout;
  auto* wave = new CDialogWaveForm(m_nGridChannels, 0, 0, kWaveRawMax, 1, m_strModel, 0);
  wave->SetContext(Context());
  wave->Create(CDialogWaveForm::IDD, this);
  PlaceInFrame(wave, m_Model.ids.waveFrame);
  return wave;
}

void CTimerAIPage::PlaceInFrame(QWidget* panel, int frameId) {
  auto* frame = kiv::itemAs<QGroupBox>(this, frameId);
  if (!frame || !panel) return;
  // Adding the panel to the layout makes the frame its Qt parent, so the frame deletes it and
  // callers must not.
  frame->layout()->addWidget(panel);
  panel->show();
}

/*
 * Shows one DI channel's mode, settings and readings and turns clicks and edits on them into
 * signals for the owning page. CreateControls builds and wires the controls, which OnInitDialog
 * then needs in order to fill the mode list, set the lamp pictures and blank the values. Values
 * arrive through ShowValue, directly or by way of onMessage; it keeps them in m_Values and draws
 * them, and a mode value also decides which groups of controls are visible. Apply-to-all combines
 * the kept box settings with the typed edits and sends the mode last. Once m_bClosing is set, the
 * display methods leave the controls alone.
 */
#include "pages/dio_newer/CDIChannelPage.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/DOChannelModels.h"
#include "dialogs/digital/LampRow.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
namespace di_channel_page {

using namespace kiv::dio_newer;
using kiv::digital::kAllChannels;
using kiv::digital::kThisChannel;
namespace form = kiv::form;

constexpr int kEditWidth = 50;  // dialog units

// Controls shown per mode.
constexpr unsigned kShownByMode[kDIModeCount] = {
    0b0011111, 0b10001111, 0b0100011, 0b0100011, 0b1000000,
};
// Before a mode is known: the heading "设置：" alone, as the template shows it.
constexpr unsigned kShownWithoutMode = 0b0000001;

}  // namespace di_channel_page
}  // namespace

// The model row is held by reference, so it has to outlive the page.
CDIChannelPage::CDIChannelPage(const kiv::dio_newer::SDIChannelModel& model, const kiv::pages::PageRow& row, int nComPort,
                               int nAddress, int nChannel)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model), m_nChannel(nChannel) {}

CDIChannelPage::~CDIChannelPage() { m_bClosing = true; }

// The rows come first because Connect looks the controls up by id.
void CDIChannelPage::CreateControls(unsigned) {
  auto* grid = new QGridLayout(this);
  BuildRows(grid);
  Connect();
}

// Lists the rows as groups of cells, then places them in one pass: the index in the list gives the
// grid row, the index in the cells the column. The same pass files each cell under its group for
// ShowModeControls.
void CDIChannelPage::BuildRows(QGridLayout* grid) {
  using namespace di_channel_page;
  const auto label = [this](int id, const char* text) { return kiv::makeControl<QLabel>(id, QString::fromUtf8(text), this); };
  const auto button = [this](int id, const char* text) { return form::button(id, QString::fromUtf8(text), this); };
  const auto edit = [this](int id) { return form::edit(id, this, kEditWidth, Qt::AlignRight | Qt::AlignVCenter); };
  const auto shown = [this](int id) { return form::valueEdit(id, this, kEditWidth, Qt::AlignRight | Qt::AlignVCenter); };
  const auto lamp = [this](int id) { return kiv::makeControl<kiv::StatePicture>(id, this); };
  struct Row {
    Group group;
    std::vector<QWidget*> cells;  // null: an empty cell
  };
  auto* mode = kiv::makeControl<QComboBox>(diids::kMode, this);
  m_pStateLamp = lamp(diids::kStateLamp);
  m_pLatchLamp = lamp(diids::kLatchLamp);
  std::vector<Row> rows = {
      {kGroups, {label(diids::kModeCaption, "DI模式"), mode}},
      {kSettingsGroup, {label(diids::kSettings, "设置：")}},
      {kReverseGroup, {nullptr, kiv::makeControl<QCheckBox>(diids::kReverse, QStringLiteral("反向信号"), this)}},
  };
  // A form without the filter never creates these controls, so code that reaches for their ids has
  // to test hasFilter first, as Connect and SendScopedValues do.
  if (m_Model.hasFilter) {
    rows.push_back({kFilterGroup, {nullptr, kiv::makeControl<QCheckBox>(diids::kFilter, QStringLiteral("滤波使能"), this)}});
    rows.push_back({kWidthGroup, {label(diids::kLowCaption, "低信号最小宽度"), edit(diids::kLowWidth),
                                  label(diids::kLowUnit, m_Model.widthUnit), button(diids::kSetLow, "设置")}});
    rows.push_back({kWidthGroup, {label(diids::kHighCaption, "高信号最小宽度"), edit(diids::kHighWidth),
                                  label(diids::kHighUnit, m_Model.widthUnit), button(diids::kSetHigh, "设置")}});
  }
  rows.insert(rows.end(), {
      {kStateGroup, {label(diids::kStateCaption, "DI状态"), m_pStateLamp}},
      {kLatchGroup, {label(diids::kLatchCaption, "锁存状态"), m_pLatchLamp, button(diids::kClearLatch, "清除锁存")}},
      {kFrequencyGroup, {label(diids::kFrequencyCaption, "频率值"), shown(diids::kFrequency), label(diids::kFrequencyUnit, "Hz")}},
      {kCounterGroup, {label(diids::kCountCaption, "计数值"), shown(diids::kCount), button(diids::kCountRun, "开始"),
                       button(diids::kClearCount, "清除")}},
      {kCounterGroup, {button(diids::kClearOverflow, "清除溢出标志"), shown(diids::kOverflow)}},
      {kCounterGroup, {label(diids::kInitCaption, "计数初值"), edit(diids::kCountInit), button(diids::kSetInit, "设置")}},
  });
  int r = 0;
  for (const Row& row : rows) {
    for (size_t c = 0; c < row.cells.size(); ++c) {
      // An empty cell still takes up its column, which puts the lone check boxes in column 1,
      // under the mode list.
      if (!row.cells[c]) continue;
      grid->addWidget(row.cells[c], r, int(c));
      // kGroups marks the mode row, which belongs to no group and stays visible in every mode. It
      // is also the size of m_groups, so using it as an index would run past the end.
      if (row.group != kGroups) m_groups[size_t(row.group)].push_back(row.cells[c]);
    }
    ++r;
    // The first row is recognised by its address, so the loop has to take rows by reference. With
    // separators the mode row is grid row 0, the line row 1 and the settings heading row 2.
    if (&row == &rows.front() && m_Model.separatorLines) grid->addWidget(kiv::digital::SeparatorLine(this), r++, 0, 1, 5);
  }
  if (m_Model.hasLegend) {
    auto* legend = new QHBoxLayout;
    for (auto [id, text] : {std::pair{diids::kLegendHigh, "--高"}, {diids::kLegendLow, "--低"}, {diids::kLegendUnknown, "--不可用"}}) {
      legend->addWidget(lamp(id));
      legend->addWidget(new QLabel(QString::fromUtf8(text), this));
    }
    legend->addStretch(1);
    grid->addLayout(legend, r++, 0, 1, 4);
  }
  if (m_Model.separatorLines) grid->addWidget(kiv::digital::SeparatorLine(this), r++, 0, 1, 5);
  grid->addWidget(button(diids::kApplyToAll, "应用所有配置到所有通道"), r++, 0, 1, 4, Qt::AlignLeft);
  // No row has more than four cells (columns 0 to 3), so column 4 is free to take the spare width.
  grid->setColumnStretch(4, 1);
  // Here r is one past the last row used; stretching that empty row keeps the controls at the top.
  grid->setRowStretch(r, 1);
}

void CDIChannelPage::Connect() {
  using namespace di_channel_page;
  // activated fires for a choice by the user and not when code sets the index, so showing a mode
  // read from the module does not request it again.
  connect(kiv::comboItem(this, diids::kMode), &QComboBox::activated, this, [this] { OnCbnSelchangeMode(); });
  kiv::onClicked(this, diids::kCountRun, [this] { OnBnClickedCountRun(); });
  kiv::onClicked(this, diids::kClearCount, [this] { emit clearCountRequested(m_nChannel); });
  kiv::onClicked(this, diids::kClearOverflow, [this] { emit clearOverflowRequested(m_nChannel); });
  kiv::onClicked(this, diids::kSetInit,
                 [this] { SendEdit(diids::kCountInit, DIValue::CountInit, &CDIChannelPage::countInitRequested); });
  kiv::onClicked(this, diids::kClearLatch, [this] { OnBnClickedClearLatch(); });
  kiv::onClicked(this, diids::kReverse,
                 [this] { emit reverseRequested(TakeCheck(diids::kReverse), kThisChannel); });
  kiv::onClicked(this, diids::kApplyToAll, [this] { OnBnClickedApplyToAll(); });
  // Only connections to the filter form's controls may follow this return.
  if (!m_Model.hasFilter) return;
  kiv::onClicked(this, diids::kFilter,
                 [this] { emit filterRequested(TakeCheck(diids::kFilter), kThisChannel); });
  kiv::onClicked(this, diids::kSetLow,
                 [this] { SendEdit(diids::kLowWidth, DIValue::LowWidth, &CDIChannelPage::lowWidthRequested); });
  kiv::onClicked(this, diids::kSetHigh,
                 [this] { SendEdit(diids::kHighWidth, DIValue::HighWidth, &CDIChannelPage::highWidthRequested); });
}

// A failure of either check returns before the mode list and the pictures are set up.
bool CDIChannelPage::OnInitDialog() {
  using namespace di_channel_page;
  // Only the forms with the base tooltip run the base's initialisation.
  if (!(m_Model.baseTooltip ? CBaseDlgClass::OnInitDialog() : FindPort() != nullptr)) {
    kiv::appMessageBox(this, QStringLiteral("未找到设备信息，操作无效。"));
    return false;
  }
  // The rows are added in mode order, so a row's index is the mode number; ShowValue and the mode
  // handlers rely on that.
  QComboBox* mode = kiv::comboItem(this, diids::kMode);
  mode->clear();
  for (const char* text : kDIModeTexts) kiv::addComboItem(mode, QString::fromUtf8(text));
  kiv::StatePictures& p = Pictures();
  for (kiv::StatePicture* l : {m_pStateLamp, m_pLatchLamp}) l->setPictures(p.m_hbmDIOn, p.m_hbmDIOff, p.m_hbmDIUnknown);
  if (m_Model.hasLegend) {
    // Each legend lamp has one fixed state and gets just the picture for it.
    kiv::itemAs<kiv::StatePicture>(this, diids::kLegendHigh)->setPictures(p.m_hbmDIOn, nullptr, nullptr);
    kiv::itemAs<kiv::StatePicture>(this, diids::kLegendHigh)->setState(kiv::PictureState::On);
    kiv::itemAs<kiv::StatePicture>(this, diids::kLegendLow)->setPictures(nullptr, p.m_hbmDIOff, nullptr);
    kiv::itemAs<kiv::StatePicture>(this, diids::kLegendLow)->setState(kiv::PictureState::Off);
    kiv::itemAs<kiv::StatePicture>(this, diids::kLegendUnknown)->setPictures(nullptr, nullptr, p.m_hbmDIUnknown);
  }
  // Nothing read until the page shows what the module holds.
  for (int kind : m_Model.kinds) ShowValue(kind, {});
  return true;
}

// Bit g of the mask shows group g, counted in the order of the Group enum. Mode 2 has 0b0100011,
// bits 0, 1 and 5: the heading, the reversal box and the latch row. Mode 4 has bit 6 alone, so
// even the heading goes and only the frequency is left. Reordering Group means rewriting the
// masks.
void CDIChannelPage::ShowModeControls(int32_t mode) {
  using namespace di_channel_page;
  if (m_bClosing) return;
  const bool known = mode >= 0 && mode < kDIModeCount;
  const unsigned shown = known ? kShownByMode[mode] : kShownWithoutMode;
  for (int g = 0; g < kGroups; ++g)
    for (QWidget* w : m_groups[size_t(g)]) w->setVisible((shown >> g) & 1);
}

// Finds the quantity by the position of kind in the row's table, which therefore has to follow the
// order of DIValue. Negative kinds are dropped before the search, so they cannot match a negative
// entry.
void CDIChannelPage::ShowValue(int kind, const kiv::ReadValue<uint32_t>& value) {
  using namespace di_channel_page;
  if (m_bClosing || kind < 0) return;
  const auto* found = std::find(std::begin(m_Model.kinds), std::end(m_Model.kinds), kind);
  if (found == std::end(m_Model.kinds)) return;
  const auto v = DIValue(found - std::begin(m_Model.kinds));
  // Kept before drawing, since SendScopedValues later sends the box settings from here and not
  // from the controls.
  m_Values[size_t(v)] = value;
  const auto number = [&value, this](int id) { kiv::ShowRead(this, id, value.Map([](uint32_t n) { return QString::number(n); })); };
  // Only 1 ticks a box; any other value read shows it clear.
  const auto box = [&value, this](int id) { kiv::ShowRead(this, id, value.Map([](uint32_t n) { return n == 1; })); };
  switch (v) {
    case DIValue::Mode:
      // A mode without a row selects none and shows no mode's controls.
      kiv::ShowRead(this, diids::kMode, value.Map([](uint32_t m) { return m < kDIModeCount ? int(m) : -1; }));
      // A value too large for int32_t turns negative here, kNoMode becoming -1, and so counts as
      // unknown like any other number outside 0 to 4.
      ShowModeControls(value ? int32_t(value.Value()) : -1);
      break;
    case DIValue::State: kiv::ShowRead(m_pStateLamp, LampState(value)); break;
    case DIValue::Latch: kiv::ShowRead(m_pLatchLamp, LampState(value)); break;
    case DIValue::Reverse: box(diids::kReverse); break;
    case DIValue::Filter: box(diids::kFilter); break;
    case DIValue::LowWidth: number(diids::kLowWidth); break;
    case DIValue::HighWidth: number(diids::kHighWidth); break;
    case DIValue::CountInit: number(diids::kCountInit); break;
    case DIValue::Count: number(diids::kCount); break;
    case DIValue::Overflow:
      // Shown as signed: 0xFFFFFFFF appears as -1.
      kiv::ShowRead(this, diids::kOverflow, value.Map([](uint32_t n) { return QString::number(int32_t(n)); }));
      break;
    case DIValue::Frequency:
      // The value counts tenths of a hertz: 1234 shows as 123.4.
      kiv::ShowRead(this, diids::kFrequency, value.Map([](uint32_t n) { return QString::asprintf("%0.1f", n / 10.0); }));
      break;
  }
}

LRESULT CDIChannelPage::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_CHANNEL_VALUE) return CBaseDlgClass::onMessage(msg, wParam, lParam);
  // The cast keeps the low 32 bits, so a negative number widened into wParam keeps its 32-bit
  // pattern.
  ShowValue(int(lParam), kiv::ReadOf(uint32_t(wParam)));
  return 0;
}

std::optional<uint32_t> CDIChannelPage::CheckEdit(int id) {
  // Widths, counts and initial values are 32-bit values of the module.
  const std::optional<int64_t> typed = kiv::CheckStoredItem(this, id, kiv::kRegisterPair);
  if (!typed) return std::nullopt;
  return uint32_t(*typed);
}

// Signals are ordinary member functions, so calling one through the pointer emits it. A refused
// edit emits nothing.
void CDIChannelPage::SendEdit(int id, kiv::dio_newer::DIValue v, void (CDIChannelPage::*request)(uint32_t, int32_t)) {
  using namespace di_channel_page;
  if (const std::optional<uint32_t> typed = CheckEdit(id)) (this->*request)(*typed, kThisChannel);
}

// A box that is neither ticked nor clear counts as 0.
uint32_t CDIChannelPage::TakeCheck(int id) { return kiv::isChecked(this, id) == kiv::BST_CHECKED ? 1 : 0; }

void CDIChannelPage::OnCbnSelchangeMode() {
  using namespace di_channel_page;
  emit modeRequested(kiv::comboSelection(kiv::comboItem(this, diids::kMode)), m_nChannel);
}

// The button's text tells what the click means: "开始" asks for a start, anything else for a stop.
// The button changes before the signal goes out, so a directly connected page that refuses can put
// it back with ShowCounting without being overwritten here.
void CDIChannelPage::OnBnClickedCountRun() {
  using namespace di_channel_page;
  ShowCounting(kiv::itemText(this, diids::kCountRun) == QStringLiteral("开始"));
  emit countEnableRequested(m_nChannel, m_bCounting ? 1 : 0);
}

// The click handler compares the button's text, so the start text set here has to stay the same as
// the one tested there.
void CDIChannelPage::ShowCounting(bool counting) {
  using namespace di_channel_page;
  m_bCounting = counting;
  if (!m_bClosing) kiv::setItemText(this, diids::kCountRun, counting ? QStringLiteral("停止") : QStringLiteral("开始"));
}

// Calls the module directly and logs only a failure. The lamp is not touched; it keeps its picture
// until the next latch value is shown.
void CDIChannelPage::OnBnClickedClearLatch() {
  if (!QMR8642K_DIClrLatchStat(Handle(), m_nAddress, m_nChannel, m_nChannel)) Log(QStringLiteral("清除锁存状态失败!"));
}

// Sends what the mode uses: reversal for modes 0 to 3, filter and widths for 0 and 1 where the
// form has them, the initial count for 1. Mode 4 has nothing to send and still returns true, so
// the caller goes on to apply the mode.
bool CDIChannelPage::SendScopedValues(int32_t mode, int32_t scope) {
  using namespace di_channel_page;
  if (mode == 4) return true;
  const bool widths = mode != 2 && mode != 3 && m_Model.hasFilter;
  const bool init = mode == 1;
  // Every edit is checked before the first write: a refused one writes nothing.
  std::optional<uint32_t> low, high, initial;
  // The first refusal ends the check, so a bad low width leaves the high width unchecked.
  if (widths && (!(low = CheckEdit(diids::kLowWidth)) || !(high = CheckEdit(diids::kHighWidth)))) return false;
  if (init && !(initial = CheckEdit(diids::kCountInit))) return false;
  // A box sends the setting the module holds (a click is written at once, a refused one put back);
  // one never read sends nothing.
  const auto held = [this](DIValue v) { return m_Values[size_t(v)].Map([](uint32_t n) { return n == 1 ? 1u : 0u; }); };
  if (const kiv::ReadValue<uint32_t> reverse = held(DIValue::Reverse)) emit reverseRequested(reverse.Value(), scope);
  if (mode == 2 || mode == 3) return true;
  if (widths) {
    if (const kiv::ReadValue<uint32_t> filter = held(DIValue::Filter)) emit filterRequested(filter.Value(), scope);
    // low and high hold values here, because the same widths flag made them pass the check above.
    emit lowWidthRequested(*low, scope);
    emit highWidthRequested(*high, scope);
  }
  if (init) emit countInitRequested(*initial, scope);
  return true;
}

// The settings go out for all channels before the mode does; a refused edit stops both.
void CDIChannelPage::OnBnClickedApplyToAll() {
  using namespace di_channel_page;
  const int32_t mode = kiv::comboSelection(kiv::comboItem(this, diids::kMode));
  // No mode shown (none read, or one without a row): nothing is applied.
  if (mode < 0 || !SendScopedValues(mode, kAllChannels)) return;
  emit applyModeRequested(mode);
}

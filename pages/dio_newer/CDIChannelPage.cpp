#include "pages/dio_newer/CDIChannelPage.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/DOChannelModels.h"
#include "dialogs/digital/LampRow.h"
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

CDIChannelPage::CDIChannelPage(const kiv::dio_newer::SDIChannelModel& model, const kiv::pages::PageRow& row, int nComPort,
                               int nAddress, int nChannel)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model), m_nChannel(nChannel) {}

CDIChannelPage::~CDIChannelPage() { m_bClosing = true; }

void CDIChannelPage::CreateControls(unsigned) {
  auto* grid = new QGridLayout(this);
  BuildRows(grid);
  Connect();
}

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
      if (!row.cells[c]) continue;
      grid->addWidget(row.cells[c], r, int(c));
      if (row.group != kGroups) m_groups[size_t(row.group)].push_back(row.cells[c]);
    }
    ++r;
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
  grid->setColumnStretch(4, 1);
  grid->setRowStretch(r, 1);
}

void CDIChannelPage::Connect() {
  using namespace di_channel_page;
  connect(kiv::comboItem(this, diids::kMode), &QComboBox::activated, this, [this] { OnCbnSelchangeMode(); });
  kiv::onClicked(this, diids::kCountRun, [this] { OnBnClickedCountRun(); });
  kiv::onClicked(this, diids::kClearCount, [this] { emit clearCountRequested(m_nChannel); });
  kiv::onClicked(this, diids::kClearOverflow, [this] { emit clearOverflowRequested(m_nChannel); });
  kiv::onClicked(this, diids::kSetInit,
                 [this] { SendEdit(diids::kCountInit, DIValue::CountInit, &CDIChannelPage::countInitRequested); });
  kiv::onClicked(this, diids::kClearLatch, [this] { OnBnClickedClearLatch(); });
  kiv::onClicked(this, diids::kReverse,
                 [this] { emit reverseRequested(TakeCheck(diids::kReverse, DIValue::Reverse), kThisChannel); });
  kiv::onClicked(this, diids::kApplyToAll, [this] { OnBnClickedApplyToAll(); });
  if (!m_Model.hasFilter) return;
  kiv::onClicked(this, diids::kFilter,
                 [this] { emit filterRequested(TakeCheck(diids::kFilter, DIValue::Filter), kThisChannel); });
  kiv::onClicked(this, diids::kSetLow,
                 [this] { SendEdit(diids::kLowWidth, DIValue::LowWidth, &CDIChannelPage::lowWidthRequested); });
  kiv::onClicked(this, diids::kSetHigh,
                 [this] { SendEdit(diids::kHighWidth, DIValue::HighWidth, &CDIChannelPage::highWidthRequested); });
}

bool CDIChannelPage::OnInitDialog() {
  using namespace di_channel_page;
  // Only the forms with the base tooltip run the base's initialisation.
  if (!(m_Model.baseTooltip ? CBaseDlgClass::OnInitDialog() : FindPort() != nullptr)) {
    kiv::appMessageBox(this, QStringLiteral("未找到设备信息，操作无效。"));
    return false;
  }
  QComboBox* mode = kiv::comboItem(this, diids::kMode);
  mode->clear();
  for (const char* text : kDIModeTexts) kiv::addComboItem(mode, QString::fromUtf8(text));
  kiv::setComboSelection(mode, -1);  // no mode until the page shows the one read
  kiv::StatePictures& p = Pictures();
  for (kiv::StatePicture* l : {m_pStateLamp, m_pLatchLamp}) {
    l->setPictures(p.m_hbmDIOn, p.m_hbmDIOff, p.m_hbmDIUnknown);
    l->setState(kiv::PictureState::Unknown);
  }
  if (m_Model.hasLegend) {
    kiv::itemAs<kiv::StatePicture>(this, diids::kLegendHigh)->setPictures(p.m_hbmDIOn, nullptr, nullptr);
    kiv::itemAs<kiv::StatePicture>(this, diids::kLegendHigh)->setState(kiv::PictureState::On);
    kiv::itemAs<kiv::StatePicture>(this, diids::kLegendLow)->setPictures(nullptr, p.m_hbmDIOff, nullptr);
    kiv::itemAs<kiv::StatePicture>(this, diids::kLegendLow)->setState(kiv::PictureState::Off);
    kiv::itemAs<kiv::StatePicture>(this, diids::kLegendUnknown)->setPictures(nullptr, nullptr, p.m_hbmDIUnknown);
  }
  ShowModeControls(-1);
  return true;
}

void CDIChannelPage::ShowModeControls(int32_t mode) {
  using namespace di_channel_page;
  if (m_bClosing) return;
  const bool known = mode >= 0 && mode < kDIModeCount;
  const unsigned shown = known ? kShownByMode[mode] : kShownWithoutMode;
  for (int g = 0; g < kGroups; ++g)
    for (QWidget* w : m_groups[size_t(g)]) w->setVisible((shown >> g) & 1);
}

void CDIChannelPage::ShowNotRead(int kind) {
  using namespace di_channel_page;
  if (m_bClosing || kind < 0) return;
  const auto* found = std::find(std::begin(m_Model.kinds), std::end(m_Model.kinds), kind);
  if (found == std::end(m_Model.kinds)) return;
  const int edits[kDIValues] = {0, 0, 0, 0, diids::kLowWidth, diids::kHighWidth, diids::kCountInit, diids::kCount,
                                diids::kOverflow, 0, diids::kFrequency};
  switch (const auto v = DIValue(found - std::begin(m_Model.kinds))) {
    case DIValue::Mode:
      kiv::setComboSelection(kiv::comboItem(this, diids::kMode), -1);
      ShowModeControls(-1);
      break;
    case DIValue::State: m_pStateLamp->setState(kiv::PictureState::Unknown); break;
    case DIValue::Latch: m_pLatchLamp->setState(kiv::PictureState::Unknown); break;
    case DIValue::Reverse: kiv::setCheck(this, diids::kReverse, kiv::BST_INDETERMINATE); break;
    case DIValue::Filter: kiv::setCheck(this, diids::kFilter, kiv::BST_INDETERMINATE); break;
    default: kiv::setItemText(this, edits[size_t(v)], QString());
  }
}

void CDIChannelPage::ShowLamp(kiv::StatePicture* lamp, uint32_t value) {
  if (value == 0 || value == 1) lamp->setOn(value == 1);
}

void CDIChannelPage::ShowState(int32_t state) {
  using namespace di_channel_page;
  m_Values[size_t(DIValue::State)] = uint32_t(state);
  if (!m_bClosing) m_pStateLamp->setOn(state == 1);
}

void CDIChannelPage::ShowValue(int kind, uint32_t value) {
  using namespace di_channel_page;
  if (m_bClosing || kind < 0) return;
  const auto* found = std::find(std::begin(m_Model.kinds), std::end(m_Model.kinds), kind);
  if (found == std::end(m_Model.kinds)) return;
  const auto v = DIValue(found - std::begin(m_Model.kinds));
  m_Values[size_t(v)] = value;
  const auto text = [this](int id, const QString& t) { kiv::setItemText(this, id, t); };
  switch (v) {
    case DIValue::Mode:
      kiv::setComboSelection(kiv::comboItem(this, diids::kMode), value < kDIModeCount ? int(value) : -1);
      ShowModeControls(int32_t(value));
      break;
    case DIValue::State: ShowLamp(m_pStateLamp, value); break;
    case DIValue::Latch: ShowLamp(m_pLatchLamp, value); break;
    case DIValue::Reverse: kiv::setCheck(this, diids::kReverse, value == 1 ? kiv::BST_CHECKED : kiv::BST_UNCHECKED); break;
    case DIValue::Filter: kiv::setCheck(this, diids::kFilter, value == 1 ? kiv::BST_CHECKED : kiv::BST_UNCHECKED); break;
    case DIValue::LowWidth: text(diids::kLowWidth, QString::number(value)); break;
    case DIValue::HighWidth: text(diids::kHighWidth, QString::number(value)); break;
    case DIValue::CountInit: text(diids::kCountInit, QString::number(value)); break;
    case DIValue::Count: text(diids::kCount, QString::number(value)); break;
    case DIValue::Overflow: text(diids::kOverflow, QString::number(int32_t(value))); break;
    case DIValue::Frequency: text(diids::kFrequency, QString::asprintf("%0.1f", value / 10.0)); break;
  }
}

LRESULT CDIChannelPage::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_CHANNEL_VALUE) return CBaseDlgClass::onMessage(msg, wParam, lParam);
  ShowValue(int(lParam), uint32_t(wParam));
  return 0;
}

std::optional<uint32_t> CDIChannelPage::CheckEdit(int id) {
  // Widths, counts and initial values are 32-bit values of the module.
  const std::optional<int64_t> typed = kiv::CheckStoredItem(this, id, kiv::kRegisterPair);
  if (!typed) return std::nullopt;
  return uint32_t(*typed);
}

void CDIChannelPage::SendEdit(int id, kiv::dio_newer::DIValue v, void (CDIChannelPage::*request)(uint32_t, int32_t)) {
  using namespace di_channel_page;
  const std::optional<uint32_t> typed = CheckEdit(id);
  if (!typed) return;
  m_Values[size_t(v)] = *typed;
  (this->*request)(*typed, kThisChannel);
}

uint32_t CDIChannelPage::TakeCheck(int id, kiv::dio_newer::DIValue v) {
  return m_Values[size_t(v)] = kiv::isChecked(this, id) == kiv::BST_CHECKED ? 1 : 0;
}

void CDIChannelPage::OnCbnSelchangeMode() {
  using namespace di_channel_page;
  emit modeRequested(kiv::comboSelection(kiv::comboItem(this, diids::kMode)), m_nChannel);
}

void CDIChannelPage::OnBnClickedCountRun() {
  using namespace di_channel_page;
  ShowCounting(kiv::itemText(this, diids::kCountRun) == QStringLiteral("开始"));
  emit countEnableRequested(m_nChannel, m_bCounting ? 1 : 0);
}

void CDIChannelPage::ShowCounting(bool counting) {
  using namespace di_channel_page;
  m_bCounting = counting;
  if (!m_bClosing) kiv::setItemText(this, diids::kCountRun, counting ? QStringLiteral("停止") : QStringLiteral("开始"));
}

void CDIChannelPage::OnBnClickedClearLatch() {
  if (!QMR8642K_DIClrLatchStat(Handle(), m_nAddress, m_nChannel, m_nChannel)) Log(QStringLiteral("清除锁存状态失败!"));
}

bool CDIChannelPage::SendScopedValues(int32_t mode, int32_t scope) {
  using namespace di_channel_page;
  if (mode == 4) return true;
  const bool widths = mode != 2 && mode != 3 && m_Model.hasFilter;
  const bool init = mode == 1;
  // Every edit is checked before the first write: a refused one writes nothing.
  std::optional<uint32_t> low, high, initial;
  if (widths && (!(low = CheckEdit(diids::kLowWidth)) || !(high = CheckEdit(diids::kHighWidth)))) return false;
  if (init && !(initial = CheckEdit(diids::kCountInit))) return false;
  // A box never read nor clicked sends nothing for its setting.
  const auto box = [this](int id) { return kiv::isChecked(this, id) != kiv::BST_INDETERMINATE; };
  if (box(diids::kReverse)) emit reverseRequested(TakeCheck(diids::kReverse, DIValue::Reverse), scope);
  if (mode == 2 || mode == 3) return true;
  if (widths) {
    if (box(diids::kFilter)) emit filterRequested(TakeCheck(diids::kFilter, DIValue::Filter), scope);
    emit lowWidthRequested(m_Values[size_t(DIValue::LowWidth)] = *low, scope);
    emit highWidthRequested(m_Values[size_t(DIValue::HighWidth)] = *high, scope);
  }
  if (init) emit countInitRequested(m_Values[size_t(DIValue::CountInit)] = *initial, scope);
  return true;
}

void CDIChannelPage::OnBnClickedApplyToAll() {
  using namespace di_channel_page;
  const int32_t mode = kiv::comboSelection(kiv::comboItem(this, diids::kMode));
  // No mode shown (none read, or one without a row): nothing is applied.
  if (mode < 0 || !SendScopedValues(mode, kAllChannels)) return;
  emit applyModeRequested(mode);
}

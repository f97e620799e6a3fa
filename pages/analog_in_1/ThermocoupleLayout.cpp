// The thermocouple base's template: channel rows from the column table, the settings, the cold
// junction and calibration groups (or the safe time), the frames of the two panels, and its connects.
#include "pages/analog_in_1/CThermocouplePage.h"

#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <span>
#include <vector>

namespace {
namespace thermocouple_layout {

using namespace kiv::analog_in_1;

// Sizes in dialog units.
constexpr int kCheckW = 36;
// The three column widths go into the grid's column table, and kEditW sizes the short number edits
// of the settings and cold-junction groups.
constexpr int kRangeW = 96;  // the longest RTD range text
constexpr int kValueW = 56;
constexpr int kEditW = 40;
// CreateControls turns this into pixels with the frame's own font, so the smallest waveform area
// grows with the font.
constexpr QSize kWaveFrameDlu(280, 200);

// The model records and the tc captions are narrow strings holding Chinese text, so they pass
// through here before reaching a widget.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace thermocouple_layout
}  // namespace

// ---- template ----

void CThermocouplePage::CreateControls(unsigned) {
  using namespace thermocouple_layout;
  // Whichever way the boxes nest, outer ends up as the group with id 1610 that carries the title,
  // and everything below is built inside it. Only the place of the "AI 模拟量输入" box differs: round
  // outer, or inside it round the channels.
  QGroupBox* outer = nullptr;
  QWidget* group = nullptr;  // the channels and the settings
  if (m_Model.aiGroupOutside) {
    // "AI 模拟量输入" round the title group, which holds the page.
    QGroupBox* ai = kiv::form::outerGroup(this, QStringLiteral("AI 模拟量输入"), 0);
    outer = kiv::makeControl<QGroupBox>(tc::kTitle, ai);
    outer->setTitle(TitleText());
    (new QVBoxLayout(ai))->addWidget(outer);
    group = new QWidget(outer);
  } else {
    outer = kiv::form::outerGroup(this, TitleText(), tc::kTitle);
    group = new QGroupBox(QStringLiteral("AI 模拟量输入"), outer);
  }
  // Controls stack in the left column. The right one has the stretch factor, so extra window width
  // goes to the waveform.
  auto* columns = new QHBoxLayout(outer);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right, 1);
  auto* groupLayout = new QVBoxLayout(group);
  // Here group is a plain widget without a frame, and its default margins would indent the
  // channels against the boxes below.
  if (m_Model.aiGroupOutside) groupLayout->setContentsMargins(0, 0, 0, 0);
  BuildChannels(group, groupLayout);
  BuildSettings(group, groupLayout);
  left->addWidget(group);
  // ConnectControls branches on the same flag. The two must agree, since it looks up by id the
  // controls built here.
  if (m_Model.adChannelEnable)
    BuildSafeTime(outer, left);
  else
    BuildColdJunction(outer, left);
  auto* recorderFrame = kiv::makeControl<QGroupBox>(m_Model.recorderFrame, outer);
  // The empty layout is needed: PlaceInFrame later adds the panel through frame->layout(), which
  // would be null without it.
  new QVBoxLayout(recorderFrame);
  left->addWidget(recorderFrame);
  left->addStretch(1);
  // A model without a waveform, such as kModel3578F, gets no frame at all, and the right column
  // stays empty.
  if (m_Model.waveform) {
    auto* waveFrame = kiv::makeControl<QGroupBox>(m_Model.waveFrame, outer);
    waveFrame->setMinimumSize(kiv::dluToPixels(waveFrame->font(), kWaveFrameDlu));
    new QVBoxLayout(waveFrame);
    right->addWidget(waveFrame, 1);
  }
  // Comes last because the connects find their controls by id, so all of them must exist by now.
  ConnectControls();
}

// Describes the rows as a table of columns and lets channelGrid build one row per channel. The ids
// come from the tc arrays, indexed by channel, which have eight entries each, so Channels() must
// not exceed 8.
void CThermocouplePage::BuildChannels(QWidget* group, QVBoxLayout* column) {
  using namespace thermocouple_layout;
  std::vector<kiv::form::Column> columns = {
      {.heading = "通道", .kind = kiv::form::Kind::Check, .width = kCheckW, .ids = tc::kChecks,
       .textOf = [](int ch) { return QStringLiteral("通道%1").arg(ch); }},
      {.heading = "量程", .kind = kiv::form::Kind::Combo, .width = kRangeW, .ids = tc::kRanges,
       .init = [this](QWidget* w, int) { FillRanges(static_cast<QComboBox*>(w)); }},
      {.heading = "数值", .kind = kiv::form::Kind::Value, .width = kValueW, .ids = tc::kValues}};
  // Erases by position, so the range column has to stay second in the table. ConnectControls skips
  // the range combos on the same flag.
  if (m_Model.sharedInputType) columns.erase(columns.begin() + 1);  // one input type for all: combo 1206
  kiv::form::Grid grid = kiv::form::channelGrid(group, std::span<const kiv::form::Column>(columns), Channels());
  column->addLayout(grid.layout());
}

// Builds the button row first, then a grid of labelled rows: the shared input type where there is
// one, the display type, the interval, and start and stop.
void CThermocouplePage::BuildSettings(QWidget* group, QVBoxLayout* column) {
  using namespace thermocouple_layout;
  const QIcon down = kiv::standardIcon(QStyle::SP_ArrowDown);
  auto* copies = new QHBoxLayout;
  if (m_Model.adChannelEnable)
    copies->addWidget(kiv::form::button(tc::kFollowChannel0, QStringLiteral("跟随通道0量程"), group));
  // For an adChannelEnable model HasCopyButton refuses both ids, so the follow button above stands
  // alone in the row.
  for (int id : {tc::kCopyEnable, tc::kCopyRange}) {
    if (!HasCopyButton(id)) continue;
    QPushButton* b = kiv::form::button(id, QString(), group);
    b->setIcon(down);
    copies->addWidget(b);
  }
  copies->addStretch(1);
  column->addLayout(copies);
  auto* grid = new QGridLayout;
  // Counts the rows because the first is optional. With a shared input type the display type,
  // interval and buttons land on rows 1, 2 and 3, otherwise on 0, 1 and 2.
  int line = 0;
  if (m_Model.sharedInputType) {
    auto* type = kiv::makeControl<QComboBox>(tc::kInputType, group);
    FillRanges(type);
    kiv::form::labelledRow(grid, line++, QStringLiteral("输入类型"), {type});
  }
  auto* display = kiv::makeControl<QComboBox>(tc::kDisplayType, group);
  for (const char* text : {"工程单位", "原码值"}) kiv::addComboItem(display, Utf8(text));
  kiv::form::labelledRow(grid, line++, QStringLiteral("显示类型"), {display});
  // A holder widget makes the edit and its unit label a single field of the row. Its margins are
  // zeroed to keep it level with the other rows.
  auto* interval = new QWidget(group);
  auto* row = new QHBoxLayout(interval);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(kiv::form::edit(tc::kInterval, interval, kEditW));
  row->addWidget(new QLabel(Utf8(m_Model.intervalUnit), interval));
  kiv::form::labelledRow(grid, line++, Utf8(m_Model.intervalLabel), {interval});
  kiv::form::labelledRow(grid, line, QString(),
                         {kiv::form::button(tc::kStart, QStringLiteral("开始采集"), group),
                          kiv::form::button(tc::kStop, QStringLiteral("停止采集"), group)});
  // Only column 3 has a stretch factor, so it takes the spare width and the controls keep their
  // size.
  grid->setColumnStretch(3, 1);
  column->addLayout(grid);
}

// Ids come from the model, not from the tc constants: kModel3578F puts the same four controls on
// 1522, 1218, 1217 and 1219.
void CThermocouplePage::BuildColdJunction(QGroupBox* outer, QVBoxLayout* column) {
  using namespace thermocouple_layout;
  auto* temp = new QGroupBox(Utf8(m_Model.coldJunctionGroup), outer);
  auto* grid = new QGridLayout(temp);
  const STcColdJunctionIds& ids = m_Model.coldJunctionIds;
  kiv::form::labelledRow(grid, 0, QString(),
                         {kiv::form::button(ids.read, QStringLiteral("读取环境温度"), temp),
                          kiv::form::valueEdit(ids.temperature, temp, kEditW)});
  kiv::form::labelledRow(grid, 1, QString(),
                         {kiv::form::button(ids.adjust, QStringLiteral("校准温度"), temp),
                          kiv::form::edit(ids.value, temp, kEditW)});
  grid->setColumnStretch(3, 1);
  column->addWidget(temp);
  // Leaves the page without buttons 2196, 2747 and 2197. ConnectControls stops at the same flag
  // before connecting them.
  if (!m_Model.calibration) return;
  auto* cal = new QGroupBox(QStringLiteral("校准"), outer);
  auto* row = new QHBoxLayout(cal);
  row->addWidget(kiv::form::button(tc::kOffsetCal, QStringLiteral("偏移校准"), cal));
  // Starts with the neutral caption, as the switch has not been read. ShowSecondaryCalibration
  // replaces it with the action a click will take.
  row->addWidget(kiv::form::button(tc::kSecondaryCal, Utf8(tc::kSecondaryUnread), cal));
  row->addWidget(kiv::form::button(tc::kTwoPointCal, QStringLiteral("两点式校准"), cal));
  row->addStretch(1);
  column->addWidget(cal);
}

// Combos use activated, which Qt emits for a user's choice and not for a selection set by code, so
// showing a range read from the module does not run the change handler.
void CThermocouplePage::ConnectControls() {
  using namespace thermocouple_layout;
  kiv::onClicked(this, tc::kStart, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, tc::kStop, [this] { OnBnClickedStop(); });
  connect(kiv::comboItem(this, tc::kDisplayType), &QComboBox::activated, this, [this] { OnCbnSelchangeDisplayType(); });
  // The lambda captures c by value, so each combo keeps its own channel number after the loop
  // ends.
  for (int c = 0; !m_Model.sharedInputType && c < Channels(); ++c)
    connect(kiv::comboItem(this, tc::kRanges[c]), &QComboBox::activated, this, [this, c] { OnCbnSelchangeRange(c); });
  if (m_Model.sharedInputType)
    connect(kiv::comboItem(this, tc::kInputType), &QComboBox::activated, this, [this] { OnCbnSelchangeInputType(); });
  // Returns early because these pages have no cold junction, copy buttons or calibration group to
  // connect.
  if (m_Model.adChannelEnable) {
    ConnectAdEnableControls();
    return;
  }
  const STcColdJunctionIds& ids = m_Model.coldJunctionIds;
  kiv::onClicked(this, ids.read, [this] { OnBnClickedReadColdJunction(); });
  kiv::onClicked(this, ids.adjust, [this] { OnBnClickedAdjustColdJunction(); });
  // textChanged also follows text set by code, so the clamp in OnEnChangeAdjust can call the
  // handler again. That second pass ends there, as the limit itself is in range.
  connect(kiv::itemAs<QLineEdit>(this, ids.value), &QLineEdit::textChanged, this, [this] { OnEnChangeAdjust(); });
  // All boxes share one handler, which is not told which of them was clicked.
  for (int c = 0; c < Channels(); ++c) kiv::onClicked(this, tc::kChecks[c], [this] { OnBnClickedChannelEnable(); });
  if (HasCopyButton(tc::kCopyEnable)) kiv::onClicked(this, tc::kCopyEnable, [this] { OnBnClickedCopyEnable(); });
  if (HasCopyButton(tc::kCopyRange)) kiv::onClicked(this, tc::kCopyRange, [this] { OnBnClickedCopyRange(); });
  if (!m_Model.calibration) return;
  kiv::onClicked(this, tc::kOffsetCal, [this] { OnBnClickedOffsetCalibration(); });
  kiv::onClicked(this, tc::kSecondaryCal, [this] { OnBnClickedSecondaryCalibration(); });
  kiv::onClicked(this, tc::kTwoPointCal, [this] { OnBnClickedTwoPointCalibration(); });
}

// arg() is called only when the placeholder is there, because Qt warns about a missing one. The
// title of kModel3578F has none and is used as it stands.
QString CThermocouplePage::TitleText() const {
  using namespace thermocouple_layout;
  const QString title = Utf8(m_Model.title);
  return title.contains(QLatin1String("%1")) ? title.arg(m_strModel) : title;
}

// Asked both when building and when connecting, which keeps the two in step. kModel3444 has both
// buttons, kModel3721 only 2288, kModel3374C neither.
bool CThermocouplePage::HasCopyButton(int id) const {
  using namespace thermocouple_layout;
  if (m_Model.adChannelEnable || m_Model.sharedInputType) return false;
  return id != tc::kCopyEnable || m_Model.copyEnableButton;
}

// Stores the module's range code as item data, because index and code differ: in kRanges3444 index
// 3 holds code 5.
void CThermocouplePage::FillRanges(QComboBox* combo) const {
  using namespace thermocouple_layout;
  for (const SInputRangeItem& item : m_Model.ranges) kiv::addComboItem(combo, Utf8(item.text), item.code);
  kiv::setComboSelection(combo, -1);  // none until the module's range is read
}

// Adding the panel to the layout makes the frame its parent and so its owner. Reparenting can
// leave a widget hidden, hence the show(). A null frame or panel is ignored.
void CThermocouplePage::PlaceInFrame(QWidget* panel, int frameId) {
  auto* frame = kiv::itemAs<QGroupBox>(this, frameId);
  if (!frame || !panel) return;
  frame->layout()->addWidget(panel);
  panel->show();
}

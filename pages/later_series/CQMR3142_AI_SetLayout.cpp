// The window's rows: one per setting, a column per channel, then the row's "设置" button and its
// "跟随AI0" control.
#include "pages/later_series/CQMR3142_AI_Set.h"

#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string_view>

namespace {
namespace qmr3142_ai_set_layout {

using namespace kiv::later_series::mixed;

// The kind of control a row repeats for its channels; MakeSetCell turns it into a widget.
enum class SetCell { Check, Combo, Edit, Value, Button };
// A row without function is recognised by the address of this array, not by its zeros. A new row
// of that kind must name this very object: another array of zeros would compare as different and
// leave its cells enabled.
constexpr std::array<int, 4> kNoSetIds{};
constexpr std::array<const char*, 4> kOutputTexts = {"DO0", "DO1", "DO2", "DO3"};

// One line of the window as data, from which CreateControls builds the label, the channel cells
// and the controls to their right. The ids are held by reference, so the array named must live as
// long as the table.
struct SSetRow {
  const char* caption;
  SetCell cell;
  const std::array<int, 4>& ids;  // kNoSetIds: a row shown disabled, without function
  // Zero leaves the button column of the row empty; followId works the same way for the last
  // column.
  int setId = 0;
  const char* setText = "设置";
  int followId = 0;
  // Puts a check box for all channels in the last column instead of the button that copies AI0.
  bool followIsCheck = false;
  // Read for Button cells alone, where it is the caption of each channel's button.
  const char* cellText = "";
};

// The order here is the order on screen, because CreateControls counts grid rows while it walks
// the table. The initialisers are positional, so a row that needs a later field has to fill those
// before it, as the custom limit rows do with 0 and an empty text to reach followId.
const SSetRow kSetRows[] = {
    {"采样使能", SetCell::Check, setids::kEnable, setids::kSetEnables, "设置", setids::kAllChannels, true},
    {"板载量程", SetCell::Combo, setids::kRange, setids::kSetRanges, "设置", setids::kFollowRange},
    {"报警模式", SetCell::Combo, setids::kAlarmMode, setids::kSetAlarmModes, "设置", setids::kFollowAlarmMode},
    {"报警模式2", SetCell::Combo, kNoSetIds},
    {"上限报警值", SetCell::Edit, setids::kUpper, setids::kSetLimits, "设置", setids::kFollowUpper},
    {"下限报警值", SetCell::Edit, setids::kLower, setids::kSetLowLimits, "设置", setids::kFollowLower},
    {"上限报警输出", SetCell::Combo, kNoSetIds},
    {"下限报警输出", SetCell::Combo, kNoSetIds},
    {"报警状态清除", SetCell::Button, setids::kClear, setids::kClearAll, "清除全部通道", 0, false, "清除"},
    {"自定义显示", SetCell::Value, setids::kCustomShown},
    {"数据格式", SetCell::Combo, setids::kFormat, setids::kSetDisplay, "设置", setids::kFollowFormat},
    {"单位", SetCell::Edit, setids::kUnit, setids::kClearDisplay, "清除设置", setids::kFollowUnit},
    {"自定义上限", SetCell::Edit, setids::kCustomUpper, 0, "", setids::kFollowCustomUpper},
    {"自定义下限", SetCell::Edit, setids::kCustomLower, 0, "", setids::kFollowCustomLower},
    {"历史最大值", SetCell::Button, kNoSetIds, 0, "", 0, false, "复位"},
    {"历史最小值", SetCell::Button, kNoSetIds, 0, "", 0, false, "复位"},
};

constexpr int kSetCellW = 64;  // dialog units

// Builds the cell of one channel. Combos that have ids come out without entries, so they have to
// be filled after the layout is made.
QWidget* MakeSetCell(const SSetRow& r, int ch, QWidget* parent) {
  const int id = r.ids[size_t(ch)];
  QWidget* w = nullptr;
  switch (r.cell) {
    case SetCell::Check: w = kiv::makeControl<QCheckBox>(id, QString(), parent); break;
    case SetCell::Combo: {
      auto* combo = kiv::makeControl<QComboBox>(id, parent);
      // Of the disabled combo rows, the two alarm output rows list DO0 to DO3 while the second
      // alarm mode stays empty. The caption tells them apart, so renaming that row in the table
      // means changing this text too.
      if (&r.ids == &kNoSetIds && std::string_view(r.caption) != "报警模式2")
        for (const char* t : kOutputTexts) kiv::addComboItem(combo, QString::fromUtf8(t));
      w = combo;
      break;
    }
    case SetCell::Edit: w = kiv::form::edit(id, parent, kSetCellW); break;
    case SetCell::Value: w = kiv::form::valueEdit(id, parent, kSetCellW); break;
    case SetCell::Button: w = kiv::form::button(id, QString::fromUtf8(r.cellText), parent); break;
  }
  // Converted with the parent's font, so check boxes, combos and buttons take at least the width
  // asked for the edits and the columns line up.
  w->setMinimumWidth(kiv::dluX(parent->font(), kSetCellW));
  if (&r.ids == &kNoSetIds) w->setEnabled(false);
  return w;
}

}  // namespace qmr3142_ai_set_layout
}  // namespace

// With four channels the grid has the captions in column 0, the channels in 1 to 4, the row's
// button in 5 and the follow control in 6. The controls have to exist before ConnectControls,
// which finds them by id.
void CQMR3142_AI_Set::CreateControls(unsigned) {
  using namespace qmr3142_ai_set_layout;
  setWindowTitle(QStringLiteral("AI参数配置"));
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int ch = 0; ch < kChannels; ++ch) grid->addWidget(new QLabel(QStringLiteral("AI%1").arg(ch), this), 0, ch + 1, Qt::AlignCenter);
  grid->addWidget(new QLabel(QStringLiteral("跟随AI0"), this), 0, kChannels + 2, Qt::AlignCenter);
  int row = 1;
  for (const SSetRow& r : kSetRows) {
    grid->addWidget(new QLabel(QString::fromUtf8(r.caption), this), row, 0);
    for (int ch = 0; ch < kChannels; ++ch) grid->addWidget(MakeSetCell(r, ch, this), row, ch + 1);
    if (r.setId) grid->addWidget(kiv::form::button(r.setId, QString::fromUtf8(r.setText), this), row, kChannels + 1);
    if (r.followId && r.followIsCheck)
      grid->addWidget(kiv::makeControl<QCheckBox>(r.followId, QStringLiteral("全部通道"), this), row, kChannels + 2);
    else if (r.followId)
      grid->addWidget(kiv::form::button(r.followId, QStringLiteral("跟随AI0"), this), row, kChannels + 2);
    ++row;
  }
  kiv::showItem(this, setids::kSetLowLimits, false);  // the upper row's button sets both limits
  // The loop leaves row at the first free line: 16 table rows starting at 1 end with row at 17,
  // where the conversion setting goes.
  auto* conversion = kiv::makeControl<QComboBox>(setids::kConversion, this);
  kiv::addComboItem(conversion, QStringLiteral("线性映射"));
  kiv::addComboItem(conversion, QStringLiteral("数据直传"));
  grid->addWidget(new QLabel(QStringLiteral("数据转换方式"), this), row, 0);
  grid->addWidget(conversion, row, 1, 1, 2);
  grid->addWidget(kiv::form::button(setids::kSetConversion, QStringLiteral("设置"), this), row, kChannels + 1);
  conversion->setEnabled(false);
  kiv::enableItem(this, setids::kSetConversion, false);
  column->addLayout(grid);

  auto* note = new QLabel(QStringLiteral(
      "说明：1、当AI[x]设置为报警的模式时(锁存报警、实时报警)，DO[x]输出报警状态，不可手动配置输出。(x=0~3)\n"
      "      2、当模块量程为自定义范围时，此界面中上下限值设置按照自定义量程范围设置。\n"
      "      3、自定义量程参数请单独设置。"), this);
  note->setWordWrap(true);
  column->addWidget(note);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(kiv::form::button(setids::kGetParams, QStringLiteral("获取配置参数"), this));
  bottom->addWidget(kiv::form::button(setids::kApplyAll, QStringLiteral("设置配置参数*"), this));
  bottom->addWidget(kiv::form::button(setids::kExit, QStringLiteral("退出"), this));
  column->addLayout(bottom);
  // Wired in ConnectControls like the others, but a disabled button sends no clicks, so its
  // handler stays idle until the button is enabled.
  kiv::enableItem(this, setids::kApplyAll, false);

  ConnectControls();
}

// Ties the buttons and combos to their handlers. The follow buttons only copy AI0's entry or text
// to the other channels' controls; sending it to the module is left to the set buttons.
void CQMR3142_AI_Set::ConnectControls() {
  using namespace qmr3142_ai_set_layout;
  using namespace setids;
  // Handlers without arguments fit one table; those that need a channel are connected in the loop
  // at the end.
  const std::pair<int, void (CQMR3142_AI_Set::*)()> buttons[] = {
      {kGetParams, &CQMR3142_AI_Set::OnBnClickedGetParams},     {kApplyAll, &CQMR3142_AI_Set::OnBnClickedApplyAll},
      {kSetEnables, &CQMR3142_AI_Set::OnBnClickedSetEnables},   {kSetRanges, &CQMR3142_AI_Set::OnBnClickedSetRanges},
      {kSetAlarmModes, &CQMR3142_AI_Set::OnBnClickedSetAlarmModes}, {kSetLowLimits, &CQMR3142_AI_Set::OnBnClickedSetLowLimits},
      {kSetLimits, &CQMR3142_AI_Set::OnBnClickedSetLimits},     {kClearAll, &CQMR3142_AI_Set::OnBnClickedClearAllAlarms},
      {kAllChannels, &CQMR3142_AI_Set::OnBnClickedAllChannels}, {kSetDisplay, &CQMR3142_AI_Set::OnBnClickedSetDisplay},
      {kClearDisplay, &CQMR3142_AI_Set::OnBnClickedClearDisplay}, {kExit, &CQMR3142_AI_Set::OnBnClickedExit},
  };
  // The lambda takes its own copy of the member pointer, since the table is gone by the time a
  // button is clicked.
  for (const auto& [id, handler] : buttons) kiv::onClicked(this, id, [this, h = handler] { (this->*h)(); });
  kiv::onClicked(this, kFollowRange, [this] { CopyComboFromFirst(kRange); });
  kiv::onClicked(this, kFollowAlarmMode, [this] {
    CopyComboFromFirst(kAlarmMode);
    // A selection made by code does not emit activated, so the edits that depend on the mode are
    // brought in line here for each channel.
    for (int ch = 0; ch < kChannels; ++ch) FollowModeEdits(ch);
  });
  kiv::onClicked(this, kFollowUpper, [this] { CopyFromFirst(kUpper); });
  kiv::onClicked(this, kFollowLower, [this] { CopyFromFirst(kLower); });
  kiv::onClicked(this, kFollowFormat, [this] {
    CopyComboFromFirst(kFormat);
    // Needed for the same reason as with the alarm modes: the copied format does not reach
    // OnCbnSelchangeFormat.
    for (int ch = 0; ch < kChannels; ++ch) FollowFormatEdits(ch);
  });
  kiv::onClicked(this, kFollowUnit, [this] { CopyFromFirst(kUnit); });
  kiv::onClicked(this, kFollowCustomUpper, [this] { CopyFromFirst(kCustomUpper); });
  kiv::onClicked(this, kFollowCustomLower, [this] { CopyFromFirst(kCustomLower); });
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    kiv::onClicked(this, kClear[i], [this, ch] { OnBnClickedClearAlarm(ch); });
    // The activated signal comes from a choice by the user, also when the same entry is chosen
    // again, and not from code. Filling the combos after a read therefore does not run these
    // handlers; currentIndexChanged would.
    connect(kiv::comboItem(this, kAlarmMode[i]), &QComboBox::activated, this, [this, ch] { OnCbnSelchangeAlarmMode(ch); });
    connect(kiv::comboItem(this, kFormat[i]), &QComboBox::activated, this, [this, ch] { OnCbnSelchangeFormat(ch); });
  }
}

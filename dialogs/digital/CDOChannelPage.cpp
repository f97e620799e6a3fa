/*
 * Builds a channel's output sub-page from a model row and turns user actions into request signals,
 * without writing to the device itself. CreateControls lays out the widgets, files them in
 * m_groups and connects them; OnInitDialog then looks up the port and clears what is shown. Values
 * come back through the Show methods, called directly or from onMessage, and the mode decides
 * which groups are visible. Edits pass through EditValue before a request is emitted. Once
 * m_bDestroying is set, the Show methods for modes, values and the icon leave the widgets alone.
 */
#include "dialogs/digital/CDOChannelPage.h"

#include "core/StatePictures.h"
#include "dialogs/digital/LampRow.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace do_channel_page {

using namespace kiv::digital;
namespace ids = kiv::digital::doids;

// Sizes in dialog units.
constexpr int kEditW = 40, kButtonW = 30, kUnitW = 22, kComboW = 80;

// One line of the parameter area: caption, edit, unit, one or two buttons, hint; a caption alone
// when editId is 0. unit "": none; null: the model's time unit.
struct ParamLine {
  // Index into m_groups; lines with the same group are shown and hidden together.
  int group;
  int captionId;
  const char* caption;
  int editId = 0;
  bool display = false;  // a display-only value
  // 0 leaves out the unit label, as 0 does for the buttons and the hint below.
  int unitId = 0;
  const char* unit = "";
  int buttonId = 0;
  const char* buttonText = "";
  int button2Id = 0;
  const char* button2Text = "";
  int hintId = 0;
  const char* hint = "";
};

// A value not read stays not read through Map, so the edit ends up empty and does not show 0.
kiv::ReadText ValueText(const kiv::ReadValue<uint32_t>& v) {
  return v.Map([](uint32_t n) { return QString::number(n); });
}

QLabel* NumberedLabel(int id, const char* text, QWidget* parent) {
  return kiv::makeControl<QLabel>(id, QString::fromUtf8(text), parent);
}

}  // namespace do_channel_page
}  // namespace

// The model is kept as a reference, so the row passed in must outlive the page.
CDOChannelPage::CDOChannelPage(const kiv::digital::SDOChannelPageModel& model, const kiv::pages::PageRow& row, int nComPort,
                               int nAddress, int nChannel)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model) {
  m_nChannel = nChannel;
}

CDOChannelPage::~CDOChannelPage() { m_bDestroying = true; }

// The flag is set before the base class tears the window down, so a value reported during that
// time does not touch the widgets.
bool CDOChannelPage::DestroyWindow() {
  m_bDestroying = true;
  return CBaseDlgClass::DestroyWindow();
}

// ---- template ----

void CDOChannelPage::CreateControls(unsigned) {
  using namespace do_channel_page;
  const QFont f = font();
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("输出方式"), this));
  m_pMode = kiv::makeControl<QComboBox>(ids::kMode, this);
  for (const char* text : kDOModeTexts) kiv::addComboItem(m_pMode, QString::fromUtf8(text));
  // Qt selects the first entry as soon as a combo gets one; this clears it, so that no mode
  // appears before one was read.
  kiv::ShowRead(m_pMode, kiv::ReadValue<int>());
  m_pMode->setFixedWidth(kiv::dluX(f, kComboW));
  top->addWidget(m_pMode);
  top->addStretch(1);

  auto* columns = new QHBoxLayout;
  columns->addLayout(BuildParameters());
  columns->addSpacing(kiv::dluX(f, 6));
  if (m_Model.separatorLines) columns->addWidget(kiv::digital::SeparatorLine(this, Qt::Vertical));
  columns->addSpacing(kiv::dluX(f, 6));
  columns->addLayout(BuildStateAndLegend());
  columns->addStretch(1);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(6, 6, 6, 6);
  page->addLayout(top);
  if (m_Model.separatorLines) page->addWidget(kiv::digital::SeparatorLine(this));
  page->addLayout(columns);
  page->addStretch(1);

  // Everything is hidden first and the model's flags then bring groups back, so the order of these
  // steps matters.
  for (int g = 0; g < kGroups; ++g) ShowGroup(Group(g), false);
  if (m_Model.showsPulseAtStart)
    for (Group g : {kPulseGroup, kParamLabel, kStateGroup}) ShowGroup(g, true);
  if (m_Model.showsState) ShowGroup(kStateGroup, true);
  if (m_Model.showsHeadingAtStart) ShowGroup(kParamLabel, true);
  // Must come last, because Connect finds the buttons and edits by id and they have to exist by
  // then.
  Connect();
}

// Columns are caption 0, edit 1, unit 2, buttons 3 and 4, hint 5. Each widget is also filed under
// its line's group for ShowGroup.
QGridLayout* CDOChannelPage::BuildParameters() {
  using namespace do_channel_page;
  // Ids taken from own vary with the model row; the ones from ids are the same for all models.
  const SDOChannelPageIds& own = *m_Model.ids;
  const ParamLine lines[] = {
      {.group = kParamLabel, .captionId = ids::kParamCaption, .caption = "参数配置:"},
      {kDelayGroup, ids::kDelayCaption, "延迟时间", ids::kDelay, false, ids::kDelayUnit, nullptr, own.setDelay, "设置"},
      {kWidthGroup, ids::kLowCaption, "低电平宽度", ids::kLowWidth, false, ids::kLowUnit, nullptr, own.setLowWidth, "设置"},
      {kWidthGroup, ids::kHighCaption, "高电平宽度", ids::kHighWidth, false, ids::kHighUnit, nullptr, own.setHighWidth,
       "设置"},
      {kFrequencyGroup, ids::kFrequencyCaption, "输出频率", own.frequency, true, ids::kFrequencyUnit, "Hz"},
      {kDutyGroup, ids::kDutyCaption, "占空比", own.duty, true, ids::kDutyUnit, "%"},
      {.group = kPulseGroup, .captionId = ids::kPulseCaption, .caption = "脉冲输出:"},
      {kPulseGroup, ids::kCountCaption, "脉冲个数", ids::kPulseCount, false, 0, "", ids::kStartPulse, "开始",
       ids::kStopPulse, "停止", ids::kCountHint, "(0:连续输出;>0:有限输出)"},
      {kPulseGroup, ids::kAppendCaption, "追加个数", ids::kAppendCount, false, 0, "", ids::kAppend, "追加",
       own.stopAppend, "停止", ids::kAppendHint, "(0:无追加/停止)"},
  };
  const QFont f = font();
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(kiv::dluX(f, 4));
  grid->setVerticalSpacing(kiv::dluY(f, 3));
  int row = 0;
  for (const ParamLine& l : lines) {
    // The groups of skipped lines stay empty, so ShowGroup on them does nothing, and Connect must
    // not attach the width handler for such a model.
    if (!m_Model.hasFrequency && (l.group == kFrequencyGroup || l.group == kDutyGroup)) continue;
    std::vector<QWidget*>& group = m_groups[size_t(l.group)];
    // row is captured by reference, so place uses the line being built at the time of the call.
    auto place = [&](QWidget* w, int column, int span = 1) {
      grid->addWidget(w, row, column, 1, span);
      group.push_back(w);
    };
    // A line without an edit lets its caption span the first three columns.
    place(NumberedLabel(l.captionId, l.caption, this), 0, l.editId ? 1 : 3);
    if (l.editId) {
      place(l.display ? kiv::form::valueEdit(l.editId, this, kEditW) : kiv::form::edit(l.editId, this, kEditW), 1);
      if (l.unitId) {
        auto* unit = NumberedLabel(l.unitId, l.unit ? l.unit : m_Model.timeUnit, this);
        unit->setFixedWidth(kiv::dluX(f, kUnitW));
        place(unit, 2);
      }
      for (auto [id, text, column] : {std::tuple{l.buttonId, l.buttonText, 3}, {l.button2Id, l.button2Text, 4}}) {
        if (!id) continue;
        auto* b = kiv::form::button(id, QString::fromUtf8(text), this);
        b->setFixedWidth(kiv::dluX(f, kButtonW));
        place(b, column);
      }
      if (l.hintId) place(NumberedLabel(l.hintId, l.hint, this), 5);
    }
    ++row;
  }
  // row is now one past the last line; giving it the stretch keeps the lines together at the top.
  grid->setRowStretch(row, 1);
  return grid;
}

QGridLayout* CDOChannelPage::BuildStateAndLegend() {
  using namespace do_channel_page;
  kiv::StatePictures& pictures = Pictures();
  auto* grid = new QGridLayout;
  auto* state = new QLabel(QString::fromUtf8(m_Model.stateLabel), this);
  m_pIcon = kiv::makeControl<kiv::StatePicture>(ids::kOutputIcon, this);
  m_pIcon->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDONone);  // grey until read
  // These two are filed by hand because they do not come from the parameter table; without this
  // ShowGroup could not reach them.
  m_groups[kStateGroup] = {state, m_pIcon};
  grid->addWidget(state, 0, 0, 1, 2);
  grid->addWidget(m_pIcon, 1, 0, 1, 2, Qt::AlignLeft);
  const std::pair<int, const char*> legend[] = {
      {ids::kLegendOn, "--高"}, {ids::kLegendOff, "--低"}, {ids::kLegendUnknown, "--不可用"}};
  int row = 2;
  // The labels are made without pictures here; OnInitDialog fills them in.
  for (auto [id, text] : legend) {
    if (!m_Model.legend) break;
    auto* line = new QHBoxLayout;
    line->addWidget(kiv::makeControl<QLabel>(id, this));
    line->addWidget(new QLabel(QString::fromUtf8(text), this));
    line->addStretch(1);
    grid->addLayout(line, row++, 0, 1, 2);
  }
  if (m_Model.clickNote) grid->addWidget(new QLabel(QStringLiteral("注:点击图标\n可进行设置"), this), row++, 0, 1, 2);
  if (m_Model.separatorLines) grid->addWidget(kiv::digital::SeparatorLine(this), row++, 0, 1, 2);
  grid->addWidget(kiv::form::button(ids::kApplyToAll, QStringLiteral("应用所有配置到所有通道"), this), row++, 0, 1, 2);
  grid->setRowStretch(row, 1);
  return grid;
}

void CDOChannelPage::Connect() {
  using namespace do_channel_page;
  using Signal = void (CDOChannelPage::*)(uint32_t, int32_t, int);
  // Each entry ties a button to the edit it sends and the signal that carries the value, all for
  // this channel only.
  const std::pair<int, std::pair<int, Signal>> single[] = {
      {m_Model.ids->setDelay, {ids::kDelay, &CDOChannelPage::delayRequested}},
      {m_Model.ids->setLowWidth, {ids::kLowWidth, &CDOChannelPage::lowWidthRequested}},
      {m_Model.ids->setHighWidth, {ids::kHighWidth, &CDOChannelPage::highWidthRequested}},
      {ids::kStartPulse, {ids::kPulseCount, &CDOChannelPage::pulseCountRequested}},
      {ids::kAppend, {ids::kAppendCount, &CDOChannelPage::appendCountRequested}},
  };
  for (auto [button, request] : single) {
    // request is captured by value since the table is local to Connect. When EditValue refuses the
    // text, no signal goes out.
    kiv::onClicked(this, button, [this, request] {
      if (const std::optional<uint32_t> v = EditValue(request.first)) (this->*request.second)(*v, kThisChannel, m_nChannel);
    });
  }
  kiv::onClicked(this, ids::kStopPulse, [this] { emit stopPulseRequested(m_nChannel); });
  kiv::onClicked(this, m_Model.ids->stopAppend, [this] { emit clearAppendCountRequested(m_nChannel); });
  kiv::onClicked(this, ids::kApplyToAll, [this] { OnBnClickedApplyToAll(); });
  // activated fires for a choice by the user and not for a selection made in code, so ShowMode
  // does not send the reported mode back as a request.
  connect(m_pMode, &QComboBox::activated, this, [this] { OnCbnSelchangeMode(); });
  connect(m_pIcon, &kiv::StatePicture::clicked, this, [this] { OnStnClickedOutputIcon(); });
  connect(m_pIcon, &kiv::StatePicture::doubleClicked, this, [this] { OnStnDblclickOutputIcon(); });
  // textChanged also fires when code changes the text, so widths filled in by ShowPulseValues
  // refresh frequency and duty as typing does.
  if (m_Model.hasFrequency)
    for (int id : {ids::kLowWidth, ids::kHighWidth})
      connect(kiv::itemAs<QLineEdit>(this, id), &QLineEdit::textChanged, this, [this] { OnEnChangePulseWidth(); });
}

bool CDOChannelPage::OnInitDialog() {
  using namespace do_channel_page;
  // No tooltip on the sub-page: only the port is looked up.
  if (!FindPort()) {
    kiv::appMessageBox(this, QStringLiteral("未找到设备信息，操作无效。"));
    return false;
  }
  // Neither mode nor state read until the page shows what the module holds.
  kiv::ShowRead(m_pMode, kiv::ReadValue<int>());
  // An empty read shows the unknown picture until SetOutputIcon gets a 0 or 1.
  kiv::ShowRead(m_pIcon, kiv::ReadValue<bool>());
  kiv::StatePictures& pictures = Pictures();
  const std::pair<int, const QPixmap*> legend[] = {{ids::kLegendOn, pictures.m_hbmDOOn},
                                                   {ids::kLegendOff, pictures.m_hbmDOOff},
                                                   {ids::kLegendUnknown, pictures.m_hbmDONone}};
  // Both tests are needed: a picture may be null, and the labels exist only when the model has a
  // legend.
  for (auto [id, picture] : legend)
    if (picture && m_Model.legend) kiv::itemAs<QLabel>(this, id)->setPixmap(*picture);
  return true;
}

// ---- what the page shows ----

void CDOChannelPage::ShowGroup(Group g, bool show) {
  for (QWidget* w : m_groups[size_t(g)]) w->setVisible(show);
}

// Shows the groups that belong to a mode, counted from modeBase: index 1 or 2 shows the delay, 3
// the pulse settings, 0 neither. With a modeBase of 1, mode 4 is index 3. The state group is not
// touched here.
void CDOChannelPage::ShowModeControls(int32_t mode) {
  if (m_bDestroying) return;
  const int32_t index = mode - m_Model.modeBase;
  // With this flag a mode outside the four rows leaves the groups as they were; without it such a
  // mode hides them all.
  if (m_Model.unknownModeKeepsRows && (index < 0 || index > 3)) return;
  const bool delay = index == 1 || index == 2;
  const bool pulse = index == 3;
  ShowGroup(kParamLabel, delay || pulse);
  ShowGroup(kDelayGroup, delay);
  for (Group g : {kWidthGroup, kPulseGroup, kFrequencyGroup, kDutyGroup}) ShowGroup(g, pulse);
}

void CDOChannelPage::SetOutputIcon(const kiv::ReadValue<int32_t>& state) {
  if (!m_bDestroying) kiv::ShowRead(m_pIcon, kiv::digital::OutputState(state));
}

void CDOChannelPage::ShowMode(int32_t mode) {
  if (m_bDestroying) return;
  // A value without a row selects none, as a list box does.
  kiv::ShowRead(m_pMode, kiv::ReadOf(int(mode - m_Model.modeBase)));
  ShowModeControls(mode);
}

void CDOChannelPage::ShowMode(const kiv::ReadValue<int32_t>& mode) {
  if (mode) ShowMode(mode.Value());
  else if (!m_bDestroying) kiv::ShowRead(m_pMode, kiv::ReadValue<int>());
}


void CDOChannelPage::ShowDelay(const kiv::ReadValue<uint32_t>& delay) {
  using namespace do_channel_page;
  if (!m_bDestroying) kiv::ShowRead(this, ids::kDelay, ValueText(delay));
}

// Overwrites the four edits even if one has the focus, unlike ShowPulseCount and ShowAppendCount.
void CDOChannelPage::ShowPulseValues(const kiv::ReadValue<uint32_t>& low, const kiv::ReadValue<uint32_t>& high,
                                     const kiv::ReadValue<uint32_t>& count, const kiv::ReadValue<uint32_t>& append) {
  using namespace do_channel_page;
  if (m_bDestroying) return;
  kiv::ShowRead(this, ids::kLowWidth, ValueText(low));
  kiv::ShowRead(this, ids::kHighWidth, ValueText(high));
  kiv::ShowRead(this, ids::kPulseCount, ValueText(count));
  kiv::ShowRead(this, ids::kAppendCount, ValueText(append));
}

void CDOChannelPage::ShowPulseCount(const kiv::ReadValue<uint32_t>& count) {
  using namespace do_channel_page;
  QWidget* edit = kiv::item(this, ids::kPulseCount);
  if (!m_bDestroying && edit && !edit->hasFocus()) kiv::ShowRead(this, ids::kPulseCount, ValueText(count));
}

void CDOChannelPage::ShowAppendCount(const kiv::ReadValue<uint32_t>& append) {
  using namespace do_channel_page;
  QWidget* edit = kiv::item(this, ids::kAppendCount);
  if (!m_bDestroying && edit && !edit->hasFocus()) kiv::ShowRead(this, ids::kAppendCount, ValueText(append));
}

// Handles WM_CHANNEL_VALUE and passes other messages to the base class. wParam is a pointer to
// int32_t values that are read during the call, so the sender must keep them alive until it
// returns.
LRESULT CDOChannelPage::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  using namespace do_channel_page;
  if (msg != WM_CHANNEL_VALUE) return CBaseDlgClass::onMessage(msg, wParam, lParam);
  const auto* v = reinterpret_cast<const int32_t*>(wParam);
  if (!v || m_bDestroying) return 0;
  // Reads the element as unsigned, so a stored -1 appears as 4294967295.
  const auto u = [v](int i) { return kiv::ReadOf(uint32_t(v[i])); };
  const auto& kinds = m_Model.kinds;
  // A kind's position in the model's list is its DOValue, so that list must follow the order of
  // the enumerators.
  const auto found = std::find(kinds.begin(), kinds.end(), int(lParam));
  if (found == kinds.end()) return 0;  // a kind this form does not number
  switch (DOValue(found - kinds.begin())) {
    case DOValue::Mode: ShowMode(v[m_nChannel]); break;
    case DOValue::State: SetOutputIcon(kiv::ReadOf(v[m_nChannel])); break;
    // Both delay kinds go to the one delay edit, so the one that arrives last is what remains
    // visible.
    case DOValue::LowToHighDelay:
    case DOValue::HighToLowDelay: ShowDelay(u(m_nChannel)); break;
    // The record and the two counts start at element 0 and are not indexed by channel, unlike the
    // cases above.
    case DOValue::PulseRecord: ShowPulseValues(u(0), u(1), u(2), u(3)); break;
    case DOValue::PulseCount: ShowPulseCount(u(0)); break;
    case DOValue::AppendCount: ShowAppendCount(u(0)); break;
  }
  return 0;
}

// ---- the user's actions ----

int32_t CDOChannelPage::SelectedMode() const {
  // Reverses the shift made in ShowMode: with a modeBase of 1, the first row is mode 1.
  const int index = kiv::comboSelection(m_pMode);
  return index < 0 ? -1 : index + m_Model.modeBase;
}

// Every value of the sub-page is one 32-bit value of the module.
std::optional<uint32_t> CDOChannelPage::EditValue(int id) {
  // The result of the check is 64 bits wide, so the upper half of the unsigned range fits before
  // the cast. Callers treat an empty result as a refusal and emit nothing.
  const std::optional<int64_t> v = kiv::CheckStoredItem(this, id, kiv::kRegisterPair);
  if (!v) return std::nullopt;
  return uint32_t(*v);
}

// Reads a width for the calculated fields only. It runs at each text change, so it makes no range
// check and shows no box for half-typed input. With decimalWidths "12.5" counts as 12.5, otherwise
// as 12.
kiv::ReadValue<float> CDOChannelPage::Width(int id) {
  const QString text = kiv::itemText(this, id);
  if (text.trimmed().isEmpty()) return {};
  return kiv::ReadOf(m_Model.decimalWidths ? float(kiv::crt::atof(text)) : float(kiv::crt::atoi(text)));
}

// Frequency and duty from the two widths: not read while either is (nor for a zero period).
void CDOChannelPage::OnEnChangePulseWidth() {
  using namespace do_channel_page;
  const bool decimal = m_Model.decimalWidths;
  // The second format pads to six characters, so 5 becomes " 5.000".
  const char* format = decimal ? "%.3f" : "%6.3f";
  const auto computed = [format](float value) { return kiv::ReadText::Of(QString::asprintf(format, double(value))); };
  // For low 30 and high 20 the period is 50 ms, which gives 20.000 Hz and a duty of 40.000 %. The
  // widths are floats, so 1 / (l + h) keeps its fraction.
  const kiv::ReadValue<float> low = Width(ids::kLowWidth), high = Width(ids::kHighWidth);
  // Widths in milliseconds: hertz.
  const kiv::ReadText frequency = kiv::Combine(
      [&](float l, float h) { return l + h == 0 ? kiv::ReadText() : computed(decimal ? 1000 / (l + h) : float(1 / (l + h)) * 1000); },
      low, high);
  // Duty is the high share of the period; a period of 0 returns an empty text before the division
  // is reached.
  const kiv::ReadText duty = kiv::Combine(
      [&](float l, float h) { return l + h == 0 ? kiv::ReadText() : computed(decimal ? 100 * h / (l + h) : float(h / (l + h)) * 100); },
      low, high);
  kiv::ShowRead(this, m_Model.ids->frequency, frequency);
  kiv::ShowRead(this, m_Model.ids->duty, duty);
}

void CDOChannelPage::OnStnClickedOutputIcon() {
  // The page sets its state array after creating the sub-page; until then a click has nowhere to go.
  if (!m_pOutputStates) return;
  // Only a picture that shows off requests 1. On and unknown both request 0, so a click on an
  // output not yet read asks for off.
  const int32_t state = m_pIcon->state() == kiv::PictureState::Off ? 1 : 0;
  // The array is updated before the signal because handlers run synchronously and may read it. The
  // icon is not changed here; it follows when the page reports the state.
  m_pOutputStates[m_nChannel] = state;
  emit stateRequested(m_nChannel, state);
}

void CDOChannelPage::OnStnDblclickOutputIcon() { kiv::appMessageBox(this, QStringLiteral("请单击操作")); }

void CDOChannelPage::OnCbnSelchangeMode() {
  const int32_t mode = SelectedMode();
  // -1 means no row is selected, and no request is made for it.
  if (mode >= 0) emit modeRequested(mode, m_nChannel);
}

// Sends the settings the selected mode uses for all channels and then the mode itself. Settings of
// other modes are neither checked nor sent: index 0 sends the mode alone, 1 and 2 add the delay, 3
// adds the four pulse values.
void CDOChannelPage::OnBnClickedApplyToAll() {
  using namespace do_channel_page;
  const int32_t mode = SelectedMode();
  // No row selected (the module reported a mode without one): nothing to apply.
  if (mode < 0) return;
  const int index = mode - m_Model.modeBase;
  // Every value is checked before the first is written: a refused one writes nothing, the mode neither.
  if (index == 1 || index == 2) {
    const std::optional<uint32_t> delay = EditValue(ids::kDelay);
    if (!delay) return;
    emit delayRequested(*delay, kAllChannels, m_nChannel);
  }
  if (index == 3) {
    std::array<uint32_t, 4> v{};
    const int edits[] = {ids::kLowWidth, ids::kHighWidth, ids::kPulseCount, ids::kAppendCount};
    // The four edits are collected before the first signal. If the append count is refused, the
    // widths and the pulse count already read are dropped too.
    for (size_t i = 0; i < v.size(); ++i) {
      const std::optional<uint32_t> typed = EditValue(edits[i]);
      if (!typed) return;
      v[i] = *typed;
    }
    // The indexes follow the order of edits above, so changing one list means changing the other.
    emit lowWidthRequested(v[0], kAllChannels, m_nChannel);
    emit highWidthRequested(v[1], kAllChannels, m_nChannel);
    emit pulseCountRequested(v[2], kAllChannels, m_nChannel);
    emit appendCountRequested(v[3], kAllChannels, m_nChannel);
  }
  // Comes after the value requests, so with synchronous handlers the settings are dealt with
  // before the mode. The signal carries no scope or channel, unlike the ones before it.
  emit applyModeRequested(mode);
}

// Layout, parameters, control states, lamps, averaging and ranges of the alarm input pages; the
// commands, the results and the settings file are in CAlarmAICommands.cpp.
#include "pages/family_bases/CAlarmAIPage.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/family_bases/AIModuleAccess.h"
#include "pages/family_bases/CAlarmSettingsDlg.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

namespace kiv::history_ai {

namespace {
namespace alarm_ai_page {
// Each list is indexed by channel, so entry i must be channel i's control. The ids are written out
// rather than counted from a base because the runs have gaps: the upper lamps go 1353, 2499, 2500,
// then 1360.
constexpr int kAvgEnableIds[] = {2483, 2484, 2485, 2486, 2487, 2488, 2489, 2490};
constexpr int kHiLampIds[] = {1353, 2499, 2500, 1360, 1361, 1362, 1363, 1364};
constexpr int kLoLampIds[] = {1365, 1366, 1367, 1368, 1369, 1370, 1371, 1372};
constexpr int kClearHiIds[] = {2547, 2548, 2549, 2550, 2551, 2552, 2245, 2248};
constexpr int kClearLoIds[] = {2238, 2239, 2241, 2242, 2243, 2244, 2246, 2249};
}  // namespace alarm_ai_page
}  // namespace

// The entries are positional. Swapping two lists would still compile, yet would tie, say, the
// upper clear buttons to the lower alarms.
const SAlarmIds kEightChannelAlarmIds = {alarm_ai_page::kAvgEnableIds, alarm_ai_page::kHiLampIds,
                                         alarm_ai_page::kLoLampIds, alarm_ai_page::kClearHiIds,
                                         alarm_ai_page::kClearLoIds};

// Works from the snapshot alone and touches no control. The reads are independent: a failed one is
// logged and the next still runs. Fields belonging to the average are left as they came in when
// the snapshot has no averaging.
void ReadAlarmParams(const SParamSnapshot& s, SAlarmParams& r, kiv::WorkerCycle& cycle) {
  // The block reads take an inclusive channel span, so 8 channels are read as 0 to 7.
  const int last = s.channels - 1;
  const int32_t h = s.handle, a = s.address;
  const SAIModuleAccess& access = AccessOf(*s.model);
  const SAvgAccess& avg = access.average;
  // Each read as its call gave it, a failure logged.
  auto block = [&](SAIModuleAccess::Read call, kiv::ReadValue<std::vector<int32_t>>& into, const char* failure) {
    // One entry per channel, matching the 0 to last span passed to the call. A larger span would
    // write past the buffer.
    std::vector<int32_t> values(size_t(s.channels), 0);
    into = kiv::FromCall(call(h, a, values.data(), 0, last), std::move(values));
    if (!into) cycle.fail(QString::fromUtf8(failure));
  };
  auto one = [&](SAvgAccess::Get call, kiv::ReadValue<int32_t>& into, const char* failure) {
    int32_t value = 0;
    into = kiv::FromCall(call(h, a, &value), value);
    if (!into) cycle.fail(QString::fromUtf8(failure));
  };
  if (s.average) block(avg.enables, r.avgEnables, "获取AI通道平均使能状态失败");
  block(access.hiStates, r.hiStates, "获取AI上限报警状态失败");
  block(access.loStates, r.loStates, "获取AI下限报警状态失败");
  if (s.average) {
    one(avg.hiState, r.avgHiState, "获取AI平均上限报警状态失败");
    one(avg.loState, r.avgLoState, "获取AI平均下限报警状态失败");
  }
  block(access.hiModes, r.hiModes, "获取AI上限报警模式失败");
  block(access.loModes, r.loModes, "获取AI下限报警模式失败");
  // The remaining reads exist only for models that average; access.average is not called through
  // for the others.
  if (!s.average) return;
  one(avg.hiMode, r.avgHiMode, "获取AI平均值上限报警模式失败");
  one(avg.loMode, r.avgLoMode, "获取AI平均值下限报警模式失败");
}

}  // namespace kiv::history_ai

namespace {
namespace alarm_ai_page {
using namespace kiv::history_ai;
namespace form = kiv::form;
namespace aid = kiv::history_ai::alarm_ids;

// Dialog units scale with the font, so widths set in pixels must go through dluX first, as
// ArrowButton does.
constexpr int kAvgEnableW = 26;  // dialog units
constexpr int kLampW = 14;
constexpr int kClearW = 24;
constexpr int kRangeW = 64;
constexpr int kValueW = 40;
constexpr int kUnitW = 20;

// The width comes from the button's own font and the same kClearW as the clear columns, so an
// arrow lines up with the buttons above it.
QPushButton* ArrowButton(int id, QWidget* parent) {
  auto* b = kiv::makeControl<QPushButton>(id, parent);
  b->setIcon(kiv::standardIcon(QStyle::SP_ArrowDown));
  b->setFixedWidth(kiv::dluX(b->font(), kClearW));
  return b;
}

}  // namespace alarm_ai_page
}  // namespace

CAlarmAIPage::CAlarmAIPage(const AlarmModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CHistoryAIPage(model.history, row, nComPort, nAddress), m_AlarmModel(model) {}

// Defined here, where CAlarmSettingsDlg.h is included, because destroying the unique_ptr member
// needs the complete dialog type.
CAlarmAIPage::~CAlarmAIPage() = default;

bool CAlarmAIPage::OnInitDialog() {
  using namespace alarm_ai_page;
  // The tips below look controls up by id, so the base has to succeed first. On failure neither
  // the dialog nor the tips are made.
  if (!CHistoryAIPage::OnInitDialog()) return false;
  // The row's own dialog: made hidden once the port is found, it lives as long as the page.
  if (m_AlarmModel.alarmDialog && !m_pOwnAlarmDlg) {
    m_pOwnAlarmDlg = std::make_unique<CAlarmSettingsDlg>(*m_AlarmModel.alarmDialog, ModelRow(), this);
    // Only a raw pointer is handed on; m_pOwnAlarmDlg keeps ownership. The null test above means a
    // second call makes no second dialog.
    SetAlarmDialog(m_pOwnAlarmDlg.get());
  }
  // The alarm columns' tips beside the history page's.
  const std::pair<int, const char*> tips[] = {{aid::kClearAllHi, "清除上限报警状态向下复制"},
                                              {aid::kClearAllLo, "清除下限报警状态向下复制"},
                                              {aid::kReadHiAlarm, "读取上限报警状态"},
                                              {aid::kReadLoAlarm, "读取下限报警状态"}};
  for (const auto& [id, text] : tips) m_ToolTip.AddTool(kiv::item(this, id), QString::fromUtf8(text));
  if (m_AlarmModel.watchdogTips)
    for (int id : {ids::kSafeTime, aid::kExport}) m_ToolTip.AddTool(kiv::item(this, id), WatchdogToolText());
  // AddBelowTable creates these two controls only for models that average, so their tips hang on
  // the same condition.
  if (m_AlarmModel.average) {
    m_ToolTip.AddTool(kiv::item(this, aid::kAvgEnableCopy), QStringLiteral("平均值采样使能向下复制"));
    m_ToolTip.AddTool(kiv::item(this, aid::kReadAvg), QStringLiteral("读取平均值的有关数值及状态"));
  }
  return true;
}

float CAlarmAIPage::CodeToCurrent(const AlarmModel& model, uint32_t deviceType, int32_t range, int32_t code,
                                  QString& text) {
  using namespace alarm_ai_page;
  // Needs no page: the range alone picks the conversion. A channel's show type and custom limits
  // play no part, as kShowByRange is fixed here and max and min are left at their defaults.
  return ConvertCode(model.history, deviceType, {.range = range, .showType = kShowByRange}, code, text);
}

// ---- template ----

void CAlarmAIPage::AddColumns(std::vector<kiv::form::Column>& columns) {
  using namespace alarm_ai_page;
  const SAlarmIds& a = AlarmIds();
  using form::Kind;
  const SHistoryIds& id = *ModelRow().ids;
  // Narrower than the history page's: the table holds five more columns.
  for (auto [idList, width] : {std::pair{id.range, kRangeW}, {id.value, kValueW}, {id.unit, kUnitW},
                               {id.histMax, kValueW}, {id.histMin, kValueW}})
    columns[size_t(ColumnOf(columns, idList))].width = width;
  // Found before the insertion, so the new column lands directly right of the unit. With the unit
  // at index 4, the averaging boxes take 5 and later columns move one to the right.
  const int unit = ColumnOf(columns, id.unit);
  if (m_AlarmModel.average)
    columns.insert(columns.begin() + unit + 1,
                   {.heading = "平均使能", .kind = Kind::Check, .width = kAvgEnableW, .ids = a.avgEnable,
                    .align = Qt::AlignHCenter});
  // The static_cast relies on the widget being a StatePicture, so this initialiser may be given
  // only to columns of Kind::Picture.
  auto lamp = [this](QWidget* w, int) { Pictures().SetLampPictures(static_cast<kiv::StatePicture*>(w)); };
  const form::Column more[] = {
      {.heading = "上限报警", .kind = Kind::Picture, .width = kLampW, .ids = a.hiLamp, .align = Qt::AlignHCenter,
       .init = lamp},
      {.heading = "", .kind = Kind::Button, .width = kClearW, .ids = a.clearHi, .text = "清除"},
      {.heading = "下限报警", .kind = Kind::Picture, .width = kLampW, .ids = a.loLamp, .align = Qt::AlignHCenter,
       .init = lamp},
      {.heading = "", .kind = Kind::Button, .width = kClearW, .ids = a.clearLo, .text = "清除"},
  };
  // Four columns are appended here, which together with the optional averaging column makes the
  // five allowed for in the widths above.
  columns.insert(columns.end(), std::begin(more), std::end(more));
}

// Places controls by looking up the column that owns an id list, not by fixed numbers, so the
// layout holds with or without the averaging column. The columns from AddColumns must already be
// in the list.
void CAlarmAIPage::AddBelowTable(QWidget* outer, QGridLayout* g, int row, std::span<const kiv::form::Column> columns) {
  using namespace alarm_ai_page;
  const SAlarmIds& a = AlarmIds();
  const SHistoryIds& id = *ModelRow().ids;
  auto col = [&](std::span<const int> ids) { return ColumnOf(columns, ids); };
  // The read boxes sit either in the heading row 0 or beside the copy-down arrows. Both fit in one
  // row because a box goes under the lamp column and its arrow under the clear column.
  const int boxRow = ReadBoxesAtTop() ? 0 : row;
  g->addWidget(kiv::makeControl<QCheckBox>(aid::kReadHiAlarm, outer), boxRow, col(a.hiLamp), Qt::AlignHCenter);
  g->addWidget(ArrowButton(aid::kClearAllHi, outer), row, col(a.clearHi));
  g->addWidget(kiv::makeControl<QCheckBox>(aid::kReadLoAlarm, outer), boxRow, col(a.loLamp), Qt::AlignHCenter);
  g->addWidget(ArrowButton(aid::kClearAllLo, outer), row, col(a.clearLo));
  if (!m_AlarmModel.average) return;
  g->addWidget(ArrowButton(aid::kAvgEnableCopy, outer), row, col(a.avgEnable));
  // The average's row.
  const int r = row + 1;
  // The average's caption is the text of its read box, which stands in the channels' enable
  // column.
  g->addWidget(kiv::makeControl<QCheckBox>(aid::kReadAvg, QStringLiteral("平均值"), outer), r, col(id.enable));
  const std::pair<int, std::span<const int>> edits[] = {{aid::kAvgRange, id.range},     {aid::kAvgValue, id.value},
                                                        {aid::kAvgUnit, id.unit},       {aid::kAvgHistMax, id.histMax},
                                                        {aid::kAvgHistMin, id.histMin}};
  // Each edit takes the width of the column it stands in, so the narrowing done in AddColumns
  // carries over to the average's row.
  for (const auto& [eid, under] : edits)
    g->addWidget(form::valueEdit(eid, outer, columns[size_t(col(under))].width), r, col(under));
  const std::pair<int, std::span<const int>> buttons[] = {{aid::kResetAvgMax, id.resetMax},
                                                          {aid::kResetAvgMin, id.resetMin},
                                                          {aid::kClearAvgHi, a.clearHi},
                                                          {aid::kClearAvgLo, a.clearLo}};
  for (const auto& [bid, under] : buttons) {
    // The lists are told apart by address, not content: the two clear lists give the clear
    // caption, and the two history lists give the reset caption.
    auto* b = form::button(bid, under.data() == a.clearHi.data() || under.data() == a.clearLo.data()
                                    ? QStringLiteral("清除") : QStringLiteral("复位"), outer);
    b->setFixedWidth(kiv::dluX(b->font(), kClearW));
    g->addWidget(b, r, col(under));
  }
  for (auto [lid, under] : {std::pair<int, std::span<const int>>{aid::kAvgHiLamp, a.hiLamp}, {aid::kAvgLoLamp, a.loLamp}}) {
    auto* lamp = kiv::makeControl<kiv::StatePicture>(lid, outer);
    Pictures().SetLampPictures(lamp);
    g->addWidget(lamp, r, col(under), Qt::AlignHCenter);
  }
}

void CAlarmAIPage::AddSettingsButtons(std::vector<std::pair<int, const char*>>& buttons) {
  using namespace alarm_ai_page;
  // ConnectAlarmControls holds the click handlers for these three ids; a button added here needs a
  // row in its table too.
  buttons.insert(buttons.end(), {{aid::kExport, "导出配置"}, {aid::kImport, "导入配置"}, {aid::kAlarmSettings, "报警设置"}});
}

void CAlarmAIPage::CreateControls(unsigned nIDTemplate) {
  // The base call comes first because ConnectAlarmControls finds the controls by id and they have
  // to exist by then.
  CHistoryAIPage::CreateControls(nIDTemplate);
  ConnectAlarmControls();
}

void CAlarmAIPage::ConnectAlarmControls() {
  using namespace alarm_ai_page;
  const SAlarmIds& a = AlarmIds();
  for (int ch = 0; ch < Channels(); ++ch) {
    const size_t i = size_t(ch);
    // The lambdas capture ch by value, so each button keeps its own channel after the loop ends.
    if (m_AlarmModel.average) kiv::onClicked(this, a.avgEnable[i], [this, ch] { OnBnClickedAvgEnable(ch); });
    kiv::onClicked(this, a.clearHi[i], [this, ch] { OnBnClickedClearHiAlarm(ch); });
    kiv::onClicked(this, a.clearLo[i], [this, ch] { OnBnClickedClearLoAlarm(ch); });
  }
  const std::pair<int, void (CAlarmAIPage::*)()> handlers[] = {
      {aid::kAvgEnableCopy, &CAlarmAIPage::OnBnClickedCopyAvgEnable},
      {aid::kResetAvgMax, &CAlarmAIPage::OnBnClickedResetAvgHistMax},
      {aid::kResetAvgMin, &CAlarmAIPage::OnBnClickedResetAvgHistMin},
      {aid::kClearAllHi, &CAlarmAIPage::OnBnClickedCopyClearHiAlarm},
      {aid::kClearAllLo, &CAlarmAIPage::OnBnClickedCopyClearLoAlarm},
      {aid::kClearAvgHi, &CAlarmAIPage::OnBnClickedClearAvgHiAlarm},
      {aid::kClearAvgLo, &CAlarmAIPage::OnBnClickedClearAvgLoAlarm},
      {aid::kExport, &CAlarmAIPage::OnBnClickedExportConfig},
      {aid::kImport, &CAlarmAIPage::OnBnClickedImportConfig},
      {aid::kAlarmSettings, &CAlarmAIPage::OnBnClickedAlarmSettings},
  };
  // The member pointer is copied into the lambda, since the handlers table is local and gone by
  // the time a button is clicked.
  for (const auto& [bid, handler] : handlers) kiv::onClicked(this, bid, [this, h = handler] { (this->*h)(); });
}

// ---- control states ----

void CAlarmAIPage::SetControlState(int nMode) {
  using namespace alarm_ai_page;
  // The base goes first because later lines override some of its choices, such as the enable
  // copy-down and, in mode 0, the reset-all buttons.
  CHistoryAIPage::SetControlState(nMode);
  const SAlarmIds& a = AlarmIds();
  // Modes 1 and 3 open the averaging boxes, the read boxes and the settings file buttons. Any
  // other non-zero mode, such as 2, keeps those off while the clear buttons stay usable.
  const bool idle = nMode == 1 || nMode == 3;
  auto enable = [this](std::span<const int> ids, bool on) {
    for (int id : ids) kiv::enableItem(this, id, on);
  };
  enable(a.avgEnable, idle);
  enable({std::initializer_list<int>{aid::kAvgEnableCopy, ids::kEnableCopy, aid::kReadHiAlarm, aid::kReadLoAlarm,
                                     aid::kReadAvg, aid::kExport, aid::kImport}},
         idle);
  enable(a.clearHi, nMode != 0);
  enable(a.clearLo, nMode != 0);
  for (int id : {aid::kClearAvgHi, aid::kClearAvgLo, aid::kClearAllHi, aid::kClearAllLo}) kiv::enableItem(this, id, nMode != 0);
  // In modes other than 0 and 1 the two reset buttons of the average keep whatever state they had.
  if (nMode == 0 || nMode == 1)
    for (int id : {aid::kResetAvgMax, aid::kResetAvgMin}) kiv::enableItem(this, id, nMode == 1);
  // Shown only once the page's alarm-settings dialog is there.
  kiv::enableItem(this, aid::kAlarmSettings, nMode != 0 && m_pAlarmDlg);
  if (nMode != 0) return;
  // Has to follow the disabling above: the clear-all buttons were just switched off for mode 0 and
  // are switched on again here for models that allow it.
  if (m_AlarmModel.copyDownsWhileReading)
    for (int id : {ids::kResetAllMax, ids::kResetAllMin, aid::kClearAllHi, aid::kClearAllLo}) kiv::enableItem(this, id, true);
  // Entering mode 0 ticks the read boxes again, so a choice made earlier does not carry over.
  for (int box : {aid::kReadHiAlarm, aid::kReadLoAlarm, aid::kReadAvg}) kiv::setCheck(this, box, kiv::BST_CHECKED);
}

// Repaints from the values the page holds and asks the module for nothing in this class's part.
void CAlarmAIPage::ShowReadFields() {
  CHistoryAIPage::ShowReadFields();
  ShowChannelLamps(true);
  ShowChannelLamps(false);
  if (!m_AlarmModel.average) return;
  ShowAvgEnables();
  ShowAvgLamp(true);
  ShowAvgLamp(false);
  ShowAvgReadings();
}

// ---- lamps ----

void CAlarmAIPage::SetLamp(int id, const kiv::ReadValue<bool>& alarm) {
  auto* lamp = kiv::itemAs<kiv::StatePicture>(this, id);
  if (!lamp) return;
  // Only a lamp with a known state is enabled here. An unread one is shown as such, but its
  // enabled flag is not touched.
  if (alarm) lamp->setEnabled(true);
  kiv::ShowRead(lamp, alarm);
}

void CAlarmAIPage::ShowChannelLamps(bool bHi) {
  const auto& modes = bHi ? m_HiAlarmMode : m_LoAlarmMode;
  const auto& states = bHi ? m_HiAlarmState : m_LoAlarmState;
  // A lamp of a channel off or without alarm mode shows no state.
  for (int ch = 0; ch < Channels(); ++ch) {
    const size_t i = size_t(ch);
    // Both conditions are needed. A channel with a non-zero mode that is switched off is passed to
    // SetLamp as unread, even if its state entry is 1.
    const bool watched = ChannelEntry(modes, ch) != 0 && Enabled(ch) != 0;
    // A watched channel maps its entry to alarm or no alarm: states {0, 1} light channel 1 only. A
    // list too short for the channel counts as no alarm, while a failed read stays unread.
    SetLamp((bHi ? AlarmIds().hiLamp : AlarmIds().loLamp)[i],
            watched ? states.Map([i](const std::vector<int32_t>& s) { return i < s.size() && s[i] != 0; })
                    : kiv::ReadValue<bool>());
  }
}

void CAlarmAIPage::ShowAvgLamp(bool bHi) {
  using namespace alarm_ai_page;
  // A mode not read counts as 0, so the lamp shows no state rather than one whose alarm may be
  // off.
  const int32_t mode = (bHi ? m_AvgHiAlarmMode : m_AvgLoAlarmMode).ValueOr(0);
  const kiv::ReadValue<int32_t>& state = bHi ? m_AvgHiAlarmState : m_AvgLoAlarmState;
  SetLamp(bHi ? aid::kAvgHiLamp : aid::kAvgLoLamp,
          mode != 0 && AnyAveraging() ? state.Map([](int32_t s) { return s != 0; }) : kiv::ReadValue<bool>());
}

// ---- parameters ----

void CAlarmAIPage::ShowMoreParams(const kiv::history_ai::SParamResult& params) {
  using namespace alarm_ai_page;
  const SAlarmParams& r = params.alarm;
  // Settings read before hold when a re-read fails; states are the last read's.
  m_AvgEnables = m_AvgEnables.Refreshed(r.avgEnables);
  // States are replaced outright, so a failed read blanks the lamps. The modes below go through
  // Refreshed and survive it.
  m_HiAlarmState = r.hiStates;
  m_LoAlarmState = r.loStates;
  m_AvgHiAlarmState = r.avgHiState;
  m_AvgLoAlarmState = r.avgLoState;
  m_HiAlarmMode = m_HiAlarmMode.Refreshed(r.hiModes);
  m_LoAlarmMode = m_LoAlarmMode.Refreshed(r.loModes);
  m_AvgHiAlarmMode = m_AvgHiAlarmMode.Refreshed(r.avgHiMode);
  m_AvgLoAlarmMode = m_AvgLoAlarmMode.Refreshed(r.avgLoMode);
  // Called only after both states and modes are stored, because a lamp is worked out from the two
  // together.
  ShowChannelLamps(true);
  ShowChannelLamps(false);
  if (!m_AlarmModel.average) return;
  ShowAvgEnables();
  // Readings converted by the ranges before are not the module's now.
  m_AvgValue = m_AvgHistMax = m_AvgHistMin = kiv::ReadText();
  ShowAvgReadings();
  ShowAvgLamp(true);
  ShowAvgLamp(false);
}

// ---- averaging tests ----

bool CAlarmAIPage::AvgBoxChecked(int nChannel) const {
  // Gives what the box shows, which during a click can differ from m_AvgEnables, the flags the
  // module holds. The const_cast only satisfies the lookup; nothing is changed.
  return kiv::isChecked(const_cast<CAlarmAIPage*>(this), AlarmIds().avgEnable[size_t(nChannel)]) == kiv::BST_CHECKED;
}

bool CAlarmAIPage::AnyAveraging() const {
  // Flags that were not read count as no averaging, so the average's lamps stay without a state.
  return m_AvgEnables && std::any_of(m_AvgEnables.Value().begin(), m_AvgEnables.Value().end(), [](int32_t f) { return f != 0; });
}

// Judges the ticked boxes, not the stored flags, and also records the first ticked channel in
// m_nAvgRefChannel. With boxes 2 and 5 ticked and equal ranges it records 2 and returns true. That
// record stays even if a later channel makes the result false.
bool CAlarmAIPage::AvgChannelsSameRange() {
  int first = -1;
  for (int ch = 0; ch < Channels(); ++ch) {
    if (!AvgBoxChecked(ch)) continue;
    if (!RangeRead(ch)) return false;  // the average has no scale the module gave
    if (first < 0) {
      first = ch;
      m_nAvgRefChannel = ch;
    } else if (m_Ranges[size_t(ch)] != m_Ranges[size_t(first)]) {
      return false;
    }
  }
  // With no box ticked there is nothing to average: the result is false and m_nAvgRefChannel keeps
  // its old value.
  return first >= 0;
}

bool CAlarmAIPage::ShowTypesUniform() const {
  // All channels are compared, averaged or not, so the choice of reference does not affect the
  // result. It only has to be a valid index.
  const int ref = m_nShowTypes[size_t(m_nFirstEnabled)];
  return std::all_of(m_nShowTypes.begin(), m_nShowTypes.end(), [ref](int t) { return t == ref; });
}

bool CAlarmAIPage::AvgConverts() { return AvgChannelsSameRange() && ShowTypesUniform(); }

kiv::ReadText CAlarmAIPage::AvgText(const kiv::ReadValue<int32_t>& code) {
  using namespace alarm_ai_page;
  // Uses m_AvgRangeCode, which ShowAvgSettings sets, so that must have run since the ranges or
  // flags last changed.
  if (!AvgConverts()) return {};
  return kiv::Combine([&](int32_t range, int32_t c) {
    // Channel 0's show type can stand for the whole page because AvgConverts has just found all
    // show types equal.
    const SChannelScale scale{.range = range, .showType = m_nShowTypes[0], .max = m_fMax[0], .min = m_fMin[0]};
    QString text;
    ConvertCode(ModelRow(), m_nDeviceType, scale, c, text);
    return text.isEmpty() ? kiv::ReadText() : kiv::ReadOf(text);  // no range converts it: no reading
  }, m_AvgRangeCode, code);
}

void CAlarmAIPage::TakeAvgReading(const kiv::ReadValue<int32_t>& code, kiv::ReadText& text) {
  // Three outcomes: a failed read clears the text, a convertible one replaces it, and a good code
  // that cannot be converted now leaves the old text, which ShowAvgReadings then keeps off the
  // screen.
  if (!code) text = kiv::ReadText();
  else if (AvgConverts()) text = AvgText(code);
}

void CAlarmAIPage::ShowAvgReadings() {
  using namespace alarm_ai_page;
  // Tested once for all three edits, as it walks the boxes each time. When it fails the edits go
  // blank but the stored texts remain.
  const bool converts = AvgConverts();
  for (auto [edit, text] : {std::pair{aid::kAvgValue, &m_AvgValue}, {aid::kAvgHistMax, &m_AvgHistMax}, {aid::kAvgHistMin, &m_AvgHistMin}})
    kiv::ShowRead(this, edit, converts ? *text : kiv::ReadText());
}

// Keeps two kinds of nothing apart: unread when the flags or a member's range are not known, and a
// known empty value when no channel is averaged or the ranges differ. It goes by the module's
// flags, unlike AvgChannelsSameRange.
kiv::ReadValue<std::optional<int32_t>> CAlarmAIPage::AvgRange() const {
  using Shared = kiv::ReadValue<std::optional<int32_t>>;
  return m_AvgEnables.Map([this](const std::vector<int32_t>& flags) {
    std::optional<int32_t> shared;
    for (int ch = 0; ch < Channels() && size_t(ch) < flags.size(); ++ch) {
      if (!flags[size_t(ch)]) continue;
      if (!RangeRead(ch)) return Shared();  // a scale the module did not give
      const int32_t code = m_Ranges[size_t(ch)].Value();
      // For flags {1, 0, 1} and range codes 8, 9, 8 the result is 8, since channel 1 is skipped.
      // If channel 2 had 9 as well, this line would return the empty value.
      if (shared && *shared != code) return kiv::ReadOf(std::optional<int32_t>());
      shared = code;
    }
    return kiv::ReadOf(shared);
  });
}

kiv::ReadText CAlarmAIPage::AvgRangeText() const {
  return AvgRange().Map([this](const std::optional<int32_t>& code) {
    // A code without a row in the model's range table gives a blank caption, the same as no shared
    // range.
    const int row = code ? RangeRow(ModelRow().ranges, *code) : -1;
    return row < 0 ? QString() : QString::fromUtf8(ModelRow().ranges[size_t(row)].caption);
  });
}

kiv::ReadText CAlarmAIPage::AvgUnitText() const {
  using namespace alarm_ai_page;
  const auto any = [](const std::vector<int32_t>& v) { return std::any_of(v.begin(), v.end(), [](int32_t f) { return f != 0; }); };
  return kiv::Combine(
      [&](const std::optional<int32_t>& range, const std::vector<int32_t>& averaged, const std::vector<int32_t>& enables) {
        // No unit for an average of nothing, of channels on different ranges or shown in
        // different formats.
        if (!range || !any(averaged) || !any(enables) || !ShowTypesUniform()) return QString();
        // The search cannot run off the end, because a list without a set flag has already
        // returned above.
        const size_t ref = size_t(std::find_if(averaged.begin(), averaged.end(), [](int32_t f) { return f != 0; }) - averaged.begin());
        // The first averaged channel stands for the average: flags {0, 0, 1, 1} give 2, so a
        // custom show type takes the unit of channel 2. The index is capped in case the flag list
        // is longer than the show types.
        const int type = m_nShowTypes[std::min(ref, m_nShowTypes.size() - 1)];
        return type == kShowCustom ? m_strUnits[std::min(ref, m_strUnits.size() - 1)]
               : type == kShowRaw  ? QString()
                                   : QString::fromUtf8(m_AlarmModel.avgUnit);
      },
      AvgRange(), m_AvgEnables, m_Enables);
}

void CAlarmAIPage::ShowAvgSettings() {
  using namespace alarm_ai_page;
  if (!m_AlarmModel.average) return;
  // With no shared range the code becomes unread, so AvgText has nothing to convert with until the
  // averaged channels agree again.
  m_AvgRangeCode = AvgRange().Map([](const std::optional<int32_t>& code) { return kiv::ReadValue<int32_t>::FromOptional(code); });
  kiv::ShowRead(this, aid::kAvgRange, AvgRangeText());
  kiv::ShowRead(this, aid::kAvgUnit, AvgUnitText());
}

// ---- averaging, ranges, enables ----

void CAlarmAIPage::RefreshAvgEnables(bool bChanged) {
  if (!m_AlarmModel.average) return;
  // The module may drop channels from averaging after a range or enable change.
  std::vector<int32_t> flags(size_t(Channels()), 0);
  // Non-zero means success. The flags are fetched for all channels at once, because one change can
  // affect the averaging of others.
  const bool ok = Access().average.enables(Handle(), m_nAddress, flags.data(), 0, Channels() - 1) != 0;
  if (!ok) Log(QStringLiteral("读取通道AI平均使能状态失败"));
  // After a change the module took, what it now averages is not known when the read fails; after
  // a refused one the flags read before hold.
  const kiv::ReadValue<std::vector<int32_t>> fresh = kiv::FromCall(ok, flags);
  // With bChanged set, a failed read leaves the flags unread and the boxes without a state;
  // otherwise the earlier flags stay on show.
  m_AvgEnables = bChanged ? fresh : m_AvgEnables.Refreshed(fresh);
  ShowAvgEnables();
}

void CAlarmAIPage::ShowAvgEnables() {
  for (int ch = 0; ch < Channels(); ++ch)
    kiv::ShowRead(this, AlarmIds().avgEnable[size_t(ch)],
                  m_AvgEnables.Map([this, ch](const std::vector<int32_t>&) { return AvgEnabled(ch) != 0; }));
  // The average's range and unit are derived from the flags, so they are redrawn with the boxes
  // and cannot lag behind them.
  ShowAvgSettings();
}

// The named write carries every channel's averaging flag: the others must be the module's.
bool CAlarmAIPage::ReadAvgEnablesBeforeWrite() {
  // Flags already held are taken as current; the module is asked only when they are unknown. False
  // tells the caller not to write.
  if (m_AvgEnables) return true;
  std::vector<int32_t> flags(size_t(Channels()), 0);
  const int32_t ok = Access().average.enables(Handle(), m_nAddress, flags.data(), 0, Channels() - 1);
  m_AvgEnables = kiv::FromCall(ok, std::move(flags));
  if (!m_AvgEnables) Log(QStringLiteral("读取通道AI平均使能状态失败"));
  return m_AvgEnables.IsRead();
}

// The average's range follows from the flags read back (a refused change leaves the module's).
void CAlarmAIPage::AfterRangeChange(int, bool bOk) { RefreshAvgEnables(bOk); }
void CAlarmAIPage::AfterRangeCopy(int, bool bOk) { RefreshAvgEnables(bOk); }

void CAlarmAIPage::AfterEnableChange(bool bOk) {
  // A refused change is not followed by a read. After an accepted one, true is passed so that old
  // flags are not kept if the read fails.
  if (bOk) RefreshAvgEnables(true);
}

// Every channel back to its range: an average formed shows the member's unit, not a custom one.
void CAlarmAIPage::AfterRestoreDisplay() { ShowAvgSettings(); }

// Every channel on or off: the average's unit follows.
void CAlarmAIPage::AfterEnableCopy(int32_t) { ShowAvgSettings(); }

// Refused or not, the averaging flags are read back after an enable copy-down.
void CAlarmAIPage::AfterEnableCopyRefused() { RefreshAvgEnables(false); }

void CAlarmAIPage::OnBnClickedAvgEnable(int nChannel) {
  using namespace alarm_ai_page;
  const size_t i = size_t(nChannel);
  // Taken before ShowAvgEnables redraws the boxes, which would overwrite the user's click.
  const bool wanted = AvgBoxChecked(nChannel);
  if (!ReadAvgEnablesBeforeWrite()) {
    ShowAvgEnables();
    return;
  }
  ShowAvgEnables();
  // All boxes now show the module's flags except the clicked one, which gets the click back. The
  // range test below therefore judges the set as it would be after the change.
  kiv::setCheck(this, AlarmIds().avgEnable[i], wanted ? kiv::BST_CHECKED : kiv::BST_UNCHECKED);
  std::vector<int32_t> flags = m_AvgEnables.Value();
  const bool ok = AvgChannelsSameRange();
  // The flag starts at 0 and is raised only when the channel is on and the ranges agree. Ticking
  // channel 3 with a differing range thus still writes, with flag 3 as 0, and logs the reason.
  // Unticking needs neither test.
  flags[i] = 0;
  if (wanted) {
    const bool enabled = ChannelChecked(nChannel);
    if (enabled && ok) flags[i] = 1;
    if (!enabled) Log(QStringLiteral("请设置通道AI使能状态"));
    if (!ok) Log(QStringLiteral("请设置统一量程"));
  }
  // The stored flags change only if the module accepts the write; otherwise the redraw at the end
  // puts the box back to the earlier state.
  if (Access().average.setEnableOf(Handle(), m_nAddress, flags.data(), Channels(), nChannel))
    m_AvgEnables = kiv::ReadOf(std::move(flags));
  else
    Log(QStringLiteral("设置通道AI平均使能状态失败"));
  // Refused or not: flags, boxes and the average's range and unit as the module holds them.
  ShowAvgEnables();
}

void CAlarmAIPage::OnBnClickedCopyAvgEnable() {
  using namespace alarm_ai_page;
  // The averaging flags not read: channel 0's box holds no state to copy.
  if (!m_AvgEnables) return;
  // Does not hold back the write: the module decides, and this result only chooses whether the
  // range hint is logged after a refusal.
  const bool ok = CheckEnabledChannelsSameRange();
  // Channel 0's box is the source for the whole column: ticked on an eight-channel page, it sends
  // eight ones.
  const int32_t s = AvgBoxChecked(0) ? 1 : 0;
  const std::vector<int32_t> flags(size_t(Channels()), s);
  if (Access().average.setEnables(Handle(), m_nAddress, flags.data(), 0, Channels() - 1)) {
    // An accepted write is taken as the module's new state without reading it back.
    m_AvgEnables = kiv::ReadOf(flags);
    ShowAvgEnables();
    return;
  }
  // Refused: the boxes and the average's range stay with the module; the refusal is a row of its own.
  Log(QStringLiteral("设置通道AI平均使能状态失败"));
  // The module refuses averaging over a disabled channel: any channel, not only the last.
  if (!m_Enables || !std::all_of(m_Enables.Value().begin(), m_Enables.Value().end(), [](int32_t f) { return f != 0; }))
    Log(QStringLiteral("请设置通道AI使能状态"));
  // The hints are independent, so one refusal can log up to three rows.
  if (!ok) Log(QStringLiteral("请设置统一量程"));
}

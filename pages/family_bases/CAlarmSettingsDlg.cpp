/*
 * Lets the user see and set the upper and lower alarm modes and values of an AI page's channels
 * and, when the model has ids for it, of the average. InitFromPage takes ranges, formats and
 * limits from the page and starts one background read of the module. OnParamsRead then stores the
 * answers, fills the controls and passes the modes on to the page's lamps. Edits are written
 * straight to the module, and the stored copies change only after a write was taken, so a refused
 * one can be undone on screen. Values are kept as raw codes and become text only through a
 * channel's or the average's scale.
 */
#include "pages/family_bases/CAlarmSettingsDlg.h"

#include "pages/family_bases/AIModuleAccess.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "pages/base/WindowFailure.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace kiv::history_ai {

namespace {
namespace alarm_settings_dlg {
// In each of these tables entry i belongs to channel i. The ids are not consecutive (1357 is
// followed by 1362), so a control is found by indexing its table, not by adding the channel number
// to a first id.
constexpr int kRangeIds[] = {1354, 1355, 1356, 1357, 1362, 1364, 1374, 1379};
constexpr int kCustomIds[] = {1358, 1359, 1360, 1361, 1363, 1367, 1377, 1382};
constexpr int kHiModeIds[] = {2541, 2542, 2543, 2544, 2545, 2546, 1375, 1380};
constexpr int kLoModeIds[] = {1368, 1369, 1370, 1371, 1372, 1373, 1378, 1383};
constexpr int kHiValueIds[] = {1349, 1350, 1351, 1352, 1353, 1366, 1376, 1381};
constexpr int kLoValueIds[] = {2226, 2227, 2228, 2229, 2230, 2236, 2244, 2247};
constexpr int kSetIds[] = {2572, 2573, 2574, 2575, 2576, 2577, 2578, 2579};
}  // namespace alarm_settings_dlg
}  // namespace

// These initialisers go by position, unlike the average's ids below. The tables all have the same
// shape, so swapping two of them would still compile but wire the wrong controls.
const SAlarmDialogIds kEightChannelAlarmDialogIds = {alarm_settings_dlg::kRangeIds,   alarm_settings_dlg::kCustomIds,
                                                     alarm_settings_dlg::kHiModeIds,  alarm_settings_dlg::kLoModeIds,
                                                     alarm_settings_dlg::kHiValueIds, alarm_settings_dlg::kLoValueIds,
                                                     alarm_settings_dlg::kSetIds,     2571};
const SAlarmAvgDialogIds kAlarmDialogAvgIds = {.range = 1387, .hiMode = 1384, .loMode = 1385, .hiValue = 1386,
                                               .loValue = 2250, .set = 2580};

const SAlarmDialogModel kEightChannelAlarmDialog = {
    .ids = &kEightChannelAlarmDialogIds,
    .note = "说明：1、AI[x]设置为报警的模式时(锁存报警、实时报警)，输出报警状态，不可手动配置输出。(x=0~7)\r\n"
            "      2、当模块量程为自定义范围时，此界面中上下限值设置按照自定义量程范围设置。"};

}  // namespace kiv::history_ai

namespace {
namespace alarm_settings_dlg {
using namespace kiv::history_ai;

// Sizes in dialog units.
constexpr int kRangeW = 70;
constexpr int kCustomW = 80;
constexpr int kModeW = 52;
constexpr int kValueW = 44;
constexpr int kSetW = 28;

// The index is the mode code exchanged with the module: 0 no alarm, 1 latched, 2 real time.
// ModeList gives each item that number as both position and data, so reordering the names would
// change what is written.
const char* const kModeNames[] = {"不报警", "锁存报警", "实时报警"};
// A channel whose range the page has not read has no scale to take a value over.
const char* const kRangeUnknown = "量程未知，无法设置报警值！";

// The three modes, none selected until the module's are read.
void ModeList(QComboBox* combo) {
  for (int m = 0; m < kAlarmModeCount; ++m) kiv::addComboItem(combo, QString::fromUtf8(kModeNames[m]), m);
  kiv::setComboSelection(combo, -1);
}

// The module's order: the modes (the channels', then the average's), then the values likewise.
SAlarmDialogReading ReadAlarmSettings(const SAlarmDialogSnapshot& s, kiv::WorkerCycle&) {
  // Runs on the reader, so it works from the snapshot alone and touches neither the widgets nor
  // the dialog's fields. A failed call does not stop the pass; each block carries its own result.
  SAlarmDialogReading r;
  const int last = s.channels - 1;
  const SAIModuleAccess& a = *s.access;
  const int32_t h = s.handle, m = s.address;
  const auto block = [&](SAIModuleAccess::Read call) {
    std::vector<int32_t> values(size_t(s.channels), 0);
    // The call has its own statement because C++ leaves the order of function arguments open:
    // written inside FromCall, the vector could be moved away before the call had filled it.
    const int32_t ok = call(h, m, values.data(), 0, last);
    return kiv::FromCall(ok, std::move(values));
  };
  const auto one = [&](auto call) {
    int32_t value = 0;
    // Kept apart from FromCall for the same reason as above: the value might otherwise be copied
    // while it is still 0.
    const int32_t ok = call(h, m, &value);
    return kiv::FromCall(ok, value);
  };
  r.hiModes = block(a.hiModes);
  r.loModes = block(a.loModes);
  // Without an average its four readings stay not read, and OnParamsRead does not count them as
  // failures.
  if (s.average) {
    r.avgHiMode = one(a.average.hiMode);
    r.avgLoMode = one(a.average.loMode);
  }
  r.hiValues = block(a.hiValues);
  r.loValues = block(a.loValues);
  if (s.average) {
    r.avgHiValue = one(a.average.hiValue);
    r.avgLoValue = one(a.average.loValue);
  }
  return r;
}

}  // namespace alarm_settings_dlg
}  // namespace

int CAlarmSettingsDlg::Channels() const { return m_pPage->Channels(); }

CAlarmSettingsDlg::CAlarmSettingsDlg(const Model& model, const kiv::history_ai::SHistoryAIModel& pageModel,
                                     CAlarmAIPage* page)
    : QDialog(page), m_Model(model), m_PageModel(pageModel), m_pPage(page) {
  using namespace alarm_settings_dlg;
  setWindowFlag(Qt::Window);
  setWindowTitle(QString::fromUtf8(model.caption));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  const size_t n = size_t(Channels());
  // Sized to the channel count before anything else, because InitFromPage and ChannelScale index
  // these vectors without a check. A default range counts as not read, not as range code 0.
  m_Ranges.assign(n, kiv::ReadValue<int32_t>());
  m_nShowTypes.assign(n, 0);
  m_fMax.assign(n, 0.0f);
  m_fMin.assign(n, 0.0f);
  // The controls must exist before an answer can arrive, since OnParamsRead looks them up by id.
  // The reader made below stays idle until InitFromPage starts it.
  Build();
  // The refresh reader: one pass per refresh, joined when the dialog goes.
  m_pReader = std::make_unique<Reader>(this, kiv::WorkerMode::Once, ReadAlarmSettings);
  m_pReader->onRow([this](const SAlarmDialogReading& r) { OnParamsRead(r); });
  hide();
}

CAlarmSettingsDlg::~CAlarmSettingsDlg() = default;

const kiv::history_ai::SAIModuleAccess& CAlarmSettingsDlg::Access() const { return AccessOf(m_PageModel); }

void CAlarmSettingsDlg::Build() {
  using namespace alarm_settings_dlg;
  auto* column = new QVBoxLayout(this);
  using kiv::form::Kind;
  const SAlarmDialogIds& id = Ids();
  auto modes = [](QWidget* w, int) { ModeList(static_cast<QComboBox*>(w)); };
  // The order matters beyond this table: BuildAverageRow takes its widths by index from these
  // columns and puts its controls under them, so a column added or moved here needs the same
  // change there.
  const kiv::form::Column columns[] = {
      {.heading = "AI量程", .kind = Kind::Value, .width = kRangeW, .ids = id.range},
      {.heading = "自定义范围", .kind = Kind::Value, .width = kCustomW, .ids = id.custom},
      {.heading = "上限报警模式", .kind = Kind::Combo, .width = kModeW, .ids = id.hiMode, .init = modes},
      {.heading = "下限报警模式", .kind = Kind::Combo, .width = kModeW, .ids = id.loMode, .init = modes},
      {.heading = "上限报警值", .kind = Kind::Edit, .width = kValueW, .ids = id.hiValue},
      {.heading = "下限报警值", .kind = Kind::Edit, .width = kValueW, .ids = id.loValue},
      {.heading = "", .kind = Kind::Button, .width = kSetW, .ids = id.set, .text = "设置"},
  };
  kiv::form::Grid grid = kiv::form::channelGrid(this, columns, Channels(), {.rowLabel = "AI[%1]"});
  // gridRow(count()) is the row after the last channel's, so with eight channels the average sits
  // under AI[7].
  if (AvgIds()) BuildAverageRow(grid.layout(), grid.gridRow(grid.count()), columns);
  column->addLayout(grid.layout());
  column->addWidget(kiv::form::button(id.applyAll, QStringLiteral("应用0通道配置到所有通道"), this), 0, Qt::AlignLeft);
  // The note is stored with \r\n line ends, while the label is given plain \n.
  column->addWidget(new QLabel(QString::fromUtf8(m_Model.note).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this));
  for (int ch = 0; ch < Channels(); ++ch) {
    const size_t i = size_t(ch);
    // Qt emits activated only when the user picks an item. Filling the lists from a read or from
    // the apply-to-all command therefore does not write the modes back to the module.
    connect(kiv::comboItem(this, id.hiMode[i]), &QComboBox::activated, this, [this, ch] { OnCbnSelchangeHiMode(ch); });
    connect(kiv::comboItem(this, id.loMode[i]), &QComboBox::activated, this, [this, ch] { OnCbnSelchangeLoMode(ch); });
    kiv::onClicked(this, id.set[i], [this, ch] { OnBnClickedSet(ch); });
  }
  kiv::onClicked(this, id.applyAll, [this] { OnBnClickedApplyToAll(); });
}

// The average's row under the channels' columns (no custom scale); column c is grid column c + 1.
void CAlarmSettingsDlg::BuildAverageRow(QGridLayout* g, int row, std::span<const kiv::form::Column> columns) {
  using namespace alarm_settings_dlg;
  // Call this only when AvgIds() is not null; Build checks it. The same holds for the other
  // methods that deal with the average's controls.
  const SAlarmAvgDialogIds& a = *AvgIds();
  auto width = [&](int c) { return kiv::dluX(font(), columns[size_t(c)].width); };
  g->addWidget(new QLabel(QStringLiteral("平均值"), this), row, 0);
  g->addWidget(kiv::form::valueEdit(a.range, this, columns[0].width), row, 1);
  // Column index 2 becomes grid column 3 and index 3 becomes grid column 4. Index 1, the custom
  // scale, is left out, so grid column 2 stays empty in this row.
  for (auto [id, c] : {std::pair{a.hiMode, 2}, {a.loMode, 3}}) {
    auto* combo = kiv::makeControl<QComboBox>(id, this);
    ModeList(combo);
    combo->setFixedWidth(width(c));
    g->addWidget(combo, row, c + 1);
  }
  g->addWidget(kiv::form::edit(a.hiValue, this, columns[4].width), row, 5);
  g->addWidget(kiv::form::edit(a.loValue, this, columns[5].width), row, 6);
  auto* set = kiv::form::button(a.set, QStringLiteral("设置"), this);
  set->setFixedWidth(width(6));
  g->addWidget(set, row, 7);
  connect(kiv::comboItem(this, a.hiMode), &QComboBox::activated, this, [this] { OnCbnSelchangeAvgHiMode(); });
  connect(kiv::comboItem(this, a.loMode), &QComboBox::activated, this, [this] { OnCbnSelchangeAvgLoMode(); });
  kiv::onClicked(this, a.set, [this] { OnBnClickedSetAverage(); });
}

void CAlarmSettingsDlg::Box(const char* text) { kiv::messageBox(this, QString::fromUtf8(text), QString(), kiv::MB_OK); }
void CAlarmSettingsDlg::Failed(const char* text) {
  // m_pFailures is set only while OnBnClickedApplyToAll is writing. The failure is then logged at
  // once and its text collected for the box at the end; otherwise the user gets a box straight
  // away.
  if (m_pFailures) {  // one box for the whole command
    kiv::LogWindowFailure(this, QString::fromUtf8(text));
    *m_pFailures << QString::fromUtf8(text);
    return;
  }
  kiv::WindowFailureBox(this, QString::fromUtf8(text));
}

bool CAlarmSettingsDlg::ScaleKnown(const SValueScale& scale) {
  using namespace alarm_settings_dlg;
  // Shows its own box, so a caller about to convert several entries should test the scale once
  // beforehand, or the same message appears once per entry.
  if (!scale) Box(kRangeUnknown);
  return scale.IsRead();
}

// ---- refresh ----

void CAlarmSettingsDlg::InitFromPage(const kiv::history_ai::SAlarmDialogInit& init) {
  using namespace alarm_settings_dlg;
  // The arrays in init hold eight entries, so this loop relies on the page having at most eight
  // channels.
  for (int ch = 0; ch < Channels(); ++ch) {
    const size_t i = size_t(ch);
    // Ranges, formats and limits are stored before the read below is started, because its raw
    // codes are turned into text with them.
    m_Ranges[i] = init.ranges[i];
    m_nShowTypes[i] = init.showTypes[i];
    m_fMax[i] = init.max[i];
    m_fMin[i] = init.min[i];
    // A range the page did not read, or without a row, shows none (not the last one shown).
    kiv::ShowRead(this, Ids().range[i], RangeCaption(m_Ranges[i]));
    // A channel back on its range shows no stale custom scale.
    const int d = m_Model.customRangeDecimals;
    // The * takes the number of decimals from d: with d = 2 and limits 4 and 20 the text is "4.00
    // ~ 20.00".
    kiv::setItemText(this, Ids().custom[i],
                     m_nShowTypes[i] == kShowCustom
                         ? QString::asprintf("%0.*f ~ %0.*f", d, double(m_fMin[i]), d, double(m_fMax[i]))
                         : QString());
  }
  if (AvgIds()) {
    // No row of the table (or no averaged channel): the box stays empty and the average's values
    // cannot be set.
    m_AvgRange = init.avgRange;
    kiv::ShowRead(this, AvgIds()->range, RangeCaption(m_AvgRange));
  }
  // A refresh while the last one still reads waits for it: its answers come first, in order.
  m_pReader->start({.handle = m_pPage->Handle(), .address = m_pPage->m_nAddress, .channels = Channels(),
                    .access = &Access(), .average = AvgIds() != nullptr});
}

kiv::ReadText CAlarmSettingsDlg::RangeCaption(const kiv::ReadValue<int32_t>& code) const {
  // A code that was read but has no row in the range table ends up as not read too, so both cases
  // look the same to the caller and no caption is made up.
  return code.Map([this](int32_t c) {
    const int row = kiv::history_ai::RangeRow(m_PageModel.ranges, c);
    return row < 0 ? kiv::ReadText() : kiv::ReadOf(QString::fromUtf8(m_PageModel.ranges[size_t(row)].caption));
  });
}

void CAlarmSettingsDlg::ShowDialog() {
  // Reads nothing itself: the dialog appears with what the last InitFromPage and its read left in
  // it.
  show();
  raise();
}

LRESULT CAlarmSettingsDlg::OnParamsRead(const kiv::history_ai::SAlarmDialogReading& r) {
  // A failed read leaves what the dialog shows. The failures of one pass come in one box, in the
  // order of the reads (a silent module would otherwise ask for eight answers).
  const bool avg = AvgIds() != nullptr;
  // The first member is true when nothing went wrong. Each of the average's entries starts with
  // !avg, so a model without an average passes them although they were not read.
  const std::pair<bool, const char*> failures[] = {{r.hiModes.IsRead(), "获取AI上限报警模式失败"},
                                                   {r.loModes.IsRead(), "获取AI下限报警模式失败"},
                                                   {!avg || r.avgHiMode, "获取AI平均值上限报警模式失败"},
                                                   {!avg || r.avgLoMode, "获取AI平均值下限报警模式失败"},
                                                   {r.hiValues.IsRead(), "获取上限报警值失败"},
                                                   {r.loValues.IsRead(), "获取下限报警值失败"},
                                                   {!avg || r.avgHiValue, "获取平均值上限报警值失败"},
                                                   {!avg || r.avgLoValue, "获取平均值下限报警值失败"}};
  QStringList failed;
  for (const auto& [ok, text] : failures)
    if (!ok) {
      failed << QString::fromUtf8(text);
      kiv::LogWindowFailure(this, failed.back());  // one row each
    }
  if (!failed.isEmpty()) kiv::messageBox(this, failed.join(QLatin1Char('\n')), QString(), kiv::MB_OK);
  // All eight blocks are stored before anything is shown, since ShowChannel, ShowAverage and the
  // TellPage methods work from these members and not from r.
  m_HiAlarmMode = m_HiAlarmMode.Refreshed(r.hiModes);
  m_LoAlarmMode = m_LoAlarmMode.Refreshed(r.loModes);
  m_HiAlarmValue = m_HiAlarmValue.Refreshed(r.hiValues);
  m_LoAlarmValue = m_LoAlarmValue.Refreshed(r.loValues);
  m_AvgHiAlarmMode = m_AvgHiAlarmMode.Refreshed(r.avgHiMode);
  m_AvgLoAlarmMode = m_AvgLoAlarmMode.Refreshed(r.avgLoMode);
  m_AvgHiAlarmValue = m_AvgHiAlarmValue.Refreshed(r.avgHiValue);
  m_AvgLoAlarmValue = m_AvgLoAlarmValue.Refreshed(r.avgLoValue);
  for (int ch = 0; ch < Channels(); ++ch) ShowChannel(ch);
  // The page's lamps follow modes read, never ones it was not given.
  TellPage(true);
  TellPage(false);
  if (avg) {
    ShowAverage();
    TellPageAvg(true);
    TellPageAvg(false);
  }
  // Counts finished passes, including those whose reads failed, and only after the controls and
  // the page have been brought up to date.
  ++m_nReadsShown;
  return 0;
}

void CAlarmSettingsDlg::ShowChannel(int nChannel) {
  const size_t i = size_t(nChannel);
  kiv::ShowRead(this, Ids().hiMode[i], ModeOf(m_HiAlarmMode, nChannel));
  kiv::ShowRead(this, Ids().loMode[i], ModeOf(m_LoAlarmMode, nChannel));
  ShowValue(true, nChannel);
  ShowValue(false, nChannel);
}

void CAlarmSettingsDlg::ShowValue(bool bHi, int nChannel) {
  const size_t i = size_t(nChannel);
  // Map hands over the whole block, from which this channel's code is taken. A block too short for
  // the channel, or a scale that is not known, gives an empty text and not a 0 that could pass for
  // a real limit.
  const auto text = [this, nChannel, i](const std::vector<int32_t>& codes) {
    QString t;
    if (i < codes.size()) RawToText(nChannel, codes[i], t);
    return t;
  };
  kiv::ShowRead(this, (bHi ? Ids().hiValue : Ids().loValue)[i], (bHi ? m_HiAlarmValue : m_LoAlarmValue).Map(text));
}

kiv::ReadValue<int> CAlarmSettingsDlg::ModeOf(const kiv::ReadValue<std::vector<int32_t>>& modes, int nChannel) {
  // A block too short for the channel gives -1, the same value ModeList uses for no selection.
  return modes.Map([nChannel](const std::vector<int32_t>& m) { return size_t(nChannel) < m.size() ? int(m[size_t(nChannel)]) : -1; });
}

void CAlarmSettingsDlg::ShowAverage() {
  using namespace alarm_settings_dlg;
  const SAlarmAvgDialogIds& a = *AvgIds();
  const auto mode = [](int32_t m) { return int(m); };
  kiv::ShowRead(this, a.hiMode, m_AvgHiAlarmMode.Map(mode));
  kiv::ShowRead(this, a.loMode, m_AvgLoAlarmMode.Map(mode));
  ShowAvgValue(true);
  ShowAvgValue(false);
}

void CAlarmSettingsDlg::ShowAvgValue(bool bHi) {
  const auto text = [this](int32_t code) {
    QString t;
    AvgRawToText(code, t);
    return t;
  };
  kiv::ShowRead(this, bHi ? AvgIds()->hiValue : AvgIds()->loValue, (bHi ? m_AvgHiAlarmValue : m_AvgLoAlarmValue).Map(text));
}

void CAlarmSettingsDlg::TellPage(bool bHi) {
  // The page gets the whole block of modes, not just the channel that changed. While the block is
  // not read the page is not called, and its lamps keep the modes they have.
  if (const auto& modes = bHi ? m_HiAlarmMode : m_LoAlarmMode) m_pPage->OnAlarmEnables(bHi, modes.Value());
}
void CAlarmSettingsDlg::TellPageAvg(bool bHi) {
  if (const auto& mode = bHi ? m_AvgHiAlarmMode : m_AvgLoAlarmMode) m_pPage->OnAvgAlarmEnable(bHi, mode.Value());
}

// ---- conversion ----

CAlarmSettingsDlg::SValueScale CAlarmSettingsDlg::TableScale(const kiv::ReadValue<int32_t>& range, int decimals) const {
  using namespace alarm_settings_dlg;
  // A range that is not read, or whose code has no table row, yields a scale that is not read. A
  // negative decimals argument means the range's own alarmDecimals, while 0 is a real choice of no
  // decimals.
  return range.Map([&](int32_t code) {
    const int row = kiv::history_ai::RangeRow(m_PageModel.ranges, code);
    if (row < 0) return SValueScale();
    const SHistoryRange& r = m_PageModel.ranges[size_t(row)];
    return kiv::ReadOf(SScale{.min = r.min, .max = r.max, .decimals = decimals >= 0 ? decimals : r.alarmDecimals});
  });
}

CAlarmSettingsDlg::SValueScale CAlarmSettingsDlg::ChannelScale(int nChannel) const {
  using namespace alarm_settings_dlg;
  const size_t i = size_t(nChannel);
  // A custom channel uses the limits the page passed in and never looks at its range code, so its
  // values can be converted even when the range was not read.
  if (m_nShowTypes[i] == kShowCustom)
    return kiv::ReadOf(SScale{.min = m_fMin[i], .max = m_fMax[i], .decimals = m_Model.customDecimals});
  return TableScale(m_Ranges[i], m_Model.valueDecimals);
}

// The average never takes a custom scale.
CAlarmSettingsDlg::SValueScale CAlarmSettingsDlg::AvgScale() const { return TableScale(m_AvgRange, m_Model.avgDecimals); }

float CAlarmSettingsDlg::CodeToText(const SValueScale& scale, int32_t raw, QString& text) {
  using namespace alarm_settings_dlg;
  text.clear();
  // The 0 returned here is also a valid value on many scales; only the empty text tells the two
  // cases apart.
  if (!scale) return 0;
  const SScale& s = scale.Value();
  // Linear between the limits: code 0 gives min and kFullScale gives max. On a scale from 4 to 20
  // half of kFullScale gives 4 + 16 / 2 = 12. Dividing by a double keeps the fraction.
  const float value = float(s.min + (s.max - s.min) * raw / double(kFullScale));
  text = QString::asprintf("%0.*f", s.decimals, double(value));
  return value;
}

std::optional<int32_t> CAlarmSettingsDlg::EntryToCode(const SValueScale& scale, const QString& text) {
  using namespace alarm_settings_dlg;
  if (!ScaleKnown(scale)) return std::nullopt;
  // A scale may run downwards. low and high are sorted for checking the entry, while min and max
  // keep their order for the formula at the end.
  const double min = scale.Value().min, max = scale.Value().max;
  const double low = std::min(min, max), high = std::max(min, max);
  // Only an entry on the scale has a code: nothing outside it wraps into the register.
  if (high <= low) {
    // After the sorting this can only mean equal limits, for which the formula below would divide
    // by zero.
    kiv::RefuseStoredNumber(this, min, max);
    return std::nullopt;
  }
  const std::optional<double> x = kiv::CheckStoredNumber(this, text, low, high);
  if (!x) return std::nullopt;
  // Inverse of CodeToText, with the fraction cut off. The signs cancel on a downward scale: with
  // min 20 and max 4 an entry of 8 gives -12 / -16, or three quarters of kFullScale. As the entry
  // lies between the limits, the code lies between 0 and kFullScale.
  return int32_t(std::trunc((*x - min) * kFullScale / (max - min)));
}

float CAlarmSettingsDlg::RawToText(int nChannel, int32_t raw, QString& text) const {
  return CodeToText(ChannelScale(nChannel), raw, text);
}
std::optional<int32_t> CAlarmSettingsDlg::TextToRaw(int nChannel, const QString& text) {
  return EntryToCode(ChannelScale(nChannel), text);
}
float CAlarmSettingsDlg::AvgRawToText(int32_t raw, QString& text) const { return CodeToText(AvgScale(), raw, text); }
std::optional<int32_t> CAlarmSettingsDlg::AvgTextToRaw(const QString& text) { return EntryToCode(AvgScale(), text); }

// ---- modes and values ----

void CAlarmSettingsDlg::OnCbnSelchangeHiMode(int nChannel) { WriteMode(true, nChannel); }
void CAlarmSettingsDlg::OnCbnSelchangeLoMode(int nChannel) { WriteMode(false, nChannel); }

void CAlarmSettingsDlg::WriteMode(bool bHi, int nChannel) {
  using namespace alarm_settings_dlg;
  const size_t i = size_t(nChannel);
  QComboBox* combo = kiv::comboItem(this, (bHi ? Ids().hiMode : Ids().loMode)[i]);
  // A list without a selection gives a negative number, which must not reach the module as a mode.
  const int32_t mode = kiv::comboSelection(combo);
  if (mode < 0) return;
  const SAIModuleAccess::Write write = bHi ? Access().setHiModes : Access().setLoModes;
  kiv::ReadValue<std::vector<int32_t>>& modes = bHi ? m_HiAlarmMode : m_LoAlarmMode;
  // First and last channel are the same, so the block is one entry long and the address of a
  // single mode is enough.
  if (!write(m_pPage->Handle(), m_pPage->m_nAddress, &mode, nChannel, nChannel)) {
    Failed(bHi ? "设置上限报警模式失败" : "设置下限报警模式失败");
    kiv::ShowRead(combo, ModeOf(modes, nChannel));  // what the module keeps
    return;
  }
  // The other channels' modes stay what they were: known only once read.
  if (modes && i < modes.Value().size()) {
    // Only this channel's entry changes: with modes 0, 0, 1 a new mode 2 on channel 1 gives 0, 2,
    // 1. A block that was never read is left that way, since the other channels' modes would have
    // to be invented, and TellPage then sends nothing.
    std::vector<int32_t> taken = modes.Value();
    taken[i] = mode;
    modes = kiv::ReadOf(std::move(taken));
  }
  TellPage(bHi);
}

bool CAlarmSettingsDlg::WriteValues(bool bHi, const std::vector<int32_t>& codes, int first, int last) {
  using namespace alarm_settings_dlg;
  // codes holds only the channels being written, so it needs last - first + 1 entries, with
  // codes[0] belonging to channel first. On failure the stored values stay as they were, and the
  // caller can put them back on screen.
  const SAIModuleAccess::Write write = bHi ? Access().setHiValues : Access().setLoValues;
  if (!write(m_pPage->Handle(), m_pPage->m_nAddress, codes.data(), first, last)) {
    Failed(bHi ? "设置上限报警值失败！" : "设置下限报警值失败！");
    return false;
  }
  kiv::ReadValue<std::vector<int32_t>>& values = bHi ? m_HiAlarmValue : m_LoAlarmValue;
  // Every channel's, or one of values read before: the others are then known too.
  if (values || (first == 0 && last == Channels() - 1)) {
    // The zeros are only a start for a block not read before. In that case the write covers every
    // channel, so each of them is replaced by the loop below.
    std::vector<int32_t> taken = values.ValueOr(std::vector<int32_t>(size_t(Channels()), 0));
    // For a single write to channel 3, first and last are both 3 and codes[0] goes to taken[3].
    for (int ch = first; ch <= last && size_t(ch) < taken.size(); ++ch) taken[size_t(ch)] = codes[size_t(ch - first)];
    values = kiv::ReadOf(std::move(taken));
  }
  return true;
}

// The two limits are independent: a lower value that is refused does not hold back the upper one.
// A refused entry stays in its box for correction, while a refused write puts the held value back.
void CAlarmSettingsDlg::OnBnClickedSet(int nChannel) {
  const size_t i = size_t(nChannel);
  if (!ScaleKnown(ChannelScale(nChannel))) return;  // one box, nothing written
  // The lower value first, then the upper one; a refused entry writes nothing of its own.
  for (bool bHi : {false, true})
    if (const std::optional<int32_t> code =
            TextToRaw(nChannel, kiv::itemText(this, (bHi ? Ids().hiValue : Ids().loValue)[i])))
      if (!WriteValues(bHi, {*code}, nChannel, nChannel)) ShowValue(bHi, nChannel);  // what the module keeps
}

// ---- the average ----

void CAlarmSettingsDlg::OnCbnSelchangeAvgHiMode() { WriteAvgMode(true); }
void CAlarmSettingsDlg::OnCbnSelchangeAvgLoMode() { WriteAvgMode(false); }

// Stored and told to the page only once the module took it; else the list goes back.
void CAlarmSettingsDlg::WriteAvgMode(bool bHi) {
  using namespace alarm_settings_dlg;
  QComboBox* combo = kiv::comboItem(this, bHi ? AvgIds()->hiMode : AvgIds()->loMode);
  const int32_t mode = kiv::comboSelection(combo);
  if (mode < 0) return;
  kiv::ReadValue<int32_t>& stored = bHi ? m_AvgHiAlarmMode : m_AvgLoAlarmMode;
  const SAvgAccess::Set write = bHi ? Access().average.setHiMode : Access().average.setLoMode;
  if (!write(m_pPage->Handle(), m_pPage->m_nAddress, mode)) {
    Failed(bHi ? "设置平均值上限报警模式失败" : "设置平均值下限报警模式失败");
    kiv::ShowRead(combo, stored.Map([](int32_t held) { return int(held); }));
    return;
  }
  // Unlike a channel's mode, which is one entry of a block, this single value is fully known once
  // written, even if it was never read before.
  stored = kiv::ReadOf(mode);
  TellPageAvg(bHi);
}

bool CAlarmSettingsDlg::WriteAvgValue(bool bHi, int32_t code) {
  using namespace alarm_settings_dlg;
  const SAvgAccess::Set write = bHi ? Access().average.setHiValue : Access().average.setLoValue;
  if (!write(m_pPage->Handle(), m_pPage->m_nAddress, code)) {
    Failed(bHi ? "设置平均值上限报警值失败！" : "设置平均值下限报警值失败！");
    return false;
  }
  (bHi ? m_AvgHiAlarmValue : m_AvgLoAlarmValue) = kiv::ReadOf(code);
  return true;
}

void CAlarmSettingsDlg::OnBnClickedSetAverage() {
  // The empty caption stands for an average without a usable range. Testing it first gives the
  // user one message about the average instead of the unknown-range box for each limit.
  if (kiv::itemText(this, AvgIds()->range).isEmpty()) {
    Box("无平均值量程！");
    return;
  }
  for (bool bHi : {false, true})
    if (const std::optional<int32_t> code = AvgTextToRaw(kiv::itemText(this, bHi ? AvgIds()->hiValue : AvgIds()->loValue)))
      if (!WriteAvgValue(bHi, *code)) ShowAvgValue(bHi);  // what the module keeps
}

// Channel 0's modes and codes to the average too, whatever its own range.
void CAlarmSettingsDlg::ApplyToAverage(int32_t hiMode, int32_t loMode, const std::optional<int32_t>& hiCode,
                                       const std::optional<int32_t>& loCode, const QString& hiText,
                                       const QString& loText) {
  using namespace alarm_settings_dlg;
  const SAlarmAvgDialogIds& a = *AvgIds();
  for (bool bHi : {true, false}) {
    const int32_t mode = bHi ? hiMode : loMode;
    // Channel 0 had no mode selected, so the average keeps its own. The other limit is still
    // handled.
    if (mode < 0) continue;
    if (!(bHi ? Access().average.setHiMode : Access().average.setLoMode)(m_pPage->Handle(), m_pPage->m_nAddress, mode)) {
      Failed(bHi ? "设置平均值上限报警模式失败" : "设置平均值下限报警模式失败");
      continue;
    }
    (bHi ? m_AvgHiAlarmMode : m_AvgLoAlarmMode) = kiv::ReadOf(mode);
    // The list is changed only after the module took the mode, so after a refusal it still shows
    // the earlier one and needs no restoring.
    kiv::setComboSelection(kiv::comboItem(this, bHi ? a.hiMode : a.loMode), mode);
    TellPageAvg(bHi);
  }
  for (bool bHi : {false, true}) {
    const std::optional<int32_t>& code = bHi ? hiCode : loCode;
    // A missing code was left empty or refused in channel 0's row, so that limit of the average is
    // neither written nor shown anew.
    if (code && WriteAvgValue(bHi, *code)) kiv::setItemText(this, bHi ? a.hiValue : a.loValue, bHi ? hiText : loText);
  }
}

void CAlarmSettingsDlg::OnBnClickedApplyToAll() {
  const int n = Channels();
  // Channel 0's modes and values as shown: a mode without selection or an empty value (never read,
  // nothing typed) goes nowhere.
  const int32_t hiMode = kiv::comboSelection(kiv::comboItem(this, Ids().hiMode[0]));
  const int32_t loMode = kiv::comboSelection(kiv::comboItem(this, Ids().loMode[0]));
  const QString hiText = kiv::itemText(this, Ids().hiValue[0]), loText = kiv::itemText(this, Ids().loValue[0]);
  // With both boxes empty the scale is not needed at all, so a user who copies only modes is not
  // bothered with the unknown-range box.
  const bool anyValue = !hiText.trimmed().isEmpty() || !loText.trimmed().isEmpty();
  // Without channel 0's range no value goes anywhere (one box); the modes still do.
  const bool known = !anyValue || ScaleKnown(ChannelScale(0));
  const auto code = [&](const QString& text) {
    // Testing known first keeps TextToRaw from showing the unknown-range box again for each text.
    return known && !text.trimmed().isEmpty() ? TextToRaw(0, text) : std::nullopt;
  };
  // Both entries are converted before the first write, and only on channel 0's scale. Each may
  // fail alone: a refused upper entry still lets the lower one go out.
  const std::optional<int32_t> hiCode = code(hiText), loCode = code(loText);
  // The refusals of the writes come in one box naming each.
  QStringList failures;
  // Points at a local list, so it must be cleared before this method ends; a return added between
  // here and the reset would leave Failed writing to a list that no longer exists.
  m_pFailures = &failures;
  const int32_t h = m_pPage->Handle(), a = m_pPage->m_nAddress;
  // Each step runs whether or not the one before was taken; every channel gets channel 0's codes.
  for (bool bHi : {true, false}) {
    const int32_t mode = bHi ? hiMode : loMode;
    if (mode < 0) continue;
    // One copy of the mode per channel, written as one block from 0 to n - 1, so the module gets a
    // single call and not one per channel.
    const std::vector<int32_t> modes(size_t(n), mode);
    if (!(bHi ? Access().setHiModes : Access().setLoModes)(h, a, modes.data(), 0, n - 1)) {
      Failed(bHi ? "设置上限报警模式失败" : "设置下限报警模式失败");
      continue;
    }
    (bHi ? m_HiAlarmMode : m_LoAlarmMode) = kiv::ReadOf(modes);
    // Starts at 1 because channel 0's list is where the mode came from. It runs only after the
    // write was taken, so a refusal leaves the other channels' lists alone.
    for (int ch = 1; ch < n; ++ch) kiv::setComboSelection(kiv::comboItem(this, (bHi ? Ids().hiMode : Ids().loMode)[size_t(ch)]), mode);
    TellPage(bHi);
  }
  for (bool bHi : {false, true}) {
    const std::optional<int32_t>& code = bHi ? hiCode : loCode;
    if (!code) continue;
    // A write over all channels also makes the stored values known when they had never been read.
    if (!WriteValues(bHi, std::vector<int32_t>(size_t(n), *code), 0, n - 1)) {
      ShowValue(bHi, 0);  // channel 0's entry back on what the module keeps
      continue;
    }
    for (int ch = 1; ch < n; ++ch) kiv::setItemText(this, (bHi ? Ids().hiValue : Ids().loValue)[size_t(ch)], bHi ? hiText : loText);
  }
  // Runs while failures are still being collected, so the average's refusals appear in the same
  // box as the channels'.
  if (AvgIds()) ApplyToAverage(hiMode, loMode, hiCode, loCode, hiText, loText);
  m_pFailures = nullptr;
  if (!failures.isEmpty()) kiv::messageBox(this, failures.join(QLatin1Char('\n')), QString(), kiv::MB_OK);
}

void CAlarmSettingsDlg::closeEvent(QCloseEvent* event) {
  // Only hidden: the dialog lives as long as its page.
  event->ignore();
  // The reader is not stopped here: a pass still under way goes on to fill the hidden controls and
  // pass its modes to the page.
  hide();
}

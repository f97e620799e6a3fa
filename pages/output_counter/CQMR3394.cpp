/*
 * Reads a PWM module's channel count and parameters on a worker, lists them, and writes the user's
 * changes back to its registers. The shared state is m_Count, from which Channels() and Groups()
 * are derived, and m_Params, from which the list rows are drawn. A pass of ReadModule fills both.
 * The set and copy clicks call AskAgain first, pick their channel or group, and end in a Put
 * method that writes, then stores, then redraws. The start/stop click takes the same steps itself.
 * A refused write leaves m_Params and the list as they were.
 */
#include "pages/output_counter/CQMR3394.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CListCtrlCl.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <ranges>
#include <optional>

namespace {
namespace qmr3394 {

namespace ids94 = kiv::output_counter::ids3394;
namespace pwm = kiv::output_counter::pwm;
namespace form = kiv::form;

constexpr int kPwmColumnWidth = 120;
constexpr int kPwmEditWidth = 45;  // dialog units
constexpr int kPwmListHeight = 330;

// What the pass read: the count, and each group's values as its reads gave them.
struct SPwmRead {
  kiv::ReadValue<int> count;
  // Arrays are indexed by channel even for group values, so group g's level and frequency stand at
  // 4 * g to 4 * g + 3.
  SPwmReads params;
};

// A group read into its four channels' reads: each channel its own value, or the group's one for
// all four; a failed read is a row and leaves the four not read.
template <class T>
void ReadPwmGroup(bool done, const T* values, bool each, kiv::ReadValue<T>* into, kiv::WorkerCycle& cycle, const char* failed) {
  if (!done) cycle.log(QString::fromUtf8(failed));
  // With each false only values[0] is looked at, so a caller may pass the address of a single
  // variable.
  for (int k = 0; k < 4; ++k) into[k] = kiv::FromCall(done, values[each ? k : 0]);
}

// Runs on the worker and touches no page member: it gets handle and address as arguments and
// returns a struct that the page takes over later.
SPwmRead ReadPwmModule(int32_t h, int a, kiv::WorkerCycle& cycle) {
  SPwmRead r;
  uint16_t count = 0;
  const bool countRead = QMR8642K_ReadMultiRegsUInt16(h, a, pwm::kCountRegister, 1, &count) != 0;
  // The count is cut to kMaxChannels because it later serves as the bound for indexing the
  // fixed-size parameter arrays.
  r.count = kiv::FromCall(countRead, std::min<int>(count, pwm::kMaxChannels));
  if (!r.count) cycle.log(QStringLiteral("获取通道数失败"));
  const int channels = r.count.ValueOr(0);  // no group is asked without the count
  cycle.log(QStringLiteral("读取界面参数......"));
  // The group number is rounded up so that leftover channels get their duty and start state too: 6
  // channels give (6 + 3) / 4 = 2 groups. A stop request is looked at between groups, and the
  // groups not reached stay unread.
  for (int g = 0; g < (channels + 3) / 4 && !cycle.stopping(); ++g) {
    const int first = 4 * g;
    std::array<uint16_t, 4> words{};
    bool done = QMR8642K_ReadMultiRegsUInt16(h, a, pwm::DutyRegister(first), 4, words.data()) != 0;
    ReadPwmGroup(done, words.data(), true, &r.params.duty[first], cycle, "获取占空比失败");
    done = QMR8642K_ReadMultiRegsUInt16(h, a, pwm::StartRegister(first), 4, words.data()) != 0;
    ReadPwmGroup(done, words.data(), true, &r.params.start[first], cycle, "获取启动状态失败");
    // This division rounds down: with 6 channels, 6 / 4 = 1, so group 1 is skipped here and
    // channels 4 and 5 keep an unread level and frequency.
    if (g >= channels / 4) continue;  // an incomplete group has no frequency and level of its own
    done = QMR8642K_ReadMultiRegsUInt16(h, a, pwm::LevelRegister(g), 1, words.data()) != 0;
    ReadPwmGroup(done, words.data(), false, &r.params.level[first], cycle, "获取上电电平失败");
    uint32_t frequency = 0;
    done = QMR8642K_ReadMultiRegsUInt32(h, a, pwm::FrequencyRegister(g), 1, &frequency) != 0;
    ReadPwmGroup(done, &frequency, false, &r.params.frequency[first], cycle, "获取频率失败");
  }
  cycle.log(QStringLiteral("读取界面参数结束......"));
  return r;
}

// The copy buttons' picture: a green arrow bending downwards.
QIcon PwmArrowIcon() {
  QPixmap picture(11, 11);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor green(0, 160, 0);
  QPainterPath bend;
  bend.moveTo(1, 2);
  bend.lineTo(6, 2);
  bend.quadTo(8, 2, 8, 5);
  p.setPen(QPen(green, 2));
  p.drawPath(bend);
  p.setPen(Qt::NoPen);
  p.setBrush(green);
  // The arrow head's base lies just below the end of the bend at (8, 5), with its tip at the
  // bottom of the 11 pixel picture.
  p.drawPolygon(QPolygonF({QPointF(5, 5.5), QPointF(11, 5.5), QPointF(8, 10.5)}));
  return QIcon(picture);
}

QPushButton* PwmCopyButton(int id, QWidget* parent) {
  auto* b = form::button(id, QString(), parent);
  b->setIcon(PwmArrowIcon());
  // The width follows the height hint, which keeps the text-less button nearly square.
  b->setFixedWidth(b->sizeHint().height() + 4);
  return b;
}

// The title names the channel count once the module gave it, no count before.
QString Caption(std::optional<int> count) {
  return count ? QStringLiteral("QMR-3394(%1路PWM输出)").arg(*count) : QStringLiteral("QMR-3394(PWM输出)");
}

// Names the state itself, for the list. The button's caption names the action instead, so a
// running channel reads "Start" in the list and "Stop" on the button.
QString StartText(uint16_t state) { return state == 1 ? QStringLiteral("Start") : QStringLiteral("Stop"); }

}  // namespace qmr3394
}  // namespace

// m_FirstReads is declared after m_Params and m_Count, so it is destroyed before the two members
// its show step fills.
CQMR3394::CQMR3394(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_FirstReads(this) {}

// Builds the controls empty: the combos get their entries and the caption its count when a pass
// has delivered the count.
void CQMR3394::CreateControls(unsigned) {
  using namespace qmr3394;
  QGroupBox* outer = form::outerGroup(this, Caption(std::nullopt), ids94::kCaption);
  auto* layout = new QHBoxLayout(outer);
  auto* list = kiv::makeControl<CListCtrlCl>(ids94::kList, outer);
  list->setGridLines(true);
  const char* const headings[] = {"通道内顺序号", "占空比", "起始状态", "上电电平", "频率"};
  // The column order is relied on by ShowChannel, which fills columns 1 to 4 by number.
  for (int col = 0; col < 5; ++col) list->InsertColumn(col, QString::fromUtf8(headings[col]), kPwmColumnWidth);
  list->setMinimumHeight(kPwmListHeight);
  // Every column in view, with room for the vertical scroll bar of a module with many channels.
  list->setMinimumWidth(5 * kPwmColumnWidth + 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
  layout->addWidget(list, 1);

  auto* side = new QVBoxLayout;
  // The channel rows, then the group rows: plain blocks, the template frames neither.
  auto* channel = new QWidget(outer);
  auto* cgrid = new QGridLayout(channel);
  cgrid->setContentsMargins(0, 0, 0, 0);
  form::labelledRow(cgrid, 0, QStringLiteral("目标通道"),
                    {kiv::makeControl<QComboBox>(ids94::kChannel, channel), form::button(ids94::kStartStop, QStringLiteral("Start"), channel),
                     PwmCopyButton(ids94::kCopyStart, channel)});
  form::labelledRow(cgrid, 1, QStringLiteral("占空比"),
                    {form::edit(ids94::kDuty, channel, kPwmEditWidth), form::button(ids94::kSetDuty, QStringLiteral("设置"), channel),
                     PwmCopyButton(ids94::kCopyDuty, channel)});
  side->addWidget(channel);
  auto* group = new QWidget(outer);
  auto* ggrid = new QGridLayout(group);
  ggrid->setContentsMargins(0, 0, 0, 0);
  form::labelledRow(ggrid, 0, QStringLiteral("通道范围"), {kiv::makeControl<QComboBox>(ids94::kGroup, group)});
  form::labelledRow(ggrid, 1, QStringLiteral("频率"),
                    {form::edit(ids94::kFrequency, group, kPwmEditWidth), form::button(ids94::kSetFrequency, QStringLiteral("设置"), group),
                     PwmCopyButton(ids94::kCopyFrequency, group)});
  form::labelledRow(ggrid, 2, QStringLiteral("上电电平"),
                    {form::edit(ids94::kLevel, group, kPwmEditWidth), form::button(ids94::kSetLevel, QStringLiteral("设置"), group),
                     PwmCopyButton(ids94::kCopyLevel, group)});
  side->addWidget(group);
  auto* files = new QHBoxLayout;
  files->addWidget(form::button(ids94::kExport, QStringLiteral("导出配置"), outer));
  files->addWidget(form::button(ids94::kImport, QStringLiteral("导入配置"), outer));
  side->addLayout(files);
  side->addStretch(1);
  layout->addLayout(side);

  // The activated signal reports a choice by the user, not a selection set from code, so code that
  // changes the shown state must call the handler itself.
  connect(kiv::comboItem(this, ids94::kChannel), &QComboBox::activated, this, [this] { OnCbnSelchangeTargetChannel(); });
  const std::pair<int, void (CQMR3394::*)()> clicks[] = {
      {ids94::kStartStop, &CQMR3394::OnBnClickedStartStop},       {ids94::kSetDuty, &CQMR3394::OnBnClickedSetDuty},
      {ids94::kSetFrequency, &CQMR3394::OnBnClickedSetFrequency}, {ids94::kSetLevel, &CQMR3394::OnBnClickedSetLevel},
      {ids94::kCopyStart, &CQMR3394::OnBnClickedCopyStart},       {ids94::kCopyDuty, &CQMR3394::OnBnClickedCopyDuty},
      {ids94::kCopyFrequency, &CQMR3394::OnBnClickedCopyFrequency}, {ids94::kCopyLevel, &CQMR3394::OnBnClickedCopyLevel},
      {ids94::kExport, &CQMR3394::OnBnClickedExport},             {ids94::kImport, &CQMR3394::OnBnClickedImport}};
  // The handler pointer is copied into each lambda, since the clicks table is gone once this
  // method returns.
  for (const auto& [id, handler] : clicks) kiv::onClicked(this, id, [this, h = handler] { (this->*h)(); });
}

bool CQMR3394::OnInitDialog() {
  using namespace qmr3394;
  if (!CBaseDlgClass::OnInitDialog()) return false;
  // Level and frequency are copied from group 0, hence a hint naming channels 0-3; the start state
  // and duty hints below name channel 0 alone.
  for (int id : {ids94::kCopyLevel, ids94::kCopyFrequency}) m_ToolTip.AddTool(kiv::item(this, id), QStringLiteral("跟随0-3通道"));
  for (int id : {ids94::kCopyStart, ids94::kCopyDuty}) m_ToolTip.AddTool(kiv::item(this, id), QStringLiteral("跟随0通道"));
  ReadModule();
  return true;
}

// A pass that could not read the count lists nothing. One asked again leaves the page usable.
void CQMR3394::ReadModule(bool readingState) {
  using namespace qmr3394;
  // Handle and address are fetched here and captured by value, so the worker's reads need not go
  // through the page.
  const int32_t h = Handle();
  const int a = m_nAddress;
  m_FirstReads.start([this, h, a](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
    const SPwmRead r = ReadPwmModule(h, a, cycle);
    // The returned step changes members and controls, which the reading step leaves alone. It
    // holds its own copy of the results because the local r ends with the reading step.
    return [this, r] {
      // A count already held means the combos are filled; going on would append their entries a
      // second time. The count of the new pass is not taken over.
      if (m_Count) {  // asked again for what the pass before could not read
        TakeParamsAgain(r.params);
        return ShowParams();
      }
      if (!r.count) return ShowParams();
      // Must come before the loops below, whose bounds Channels() and Groups() are computed from
      // m_Count.
      m_Count = r.count;
      m_Params = r.params;
      QComboBox* channels = kiv::comboItem(this, ids94::kChannel);
      for (int c = 0; c < Channels(); ++c) channels->addItem(QString::number(c));
      QComboBox* groups = kiv::comboItem(this, ids94::kGroup);
      // Only complete groups are offered: 8 channels give "0-3" and "4-7", while 6 channels give
      // just "0-3".
      for (int g = 0; g < Groups(); ++g) groups->addItem(QStringLiteral("%1-%2").arg(4 * g).arg(4 * g + 3));
      kiv::setComboSelection(channels, 0);
      kiv::setComboSelection(groups, 0);
      kiv::setItemText(this, ids94::kCaption, qmr3394::Caption(m_Count.Optional()));
      ShowParams();
    };
  }, readingState);
}

// Returns true when the caller has to give up because no count is held. Missing single values
// start a new pass too, but return false, so the caller must still check the value it needs.
bool CQMR3394::AskAgain() {
  const bool unread = !m_Count || std::ranges::any_of(std::views::iota(0, Channels()), [this](int c) {
    // With 6 channels this is true for 0 to 3 only. Without it, the values that channels 4 and 5
    // lack for good would start a new pass at every click.
    const bool whole = c < 4 * Groups();  // an incomplete group has no frequency and level
    return !m_Params.duty[c] || !m_Params.start[c] || (whole && (!m_Params.level[c] || !m_Params.frequency[c]));
  });
  // A pass still running is left to finish instead of starting a second one beside it.
  if (unread && !m_FirstReads.isRunning()) ReadModule(false);
  return !m_Count;
}

// Merges value by value instead of assigning the whole struct, so that what the page already holds
// is weighed against the fresh read.
void CQMR3394::TakeParamsAgain(const SPwmReads& fresh) {
  for (int c = 0; c < Channels(); ++c) {
    m_Params.duty[c] = m_Params.duty[c].Refreshed(fresh.duty[c]);
    m_Params.start[c] = m_Params.start[c].Refreshed(fresh.start[c]);
    m_Params.level[c] = m_Params.level[c].Refreshed(fresh.level[c]);
    m_Params.frequency[c] = m_Params.frequency[c].Refreshed(fresh.frequency[c]);
  }
  // The selected channel's start state may have changed, and the button's caption depends on it.
  OnCbnSelchangeTargetChannel();
}

// ---- the list ----

void CQMR3394::ShowParams() {
  using namespace qmr3394;
  auto* list = kiv::itemAs<CListCtrlCl>(this, ids94::kList);
  // Rows are rebuilt from an empty list in channel order, which makes the row number equal the
  // channel number. The row must be appended before ShowChannel can fill it.
  list->deleteAllItems();
  for (int c = 0; c < Channels(); ++c) {
    list->appendRow({QStringLiteral("PWM%1").arg(c)});
    ShowChannel(c);
  }
}

void CQMR3394::ShowChannel(int c) {
  using namespace qmr3394;
  auto* list = kiv::itemAs<CListCtrlCl>(this, ids94::kList);
  const auto number = [](auto v) { return QString::number(v); };
  // An unread value gives an empty cell, which keeps it apart from a real 0.
  list->setItemText(c, 1, m_Params.duty[c].Map(number).ValueOr(QString()));
  list->setItemText(c, 2, m_Params.start[c].Map(StartText).ValueOr(QString()));
  list->setItemText(c, 3, m_Params.level[c].Map(number).ValueOr(QString()));
  list->setItemText(c, 4, m_Params.frequency[c].Map(number).ValueOr(QString()));
}

// ---- writes ----

bool CQMR3394::WriteWord(int reg, int64_t value, const QString& action) {
  using namespace qmr3394;
  // The check has to precede the cast: 65536 as uint16_t would become 0 and be written as such.
  if (!InRange(value, kiv::kOneRegister, action)) return false;  // never cut to 16 bits
  const uint16_t word = uint16_t(value);
  if (QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, reg, 1, &word)) return true;
  Log(action + QStringLiteral("失败"));
  return false;
}

// Counterpart of WriteWord for 32-bit values, handing over one uint32_t in a single call. The
// range check again comes before the narrowing cast.
bool CQMR3394::WriteLong(int reg, int64_t value, const QString& action) {
  using namespace qmr3394;
  if (!InRange(value, kiv::kRegisterPair, action)) return false;
  const uint32_t pair = uint32_t(value);
  if (QMR8642K_WriteMultiRegsUInt32(Handle(), m_nAddress, reg, 1, &pair)) return true;
  Log(action + QStringLiteral("失败"));
  return false;
}

bool CQMR3394::InRange(int64_t value, kiv::StoredRange range, const QString& action) const {
  // Both limits are allowed values. The comparison is made in 64 bits, so an oversized or negative
  // entry is seen as typed.
  if (value >= range.min && value <= range.max) return true;
  Log(QStringLiteral("%1未写入：%2超出范围%3~%4").arg(action).arg(value).arg(range.min).arg(range.max));
  return false;
}

bool CQMR3394::PutDuty(int c, int64_t value, const QString& action) {
  using namespace qmr3394;
  if (!WriteWord(pwm::DutyRegister(c), value, action)) return false;
  // Stored only after the write succeeded, and the cast loses nothing because WriteWord has
  // refused values that do not fit.
  m_Params.duty[c] = kiv::ReadOf(uint16_t(value));
  ShowChannel(c);
  return true;
}

bool CQMR3394::PutStart(int c, int64_t value, const QString& action) {
  using namespace qmr3394;
  if (!WriteWord(pwm::StartRegister(c), value, action)) return false;
  // The caption of the start/stop button is not touched here; only the row is redrawn.
  m_Params.start[c] = kiv::ReadOf(uint16_t(value));
  ShowChannel(c);
  return true;
}

// Expects g below Groups(), as the group combo, the copy loop and the import ensure. That keeps 4
// * g + 3 below Channels(), so the rows and array entries exist.
bool CQMR3394::PutFrequency(int g, int64_t value, const QString& action) {
  using namespace qmr3394;
  if (!WriteLong(pwm::FrequencyRegister(g), value, action)) return false;
  // One register write serves four channels, so all four copies are updated: g = 1 refreshes
  // channels 4 to 7.
  for (int c = 4 * g; c < 4 * g + 4; ++c) {
    m_Params.frequency[c] = kiv::ReadOf(uint32_t(value));
    ShowChannel(c);
  }
  return true;
}

// Same precondition on g as PutFrequency, but the level fits one register and goes through
// WriteWord.
bool CQMR3394::PutLevel(int g, int64_t value, const QString& action) {
  using namespace qmr3394;
  if (!WriteWord(pwm::LevelRegister(g), value, action)) return false;
  for (int c = 4 * g; c < 4 * g + 4; ++c) {
    m_Params.level[c] = kiv::ReadOf(uint16_t(value));
    ShowChannel(c);
  }
  return true;
}

// ---- the user's calls ----

void CQMR3394::OnCbnSelchangeTargetChannel() {
  using namespace qmr3394;
  // The selection is negative when nothing is chosen, for example while the combo is still empty;
  // it must not be used as an index.
  const int c = kiv::comboSelection(kiv::comboItem(this, ids94::kChannel));
  if (c < 0) return;
  // An unread state counts as 0 here and gives "Start", though a click does not act on it until it
  // has been read.
  kiv::setItemText(this, ids94::kStartStop, m_Params.start[c].ValueOr(0) == 1 ? QStringLiteral("Stop") : QStringLiteral("Start"));
}

void CQMR3394::OnBnClickedStartStop() {
  using namespace qmr3394;
  if (AskAgain()) return;
  const int c = kiv::comboSelection(kiv::comboItem(this, ids94::kChannel));
  if (c < 0) return;
  if (!m_Params.start[c]) return;  // a state never read is not turned over (asked again above)
  // Any state other than 1 counts as stopped: a stored 0 leads to a written 1 and the caption
  // "Stop", a stored 1 to a written 0 and "Start".
  const bool start = m_Params.start[c].Value() != 1;
  if (!WriteWord(pwm::StartRegister(c), start ? 1 : 0, start ? QStringLiteral("启动输出") : QStringLiteral("停止输出")))
    return;  // the caption still says what the button would do
  // Stored, captioned and redrawn only after the write was accepted, so list and button agree with
  // each other.
  m_Params.start[c] = kiv::ReadOf(uint16_t(start ? 1 : 0));
  kiv::setItemText(this, ids94::kStartStop, start ? QStringLiteral("Stop") : QStringLiteral("Start"));
  ShowChannel(c);
}

void CQMR3394::OnBnClickedSetDuty() {
  using namespace qmr3394;
  if (AskAgain()) return;
  const int c = kiv::comboSelection(kiv::comboItem(this, ids94::kChannel));
  if (c < 0) return;
  // When the check yields no value, nothing is written. The entry is cleared here only if the
  // write itself was refused.
  if (const auto value = kiv::CheckStoredItem(this, ids94::kDuty))
    if (!PutDuty(c, *value, QStringLiteral("设置占空比"))) ClearEntry(ids94::kDuty);
}

void CQMR3394::OnBnClickedSetFrequency() {
  using namespace qmr3394;
  if (AskAgain()) return;
  const int g = kiv::comboSelection(kiv::comboItem(this, ids94::kGroup));
  if (g < 0) return;
  // The wider range is passed because the frequency fills a register pair; duty and level use the
  // check's default.
  if (const auto value = kiv::CheckStoredItem(this, ids94::kFrequency, kiv::kRegisterPair))
    if (!PutFrequency(g, *value, QStringLiteral("设置频率"))) ClearEntry(ids94::kFrequency);
}

void CQMR3394::OnBnClickedSetLevel() {
  using namespace qmr3394;
  if (AskAgain()) return;
  // The combo index is the group number itself, since ReadModule appends the groups in order from
  // 0.
  const int g = kiv::comboSelection(kiv::comboItem(this, ids94::kGroup));
  if (g < 0) return;
  if (const auto value = kiv::CheckStoredItem(this, ids94::kLevel))
    if (!PutLevel(g, *value, QStringLiteral("设置电平"))) ClearEntry(ids94::kLevel);
}

// A refused entry is emptied: the list shows what the module holds.
void CQMR3394::ClearEntry(int id) { kiv::setItemText(this, id, QString()); }

// A copy of channel 0's (group 0's) value never read writes nothing.
void CQMR3394::OnBnClickedCopyStart() {
  // AskAgain stands first so that a missing source value is requested again even though this click
  // then does nothing.
  if (AskAgain() || !m_Params.start[0]) return;
  // Starts at 1 because channel 0 is the source. Results are ignored, so a channel that refuses is
  // logged and the others are still written.
  for (int c = 1; c < Channels(); ++c) PutStart(c, m_Params.start[0].Value(), QStringLiteral("启动输出"));
}

void CQMR3394::OnBnClickedCopyDuty() {
  if (AskAgain() || !m_Params.duty[0]) return;
  // One register write per channel; each row changes as its own write succeeds, so a partly failed
  // copy shows which channels took it.
  for (int c = 1; c < Channels(); ++c) PutDuty(c, m_Params.duty[0].Value(), QStringLiteral("设置占空比"));
}

void CQMR3394::OnBnClickedCopyFrequency() {
  // Entry 0 is channel 0's copy of group 0's frequency, which makes it the source for the groups.
  if (AskAgain() || !m_Params.frequency[0]) return;
  // The loop counts groups, not channels: 12 channels mean writes to groups 1 and 2, while 6
  // channels have one complete group and nothing is written.
  for (int g = 1; g < Groups(); ++g) PutFrequency(g, m_Params.frequency[0].Value(), QStringLiteral("设置频率"));
}

void CQMR3394::OnBnClickedCopyLevel() {
  if (AskAgain() || !m_Params.level[0]) return;
  // Leftover channels beyond the last complete group are not reached, as Groups() rounds down.
  for (int g = 1; g < Groups(); ++g) PutLevel(g, m_Params.level[0].Value(), QStringLiteral("设置电平"));
}

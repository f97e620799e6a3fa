/*
 * Reads a module's analog input settings, lets the user edit them and writes them back in blocks
 * covering the four channels. A one-shot worker collects ranges, enables, limits and alarm modes,
 * and OnParamsRead merges them into m_Set on the way to the controls. m_Set holds what the module
 * is known to hold, plus the display format, unit and scale, which exist only in the program. A
 * successful write updates m_Set and a refused one puts controls back from it. Limits travel as
 * codes, so range and format must be settled before a limit is shown or typed. Listeners hear of
 * changes through settingsChanged and formatChanged, sent after m_Set is updated.
 */
#include "pages/later_series/CQMR3142_AI_Set.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CAIFloatList.h"
#include "dialogs/digital/CBatchList.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "pages/later_series/CQMR3142_AI.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

namespace {
namespace qmr3142_ai_set {

using namespace kiv::later_series::mixed;
using namespace kiv::later_series::mixed::setids;
// Block calls take a first and a last channel, both included: 0 to kSetLast covers the four
// inputs, and ch to ch a single one.
constexpr int kSetLast = kChannels - 1;
constexpr int kSetCount = 4;  // the enable write takes a count

// asprintf reads %s as UTF-8, hence qUtf8Printable on the unit. With -5, 5 and "V" the text is
// "-5.000V ~ 5.000V".
QString CustomShownText(float min, float max, const QString& unit) {
  return QString::asprintf("%0.3f%s ~ %0.3f%s", double(min), qUtf8Printable(unit), double(max), qUtf8Printable(unit));
}
}  // namespace qmr3142_ai_set
}  // namespace

CQMR3142_AI_Set::CQMR3142_AI_Set(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Reader(this, kiv::WorkerMode::Once, &CQMR3142_AI_Set::ReadParams) {
  // ReadParams works only from the Job it is given; whatever touches m_Set or the controls is left
  // to OnParamsRead, which gets the finished result here.
  m_Reader.onRow([this](const Reading& r) { OnParamsRead(r); });
}

CQMR3142_AI_Set::~CQMR3142_AI_Set() = default;

bool CQMR3142_AI_Set::OnInitDialog() {
  using namespace qmr3142_ai_set;
  setWindowFlags(Qt::Dialog);  // a window of its own over the page, hidden until "配置"
  kiv::setWindowKeys(this, {kiv::WindowKey::Nothing, kiv::WindowKey::Cancel});
  FindPort();
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    QComboBox* range = kiv::comboItem(this, kRange[i]);
    range->clear();
    // Entries keep the order of the table, because WriteRanges uses the selected index directly as
    // an index into kAIRanges. Alarm modes and formats go further: their index is itself the
    // stored value.
    for (const RangeEntry& e : kAIRanges) kiv::addComboItem(range, QString::fromUtf8(e.text), e.code);
    for (const char* t : kAlarmModeTexts) kiv::addComboItem(kiv::comboItem(this, kAlarmMode[i]), QString::fromUtf8(t));
    QComboBox* format = kiv::comboItem(this, kFormat[i]);
    for (const char* t : kFormatTexts) kiv::addComboItem(format, QString::fromUtf8(t));
    // The format is not read from the module, so it needs a starting entry here, while range and
    // alarm mode stay without one until the read fills them.
    kiv::setComboSelection(format, 0);
  }
  StartRead();
  return true;
}

// ---- the parameter read ----

void CQMR3142_AI_Set::StartRead() { m_Reader.start({Handle(), m_nAddress}); }

// Worker thread: each step only while not stopped; a failed step keeps its settings.
CQMR3142_AI_Set::Reading CQMR3142_AI_Set::ReadParams(const Job& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3142_ai_set;
  // Blocks not reached stay unread, and complete is set only at the end, so an early return hands
  // back a result that OnParamsRead drops whole.
  Reading r;
  const int32_t h = job.handle;
  const int a = job.address;
  Codes codes{};
  r.range = kiv::FromCall(QMR8642K_GetModeAD_Multi_Addr(h, a, regs::kAIRange, codes.data(), 0, kSetLast), codes);
  if (!r.range) cycle.log(QStringLiteral("获取AD量程失败"));
  // Stopping is checked between the module calls, so a stop request waits for the call in progress
  // but does not start the next block.
  if (cycle.stopping()) return r;
  Bytes bytes{};
  r.enable = kiv::FromCall(QMR8642K_AMM_AD_GetChanEnableSts(h, a, bytes.data(), 0, kSetLast), bytes);
  if (!r.enable) cycle.log(QStringLiteral("获取AI通道使能状态失败"));
  if (cycle.stopping()) return r;
  // Each limit block on its own: a failed lower read does not keep the upper one from going out.
  Codes lower{}, upper{};
  r.lower = kiv::FromCall(QMR8642K_GetADLowLimitVal_Addr(h, a, regs::kLowerLimit, lower.data(), 0, kSetLast), lower);
  r.upper = kiv::FromCall(QMR8642K_GetADHighLimitVal_Addr(h, a, regs::kUpperLimit, upper.data(), 0, kSetLast), upper);
  if (!r.lower || !r.upper) cycle.log(QStringLiteral("获取AI报警值失败"));
  if (cycle.stopping()) return r;
  r.modes = kiv::FromCall(QMR8642K_GetADAlarmMode_Addr(h, a, regs::kAlarmMode, codes.data(), 0, kSetLast), codes);
  if (!r.modes) cycle.log(QStringLiteral("获取AI报警模式失败"));
  // A stop that arrives during the last call also counts: the read is then dropped even though its
  // blocks were fetched.
  r.complete = !cycle.stopping();
  return r;
}

void CQMR3142_AI_Set::OnParamsRead(const Reading& r) {
  using namespace qmr3142_ai_set;
  if (!r.complete) return;  // stopped: nothing reported
  // The five blocks are merged before a channel is filled, because a channel's texts depend on
  // several of them: a limit needs its code, the range and the alarm mode. A block that failed
  // this time keeps the value of an earlier read.
  m_Set.range = m_Set.range.Refreshed(r.range);
  m_Set.enable = m_Set.enable.Refreshed(r.enable);
  m_Set.lower = m_Set.lower.Refreshed(r.lower);
  m_Set.upper = m_Set.upper.Refreshed(r.upper);
  m_Set.alarmModes = m_Set.alarmModes.Refreshed(r.modes);
  for (int ch = 0; ch < kChannels; ++ch) FillChannel(ch);
  ++m_nReadsShown;
  // Sent only after FillChannel has rebuilt units and scales, so a listener that copies them gets
  // values matching the new ranges.
  emit settingsChanged(CQMR3142_AI::kAll, 0);
  // The common box is on only when no channel is off: enables 1, 1, 0, 1 leave it unchecked.
  kiv::ShowRead(this, kAllChannels, m_Set.enable.Map([](const Bytes& e) { return std::ranges::all_of(e, [](uint8_t b) { return b != 0; }); }));
  kiv::enableItem(this, kGetParams, true);
  kiv::enableItem(this, kApplyAll, true);
}

// Rebuilds one channel's controls from m_Set. The scale has to be settled before the limits are
// shown at the end, since ShowLimits converts codes through it.
void CQMR3142_AI_Set::FillChannel(int ch) {
  using namespace qmr3142_ai_set;
  const size_t i = size_t(ch);
  ShowEnable(ch);
  QComboBox* range = kiv::comboItem(this, kRange[i]);
  kiv::ShowRead(range, m_Set.range.Map([i](const Codes& c) { return RangeIndex(kAIRanges, uint32_t(c[i])); }));
  kiv::setItemText(this, kCustomShown[i], QString());
  // A custom unit and scale come from the user, so a new read only shows them again; the other
  // formats derive theirs from what was just read.
  if (m_Set.format[i] == kCustom) {
    kiv::setItemText(this, kCustomShown[i], CustomShownText(m_Set.customMin[i], m_Set.customMax[i], m_Set.unit[i]));
  } else {
    for (int id : {kUnit[i], kCustomUpper[i], kCustomLower[i]}) kiv::enableItem(this, id, false);
    TakeRangeLimits(ch);
  }
  ShowAlarmMode(ch);
  // Limits are filled in only for a channel known to have an alarm mode; an unread mode counts as
  // none.
  if (m_Set.alarmModes.Map([i](const AlarmModes& m) { return m[i] != kNoAlarm; }).ValueOr(false)) ShowLimits(ch);
}

// A mode never read shows no entry.
void CQMR3142_AI_Set::ShowAlarmMode(int ch) {
  using namespace qmr3142_ai_set;
  const size_t i = size_t(ch);
  kiv::ShowRead(this, kAlarmMode[i], m_Set.alarmModes.Map([i](const AlarmModes& m) { return int(m[i]); }));
  // Must follow the selection above, because the edits are switched by what the combo now shows,
  // not by m_Set.
  FollowModeEdits(ch);
}

// A channel's enable box: neither on nor off while the enables were never read.
void CQMR3142_AI_Set::ShowEnable(int ch) {
  using namespace qmr3142_ai_set;
  const size_t i = size_t(ch);
  kiv::ShowRead(this, kEnable[i], m_Set.enable.Map([i](const Bytes& e) { return e[i] != 0; }));
}

// Unit and scale of a channel not shown in a custom format: its range's, or the raw codes'.
void CQMR3142_AI_Set::TakeRangeLimits(int ch) {
  using namespace qmr3142_ai_set;
  const size_t i = size_t(ch);
  // Raw codes carry no unit, and their scale runs from 0 to kFullScale whatever the range is, so
  // this case comes before the check for an unread range.
  if (m_Set.format[i] == kRawCode) {
    m_Set.unit[i].clear();
    m_Set.customMin[i] = 0;
    m_Set.customMax[i] = kFullScale;
    return;
  }
  if (!m_Set.range) {  // no unit and no scale from a range never read
    m_Set.unit[i].clear();
    m_Set.customMin[i] = m_Set.customMax[i] = 0;
    return;
  }
  GetRangeLimits(uint32_t(m_Set.range.Value()[i]), m_Set.customMin[i], m_Set.customMax[i], m_Set.unit[i]);
}

// Gives the scale that turns limit texts into codes and back. A custom scale stands on its own, so
// the range argument is just 0 and no range need have been read; the other formats give an unread
// scale until the range is known.
kiv::ReadValue<qmr3142_ai_set::LimitScale> CQMR3142_AI_Set::ScaleOf(int ch) const {
  using namespace qmr3142_ai_set;
  const size_t i = size_t(ch);
  if (m_Set.format[i] == kCustom) return kiv::ReadOf(LimitScaleOf(kCustom, 0, m_Set.customMin[i], m_Set.customMax[i]));
  return m_Set.range.Map([&](const Codes& c) { return LimitScaleOf(m_Set.format[i], uint32_t(c[i]), m_Set.customMin[i], m_Set.customMax[i]); });
}

void CQMR3142_AI_Set::ShowLimits(int ch) {
  ShowLimit(ch, true);
  ShowLimit(ch, false);
}

void CQMR3142_AI_Set::ShowLimit(int ch, bool upper) {
  using namespace qmr3142_ai_set;
  const size_t i = size_t(ch);
  // A limit is a code of the range's scale: none is shown while that range is not known.
  const auto text = [i](const LimitScale& scale, const Codes& codes) { return LimitText(scale, codes[i]); };
  // Both the scale and the stored codes must be known for a text to appear; either one unread
  // leaves the limit unread too.
  kiv::ShowRead(this, (upper ? kUpper : kLower)[i], kiv::Combine(text, ScaleOf(ch), upper ? m_Set.upper : m_Set.lower));
}

void CQMR3142_AI_Set::FollowModeEdits(int ch) {
  using namespace qmr3142_ai_set;
  const size_t i = size_t(ch);
  // No selection (-1) and entry 0, no alarm, both switch the edits off. TypedLimits decides by
  // this enabled state whether to take a channel's text, so it must stay in step with the combo.
  const bool alarm = kiv::comboSelection(kiv::comboItem(this, kAlarmMode[i])) > 0;
  kiv::enableItem(this, kUpper[i], alarm);
  kiv::enableItem(this, kLower[i], alarm);
}

void CQMR3142_AI_Set::FollowFormatEdits(int ch) {
  using namespace qmr3142_ai_set;
  const size_t i = size_t(ch);
  // Follows the combo only; m_Set.format changes when OnBnClickedSetDisplay accepts the entries,
  // so until then limits are still converted in the old format.
  const bool custom = kiv::comboSelection(kiv::comboItem(this, kFormat[i])) == kCustom;
  for (int id : {kUnit[i], kCustomUpper[i], kCustomLower[i]}) kiv::enableItem(this, id, custom);
}

void CQMR3142_AI_Set::OnCbnSelchangeAlarmMode(int ch) { FollowModeEdits(ch); }
void CQMR3142_AI_Set::OnCbnSelchangeFormat(int ch) { FollowFormatEdits(ch); }

// A read still running is asked to stop; the user tries again once it has.
bool CQMR3142_AI_Set::ReadBusy() {
  // True means the caller must give up: the stop is only requested, and the worker may still be in
  // a module call when the message appears.
  if (!m_Reader.isRunning()) return false;
  m_Reader.requestStop();
  kiv::appMessageBox(this, QStringLiteral("正在停止获取设备参数线程，请稍后重试！"));
  return true;
}

void CQMR3142_AI_Set::ReadUnread() {
  using namespace qmr3142_ai_set;
  const Settings& s = m_Set;
  // One missing block is enough to repeat the whole read; with the five blocks known, or a read
  // under way, nothing happens.
  if (m_Reader.isRunning() || (s.range && s.enable && s.upper && s.lower && s.alarmModes))
    return;
  kiv::enableItem(this, kGetParams, false);
  kiv::enableItem(this, kApplyAll, false);
  StartRead();
}

void CQMR3142_AI_Set::OnBnClickedGetParams() {
  using namespace qmr3142_ai_set;
  if (ReadBusy()) return;
  // The two buttons stay off while the read runs; OnParamsRead switches them on again when it has
  // a complete result.
  kiv::enableItem(this, kGetParams, false);
  kiv::enableItem(this, kApplyAll, false);
  StartRead();
}

// The read goes on and fills the window when it ends; nothing waits for it here.
void CQMR3142_AI_Set::OnBnClickedExit() { hide(); }

// ---- writes ----

void CQMR3142_AI_Set::OnBnClickedApplyAll() {
  if (ReadBusy()) return;
  kiv::appMessageBox(this, QStringLiteral("正在进行设备参数配置，需要一定时间，请等待！"));
  // Ranges go before limits because WriteRanges updates the stored range and scale that
  // TypedLimits uses to turn the typed limits into codes. The other way round they would be
  // converted with the old range.
  WriteEnables();
  WriteRanges();
  OnBnClickedSetLowLimits();
  kiv::appMessageBox(this, QStringLiteral("设备参数配置完成！"));
}

void CQMR3142_AI_Set::OnBnClickedSetEnables() { WriteEnables(); }

bool CQMR3142_AI_Set::WriteEnables() {
  using namespace qmr3142_ai_set;
  Bytes bytes{};
  for (int ch = 0; ch < kChannels; ++ch)
    bytes[size_t(ch)] = kiv::isChecked(this, kEnable[size_t(ch)]) == kiv::BST_CHECKED ? 1 : 0;
  if (!QMR8642K_AMM_AD_SetChanEnableSts(Handle(), m_nAddress, bytes.data(), kSetCount)) {
    Log(QStringLiteral("设置AI使能状态失败"));
    // The module refused the block, so the boxes return to the last known enables instead of
    // showing a choice it did not take.
    for (int ch = 0; ch < kChannels; ++ch)
      ShowEnable(ch);
    return false;
  }
  // The bytes just accepted become the known state without a new read.
  m_Set.enable = kiv::ReadOf(bytes);
  emit settingsChanged(CQMR3142_AI::kEnables, 0);
  return true;
}

void CQMR3142_AI_Set::OnBnClickedSetRanges() { WriteRanges(); }

bool CQMR3142_AI_Set::WriteRanges() {
  using namespace qmr3142_ai_set;
  // Starts from the known codes, so a channel with no selected entry sends back the code it
  // already has. Only without a successful earlier read is a missing selection a reason to stop.
  Codes codes = m_Set.range.ValueOr(Codes{});
  QStringList unset;  // neither read nor chosen: the block is not written
  for (int ch = 0; ch < kChannels; ++ch) {
    const int sel = kiv::comboSelection(kiv::comboItem(this, kRange[size_t(ch)]));
    if (sel >= 0) codes[size_t(ch)] = int32_t(kAIRanges[size_t(sel)].code);
    else if (!m_Set.range) unset << QStringLiteral("AI%1").arg(ch);
  }
  // The call writes the four channels together, so one unknown channel holds back the whole block.
  if (!unset.isEmpty()) {
    kiv::appMessageBox(this, kiv::batch::NotSetText(unset, "量程"));
    return false;
  }
  if (!QMR8642K_SetModeAD_Multi_Addr(Handle(), m_nAddress, regs::kAIRange, codes.data(), 0, kSetLast)) {
    Log(QStringLiteral("设置AI量程失败"));
    for (int ch = 0; ch < kChannels; ++ch)
      kiv::ShowRead(this, kRange[size_t(ch)], m_Set.range.Map([ch](const Codes& c) { return RangeIndex(kAIRanges, uint32_t(c[size_t(ch)])); }));
    return false;
  }
  m_Set.range = kiv::ReadOf(codes);
  // Only engineering units follow the range. A custom scale stays as typed and raw codes keep
  // theirs, so neither is touched.
  for (int ch = 0; ch < kChannels; ++ch)
    if (m_Set.format[size_t(ch)] == kEngineering) TakeRangeLimits(ch);
  emit settingsChanged(CQMR3142_AI::kRanges, 0);
  return true;
}

void CQMR3142_AI_Set::OnBnClickedSetAlarmModes() {
  using namespace qmr3142_ai_set;
  AlarmModes modes{};
  QStringList unset;  // neither read nor chosen: the block is not written (0 would switch an alarm off)
  for (int ch = 0; ch < kChannels; ++ch) {
    const int mode = kiv::comboSelection(kiv::comboItem(this, kAlarmMode[size_t(ch)]));
    // Stricter than the ranges: a combo without a selection blocks the write even if modes were
    // read before.
    if (mode < 0) unset << QStringLiteral("AI%1").arg(ch);
    // The 0 put in for a missing selection only keeps the array valid; the check below returns
    // before it could be sent.
    modes[size_t(ch)] = std::max(0, mode);
  }
  if (!unset.isEmpty()) {
    kiv::appMessageBox(this, kiv::batch::NotSetText(unset, "报警模式"));
    return;
  }
  if (!QMR8642K_SetADAlarmMode_Addr(Handle(), m_nAddress, regs::kAlarmMode, modes.data(), 0, kSetLast)) {
    kiv::appMessageBox(this, QStringLiteral("设置报警模式失败"));
    // Goes through ShowAlarmMode so that the limit edits are switched back together with the
    // combo.
    for (int ch = 0; ch < kChannels; ++ch) ShowAlarmMode(ch);
    return;
  }
  m_Set.alarmModes = kiv::ReadOf(modes);
  emit settingsChanged(CQMR3142_AI::kAlarmModes, 0);
}

// Every code of the row is checked before anything is written: a limit past its channel's scale
// would wrap into the register. A channel without an alarm mode (its edit off and empty) keeps the
// module's code; an empty edit of a channel with one is code 0 ("未定义").
std::optional<kiv::later_series::mixed::Codes> CQMR3142_AI_Set::TypedLimits(const std::array<int, 4>& ids,
                                                                          const kiv::ReadValue<qmr3142_ai_set::Codes>& stored,
                                                                          const char* limitName) {
  using namespace qmr3142_ai_set;
  Codes codes = stored.ValueOr(Codes{});
  QStringList unset;  // kept codes never read: the block is not written
  for (int ch = 0; ch < kChannels; ++ch) {
    // isEnabledTo(this) looks at the edit's own state and ignores whether the dialog itself is
    // disabled, so a blocked window does not make typed limits look switched off.
    if (!kiv::item(this, ids[size_t(ch)])->isEnabledTo(this)) {
      if (!stored) unset << QStringLiteral("AI%1").arg(ch);
      continue;
    }
    const LimitScale scale = ScaleOf(ch).ValueOr(LimitScale{});  // an empty scale takes only "未定义"
    const std::optional<int32_t> code = LimitCode(scale, kiv::itemText(this, ids[size_t(ch)]));
    if (!code) {
      // The first bad text ends the check, with a message naming the channel, the limit and the
      // span allowed by its scale. Nothing has been sent at that point.
      kiv::messageBox(this,
                      QStringLiteral("通道%1%2：").arg(ch).arg(QString::fromUtf8(limitName)) +
                          kiv::StoredRangeText(scale.min, scale.max),
                      QString(), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
      return std::nullopt;
    }
    codes[size_t(ch)] = *code;
  }
  if (!unset.isEmpty()) {
    kiv::appMessageBox(this, kiv::batch::NotSetText(unset, limitName));
    return std::nullopt;
  }
  return codes;
}

// One block of limits: the module's four limits reset to 0 ("未定义") first, then the codes; a
// refused reset writes nothing more.
std::optional<qmr3142_ai_set::Codes> CQMR3142_AI_Set::WriteLimits(int reg, const qmr3142_ai_set::Codes& codes,
                                                                  const char* resetFailure, const char* failure) {
  using namespace qmr3142_ai_set;
  // The result is what the module now holds in this block, or nothing if the reset was refused and
  // the old codes stand. The same library call serves both blocks; reg alone tells lower from
  // upper.
  const Codes zeros{};
  if (!QMR8642K_SetADLowLimitVal_Addr(Handle(), m_nAddress, reg, zeros.data(), 0, kSetLast)) {
    Log(QString::fromUtf8(resetFailure));
    kiv::appMessageBox(this, QString::fromUtf8(resetFailure));
    return std::nullopt;
  }
  if (QMR8642K_SetADLowLimitVal_Addr(Handle(), m_nAddress, reg, codes.data(), 0, kSetLast)) return codes;
  Log(QString::fromUtf8(failure));
  kiv::appMessageBox(this, QString::fromUtf8(failure));
  // The reset went through but the codes did not, so the block now holds zeros, and reporting them
  // keeps m_Set in line with the module.
  return zeros;
}

void CQMR3142_AI_Set::OnBnClickedSetLowLimits() {
  using namespace qmr3142_ai_set;
  if (const std::optional<Codes> lower = TypedLimits(kLower, m_Set.lower, "下限报警值"))
    StoreLimits(WriteLimits(regs::kLowerLimit, *lower, "重置下限报警值失败", "设置下限报警值失败"), false);
}

void CQMR3142_AI_Set::OnBnClickedSetLimits() {
  using namespace qmr3142_ai_set;
  // Both rows are checked before the first write, so a bad upper limit cannot leave the lower
  // block already changed.
  const std::optional<Codes> lower = TypedLimits(kLower, m_Set.lower, "下限报警值");
  if (!lower) return;
  const std::optional<Codes> upper = TypedLimits(kUpper, m_Set.upper, "上限报警值");
  if (!upper) return;
  StoreLimits(WriteLimits(regs::kLowerLimit, *lower, "重置下限报警值失败", "设置下限报警值失败"), false);
  StoreLimits(WriteLimits(regs::kUpperLimit, *upper, "重置上限报警值失败", "设置上限报警值失败"), true);
}

// What the module holds after a limit write is its own from now on; every limit edit shows it.
void CQMR3142_AI_Set::StoreLimits(const std::optional<qmr3142_ai_set::Codes>& held, bool upper) {
  using namespace qmr3142_ai_set;
  // Without a result the known codes stay, and the loop below puts their texts back over what was
  // typed. After a success the edits show the text made from the code, which can differ from the
  // typed one.
  if (held) (upper ? m_Set.upper : m_Set.lower) = kiv::ReadOf(*held);
  for (int ch = 0; ch < kChannels; ++ch)
    if (kiv::item(this, (upper ? kUpper : kLower)[size_t(ch)])->isEnabledTo(this)) ShowLimit(ch, upper);
}

void CQMR3142_AI_Set::OnBnClickedClearAllAlarms() {
  using namespace qmr3142_ai_set;
  const Codes zeros{};
  if (!QMR8642K_SetAlarmSts_Addr(Handle(), m_nAddress, regs::kAlarmState, zeros.data(), 0, kSetLast)) {
    kiv::appMessageBox(this, QStringLiteral("清AI报警状态失败"));
    return;
  }
  emit settingsChanged(CQMR3142_AI::kAlarmsCleared, 0);
}

void CQMR3142_AI_Set::OnBnClickedClearAlarm(int ch) {
  using namespace qmr3142_ai_set;
  const Codes zeros{};
  // The same zeros serve any channel: the range ch to ch limits the call to one input, and the
  // value is 0 whichever element is used.
  if (!QMR8642K_SetAlarmSts_Addr(Handle(), m_nAddress, regs::kAlarmState, zeros.data(), ch, ch)) {
    kiv::appMessageBox(this, QStringLiteral("清AI报警状态失败"));
    return;
  }
  // Channels are sent shifted by one because 0 stands for all of them: clearing channel 2 sends 3.
  emit settingsChanged(CQMR3142_AI::kAlarmsCleared, ch + 1);
}

// ---- program-only settings ----

void CQMR3142_AI_Set::OnBnClickedAllChannels() {
  using namespace qmr3142_ai_set;
  if (auto* all = kiv::itemAs<QCheckBox>(this, kAllChannels)) all->setTristate(false);  // a click sets on or off
  int state = kiv::isChecked(this, kAllChannels);
  // The click may have landed on the in-between state before tristate was switched off; it is
  // taken as on, so the four boxes get a definite value.
  if (state == kiv::BST_INDETERMINATE) {
    state = kiv::BST_CHECKED;
    kiv::setCheck(this, kAllChannels, state);
  }
  // Only the boxes change here; the module learns of it when WriteEnables runs.
  for (int id : kEnable) kiv::setCheck(this, id, state);
}

void CQMR3142_AI_Set::OnBnClickedSetDisplay() {
  using namespace qmr3142_ai_set;
  // The first pass checks and collects, the second stores. A bad entry in channel 3 therefore
  // leaves channels 0 to 2 and their formats as they were.
  std::array<float, kChannels> typedUpper{}, typedLower{};
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    if (kiv::comboSelection(kiv::comboItem(this, kFormat[i])) != kCustom) continue;
    // The custom scale decides the alarm limits' codes: a text that is no number is refused.
    const std::optional<float> upper = kiv::analog::CheckStoredFloat(this, kiv::itemText(this, kCustomUpper[i]));
    if (!upper) return;
    const std::optional<float> lower = kiv::analog::CheckStoredFloat(this, kiv::itemText(this, kCustomLower[i]));
    if (!lower) return;
    typedUpper[i] = *upper;
    typedLower[i] = *lower;
    // Equal ends are refused as well, since a scale needs a span: 5 and 5 fails, -5 and 5 passes.
    if (*lower >= *upper) {
      kiv::appMessageBox(this, QStringLiteral("通道%1参数，自定义的量程上下限不合规范，请修改后重新配置。\r\n上限应大于下限").arg(ch));
      return;
    }
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    // A combo without a selection gives -1, which would not be a valid format, so it is stored as
    // 0.
    m_Set.format[i] = std::max(0, kiv::comboSelection(kiv::comboItem(this, kFormat[i])));
    kiv::setItemText(this, kCustomShown[i], QString());
    if (m_Set.format[i] == kCustom) {
      m_Set.unit[i] = kiv::itemText(this, kUnit[i]);
      m_Set.customMin[i] = typedLower[i];
      m_Set.customMax[i] = typedUpper[i];
      kiv::setItemText(this, kCustomShown[i], CustomShownText(m_Set.customMin[i], m_Set.customMax[i], m_Set.unit[i]));
    } else {
      TakeRangeLimits(ch);
    }
  }
  // Sent once after the loop, so listeners find the four channels' units and scales already
  // consistent.
  emit formatChanged();
}

void CQMR3142_AI_Set::OnBnClickedClearDisplay() {
  using namespace qmr3142_ai_set;
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    for (int id : {kUnit[i], kCustomUpper[i], kCustomLower[i]}) {
      kiv::setItemText(this, id, QString());
      kiv::enableItem(this, id, false);
    }
    kiv::setItemText(this, kCustomShown[i], QString());
    kiv::setComboSelection(kiv::comboItem(this, kFormat[i]), kEngineering);
    // Must be set before TakeRangeLimits, which looks at the stored format to choose between raw
    // codes and the range's own unit and scale.
    m_Set.format[i] = kEngineering;
    TakeRangeLimits(ch);
  }
  emit formatChanged();
}

void CQMR3142_AI_Set::CopyFromFirst(const std::array<int, 4>& ids) {
  // The first channel's text is copied as it stands, even if empty or no number; the checks come
  // when the row is applied.
  const QString text = kiv::itemText(this, ids[0]);
  for (size_t i = 1; i < ids.size(); ++i) kiv::setItemText(this, ids[i], text);
}

void CQMR3142_AI_Set::CopyComboFromFirst(const std::array<int, 4>& ids) {
  // An index can be passed on because OnInitDialog fills the combos of a row with the same entries
  // in the same order.
  const int sel = kiv::comboSelection(kiv::comboItem(this, ids[0]));
  for (size_t i = 1; i < ids.size(); ++i) kiv::setComboSelection(kiv::comboItem(this, ids[i]), sel);
}

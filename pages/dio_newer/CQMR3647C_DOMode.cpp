/*
 * Shows one output's mode, delays, pulse settings and state, and turns edits and button presses
 * into requests to the page. The rows come from a table that gives each a group, and the current
 * mode selects the groups to show. Values flow back through m_Values, filled by the page or by a
 * mode notice, and are drawn in full, one field at a time after a request, or as a live update of
 * icon and counts. The state itself is read through a reference into the tab's store. Live updates
 * leave a number being typed alone, but full and single-field ones overwrite it.
 */
#include "pages/dio_newer/CQMR3647C_DOMode.h"

#include "core/StatePictures.h"
#include "dialogs/digital/CDOChannelPage.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadValue.h"
#include "pages/dio_newer/NewerDOModels.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

namespace {
namespace qmr3647c_do_mode {

using namespace kiv::dio_newer;
namespace mids = kiv::dio_newer::domodeids;
using kiv::form::Kind;

// Each group's value is its bit position in kShownByMode, and kGroups is their count. Mode 1 shows
// bits 0 and 1 (mask 3), mode 2 bits 0 and 2 (mask 5), and mode 3 bits 0 and 3 (mask 9). A new
// group belongs before kGroups and needs its bit set in the modes that show it.
enum Group { kSettings, kLowToHigh, kHighToLow, kPulse, kGroups };
constexpr int kEditWidth = 50;

// clang-format off
const ModeRow kRows[] = {
    {kAlwaysShown, {{{Kind::Label, 0, "输出方式"}, {Kind::Combo, mids::kMode, "", 80}}}},
    {kAlwaysShown, {{{Kind::Label, 0, "DO状态"}, {Kind::Picture, mids::kStateIcon, ""}}}},
    {kSeparatorLine, {}},
    {kSettings,  {{{Kind::Label, mids::kSettings, "参数配置:"}}}},
    {kLowToHigh, {{{Kind::Label, mids::kLHCaption, "延迟时间"}, {Kind::Edit, mids::kLHDelay, "", kEditWidth}, {Kind::Label, mids::kLHUnit, "ms"}, {Kind::Button, mids::kSetLH, "设置"}}}},
    {kHighToLow, {{{Kind::Label, mids::kHLCaption, "延迟时间"}, {Kind::Edit, mids::kHLDelay, "", kEditWidth}, {Kind::Label, mids::kHLUnit, "ms"}, {Kind::Button, mids::kSetHL, "设置"}}}},
    {kPulse,     {{{Kind::Label, mids::kLowCaption, "低电平宽度"}, {Kind::Edit, mids::kLowWidth, "", kEditWidth}, {Kind::Label, mids::kLowUnit, "ms"}, {Kind::Button, mids::kSetLow, "设置"}}}},
    {kPulse,     {{{Kind::Label, mids::kHighCaption, "高电平宽度"}, {Kind::Edit, mids::kHighWidth, "", kEditWidth}, {Kind::Label, mids::kHighUnit, "ms"}, {Kind::Button, mids::kSetHigh, "设置"}}}},
    {kPulse,     {{{Kind::Label, mids::kFreqCaption, "输出频率"}, {Kind::Value, mids::kFrequency, "", kEditWidth}, {Kind::Label, mids::kFreqUnit, "Hz"}}}},
    {kPulse,     {{{Kind::Label, mids::kDutyCaption, "占空比"}, {Kind::Value, mids::kDuty, "", kEditWidth}, {Kind::Label, mids::kDutyUnit, "%"}}}},
    {kPulse,     {{{Kind::Label, mids::kPulseCaption, "脉冲输出:"}}}},
    {kPulse,     {{{Kind::Label, mids::kCountCaption, "脉冲个数"}, {Kind::Edit, mids::kPulseCount, "", kEditWidth}, {Kind::Button, mids::kStart, "开始"}, {Kind::Button, mids::kStop, "停止"}, {Kind::Label, mids::kCountNote, "(0:连续输出;>0:有限输出)"}}}},
    {kPulse,     {{{Kind::Label, mids::kAppendCaption, "追加个数"}, {Kind::Edit, mids::kAppendCount, "", kEditWidth}, {Kind::Button, mids::kAppend, "追加"}, {Kind::Button, mids::kStopAppend, "停止"}, {Kind::Label, mids::kAppendNote, "(0:无追加/停止)"}}}},
    {kSeparatorLine, {}},
    {kAlwaysShown, {{{Kind::Button, mids::kApplyToAll, "应用所有配置到所有通道"}}}},
};
// clang-format on

// Groups shown by output mode 0..3; other modes show none.
constexpr uint32_t kShownByMode[kDOModes] = {0u, 1u << kSettings | 1u << kLowToHigh, 1u << kSettings | 1u << kHighToLow,
                                             1u << kSettings | 1u << kPulse};

// Requests whose value is the decimal of an edit.
struct EditRequest {
  int button;
  int edit;
  unsigned msg;
};
// One click handler serves all these pairs. The two stop buttons have no edit to read and are
// wired separately with the value 0.
constexpr EditRequest kEditRequests[] = {
    {mids::kSetLH, mids::kLHDelay, WM_DO_SET_DELAY_LOW_TO_HIGH}, {mids::kSetHL, mids::kHLDelay, WM_DO_SET_DELAY_HIGH_TO_LOW},
    {mids::kSetLow, mids::kLowWidth, WM_DO_SET_LOW_WIDTH},       {mids::kSetHigh, mids::kHighWidth, WM_DO_SET_HIGH_WIDTH},
    {mids::kStart, mids::kPulseCount, WM_DO_SET_PULSE_COUNT},    {mids::kAppend, mids::kAppendCount, WM_DO_SET_APPEND_COUNT},
};

// Formats as unsigned, so a value above 2147483647 does not appear negative.
QString Unsigned(uint32_t v) { return QString::asprintf("%u", v); }
// A width edit's number (typed or read); an empty edit is not read.
kiv::ReadValue<float> Width(QWidget* dialog, int id) {
  // Text of blanks alone counts as empty too, so it gives no number rather than a zero width. The
  // result feeds only the frequency and duty display; requests read their edits through Decimal.
  const QString text = kiv::itemText(dialog, id);
  if (text.trimmed().isEmpty()) return {};
  return kiv::ReadOf(float(kiv::crt::strtol(text, 10)));
}

}  // namespace qmr3647c_do_mode
}  // namespace

CQMR3647C_DOMode::CQMR3647C_DOMode(kiv::MessageTarget* page, const kiv::pages::PageRow& row, int nComPort, int nAddress,
                                   int nChannel, const kiv::ReadValue<int32_t>& state)
    : CTabModeDialog(page, row, nComPort, nAddress, nChannel), m_State(state) {}

void CQMR3647C_DOMode::CreateControls(unsigned) {
  using namespace qmr3647c_do_mode;
  // Fills m_Groups, which ShowModeGroups later uses to show or hide rows, so this must come before
  // the first ShowModeControls.
  setLayout(BuildModeRows(this, kRows, kGroups, m_Groups));
  QComboBox* mode = kiv::comboItem(this, mids::kMode);
  // The position in the list is the mode number: it is sent as it stands with WM_DO_SET_MODE and
  // indexes kShownByMode. Reordering the texts would change what is requested.
  for (const char* text : {"立即输出", "低到高延时输出", "高到低延时输出", "脉冲输出"})
    kiv::addComboItem(mode, QString::fromUtf8(text));
  kiv::ShowRead(mode, kiv::ReadValue<int>());  // none until read
  m_pIcon = kiv::itemAs<kiv::StatePicture>(this, mids::kStateIcon);
  kiv::StatePictures& pictures = Pictures();
  m_pIcon->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDOUnknown);

  // The activated signal comes only from a user's choice, so showing a stored mode in the combo
  // does not send it back as a new request.
  connect(mode, &QComboBox::activated, this,
          [this, mode] { Request(WM_DO_SET_MODE, uint32_t(kiv::comboSelection(mode))); });
  for (const EditRequest& r : kEditRequests)
    kiv::onClicked(this, r.button, [this, r] {
      // When Decimal yields no value, no request goes out.
      if (const std::optional<uint32_t> v = Decimal(r.edit)) Request(r.msg, *v);
    });
  kiv::onClicked(this, mids::kStop, [this] { Request(WM_DO_STOP_PULSE, 0); });
  kiv::onClicked(this, mids::kStopAppend, [this] { Request(WM_DO_CLEAR_APPEND_COUNT, 0); });
  kiv::onClicked(this, mids::kApplyToAll, [this] { OnBnClickedApplyToAll(); });
  // textChanged fires for text set by the program as well as for typing, so showing stored widths
  // also updates frequency and duty without a further call.
  for (int id : {mids::kLowWidth, mids::kHighWidth})
    connect(kiv::itemAs<QLineEdit>(this, id), &QLineEdit::textChanged, this, [this] { ShowFrequencyAndDuty(); });
}

bool CQMR3647C_DOMode::OnInitDialog() {
  ShowIcon();
  ShowModeControls(kiv::ReadValue<int32_t>());
  return true;
}

void CQMR3647C_DOMode::ShowIcon() {
  using namespace qmr3647c_do_mode;
  kiv::ShowRead(m_pIcon, kiv::digital::OutputState(m_State));
}

void CQMR3647C_DOMode::OnTabRefresh() {
  using namespace qmr3647c_do_mode;
  kiv::ShowRead(this, mids::kMode, m_Values.mode);
  ShowIcon();
  kiv::ShowRead(this, mids::kLHDelay, m_Values.delayLowToHigh.Map(Unsigned));
  kiv::ShowRead(this, mids::kHLDelay, m_Values.delayHighToLow.Map(Unsigned));
  kiv::ShowRead(this, mids::kLowWidth, m_Values.lowWidth.Map(Unsigned));
  kiv::ShowRead(this, mids::kHighWidth, m_Values.highWidth.Map(Unsigned));
  // With live false the count is written even if it equals the last one shown, so a full refresh
  // replaces whatever was typed.
  ShowCount(mids::kPulseCount, m_Values.pulseCount, m_ShownPulses, false);
  ShowCount(mids::kAppendCount, m_Values.appendCount, m_ShownAppends, false);
  ShowModeControls(m_Values.mode);
}

void CQMR3647C_DOMode::ShowStored(unsigned msg) {
  using namespace qmr3647c_do_mode;
  using K = SDOModeValues;
  // Maps each plain numeric request to its edit and its member in m_Values. Mode and the two
  // counts need more than one field redrawn or remembered and are handled in the switch; a message
  // found in neither changes nothing.
  const struct {
    unsigned msg;
    int id;
    kiv::ReadValue<uint32_t> SDOModeValues::*value;
  } fields[] = {{WM_DO_SET_DELAY_LOW_TO_HIGH, mids::kLHDelay, &K::delayLowToHigh},
                {WM_DO_SET_DELAY_HIGH_TO_LOW, mids::kHLDelay, &K::delayHighToLow},
                {WM_DO_SET_LOW_WIDTH, mids::kLowWidth, &K::lowWidth},
                {WM_DO_SET_HIGH_WIDTH, mids::kHighWidth, &K::highWidth}};
  switch (msg) {
    case WM_DO_SET_MODE:
      kiv::ShowRead(this, mids::kMode, m_Values.mode);
      // The combo alone is not enough: after a refused change the rows must match the stored mode
      // again.
      ShowModeControls(m_Values.mode);
      return;
    case WM_DO_SET_PULSE_COUNT: ShowCount(mids::kPulseCount, m_Values.pulseCount, m_ShownPulses, false); return;
    case WM_DO_SET_APPEND_COUNT: ShowCount(mids::kAppendCount, m_Values.appendCount, m_ShownAppends, false); return;
    default: break;
  }
  for (const auto& f : fields)
    if (f.msg == msg) kiv::ShowRead(this, f.id, (m_Values.*f.value).Map(Unsigned));
}

// A count equal to the last shown is not written again, so a number being typed stays until the
// module's count moves.
void CQMR3647C_DOMode::OnLiveRefresh(bool) {
  using namespace qmr3647c_do_mode;
  // The refresh comes every second: a bad mode is reported once (a mode not read yet is none);
  // the icon is still shown.
  if (m_Values.mode) ReportBadMode(m_Values.mode.Value(), kDOModes, QStringLiteral("DO工作模式参数错误"));
  ShowIcon();
  // An unread mode becomes -1, which matches no mode, so the count edits are left untouched then,
  // as in the modes without pulses.
  if (m_Values.mode.ValueOr(-1) != kPulseMode) return;
  // A count whose poll failed is shown not read (once, so that typing after it stays).
  ShowCount(mids::kPulseCount, m_Values.pulseCount, m_ShownPulses, true);
  ShowCount(mids::kAppendCount, m_Values.appendCount, m_ShownAppends, true);
}

// For example, the store holds 5 and the edit last got "5". The user types 12; a live refresh with
// 5 finds no change and leaves 12 in place. When the store moves to 4, the edit becomes "4" and
// the typed number is gone.
void CQMR3647C_DOMode::ShowCount(int id, const kiv::ReadValue<uint32_t>& count, kiv::ReadText& shown, bool live) {
  using namespace qmr3647c_do_mode;
  const kiv::ReadText text = count.Map(Unsigned);
  if (live && text == shown) return;
  kiv::ShowRead(this, id, text);
  // Remembers what the store last supplied, not what the edit contains. Comparing with the edit's
  // text instead would wipe out typing at the next refresh.
  shown = text;
}

void CQMR3647C_DOMode::OnParamRefresh(int code, int32_t value) {
  using namespace qmr3647c_do_mode;
  // Other parameter codes are ignored. For the mode, the value is stored first, so that later
  // refreshes draw the same one.
  if (code != refresh::kDOMode) return;
  m_Values.mode = kiv::ReadOf(value);
  kiv::ShowRead(this, mids::kMode, m_Values.mode);
  ShowModeControls(m_Values.mode);
}

void CQMR3647C_DOMode::ShowModeControls(const kiv::ReadValue<int32_t>& mode) {
  using namespace qmr3647c_do_mode;
  // Not read yet: the form as it comes, with its heading; a mode of no row: nothing.
  const uint32_t unread = 1u << kSettings;
  // The range is checked before the table is indexed, because the module may report a mode outside
  // 0 to 3.
  ShowModeGroups(m_Groups, mode.Map([](int32_t m) { return m >= 0 && m < kDOModes ? kShownByMode[m] : 0u; }).ValueOr(unread));
}

void CQMR3647C_DOMode::ShowFrequencyAndDuty() {
  using namespace qmr3647c_do_mode;
  // A width not read (nor typed) leaves both not read, as a zero period does.
  const kiv::ReadValue<float> low = Width(this, mids::kLowWidth), high = Width(this, mids::kHighWidth);
  const auto text = [](float value) { return kiv::ReadText::Of(QString::asprintf("%.3f", double(value))); };
  // Widths are in milliseconds, hence 1000 over their sum for Hz. Low 20 and high 30 give 1000 /
  // 50, shown as 20.000.
  kiv::ShowRead(this, mids::kFrequency,
                kiv::Combine([&](float l, float h) { return l + h == 0.0f ? kiv::ReadText() : text(1000.0f / (l + h)); }, low, high));
  // Duty is the high share of the period: low 20 and high 30 give 100 * 30 / 50, shown as 60.000.
  kiv::ShowRead(this, mids::kDuty,
                kiv::Combine([&](float l, float h) { return l + h == 0.0f ? kiv::ReadText() : text(100.0f * h / (l + h)); }, low, high));
}

void CQMR3647C_DOMode::OnBnClickedApplyToAll() {
  using namespace qmr3647c_do_mode;
  SDOApplyRecord record;
  // Takes the mode selected in the combo and, below, the numbers in the edits, not m_Values, so
  // typed values not yet set on this channel are sent too.
  record.mode = kiv::comboSelection(kiv::comboItem(this, mids::kMode));
  if (record.mode < 0 || record.mode >= kDOModes) {
    kiv::appMessageBox(this, QStringLiteral("模式不支持"));
    return;
  }
  // A refused value sends nothing.
  const auto take = [this](int id, uint32_t& into) {
    const std::optional<uint32_t> v = Decimal(id);
    // The record's field is written only when the edit gives a number; otherwise it keeps its
    // initial value and the caller gives up.
    if (v) into = *v;
    return v.has_value();
  };
  // Only edits belonging to the chosen mode are read, so a bad number in a hidden row cannot block
  // the request. Mode 0 needs none, and the pulse counts are not put in the record.
  if (record.mode == 1 && !take(mids::kLHDelay, record.delayLowToHigh)) return;
  if (record.mode == 2 && !take(mids::kHLDelay, record.delayHighToLow)) return;
  // Both widths are required; if the low one is refused, the high one is not read.
  if (record.mode == kPulseMode && !(take(mids::kLowWidth, record.lowWidth) && take(mids::kHighWidth, record.highWidth)))
    return;
  // The record lives on this stack for the duration of the send.
  kiv::sendMessage(m_pPageWindow, WM_DO_APPLY_MODE, WPARAM(m_nChannel), reinterpret_cast<LPARAM>(&record));
}

/*
 * Builds and runs the form for one input: a mode box and groups of rows whose visibility follows
 * the mode. User actions go out as requests to the page and change no stored value here; the page
 * puts what the module accepted or returned into m_Values, and the Show methods draw from that
 * store. OnTabRefresh redraws everything after a read-back, OnLiveRefresh redraws just the live
 * value of the current mode after a poll, and OnParamRefresh stores a single value and draws it.
 * Values not yet read stay distinct from zero all the way to the control.
 */
#include "pages/dio_newer/CQMR3647C_DIMode.h"

#include "core/StatePictures.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadValue.h"
#include "pages/dio_newer/NewerDIModels.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

#include <optional>

namespace {
namespace qmr3647c_di_mode {

using namespace kiv::dio_newer;
namespace mids = kiv::dio_newer::diids;
using kiv::form::Kind;

// Each enumerator is a bit position in the masks of kShownByMode, and kGroups, being last, is
// their count. A new group goes before kGroups, and the total must stay within the 32 bits of the
// mask.
enum Group { kSettings, kReverse, kFilter, kLow, kHigh, kState, kLatch, kFrequency, kCount, kOverflow, kInit, kGroups };
constexpr int kEditWidth = 50;

// clang-format off
const ModeRow kRows[] = {
    {kAlwaysShown, {{{Kind::Label, mids::kModeCaption, "DI模式"}, {Kind::Combo, mids::kMode, "", 70}}}},
    {kSeparatorLine, {}},
    {kSettings,  {{{Kind::Label, mids::kSettings, "参数配置："}}}},
    {kReverse,   {{{Kind::Check, mids::kReverse, "反向信号"}}}},
    {kFilter,    {{{Kind::Check, mids::kFilter, "滤波使能"}}}},
    {kLow,       {{{Kind::Label, mids::kLowCaption, "低信号最小宽度"}, {Kind::Edit, mids::kLowWidth, "", kEditWidth}, {Kind::Label, mids::kLowUnit, "ms"}, {Kind::Button, mids::kSetLow, "设置"}}}},
    {kHigh,      {{{Kind::Label, mids::kHighCaption, "高信号最小宽度"}, {Kind::Edit, mids::kHighWidth, "", kEditWidth}, {Kind::Label, mids::kHighUnit, "ms"}, {Kind::Button, mids::kSetHigh, "设置"}}}},
    {kState,     {{{Kind::Label, mids::kStateCaption, "DI状态"}, {Kind::Picture, mids::kStateLamp, ""}}}},
    {kLatch,     {{{Kind::Label, mids::kLatchCaption, "锁存状态"}, {Kind::Picture, mids::kLatchLamp, ""}, {Kind::Button, mids::kClearLatch, "清除锁存"}}}},
    {kFrequency, {{{Kind::Label, mids::kFrequencyCaption, "频率值"}, {Kind::Value, mids::kFrequency, "", kEditWidth}, {Kind::Label, mids::kFrequencyUnit, "Hz"}}}},
    {kCount,     {{{Kind::Label, mids::kCountCaption, "计数值"}, {Kind::Value, mids::kCount, "", kEditWidth}, {Kind::Button, mids::kCountRun, "开始"}, {Kind::Button, mids::kClearCount, "清除"}}}},
    {kOverflow,  {{{Kind::Button, mids::kClearOverflow, "清除溢出标志"}, {Kind::Value, mids::kOverflow, "", kEditWidth}}}},
    {kInit,      {{{Kind::Label, mids::kInitCaption, "计数初值"}, {Kind::Edit, mids::kCountInit, "", kEditWidth}, {Kind::Button, mids::kSetInit, "设置"}}}},
    {kSeparatorLine, {}},
    {kAlwaysShown, {{{Kind::Button, mids::kApplyToAll, "应用所有配置到所有通道"}}}},
};
// clang-format on

constexpr uint32_t Bits(std::initializer_list<Group> groups) {
  // One bit per group: kSettings, kReverse and kLatch are positions 0, 1 and 6, so their mask is 1
  // + 2 + 64 = 67.
  uint32_t mask = 0;
  for (Group g : groups) mask |= 1u << g;
  return mask;
}
// Groups shown by input mode 0..4; other modes show none.
constexpr uint32_t kShownByMode[kDIModes] = {
    Bits({kSettings, kReverse, kFilter, kLow, kHigh, kState}),
    Bits({kSettings, kReverse, kFilter, kLow, kHigh, kCount, kOverflow, kInit}),
    Bits({kSettings, kReverse, kLatch}),
    Bits({kSettings, kReverse, kLatch}),
    Bits({kFrequency}),
};

// Counts and widths use the full unsigned range: a stored 4294967295 prints as such and not as -1.
QString Unsigned(uint32_t v) { return QString::asprintf("%u", v); }
kiv::ReadText Signed(const kiv::ReadValue<int32_t>& v) { return v.Map([](int32_t x) { return QString::number(x); }); }
// A lamp's level: a value other than 0 and 1 has no picture (the unknown one).
kiv::ReadValue<bool> Level(const kiv::ReadValue<int32_t>& v) {
  return v.Map([](int32_t x) { return x == 0 || x == 1 ? kiv::ReadOf(x == 1) : kiv::ReadValue<bool>(); });
}
// A box is ticked by 1.
kiv::ReadValue<bool> Ticked(const kiv::ReadValue<int32_t>& v) {
  // Unlike Level, a value such as 2 counts as read and leaves the box unticked; an unread value
  // stays unread through Map.
  return v.Map([](int32_t x) { return x == 1; });
}

}  // namespace qmr3647c_di_mode
}  // namespace

CQMR3647C_DIMode::CQMR3647C_DIMode(kiv::MessageTarget* page, const kiv::pages::PageRow& row, int nComPort, int nAddress,
                                   int nChannel, const kiv::ReadValue<int32_t>& state)
    : CTabModeDialog(page, row, nComPort, nAddress, nChannel), m_State(state) {}

// ShowStored, ShowModeControls and OnParamRefresh return at once when this is set, and
// ShowCounting leaves its button alone, so a late call does not touch controls during teardown.
CQMR3647C_DIMode::~CQMR3647C_DIMode() { m_bClosing = true; }

void CQMR3647C_DIMode::CreateControls(unsigned) {
  using namespace qmr3647c_di_mode;
  // The rows must be built before anything below, since every lookup by id finds a control made
  // here. m_Groups receives the rows by group for ShowModeControls to switch.
  setLayout(BuildModeRows(this, kRows, kGroups, m_Groups));
  m_pStateLamp = kiv::itemAs<kiv::StatePicture>(this, mids::kStateLamp);
  m_pLatchLamp = kiv::itemAs<kiv::StatePicture>(this, mids::kLatchLamp);
  kiv::StatePictures& pictures = Pictures();
  m_pStateLamp->setPictures(pictures.m_hbmDIOn, pictures.m_hbmDIOff, pictures.m_hbmDIUnknown);
  m_pLatchLamp->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDOUnknown);

  // activated comes from a choice by the user and not from a selection set in code, so drawing the
  // stored mode does not send a new request.
  connect(kiv::comboItem(this, mids::kMode), &QComboBox::activated, this, [this] { OnCbnSelchangeMode(); });
  // The page stores what the module took and the box then shows the stored value.
  kiv::onClicked(this, mids::kReverse, [this] {
    Request(WM_DI_SET_REVERSE, kiv::isChecked(this, mids::kReverse) == kiv::BST_CHECKED ? 1u : 0u);
  });
  kiv::onClicked(this, mids::kFilter, [this] {
    Request(WM_DI_SET_FILTER, kiv::isChecked(this, mids::kFilter) == kiv::BST_CHECKED ? 1u : 0u);
  });
  // The page stores a value the module took (CQMR3647C::OnDIRequest).
  struct Edit {
    int button, id;
    unsigned msg;
  };
  const Edit edits[] = {
      {mids::kSetLow, mids::kLowWidth, WM_DI_SET_LOW_WIDTH},
      {mids::kSetHigh, mids::kHighWidth, WM_DI_SET_HIGH_WIDTH},
      {mids::kSetInit, mids::kCountInit, WM_DI_SET_COUNT_INIT},
  };
  for (const Edit& e : edits) {
    // The entry is captured by value because the edits array is gone by the time a button is
    // clicked.
    kiv::onClicked(this, e.button, [this, e] {
      const std::optional<uint32_t> v = Decimal(e.id);
      // Text that Decimal does not accept ends the click here, with no request sent.
      if (!v) return;
      Request(e.msg, *v);
    });
  }
  kiv::onClicked(this, mids::kCountRun, [this] { OnBnClickedCountRun(); });
  kiv::onClicked(this, mids::kClearCount, [this] { Request(WM_DI_CLEAR_COUNT, 0); });
  kiv::onClicked(this, mids::kClearOverflow, [this] { Request(WM_DI_CLEAR_OVERFLOW, 0); });
  kiv::onClicked(this, mids::kClearLatch, [this] { Request(WM_DI_CLEAR_LATCH, 0); });
  kiv::onClicked(this, mids::kApplyToAll, [this] { OnBnClickedApplyToAll(); });
}

bool CQMR3647C_DIMode::OnInitDialog() {
  using namespace qmr3647c_di_mode;
  QComboBox* mode = kiv::comboItem(this, mids::kMode);
  mode->clear();
  // The texts are added in mode order, so a row's index is the mode number that is sent to the
  // page and shown from the store.
  for (const char* text : kDIModeTexts) kiv::addComboItem(mode, QString::fromUtf8(text));
  // No mode until the module's is read: no selection, none of the modes' rows.
  kiv::ShowRead(mode, kiv::ReadValue<int>());
  // The input state is drawn from the tab's store and may already be known; the latch has no
  // reading yet and starts as unknown.
  ShowLamp(m_pStateLamp, m_State);
  kiv::ShowRead(m_pLatchLamp, kiv::ReadValue<bool>());
  ShowModeControls(kiv::ReadValue<int32_t>());
  return true;
}

// A value not read, or other than 0 and 1, shows the unknown picture.
void CQMR3647C_DIMode::ShowLamp(kiv::StatePicture* lamp, const kiv::ReadValue<int32_t>& value) {
  using namespace qmr3647c_di_mode;
  kiv::ShowRead(lamp, Level(value));
}

// Redraws the control belonging to one request from m_Values, whatever the user has typed or
// ticked, so a setting that was not stored falls back to the last known one. The message code
// merely selects the value; nothing is sent.
void CQMR3647C_DIMode::ShowStored(unsigned msg) {
  using namespace qmr3647c_di_mode;
  if (m_bClosing) return;
  const SDIModeValues& v = m_Values;
  switch (msg) {
    case WM_DI_SET_MODE:
      kiv::ShowRead(this, mids::kMode, v.mode);
      // Which rows are visible depends on the mode, so both are drawn together.
      ShowModeControls(v.mode);
      break;
    case WM_DI_SET_REVERSE: kiv::ShowRead(this, mids::kReverse, Ticked(v.reverse)); break;
    case WM_DI_SET_FILTER: kiv::ShowRead(this, mids::kFilter, Ticked(v.filter)); break;
    case WM_DI_SET_LOW_WIDTH: kiv::ShowRead(this, mids::kLowWidth, v.lowWidth.Map(Unsigned)); break;
    case WM_DI_SET_HIGH_WIDTH: kiv::ShowRead(this, mids::kHighWidth, v.highWidth.Map(Unsigned)); break;
    case WM_DI_SET_COUNT_INIT: kiv::ShowRead(this, mids::kCountInit, v.countInit.Map(Unsigned)); break;
    case WM_DI_CLEAR_COUNT: ShowCounter(); break;
    default: break;
  }
}

void CQMR3647C_DIMode::ShowCounting(bool counting) {
  using namespace qmr3647c_di_mode;
  // Kept even while closing, because it decides whether the next click on the button asks for
  // start or stop.
  m_bCounting = counting;
  if (!m_bClosing) kiv::setItemText(this, mids::kCountRun, counting ? QStringLiteral("停止") : QStringLiteral("开始"));
}

void CQMR3647C_DIMode::ShowFrequency() {
  using namespace qmr3647c_di_mode;
  // The stored frequency is in tenths of a hertz: 1234 shows as 123.4.
  kiv::ShowRead(this, mids::kFrequency, m_Values.frequency.Map([](uint32_t f) {
    return QString::asprintf("%0.1f", double(f) / 10.0);
  }));
}

void CQMR3647C_DIMode::ShowCounter() {
  using namespace qmr3647c_di_mode;
  kiv::ShowRead(this, mids::kCount, m_Values.count.Map(Unsigned));
  kiv::ShowRead(this, mids::kOverflow, Signed(m_Values.overflow));
}

// Fills the rows of every mode, including those hidden at present, so they already hold their
// values when a mode change reveals them. This also replaces text typed into the width and initial
// count fields, which OnLiveRefresh leaves alone.
void CQMR3647C_DIMode::OnTabRefresh() {
  using namespace qmr3647c_di_mode;
  ShowStored(WM_DI_SET_MODE);
  ShowLamp(m_pStateLamp, m_State);
  for (unsigned msg : {WM_DI_SET_REVERSE, WM_DI_SET_FILTER, WM_DI_SET_LOW_WIDTH, WM_DI_SET_HIGH_WIDTH, WM_DI_SET_COUNT_INIT})
    ShowStored(msg);
  ShowCounter();
  ShowLamp(m_pLatchLamp, m_Values.latch);
  ShowFrequency();
}

void CQMR3647C_DIMode::OnLiveRefresh(bool force) {
  using namespace qmr3647c_di_mode;
  if (!force && !isVisible()) return;
  // The stored mode decides, not the selection in the box, which may be a choice the module has
  // not taken.
  const kiv::ReadValue<int> mode = m_Values.mode;
  // A mode not read yet is no bad mode: nothing to show.
  if (!mode) return;
  // The refresh comes every second: a bad mode is reported once. It has no row: none selected.
  if (ReportBadMode(mode.Value(), kDIModes, QStringLiteral("DI模式值超范围"))) {
    kiv::ShowRead(this, mids::kMode, mode);
    return;
  }
  switch (mode.Value()) {
    case 0:
      ShowLamp(m_pStateLamp, m_State);
      break;
    case 1:
      ShowCounter();
      break;
    case 4:
      ShowFrequency();
      break;
    default:
      // Modes 2 and 3 arrive here, the two whose rows include the latch lamp.
      ShowLamp(m_pLatchLamp, m_Values.latch);
  }
}

void CQMR3647C_DIMode::OnParamRefresh(int code, int32_t value) {
  using namespace qmr3647c_di_mode;
  if (m_bClosing) return;
  switch (code) {
    // A value the page read or the module took: stored as read, then drawn from the store.
    case refresh::kDIMode:
      m_Values.mode = kiv::ReadOf(value);
      ShowStored(WM_DI_SET_MODE);
      break;
    case refresh::kDICount:
    case refresh::kDICountCleared:
      // The parameter travels as a signed 32-bit number; the cast restores counts above
      // 2147483647, so -1 becomes 4294967295.
      m_Values.count = kiv::ReadOf(uint32_t(value));
      ShowCounter();
      break;
    case refresh::kDIOverflow:
      m_Values.overflow = kiv::ReadOf(value);
      ShowCounter();
      break;
    case refresh::kDILatch:
      m_Values.latch = kiv::ReadOf(value);
      ShowLamp(m_pLatchLamp, m_Values.latch);
      break;
    default:
      break;
  }
}

void CQMR3647C_DIMode::ShowModeControls(const kiv::ReadValue<int32_t>& mode) {
  using namespace qmr3647c_di_mode;
  if (m_bClosing) return;
  // Not read yet: the form as it comes, with its heading; a mode of no row: nothing.
  const uint32_t unread = 1u << kSettings;
  // Three outcomes: a known mode gives its mask, a read mode outside the table, such as 7, gives 0
  // and hides all groups, and an unread one leaves just the heading. The range test must come
  // before the table is indexed.
  ShowModeGroups(m_Groups, mode.Map([](int32_t m) { return m >= 0 && m < kDIModes ? kShownByMode[m] : 0u; }).ValueOr(unread));
}

void CQMR3647C_DIMode::OnCbnSelchangeMode() {
  using namespace qmr3647c_di_mode;
  // The rows are not switched here; they follow when a stored mode is drawn through ShowStored.
  Request(WM_DI_SET_MODE, uint32_t(kiv::comboSelection(kiv::comboItem(this, mids::kMode))));
}

// The caption follows once the module took the enable (the page calls ShowCounting).
void CQMR3647C_DIMode::OnBnClickedCountRun() {
  using namespace qmr3647c_di_mode;
  Request(WM_DI_SET_COUNT_ENABLE, m_bCounting ? 0u : 1u);
}

// Collects what applies to the selected mode and sends it as one record. Ticks come from the
// stored readings, but the numbers come from the edit fields as typed, even if their own set
// button was never pressed. Any refused number returns before the send, so a partly filled record
// never goes out.
void CQMR3647C_DIMode::OnBnClickedApplyToAll() {
  using namespace qmr3647c_di_mode;
  SDIApplyRecord record;
  record.mode = kiv::comboSelection(kiv::comboItem(this, mids::kMode));
  // A box sends the setting the module holds (a click is written at once, a refused one put
  // back); one not read sends nothing.
  const auto box = [](const kiv::ReadValue<int32_t>& v) { return Ticked(v).Map([](bool on) { return int32_t(on ? 1 : 0); }); };
  // Modes 0 and 1 share the reverse, filter and width settings; mode 1 adds the initial count
  // below. Modes 2 and 3 carry just the reverse setting, and mode 4 sends the mode alone.
  if (record.mode == 0 || record.mode == 1) {
    record.reverse = box(m_Values.reverse);
    record.filter = box(m_Values.filter);
    // A refused value sends nothing.
    const std::optional<uint32_t> low = Decimal(mids::kLowWidth);
    // Returning here also leaves the high width unexamined until the low one is accepted.
    if (!low) return;
    const std::optional<uint32_t> high = Decimal(mids::kHighWidth);
    if (!high) return;
    record.lowWidth = *low;
    record.highWidth = *high;
    if (record.mode == 1) {
      const std::optional<uint32_t> init = Decimal(mids::kCountInit);
      if (!init) return;
      record.countInit = *init;
    }
  } else if (record.mode == 2 || record.mode == 3) {
    // The other fields stay as the record was constructed, since these modes show no filter, width
    // or counter rows.
    record.reverse = box(m_Values.reverse);
  }
  // The record lives on this stack for the duration of the send.
  kiv::sendMessage(m_pPageWindow, WM_DI_APPLY_MODE, WPARAM(m_nChannel), reinterpret_cast<LPARAM>(&record));
}

/*
 * Implements one channel's row of the parameter table. Values to show arrive through ShowReads,
 * and the user's entries leave through Typed and Entered, both in one fixed order: mode,
 * low-to-high delay, high-to-low delay, low width, high width. Frequency and duty are not
 * settings; they are computed from the two widths, either the stored ones or those being typed.
 * The safe and power-on icons work apart from these settings: a click writes to the module at once
 * and updates the record if that succeeds.
 */
#include "dialogs/digital/CDOParamSetDlg.h"

#include "core/CQMR8642K_RS485.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32_calls.h"
#include "dialogs/digital/DOChannelModels.h"
#include "dialogs/digital/KnownReads.h"
#include "dialogs/digital/LiveRows.h"
#include "dialogs/digital/RowPictures.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
namespace do_param_set_dlg {

using kiv::digital::Id;
using kiv::form::Column;
using kiv::form::Kind;
using kiv::table::Values;
using kiv::digital::KnownRead;

constexpr int kEditW = 50, kUnitW = 10;
// Entry i belongs to setting i + 1, because setting 0 is the mode combo. ShowReads, Typed and
// Entered rely on this offset.
const int kValueEdits[] = {CDOParamSetDlg::IDC_DELAY_LH, CDOParamSetDlg::IDC_DELAY_HL, CDOParamSetDlg::IDC_WIDTH_LOW,
                           CDOParamSetDlg::IDC_WIDTH_HIGH};

// Items are added in table order, so the combo index is the mode number itself; Typed uses it that
// way.
void InitModes(QWidget* w, int) {
  for (const char* text : kiv::digital::kDOModeTexts) kiv::addComboItem(static_cast<QComboBox*>(w), QString::fromUtf8(text));
}

// Each unit label gets its own id so that ApplyModeRule can enable and disable it together with
// its value.
Column Unit(int id, const char* text) { return {.kind = Kind::Label, .width = kUnitW, .idOf = Id(id), .text = text}; }
Column ValueEdit(const char* heading, int headingId, int id, Kind kind = Kind::Edit) {
  return {.heading = heading, .kind = kind, .width = kEditW, .idOf = Id(id), .headingId = headingId};
}

}  // namespace do_param_set_dlg
}  // namespace

CDOParamSetDlg::CDOParamSetDlg(CParamTableDlg& table, int nChannel, SDigitalChannelParam* record, QWidget* parent)
    : CParamTableRow(table, nChannel, parent), m_pData(record) {
  using namespace do_param_set_dlg;
  const Column columns[] = {
      {.heading = "工作模式", .kind = Kind::Combo, .width = 70, .idOf = Id(IDC_MODE), .headingId = 1465, .init = InitModes},
      ValueEdit("低到高延迟时间", 2277, IDC_DELAY_LH), Unit(2278, "ms"),
      ValueEdit("高到低延迟时间", 2271, IDC_DELAY_HL), Unit(2272, "ms"),
      ValueEdit("低电平宽度", 2273, IDC_WIDTH_LOW), Unit(2274, "ms"),
      ValueEdit("高电平宽度", 2275, IDC_WIDTH_HIGH), Unit(2276, "ms"),
      ValueEdit("输出频率", 2529, IDC_FREQUENCY, Kind::Value), Unit(2530, "Hz"),
      ValueEdit("占空比", 2531, IDC_DUTY, Kind::Value), Unit(2532, "%"),
      {.kind = Kind::Button, .width = 44, .idOf = Id(kiv::table::IDC_SET_CHANNEL), .text = "设置本通道"},
      {.heading = "安全值", .kind = Kind::Picture, .width = 28, .height = 14, .idOf = Id(IDC_SAFE), .headingId = 2622},
      {.heading = "上电值", .kind = Kind::Picture, .width = 28, .height = 14, .idOf = Id(IDC_POWER_ON),
       .headingId = 2623},
  };
  const kiv::form::Grid grid = kiv::digital::BuildChannelRow(this, kiv::table::IDC_FRAME, "DO", nChannel, columns);
  kiv::StatePictures& pictures = kiv::digital::RowPictures(table.m_Doc.pictures);
  // The combo, six pairs of value and unit, and the button take columns 0 to 13, which puts the
  // icons at 14 and 15. A column added before them moves both numbers.
  m_pSafe = grid.cellAs<kiv::StatePicture>(0, 14);
  m_pPowerOn = grid.cellAs<kiv::StatePicture>(0, 15);
  for (kiv::StatePicture* icon : {m_pSafe, m_pPowerOn})
    icon->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDOUnknown);
  connect(m_pSafe, &kiv::StatePicture::clicked, this, [this] { OnStnClickedSafeValue(); });
  connect(m_pPowerOn, &kiv::StatePicture::clicked, this, [this] { OnStnClickedPowerOnValue(); });
  // Qt emits textEdited for the user's typing but not for setText, so a text set by the program
  // does not start this calculation.
  for (int id : {IDC_WIDTH_LOW, IDC_WIDTH_HIGH})
    connect(kiv::itemAs<QLineEdit>(this, id), &QLineEdit::textEdited, this, [this] { OnEnChangePulseWidth(); });
  Connect(IDC_MODE);
  // Maps each setting to its edit; the 0 is for the mode, which has a combo instead.
  m_EditOf = {0, IDC_DELAY_LH, IDC_DELAY_HL, IDC_WIDTH_LOW, IDC_WIDTH_HIGH};
  // The icons are not among the five settings, so ShowReads never paints them and they are filled
  // from the record here.
  ShowIcons();
}

void CDOParamSetDlg::SetValues(const SDigitalChannelParam& record) { ShowReads(m_table.ReadsOf(&record)); }
// An edit that does not parse contributes the value stored in this row's own record, even when the
// target is another record.
void CDOParamSetDlg::GetValues(SDigitalChannelParam& record) const { m_table.StoreInto(&record, Typed()); }

// A delay or width never read shows nothing, nor the frequency and duty made from it.
void CDOParamSetDlg::ShowReads(const kiv::table::Reads& r) {
  using namespace do_param_set_dlg;
  kiv::ShowRead(this, IDC_MODE, r[0]);
  for (size_t i = 0; i < 4; ++i)
    kiv::ShowRead(this, kValueEdits[i], r[i + 1].Map([](int32_t v) { return QString::number(uint32_t(v)); }));
  ShowDerived(r[3], r[4]);
  // While the mode is unread the controls keep their present enabled state.
  if (r[0]) ApplyModeRule(r[0].Value());
}

// Starts from the stored values and replaces those for which the controls give a usable entry, so
// the result is complete even when an edit is empty.
do_param_set_dlg::Values CDOParamSetDlg::Typed() const {
  using namespace do_param_set_dlg;
  auto* self = const_cast<CDOParamSetDlg*>(this);
  const int index = kiv::comboSelection(kiv::comboItem(self, IDC_MODE));
  // A text that is no number keeps the channel's stored value; the writes refuse it first (CheckTyped).
  Values v = m_table.ValuesOf(m_pData);
  // Without a selection the stored mode is used, which may itself be -1; Entered reports that
  // case.
  v[0] = index >= 0 ? index : m_pData->nMode;
  // A 500 typed as the low width is found at i = 2 and goes to v[3].
  for (int i = 0; i < 4; ++i)
    if (const auto typed = kiv::ParseStoredValue(kiv::itemText(self, kValueEdits[i]), kiv::kRegisterPair))
      v[size_t(i) + 1] = int32_t(*typed);
  return v;
}

// Tells whether setting s has a value of its own to write. Typed covers a bad edit with the stored
// value, so its result alone does not reveal one.
bool CDOParamSetDlg::Entered(size_t s) const {
  using namespace do_param_set_dlg;
  auto* self = const_cast<CDOParamSetDlg*>(this);
  if (s == 0) return kiv::comboSelection(kiv::comboItem(self, IDC_MODE)) >= 0 || m_pData->nMode >= 0;
  // Must come before the lookup below, where s - 1 would run past the four edits.
  if (s > 4) return true;
  return kiv::ParseStoredValue(kiv::itemText(self, kValueEdits[s - 1]), kiv::kRegisterPair).has_value();
}

// Leaves enabled only what the mode uses, unit labels included: nothing for mode 0, the
// low-to-high delay for 1, the high-to-low delay for 2, and the widths with frequency and duty for
// 3. Any other mode changes nothing.
void CDOParamSetDlg::ApplyModeRule(int32_t mode) {
  if (mode < 0 || mode > 3) return;
  const bool lh = mode == 1, hl = mode == 2, pulse = mode == 3;
  for (int id : std::initializer_list<int>{IDC_DELAY_LH, 2278}) kiv::enableItem(this, id, lh);
  for (int id : std::initializer_list<int>{IDC_DELAY_HL, 2272}) kiv::enableItem(this, id, hl);
  for (int id : std::initializer_list<int>{IDC_WIDTH_LOW, IDC_WIDTH_HIGH, 2274, 2276, IDC_FREQUENCY, IDC_DUTY, 2530, 2532})
    kiv::enableItem(this, id, pulse);
}

void CDOParamSetDlg::ShowDerived(const kiv::ReadValue<int32_t>& low, const kiv::ReadValue<int32_t>& high) {
  // Of the unsigned widths; nothing for two widths of 0.
  const auto derived = [](double (*of)(double low, double high, double sum)) {
    return [of](int32_t low, int32_t high) {
      // Each width is made unsigned before the addition, so a stored -1 counts as 4294967295, and
      // the sum is taken in double so it cannot wrap at 32 bits.
      const double sum = double(uint32_t(low)) + double(uint32_t(high));
      return sum == 0 ? kiv::ReadText() : kiv::ReadOf(QString::asprintf("%6.4f", of(uint32_t(low), uint32_t(high), sum)));
    };
  };
  // Widths are in ms, so 1 / sum is per millisecond and the factor 1000 gives Hz: low 20 and high
  // 30 make 1 / 50 * 1000, shown as 20.0000.
  const auto frequency = [](double, double, double sum) { return double(float(1 / sum)) * 1000; };
  // The high share of the period in percent: low 20 and high 30 make 30 / 50 * 100, shown as
  // 60.0000.
  const auto duty = [](double, double high, double sum) { return double(float(high / sum)) * 100; };
  kiv::ShowRead(this, IDC_FREQUENCY, kiv::Combine(derived(frequency), low, high));
  kiv::ShowRead(this, IDC_DUTY, kiv::Combine(derived(duty), low, high));
}

void CDOParamSetDlg::OnEnChangePulseWidth() {
  // While typing: signed numbers in single precision, three decimals; an edit without a number
  // (empty: never read, nothing typed) gives none.
  const auto typed = [this](int id) {
    int used = 0;
    const float width = float(kiv::crt::strtol(kiv::itemText(this, id), 10, &used));
    // The number of characters used tells a typed 0 from an edit without a number, since the value
    // is 0 in both cases.
    return used > 0 ? kiv::ReadOf(width) : kiv::ReadValue<float>();
  };
  const auto derived = [](bool duty) {
    return [duty](float low, float high) {
      const float sum = low + high;
      // Signed entries can cancel each other, as -5 and 5 do, so this guards the division for more
      // than two zeros.
      if (sum == 0) return kiv::ReadText();
      return kiv::ReadOf(QString::asprintf("%6.3f", double(duty ? high / sum * 100 : 1 / sum * 1000)));
    };
  };
  const kiv::ReadValue<float> low = typed(IDC_WIDTH_LOW), high = typed(IDC_WIDTH_HIGH);
  kiv::ShowRead(this, IDC_FREQUENCY, kiv::Combine(derived(false), low, high));
  kiv::ShowRead(this, IDC_DUTY, kiv::Combine(derived(true), low, high));
}

// Of the widths the module holds now: none while one was never read.
void CDOParamSetDlg::AfterWrite() {
  using namespace do_param_set_dlg;
  using R = SDigitalChannelParam;
  // In modes 0 to 2 the two derived fields keep the text they have.
  if (Typed()[0] == 3) ShowDerived(KnownRead<&R::nPulseLowWidth>(*m_pData), KnownRead<&R::nPulseHighWidth>(*m_pData));
}

void CDOParamSetDlg::ShowIcons() {
  // A state of -1 was never read: the unknown picture. On for 1 only.
  const auto state = [](int32_t v) { return v < 0 ? kiv::ReadValue<bool>() : kiv::ReadOf(v == 1); };
  kiv::ShowRead(m_pSafe, state(m_pData->nSafeValue));
  kiv::ShowRead(m_pPowerOn, state(m_pData->nPowerOnValue));
}

// Serves both icons: field picks the record's member, while safe picks the module calls and
// messages, so the two arguments must name the same value.
void CDOParamSetDlg::ToggleValue(int32_t SDigitalChannelParam::*field, bool safe) {
  // The port may be null; -1 is then passed as the handle.
  const int32_t handle = m_table.m_pPort ? m_table.m_pPort->m_hDevice : -1;
  if (m_pData->*field < 0) {  // the opposite of a state never read is no state: read it first
    int32_t held = -1;
    const auto get = safe ? QMR8642K_DOGetSafeStat : QMR8642K_DOGetPowerOnStat;
    if (!get(handle, m_table.m_nAddress, &held, m_nChannel, m_nChannel)) {
      m_table.Log(QString::fromUtf8(safe ? "获取安全值失败" : "获取上电值失败"));
      return;
    }
    // Kept in the record before the switch, so the state just read is not lost if the write below
    // fails.
    m_pData->*field = held;
  }
  // A held 0 is written as 1, and a held 1 as 0.
  const int32_t value = m_pData->*field == 0 ? 1 : 0;
  const auto call = safe ? QMR8642K_DOSetSafeStat : QMR8642K_DOSetPowerOnStat;
  if (!call(handle, m_table.m_nAddress, &value, m_nChannel, m_nChannel)) {
    m_table.Log(QString::fromUtf8(safe ? "设置安全值失败" : "设置上电值失败"));
    // Repaints even after a failed write, because the read above may just have replaced a -1 with
    // the held state.
    ShowIcons();
    return;
  }
  m_pData->*field = value;
  ShowIcons();
}

void CDOParamSetDlg::OnStnClickedSafeValue() { ToggleValue(&SDigitalChannelParam::nSafeValue, true); }
void CDOParamSetDlg::OnStnClickedPowerOnValue() { ToggleValue(&SDigitalChannelParam::nPowerOnValue, false); }

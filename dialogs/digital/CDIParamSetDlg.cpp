/*
 * Edits one DI channel's settings in a row of the parameter table. The table addresses settings by
 * index (mode, inversion, preset, filter, low width, high width), and kControlOf maps that index
 * to a control. ShowReads draws reads into the controls, Typed collects them again with the stored
 * value wherever nothing usable is entered, and Entered tells whether a setting has a value of its
 * own. ApplyModeRule and the filter click decide which controls are enabled.
 */
#include "dialogs/digital/CDIParamSetDlg.h"

#include "dialogs/digital/LiveRows.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QComboBox>

namespace {
namespace di_param_set_dlg {

using kiv::digital::Id;
using kiv::form::Column;
using kiv::form::Kind;
using kiv::table::Values;

// The entry's position is the mode code itself: ShowReads and Typed pass the combo index through
// without translating it, so the order must not change.
constexpr const char* kModeTexts[] = {"DI输入", "计数", "低到高锁存", "高到低锁存", "频率"};
constexpr int kEditW = 50, kUnitW = 10;
// The width edits the filter enables; their "ms" labels stay as they are.
constexpr int kWidths[] = {CDIParamSetDlg::IDC_WIDTH_HIGH, CDIParamSetDlg::IDC_WIDTH_LOW};

// The controls of the settings in call order (0: the mode combo).
constexpr int kControlOf[] = {CDIParamSetDlg::IDC_MODE, CDIParamSetDlg::IDC_INVERT, CDIParamSetDlg::IDC_PRESET,
                              CDIParamSetDlg::IDC_FILTER, CDIParamSetDlg::IDC_WIDTH_LOW, CDIParamSetDlg::IDC_WIDTH_HIGH};

// The cast relies on the column being of Kind::Combo.
void InitModes(QWidget* w, int) {
  for (const char* text : kModeTexts) kiv::addComboItem(static_cast<QComboBox*>(w), QString::fromUtf8(text));
}

}  // namespace di_param_set_dlg
}  // namespace

CDIParamSetDlg::CDIParamSetDlg(CParamTableDlg& table, int nChannel, SDIChannelData* record, QWidget* parent)
    : CParamTableRow(table, nChannel, parent), m_pData(record) {
  using namespace di_param_set_dlg;
  const Column columns[] = {
      {.heading = "工作模式", .kind = Kind::Combo, .width = 64, .idOf = Id(IDC_MODE), .headingId = 1465, .init = InitModes},
      {.heading = "滤波使能", .kind = Kind::Check, .idOf = Id(IDC_FILTER), .text = "滤波使能", .headingId = 1195},
      {.heading = "高信号最小宽度", .kind = Kind::Edit, .width = kEditW, .idOf = Id(IDC_WIDTH_HIGH), .headingId = 2581},
      {.kind = Kind::Label, .width = kUnitW, .idOf = Id(2584), .text = "ms"},
      {.heading = "低信号最小宽度", .kind = Kind::Edit, .width = kEditW, .idOf = Id(IDC_WIDTH_LOW), .headingId = 2580},
      {.kind = Kind::Label, .width = kUnitW, .idOf = Id(2583), .text = "ms"},
      {.heading = "反向信号", .kind = Kind::Check, .idOf = Id(IDC_INVERT), .text = "反向信号", .headingId = 2624},
      {.heading = "计数初值", .kind = Kind::Edit, .width = kEditW + 10, .idOf = Id(IDC_PRESET), .headingId = 2619},
      {.kind = Kind::Button, .width = 44, .idOf = Id(kiv::table::IDC_SET_CHANNEL), .text = "设置本通道"},
  };
  kiv::digital::BuildChannelRow(this, kiv::table::IDC_FRAME, "DI", nChannel, columns);
  kiv::onClicked(this, IDC_FILTER, [this] { OnBnClickedFilter(); });
  // Once clicked, the box is limited to on and off, so Typed no longer falls back to the stored
  // flag for it.
  kiv::onClicked(this, IDC_INVERT, [this] { kiv::itemAs<QCheckBox>(this, IDC_INVERT)->setTristate(false); });
  Connect(IDC_MODE);
  // Indexed by setting like kControlOf; 0 marks the settings without an edit (mode, inversion,
  // filter).
  m_EditOf = {0, 0, IDC_PRESET, 0, IDC_WIDTH_LOW, IDC_WIDTH_HIGH};
}

void CDIParamSetDlg::SetValues(const SDIChannelData& record) { ShowReads(m_table.ReadsOf(&record)); }
void CDIParamSetDlg::GetValues(SDIChannelData& record) const { m_table.StoreInto(&record, Typed()); }

// A flag never read shows neither on nor off, a number nothing.
void CDIParamSetDlg::ShowReads(const kiv::table::Reads& r) {
  using namespace di_param_set_dlg;
  const auto flag = [](int32_t v) { return v != 0; };
  // Numbers are kept as signed 32 bits but shown unsigned: a stored -1 appears as 4294967295.
  const auto number = [](int32_t v) { return QString::number(uint32_t(v)); };
  for (size_t s = 0; s < std::size(kControlOf); ++s) {
    if (s == 0) kiv::ShowRead(this, kControlOf[s], r[s]);
    else if (s == 1 || s == 3) kiv::ShowRead(this, kControlOf[s], r[s].Map(flag));
    else kiv::ShowRead(this, kControlOf[s], r[s].Map(number));
  }
  // Comes after the loop because the rule looks at the filter box just drawn. With the mode not
  // read, the controls stay enabled or disabled as they were.
  if (r[0]) ApplyModeRule(r[0].Value());
}

di_param_set_dlg::Values CDIParamSetDlg::Typed() const {
  using namespace di_param_set_dlg;
  // The item helpers take a non-const widget; nothing is changed through this pointer.
  auto* self = const_cast<CDIParamSetDlg*>(this);
  const int index = kiv::comboSelection(kiv::comboItem(self, IDC_MODE));
  // A text that is no number keeps the channel's stored value; the writes refuse it first (CheckTyped).
  const Values stored = m_table.ValuesOf(m_pData);
  auto number = [self, &stored](int id, size_t k) {
    const auto typed = kiv::ParseStoredValue(kiv::itemText(self, id), kiv::kRegisterPair);
    return typed ? int32_t(*typed) : stored[k];
  };
  auto flag = [self, &stored](int id, size_t k) {
    // An indeterminate box means the flag was never read or entered, so the stored value is passed
    // on instead of a made-up 0 or 1.
    const int state = kiv::isChecked(self, id);
    return state == kiv::BST_INDETERMINATE ? stored[k] : state == kiv::BST_CHECKED ? 1 : 0;
  };
  // The order is the setting index again, not the order on screen, where the high width stands
  // before the low one. Without a selected entry the record's mode is used, which may itself be
  // -1.
  return {index >= 0 ? index : m_pData->nMode, flag(IDC_INVERT, 1), number(IDC_PRESET, 2),
          flag(IDC_FILTER, 3), number(IDC_WIDTH_LOW, 4), number(IDC_WIDTH_HIGH, 5)};
}

bool CDIParamSetDlg::Entered(size_t s) const {
  using namespace di_param_set_dlg;
  auto* self = const_cast<CDIParamSetDlg*>(this);
  // A mode counts as entered when the combo has a selection or the record already holds one,
  // matching the fallback in Typed.
  if (s == 0) return kiv::comboSelection(kiv::comboItem(self, IDC_MODE)) >= 0 || m_pData->nMode >= 0;
  if (s >= std::size(kControlOf)) return true;
  if (s == 1 || s == 3) return kiv::isChecked(self, kControlOf[s]) != kiv::BST_INDETERMINATE;
  return kiv::ParseStoredValue(kiv::itemText(self, kControlOf[s]), kiv::kRegisterPair).has_value();
}

// Mode 1 enables the preset, inversion and filter, and the widths as well if the filter is
// checked; mode 0 does the same without the preset. Modes 2 and 3 leave only the inversion, and
// mode 4 none of these. A mode outside 0 to 4 changes nothing.
void CDIParamSetDlg::ApplyModeRule(int32_t mode) {
  using namespace di_param_set_dlg;
  if (mode < 0 || mode > 4) return;
  const bool inputOrCounter = mode <= 1;
  kiv::enableItem(this, IDC_PRESET, mode == 1);
  kiv::enableItem(this, IDC_INVERT, mode != 4);
  kiv::enableItem(this, IDC_FILTER, inputOrCounter);
  const bool widths = inputOrCounter && kiv::isChecked(this, IDC_FILTER) == kiv::BST_CHECKED;
  for (int id : kWidths) kiv::enableItem(this, id, widths);
}

void CDIParamSetDlg::OnBnClickedFilter() {
  using namespace di_param_set_dlg;
  kiv::itemAs<QCheckBox>(this, IDC_FILTER)->setTristate(false);  // entered: on or off from now
  // Read after setTristate(false), so the state is plainly on or off. The mode is not asked here,
  // because ApplyModeRule disables the filter box in modes 2 to 4 and it cannot be clicked then.
  const bool on = kiv::isChecked(this, IDC_FILTER) == kiv::BST_CHECKED;
  for (int id : kWidths) kiv::enableItem(this, id, on);
}

/*
 * Lets the user pick one channel's range and how its values are displayed, and keeps the dependent
 * limit, unit and name edits in step. The selected range decides those edits unless the custom
 * format is chosen, in which case they are editable and come from the stored format. Showing
 * therefore selects the range first and the format after it. Reading goes through ReadRowValues,
 * which the list also uses for set-all and import. A single set writes the range to the module and
 * stores range, format and name only if that succeeds.
 */
#include "dialogs/analog/CDlgCommonSet.h"

#include "core/DataUnit.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/AIFormat.h"
#include "dialogs/analog/CAIFloatList.h"
#include "dialogs/analog/RecordReads.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {
namespace dlg_common_set {

using kiv::batch::RowValues;

// The position in this list is the format code stored in nFormat and compared with kShowCustom.
// The custom entry comes last, so leaving it out does not shift the others.
constexpr const char* kFormats[] = {"工程值", "码值", "自定义"};
constexpr int kRangeW = 90, kFormatW = 50, kEditW = 46;  // dialog units
struct CaptionRow {
  int id;
  const char* text;
};
// Same order as the controls placed in the constructor, since captions and controls are matched
// only by column.
constexpr CaptionRow kCaptions[] = {{2673, "量程"},   {1725, "显示格式"}, {2675, "最大值"},
                                    {2676, "最小值"}, {2677, "单位"},     {2678, "通道名"}};

}  // namespace dlg_common_set
}  // namespace

CDlgCommonSet::CDlgCommonSet(CAIBatchList& list, int nChannel, int nBase)
    : CAIBatchRow(list, nChannel), m_pRanges(list.m_pRanges), m_nBase(nBase) {
  using namespace dlg_common_set;
  QGridLayout* grid = Build(6);
  for (int i = 0; i < 6; ++i) Caption(grid, i, kCaptions[i].id, kCaptions[i].text);
  m_pRange = kiv::makeControl<QComboBox>(IDC_RANGE, m_pBox);
  m_pRange->setMinimumWidth(kiv::dluX(font(), kRangeW));
  m_pFormat = kiv::makeControl<QComboBox>(IDC_FORMAT, m_pBox);
  m_pFormat->setMinimumWidth(kiv::dluX(font(), kFormatW));
  const int formats = Record().bUpDownLimit == 1 ? 2 : 3;  // no custom scale beside the limit setting
  for (int i = 0; i < formats; ++i) kiv::addComboItem(m_pFormat, QString::fromUtf8(kFormats[i]));
  m_pMax = kiv::form::edit(IDC_MAX, m_pBox, kEditW);
  m_pMin = kiv::form::edit(IDC_MIN, m_pBox, kEditW);
  m_pUnit = kiv::form::edit(IDC_UNIT, m_pBox, kEditW);
  m_pName = kiv::form::edit(IDC_NAME, m_pBox, kEditW);
  int column = 0;
  for (QWidget* w : {static_cast<QWidget*>(m_pRange), static_cast<QWidget*>(m_pFormat), static_cast<QWidget*>(m_pMax),
                     static_cast<QWidget*>(m_pMin), static_cast<QWidget*>(m_pUnit), static_cast<QWidget*>(m_pName)})
    grid->addWidget(w, 1, column++);
  FillRangeCombo(m_pRanges);
  // QComboBox emits activated only for a user's choice, so filling or selecting from code does not
  // run these handlers. It is also emitted when the same entry is picked again.
  connect(m_pFormat, &QComboBox::activated, this, [this] { OnCbnSelchangeDisplayFormat(); });
  connect(m_pRange, &QComboBox::activated, this, [this] { OnCbnSelchangeRange(); });
}

int CDlgCommonSet::Entries() const { return m_pRange->count(); }

// A combo index is also a table index, because FillRangeCombo adds entries consecutively without
// skipping. The result points into the table and is null when nothing is selected.
const SRangeTableEntry* CDlgCommonSet::SelectedEntry() const {
  const int i = kiv::comboSelection(m_pRange);
  return i >= 0 && i < Entries() ? m_pRanges + i : nullptr;
}

void CDlgCommonSet::FillRangeCombo(const SRangeTableEntry* pRanges) {
  // Only the pointer is kept, so the table must outlive its use by this row. A null table gives an
  // empty list.
  m_pRanges = pRanges;
  m_pRange->clear();
  // The table's entry count bounds it too: a table without the end mark is not read past.
  for (int i = 0; pRanges && i < List().m_nRanges && pRanges[i].nCode != kiv::analog::kNoRange; ++i)
    kiv::addComboItem(m_pRange, pRanges[i].strName);
  ShowRange(kiv::analog::KnownRead<&SAnalogChannelParam::wRange>(Record()).Map([](uint16_t c) { return int32_t(c); }),
            true);
  // A custom scale belongs to the user and does not follow the range, so its texts are left alone.
  if (kiv::comboSelection(m_pFormat) != kiv::analog::kShowCustom) ShowEntryTexts();
}

// With codes 3, 7, 3 in the table, code 3 selects index 2 when `last` is set and index 0
// otherwise. A code the table lacks gives -1.
void CDlgCommonSet::ShowRange(const kiv::ReadValue<int32_t>& code, bool last) {
  kiv::ShowRead(m_pRange, code.Map([this, last](int32_t c) {
    int found = -1;
    for (int i = 0; i < Entries(); ++i)
      if (m_pRanges[i].nCode == c && (last || found < 0)) found = i;
    return found;
  }));
}

bool CDlgCommonSet::Shows(int k, int32_t value) const {
  // Only parameter 0, the range, is checked, and without table entries there is nothing to check
  // against, so the value is accepted.
  if (k != 0 || Entries() == 0) return true;
  for (int i = 0; i < Entries(); ++i)
    if (m_pRanges[i].nCode == value) return true;
  return false;
}

void CDlgCommonSet::ShowFormatTexts(int format, const SChannelFormat& custom, const QString& name) {
  const bool isCustom = format == kiv::analog::kShowCustom;
  for (QLineEdit* e : {m_pMax, m_pMin, m_pUnit, m_pName}) e->setReadOnly(!isCustom);
  if (!isCustom) {
    // The texts are replaced in the edits only; the stored custom scale and name survive and
    // reappear when custom is chosen again.
    ShowEntryTexts();
    return;
  }
  m_pMax->setText(QString::asprintf("%.2f", custom.dMax));
  m_pMin->setText(QString::asprintf("%.2f", custom.dMin));
  m_pUnit->setText(custom.strUnit);
  m_pName->setText(name);
}

void CDlgCommonSet::ShowEntryTexts() {
  const SRangeTableEntry* chosen = SelectedEntry();
  // Turns "no range selected" into an unread value, so the three edits are shown as not read and
  // do not keep the limits of an earlier range.
  const auto entry = chosen ? kiv::ReadOf(chosen) : kiv::ReadValue<const SRangeTableEntry*>();
  const auto bound = [](float v) { return QString::asprintf("%.2f", double(v)); };
  kiv::ShowRead(this, IDC_MAX, entry.Map([&](const SRangeTableEntry* e) { return bound(e->fMax); }));
  kiv::ShowRead(this, IDC_MIN, entry.Map([&](const SRangeTableEntry* e) { return bound(e->fMin); }));
  kiv::ShowRead(this, IDC_UNIT, entry.Map([](const SRangeTableEntry* e) { return e->strUnit; }));
  // A generated name for display, such as AI3 for channel 3; the stored name is not changed.
  m_pName->setText(QStringLiteral("AI%1").arg(m_nChannel));
}

void CDlgCommonSet::ShowFormat(const SChannelFormat& format, const QString& name) {
  // The mapped function ignores the flag's value: Map is used so that an unread conversion mode
  // makes the format unread too.
  const kiv::ReadValue<int> shown = m_converting.Map([&](bool) { return format.nFormat; });
  kiv::ShowRead(m_pFormat, shown);
  // Uses what the list now shows, not format.nFormat, because the two differ when the mode is
  // unread.
  ShowFormatTexts(kiv::comboSelection(m_pFormat), format, name);
}

void CDlgCommonSet::ShowRecordValues(int32_t range, const SChannelFormat& format, const QString& name) {
  // The range has to be selected first: for a format other than custom, ShowFormat fills the
  // limits from the selected entry.
  ShowRange(kiv::ReadOf(range), false);
  ShowFormat(format, name);
}

void CDlgCommonSet::ShowOwnRecord() { ShowFormat(Format(), Record().strName); }

void CDlgCommonSet::ShowReads(const kiv::batch::Reads& reads) {
  ShowRange(reads[0], false);
  if (kiv::comboSelection(m_pFormat) != kiv::analog::kShowCustom) ShowEntryTexts();
}

kiv::batch::RowValues CDlgCommonSet::Values() const {
  using namespace dlg_common_set;
  RowValues v{};
  // Without a selected range the value stays unset, so no made-up code is passed on.
  if (const SRangeTableEntry* entry = SelectedEntry()) v[0] = entry->nCode;
  return v;
}

bool CDlgCommonSet::ReadRowValues(SChannelFormat& format, QString& name, bool refuse) const {
  const int shown = kiv::comboSelection(m_pFormat);
  if (shown < 0) return true;  // no format shown: the entry keeps its own
  if (shown != kiv::analog::kShowCustom) {
    format.nFormat = shown;
    return true;
  }
  // The custom scale decides how alarm limits become codes: a text that is no number is refused.
  auto* self = const_cast<CDlgCommonSet*>(this);
  // With `refuse` the check can report to the user over this row, which is why it needs the
  // non-const pointer; otherwise the text is only parsed.
  const auto typed = [&](const QLineEdit* e) {
    return refuse ? kiv::analog::CheckStoredFloat(self, e->text()) : kiv::analog::ParseStoredFloat(e->text());
  };
  const std::optional<float> max = typed(m_pMax);
  if (!max) return false;
  const std::optional<float> min = typed(m_pMin);
  if (!min) return false;
  // Both limits are parsed before the first assignment, so a bad minimum cannot leave a new
  // maximum behind in the caller's format.
  format.nFormat = shown;
  format.dMax = *max;
  format.dMin = *min;
  format.strUnit = m_pUnit->text();
  name = m_pName->text();
  return true;
}

void CDlgCommonSet::LockFormat(const kiv::ReadValue<bool>& converting) {
  m_converting = converting;
  // An unread mode counts as converting here and locks the list. Nothing is redrawn; the stored
  // flag takes effect on the format at the next ShowFormat.
  m_pFormat->setEnabled(!converting.ValueOr(true));
}

void CDlgCommonSet::OnCbnSelchangeDisplayFormat() {
  // Custom texts are reloaded from the stored format, so a scale typed but not set is lost on
  // switching away and back.
  ShowFormatTexts(kiv::comboSelection(m_pFormat), Format(), Record().strName);
}

void CDlgCommonSet::OnCbnSelchangeRange() {
  if (kiv::comboSelection(m_pFormat) != kiv::analog::kShowCustom) ShowEntryTexts();
}

// A range neither read nor chosen is not written, with its row; a refused write puts the row back
// on what the module holds and the format the page keeps.
void CDlgCommonSet::OnBnClickedSet() {
  const SRangeTableEntry* entry = SelectedEntry();
  if (!entry) {
    List().SayNotSet({List().NotSetText("量程", {m_nChannel})});
    return;
  }
  // Works on copies, so neither a refused scale nor a failed write alters the stored format or
  // name.
  SChannelFormat format = Format();
  QString name = Record().strName;
  if (!ReadRowValues(format, name, true)) return;  // refused: nothing written
  // The register is the base plus the channel: with base 136, channel 5 is written at 141.
  if (!QMR8642K_WriteOutPutReg(List().Handle(), List().m_nAddress, m_nBase + m_nChannel, entry->nCode)) {
    List().LogText(QStringLiteral("设置AI量程失败"));
    ShowValues();
    return;
  }
  // Stored only now that the module took the range, so record and format change together; the live
  // notification likewise follows only a successful write.
  kiv::known::Take<&SAnalogChannelParam::wRange>(Record(), uint16_t(entry->nCode));
  Format() = format;
  Record().strName = name;
  List().NotifyLive(m_nChannel);
}

#include "dialogs/analog/CDlgCommonSet.h"

#include "core/DataUnit.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/AIFormat.h"
#include "dialogs/analog/CAIFloatList.h"
#include "pages/base/ChannelParams.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {
namespace dlg_common_set {

using kiv::batch::RowValues;

constexpr const char* kFormats[] = {"工程值", "码值", "自定义"};
constexpr int kRangeW = 90, kFormatW = 50, kEditW = 46;  // dialog units
struct CaptionRow {
  int id;
  const char* text;
};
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
  connect(m_pFormat, &QComboBox::activated, this, [this] { OnCbnSelchangeDisplayFormat(); });
  connect(m_pRange, &QComboBox::activated, this, [this] { OnCbnSelchangeRange(); });
}

int CDlgCommonSet::Entries() const { return m_pRange->count(); }

const SRangeTableEntry* CDlgCommonSet::SelectedEntry() const {
  const int i = kiv::comboSelection(m_pRange);
  return i >= 0 && i < Entries() ? m_pRanges + i : nullptr;
}

void CDlgCommonSet::FillRangeCombo(const SRangeTableEntry* pRanges) {
  m_pRanges = pRanges;
  m_pRange->clear();
  // The table's entry count bounds it too: a table without the end mark is not read past.
  for (int i = 0; pRanges && i < List().m_nRanges && pRanges[i].nCode != kiv::analog::kNoRange; ++i)
    kiv::addComboItem(m_pRange, pRanges[i].strName);
  if (List().ParamKnown(m_nChannel, 0)) SelectRange(Record().wRange, true);
  else ShowUnknown(0);
}

void CDlgCommonSet::SelectRange(int32_t code, bool last) {
  int found = -1;
  for (int i = 0; i < Entries(); ++i)
    if (m_pRanges[i].nCode == code && (last || found < 0)) found = i;
  kiv::setComboSelection(m_pRange, found);
}

bool CDlgCommonSet::Shows(int k, int32_t value) const {
  if (k != 0 || Entries() == 0) return true;
  for (int i = 0; i < Entries(); ++i)
    if (m_pRanges[i].nCode == value) return true;
  return false;
}

void CDlgCommonSet::ShowFormatTexts(int format, const SChannelFormat& custom, const QString& name) {
  const bool isCustom = format == kiv::analog::kShowCustom;
  for (QLineEdit* e : {m_pMax, m_pMin, m_pUnit, m_pName}) e->setReadOnly(!isCustom);
  if (isCustom) {
    m_pMax->setText(QString::asprintf("%.2f", custom.dMax));
    m_pMin->setText(QString::asprintf("%.2f", custom.dMin));
    m_pUnit->setText(custom.strUnit);
    m_pName->setText(name);
    return;
  }
  const SRangeTableEntry* entry = SelectedEntry();  // none: the texts stay empty
  m_pMax->setText(entry ? QString::asprintf("%.2f", double(entry->fMax)) : QString());
  m_pMin->setText(entry ? QString::asprintf("%.2f", double(entry->fMin)) : QString());
  m_pUnit->setText(entry ? entry->strUnit : QString());
  m_pName->setText(QStringLiteral("AI%1").arg(m_nChannel));
}

void CDlgCommonSet::ShowRecordValues(int32_t range, const SChannelFormat& format, const QString& name) {
  SelectRange(range, false);
  const int shown = m_bFormatUnknown ? -1 : format.nFormat;
  kiv::setComboSelection(m_pFormat, shown >= 0 && shown < m_pFormat->count() ? shown : -1);
  ShowFormatTexts(shown, format, name);
}

void CDlgCommonSet::Show(const kiv::batch::Values& values) { ShowRecordValues(values[0], Format(), Record().strName); }

void CDlgCommonSet::ShowRecord() { Show({Record().wRange}); }

// A range never read: no entry, and no limits or unit taken from one.
void CDlgCommonSet::ShowUnknown(int) {
  kiv::setComboSelection(m_pRange, -1);
  ShowFormatTexts(kiv::comboSelection(m_pFormat), Format(), Record().strName);
}

kiv::batch::RowValues CDlgCommonSet::Values() const {
  using namespace dlg_common_set;
  RowValues v{};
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
  const auto typed = [&](const QLineEdit* e) {
    return refuse ? kiv::analog::CheckStoredFloat(self, e->text()) : kiv::analog::ParseStoredFloat(e->text());
  };
  const std::optional<float> max = typed(m_pMax);
  if (!max) return false;
  const std::optional<float> min = typed(m_pMin);
  if (!min) return false;
  format.nFormat = shown;
  format.dMax = *max;
  format.dMin = *min;
  format.strUnit = m_pUnit->text();
  name = m_pName->text();
  return true;
}

void CDlgCommonSet::LockFormat(bool locked, bool unknown) {
  m_bFormatUnknown = unknown;
  m_pFormat->setEnabled(!locked && !unknown);
}

void CDlgCommonSet::OnCbnSelchangeDisplayFormat() {
  ShowFormatTexts(kiv::comboSelection(m_pFormat), Format(), Record().strName);
}

void CDlgCommonSet::OnCbnSelchangeRange() {
  const int format = kiv::comboSelection(m_pFormat);
  if (format != kiv::analog::kShowCustom) ShowFormatTexts(format, Format(), Record().strName);
}

void CDlgCommonSet::OnBnClickedSet() {
  const SRangeTableEntry* entry = SelectedEntry();
  if (!entry) return;  // no range chosen: nothing to write
  SChannelFormat format = Format();
  QString name = Record().strName;
  if (!ReadRowValues(format, name, true)) return;  // refused: nothing written
  if (!QMR8642K_WriteOutPutReg(List().Handle(), List().m_nAddress, m_nBase + m_nChannel, entry->nCode)) {
    List().LogText(QStringLiteral("设置AI量程失败"));
    return;
  }
  kiv::known::Take<&SAnalogChannelParam::wRange>(Record(), uint16_t(entry->nCode));
  Format() = format;
  Record().strName = name;
  List().NotifyLive(m_nChannel);
}

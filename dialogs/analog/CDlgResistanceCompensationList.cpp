/*
 * Edits one signed 16-bit compensation value per channel, in a list whose specification tells the
 * base class how to load, store and check it. A row turns its text into a value or nothing, and
 * both its own set and the set of all rows test that before writing. A row's set then passes to
 * the list's SetChannel. An empty edit of a value not yet read is let through as no entry instead
 * of being refused.
 */
#include "dialogs/analog/CDlgResistanceCompensationList.h"

#include "dialogs/analog/CAIBatchList.h"
#include "dialogs/digital/BatchCalls.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/Profile.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>


// The range is the row's kRange, so the list and the row's own parsing share the same limits.
const kiv::batch::ListSpec CDlgResistanceCompensationList::kSpec = {
    .iniSuffix = "_AIResistanceCompensation.ini",
    .params = 1,
    .param = {{{.key = "ResistanceCompensation",
                .stored = kiv::batch::storedField<SAnalogChannelParam, &SAnalogChannelParam::wLineResistance>,
                .store = kiv::batch::storeField<SAnalogChannelParam, &SAnalogChannelParam::wLineResistance>,
                .readFailure = "获取线阻补偿失败",
                .writeFailure = "设置线阻补偿失败",
                .range = CDlgResistanceCompensation::kRange,
                .known = kiv::batch::knownField<SAnalogChannelParam, &SAnalogChannelParam::wLineResistance>}}},
    .rowGap = 3,
    .rowExtra = 0,
};

CDlgResistanceCompensationList::CDlgResistanceCompensationList(const SAIListArgs& a)
    : CBatchList(kSpec, a.pPort, a.strModel, a.nAddress, a.nChannels, a.pParams) {
  SetRegister(0, kBase);
}

CBatchRow* CDlgResistanceCompensationList::MakeRow(int ch) { return new CDlgResistanceCompensation(*this, ch); }

// A channel the file has no value for keeps what its row shows (a missing key is not 0 mΩ).
void CDlgResistanceCompensationList::ImportChannel(const kiv::Profile& ini, int ch, const kiv::batch::Values& values,
                                                   kiv::batch::ImportRefusals& refused) {
  if (!ini.keys(QString::number(ch)).contains(QString::fromUtf8(kSpec.param[0].key), Qt::CaseInsensitive)) return;
  CBatchList::ImportChannel(ini, ch, values, refused);
}

CDlgResistanceCompensation::CDlgResistanceCompensation(CBatchList& list, int nChannel) : CReadRow(list, nChannel) {
  QGridLayout* grid = Frame(QStringLiteral("AI%1").arg(nChannel), QString());
  m_pValue = kiv::analog::AddUnitEdit(grid, m_pBox, nChannel, IDC_VALUE, "mΩ");
  m_pSet = kiv::form::button(IDC_SET, QStringLiteral("设置"), m_pBox);
  grid->addWidget(m_pSet, 1, 1);
  grid->setColumnStretch(8, 0);
  grid->setColumnStretch(2, 1);
  connect(m_pSet, &QPushButton::clicked, this, [this] { OnBnClickedSet(); });
}

void CDlgResistanceCompensation::ShowReads(const kiv::batch::Reads& reads) {
  // The cast gives the 16 bits their sign: 65526 is shown as -10, and -10 stays -10.
  kiv::ShowRead(this, IDC_VALUE, reads[0].Map([](int32_t v) { return QString::number(int16_t(v)); }));
}

// An empty edit of a value never read is no entry: the list names it as not set.
bool CDlgResistanceCompensation::Unentered() const {
  return m_pValue->text().isEmpty() && !m_list.StoredReads(m_nChannel)[0];
}

kiv::batch::RowValues CDlgResistanceCompensation::Values() const {
  // No value is returned both for an empty text and for a refused one; Unentered tells them apart
  // where it matters.
  const std::optional<int64_t> v = kiv::ParseStoredValue(m_pValue->text(), kRange);
  if (!v) return {};
  return {int32_t(*v)};
}

void CDlgResistanceCompensation::Refuse() const {
  // The box needs a non-const parent, while this method is const; nothing in the row is changed.
  kiv::appMessageBox(const_cast<CDlgResistanceCompensation*>(this),
                     QStringLiteral("AI%1的线阻补偿值超出范围(-32768~32767)").arg(m_nChannel));
}

void CDlgResistanceCompensation::EnableSet(bool enable) { m_pSet->setEnabled(enable); }

// A refused value stops set-all before anything is written.
bool CDlgResistanceCompensation::CheckTyped() {
  // A row without an entry passes, so one channel that was not read does not hold up the others.
  if (Values()[0] || Unentered()) return true;
  Refuse();
  return false;
}

void CDlgResistanceCompensation::OnBnClickedSet() {
  if (!Values()[0] && !Unentered()) {
    Refuse();
    return;
  }
  // Also reached by a row without an entry, which is left for the list to report.
  m_list.SetChannel(m_nChannel);
}

/*
 * Shows and collects the minimum high and low signal widths of one DI channel in a batch list.
 * ShowReads turns stored 32-bit values into text and Values turns text back, each using the range
 * the list's spec gives for that parameter. CheckTyped runs before a write and stops it at the
 * first text it refuses.
 */
#include "dialogs/digital/CDI_Latch.h"

#include "dialogs/digital/ChannelIni.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
namespace di_latch {

using namespace kiv::batch;
struct WidthColumn {
  int editId, unitId, captionId;
  const char* caption;
};
// Screen order, high before low; the other methods pair each edit with its parameter by name, so
// this order affects the layout only.
constexpr WidthColumn kColumns[] = {
    {CDI_Latch::IDC_HIGH, CDI_Latch::IDC_HIGH_UNIT, CDI_Latch::IDC_HIGH_CAPTION, "高信号最小宽度"},
    {CDI_Latch::IDC_LOW, CDI_Latch::IDC_LOW_UNIT, CDI_Latch::IDC_LOW_CAPTION, "低信号最小宽度"},
};
constexpr int kEditWidth = 50;  // dialog units
}  // namespace di_latch
}  // namespace

CDI_Latch::CDI_Latch(CBatchList& list, int nChannel) : CReadRow(list, nChannel) {
  using namespace di_latch;
  QGridLayout* grid = Frame(QStringLiteral("DI%1").arg(nChannel), QStringLiteral("设置本通道"));
  int col = 0;
  for (const WidthColumn& c : kColumns) {
    // Only row 0 has captions, each spanning its edit and the unit label beside it. The two widths
    // thus take grid columns 0 to 3.
    if (nChannel == 0)
      grid->addWidget(kiv::makeControl<QLabel>(c.captionId, QString::fromUtf8(c.caption), m_pBox), 0, col, 1, 2);
    grid->addWidget(kiv::form::edit(c.editId, m_pBox, kEditWidth), 1, col);
    grid->addWidget(kiv::makeControl<QLabel>(c.unitId, QStringLiteral("ms"), m_pBox), 1, col + 1);
    col += 2;
  }
}

// Widths are 32 bits unsigned (4294967295 shows as such, not as -1).
void CDI_Latch::ShowReads(const kiv::batch::Reads& reads) {
  for (auto [k, id] : {std::pair{kLow, int(IDC_LOW)}, std::pair{kHigh, int(IDC_HIGH)}}) {
    const kiv::StoredRange range = m_list.Spec().param[size_t(k)].range;
    // An unread width passes through Map unconverted, so the edit gets the not-read state.
    kiv::ShowRead(this, id, reads[size_t(k)].Map([range](int32_t v) { return QString::number(kiv::batch::FileValue(v, range)); }));
  }
}

kiv::batch::RowValues CDI_Latch::Values() const {
  using namespace di_latch;
  auto* self = const_cast<CDI_Latch*>(this);
  RowValues v{};
  // A text that is not a number keeps the stored value; the writes refuse it first (CheckTyped).
  for (auto [k, id] : {std::pair{kLow, int(IDC_LOW)}, std::pair{kHigh, int(IDC_HIGH)}})
    if (const auto typed = kiv::ParseStoredValue(kiv::itemText(self, id), m_list.Spec().param[size_t(k)].range))
      v[size_t(k)] = int32_t(*typed);
  return v;
}

// An empty edit of a width never read is no entry: nothing of it is written.
bool CDI_Latch::CheckTyped() {
  for (auto [k, id] : {std::pair{kLow, int(IDC_LOW)}, std::pair{kHigh, int(IDC_HIGH)}}) {
    // An empty edit of a width that is known does go on to the check below.
    if (kiv::itemText(this, id).isEmpty() && !m_list.ParamKnown(m_nChannel, k)) continue;
    if (!kiv::CheckStoredItem(this, id, m_list.Spec().param[size_t(k)].range)) return false;
  }
  return true;
}

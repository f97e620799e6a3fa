#include "dialogs/analog/CDlgConvertUpDown.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDlgConvertUpDownList.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/ChannelParams.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {
namespace dlg_convert_up_down {

using kiv::analog::Floats;

constexpr int kEditW = 50;  // dialog units
// Grid columns in reading order: edit id, its register-order index, caption id and text.
struct Column {
  int id;
  int index;
  int captionId;
  const char* caption;
};
constexpr Column kColumns[] = {
    {CDlgConvertUpDown::IDC_DATA_UPPER, CDlgConvertUpDown::kDataUpper, 2675, "工程上限值"},
    {CDlgConvertUpDown::IDC_DATA_LOWER, CDlgConvertUpDown::kDataLower, 2676, "工程下限值"},
    {CDlgConvertUpDown::IDC_CODE_UPPER, CDlgConvertUpDown::kCodeUpper, 2678, "数值上限值"},
    {CDlgConvertUpDown::IDC_CODE_LOWER, CDlgConvertUpDown::kCodeLower, 2677, "数值下限值"},
};
QString Fixed2(float v) { return QString::asprintf("%.2f", double(v)); }

}  // namespace dlg_convert_up_down
}  // namespace

CDlgConvertUpDown::CDlgConvertUpDown(CAIFloatList& list, int nChannel) : CAIFloatRow(list, nChannel) {
  using namespace dlg_convert_up_down;
  QGridLayout* grid = Build(4);
  for (int i = 0; i < 4; ++i) {
    Caption(grid, i, kColumns[i].captionId, kColumns[i].caption);
    grid->addWidget(kiv::form::edit(kColumns[i].id, m_pBox, kEditW), 1, i);
  }
}

int CDlgConvertUpDown::FloatEdit(int index) const {
  using namespace dlg_convert_up_down;
  for (const Column& c : kColumns)
    if (c.index == index) return c.id;
  return 0;
}

std::optional<kiv::analog::Floats> CDlgConvertUpDown::Typed(bool refuse) const {
  using namespace dlg_convert_up_down;
  Floats f{};
  for (const Column& c : kColumns) {
    const std::optional<float> v = TypedFloat(c.index, refuse);
    if (!v) return std::nullopt;
    f[c.index] = *v;
  }
  return f;
}

// The code limits within the channel's range; a range the module never gave bounds nothing. The
// row's own set takes a limit outside the range on either side (a lower one above it to the
// minimum); set-all only a lower limit below the minimum and an upper one above the maximum.
void CDlgConvertUpDown::Clamp(kiv::analog::Floats& f, bool bothSides) const {
  float min = 0, max = 0;
  QString unit;
  if (!kiv::known::Is<&SAnalogChannelParam::wRange>(Record()) || !GetRangeLimits(Record().wRange, min, max, unit))
    return;
  if (f[kCodeLower] < min || (bothSides && f[kCodeLower] > max)) f[kCodeLower] = min;
  if (f[kCodeUpper] > max || (bothSides && f[kCodeUpper] < min)) f[kCodeUpper] = max;
}

kiv::analog::Floats CDlgConvertUpDown::ReadRowValues() const {
  using namespace dlg_convert_up_down;
  Floats f = Typed(true).value_or(m_floatList.StoredFloats(m_nChannel));
  Clamp(f, false);
  return f;
}

bool CDlgConvertUpDown::HasEqualLimits(const kiv::analog::Floats& f) {
  return f[kDataUpper] == f[kDataLower] || f[kCodeUpper] == f[kCodeLower];
}

// Set-all refuses equal limits only (an upper limit below its lower one is written); a refused
// row, like a text that is no number, stops it before any channel is written.
bool CDlgConvertUpDown::CheckTyped() {
  if (!CAIFloatRow::CheckTyped()) return false;
  if (!HasEqualLimits(ReadRowValues())) return true;
  kiv::appMessageBox(this, QStringLiteral("通道%1有上限值等于下限值的参数,请重新设置。").arg(m_nChannel));
  return false;
}

void CDlgConvertUpDown::OnBnClickedSet() {
  using namespace dlg_convert_up_down;
  const std::optional<Floats> checked = Typed(true);
  if (!checked) return;
  Floats f = *checked;
  if (f[kDataUpper] <= f[kDataLower] || f[kCodeUpper] <= f[kCodeLower]) {
    kiv::appMessageBox(this, QStringLiteral("通道%1有上限值等于或小于下限值的参数,请重新设置。").arg(m_nChannel));
    ShowRecord();
    return;
  }
  const Floats typed = f;
  Clamp(f, true);
  if (f[kCodeLower] != typed[kCodeLower]) kiv::setItemText(this, IDC_CODE_LOWER, Fixed2(f[kCodeLower]));
  if (f[kCodeUpper] != typed[kCodeUpper]) kiv::setItemText(this, IDC_CODE_UPPER, Fixed2(f[kCodeUpper]));
  const int reg = CDlgConvertUpDownList::kBase + 8 * m_nChannel;
  if (QMR8642K_WriteMultiRegsFloat32(List().Handle(), List().m_nAddress, reg, 4, f.data())) {
    m_floatList.StoreFloats(m_nChannel, f);
  } else {
    List().LogText(QStringLiteral("设置上下限值失败"));
    ShowRecord();  // the limits the module holds, not the refused ones
  }
  List().NotifyLive(m_nChannel);
}

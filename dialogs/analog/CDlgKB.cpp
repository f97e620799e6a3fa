/*
 * Shows one channel's two conversion factors and sends them to the module as two separate writes.
 * Both texts must parse before either is sent. After that each factor stands alone: the record
 * takes it if its write succeeds, and a failure is logged.
 */
#include "dialogs/analog/CDlgKB.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDlgKBList.h"
#include "pages/base/ChannelParams.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {
namespace dlg_kb {

constexpr int kEditW = 60;  // dialog units

}  // namespace dlg_kb
}  // namespace

CDlgKB::CDlgKB(CAIFloatList& list, int nChannel) : CAIFloatRow(list, nChannel) {
  using namespace dlg_kb;
  QGridLayout* grid = Build(2);
  Caption(grid, 0, 2679, "K值");
  Caption(grid, 1, 2681, "B值");
  grid->addWidget(kiv::form::edit(IDC_K, m_pBox, kEditW), 1, 0);
  grid->addWidget(kiv::form::edit(IDC_B, m_pBox, kEditW), 1, 1);
}

bool CDlgKB::ReadKBValues(SAnalogChannelParam& record, QWidget* dlg, bool refuse) {
  const auto typed = [dlg, refuse](int id) {
    const QString text = kiv::itemText(dlg, id);
    return refuse ? kiv::analog::CheckStoredFloat(dlg, text) : kiv::analog::ParseStoredFloat(text);
  };
  // K is checked first, so with two bad texts and `refuse` set just one box appears.
  const std::optional<float> k = typed(IDC_K);
  if (!k) return false;
  const std::optional<float> b = typed(IDC_B);
  if (!b) return false;
  record.fK = *k;
  record.fB = *b;
  return true;
}

void CDlgKB::OnBnClickedSet() {
  // A scratch record, so the channel's own record changes only after a successful write.
  SAnalogChannelParam typed;
  if (!ReadKBValues(typed, this)) return;
  // A float fills two registers, so a K, B pair takes four: channel 3 has K at 5212 and B at 5214.
  const int reg = CDlgKBList::kBase + 4 * m_nChannel;
  // B is written whatever became of K.
  if (QMR8642K_WriteMultiRegsFloat32(List().Handle(), List().m_nAddress, reg, 1, &typed.fK))
    kiv::known::Take<&SAnalogChannelParam::fK>(Record(), typed.fK);
  else
    List().LogText(QStringLiteral("设置K值失败"));
  if (QMR8642K_WriteMultiRegsFloat32(List().Handle(), List().m_nAddress, reg + 2, 1, &typed.fB))
    kiv::known::Take<&SAnalogChannelParam::fB>(Record(), typed.fB);
  else
    List().LogText(QStringLiteral("设置B值失败"));
  List().NotifyLive(m_nChannel);
}

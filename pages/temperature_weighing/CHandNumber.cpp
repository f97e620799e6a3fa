#include "pages/temperature_weighing/CHandNumber.h"

#include "dialogs/analog/HandNumberTemplate.h"
#include "pages/base/StoredValue.h"
#include "pages/temperature_weighing/CQMR3574.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

using namespace kiv::sensors;

CHandNumber::CHandNumber(CQMR3574* pOwner, QWidget* parent) : QDialog(parent), m_pOwner(pOwner) {
  BuildHandNumberTemplate(this, [this] { OnOK(); });
}

int CHandNumber::DoModal() {
  OnInitDialog();
  return RunModal(*this);
}

void CHandNumber::OnInitDialog() {
  kiv::setItemText(this, kOldNumberEditId, QString::number(m_pOwner->m_byCurrentNumber));
  kiv::showItem(this, kNewNumberEditId, true);
}

void CHandNumber::OnOK() {
  const std::optional<int64_t> value = kiv::ParseStoredValue(kiv::itemText(this, kNewNumberEditId), {0, 127});
  if (!value) {
    kiv::messageBox(this, QStringLiteral("编号范围应在0~127,请重新输入!"), windowTitle());
    kiv::setItemText(this, kNewNumberEditId, QStringLiteral("0"));
    return;
  }
  m_pOwner->m_byNewNumber = uint8_t(*value);
  accept();
}

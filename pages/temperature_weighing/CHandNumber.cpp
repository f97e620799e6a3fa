/*
 * Runs a modal dialog that shows its owner's current number and takes a new one. DoModal fills the
 * fields before it enters the modal loop, and OK leads to OnOK, which either stores the number in
 * the owner and accepts or reports the range and keeps the dialog open.
 */
#include "pages/temperature_weighing/CHandNumber.h"

#include "dialogs/analog/HandNumberTemplate.h"
#include "pages/base/StoredValue.h"
#include "pages/temperature_weighing/CQMR3574.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

namespace {
namespace hand_number {
using namespace kiv::sensors;
}  // namespace hand_number
}  // namespace

CHandNumber::CHandNumber(CQMR3574* pOwner, QWidget* parent) : QDialog(parent), m_pOwner(pOwner) {
  using namespace hand_number;
  BuildHandNumberTemplate(this, [this] { OnOK(); });
}

int CHandNumber::DoModal() {
  using namespace hand_number;
  OnInitDialog();
  return RunModal(*this);
}

void CHandNumber::OnInitDialog() {
  using namespace hand_number;
  kiv::setItemText(this, kOldNumberEditId, QString::number(m_pOwner->m_byCurrentNumber));
  kiv::showItem(this, kNewNumberEditId, true);
}

void CHandNumber::OnOK() {
  using namespace hand_number;
  const std::optional<int64_t> value = kiv::ParseStoredValue(kiv::itemText(this, kNewNumberEditId), {0, 127});
  if (!value) {
    kiv::messageBox(this, QStringLiteral("编号范围应在0~127,请重新输入!"), windowTitle());
    kiv::setItemText(this, kNewNumberEditId, QStringLiteral("0"));
    return;
  }
  // The range check above makes the narrowing lossless, and storing before accept lets DoModal's
  // caller find the number in place.
  m_pOwner->m_byNewNumber = uint8_t(*value);
  accept();
}

/*
 * Asks for a new sensor number out of a small fixed range: the constructor builds the controls,
 * DoModal fills them and runs the dialog, and OnOK stores the choice before it closes, so the
 * chosen number counts only after an accepted run.
 */
#include "dialogs/analog/CHandNumber_.h"

#include "dialogs/analog/HandNumberTemplate.h"
#include "platform/DialogBuilder.h"

#include <QComboBox>

namespace {
namespace hand_number {

using namespace kiv::sensors;

}  // namespace hand_number
}  // namespace

CHandNumber_::CHandNumber_(int nCurrentNumber, QWidget* parent) : QDialog(parent), m_nCurrent(nCurrentNumber) {
  using namespace hand_number;
  BuildHandNumberTemplate(this, [this] { OnOK(); });
}

int CHandNumber_::DoModal() {
  using namespace hand_number;
  OnInitDialog();
  return RunModal(*this);
}

void CHandNumber_::OnInitDialog() {
  using namespace hand_number;
  kiv::setItemText(this, kOldNumberEditId, QString::number(m_nCurrent));
  QComboBox* combo = kiv::comboItem(this, kNewNumberComboId);
  combo->show();
  combo->clear();
  for (int i = 0; i < kChoices; ++i) kiv::addComboItem(combo, QString::number(i));
  // Nothing is preselected, so OK pressed straight away ends in the reject branch of OnOK.
  kiv::setComboSelection(combo, -1);
  kiv::setItemText(this, kNewNumberLabelId, QStringLiteral("新编号(0~%1)").arg(kChoices - 1));
}

void CHandNumber_::OnOK() {
  using namespace hand_number;
  m_nChosen = kiv::comboSelection(kiv::comboItem(this, kNewNumberComboId));
  // Without a choice there is no number to send (it would go out as 255).
  if (m_nChosen < 0) {
    reject();
    return;
  }
  accept();
}

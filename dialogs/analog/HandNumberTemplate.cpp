/*
 * Builds the renumbering dialog's widgets and runs such a dialog modally. The builder leaves both
 * inputs for the new number hidden, so the caller has to show the one it uses before the dialog
 * runs. A runner kept in one function-local static can answer in place of exec().
 */
#include "dialogs/analog/HandNumberTemplate.h"

#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kiv::sensors {
namespace {
ModalRunner& Runner() {
  static ModalRunner runner;
  return runner;
}
}  // namespace

void BuildHandNumberTemplate(QDialog* dlg, std::function<void()> onOk) {
  dlg->setWindowTitle(QStringLiteral("手动修改编号"));
  kiv::setWindowKeys(dlg, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  const QFont f = dlg->font();
  auto* grid = new QGridLayout;
  auto* old = form::valueEdit(kOldNumberEditId, dlg, 50);
  old->setEnabled(false);
  form::labelledRow(grid, 0, QStringLiteral("旧编号"), {old});
  auto* label = makeControl<QLabel>(kNewNumberLabelId, QStringLiteral("新编号(0~127)"), dlg);
  auto* edit = form::edit(kNewNumberEditId, dlg, 50);
  edit->hide();
  auto* combo = makeControl<QComboBox>(kNewNumberComboId, dlg);
  combo->setFixedWidth(dluX(f, 50));
  combo->hide();
  grid->addWidget(label, 1, 0);
  grid->addWidget(edit, 1, 1);
  grid->addWidget(combo, 1, 2);
  auto* ok = form::button(IDOK, QStringLiteral("确定"), dlg);
  auto* cancel = form::button(IDCANCEL, QStringLiteral("取消"), dlg);
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(dlg);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  // OK only runs onOk, so the dialog stays open until that callback closes it, which lets it
  // refuse a bad number; Cancel rejects directly.
  QObject::connect(ok, &QPushButton::clicked, dlg, std::move(onOk));
  QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
}

// An installed runner's result is returned unchanged; otherwise anything but Accepted, such as
// closing the window, gives IDCANCEL.
int RunModal(QDialog& dlg) {
  if (Runner()) return Runner()(dlg);
  return dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Returns the replaced runner so the caller can put it back; an empty one restores exec().
ModalRunner SetModalRunner(ModalRunner runner) {
  ModalRunner previous = std::move(Runner());
  Runner() = std::move(runner);
  return previous;
}

}  // namespace kiv::sensors

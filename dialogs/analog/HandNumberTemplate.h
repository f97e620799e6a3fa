#pragma once
// Template 203 "手动修改编号" shared by the two renumbering dialogs, and the one way they are run
// modally (a test answers them instead of the user).
#include <QDialog>

#include <functional>

namespace kiv::sensors {

constexpr unsigned kHandNumberTemplate = 203;
constexpr int kNewNumberLabelId = 2201;
constexpr int kOldNumberEditId = 1349;
constexpr int kNewNumberEditId = 1350;
constexpr int kNewNumberComboId = 1344;

// OK (1), Cancel (2), "旧编号", label 2201, the disabled edit 1349, the hidden edit 1350 and the
// hidden combo 1344. OK and Cancel call the dialog's accept/reject slots through `onOk`.
void BuildHandNumberTemplate(QDialog* dlg, std::function<void()> onOk);

// exec(), or the runner a test installed (it gets the initialised dialog and returns IDOK/IDCANCEL).
using ModalRunner = std::function<int(QDialog&)>;
int RunModal(QDialog& dlg);
ModalRunner SetModalRunner(ModalRunner runner);

}  // namespace kiv::sensors

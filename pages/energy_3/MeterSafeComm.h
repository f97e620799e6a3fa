#pragma once
// The register-map meters' safe communication (time and mode registers), set from an edit and a
// combo of the page or of its relay pop-up: the value is checked (time) and written; a refused or
// failed one is a log row and a box, and the control shows the stored value again. A stored value
// not read is an empty edit, a combo without selection.
#include "pages/base/ReadValue.h"

class QWidget;

namespace kiv::energy_3 {

void ShowSafeComm(QWidget* dlg, int timeId, const kiv::ReadValue<int>& time, int modeId,
                  const kiv::ReadValue<int>& mode);
void SetSafeTime(QWidget* dlg, int handle, int address, int editId, kiv::ReadValue<int>& stored);
void SetSafeMode(QWidget* dlg, int handle, int address, int comboId, kiv::ReadValue<int>& stored);

}  // namespace kiv::energy_3

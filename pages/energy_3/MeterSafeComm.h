#pragma once
// The register-map meters' safe communication (time and mode registers), set from an edit and a
// combo of the page or of its relay pop-up: the value is checked (time) and written; a refused or
// failed one is a log row and a box, and the control shows the stored value again. A stored value
// of -1 is unread: an empty edit, a combo without selection.
class QWidget;

namespace kiv::energy_3 {

void ShowSafeComm(QWidget* dlg, int timeId, int time, int modeId, int mode);
void SetSafeTime(QWidget* dlg, int handle, int address, int editId, int& stored);
void SetSafeMode(QWidget* dlg, int handle, int address, int comboId, int& stored);

}  // namespace kiv::energy_3

#include "pages/energy_3/MeterSafeComm.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/StoredValue.h"
#include "pages/base/WindowFailure.h"
#include "pages/energy_3/Models.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QComboBox>

#include <algorithm>
#include <cstdint>

namespace kiv::energy_3 {

void ShowSafeComm(QWidget* dlg, int timeId, int time, int modeId, int mode) {
  kiv::setItemText(dlg, timeId, time < 0 ? QString() : QString::number(time));
  kiv::setComboSelection(kiv::comboItem(dlg, modeId), mode);
}

void SetSafeTime(QWidget* dlg, int handle, int address, int editId, int& stored) {
  if (const auto value = kiv::CheckStoredItem(dlg, editId)) {
    const uint16_t time = uint16_t(*value);
    if (QMR8642K_WriteMultiRegsUInt16(handle, address, regmap::kSafeTime, 1, &time)) {
      stored = time;
      return;
    }
    kiv::WindowFailureBox(dlg, QStringLiteral("设置安全通信时间失败!"));
  }
  kiv::setItemText(dlg, editId, stored < 0 ? QString() : QString::number(stored));
}

void SetSafeMode(QWidget* dlg, int handle, int address, int comboId, int& stored) {
  QComboBox* combo = kiv::comboItem(dlg, comboId);
  const int selected = kiv::comboSelection(combo);
  if (selected < 0) return;
  const uint16_t index = uint16_t(selected);
  if (QMR8642K_WriteMultiRegsUInt16(handle, address, regmap::kSafeMode, 1, &index)) {
    stored = index;
    return;
  }
  kiv::WindowFailureBox(dlg, QStringLiteral("设置安全通信模式失败!"));
  kiv::setComboSelection(combo, stored);
}

}  // namespace kiv::energy_3

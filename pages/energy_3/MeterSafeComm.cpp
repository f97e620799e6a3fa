/*
 * Shows and writes the safe communication time and mode for whichever window passes its control
 * ids. The caller owns the stored values: the setters change them only after the module accepted
 * the write, and ShowRead puts the old value back after a failure.
 */
#include "pages/energy_3/MeterSafeComm.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "pages/base/WindowFailure.h"
#include "pages/energy_3/Models.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QComboBox>

#include <algorithm>
#include <cstdint>

namespace kiv::energy_3 {

namespace {
namespace meter_safe_comm {
kiv::ReadText TimeText(const kiv::ReadValue<int>& time) {
  return time.Map([](int t) { return QString::number(t); });
}
}  // namespace meter_safe_comm
}  // namespace

void ShowSafeComm(QWidget* dlg, int timeId, const kiv::ReadValue<int>& time, int modeId,
                  const kiv::ReadValue<int>& mode) {
  kiv::ShowRead(dlg, timeId, meter_safe_comm::TimeText(time));
  kiv::ShowRead(dlg, modeId, mode);
}

void SetSafeTime(QWidget* dlg, int handle, int address, int editId, kiv::ReadValue<int>& stored) {
  // An entry that fails the check skips the write and drops to the last line, which restores the
  // edit.
  if (const auto value = kiv::CheckStoredItem(dlg, editId)) {
    const uint16_t time = uint16_t(*value);
    if (QMR8642K_WriteMultiRegsUInt16(handle, address, regmap::kSafeTime, 1, &time)) {
      stored = kiv::ReadOf(int(time));
      return;
    }
    kiv::WindowFailureBox(dlg, QStringLiteral("设置安全通信时间失败!"));
  }
  kiv::ShowRead(dlg, editId, meter_safe_comm::TimeText(stored));
}

void SetSafeMode(QWidget* dlg, int handle, int address, int comboId, kiv::ReadValue<int>& stored) {
  QComboBox* combo = kiv::comboItem(dlg, comboId);
  const int selected = kiv::comboSelection(combo);
  // Without a selection nothing is written and the stored mode stays.
  if (selected < 0) return;
  // The combo index itself is the register value, so the order of the items must match the
  // module's mode codes.
  const uint16_t index = uint16_t(selected);
  if (QMR8642K_WriteMultiRegsUInt16(handle, address, regmap::kSafeMode, 1, &index)) {
    stored = kiv::ReadOf(int(index));
    return;
  }
  kiv::WindowFailureBox(dlg, QStringLiteral("设置安全通信模式失败!"));
  kiv::ShowRead(combo, stored);
}

}  // namespace kiv::energy_3

/*
 * Reads an edit as a 16-bit register value and leaves the caller's variable untouched on refusal.
 */
#include "pages/base/EnergySettings.h"

#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

namespace kiv::energy {

bool TakeRegisterValue(QWidget* dlg, int editId, const QString& what, uint16_t& value) {
  int used = 0;
  // Parsing to 64 bits lets 70000 reach the range test instead of wrapping to 4464.
  const int64_t v = kiv::crt::toInteger<int64_t>(kiv::itemText(dlg, editId), 10, &used);
  if (used == 0 || v < 0 || v > 0xFFFF) {
    kiv::appMessageBox(QStringLiteral("%1超出范围(0~65535)").arg(what), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
    return false;
  }
  value = uint16_t(v);
  return true;
}

}  // namespace kiv::energy

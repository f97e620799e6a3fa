/*
 * Lays out the safe time's row and moves the time between its edit and the module. The row's
 * `call` picks the library function in ReadSafeTime and WriteSafeTime, so the other functions here
 * need not know which register or call is behind it. SetSafeTime runs the whole path: it checks
 * the text, writes the value and, when the write fails, reads the time again to put the edit
 * right. Both switches turn the library's result into a bool.
 */
#include "pages/base/SafeTimeSetting.h"

#include "devicelib/QMR8642K_32.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace kiv {

namespace {
// Row texts may be null or empty, and both mean that the row has none.
bool Has(const char* text) { return text && *text; }
}  // namespace

SafeTimeControls safeTimeRow(QGridLayout* grid, int row, QWidget* parent, const SafeTimeRow& r, int* nextRow) {
  SafeTimeControls c;
  c.edit = form::edit(r.editId, parent, r.editWidth, Qt::AlignRight | Qt::AlignVCenter);
  if (Has(r.unit)) c.unit = new QLabel(QString::fromUtf8(r.unit), parent);
  if (r.buttonId) c.set = form::button(r.buttonId, QStringLiteral("设置"), parent);
  if (Has(r.hint)) c.hint = new QLabel(QString::fromUtf8(r.hint), parent);
  const bool below = r.hintAt == SafeTimeHint::Below;
  const bool afterUnit = r.hintAt == SafeTimeHint::AfterUnit;
  // Reading order of the row, without the controls it does not have.
  QWidget* const hint = below ? nullptr : c.hint;
  QWidget* const set = c.set;
  // The note and the button swap places for AfterUnit: edit, unit, note, button instead of edit,
  // unit, button, note. A note that goes below is null here and takes no place.
  const std::array<QWidget*, 4> order{c.edit, c.unit, afterUnit ? hint : set, afterUnit ? set : hint};
  std::array<QWidget*, 4> cells{};
  // Closes the gaps and keeps the order: without a unit or note, {edit, null, button, null}
  // becomes {edit, button, null, null}. The cells start as null, so those left over at the end
  // stay null.
  std::copy_if(order.begin(), order.end(), cells.begin(), [](QWidget* w) { return w != nullptr; });
  const QString caption = QString::fromUtf8(r.caption);
  if (r.packed) {
    auto* box = new QWidget(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : cells)
      if (w) line->addWidget(w);
    line->addStretch(1);
    form::labelledRow(grid, row, caption, {box});
  } else {
    form::labelledRow(grid, row, caption, {cells[0], cells[1], cells[2], cells[3]});
  }
  // Moves `row` on, so that the next free row counts the note: a setting in row 2 with a note
  // below puts it in row 3 and gives 4, without one it gives 3.
  if (c.hint && below) grid->addWidget(c.hint, ++row, 1, 1, 3);
  if (nextRow) *nextRow = row + 1;
  return c;
}

bool ReadSafeTime(int32_t hDevice, int address, const SafeTimeRow& r, int32_t* time) {
  switch (r.call) {
    case SafeTimeCall::Named: return QMR8642K_GetDevSafeTime(hDevice, address, time) != 0;
    case SafeTimeCall::Register: return QMR8642K_GetDevSafeTime_Addr(hDevice, address, r.reg, time) != 0;
    case SafeTimeCall::Watchdog: return QMR8642K_WdgGetTime(hDevice, address, time, 1, 2) != 0;
    case SafeTimeCall::WatchdogAt: return QMR8642K_WdgGetTime_Addr(hDevice, address, r.reg, time, 1, 2) != 0;
    case SafeTimeCall::Holding:
    case SafeTimeCall::HoldingWatchdog: {
      uint16_t word = 0;
      // The register is read into a 16-bit word of its own and widened without a sign, 0 to 65535;
      // on failure `*time` is left untouched.
      if (!QMR8642K_ReadMultiRegsUInt16(hDevice, address, r.reg, 1, &word)) return false;
      *time = word;
      return true;
    }
  }
  return false;
}

bool WriteSafeTime(int32_t hDevice, int address, const SafeTimeRow& r, int32_t time) {
  switch (r.call) {
    case SafeTimeCall::Named: return QMR8642K_SetDevSafeTime(hDevice, address, time) != 0;
    case SafeTimeCall::Register: return QMR8642K_SetDevSafeTime_Addr(hDevice, address, r.reg, time) != 0;
    case SafeTimeCall::Watchdog: return QMR8642K_WdgSetTime(hDevice, address, &time, 1, 2) != 0;
    case SafeTimeCall::WatchdogAt: return QMR8642K_WdgSetTime_Addr(hDevice, address, r.reg, &time, 1, 2) != 0;
    // Reading and writing differ for this call: the read above takes the holding register `reg`,
    // while the write goes through the watchdog call and does not use `reg`.
    case SafeTimeCall::HoldingWatchdog: return QMR8642K_WdgSetTime(hDevice, address, &time, 1, 2) != 0;
    case SafeTimeCall::Holding: {
      const uint16_t word = uint16_t(time);  // checked against the row's range first
      return QMR8642K_WriteMultiRegsUInt16(hDevice, address, r.reg, 1, &word) != 0;
    }
  }
  return false;
}

void ShowSafeTime(QWidget* page, const SafeTimeRow& r, int32_t time) {
  kiv::setItemText(page, r.editId, QString::number(time));
}

SafeTimeWrite SetSafeTime(QWidget* page, int32_t hDevice, int address, const SafeTimeRow& r,
                          const std::function<void(const QString&)>& log, const ReadValue<int32_t>& before) {
  const QString text = kiv::itemText(page, r.editId);
  // With a refusal text of its own the row is checked by the parser that shows no box, so the user
  // sees one message and not the range box as well.
  const std::optional<int64_t> checked =
      Has(r.refusal) ? ParseStoredValue(text, r.range) : CheckStoredValue(page, text, r.range);
  if (!checked) {
    if (Has(r.refusal)) kiv::messageBox(page, QString::fromUtf8(r.refusal), QString(), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
    // The default result is Refused with no held time, which tells the caller that the module was
    // not touched.
    return {};
  }
  SafeTimeWrite w;
  // Set before the write, so the early return below already carries the right outcome.
  w.outcome = SafeTimeWrite::Failed;
  w.value = int32_t(*checked);
  if (!WriteSafeTime(hDevice, address, r, w.value)) {
    if (log && Has(r.failure)) log(QString::fromUtf8(r.failure));
    // The edit goes back to what the module holds, not the time it refused (empty: not read).
    int32_t held = 0;
    const bool read = ReadSafeTime(hDevice, address, r, &held);
    w.held = before.Refreshed(FromCall(read, held));
    if (w.held) ShowSafeTime(page, r, w.held.Value());
    else kiv::setItemText(page, r.editId, QString());
    return w;
  }
  w.outcome = SafeTimeWrite::Written;
  // The written value counts as held without being read back, and the edit keeps the text as
  // typed.
  w.held = ReadOf(w.value);
  if (log && Has(r.success)) log(QString::fromUtf8(r.success));
  return w;
}

}  // namespace kiv

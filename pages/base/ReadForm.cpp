/*
 * Draws readings on Qt controls, each kind with its own look for a value that was not read. The
 * overloads taking an id look the control up, report false when it is missing or of the wrong
 * kind, and pass the drawing to the widget overloads.
 */
#include "pages/base/ReadForm.h"

#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QComboBox>

namespace kiv {

// A number that is none is no value: drawn not read.
bool ShowRead(QWidget* dlg, int id, const ReadText& text) {
  // A read text like "nan KW" is blanked too.
  return setItemText(dlg, id, text && !NonNumberText(text.Value()) ? text.Value() : QString());
}

bool ShowRead(QWidget* dlg, int id, const ReadValue<int>& row) {
  QComboBox* combo = comboItem(dlg, id);
  if (!combo) return false;
  ShowRead(combo, row);
  return true;
}

bool ShowRead(QWidget* dlg, int id, const ReadValue<bool>& on) {
  QWidget* w = item(dlg, id);
  if (auto* picture = qobject_cast<StatePicture*>(w)) {
    ShowRead(picture, on);
    return true;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    ShowRead(button, on);
    return true;
  }
  return false;
}

void ShowRead(QComboBox* combo, const ReadValue<int>& row) {
  const int index = row.ValueOr(-1);
  // With 3 rows, 0 to 2 are selected; 3, or the -1 of an unread value, clears the selection.
  setComboSelection(combo, index >= 0 && index < combo->count() ? index : -1);
}

void ShowRead(QAbstractButton* button, const ReadValue<bool>& on) {
  if (auto* box = qobject_cast<QCheckBox*>(button)) {
    box->setTristate(!on.IsRead());  // a box shown on or off toggles between the two
    box->setCheckState(!on ? Qt::PartiallyChecked : on.Value() ? Qt::Checked : Qt::Unchecked);
    return;
  }
  if (auto* picture = qobject_cast<StatePicture*>(button)) return ShowRead(picture, on);
  // Other buttons have no third state, so unread looks the same as off.
  button->setChecked(on.ValueOr(false));
}

void ShowRead(StatePicture* picture, const ReadValue<bool>& on) {
  picture->setState(!on ? PictureState::Unknown : on.Value() ? PictureState::On : PictureState::Off);
}

}  // namespace kiv

#pragma once
// The form helpers that draw a read (ReadValue.h) on a control: the value when read, else the
// not-read state of that kind of control. By number (the control of `dlg`) or on the widget.
//   text (line edit, label, unit label, read-only combo text): the text, or empty
//   combo row:                                                 the row, or no selection
//   check box:                                                 ticked or not, or neither (partially)
//   state picture:                                             on or off, or the unknown picture
// Each returns false when there is no such control (a control the page's model leaves out).
#include "pages/base/ReadValue.h"

class QAbstractButton;
class QComboBox;
class QWidget;

namespace kiv {

class StatePicture;

// A text control (line edit, label, button caption, editable combo, text edit).
bool ShowRead(QWidget* dlg, int id, const ReadText& text);
// A combo's row (index into its rows); a row the combo does not have selects none.
bool ShowRead(QWidget* dlg, int id, const ReadValue<int>& row);
// A check box, a check button or a state picture.
bool ShowRead(QWidget* dlg, int id, const ReadValue<bool>& on);

void ShowRead(QComboBox* combo, const ReadValue<int>& row);
void ShowRead(QAbstractButton* button, const ReadValue<bool>& on);
void ShowRead(StatePicture* picture, const ReadValue<bool>& on);

}  // namespace kiv

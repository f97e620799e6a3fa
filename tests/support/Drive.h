#pragma once
// Drives numbered controls as a user would: only enabled controls react, and the notifications
// are the user's (clicked, activated, textEdited), not the program's.
#include <QString>

class QWidget;

namespace kiv::test {

// Clicks the button, check box or radio button; false when it is missing or disabled.
bool click(QWidget* dlg, int id);
// Picks a combo row as the user does (emits activated); false when missing, disabled or out of range.
bool choose(QWidget* dlg, int id, int row);
// Replaces the edit's text by typing it; false when missing, disabled or read-only.
bool type(QWidget* dlg, int id, const QString& text);
// Presses Enter in the control.
bool pressEnter(QWidget* dlg, int id);

}  // namespace kiv::test

#pragma once
// A window that a page opened (a dialog of the module) reports a failed module call as the page
// does: a row of the page's operation log, and a box over the window titled with the module (the
// page owns the boxes raised over its windows, kiv::BoxOwner).
#include <QString>

class CBaseDlgClass;
class QWidget;

namespace kiv {

// The page the widget is, or lies inside (the nearest), or null.
CBaseDlgClass* PageOf(QWidget* widget);

// The row of a failure text: the text up to its last "失败" ("设置电压量程失败，请重试!" ->
// "设置电压量程失败"); a text without one as it is.
QString FailureRow(const QString& text);

// The failure's row in the log of the window's page; false (nothing logged) without a page.
bool LogWindowFailure(QWidget* window, const QString& text);
// The row, then an OK box with the text over the window.
void WindowFailureBox(QWidget* window, const QString& text);

}  // namespace kiv

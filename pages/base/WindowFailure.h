#pragma once
// A window that a page opened (a dialog of the module) reports a failed module call as the page
// does: a row of the module page's operation log (its model and address, shown or not), and a box
// over the window titled with the module (the page owns the boxes raised over its windows,
// kiv::BoxOwner).
#include <QString>

class CBaseDlgClass;
class QWidget;

namespace kiv {

// The page the widget is, or lies inside (the nearest), or null.
CBaseDlgClass* PageOf(QWidget* widget);

// The row of a failure text: the text up to its last "失败" ("设置电压量程失败，请重试!" ->
// "设置电压量程失败"); a text without one as it is. A subject (a phase or channel the failed call
// was about) follows the leading "获取", "设置" or "读取" ("获取报警信号失败！", "B相" ->
// "获取B相报警信号失败"), or leads a text without one.
QString FailureRow(const QString& text, const QString& subject = {});

// The failure's row in the log of the window's module page; false (nothing logged) without a page.
bool LogWindowFailure(QWidget* window, const QString& text, const QString& subject = {});
// The row, then an OK box with the text over the window.
void WindowFailureBox(QWidget* window, const QString& text, const QString& subject = {});
// The module did not take the end of its active upload (it may go on sending): the row, and the
// box unless the page is closing.
void UploadEndRefused(QWidget* page, bool closing);

}  // namespace kiv

#pragma once
// Controls by number. A dialog's builder gives every numbered control its number, and handlers
// and tests find it by that number. Typed helpers read and set the usual control kinds.
#include <QAbstractButton>
#include <QIcon>
#include <QSize>
#include <QString>
#include <QStyle>

#include <cstdint>
#include <utility>

class QComboBox;
class QFont;
class QWidget;

namespace kiv {

constexpr int IDC_STATIC = -1;

// Check states, as buttons report them.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

// A numbered push button is never auto-default: Enter in a form presses no button unless its
// builder makes one the default (setDefault).
void setControlId(QWidget* control, int id);
// Makes a control and gives it its number: makeControl<QPushButton>(1357, "打开", parent).
template <class W, class... Args>
W* makeControl(int id, Args&&... args) {
  W* w = new W(std::forward<Args>(args)...);
  setControlId(w, id);
  return w;
}
// The control's number, or 0 when it has none.
int controlId(const QWidget* control);

// Marks a child dialog (a sub-dialog on a tab, a row dialog): item() of its parent dialog does not
// look inside it. QDialog windows are such roots by themselves.
void markDialogRoot(QWidget* w);

// The control with that number among the dialog's descendants (not inside child dialogs), or null.
QWidget* item(QWidget* dlg, int id);
template <class T>
T* itemAs(QWidget* dlg, int id) {
  return qobject_cast<T*>(item(dlg, id));
}

// Connects a click of button `id` of `dlg` to `fn` (a click only, not a programmatic toggle);
// nothing when the dialog has no such button (a control its model leaves out).
template <class F>
void onClicked(QWidget* dlg, int id, F fn) {
  if (auto* button = itemAs<QAbstractButton>(dlg, id))
    QObject::connect(button, &QAbstractButton::clicked, dlg, std::move(fn));
}

// Text of line edits, labels, buttons, group boxes, combo boxes (the edit text of an editable one,
// otherwise the selected row's text), plain and rich text edits, spin boxes. False when there is no
// such control.
bool setItemText(QWidget* dlg, int id, const QString& text);
QString itemText(QWidget* dlg, int id);
bool setItemInt(QWidget* dlg, int id, long long value);
// The text read as a decimal integer (blanks around allowed); ok = false when it is not one.
long long itemInt(QWidget* dlg, int id, bool* ok = nullptr);

bool setCheck(QWidget* dlg, int id, int state);
int isChecked(QWidget* dlg, int id);
bool enableItem(QWidget* dlg, int id, bool enable);
bool isItemEnabled(QWidget* dlg, int id);
bool showItem(QWidget* dlg, int id, bool show);

// Combo rows with item data (as CB_ADDSTRING / CB_SETITEMDATA / CB_GETCURSEL). Setting the selection
// from the program does not emit `activated`.
int addComboItem(QComboBox* combo, const QString& text, intptr_t data = 0);
void setComboItemData(QComboBox* combo, int index, intptr_t data);
intptr_t comboItemData(const QComboBox* combo, int index);
// -1 clears the selection.
void setComboSelection(QComboBox* combo, int index);
int comboSelection(const QComboBox* combo);
// Index of the row with exactly this text (case-insensitive), or -1.
int findComboText(const QComboBox* combo, const QString& text);
QComboBox* comboItem(QWidget* dlg, int id);

// Spin box (QSpinBox / QDoubleSpinBox) range.
bool setSpinRange(QWidget* dlg, int id, double lo, double hi);

// Dialog units of the given font to pixels: x * baseX / 4, y * baseY / 8, with baseX the average
// width of the Latin letters and baseY the font's height.
int dluX(const QFont& font, int x);
int dluY(const QFont& font, int y);
QSize dluToPixels(const QFont& font, QSize dlu);

// Gives the group boxes of a built form the inset of a dialog template (3 dialog units) instead of
// the style's layout margins, which add up with every box nested in another. Margins a builder
// chose itself stay.
void useTemplateInsets(QWidget* form);

// The application style's standard icon, kept once made (the style reads it from its pictures on
// every call). A new application style starts afresh.
QIcon standardIcon(QStyle::StandardPixmap which);

}  // namespace kiv

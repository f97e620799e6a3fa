/*
 * Finds the widgets of a dialog by number and reads or changes them through that number.
 * setControlId and markDialogRoot fill one process-wide index, and a widget's destruction empties
 * its entries. The text, check, enable, show and range helpers go through item(), which looks the
 * number up in that index and keeps only a control that belongs to the given dialog; then they act
 * by the widget's class. The rest turns dialog units into pixels, replaces group box margins by
 * such units and caches the style's icons.
 */
#include "platform/DialogBuilder.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QTextEdit>
#include <QVariant>

#include <algorithm>
#include <utility>
#include <vector>

namespace kiv {
namespace {

// The controls' numbers and the child dialogs, kept beside the widgets: item() looks a number up
// among the few controls that carry it, not through every widget of the page. Widgets live on the
// UI thread only; an entry goes with its widget. Never freed, so widgets destroyed at exit still
// find it.
struct ControlIndex {
  // Holds IDC_STATIC too, so controlId() reports it although byId leaves it out.
  QHash<const QObject*, int> idOf;
  QMultiHash<int, QObject*> byId;  // widgets, but IDC_STATIC's
  // Widgets marked by markDialogRoot; a QDialog counts as a root without being entered here.
  QSet<const QObject*> roots;
};

ControlIndex& index() {
  static auto* const i = new ControlIndex;
  return *i;
}

// Runs from `destroyed`, when the widget part of the object is already gone: the pointer serves
// only as a key and must not be cast or called. A second call for the same object finds nothing
// and does no harm.
void forget(QObject* o) {
  ControlIndex& x = index();
  if (const auto it = x.idOf.constFind(o); it != x.idOf.cend()) {
    x.byId.remove(it.value(), o);
    x.idOf.erase(it);
  }
  x.roots.remove(o);
}

// A widget entering the index: its entries go when it does.
void watch(QWidget* w) {
  // Must be called before the widget is inserted: an entry found here is taken as proof that the
  // connection exists, so inserting first would leave the entry behind after the widget's death.
  const ControlIndex& x = index();
  if (x.idOf.contains(w) || x.roots.contains(w)) return;  // watched already
  QObject::connect(w, &QObject::destroyed, [](QObject* o) { forget(o); });
}

bool isDialogRoot(const QWidget* w) {
  return qobject_cast<const QDialog*>(w) || index().roots.contains(w);
}

// Whether item(dlg, ...) reaches w: a descendant of dlg not inside a child dialog of it.
bool reaches(const QWidget* dlg, const QWidget* w) {
  // Starts at the parent, so a child dialog that carries a number is itself reachable from its
  // parent dialog. `dlg` is tested before the root check because it is normally a root itself.
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (p == dlg) return true;
    if (isDialogRoot(p)) return false;
  }
  return false;
}

// The first control with the number in the order of the widget tree: direct children first, then
// each child's descendants.
QWidget* findIn(QWidget* parent, int id) {
  // Not level by level over the whole tree: with children A and B, a match anywhere below A wins
  // over a direct child of B. A direct match among A and B wins over both.
  const QObjectList& kids = parent->children();
  for (QObject* o : kids) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && controlId(w) == id) return w;
  }
  for (QObject* o : kids) {
    auto* w = qobject_cast<QWidget*>(o);
    // A child dialog could match in the loop above, but its contents are not searched, in line
    // with reaches().
    if (!w || isDialogRoot(w)) continue;
    if (QWidget* found = findIn(w, id)) return found;
  }
  return nullptr;
}

}  // namespace

void setControlId(QWidget* control, int id) {
  if (!control) return;
  ControlIndex& x = index();
  // Before the old entry is erased: by that entry watch() sees that a renumbered control is
  // connected already. Number 0 just takes the control out of the index.
  if (id != 0) watch(control);
  if (const auto it = x.idOf.constFind(control); it != x.idOf.cend()) {
    x.byId.remove(it.value(), control);
    x.idOf.erase(it);
  }
  if (id != 0) {
    x.idOf.insert(control, id);
    if (id != IDC_STATIC) x.byId.insert(id, control);  // never looked up
  }
  // Qt makes a dialog's push buttons auto-default, so Enter anywhere in the form would press one.
  if (auto* button = qobject_cast<QPushButton*>(control)) button->setAutoDefault(false);
}

int controlId(const QWidget* control) {
  return control ? index().idOf.value(control, 0) : 0;
}

void markDialogRoot(QWidget* w) {
  if (!w) return;
  watch(w);
  index().roots.insert(w);
}

QWidget* item(QWidget* dlg, int id) {
  // 0 means "no number" and IDC_STATIC is shared by many controls, so neither names one.
  if (!dlg || id == 0 || id == IDC_STATIC) return nullptr;
  QWidget* found = nullptr;
  int reached = 0;
  const ControlIndex& x = index();
  const auto [first, last] = x.byId.equal_range(id);
  for (auto it = first; it != last; ++it) {
    auto* w = static_cast<QWidget*>(*it);  // alive: an entry goes with its widget
    if (!reaches(dlg, w)) continue;
    found = w;
    // The hash keeps no tree order, so a second match makes the tree walk decide. Usually the
    // number is unique and the walk is saved.
    if (++reached > 1) return findIn(dlg, id);  // several of one number: the first in the tree
  }
  return found;
}

bool setItemText(QWidget* dlg, int id, const QString& text) {
  QWidget* w = item(dlg, id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(text);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(text);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(text);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // In a list that cannot be edited, a text matching no row gives -1 and so clears the
    // selection.
    if (c->isEditable()) c->setEditText(text);
    else c->setCurrentIndex(findComboText(c, text));
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    p->setPlainText(text);
  } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
    t->setPlainText(text);
  } else if (auto* sb = qobject_cast<QSpinBox*>(w)) {
    // A number outside the range is brought into it, as the spin control does.
    bool ok = false;
    // Read wider than int so that a large number is clamped, not wrapped: "99999999999" in a box
    // of 0 to 100 sets 100. Text that is no number leaves the value alone, yet the result is still
    // true, since the control exists.
    const long long v = text.trimmed().toLongLong(&ok);
    if (ok) sb->setValue(static_cast<int>(std::clamp<long long>(v, sb->minimum(), sb->maximum())));
  } else if (auto* db = qobject_cast<QDoubleSpinBox*>(w)) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok) db->setValue(v);
  } else {
    return false;
  }
  return true;
}

QString itemText(QWidget* dlg, int id) {
  QWidget* w = item(dlg, id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
  // Includes the spin box's prefix and suffix, which itemInt() would then fail to read as a
  // number.
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->text();
  return QString();
}

bool setItemInt(QWidget* dlg, int id, long long value) {
  return setItemText(dlg, id, QString::number(value));
}

long long itemInt(QWidget* dlg, int id, bool* ok) {
  bool good = false;
  long long v = itemText(dlg, id).trimmed().toLongLong(&good);
  // A failed read also returns 0; only `ok` tells it from a real 0.
  if (ok) *ok = good;
  return good ? v : 0;
}

bool setCheck(QWidget* dlg, int id, int state) {
  QWidget* w = item(dlg, id);
  // Ahead of the general button case, because a QCheckBox is a QAbstractButton as well and would
  // lose its third state there.
  if (auto* c = qobject_cast<QCheckBox*>(w)) {
    c->setTristate(state == BST_INDETERMINATE);  // a box shown on or off toggles between the two
    c->setCheckState(state == BST_CHECKED ? Qt::Checked : state == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
    return true;
  }
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    // Other buttons have two states, so BST_INDETERMINATE unchecks them.
    b->setChecked(state == BST_CHECKED);
    return true;
  }
  if (auto* g = qobject_cast<QGroupBox*>(w); g && g->isCheckable()) {
    g->setChecked(state == BST_CHECKED);
    return true;
  }
  return false;
}

int isChecked(QWidget* dlg, int id) {
  QWidget* w = item(dlg, id);
  if (auto* c = qobject_cast<QCheckBox*>(w)) {
    switch (c->checkState()) {
      case Qt::Checked: return BST_CHECKED;
      case Qt::PartiallyChecked: return BST_INDETERMINATE;
      default: return BST_UNCHECKED;
    }
  }
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->isCheckable() && g->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  return BST_UNCHECKED;
}

bool enableItem(QWidget* dlg, int id, bool enable) {
  QWidget* w = item(dlg, id);
  if (!w) return false;
  w->setEnabled(enable);
  return true;
}

bool isItemEnabled(QWidget* dlg, int id) {
  QWidget* w = item(dlg, id);
  // Also false when the control itself was not disabled but a parent of it is.
  return w && w->isEnabled();
}

bool showItem(QWidget* dlg, int id, bool show) {
  QWidget* w = item(dlg, id);
  if (!w) return false;
  w->setVisible(show);
  return true;
}

int addComboItem(QComboBox* combo, const QString& text, intptr_t data) {
  combo->addItem(text, QVariant::fromValue<qlonglong>(data));
  return combo->count() - 1;
}

void setComboItemData(QComboBox* combo, int index, intptr_t data) {
  combo->setItemData(index, QVariant::fromValue<qlonglong>(data));
}

intptr_t comboItemData(const QComboBox* combo, int index) {
  // A row without data, or an index outside the list, reads as 0, the same as a stored 0.
  return static_cast<intptr_t>(combo->itemData(index).toLongLong());
}

void setComboSelection(QComboBox* combo, int index) {
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int comboSelection(const QComboBox* combo) { return combo->currentIndex(); }

int findComboText(const QComboBox* combo, const QString& text) {
  return combo->findText(text, Qt::MatchFixedString);
}

QComboBox* comboItem(QWidget* dlg, int id) { return itemAs<QComboBox>(dlg, id); }

bool setSpinRange(QWidget* dlg, int id, double lo, double hi) {
  QWidget* w = item(dlg, id);
  if (auto* s = qobject_cast<QSpinBox*>(w)) {
    // The cast drops fractions: 0.5 to 99.9 becomes 0 to 99.
    s->setRange(static_cast<int>(lo), static_cast<int>(hi));
    return true;
  }
  if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
    d->setRange(lo, hi);
    return true;
  }
  return false;
}

namespace {

struct DialogBase {
  int x = 0, y = 0;
};

DialogBase measureBase(const QFont& font) {
  QFontMetrics fm(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The 52 letters' width is divided by 26, giving twice the average, then halved with rounding:
  // 390 pixels give 15, then (15 + 1) / 2 = 8 for an average of 7.5.
  return {(fm.horizontalAdvance(letters) / 26 + 1) / 2, fm.height()};
}

// Measuring a text costs a shaping pass, and a form asks for the units of a handful of fonts
// thousands of times: the last fonts measured are kept.
DialogBase base(const QFont& font) {
  // One cache per thread, so it needs no lock.
  thread_local std::vector<std::pair<QFont, DialogBase>> cache;
  for (const auto& [f, b] : cache)
    if (f == font) return b;
  const DialogBase b = measureBase(font);
  // At eight fonts the one added first goes, however recently it was used.
  if (cache.size() >= 8) cache.erase(cache.begin());
  cache.emplace_back(font, b);
  return b;
}

int baseX(const QFont& font) { return base(font).x; }
int baseY(const QFont& font) { return base(font).y; }

}  // namespace

// Adding half the divisor rounds to the nearest pixel: with a base of 7, 3 units give (21 + 2) / 4
// = 5, and 10 units give 72 / 4 = 18.
int dluX(const QFont& font, int x) { return (x * baseX(font) + 2) / 4; }
int dluY(const QFont& font, int y) { return (y * baseY(font) + 4) / 8; }

QSize dluToPixels(const QFont& font, QSize dlu) {
  return QSize(dluX(font, dlu.width()), dluY(font, dlu.height()));
}

// Call it once the form's boxes have their layouts: a box without one is skipped, and boxes added
// later are not touched.
void useTemplateInsets(QWidget* form) {
  constexpr int kInsetDlu = 3;
  for (QGroupBox* box : form->findChildren<QGroupBox*>()) {
    QLayout* layout = box->layout();
    if (!layout) continue;
    const QStyle* style = box->style();
    const QMargins styleMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, box),
                                style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, box),
                                style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, box),
                                style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, box));
    // Margins equal to the style's count as not chosen by the builder, even if they were set by
    // hand to those same values.
    if (layout->contentsMargins() != styleMargins) continue;
    // Each box is measured in its own font, so the inset in pixels can differ between boxes of one
    // form.
    const QFont f = box->font();
    const int x = dluX(f, kInsetDlu);
    const int y = dluY(f, kInsetDlu);
    layout->setContentsMargins(x, y, x, y);
  }
}

QIcon standardIcon(QStyle::StandardPixmap which) {
  // A QPointer turns null when the old style is deleted, so a new style at the same address is not
  // mistaken for it and the icons are still dropped.
  static QPointer<QStyle> style;
  static QMap<int, QIcon> icons;
  if (style != QApplication::style()) {
    style = QApplication::style();
    icons.clear();
  }
  auto it = icons.find(int(which));
  if (it == icons.end()) it = icons.insert(int(which), style->standardIcon(which));
  return *it;
}

}  // namespace kiv

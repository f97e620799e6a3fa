#include "tests/support/Drive.h"

#include "platform/DialogBuilder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace kiv::test {
namespace {

// A control the user can reach: it and every ancestor enabled.
bool usable(QWidget* w) { return w && w->isEnabled(); }

}  // namespace

bool click(QWidget* dlg, int id) {
  auto* b = itemAs<QAbstractButton>(dlg, id);
  if (!usable(b)) return false;
  b->click();
  return true;
}

bool choose(QWidget* dlg, int id, int row) {
  auto* c = itemAs<QComboBox>(dlg, id);
  if (!usable(c) || row < 0 || row >= c->count()) return false;
  c->setCurrentIndex(row);
  emit c->activated(row);
  return true;
}

bool type(QWidget* dlg, int id, const QString& text) {
  auto* e = itemAs<QLineEdit>(dlg, id);
  if (!usable(e) || e->isReadOnly()) return false;
  e->selectAll();
  if (text.isEmpty()) {
    QTest::keyClick(e, Qt::Key_Delete);
    return true;
  }
  // One key event per character carrying its text, so any script types (QTest's key names are ASCII only).
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
    QCoreApplication::sendEvent(e, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
    QCoreApplication::sendEvent(e, &release);
    i += n - 1;
  }
  return true;
}

bool pressEnter(QWidget* dlg, int id) {
  QWidget* w = item(dlg, id);
  if (!usable(w)) return false;
  QTest::keyClick(w, Qt::Key_Return);
  return true;
}

}  // namespace kiv::test

#pragma once
// What the page sweeps see of a window's fields: each control that shows a value, by number, with
// its value and whether it is in its "not read" state; the fields two looks differ in; and the
// registers a read request asks for, with the other value a register no behaviour claims takes.
#include "core/StatePictures.h"
#include "protocol/SystemRegisters.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "sim/SimModule.h"
#include "tests/app/pagehost/PageControls.h"

#include <QAbstractButton>
#include <algorithm>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <typeinfo>

namespace kiv::test::look {

// One control as a look at the page found it.
struct Field {
  QString value;
  bool unread = false;  // in its "not read" state, or not shown
  bool hidden = false;
  bool input = false;   // a control the user sets (a setting, not a reading)
};
using Snapshot = std::map<QString, Field>;  // by "id", "id#n" (the n-th of that number) or "kind~n"

inline bool UnknownPicture(const QPixmap& p, const kiv::StatePictures& pictures) {
  for (const QPixmap* u : {pictures.m_hbmDIUnknown, pictures.m_hbmDOUnknown, pictures.m_hbmAlarmUnknown})
    if (u && u->cacheKey() == p.cacheKey()) return true;
  return false;
}

// The value of a control that shows one, and whether it is its "not read" state; false for a
// control that shows none (a push button, a frame).
inline bool Look(QWidget* w, const kiv::StatePictures& pictures, Field& f, const char*& kind) {
  if (auto* p = qobject_cast<kiv::StatePicture*>(w)) {
    kind = "picture";
    f.value = QString::number(int(p->state()));
    f.unread = p->state() == kiv::PictureState::Unknown;
  } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
    kind = "check";
    f.value = QString::number(int(c->checkState()));
    f.unread = c->checkState() == Qt::PartiallyChecked;
  } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
    kind = "radio";
    f.value = r->isChecked() ? QStringLiteral("chosen") : QStringLiteral("not chosen");
    f.unread = !r->isChecked();
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    kind = "combo";
    f.value = combo->currentText();
    f.unread = combo->currentIndex() < 0 && combo->currentText().isEmpty();
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())) return false;
    kind = "edit";
    f.value = e->text();
    f.unread = e->text().trimmed().isEmpty();
  } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
    kind = "spin";
    f.value = s->text();
    f.unread = s->text().trimmed().isEmpty();
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    kind = "label";
    if (!l->pixmap().isNull()) {
      f.value = QStringLiteral("picture ") + QString::number(l->pixmap().cacheKey());
      f.unread = UnknownPicture(l->pixmap(), pictures);
    } else {
      f.value = l->text();
      f.unread = l->text().trimmed().isEmpty();
    }
  } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
    kind = "progress";
    f.value = QString::number(bar->value());
    f.unread = bar->value() < bar->minimum();
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
    kind = "slider";
    f.value = QString::number(slider->value());
    f.unread = !slider->isEnabled();
  } else {
    return false;
  }
  return true;
}

// A control the user can change (a usable combo, box, choice, slider or writable edit).
inline bool UserSets(const QWidget* w) {
  if (!w->isEnabled()) return false;
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return !s->isReadOnly();
  return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
         (qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const kiv::StatePicture*>(w));
}

// Every control of the window itself (a page with its tabs, not windows of its own) that shows a
// value, and each cell of its lists.
inline Snapshot Look(QWidget* page, const kiv::StatePictures& pictures) {
  Snapshot out;
  std::map<QString, int> seen;
  const auto keyOf = [&](QWidget* w, const char* kind) {
    const int id = kiv::controlId(w);
    const QString base = id > 0 ? QString::number(id) : QStringLiteral("%1~").arg(QLatin1String(kind));
    const int n = seen[base]++;
    if (id > 0) return n == 0 ? base : QStringLiteral("%1#%2").arg(base).arg(n);
    return base + QString::number(n);
  };
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (w->window() != page) continue;
    const bool shown = Shown(w, page);
    if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
      const QString base = keyOf(w, "list");
      const QAbstractItemModel* m = v->model();
      for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) {
          const QModelIndex i = m->index(r, c);
          const QString text = m->data(i, Qt::DisplayRole).toString();
          const QVariant check = m->data(i, Qt::CheckStateRole);
          Field f{text + (check.isValid() ? QStringLiteral(" [%1]").arg(check.toInt()) : QString()),
                  !shown || (text.trimmed().isEmpty() && (!check.isValid() || check.toInt() == Qt::PartiallyChecked)),
                  !shown};
          out[QStringLiteral("%1[%2,%3]").arg(base).arg(r).arg(c)] = f;
        }
      continue;
    }
    Field f;
    const char* kind = nullptr;
    if (!Look(w, pictures, f, kind)) continue;
    f.unread = f.unread || !shown;
    f.hidden = !shown;
    f.input = UserSets(w);
    out[keyOf(w, kind)] = f;
  }
  return out;
}

// The C++ class of a window (many have no meta-object of their own).
inline QString ClassName(const QWidget* w) {
  const char* raw = typeid(*w).name();
  int status = 0;
  char* name = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  const QString out = QString::fromLatin1(status == 0 && name ? name : raw);
  std::free(name);
  return out;
}

// While it lives, a menu a button pops up is closed again, so nothing waits for a choice.
class ClosePopups {
 public:
  ClosePopups() {
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [] {
      if (QWidget* p = QApplication::activePopupWidget()) p->close();
    });
    m_timer.start();
  }

 private:
  QTimer m_timer;
};

// A text of the computer's clock, not of the module.
inline bool ClockText(const QString& s) {
  static const QRegularExpression clock(QStringLiteral("\\d{1,2}:\\d{2}:\\d{2}"));
  return clock.match(s).hasMatch();
}

// The fields whose values differ between the two answering opens.
inline std::set<QString> ReadFields(const Snapshot& first, const Snapshot& second) {
  std::set<QString> read;
  const Field none{QStringLiteral("<none>"), true};
  for (const Snapshot* s : {&first, &second})
    for (const auto& [key, f] : *s) {
      const auto a = first.find(key), b = second.find(key);
      const Field& fa = a == first.end() ? none : a->second;
      const Field& fb = b == second.end() ? none : b->second;
      if (fa.value != fb.value && !ClockText(fa.value) && !ClockText(fb.value)) read.insert(key);
    }
  return read;
}

// The registers a read request asks for: its table (holding or input), first register and count;
// false for any other frame.
inline bool ReadRequest(const QByteArray& f, sim::Table& table, int& start, int& count) {
  if (f.size() < 6 || uint8_t(f[0]) == 0xA5 || (uint8_t(f[1]) != 3 && uint8_t(f[1]) != 4)) return false;
  table = uint8_t(f[1]) == 3 ? sim::Table::Holding : sim::Table::Input;
  start = int(uint8_t(f[2])) << 8 | uint8_t(f[3]);
  count = int(uint8_t(f[4])) << 8 | uint8_t(f[5]);
  return count > 0 && start + count <= 65536;
}

// The second set's value of a register no behaviour of the module claims, chosen to show otherwise
// whatever the register means: a word with every bit of its low byte flipped (a count, a code, a
// mask) and a high byte that makes it, as either half of a 32-bit float, a number near 2 (0x40..)
// or, where the first set's half is already near there, near 32 (0x42..). Never 0.
inline uint16_t OtherPlainValue(uint16_t first) {
  const int high = first >> 8;
  return uint16_t((high == 0x3F || high == 0x40 ? 0x4200 : 0x4000) | (~first & 0xFF));
}

// Whether a read's registers are plain: held as written by no behaviour of the module (the
// identity block is never plain).
inline bool IsPlainRead(const sim::SimModule& m, sim::Table table, int start, int count) {
  if (table == sim::Table::Holding && start < qmr::reg::kSystemEnd && start + count > qmr::reg::kPrivateBase)
    return false;
  const auto& behaviours = m.behaviours();
  return std::none_of(behaviours.begin(), behaviours.end(),
                      [&](const auto& b) { return b->claims(table, uint16_t(start), uint16_t(count)); });
}

}  // namespace kiv::test::look

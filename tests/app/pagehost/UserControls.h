#pragma once
// The controls of a window a user sets (an edit, a combo, a box, a choice, a switch) as the page
// sweeps change them: found with their values as the window opened, given another value as a user
// gives it, and set back.
#include "platform/StatePicture.h"
#include "tests/app/pagehost/PageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kiv::test::controls {

// A control the user sets, as the window opened it, and the other value the sweep gives it.
enum class Kind { Edit, Combo, Check, Choice, Switch };
struct Input {
  Kind kind;
  Ref ref;           // among the window's controls of its kind
  QString opened;    // its value as the window opened: the module's
  QString other;     // the value given (an edit: a number one off; a combo: its next row; the other state)
  QString alt;       // an edit's second number, where the first is refused with a box
  Ref partner{};     // a choice: the one of its group chosen as the window opened
  bool writesItself = false;
  QPointer<QWidget> control{}, partnerControl{};  // found once (a look-up walks the whole window)
};

// The input's control (or its choice's partner), found again only where the window made it anew.
template <class T>
T* Get(QWidget* w, const Input& in, bool partner = false) {
  if (T* c = qobject_cast<T*>(partner ? in.partnerControl.data() : in.control.data())) return c;
  return Find<T>(w, partner ? in.partner : in.ref);
}

inline QString ValueOf(QWidget* w, const Input& in) {
  switch (in.kind) {
    case Kind::Edit:
      if (auto* e = Get<QLineEdit>(w, in)) return e->text();
      break;
    case Kind::Combo:
      if (auto* c = Get<QComboBox>(w, in)) return c->currentText();
      break;
    case Kind::Check:
      if (auto* c = Get<QCheckBox>(w, in)) return QString::number(int(c->checkState()));
      break;
    case Kind::Choice:
      if (auto* r = Get<QRadioButton>(w, in)) return r->isChecked() ? QStringLiteral("chosen") : QStringLiteral("not chosen");
      break;
    case Kind::Switch:
      if (auto* p = Get<kiv::StatePicture>(w, in)) return QString::number(int(p->state()));
      break;
  }
  return QStringLiteral("<gone>");
}

// The text as the user leaves it: selected and replaced.
inline void Put(QLineEdit* e, const QString& text) {
  if (e->text() == text) return;
  e->selectAll();
  if (text.isEmpty())
    e->del();
  else
    e->insert(text);
}

inline void Enter(QLineEdit* e) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(e, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(e, &release);
}

inline void Choose(QComboBox* c, const QString& text) {
  const int row = c->findText(text);
  if (row < 0 || row == c->currentIndex()) return;
  c->setCurrentIndex(row);
  emit c->activated(row);
}

// The input set to `value` as a user sets it (an edit typed, with Enter when `enter`).
inline void SetTo(QWidget* w, const Input& in, const QString& value, bool enter) {
  if (ValueOf(w, in) == value && in.kind != Kind::Edit) return;
  switch (in.kind) {
    case Kind::Edit:
      if (auto* e = Get<QLineEdit>(w, in)) {
        Put(e, value);
        if (enter) Enter(e);
      }
      break;
    case Kind::Combo:
      if (auto* c = Get<QComboBox>(w, in)) Choose(c, value);
      break;
    case Kind::Check:
      if (auto* c = Get<QCheckBox>(w, in)) c->click();
      break;
    case Kind::Choice:
      if (value == in.opened) {
        if (auto* r = Get<QRadioButton>(w, in, true)) r->click();
      } else if (auto* r = Get<QRadioButton>(w, in)) {
        r->click();
      }
      break;
    case Kind::Switch:
      if (auto* p = Get<kiv::StatePicture>(w, in)) p->click();
      break;
  }
}

inline void Change(QWidget* w, const Input& in, bool enter = false) { SetTo(w, in, in.other, enter); }

// Back as the window opened: as a user sets it, and where the page keeps it otherwise, set so
// without telling the page.
inline void Restore(QWidget* w, const Input& in) {
  SetTo(w, in, in.opened, false);
  if (ValueOf(w, in) == in.opened) return;
  const auto quietly = [](QWidget* c, const std::function<void()>& f) {
    if (!c) return;
    const QSignalBlocker blocker(c);
    f();
  };
  switch (in.kind) {
    case Kind::Edit: {
      auto* e = Get<QLineEdit>(w, in);
      quietly(e, [&] { e->setText(in.opened); });
      break;
    }
    case Kind::Combo: {
      auto* c = Get<QComboBox>(w, in);
      quietly(c, [&] { c->setCurrentIndex(c->findText(in.opened)); });
      break;
    }
    case Kind::Check: {
      auto* c = Get<QCheckBox>(w, in);
      quietly(c, [&] { c->setCheckState(Qt::CheckState(in.opened.toInt())); });
      break;
    }
    case Kind::Choice: {
      auto* r = Get<QRadioButton>(w, in, true);
      quietly(r, [&] { r->setChecked(true); });
      break;
    }
    case Kind::Switch: {
      auto* p = Get<kiv::StatePicture>(w, in);
      quietly(p, [&] { p->setState(kiv::PictureState(in.opened.toInt())); });
      break;
    }
  }
}

inline void RestoreAll(QWidget* w, const std::vector<Input>& inputs) {
  for (const Input& in : inputs) Restore(w, in);
}

// A number one off the edit's (below it from 1 on, else above it), with as many decimals; from 1
// on the one above as the second.
inline std::optional<std::pair<QString, QString>> OtherNumbers(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || t.isEmpty()) return std::nullopt;
  const int dot = int(t.indexOf(QLatin1Char('.')));
  const int decimals = dot < 0 ? 0 : int(t.size()) - dot - 1;
  const QString up = QString::number(v + 1, 'f', decimals), down = QString::number(v - 1, 'f', decimals);
  return v >= 1 ? std::pair{down, up} : std::pair{up, QString()};
}

// What the sweep types into an edit: a number one off a number (OtherNumbers); into an edit that
// shows no number (a value the window did not read, a text) a number, or the text with one more
// character.
inline std::pair<QString, QString> OtherTexts(const QString& text) {
  if (const auto numbers = OtherNumbers(text)) return *numbers;
  return {text.trimmed().isEmpty() ? QStringLiteral("1") : text + QLatin1Char('1'), QString()};
}

// The controls of the window the user sets, with the other values the sweep gives them.
inline std::vector<Input> Inputs(QWidget* w) {
  std::vector<Input> out;
  for (const auto& [r, e] : Controls<QLineEdit>(w))
    if (Usable(e, w) && !e->isReadOnly() && !qobject_cast<QComboBox*>(e->parentWidget())) {
      const auto [other, alt] = OtherTexts(e->text());
      out.push_back({Kind::Edit, r, e->text(), other, alt, {}, false, e});
    }
  for (const auto& [r, c] : Controls<QComboBox>(w))
    if (Usable(c, w) && c->count() > 1 && c->currentIndex() >= 0)
      out.push_back({Kind::Combo, r, c->currentText(), c->itemText((c->currentIndex() + 1) % c->count()), {}, {}, false, c});
  for (const auto& [r, c] : Controls<QCheckBox>(w))
    if (Usable(c, w) && c->checkState() != Qt::PartiallyChecked)
      out.push_back({Kind::Check, r, QString::number(int(c->checkState())),
                     QString::number(c->isChecked() ? int(Qt::Unchecked) : int(Qt::Checked)), {}, {}, false, c});
  const auto radios = Controls<QRadioButton>(w);
  for (const auto& [r, b] : radios) {
    if (!Usable(b, w) || b->isChecked()) continue;
    for (const auto& [p, partner] : radios)
      if (partner->isChecked() && partner->parentWidget() == b->parentWidget() && partner->group() == b->group())
        out.push_back({Kind::Choice, r, QStringLiteral("not chosen"), QStringLiteral("chosen"), {}, p, false, b, partner});
  }
  for (const auto& [r, p] : Controls<kiv::StatePicture>(w))
    if (Usable(p, w) && (p->state() == kiv::PictureState::On || p->state() == kiv::PictureState::Off))
      out.push_back({Kind::Switch, r, QString::number(int(p->state())),
                     QString::number(int(p->state() == kiv::PictureState::On ? kiv::PictureState::Off : kiv::PictureState::On)), {},
                     {}, false, p});
  return out;
}

// The window's buttons a user presses, but those that start or stop an acquisition.

}  // namespace kiv::test::controls

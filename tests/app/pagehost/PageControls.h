#pragma once
// What the page sweeps share about a window's controls and the frames a page sends: a control found
// again in each opening of its window, whether the user sees and can work it, and which frames write.
#include "app/PageFactory.h"
#include "platform/DialogBuilder.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace kiv::test {

// Modbus writes (coils, registers) and the calibration frames (A5 ... 24).
inline bool IsWrite(const QByteArray& f) {
  if (f.size() < 2) return false;
  const uint8_t a = uint8_t(f[0]), fn = uint8_t(f[1]);
  return a == 0xA5 || fn == 0x05 || fn == 0x06 || fn == 0x0F || fn == 0x10;
}

// A control of a window, found again in each opening of it: its number and its place among the
// window's controls of that number.
struct Ref {
  int id = 0;
  int nth = 0;
  bool operator<(const Ref& o) const { return std::tie(id, nth) < std::tie(o.id, o.nth); }
};

// Shown as the user sees it: no ancestor up to the window hidden but the pages of a stack (tabs).
inline bool Shown(const QWidget* w, const QWidget* root) {
  for (const QWidget* p = w; p && p != root; p = p->parentWidget()) {
    const bool stackPage = qobject_cast<const QStackedWidget*>(p->parentWidget()) != nullptr;
    if (p->isHidden() && !stackPage) return false;
  }
  return true;
}

inline bool Usable(const QWidget* w, const QWidget* root) { return w && w->isEnabled() && Shown(w, root); }

// The numbered controls of kind T in the window itself (not in windows of its own).
template <class T>
std::vector<std::pair<Ref, T*>> Controls(QWidget* root) {
  std::vector<std::pair<Ref, T*>> out;
  std::map<int, int> seen;
  for (T* w : root->findChildren<T*>()) {
    const int id = kiv::controlId(w);
    if (id <= 0 || w->window() != root) continue;
    out.push_back({Ref{id, seen[id]++}, w});
  }
  return out;
}

template <class T>
T* Find(QWidget* root, Ref r) {
  for (const auto& [ref, w] : Controls<T>(root))
    if (ref.id == r.id && ref.nth == r.nth) return w;
  return nullptr;
}

// The lines of a file of data/ (UTF-8), without blank lines and "#" comments.
inline QStringList DataLines(const char* name) {
  QFile file(QStringLiteral(KIV_TEST_SOURCE_DIR "/tests/app/pagehost/data/") + name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines;
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (!line.trimmed().isEmpty() && !line.startsWith('#')) lines << line;
  }
  return lines;
}

// The creators of every family's pages, in the factory's order.
inline const std::vector<kiv::pages::PageCreatorEntry>& AllCreators() {
  static const std::vector<kiv::pages::PageCreatorEntry> all = [] {
    std::vector<kiv::pages::PageCreatorEntry> v;
    for (const kiv::pages::PageCreatorTable& t : kiv::pages::FamilyCreatorTables()) v.insert(v.end(), t.begin(), t.end());
    return v;
  }();
  return all;
}

// The family folders of the factory's creator tables, in the factory's order.
inline const char* const kFamilies[] = {"dialogs/digital", "dio_older",   "analog_in_1",          "analog_in_2",
                                        "dio_newer",       "energy_1",    "temperature_weighing", "eight_channel_in",
                                        "alarm_voltage",   "output_counter", "later_series",      "energy_3",
                                        "energy_2"};

// Shows each tab of every tab bar on the page in turn (tabs that appear on a tab count too).
inline void ShowEveryTab(QWidget* page) {
  QSet<QTabBar*> done;
  for (bool more = true; more;) {
    more = false;
    for (QTabBar* bar : page->findChildren<QTabBar*>()) {
      if (done.contains(bar)) continue;
      done << bar;
      more = true;
      QPointer<QTabBar> b(bar);
      const int first = bar->currentIndex();
      for (int tab = 0; b && tab < b->count(); ++tab) {
        b->setCurrentIndex(tab);
        kiv::test::processEvents();
      }
      if (b) b->setCurrentIndex(first);
    }
  }
  kiv::test::processEvents();
}

// Runs `inside` on the window that `trigger` (a click, a choice) in `root` opens (a modal one while
// it runs), once `settle` has waited for it, then closes it; false when it opened none.
inline bool OpeningWindow(QWidget* root, const std::function<void()>& trigger, const std::function<void(QWidget*)>& settle,
                          const std::function<void(QWidget*)>& inside) {
  const QWidgetList before = QApplication::topLevelWidgets();
  const auto fresh = [&]() -> QWidget* {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != root && !before.contains(w) && w->windowType() != Qt::ToolTip &&
          w->windowType() != Qt::Popup)
        return w;
    return nullptr;
  };
  bool opened = false;
  const auto serve = [&](QWidget* w) {
    opened = true;
    settle(w);
    inside(w);
    if (w->isVisible()) {
      if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
      else
        w->close();
    }
  };
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QWidget* w = fresh()) {
      poll.stop();
      serve(w);
    }
  });
  poll.start();
  trigger();
  poll.stop();
  if (!opened)
    if (QWidget* w = fresh()) serve(w);
  return opened;
}

}  // namespace kiv::test

// What a page shows is what its module holds. Every built row's page is opened three times: on its
// module holding one value set, on it holding another (ValueSet=2) and on it silent. The controls
// whose text, selection, check state or picture differ between the first two are the page's read
// fields; on the silent module each of them is in its "not read" state (an empty edit or label, a
// combo without selection, a box neither checked nor unchecked, no radio button chosen, the unknown
// picture, hidden). So are the fields of the windows the page's buttons open: on the first open
// every button is pressed, on the other two those that opened a window; each window a press opens
// is looked at once it settled (a window whose tree chooses the list it shows, each item chosen in
// turn) and closed, and its fields that differ between the first two opens are in their "not read"
// state where the silent open shows the window. Then, on the page read from the second set, the
// module goes silent, the requests the page polls it with are learnt, and every read and set
// button of the page and its tabs is pressed (the windows a button opens get their buttons pressed
// too): no read field changes to another value, a button whose requests (other than the polls)
// went unanswered leaves a row in the operation log, and no write carries the first set's value
// where the module holds the second's (a value the page never read).
//
// A difference passes only when data/unread-fields-kept.tsv keeps it (page class, kind, subject,
// reason; "open:" for one not mended yet); a kept line that matches no difference fails.
// KIV_UNREAD_DIFFS=1 lists every difference; KIV_UNREAD_WRITE_KEPT=1 rewrites the kept file's
// lines of the shard's pages from what the sweep found (reasons kept, new lines "open: not yet
// mended", "timing:" lines kept as they are); KIV_UNREAD_ONLY=CLASS sweeps one page class.
#include "app/PageFactory.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ContinueAfter.h"
#include "pages/base/ReadingState.h"
#include "platform/Form.h"
#include "platform/TextUtil.h"
#include "platform/StatePicture.h"
#include "platform/Timers.h"
#include "protocol/SystemRegisters.h"
#include "sim/ModuleBehaviour.h"
#include "tests/app/pagehost/AllPagesHost.h"
#include "tests/app/pagehost/FieldLook.h"
#include "tests/app/pagehost/PageControls.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"
#include "tests/support/WindowSweep.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextStream>
#include <QTreeView>
#include <QTimer>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace {
namespace unread_fields {

using kiv::test::IsWrite;
using kiv::test::Shown;
using kiv::test::ShowEveryTab;
using kiv::test::Usable;

constexpr int kShards = 24;
constexpr int kAttempts = 3;  // sweeps of a page at most
constexpr const char* kKeptFile = "unread-fields-kept.tsv";

using namespace kiv::test::look;

// The windows the page's buttons opened, each by "<button> <title>" ("#n" after the title for the
// n-th window of that press), with its class and its fields.
struct WindowLook {
  QString className;
  Snapshot fields;
};
using WindowLooks = std::map<QString, WindowLook>;
using Buttons = std::vector<std::pair<QString, QPointer<QAbstractButton>>>;

struct Difference {
  QString family, className, kind, subject, detail;
  QString line() const { return QStringLiteral("%1\t%2\t%3").arg(className, kind, subject); }
};

// "timing:" keeps a difference the page shows or not by the moment of a look (a reading that
// arrives a tick after the page settled): the line may match nothing.
struct Kept {
  QString className, kind, subject, reason;
  int used = 0;
  bool timing() const { return reason.startsWith(QStringLiteral("timing:")); }
  bool matches(const Difference& d) const {
    return (className == "*" || className == d.className) && kind == d.kind && (subject == "*" || subject == d.subject);
  }
};

// A register or coil a write frame sets, and the value.
struct Written {
  QString by;
  bool coil = false;
  int reg = 0;
  uint16_t value = 0;
};

std::vector<Written> Decode(const QString& by, const QByteArray& f) {
  std::vector<Written> out;
  if (f.size() < 6 || uint8_t(f[0]) == 0xA5) return out;
  const auto b = [&](int i) { return int(uint8_t(f[i])); };
  const int fn = b(1), reg = b(2) << 8 | b(3);
  switch (fn) {
    case 0x05: out.push_back({by, true, reg, uint16_t(b(4) == 0xFF ? 1 : 0)}); break;
    case 0x06: out.push_back({by, false, reg, uint16_t(b(4) << 8 | b(5))}); break;
    case 0x0F:
      for (int i = 0, n = b(4) << 8 | b(5); i < n && 7 + i / 8 < f.size(); ++i)
        out.push_back({by, true, reg + i, uint16_t((b(7 + i / 8) >> (i % 8)) & 1)});
      break;
    case 0x10:
      for (int i = 0, n = b(4) << 8 | b(5); i < n && 8 + 2 * i < f.size(); ++i)
        out.push_back({by, false, reg + i, uint16_t(b(7 + 2 * i) << 8 | b(8 + 2 * i))});
      break;
    default: break;
  }
  return out;
}


class UnreadFields : public kiv::test::SimulatedPort, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    m_creators = kiv::test::AllCreators();
    int address = 1;
    for (const kiv::pages::PageRow& row : kiv::pages::PageTable())
      if (row.built) m_modules.push_back({address++, row.code, nullptr, kiv::test::SweepModuleKeys()});
    // Replies come at once; a silent module's requests are given up on soon.
    m_timeoutMs = kTimeoutMs;
    SimulatedPort::SetUp();
  }

  // The module powered on afresh with value set 1 or 2, its plain registers (those the page read
  // that no behaviour serves, which a restart keeps) holding that set's values.
  void Restart(int address, int set) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule& c) {
      c.restart(m, set);
      c.advance(m, m.now());  // powered on now, not at its next request: plain registers then take the set's values
      for (const auto& [at, first] : m_plain)
        (at.first == sim::Table::Holding ? m.holding : m.input)[size_t(at.second)] =
            set == 2 ? OtherPlainValue(first) : first;
      return 0;
    });
  }

  void NoteRead(const QByteArray& f) {
    sim::Table table;
    int start = 0, count = 0;
    if (m_noteReads && ToThePage(f) && ReadRequest(f, table, start, count)) m_reads.insert({table, start, count});
  }

  // The registers the page's reads so far (m_reads) got from no behaviour of the module, with the
  // values they hold on value set 1 (m_setOne); the module's identity block is left as it is.
  void FindPlainRegisters() {
    m_plain.clear();
    WithModule(m_address, [&](sim::SimModule& m, sim::CallModule&) {
      for (const auto& [table, start, count] : m_reads) {
        if (!kiv::test::look::IsPlainRead(m, table, start, count)) continue;
        const std::vector<uint16_t>& first = table == sim::Table::Holding ? m_setOne.first : m_setOne.second;
        for (int r = start; r < start + count; ++r) m_plain[{table, r}] = first[size_t(r)];
      }
      return 0;
    });
    m_reads.clear();
    m_plainRegisters += int(m_plain.size());
  }

  bool ToThePage(const QByteArray& f) const {
    return f.size() > 1 && (uint8_t(f[0]) == m_address || (uint8_t(f[0]) == 0xA5 && uint8_t(f[1]) == m_address));
  }

  // Until the page is out of its reading state, nothing waits to continue and no frame went to its
  // module for a moment (on a silent module, well past a request's time-out, so that a request
  // waiting for its reply does not pass for a quiet line); the frames it sent meanwhile go to `frames`.
  // False when the line did not go quiet within the bound (a page that polls its silent module).
  bool Settle(QWidget* page, std::vector<QByteArray>* frames = nullptr, QWidget* window = nullptr) {
    const QPointer<QWidget> opened(window);
    const int quietMs = m_silent ? kSilentQuietMs : kQuietMs;
    const int boundMs = m_silent ? kSilentBoundMs : kSettleBoundMs;
    QElapsedTimer quiet;
    quiet.start();
    std::vector<QByteArray> seen;
    const bool settled = kiv::test::waitUntil([&] {
      for (QByteArray& f : SentFrames()) {
        NoteRead(f);
        if (ToThePage(f) && !m_polls.count(PollKey(f))) {
          quiet.restart();
          seen.push_back(std::move(f));
        }
      }
      return quiet.elapsed() >= quietMs && kiv::PendingContinuations() == 0 && !(page && kiv::IsReading(page)) &&
             !(opened && kiv::IsReading(opened));
    }, boundMs);
    m_unsettled += settled ? 0 : 1;
    // A page that keeps polling its silent module never leaves the line quiet: what it sent while
    // it did not is taken for its polls, and told apart from what a press sends from then on.
    if (!settled && m_silent)
      for (const QByteArray& f : seen) m_polls.insert(PollKey(f));
    if (frames) frames->insert(frames->end(), seen.begin(), seen.end());
    return settled;
  }

  // A read is its poll's by function code and register (a poll that reads another count each
  // tick is the same poll); any other frame only by its bytes.
  static QByteArray PollKey(const QByteArray& f) {
    const bool read = f.size() >= 4 && uint8_t(f[0]) != 0xA5 && uint8_t(f[1]) >= 1 && uint8_t(f[1]) <= 4;
    return read ? f.left(4) : f;
  }

  // The requests the page polls its silent module with, learnt before the presses: the line is
  // watched a little longer than the page's slowest window timer runs (a poll that keeps the line
  // busy is learnt by Settle).
  void LearnPolls(CBaseDlgClass* page) {
    QElapsedTimer spent;
    spent.start();
    int slowest = 0;
    if (auto* timers = dynamic_cast<kiv::TimerHost*>(page))
      for (unsigned id = 0; id < kTimerIds; ++id) slowest = std::max(slowest, timers->timerInterval(id));
    if (slowest <= 0) return;
    const int watchMs = std::min(slowest, kLearnBoundMs) + kSilentQuietMs;
    QElapsedTimer watched;
    watched.start();
    kiv::test::waitUntil([&] {
      for (const QByteArray& f : SentFrames())
        if (ToThePage(f)) m_polls.insert(PollKey(f));
      return watched.elapsed() >= watchMs;
    }, watchMs + kSettleBoundMs);
    m_learnMs += spent.elapsed();
  }

  CBaseDlgClass* Open(const kiv::pages::PageRow& row) {
    CBaseDlgClass* page = MakeBasePage(row.code, m_address);
    if (!page) return nullptr;
    page->show();
    Settle(page);
    ShowEveryTab(page);
    Settle(page);
    m_polls.clear();
    return page;
  }

  void Add(const char* kind, const QString& subject, const QString& detail) {
    m_diffs.push_back({m_family, m_class, QString::fromLatin1(kind), subject, detail});
  }

  // The read and set buttons of the page and its tabs, named by number ("1770#1": the second 1770)
  // or by text.
  static Buttons PageButtons(CBaseDlgClass* page) {
    Buttons buttons;
    std::map<int, int> seen;
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
      if (b->window() != page || qobject_cast<kiv::StatePicture*>(b) || qobject_cast<QCheckBox*>(b) ||
          qobject_cast<QRadioButton*>(b) || qobject_cast<kiv::form::Toggle*>(b) || b->isCheckable())
        continue;
      const int id = kiv::controlId(b);
      const int n = seen[id]++;
      const QString name = id > 0 ? (n ? QStringLiteral("%1#%2").arg(id).arg(n) : QString::number(id))
                                  : QStringLiteral("\"%1\"").arg(b->text());
      buttons.push_back({name, b});
    }
    return buttons;
  }

  // Presses the page's buttons (those of `openers` only, unless `all`) and looks at each window a
  // press opens once it settled, then closes it; the buttons that opened one go to `openers`.
  WindowLooks LookInWindows(CBaseDlgClass* page, std::set<QString>& openers, bool all) {
    WindowLooks out;
    kiv::test::WindowSweep windows;
    windows.keep(page);
    windows.closeOnly(true);
    QString press;
    int order = 0;
    windows.onWindow([&](QWidget* w) {
      if (qobject_cast<QMessageBox*>(w) || qobject_cast<QFileDialog*>(w)) return;
      const QPointer<QWidget> window(w);
      Settle(page, nullptr, w);
      if (!window || !window->isVisible()) return;
      const QString className = ClassName(w);
      const QString title = w->windowTitle().isEmpty() ? className : w->windowTitle();
      const QString key = press + ' ' + title + (order ? QStringLiteral("#%1").arg(order) : QString());
      ++order;
      out[key] = {className, Look(w, m_pictures)};
      openers.insert(press);
      LookInCategories(page, w, key, out);
    });
    const ClosePopups popups;
    for (const auto& [name, button] : PageButtons(page)) {
      if ((!all && !openers.count(name)) || !button || !Usable(button, page)) continue;
      press = name;
      order = 0;
      windows.run(name, [&, b = button] {
        if (b && Usable(b, page)) b->click();
        Settle(page);
      });
      ++m_windowPresses;
    }
    return out;
  }

  // Each item of a tree in the window that chooses what the window shows (a category tree shows
  // its category's list) chosen in turn as a click chooses it; what it brings into view (fields
  // the window hid when it opened) goes to `out` as "<window key> / <item's path>". A tree whose
  // first items hide none of the window's fields (a tree of values or check boxes) is left after
  // those.
  void LookInCategories(CBaseDlgClass* page, QWidget* window, const QString& key, WindowLooks& out) {
    QElapsedTimer spent;
    spent.start();
    const QPointer<QWidget> w(window);
    const WindowLook opened = out[key];
    for (const QPointer<QTreeView> tree : window->findChildren<QTreeView*>()) {
      if (tree->window() != window || !Shown(tree, window) || !tree->model() || !tree->selectionModel()) continue;
      std::vector<std::pair<QString, QPersistentModelIndex>> items;
      const std::function<void(const QModelIndex&, const QString&)> collect = [&](const QModelIndex& parent,
                                                                                   const QString& path) {
        for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
          const QModelIndex i = tree->model()->index(r, 0, parent);
          const QString name = (path.isEmpty() ? QString() : path + '/') + i.data(Qt::DisplayRole).toString();
          items.push_back({name, i});
          collect(i, name);
        }
      };
      collect(QModelIndex(), QString());
      std::vector<QString> looked;
      bool switches = false;  // choosing an item hid a field the window showed
      std::set<QString> shown;
      for (const auto& [k, f] : opened.fields)
        if (!f.hidden) shown.insert(k);
      for (const auto& [name, item] : items) {
        if (!w || !w->isVisible() || !tree || !item.isValid()) break;
        if (!switches && looked.size() >= kCategoryProbes) {
          for (const QString& k : looked) out.erase(k);
          break;
        }
        tree->scrollTo(item);
        tree->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
        Settle(page, nullptr, w);
        if (!w || !w->isVisible()) break;
        const QString category = key + QStringLiteral(" / ") + name;
        WindowLook& look = out[category];
        looked.push_back(category);
        look.className = opened.className + QStringLiteral(" / ") + name;
        const Snapshot now = Look(w, m_pictures);
        for (const auto& [k, f] : now) {
          const auto before = opened.fields.find(k);
          if (!f.hidden && (before == opened.fields.end() || before->second.hidden)) look.fields[k] = f;
        }
        // A field shown a moment ago and hidden now went with the item (one that only appears
        // as readings come does not).
        for (const QString& k : shown)
          if (const auto f = now.find(k); f != now.end() && f->second.hidden) switches = true;
        shown.clear();
        for (const auto& [k, f] : now)
          if (!f.hidden) shown.insert(k);
        ++m_categories;
      }
    }
    m_categoryMs += spent.elapsed();
  }

  // The module silent and every read and set button of the page pressed in turn.
  void PressEveryButton(CBaseDlgClass* page, const std::set<QString>& read, const Snapshot& answered) {
    Silence(true);
    if (!Settle(page)) Settle(page);  // the second without the polls
    LearnPolls(page);
    Snapshot before = Look(page, m_pictures);
    for (const QString& k : read)
      if (const auto f = before.find(k); f != before.end() && !f->second.unread && f->second.value != answered.at(k).value)
        Add("silenced", k, QStringLiteral("\"%1\" became \"%2\"").arg(answered.at(k).value, f->second.value));
    kiv::test::WindowSweep windows;
    windows.keep(page);
    windows.pressButtonsInWindows(true);
    const ClosePopups popups;
    for (const auto& [name, button] : PageButtons(page)) {
      if (!button || !Usable(button, page)) continue;
      const size_t rows = m_log.Rows().size();
      std::vector<QByteArray> frames;
      windows.run(name, [&, b = button] {
        if (b && Usable(b, page)) b->click();
        Settle(page, &frames);
      });
      ++m_presses;
      const Snapshot after = Look(page, m_pictures);
      for (const QString& k : read) {
        const auto was = before.find(k);
        const auto now = after.find(k);
        if (was == before.end() || now == after.end() || now->second.unread || now->second.value == was->second.value)
          continue;
        Add("changed", k + " by " + name, QStringLiteral("\"%1\" became \"%2\"").arg(was->second.value, now->second.value));
      }
      before = after;
      const auto requests = std::count_if(frames.begin(), frames.end(), [](const QByteArray& f) { return uint8_t(f[0]) != 0xA5; });
      const std::vector<kiv::test::RecordingLog::Row> all = m_log.Rows();
      const bool logged = std::any_of(all.begin() + long(std::min(rows, all.size())), all.end(),
                                      [&](const auto& r) { return r.address == m_address; });
      if (requests > 0 && !logged) Add("no log row", name, QStringLiteral("%1 request(s) unanswered").arg(requests));
      for (const QByteArray& f : frames)
        if (IsWrite(f))
          for (const Written& w : Decode(name, f)) m_writes.push_back(w);
    }
    m_polls.clear();
    Silence(false);
  }

  // What the module holds at a written register or coil, powered on with value set `set`.
  uint16_t Held(int set, const Written& w, bool* ok) {
    Restart(m_address, set);
    return WithModule(m_address, [&](sim::SimModule& m, sim::CallModule&) {
      m.advance(m.now());
      uint16_t v = 0;
      uint8_t bit = 0;
      *ok = w.coil ? m.readBits(sim::Table::Coil, uint16_t(w.reg), 1, &bit) == 0
                   : m.readRegs(sim::Table::Holding, uint16_t(w.reg), 1, &v) == 0;
      return w.coil ? uint16_t(bit ? 1 : 0) : v;
    });
  }

  // A write of the first set's value where the module holds another: a value the page never read.
  void CheckWrites() {
    std::set<QString> told;
    for (const Written& w : m_writes) {
      bool ok1 = false, ok2 = false;
      const uint16_t first = Held(1, w, &ok1), second = Held(2, w, &ok2);
      if (!ok1 || !ok2 || w.value == second || w.value != first) continue;
      const QString subject = QStringLiteral("%1 %2%3").arg(w.by, w.coil ? QStringLiteral("coil ") : QString()).arg(w.reg);
      if (told.insert(subject).second)
        Add("unread write", subject, QStringLiteral("wrote %1, the module holds %2").arg(w.value).arg(second));
    }
    m_writes.clear();
  }

  // The three opens of one row; the buttons and windows only on the first row of a class.
  void Sweep(const kiv::pages::PageRow& row, int address, bool buttons) {
    m_address = address;
    m_plain.clear();
    Restart(address, 1);
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.advance(m.now());
      m_setOne = {m.holding, m.input};
      return 0;
    });
    m_noteReads = true;
    CBaseDlgClass* page = Open(row);
    ASSERT_NE(page, nullptr) << row.className;
    const Snapshot first = Look(page, m_pictures);
    std::set<QString> openers;
    WindowLooks windows[3];  // on set 1, on set 2, silent
    if (buttons) windows[0] = LookInWindows(page, openers, true);
    ClosePage(page);
    for (const QByteArray& f : SentFrames()) NoteRead(f);  // the reads of its last moments too
    m_noteReads = false;
    FindPlainRegisters();
    Restart(address, 2);
    page = Open(row);
    ASSERT_NE(page, nullptr);
    const Snapshot second = Look(page, m_pictures);
    const std::set<QString> read = ReadFields(first, second);
    m_readFields += int(read.size());
    if (qEnvironmentVariableIntValue("KIV_UNREAD_FIELDS"))
      for (const QString& k : read)
        std::printf("FIELD %s %s \"%s\" \"%s\"\n", row.className, qPrintable(k),
                    qPrintable(first.count(k) ? first.at(k).value : QStringLiteral("<none>")),
                    qPrintable(second.count(k) ? second.at(k).value : QStringLiteral("<none>")));
    // The windows before the silenced presses: a page opened after those may start elsewhere.
    if (!openers.empty()) windows[1] = LookInWindows(page, openers, false);
    if (buttons) PressEveryButton(page, read, second);
    ClosePage(page);
    CheckWrites();
    Restart(address, 1);
    Silence(true);
    page = Open(row);
    ASSERT_NE(page, nullptr);
    const Snapshot silent = Look(page, m_pictures);
    if (!openers.empty()) windows[2] = LookInWindows(page, openers, false);
    ClosePage(page);
    Silence(false);
    for (const QString& k : read)
      if (const auto f = silent.find(k); f != silent.end() && !f->second.unread)
        Add("silent open", k, QStringLiteral("shows \"%1\"").arg(f->second.value));
    CheckWindows(row, windows);
  }

  // A window's read fields, those that differ where both answering opens showed it, are not shown
  // where the silent open showed it.
  void CheckWindows(const kiv::pages::PageRow& row, const WindowLooks (&windows)[3]) {
    const bool print = qEnvironmentVariableIntValue("KIV_UNREAD_FIELDS") != 0;
    for (const auto& [key, one] : windows[0]) {
      const auto two = windows[1].find(key);
      if (two == windows[1].end()) continue;
      const std::set<QString> read = ReadFields(one.fields, two->second.fields);
      m_windowFields += int(read.size());
      const auto quiet = windows[2].find(key);
      for (const QString& k : read) {
        if (print)
          std::printf("FIELD %s %s %s \"%s\" \"%s\"\n", row.className, qPrintable(key), qPrintable(k),
                      qPrintable(one.fields.count(k) ? one.fields.at(k).value : QStringLiteral("<none>")),
                      qPrintable(two->second.fields.count(k) ? two->second.fields.at(k).value : QStringLiteral("<none>")));
        if (quiet == windows[2].end()) continue;
        if (const auto f = quiet->second.fields.find(k); f != quiet->second.fields.end() && !f->second.unread)
          Add("window", key + ' ' + k, QStringLiteral("%1 shows \"%2\"").arg(quiet->second.className, f->second.value));
      }
    }
    if (print)
      for (int open = 0; open < 3; ++open)
        for (const auto& [key, w] : windows[open])
          std::printf("WINDOW %s open %d: %s (%s) %zu fields\n", row.className, open + 1, qPrintable(key),
                      qPrintable(w.className), w.fields.size());
  }

  void Silence(bool silent) {
    SetSilent(m_address, silent);
    m_silent = silent;
  }

  static constexpr int kTimeoutMs = 20;
  static constexpr int kQuietMs = 40;
  static constexpr int kSilentQuietMs = kTimeoutMs + 80;
  bool m_silent = false;
  static constexpr int kSettleBoundMs = 8000;
  static constexpr int kSilentBoundMs = 2000;
  static constexpr size_t kCategoryProbes = 3;
  static constexpr int kLearnBoundMs = 4500;  // the slowest poll learnt
  static constexpr unsigned kTimerIds = 10000;
  std::set<QByteArray> m_polls;  // the requests a page polls its silent module with (PollKey)
  bool m_noteReads = false;      // Settle notes the page's read requests in m_reads
  std::set<std::tuple<sim::Table, int, int>> m_reads;  // table, first register, count
  std::pair<std::vector<uint16_t>, std::vector<uint16_t>> m_setOne;  // holding and input on value set 1
  std::map<std::pair<sim::Table, int>, uint16_t> m_plain;  // plain registers read, with their set-1 values
  int m_plainRegisters = 0;
  int m_address = 0;
  QString m_family, m_class;
  std::vector<Difference> m_diffs;
  std::vector<Written> m_writes;
  int m_readFields = 0, m_presses = 0, m_unsettled = 0, m_windowFields = 0, m_windowPresses = 0, m_categories = 0;
  qint64 m_categoryMs = 0, m_learnMs = 0;  // spent looking at windows' categories; learning polls
};

std::vector<Kept> KeptLines() {
  std::vector<Kept> kept;
  for (const QString& line : kiv::test::DataLines(kKeptFile)) {
    const QStringList f = line.split('\t');
    if (f.size() >= 4 && !f[3].trimmed().isEmpty())
      kept.push_back({f[0], f[1], f[2], f[3]});
    else
      ADD_FAILURE() << "kept line without a reason: " << line.toStdString();
  }
  return kept;
}

// The kept file with the lines of `classes` made anew from `diffs` (the reasons of lines that still
// match kept), under a lock: the shards write it side by side.
void WriteKept(const std::set<QString>& classes, const std::set<QString>& built, const std::vector<Difference>& diffs) {
  const QString path = QStringLiteral(KIV_TEST_SOURCE_DIR "/tests/app/pagehost/data/") + kKeptFile;
  QLockFile lock(path + QStringLiteral(".lock"));
  ASSERT_TRUE(lock.lock());
  QStringList heading, lines;
  std::vector<Kept> old;
  if (QFile f(path); f.open(QIODevice::ReadOnly)) {
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
      const QString line = in.readLine();
      if (line.startsWith('#')) {
        heading << line;
        continue;
      }
      const QStringList p = line.split('\t');
      if (p.size() < 4) continue;
      const bool timing = p[3].startsWith(QStringLiteral("timing:")) && built.count(p[0]);
      if (!timing && (classes.count(p[0]) || (p[0] != "*" && !built.count(p[0]))))
        old.push_back({p[0], p[1], p[2], p[3]});
      else
        lines << line;
    }
  }
  std::set<QString> written;
  for (const QString& l : lines) written.insert(l.section('\t', 0, 2));
  for (const Difference& d : diffs) {
    if (!written.insert(d.line()).second) continue;
    QString reason = QStringLiteral("open: not yet mended");
    for (const Kept& k : old)
      if (k.className == d.className && k.matches(d) && !k.reason.startsWith(QStringLiteral("open:"))) reason = k.reason;
    lines << d.line() + '\t' + reason;
  }
  lines.sort();
  if (heading.isEmpty())
    heading << QStringLiteral("# differences of the unread-fields sweep that are kept: page class (* any), kind, "
                              "subject (* any), reason. \"open:\" lists one not mended yet.");
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QTextStream s(&out);
  s.setEncoding(QStringConverter::Utf8);
  for (const QString& l : heading + lines) s << l << '\n';
}

TEST_P(UnreadFields, APageShowsOnlyWhatItsModuleGaveAndKeepsItWhenTheModuleFallsSilent) {
  ASSERT_EQ(std::size(kiv::test::kFamilies), kiv::pages::FamilyCreatorTables().size());
  std::map<std::string, QString> familyOf;
  for (size_t t = 0; t < std::size(kiv::test::kFamilies); ++t)
    for (const kiv::pages::PageCreatorEntry& e : kiv::pages::FamilyCreatorTables()[t])
      familyOf[e.className] = QString::fromLatin1(kiv::test::kFamilies[t]);
  const QByteArray only = qgetenv("KIV_UNREAD_ONLY");
  const bool writing = qEnvironmentVariableIntValue("KIV_UNREAD_WRITE_KEPT") != 0;
  QElapsedTimer clock;
  clock.start();
  // The shard's classes with their rows, in the factory's order (a class's rows in one shard).
  std::vector<std::pair<std::string, std::vector<kiv::test::BusModule>>> classes;
  std::vector<std::string> order;
  std::set<QString> here, built;
  for (const kiv::test::BusModule& m : std::vector<kiv::test::BusModule>(m_modules)) {
    const kiv::pages::PageRow& row = *kiv::pages::FindPageRow(m.code);
    built.insert(QString::fromLatin1(row.className));
    auto at = std::find(order.begin(), order.end(), row.className);
    if (at == order.end()) at = order.insert(order.end(), row.className);
    if (int((at - order.begin()) % kShards) != GetParam() || (!only.isEmpty() && only != row.className)) continue;
    if (classes.empty() || classes.back().first != row.className) classes.push_back({row.className, {}});
    classes.back().second.push_back(m);
  }
  std::vector<Kept> kept = writing ? std::vector<Kept>() : KeptLines();
  const auto isKept = [&](const Difference& d) {
    return std::any_of(kept.begin(), kept.end(), [&](const Kept& k) { return k.matches(d); });
  };
  std::vector<Difference> found, firstSeen;  // seen in every attempt; seen in each class's first
  std::map<QString, int> pagesOf;
  int readFields = 0;
  for (const auto& [className, rows] : classes) {
    m_class = QString::fromStdString(className);
    m_family = familyOf[className];
    here.insert(m_class);
    pagesOf[m_family] += int(rows.size());
    SCOPED_TRACE(className);
    // A page whose timing moves what it shows before a look (a reading shown a tick later) is
    // swept again when its differences and the kept lines disagree: a difference fails when every
    // attempt shows it, a kept line when none does. Written lines are those both of two attempts show.
    std::map<QString, Difference> every, any;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      m_diffs.clear();
      for (const kiv::test::BusModule& m : rows) {
        const kiv::pages::PageRow& row = *kiv::pages::FindPageRow(m.code);
        const int before = m_readFields, unsettled = m_unsettled, windowFields = m_windowFields;
        const qint64 started = clock.elapsed();
        std::printf("sweeping %s (%s)\n", row.className, row.model);
        std::fflush(stdout);  // a page that hangs is named before the test's time-out
        Sweep(row, m.address, &m == &rows.front());
        std::printf("PAGE %s (%s) %d read fields, %d in windows, %d waits unsettled, %lld ms%s\n", row.className,
                    row.model, m_readFields - before, m_windowFields - windowFields, m_unsettled - unsettled,
                    static_cast<long long>(clock.elapsed() - started), attempt ? " (again)" : "");
        if (attempt == 0) readFields += m_readFields - before;
      }
      std::map<QString, Difference> now;
      for (const Difference& d : m_diffs) now.insert({d.line(), d});
      if (attempt == 0) {
        every = any = now;
        firstSeen.insert(firstSeen.end(), m_diffs.begin(), m_diffs.end());
      } else {
        for (auto it = every.begin(); it != every.end();) it = now.count(it->first) ? std::next(it) : every.erase(it);
        any.insert(now.begin(), now.end());
      }
      if (writing) {
        if (attempt == 1) break;
        continue;
      }
      const bool allKept = std::all_of(every.begin(), every.end(), [&](const auto& d) { return isKept(d.second); });
      const bool allSeen = std::all_of(kept.begin(), kept.end(), [&](const Kept& k) {
        return k.className != m_class || k.timing() ||
               std::any_of(any.begin(), any.end(), [&](const auto& d) { return k.matches(d.second); });
      });
      if (allKept && allSeen) break;
    }
    for (const auto& [line, d] : every) found.push_back(d);
    for (Kept& k : kept)
      if (k.className == m_class)
        k.used = int(std::count_if(any.begin(), any.end(), [&](const auto& d) { return k.matches(d.second); }));
  }

  // The default display files the AI panels write beside the program on "恢复默认显示" go again.
  for (const auto& [className, rows] : classes)
    for (const kiv::test::BusModule& m : rows) {
      const QDir dir(kiv::GetAppDirectory());
      for (const QString& f : dir.entryList({QStringLiteral("*-%1-%2.ini").arg(kCom).arg(m.address)}, QDir::Files))
        QFile::remove(dir.filePath(f));
    }

  // Counts per family and kind (of each page's first attempt).
  const char* const kinds[] = {"silent open", "silenced", "changed", "no log row", "unread write", "window"};
  std::map<QString, std::map<QString, int>> counts;
  for (const Difference& d : firstSeen) ++counts[d.family][d.kind];
  for (const auto& [family, n] : pagesOf) {
    std::printf("FAMILY %-22s pages %3d", qPrintable(family), n);
    for (const char* k : kinds) std::printf(" | %s %d", k, counts[family][QString::fromLatin1(k)]);
    std::printf("\n");
  }
  std::printf("unread sweep shard %d: %zu classes, %d read fields, %d plain registers, %d presses, %d window presses, %d categories "
              "(%lld ms), polls learnt in %lld ms, %zu differences, %lld ms\n",
              GetParam(), here.size(), readFields, m_plainRegisters, m_presses, m_windowPresses, m_categories,
              static_cast<long long>(m_categoryMs), static_cast<long long>(m_learnMs), firstSeen.size(),
              static_cast<long long>(clock.elapsed()));
  if (qEnvironmentVariableIntValue("KIV_UNREAD_DIFFS"))
    for (const Difference& d : firstSeen)
      std::printf("DIFF %s\t%s\t%s\n", qPrintable(d.family), qPrintable(d.line()), qPrintable(d.detail));
  if (writing) {
    if (only.isEmpty()) WriteKept(here, built, found);
    return;
  }
  for (const Difference& d : found)
    if (!isKept(d)) ADD_FAILURE() << "not kept: " << d.line().toStdString() << " (" << d.detail.toStdString() << ")";
  for (const Kept& k : kept)
    if (!k.used && !k.timing() && here.count(k.className))
      ADD_FAILURE() << "kept line matches no difference: " << k.className.toStdString() << ' ' << k.kind.toStdString()
                    << ' ' << k.subject.toStdString();
  // The sweep found read fields: a change that hides them all from it fails here, not silently.
  if (only.isEmpty()) {
    EXPECT_GT(readFields, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, UnreadFields, ::testing::Range(0, kShards));

}  // namespace unread_fields
}  // namespace

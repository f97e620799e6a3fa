// A refused write leaves its field on what the module holds, with a log row. Every built page class
// (the first factory row of each) is opened on its answering module, which then refuses every
// write (an exception reply to functions 05, 06, 0F and 10) and answers every read. Nothing here
// lists pages or controls: in the page (with its tabs) and in each window a button of it opens,
// - each control the user sets (an edit with Enter, a combo row, a box, a choice, a switch) is
//   changed: a change that writes is an action of its own;
// - each button is pressed as the window opened: one that writes is a set button (a start/stop
//   toggle that writes too), and the controls whose change changes what it writes are its fields
//   (an edit given a number one off the module's, or, showing no number (a value the window did
//   not read, a text), a number or one more character; a combo its next row; a box the other
//   state), found by halves; a press that writes otherwise when done again (it follows a state of
//   the page's own) has none. A press that writes nothing as the window opened but tells why (a
//   box, a row) is pressed with all its fields given values, and its fields are those that, left
//   as the window opened, change what it then writes. Another channel's copy of a button (the same number) is pressed, its
//   fields not looked for again, and a window of a kind swept once is not swept again.
// After each refused action: every field it wrote shows what the window showed as it opened (the
// module's value), a row of the module's tells the failure (a message box may tell it too, the row
// is still due) and the registers the page reads hold what they held. The module's time stands
// still; workers pace on the page clock, which the sweep moves on whenever they wait.
//
// Findings left to the pages' own mends: data/refused-writes-kept.tsv (a finding as a prefix, a
// tab, the reason); KIV_KEPT_REGENERATE=1 rewrites the lines of the pages swept,
// KIV_WRITES_ONLY=CLASS sweeps one page class (KIV_WRITES_TRACE=1 prints each action).
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ContinueAfter.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "tests/app/pagehost/ClockedPageSweep.h"
#include "tests/app/pagehost/FieldLook.h"
#include "tests/app/pagehost/PageControls.h"
#include "tests/app/pagehost/UserControls.h"
#include "tests/support/EventLoop.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {
namespace refused_writes {

using namespace kiv::test::look;
using namespace kiv::test::controls;
using kiv::test::Ref;

using Frames = std::vector<QByteArray>;  // sorted

constexpr int kQuietMs = 40;            // no write to the module for this long: the action's writes are out
constexpr int kSettleBoundMs = 3000;

QString Hex(const Frames& frames) {
  QStringList parts;
  for (const QByteArray& f : frames) parts << QString::fromLatin1(f.toHex(' '));
  return parts.join(QStringLiteral(" | "));
}

std::string RefName(Ref r) { return std::to_string(r.id) + (r.nth ? "#" + std::to_string(r.nth) : std::string()); }

// The window's buttons a user presses, but those that start or stop an acquisition.
using Button = std::pair<Ref, QPointer<QAbstractButton>>;
std::vector<Button> Buttons(QWidget* w, const std::set<int>& acquisitions) {
  static const QStringList kAcquiring = {QStringLiteral("开始读取"), QStringLiteral("开始采集"), QStringLiteral("开始"),
                                         QStringLiteral("停止读取"), QStringLiteral("停止采集"), QStringLiteral("停止")};
  std::vector<Button> out;
  for (const auto& [r, b] : kiv::test::Controls<QAbstractButton>(w))
    if (kiv::test::Usable(b, w) && !qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b) &&
        !qobject_cast<kiv::StatePicture*>(b) && !acquisitions.count(r.id) && !kAcquiring.contains(b->text()))
      out.push_back({r, b});
  return out;
}

// A log row that tells a failure.
bool TellsFailure(const QString& row) {
  for (const char* word : {"失败", "错误", "异常", "拒绝"})
    if (row.contains(QString::fromUtf8(word))) return true;
  return false;
}

constexpr int kShards = 16;
constexpr int kAfterBoundMs = 1000;  // a refused write's field back and its row, waited for at most this long
constexpr int kIdleMs = 250;         // or until the page has sent nothing for this long
constexpr int kTickMs = 100;
constexpr int kUsableBoundMs = 2000;  // a button the page holds off while at work, waited for
constexpr int kSteadyMs = 500;        // a window's controls the same this long: it offers them all
constexpr int kSteadyBoundMs = 5000;
constexpr size_t kDepth = 1;         // windows of the page's buttons (not the windows they open)
constexpr const char* kKeptFile = "refused-writes-kept.tsv";

class RefusedWrites : public kiv::test::ClockedPageSweep {
 protected:
  // The writes to the page's module since the last call, once the line has had none for a moment
  // and no handler waits to go on; the reads noted.
  Frames Settle() {
    Frames writes;
    QElapsedTimer quiet, total;
    quiet.start();
    total.start();
    do {
      SlowTick();
      kiv::test::processEvents();
      for (QByteArray& f : SentFrames()) {
        if (!ToThePage(f)) continue;
        if (!kiv::test::IsWrite(f)) continue;
        writes.push_back(std::move(f));
        quiet.restart();
      }
    } while ((quiet.elapsed() < kQuietMs || kiv::PendingContinuations() > 0) && total.elapsed() < kSettleBoundMs);
    std::sort(writes.begin(), writes.end());
    return writes;
  }

  // Runs `inside` on the window that `trigger` opens (a modal one while it runs), then closes it;
  // false when it opened none.
  bool Opening(QWidget* root, const std::function<void()>& trigger, const std::function<void(QWidget*)>& inside) {
    return kiv::test::OpeningWindow(root, trigger, [&](QWidget* w) {
      kiv::test::waitUntil([&] {
        SlowTick();
        return !kiv::IsReading(w) && kiv::PendingContinuations() == 0;
      }, 10000);
      Settle();
    }, inside);
  }

  // The page clock moved on as Tick moves it, but at most every kTickMs: a page that polls by
  // itself polls a few times a second, not at every turn of the loop.
  void SlowTick() {
    if (m_slowTicked.isValid() && m_slowTicked.elapsed() < kTickMs) return;
    m_slowTicked.start();
    Tick();
  }

  void RefuseWrites(bool on) {
    WithModule(m_address, [&](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseWrites = on;
      return 0;
    });
  }

  // What the module holds in the holding registers the page read as it opened.
  std::vector<uint16_t> Held() {
    std::vector<uint16_t> out;
    WithModule(m_address, [&](sim::SimModule& m, sim::CallModule&) {
      for (const auto& [start, count] : m_reads) {
        std::vector<uint16_t> regs(size_t(count), 0);
        if (m.readRegs(sim::Table::Holding, uint16_t(start), uint16_t(count), regs.data()) != 0) regs.assign(size_t(count), 0);
        out.insert(out.end(), regs.begin(), regs.end());
      }
      return 0;
    });
    return out;
  }

  // The action done in `w` (the inputs given other values first, their own writes not its); what
  // it wrote, the boxes it showed and the log rows since.
  struct Outcome {
    Frames writes;
    QStringList boxes;
    size_t logged = 0;  // the log's length before the action
    bool opened = false;
  };
  Outcome Do(QWidget* w, const std::vector<Input>& changed, const std::function<void()>& action,
             const std::function<void(QWidget*)>& inside = {}) {
    for (const Input& in : changed) Change(w, in);
    Settle();
    Outcome o;
    m_boxes.clear();
    o.logged = m_log.Rows().size();
    o.opened = Opening(w, action, inside ? inside : [](QWidget*) {});
    o.writes = Settle();
    o.boxes = m_boxes.messages();
    return o;
  }

  // After a refused action: its fields back on the module's values and a row telling the failure,
  // waited for; the findings of what is still not so.
  void Check(QWidget* w, const std::string& prefix, const std::string& action, const std::vector<Input>& fields,
             const Outcome& o, std::vector<std::string>& faults) {
    const auto back = [&](const Input& in) { return ValueOf(w, in) == in.opened; };
    const auto told = [&] {
      const auto rows = RowsSince(o.logged);
      return std::any_of(rows.begin(), rows.end(), [](const auto& r) { return TellsFailure(r.text); });
    };
    // A page still at work (a frame within the moment, a handler waiting to go on) is waited for.
    QElapsedTimer quiet;
    quiet.start();
    kiv::test::waitUntil([&] {
      SlowTick();
      for (const QByteArray& f : SentFrames())
        if (ToThePage(f)) quiet.restart();
      const bool idle = quiet.elapsed() >= kIdleMs && kiv::PendingContinuations() == 0 && !kiv::IsReading(w);
      return idle || (told() && std::all_of(fields.begin(), fields.end(), back));
    }, kAfterBoundMs);
    ++m_checked;
    for (const Input& in : fields) {
      const QString now = ValueOf(w, in);
      if (now == in.opened) continue;
      const std::string field = prefix + RefName(in.ref);
      Fault(faults, (now == in.other ? "keeps a refused value [" : "shows another value after a refused write [") + field +
                        (field == action ? "]" : "] by [" + action + "]"),
            QStringLiteral("\"%1\" where the module holds \"%2\"").arg(now, in.opened));
    }
    if (!told()) Fault(faults, "logs no row for a refused write [" + action + "]", o.boxes.join(QStringLiteral(" | ")));
    const std::vector<uint16_t> held = Held();
    if (held != m_held) Fault(faults, "changes its module's registers on a refused write [" + action + "]");
    m_held = held;
  }

  // A start/stop toggle that a refused press turned pressed back (its write refused again), or set
  // back without telling the page; the line settled.
  void TurnBack(QWidget* w, const QPointer<kiv::form::Toggle>& toggle, bool wasOn) {
    if (toggle && toggle->isOn() != wasOn && kiv::test::Usable(toggle, w)) toggle->click();
    Settle();
    if (toggle && toggle->isOn() != wasOn) toggle->setOn(wasOn);
  }

  // The window as it offers itself once its first results are in (a page may enable its controls
  // only then): the controls it offers the same for a moment.
  void AwaitControls(QWidget* w) {
    size_t offered = 0;
    QElapsedTimer same, looked;
    same.start();
    looked.start();
    kiv::test::waitUntil([&] {
      SlowTick();
      if (looked.elapsed() < kTickMs) return false;
      looked.restart();
      const size_t now = Inputs(w).size() * 1000 + Buttons(w, m_skipped).size();
      if (now != offered) same.restart();
      offered = now;
      return same.elapsed() >= kSteadyMs;
    }, kSteadyBoundMs);
  }

  // The boxes of `o` that `base` did not show.
  static QStringList NewBoxes(const Outcome& o, const Outcome& base) {
    QStringList out;
    for (const QString& b : o.boxes)
      if (!base.boxes.contains(b)) out << b;
    return out;
  }

  void Trace(const std::string& what, const Outcome& o) const {
    if (qEnvironmentVariableIntValue("KIV_WRITES_TRACE"))
      std::printf("  %lld ms %s: %s%s%s\n", static_cast<long long>(m_pageTime.elapsed()), what.c_str(), qPrintable(Hex(o.writes)), o.opened ? ", opened a window" : "",
                  qPrintable(o.boxes.isEmpty() ? QString() : " boxes: " + o.boxes.join(QStringLiteral(" | "))));
    std::fflush(stdout);
  }

  bool Sweep(const kiv::pages::PageRow& row, std::vector<std::string>& faults);
  void SweepWindow(QWidget* w, const std::string& prefix, size_t depth, std::vector<std::string>& faults);
  void SweepChanges(QWidget* w, const std::string& prefix, std::vector<Input>& inputs, std::vector<std::string>& faults);
  void SweepButton(QWidget* w, const std::string& prefix, const Button& b, const std::vector<Input>& inputs,
                   size_t depth, std::vector<std::string>& faults);
  // A set button's press as the window opened: where it is, what it wrote, how it is pressed.
  struct Press {
    std::string where;
    Outcome base;
    std::function<void()> press;
    QPointer<kiv::form::Toggle> toggle;
    bool wasOn = false;
  };
  void Probe(QWidget* w, const Press& p, const std::vector<Input>& group, std::vector<Input>& written);
  void ProbeOut(QWidget* w, const Press& p, const std::vector<Input>& all, const std::vector<Input>& group,
                std::vector<Input>& written);

  std::set<std::pair<int, int>> m_reads;  // the holding registers the page read as it opened
  std::vector<uint16_t> m_held;
  std::set<int> m_skipped;                // the page's acquisition buttons
  std::set<std::string> m_windowKinds;    // the windows swept: opener's number and class
  int m_actions = 0, m_checked = 0, m_windows = 0;
  QElapsedTimer m_pageTime, m_slowTicked;
};

bool RefusedWrites::Sweep(const kiv::pages::PageRow& row, std::vector<std::string>& faults) {
  m_frozen = true;
  m_pageTime.start();
  Restart(1);
  SentFrames();
  CBaseDlgClass* page = Open(row);
  m_reads.clear();
  for (const QByteArray& f : SentFrames()) {
    sim::Table table;
    int start = 0, count = 0;
    if (ToThePage(f) && ReadRequest(f, table, start, count) && table == sim::Table::Holding) m_reads.insert({start, count});
  }
  Settle();
  m_skipped.clear();
  m_windowKinds.clear();
  for (const kiv::SAcquisition& a : page->GetAcquisitions())
    if (!a.host || a.host == page) m_skipped.insert({a.start, a.stop});
  RefuseWrites(true);
  m_held = Held();
  const int checked = m_checked;
  const QPointer<CBaseDlgClass> alive(page);
  SweepWindow(page, {}, 0, faults);
  RefuseWrites(false);
  if (alive) ClosePage(page);
  std::printf("PAGE %s (%s): %d refused actions\n", row.className, row.model, m_checked - checked);
  return m_checked > checked;
}

void RefusedWrites::SweepWindow(QWidget* w, const std::string& prefix, size_t depth, std::vector<std::string>& faults) {
  ++m_windows;
  AwaitControls(w);
  std::vector<Input> inputs = Inputs(w);
  SweepChanges(w, prefix, inputs, faults);
  // A button of a number already swept is another channel's copy of it: pressed, its fields not
  // looked for again.
  std::set<int> probed;
  for (const Button& b : Buttons(w, m_skipped)) {
    if (!w->isVisible()) break;  // a window closed by its own button
    SweepButton(w, prefix, b, probed.insert(b.first.id).second ? inputs : std::vector<Input>{}, depth, faults);
    // An edit the window opened empty that a press has since filled (a read) shows the
    // module's value from then on.
    for (Input& in : inputs) {
      if (in.kind != Kind::Edit || !in.opened.isEmpty()) continue;
      const QString now = ValueOf(w, in);
      if (now.isEmpty() || now == QStringLiteral("<gone>")) continue;
      in.opened = now;
      std::tie(in.other, in.alt) = OtherTexts(now);
    }
  }
}

// Each control changed alone: one whose change writes is checked, and left out of the buttons'
// fields (its change is refused on its own).
void RefusedWrites::SweepChanges(QWidget* w, const std::string& prefix, std::vector<Input>& inputs,
                                 std::vector<std::string>& faults) {
  for (Input& in : inputs) {
    ++m_actions;
    const Outcome o = Do(w, {}, [&] { Change(w, in, true); });
    Trace(prefix + RefName(in.ref) + " changed", o);
    if (o.writes.empty()) {
      Restore(w, in);
      continue;
    }
    in.writesItself = true;
    Check(w, prefix, prefix + RefName(in.ref), {in}, o, faults);
    Restore(w, in);
    Settle();
  }
}

// One button: as the window opened, then with each field changed (all at once first: a button
// that writes none of them is a command's); a window it opens swept in turn.
void RefusedWrites::SweepButton(QWidget* w, const std::string& prefix, const Button& b,
                                const std::vector<Input>& inputs, size_t depth, std::vector<std::string>& faults) {
  // Usable as the window opened: a page at work may hold it off for a moment.
  kiv::test::waitUntil([&] {
    SlowTick();
    return !b.second || kiv::test::Usable(b.second, w);
  }, kUsableBoundMs);
  QAbstractButton* button = b.second;
  if (!kiv::test::Usable(button, w)) return;
  const QPointer<kiv::form::Toggle> toggle = qobject_cast<kiv::form::Toggle*>(button);
  const bool wasOn = toggle && toggle->isOn();
  const std::string where = prefix + RefName(b.first);
  const auto press = [&] {
    if (kiv::test::Usable(b.second, w)) b.second->click();
  };
  // A window of a kind that a button of the same number opened before (another channel's) is
  // not swept again.
  const auto inside = [&](QWidget* opened) {
    const std::string kind = prefix + std::to_string(b.first.id) + ">" + ClassName(opened).toStdString();
    if (depth < kDepth && m_windowKinds.insert(kind).second) SweepWindow(opened, where + ">", depth + 1, faults);
  };
  ++m_actions;
  const Outcome base = Do(w, {}, press, inside);
  Trace(where + " pressed", base);
  if (base.opened) return;
  // A press that writes nothing as the window opened and tells why (a box, a row: a field it
  // needs shows no value) is tried with its fields given values.
  const bool refusesAsOpened = base.writes.empty();
  if (refusesAsOpened && base.boxes.isEmpty() && RowsSince(base.logged).empty()) return;
  if (!refusesAsOpened) {
    Check(w, prefix, where, {}, base, faults);
    if (toggle && toggle->isOn() != wasOn) Fault(faults, "keeps a refused value [" + where + "]", QStringLiteral("the toggle turned"));
  }
  TurnBack(w, toggle, wasOn);
  std::vector<Input> fields;
  for (const Input& in : inputs)
    if (!in.writesItself && in.other != in.opened) fields.push_back(in);
  if (fields.empty()) return;
  std::vector<Input> written;
  if (refusesAsOpened) {
    // The fields it writes: those that, left as the window opened, change what the press with
    // all of them given values writes.
    ++m_actions;
    const Outcome all = Do(w, fields, press);
    RestoreAll(w, fields);
    TurnBack(w, toggle, wasOn);
    if (all.writes.empty()) return;
    ProbeOut(w, Press{where, all, press, toggle, wasOn}, fields, fields, written);
  } else {
    // A press whose writes follow a state of the page's own (the channel it polls), not the
    // fields, writes otherwise when done again: its fields are not looked for.
    ++m_actions;
    const Outcome again = Do(w, {}, press);
    TurnBack(w, toggle, wasOn);
    if (again.writes != base.writes) return;
    // The fields it writes found first, then pressed with all of them changed and checked at once.
    Probe(w, Press{where, base, press, toggle, wasOn}, fields, written);
  }
  if (written.empty()) return;
  ++m_actions;
  const Outcome o = Do(w, written, press);
  Trace(where + " with its " + std::to_string(written.size()) + " fields changed", o);
  Check(w, prefix, where, written, o, faults);
  RestoreAll(w, written);
  TurnBack(w, toggle, wasOn);
}

// The fields of `group` changed at once: where the press then writes otherwise (or shows a new
// box), each half in turn, down to each field alone, which is `written` where it changes what the
// press writes.
void RefusedWrites::Probe(QWidget* w, const Press& p, const std::vector<Input>& group, std::vector<Input>& written) {
  ++m_actions;
  Input in = group.front();
  Outcome o = Do(w, group, p.press);
  if (group.size() > 1) {
    RestoreAll(w, group);
    TurnBack(w, p.toggle, p.wasOn);
    Trace(p.where + " with " + std::to_string(group.size()) + " fields changed", o);
    if (o.writes == p.base.writes && NewBoxes(o, p.base).isEmpty()) return;
    const auto half = group.begin() + std::ptrdiff_t(group.size() / 2);
    Probe(w, p, {group.begin(), half}, written);
    Probe(w, p, {half, group.end()}, written);
    return;
  }
  // A number past the edit's range (a box, nothing new written): the other way once.
  if ((o.writes == p.base.writes || o.writes.empty()) && !NewBoxes(o, p.base).isEmpty() && !in.alt.isEmpty()) {
    Restore(w, in);
    Settle();
    in.other = in.alt;
    ++m_actions;
    o = Do(w, {in}, p.press);
  }
  if (o.writes != p.base.writes && !o.writes.empty()) {
    Trace(p.where + " with " + RefName(in.ref) + " changed", o);
    written.push_back(in);
  }
  Restore(w, in);
  TurnBack(w, p.toggle, p.wasOn);
}

// The press of `p` (made with all of `all` changed) with the fields of `group` left as the window
// opened: where it then writes otherwise (or shows a new box), each half in turn, down to each
// field alone, which is `written` where leaving it changes what the press writes.
void RefusedWrites::ProbeOut(QWidget* w, const Press& p, const std::vector<Input>& all, const std::vector<Input>& group,
                             std::vector<Input>& written) {
  std::vector<Input> changed;
  for (const Input& in : all)
    if (std::none_of(group.begin(), group.end(), [&](const Input& g) { return g.kind == in.kind && g.ref.id == in.ref.id && g.ref.nth == in.ref.nth; }))
      changed.push_back(in);
  ++m_actions;
  const Outcome o = Do(w, changed, p.press);
  RestoreAll(w, changed);
  TurnBack(w, p.toggle, p.wasOn);
  Trace(p.where + " with " + std::to_string(group.size()) + " fields left", o);
  if (o.writes == p.base.writes && NewBoxes(o, p.base).isEmpty()) return;
  if (group.size() == 1) {
    written.push_back(group.front());
    return;
  }
  const auto half = group.begin() + std::ptrdiff_t(group.size() / 2);
  ProbeOut(w, p, all, {group.begin(), half}, written);
  ProbeOut(w, p, all, {half, group.end()}, written);
}

TEST_P(RefusedWrites, ARefusedWriteLeavesItsFieldOnTheModulesValueWithALogRow) {
  const kiv::test::look::ClosePopups popups;
  const int swept = SweepShard(kShards, kKeptFile, "KIV_WRITES_ONLY", [&](const kiv::pages::PageRow& row, auto& faults) {
    return Sweep(row, faults);
  });
  std::printf("refused-writes sweep shard %d: %d pages write, %d windows, %d actions, %d refused\n", GetParam(), swept,
              m_windows, m_actions, m_checked);
  if (qgetenv("KIV_WRITES_ONLY").isEmpty()) {
    EXPECT_GT(m_checked, 0) << "the sweep found no write: a change hid them all from it";
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RefusedWrites, ::testing::Range(0, kShards));

}  // namespace refused_writes
}  // namespace

// One failed request among answered ones is never shown as answered, also when the request gets
// no reply at all and when a read button sends it. Every built page class (the first factory row
// of each) is opened on its module holding one value set and on it holding another (ValueSet=2,
// the registers no behaviour serves moved too): the fields that differ are its read fields, the
// requests it sent its opening's. Then:
// - it is opened once for each of those requests, on the second set, with that one unanswered:
//   every read field shows what the answered open showed or is in its "not read" state, the
//   failure leaves a row in the operation log (no new text twice), and the page's other requests
//   still go out; a request asked again while the page is open goes unanswered a while longer and
//   is then answered: its run is one row, and the module's return one row that says so;
// - its read buttons (a button of the page or its tabs whose press sends reads and nothing else,
//   opens no window and leaves no request going) are found by pressing each in turn; each is
//   pressed on a page opened on the first set with its module then on the second, and on one
//   opened on the second with its module then on the first (the fields whose values differ after
//   those presses are the button's read fields), then once more on the first for each request the
//   press sent, that one refused and then unanswered: every read field shows what the answered
//   press showed or is in its "not read" state (a setting, a field the user sets, may also keep
//   what it showed before the press; a reading may not), the failure is a log row, and the press's
//   other requests still go out.
// The module's time stands still, so that both sets read alike in every open.
//
// Findings left to the pages' own mends: data/one-refusal-more-kept.tsv (a fault as a prefix, a
// tab, the reason); KIV_KEPT_REGENERATE=1 rewrites the lines of the pages swept,
// KIV_REFUSAL_MORE_ONLY=CLASS sweeps one page class, KIV_REFUSAL_MORE_TRACE=1 prints what each press sent.
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "platform/Timers.h"
#include "tests/app/pagehost/OneRefusalSupport.h"
#include "tests/app/pagehost/PageControls.h"
#include "tests/app/recorded/RecordedFilesSupport.h"
#include "tests/support/WindowSweep.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {
namespace one_refusal_more {

using kiv::test::Answered;
using kiv::test::Failure;
using kiv::test::Opening;
using kiv::test::RequestName;
using kiv::test::look::Snapshot;
using Reads = std::set<std::tuple<sim::Table, int, int>>;

constexpr int kShards = 24;
constexpr const char* kKeptFile = "one-refusal-more-kept.tsv";
constexpr int kPollWatchBoundMs = 4500;  // the slowest window timer whose requests are learnt for polls
constexpr unsigned kTimerIds = 10000;
constexpr int kUsableBoundMs = 2000;     // a button the page left disabled this long is not pressed

// A read button and what its answered presses sent and showed.
struct ReadButton {
  QString name;
  Opening upward, downward;  // pressed on the first set with its module on the second; the other way
  Snapshot before;           // the page before the upward press
  std::set<QString> read;    // the fields the press reads
  std::vector<QByteArray> always;  // the requests both presses sent
};

// What one press showed before it, and showed, sent and logged after it.
struct Pressed {
  bool pressed = false;
  bool opened = false;  // a window of the program's own (not a message box)
  bool keeps = false;   // requests still went out after the press had gone quiet
  Snapshot before;
  Opening after;
};

class OneRefusalMore : public kiv::test::OneRefusalSweep {
 protected:
  void SetUp() override {
    OneRefusalSweep::SetUp();
    m_addressA5 = true;
  }

  // The push buttons of the page and its tabs, named by number ("1770#1": the second 1770) or by
  // text, but those that start or stop an acquisition.
  static std::vector<std::pair<QString, QPointer<QAbstractButton>>> PageButtons(CBaseDlgClass* page) {
    std::set<int> acquisition;
    for (const kiv::SAcquisition& a : page->GetAcquisitions())
      if (!a.host || a.host == page) acquisition.insert({a.start, a.stop});
    std::vector<std::pair<QString, QPointer<QAbstractButton>>> buttons;
    std::map<int, int> seen;
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
      if (b->window() != page || qobject_cast<kiv::StatePicture*>(b) || qobject_cast<QCheckBox*>(b) ||
          qobject_cast<QRadioButton*>(b) || qobject_cast<kiv::form::Toggle*>(b) || b->isCheckable())
        continue;
      const int id = kiv::controlId(b);
      const int n = seen[id]++;
      if ((id > 0 && acquisition.count(id)) || kiv::test::recorded::kStartTexts.contains(b->text()) ||
          kiv::test::recorded::kStopTexts.contains(b->text()))
        continue;
      const QString name = id > 0 ? (n ? QStringLiteral("%1#%2").arg(id).arg(n) : QString::number(id))
                                  : QStringLiteral("\"%1\"").arg(b->text());
      buttons.push_back({name, b});
    }
    return buttons;
  }

  // The requests the page polls with once open, learnt a little longer than its slowest window
  // timer runs (up to a bound).
  void LearnPolls(CBaseDlgClass* page) {
    int slowest = 0;
    if (auto* timers = dynamic_cast<kiv::TimerHost*>(page))
      for (unsigned id = 0; id < kTimerIds; ++id) slowest = std::max(slowest, timers->timerInterval(id));
    Opening o;
    QElapsedTimer quiet, watched;
    quiet.start();
    watched.start();
    const int watchMs = std::min(slowest, kPollWatchBoundMs) + kQuietMs;
    kiv::test::waitUntil([&] {
      Tick();
      Note(o, quiet);
      return watched.elapsed() >= watchMs;
    }, watchMs + 5000);
    m_polls.insert(o.requests.begin(), o.requests.end());
  }

  // Until the buttons the page lets the user press stayed the same for a moment (a page enables
  // some once a step of its own ended, a sensor list loaded), or the bound.
  void AwaitButtons(CBaseDlgClass* page) {
    QStringList usable;
    QElapsedTimer still;
    still.start();
    kiv::test::waitUntil([&] {
      Tick();
      QStringList now;
      for (const auto& [name, b] : PageButtons(page))
        if (b && kiv::test::Usable(b, page)) now << name;
      if (now != usable) {
        usable = now;
        still.restart();
      }
      return still.elapsed() >= 2 * kQuietMs;
    }, kUsableBoundMs);
  }

  // The page of the row opened on value set `set` (the plain registers of `reads` moved on the
  // second), until its first reads are out.
  CBaseDlgClass* OpenOn(const kiv::pages::PageRow& row, int set, const Reads& reads) {
    QElapsedTimer spent;
    spent.start();
    Hold(set, reads);
    CBaseDlgClass* page = Open(row);
    Opening o;
    Watch(page, o);
    ++m_opens;
    m_openMs += spent.elapsed();
    return page;
  }

  // The button pressed on the open page, its module then on value set `set`, its request of
  // `key` failed (none: answered); until the press's requests are out (`expected` waited for),
  // and while `finding` read buttons, until a write went out (no read button), or else a while
  // longer (whether requests still go out).
  Pressed PressOn(CBaseDlgClass* page, const QString& name, int set, const Reads& reads, const QByteArray& key,
                  Failure failure, const std::vector<QByteArray>& expected = {}, bool finding = false) {
    Pressed p;
    QPointer<QAbstractButton> button;
    for (const auto& [n, b] : PageButtons(page))
      if (n == name) button = b;
    // A button the page enables once a step of its own ended (a sensor list loaded) is waited for.
    if (!button || !kiv::test::waitUntil([&] {
          Tick();
          return button && kiv::test::Usable(button, page);
        }, finding ? 0 : kUsableBoundMs))
      return p;
    p.pressed = true;
    QElapsedTimer spent;
    spent.start();
    p.before = kiv::test::look::Look(page, m_pictures);
    Hold(set, reads);
    if (!key.isEmpty()) Fail(key, failure);
    SentFrames();
    const size_t logged = m_log.Rows().size();
    kiv::test::WindowSweep windows;
    windows.keep(page);
    windows.closeOnly(true);
    windows.onWindow([&](QWidget* w) {
      if (!qobject_cast<QMessageBox*>(w) && !qobject_cast<QFileDialog*>(w)) p.opened = true;
    });
    const kiv::test::look::ClosePopups popups;
    windows.run(name, [&] {
      if (button && kiv::test::Usable(button, page)) button->click();
      Watch(page, p.after, expected, m_polls, finding);
    });
    if (finding && !p.after.wrote) {
      QElapsedTimer quiet, watched;
      quiet.start();
      watched.start();
      kiv::test::waitUntil([&] {
        Tick();
        p.keeps = Note(p.after, quiet, m_polls) > 0 || p.keeps;
        return watched.elapsed() >= 2 * kQuietMs;
      }, 2 * kQuietMs + 5000);
    }
    p.after.fields = kiv::test::look::Look(page, m_pictures);
    for (const auto& r : RowsSince(logged)) p.after.rows << r.text;
    ++m_presses;
    m_pressMs += spent.elapsed();
    return p;
  }

  // The page's read buttons, each pressed in turn on a page opened on the first set with its
  // module then on the second (a page made again after a press that left requests going); the
  // reads their presses sent go to `reads`.
  std::vector<ReadButton> FindReadButtons(const kiv::pages::PageRow& row, Reads& reads) {
    std::vector<ReadButton> out;
    CBaseDlgClass* page = OpenOn(row, 1, {});
    LearnPolls(page);
    AwaitButtons(page);
    std::vector<QString> names;
    for (const auto& [name, b] : PageButtons(page)) names.push_back(name);
    for (const QString& name : names) {
      if (!page) {
        page = OpenOn(row, 1, {});
        AwaitButtons(page);
      }
      const Pressed p = PressOn(page, name, 2, reads, {}, Failure::Refused, {}, true);
      if (!p.pressed) continue;
      const auto isRead = [](const QByteArray& k) { return k.size() == 4 && uint8_t(k[1]) >= 1 && uint8_t(k[1]) <= 4; };
      const bool readOnly = !p.after.requests.empty() && std::all_of(p.after.requests.begin(), p.after.requests.end(), isRead);
      if (qEnvironmentVariableIntValue("KIV_REFUSAL_MORE_TRACE")) {
        QStringList sent;
        for (const QByteArray& k : p.after.requests) sent << RequestName(k);
        std::printf("  button %s: %s%s%s%s\n", qPrintable(name), qPrintable(sent.join(' ')), p.after.wrote ? ", wrote" : "",
                    p.opened ? ", opened a window" : "", p.keeps ? ", requests still going" : "");
      }
      if (readOnly && !p.opened && !p.keeps && !p.after.wrote) {
        out.push_back({name, {}, {}, {}, {}, {}});
        reads.insert(p.after.reads.begin(), p.after.reads.end());
      } else if (p.keeps) {
        ClosePage(page);
        page = nullptr;
      }
    }
    if (page) ClosePage(page);
    return out;
  }

  // The press on a page made afresh on set `from`, its module then on set `to`.
  Pressed Press(const kiv::pages::PageRow& row, const QString& name, int from, int to, const Reads& reads,
                const QByteArray& key = {}, Failure failure = Failure::Refused,
                const std::vector<QByteArray>& expected = {}) {
    CBaseDlgClass* page = OpenOn(row, from, reads);
    Pressed p = PressOn(page, name, to, reads, key, failure, expected);
    ClosePage(page);
    return p;
  }

  // The answered presses of the button; false when one of them could not press it or it sent
  // nothing but polls.
  bool PressAnswered(const kiv::pages::PageRow& row, const Answered& a, const Reads& reads, ReadButton& b) {
    const Pressed up = Press(row, b.name, 1, 2, reads);
    const Pressed down = Press(row, b.name, 2, 1, reads, {}, Failure::Refused, up.after.requests);
    if (!up.pressed || !down.pressed || up.after.requests.empty()) return false;
    b.upward = up.after;
    b.downward = down.after;
    b.before = up.before;
    for (const QString& k : kiv::test::look::ReadFields(up.after.fields, down.after.fields))
      if (const auto f = up.after.fields.find(k); f != up.after.fields.end() && !f->second.hidden) b.read.insert(k);
    for (const QString& k : a.read)
      if (const auto f = up.after.fields.find(k); f != up.after.fields.end() && !f->second.hidden) b.read.insert(k);
    for (const QByteArray& k : up.after.requests)
      if (std::find(down.after.requests.begin(), down.after.requests.end(), k) != down.after.requests.end())
        b.always.push_back(k);
    m_buttonReadFields += int(b.read.size());
    return true;
  }

  // Each request of the button's press failed in turn, both ways.
  void FailPresses(const kiv::pages::PageRow& row, const Reads& reads, const ReadButton& b,
                   std::vector<std::string>& faults) {
    for (const QByteArray& key : b.upward.requests) {
      std::vector<QByteArray> others;
      for (const QByteArray& k : b.always)
        if (k != key) others.push_back(k);
      for (const Failure failure : {Failure::Refused, Failure::Unanswered}) {
        const Pressed p = Press(row, b.name, 1, 2, reads, key, failure, others);
        if (!p.pressed) {
          Fault(faults, "on " + b.name.toStdString() + " " + kiv::test::FailureWord(failure) + " " +
                            RequestName(key).toStdString() + " cannot be pressed");
          continue;
        }
        Check("on " + b.name.toStdString() + " " + kiv::test::FailureWord(failure) + " " +
                  RequestName(key).toStdString(),
              p.after, b.upward, &p.before, b.read, others, "press", faults);
      }
    }
  }

  bool Sweep(const kiv::pages::PageRow& row, std::vector<std::string>& faults) {
    Answered a;
    m_polls.clear();
    if (!OpenAnswered(row, a)) return false;
    for (const QByteArray& key : a.second.requests) FailOpening(row, key, Failure::Unanswered, a, faults);
    Reads reads = a.first.reads;
    std::vector<ReadButton> buttons = FindReadButtons(row, reads);
    int pressed = 0;
    for (ReadButton& b : buttons) {
      if (!PressAnswered(row, a, reads, b)) continue;
      ++pressed;
      FailPresses(row, reads, b, faults);
    }
    m_readButtons += pressed;
    std::printf("PAGE %s (%s): %zu requests, %zu read fields, %d read buttons; %d opens, %d presses (%lld, %lld ms)\n",
                row.className, row.model, a.second.requests.size(), a.read.size(), pressed, m_opens, m_presses,
                static_cast<long long>(m_openMs), static_cast<long long>(m_pressMs));
    Hold(1, {});
    return true;
  }

  std::set<QByteArray> m_polls;
  int m_presses = 0, m_readButtons = 0, m_buttonReadFields = 0;
  qint64 m_openMs = 0, m_pressMs = 0;
};

TEST_P(OneRefusalMore, AnUnansweredRequestAndAFailedReadButtonRequestLeaveTheirFieldsNotReadWithALogRow) {
  const int swept = SweepShard(kShards, kKeptFile, "KIV_REFUSAL_MORE_ONLY",
                               [&](const kiv::pages::PageRow& row, auto& faults) { return Sweep(row, faults); });
  std::printf("one-refusal-more sweep shard %d: %d pages, %d read fields, %d read buttons (%d fields), %d opens, "
              "%d presses\n", GetParam(), swept, m_readFields, m_readButtons, m_buttonReadFields, m_opens, m_presses);
  if (qgetenv("KIV_REFUSAL_MORE_ONLY").isEmpty()) {
    EXPECT_GT(m_readFields, 0) << "the sweep found no read field: a change hid them all from it";
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, OneRefusalMore, ::testing::Range(0, kShards));

}  // namespace one_refusal_more
}  // namespace

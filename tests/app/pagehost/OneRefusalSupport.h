#pragma once
// What the one-refusal sweeps share: a page opened on its module holding one value set and then
// the other (the fields that differ are its read fields, the requests it sent its opening's), the
// module made to fail one request (an exception reply, or no reply at all), and the check of an
// open or a press with that request failed: every read field shows what the answered one showed
// (or what it showed before) or is in its "not read" state, no field shows a number that is none
// ("nan", "inf"), the failure left a row in the operation log, and the page's other requests still
// went out. A request the page asks again while open (a poll) is failed a while longer and then
// answered: its failures are one row a run (no text twice, no run ended while the failure goes on),
// and its return one row that says the module answers again.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FailureRun.h"
#include "pages/base/ReadValue.h"
#include "tests/app/pagehost/ClockedPageSweep.h"
#include "tests/app/pagehost/FieldLook.h"
#include "tests/support/EventLoop.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace kiv::test {

// A request as the findings name it: "03:1f40" (function code, first register), or a private frame.
inline QString RequestName(const QByteArray& key) {
  if (key.size() == 4)
    return QStringLiteral("%1:%2")
        .arg(uint8_t(key[1]), 2, 16, QLatin1Char('0'))
        .arg(int(uint8_t(key[2])) << 8 | uint8_t(key[3]), 4, 16, QLatin1Char('0'));
  return QString::fromLatin1(key.toHex());
}

// How the module fails the one request: an exception reply, or none.
enum class Failure { Refused, Unanswered };

inline std::string FailureWord(Failure f) { return f == Failure::Refused ? "refused" : "unanswered"; }

// What one opening of the page (or one press on it) showed, sent and logged.
struct Opening {
  look::Snapshot fields;
  std::vector<QByteArray> requests;  // distinct, in the order first sent
  std::set<std::tuple<sim::Table, int, int>> reads;
  QStringList rows;
  bool wrote = false;  // a write went out among them
  std::map<QByteArray, int> sent;  // frames of each request
};

// The two answered opens of a page: its read fields and the requests both sent.
struct Answered {
  Opening first, second;
  std::set<QString> read;
  std::set<QByteArray> always;
};

class OneRefusalSweep : public ClockedPageSweep {
 protected:
  static constexpr int kQuietMs = 150;       // no new request for this long: the opening's requests are out
  static constexpr int kOpenBoundMs = 3000;  // a page that keeps adding requests is looked at after this
  static constexpr int kMissingMs = 600;     // a request of the answered opens not yet sent is waited for this long
  static constexpr int kRunMs = 600;         // a polled request failed this much longer, then answered this long

  // The key of a frame to the page's module: a Modbus request by function code and first
  // register; a private frame whole. With m_addressA5 a request to a module at address 0xA5 is a
  // Modbus request too (its calibration frames begin A5 A5).
  QByteArray KeyOf(const QByteArray& f) const {
    if (!m_addressA5 || f.size() < 4 || uint8_t(f[0]) != 0xA5) return RequestKey(f);
    return uint8_t(f[1]) == 0xA5 ? f : f.left(4);
  }

  // The requests to the page sent since the last call noted in `o` (the new ones restart `quiet`),
  // those of `ignore` aside; the number of such frames.
  int Note(Opening& o, QElapsedTimer& quiet, const std::set<QByteArray>& ignore = {}) {
    int frames = 0;
    for (const QByteArray& f : SentFrames()) {
      if (!ToThePage(f)) continue;
      const QByteArray key = KeyOf(f);
      if (ignore.count(key)) continue;
      ++frames;
      ++o.sent[key];
      if (std::find(o.requests.begin(), o.requests.end(), key) == o.requests.end()) {
        o.requests.push_back(key);
        quiet.restart();
      }
      QByteArray read = f;
      if (m_addressA5 && key.size() == 4) read[0] = 1;
      o.wrote = o.wrote || IsWrite(read);
      sim::Table table;
      int start = 0, count = 0;
      if (look::ReadRequest(read, table, start, count)) o.reads.insert({table, start, count});
    }
    return frames;
  }

  // Until the page's reads ended and no new request came for a moment (or past that, until every
  // one of `expected` came, for a while; with `untilWrite` until a write went out), or the bound:
  // the requests sent meanwhile go to `o`.
  void Watch(CBaseDlgClass* page, Opening& o, const std::vector<QByteArray>& expected = {},
             const std::set<QByteArray>& ignore = {}, bool untilWrite = false) {
    QElapsedTimer quiet, open;
    quiet.start();
    open.start();
    const auto missing = [&] {
      return std::any_of(expected.begin(), expected.end(), [&](const QByteArray& k) {
        return std::find(o.requests.begin(), o.requests.end(), k) == o.requests.end();
      });
    };
    kiv::test::waitUntil([&] {
      Tick();
      Note(o, quiet, ignore);
      const int wait = untilWrite && o.wrote ? 0 : missing() ? kQuietMs + kMissingMs : kQuietMs;
      return (quiet.elapsed() >= wait && !kiv::IsReading(page) && kiv::PendingContinuations() == 0) ||
             open.elapsed() >= kOpenBoundMs;
    }, kOpenBoundMs + 5000);
  }

  // The page opened, until its first reads ended and no new request came for a moment (or past
  // `expected` all came), looked at, given to `then` (which may watch it longer) and closed.
  Opening OpenAndLook(const kiv::pages::PageRow& row, const std::vector<QByteArray>& expected = {},
                      const std::function<void(Opening&)>& then = {}) {
    Opening o;
    SentFrames();
    const size_t logged = m_log.Rows().size();
    CBaseDlgClass* page = Open(row);
    Watch(page, o, expected);
    o.fields = look::Look(page, m_pictures);
    if (then) then(o);
    for (const auto& r : RowsSince(logged)) o.rows << r.text;
    ClosePage(page);
    return o;
  }

  // The module on value set `set`, its time where it stood, `plain` moved on the second.
  void Hold(int set, const std::set<std::tuple<sim::Table, int, int>>& plain) {
    WithModule(m_address, [&](sim::SimModule& m, sim::CallModule&) {
      if (m_plainOne.first.empty()) m_plainOne = {m.holding, m.input};
      m.holding = m_plainOne.first;
      m.input = m_plainOne.second;
      return 0;
    });
    Restart(set);
    if (set == 2) MovePlainRegisters(plain);
  }

  // The module made to fail the request of `key` (a private frame: none), or to answer it again.
  void Fail(const QByteArray& key, Failure failure, bool fails = true) {
    WithModule(m_address, [&](sim::SimModule& m, sim::CallModule&) {
      const int function = key.size() == 4 && fails ? uint8_t(key[1]) : 0;
      const int reg = key.size() == 4 ? int(uint8_t(key[2])) << 8 | uint8_t(key[3]) : 0;
      (failure == Failure::Refused ? m.faults.refuseFunction : m.faults.ignoreFunction) = function;
      (failure == Failure::Refused ? m.faults.refuseRegister : m.faults.ignoreRegister) = reg;
      return 0;
    });
  }

  // What the module holds in the registers of these reads, read as the page reads them.
  std::vector<uint16_t> Held(const std::set<std::tuple<sim::Table, int, int>>& reads) {
    std::vector<uint16_t> out;
    WithModule(m_address, [&](sim::SimModule& m, sim::CallModule&) {
      m.advance(m.now());
      for (const auto& [table, start, count] : reads) {
        std::vector<uint16_t> regs(static_cast<size_t>(count), 0);
        if (m.readRegs(table, uint16_t(start), uint16_t(count), regs.data()) == 0) out.insert(out.end(), regs.begin(), regs.end());
        else out.insert(out.end(), size_t(count), 0);
      }
      return 0;
    });
    return out;
  }

  // The page opened on value set 1 and on set 2 (the module's time frozen); false when the second
  // sent nothing.
  bool OpenAnswered(const kiv::pages::PageRow& row, Answered& a) {
    m_frozen = true;
    m_plainOne = {};
    Hold(1, {});
    a.first = OpenAndLook(row);
    Hold(1, {});
    const std::vector<uint16_t> one = Held(a.first.reads);
    Hold(2, a.first.reads);
    const std::vector<uint16_t> two = Held(a.first.reads);
    m_registers += int(one.size());
    for (size_t i = 0; i < one.size() && i < two.size(); ++i) m_alike += one[i] == two[i] ? 1 : 0;
    a.second = OpenAndLook(row, a.first.requests);
    m_opens += 2;
    if (a.second.requests.empty()) return false;
    for (const QString& k : look::ReadFields(a.first.fields, a.second.fields))
      if (const auto f = a.second.fields.find(k); f != a.second.fields.end() && !f->second.hidden) a.read.insert(k);
    m_readFields += int(a.read.size());
    // The requests both answered opens sent: those a failure may not keep from going out.
    for (const QByteArray& k : a.second.requests)
      if (std::find(a.first.requests.begin(), a.first.requests.end(), k) != a.first.requests.end()) a.always.insert(k);
    return true;
  }

  // The page opened on value set 2 with the request of `key` failed, checked against the answered
  // open; when the page asks it again while open, failed a while longer and then answered.
  void FailOpening(const kiv::pages::PageRow& row, const QByteArray& key, Failure failure, const Answered& a,
                   std::vector<std::string>& faults) {
    Hold(2, a.second.reads);
    Fail(key, failure);
    std::vector<QByteArray> others;
    for (const QByteArray& k : a.second.requests)
      if (k != key && a.always.count(k)) others.push_back(k);
    const std::string by = FailureWord(failure) + " " + RequestName(key).toStdString();
    // A request asked again while the page is open: failed a while longer, then answered.
    Opening back;
    bool polled = false;
    Opening failed = OpenAndLook(row, others, [&](Opening& o) {
      if ((polled = o.sent[key] > 1)) {
        WatchFor(o, kRunMs);
        const size_t lifted = m_log.Rows().size();
        Fail(key, failure, false);
        WatchFor(back, kRunMs);
        for (const auto& r : RowsSince(lifted)) back.rows << r.text;
      }
    });
    failed.rows = failed.rows.mid(0, failed.rows.size() - back.rows.size());
    if (polled) CheckRun(by, failed, back, back.sent[key] > 1, a.second, faults);
    ++m_opens;
    Check(by, failed, a.second, nullptr, a.read, others, "open", faults);
  }

  // The requests to the page for `ms` more, the page clock moved on meanwhile.
  void WatchFor(Opening& o, int ms) {
    QElapsedTimer quiet, watched;
    quiet.start();
    watched.start();
    kiv::test::waitUntil([&] {
      Tick();
      Note(o, quiet);
      return watched.elapsed() >= ms;
    }, ms + 5000);
  }

  // The rows of a run of failures (`failing`, those the answered open logged aside) and of the
  // module's return (`back`, when the request went out again, answered): no run ended while it
  // fails; then one row that says the module answers again, and no other.
  void CheckRun(const std::string& by, const Opening& failing, const Opening& back, bool answered,
                const Opening& answeredOpen, std::vector<std::string>& faults) {
    std::set<QString> texts;
    for (const QString& r : failing.rows)
      if (!answeredOpen.rows.contains(r)) texts.insert(r);
    for (const QString& text : texts)
      if (text.startsWith(FailureRun::AnswersAgain()) || text.contains(QStringLiteral("（连续")))
        Fault(faults, by + " ends its run while the request still fails", text);
    if (!answered || texts.empty()) return;
    int returns = 0;
    for (const QString& r : back.rows) {
      if (r.startsWith(FailureRun::AnswersAgain())) ++returns;
      else if (!answeredOpen.rows.contains(r)) Fault(faults, by + " logs a row other than the return once answered", r);
    }
    if (returns != 1)
      Fault(faults, by + (returns ? " says more than once that the module answers again" : " logs no row on the module's return"),
            back.rows.join(QLatin1Char('|')));
  }

  // The faults of an open or press (`what`) with one request failed (`by`): a read field that shows
  // neither what the answered one showed nor, a setting (`before`), what it showed before, no new
  // log row or one new text twice (one row a failure), a request of `others` not sent.
  void Check(const std::string& by, const Opening& failed, const Opening& answered, const look::Snapshot* before,
             const std::set<QString>& read, const std::vector<QByteArray>& others, const char* what,
             std::vector<std::string>& faults) {
    for (const QString& k : read) {
      const auto f = failed.fields.find(k);
      if (f == failed.fields.end() || f->second.unread || f->second.value == answered.fields.at(k).value) continue;
      if (before)
        if (const auto b = before->find(k); b != before->end() && b->second.input && b->second.value == f->second.value)
          continue;
      Fault(faults, by + " shows [" + k.toStdString() + "]",
            QStringLiteral("\"%1\" where the answered %2 showed \"%3\"")
                .arg(f->second.value, QLatin1String(what), answered.fields.at(k).value));
    }
    for (const auto& [k, f] : failed.fields)
      if (!f.hidden && kiv::NonNumberText(f.value))
        Fault(faults, by + " shows a number that is none [" + k.toStdString() + "]", QStringLiteral("\"%1\"").arg(f.value));
    const bool logged = std::any_of(failed.rows.begin(), failed.rows.end(),
                                    [&](const QString& r) { return !answered.rows.contains(r); });
    if (!logged) Fault(faults, by + " logs no row");
    std::map<QString, int> times;
    for (const QString& r : failed.rows)
      if (!answered.rows.contains(r)) ++times[r];
    for (const auto& [text, n] : times)
      if (n > 1) Fault(faults, by + " logs one text more than once", text);
    for (const QByteArray& k : others)
      if (std::find(failed.requests.begin(), failed.requests.end(), k) == failed.requests.end())
        Fault(faults, by + " keeps " + RequestName(k).toStdString() + " from going out");
  }

  std::pair<std::vector<uint16_t>, std::vector<uint16_t>> m_plainOne;  // holding and input as first made
  bool m_addressA5 = false;  // a frame to a module at 0xA5 may be a Modbus request
  int m_readFields = 0, m_opens = 0;
  int m_registers = 0, m_alike = 0;  // registers the opening reads; of them, alike on both value sets
};

}  // namespace kiv::test

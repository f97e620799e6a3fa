// One refused request among answered ones is never shown as answered. Every built page class (the
// first factory row of each) is opened on its module holding one value set and on it holding
// another (ValueSet=2, with the registers no behaviour serves moved too): the fields that differ
// are its read fields, the requests it sent (by function code and first register) its opening's
// requests. Then it is opened once for each of those requests, on the second set, with that one
// refused by an exception reply: every read field shows what the answered open showed or is in
// its "not read" state (never a default, a previous value or one computed from what was not read),
// the refusal leaves a row in the operation log, and the page's other requests still go out. The
// module's time stands still, so that both sets read alike in every open.
//
// Findings left to the pages' own mends: data/one-refusal-kept.tsv (a fault as a prefix, a tab, the
// reason); KIV_KEPT_REGENERATE=1 rewrites the lines of the pages swept, KIV_REFUSAL_ONLY=CLASS
// sweeps one page class.
#include "pages/base/CBaseDlgClass.h"
#include "tests/app/pagehost/ClockedPageSweep.h"
#include "tests/app/pagehost/FieldLook.h"
#include "tests/support/EventLoop.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {
namespace one_refusal {

using namespace kiv::test::look;

constexpr int kShards = 16;
constexpr int kQuietMs = 150;       // no new request for this long: the opening's requests are out
constexpr int kOpenBoundMs = 3000;  // a page that keeps adding requests is looked at after this
constexpr int kMissingMs = 600;     // a request of the answered opens not yet sent is waited for this long
constexpr const char* kKeptFile = "one-refusal-kept.tsv";

// A request as the findings name it: "03:1f40" (function code, first register), or a private frame.
QString Name(const QByteArray& key) {
  if (key.size() == 4 && uint8_t(key[0]) != 0xA5)
    return QStringLiteral("%1:%2")
        .arg(uint8_t(key[1]), 2, 16, QLatin1Char('0'))
        .arg(int(uint8_t(key[2])) << 8 | uint8_t(key[3]), 4, 16, QLatin1Char('0'));
  return QString::fromLatin1(key.toHex());
}

// What one opening of the page showed, sent and logged.
struct Opening {
  Snapshot fields;
  std::vector<QByteArray> requests;  // distinct, in the order first sent
  std::set<std::tuple<sim::Table, int, int>> reads;
  QStringList rows;
};

class OneRefusal : public kiv::test::ClockedPageSweep {
 protected:
  // The page opened, until its first reads ended and no new request came for a moment (or past
  // `expected` all came), looked at and closed.
  Opening OpenAndLook(const kiv::pages::PageRow& row, const std::vector<QByteArray>& expected = {}) {
    Opening o;
    SentFrames();
    const size_t logged = m_log.Rows().size();
    CBaseDlgClass* page = Open(row);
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
      for (const QByteArray& f : SentFrames()) {
        if (!ToThePage(f)) continue;
        const QByteArray key = RequestKey(f);
        if (std::find(o.requests.begin(), o.requests.end(), key) == o.requests.end()) {
          o.requests.push_back(key);
          quiet.restart();
        }
        sim::Table table;
        int start = 0, count = 0;
        if (ReadRequest(f, table, start, count)) o.reads.insert({table, start, count});
      }
      const int wait = missing() ? kQuietMs + kMissingMs : kQuietMs;
      return (quiet.elapsed() >= wait && !kiv::IsReading(page) && kiv::PendingContinuations() == 0) ||
             open.elapsed() >= kOpenBoundMs;
    }, kOpenBoundMs + 5000);
    o.fields = Look(page, m_pictures);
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

  bool Sweep(const kiv::pages::PageRow& row, std::vector<std::string>& faults);
  void Refuse(const kiv::pages::PageRow& row, const QByteArray& key, const Opening& answered,
              const std::set<QString>& read, const std::set<QByteArray>& always, std::vector<std::string>& faults);

  std::pair<std::vector<uint16_t>, std::vector<uint16_t>> m_plainOne;  // holding and input as first made
  int m_readFields = 0, m_opens = 0;
  int m_registers = 0, m_alike = 0;  // registers the opening reads; of them, alike on both value sets
};

bool OneRefusal::Sweep(const kiv::pages::PageRow& row, std::vector<std::string>& faults) {
  m_frozen = true;
  m_plainOne = {};
  Hold(1, {});
  const Opening first = OpenAndLook(row);
  Hold(1, {});
  const std::vector<uint16_t> one = Held(first.reads);
  Hold(2, first.reads);
  const std::vector<uint16_t> two = Held(first.reads);
  m_registers += int(one.size());
  for (size_t i = 0; i < one.size() && i < two.size(); ++i) m_alike += one[i] == two[i] ? 1 : 0;
  const Opening second = OpenAndLook(row, first.requests);
  m_opens += 2;
  if (second.requests.empty()) return false;
  std::set<QString> read;
  for (const QString& k : ReadFields(first.fields, second.fields))
    if (const auto f = second.fields.find(k); f != second.fields.end() && !f->second.hidden) read.insert(k);
  m_readFields += int(read.size());
  // The requests both answered opens sent: those a refusal may not keep from going out.
  std::set<QByteArray> always;
  for (const QByteArray& k : second.requests)
    if (std::find(first.requests.begin(), first.requests.end(), k) != first.requests.end()) always.insert(k);
  for (const QByteArray& key : second.requests) Refuse(row, key, second, read, always, faults);
  std::printf("PAGE %s (%s): %zu requests, %zu read fields\n", row.className, row.model, second.requests.size(),
              read.size());
  Hold(1, {});
  return true;
}

void OneRefusal::Refuse(const kiv::pages::PageRow& row, const QByteArray& key, const Opening& answered,
                        const std::set<QString>& read, const std::set<QByteArray>& always,
                        std::vector<std::string>& faults) {
  Hold(2, answered.reads);
  WithModule(m_address, [&](sim::SimModule& m, sim::CallModule&) {
    m.faults.refuseFunction = key.size() == 4 ? uint8_t(key[1]) : 0;
    m.faults.refuseRegister = key.size() == 4 ? int(uint8_t(key[2])) << 8 | uint8_t(key[3]) : 0;
    return 0;
  });
  std::vector<QByteArray> others;
  for (const QByteArray& k : answered.requests)
    if (k != key && always.count(k)) others.push_back(k);
  const Opening refused = OpenAndLook(row, others);
  ++m_opens;
  const std::string by = "refused " + Name(key).toStdString();
  for (const QString& k : read) {
    const auto f = refused.fields.find(k);
    if (f == refused.fields.end() || f->second.unread || f->second.value == answered.fields.at(k).value) continue;
    Fault(faults, by + " shows [" + k.toStdString() + "]",
          QStringLiteral("\"%1\" where the answered open showed \"%2\"").arg(f->second.value, answered.fields.at(k).value));
  }
  const bool logged = std::any_of(refused.rows.begin(), refused.rows.end(),
                                  [&](const QString& r) { return !answered.rows.contains(r); });
  if (!logged) Fault(faults, by + " logs no row");
  for (const QByteArray& k : others)
    if (std::find(refused.requests.begin(), refused.requests.end(), k) == refused.requests.end())
      Fault(faults, by + " keeps " + Name(k).toStdString() + " from going out");
}

TEST_P(OneRefusal, ARefusedRequestLeavesItsFieldsNotReadWithALogRowAndTheOthersStillGoOut) {
  const int swept = SweepShard(kShards, kKeptFile, "KIV_REFUSAL_ONLY", [&](const kiv::pages::PageRow& row, auto& faults) {
    return Sweep(row, faults);
  });
  std::printf("one-refusal sweep shard %d: %d pages, %d read fields, %d opens; %d of %d registers read on opening "
              "hold the same on both value sets\n", GetParam(), swept, m_readFields, m_opens, m_alike, m_registers);
  if (qgetenv("KIV_REFUSAL_ONLY").isEmpty()) {
    EXPECT_GT(m_readFields, 0) << "the sweep found no read field: a change hid them all from it";
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, OneRefusal, ::testing::Range(0, kShards));

}  // namespace one_refusal
}  // namespace

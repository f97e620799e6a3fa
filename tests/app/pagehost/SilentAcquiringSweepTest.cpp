// A module that falls silent while its page acquires is never shown as answering. Every built page
// class (the first factory row of each) is opened on its module, each acquisition it names started
// at the least interval it takes, its recorders on; a page that then sends one request again and
// again polls. Its live fields are the readings (no control the user sets) that its polls refresh:
// those that change once the module holds other values (its time stands still but for that step,
// so that nothing else moves them). The module then falls silent for a few of the page's cycles
// and answers again: while silent every live field is in its "not read" state, no row is recorded
// and the run of failures is one log row (not one a cycle); once it answers, a row that is no
// failure's tells so and every live field shows a reading within two cycles. Workers pace on the
// page clock, which the sweep moves on whenever they wait. Then a start that failed never leaves
// the user stuck: the page opened and started on its silent module and stopped, which then answers,
// once started again shows every control and reading it showed opened and started on it answering.
//
// Findings left to the pages' own mends: data/silent-acquiring-kept.tsv (a fault as a prefix, a
// tab, the reason); KIV_KEPT_REGENERATE=1 rewrites the lines of the pages swept,
// KIV_SILENT_ONLY=CLASS sweeps one page class.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/Timers.h"
#include "tests/app/pagehost/ClockedPageSweep.h"
#include "tests/app/pagehost/FieldLook.h"
#include "tests/app/recorded/RecordedFilesSupport.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecorderFile.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
namespace silent_acquiring {

using namespace kiv::test::look;

constexpr int kShards = 24;
constexpr int kLiveCycles = 2;      // the pass under way, then one of the values looked at
constexpr int kSilentCycles = 3;    // the pass under way, then two without a reply
constexpr int kReturnCycles = 3;    // the pass under way, then two answered
constexpr int kCycleBoundMs = 3000;
constexpr int kCatchUpMs = 5000;    // after a silence or a failed start, for what the page reads again to show
constexpr int kQuietMs = 400;       // no request for this long: the page's passes have ended
constexpr int kQuietBoundMs = 1500;
constexpr int kLearnMs = 300;       // watched for repeated requests (a slower window timer: its period)
constexpr int kLearnBoundMs = 2500;
constexpr unsigned kTimerIds = 10000;
constexpr const char* kKeptFile = "silent-acquiring-kept.tsv";

class SilentAcquiring : public kiv::test::ClockedPageSweep {
 protected:
  // The frames to the page's module since the last call, counted by their keys; their reads noted.
  void Drain() {
    for (const QByteArray& f : SentFrames()) {
      if (!ToThePage(f)) continue;
      ++m_counts[RequestKey(f)];
      sim::Table table;
      int start = 0, count = 0;
      if (ReadRequest(f, table, start, count)) m_reads.insert({table, start, count});
    }
  }

  // Waits until each of the page's polls went out `n` times from now: n passes began (a page that
  // reads a channel a pass, n rounds). A page that polls its silent module with fewer or other
  // requests: until one request went out as often as n passes of every poll. A page whose polls
  // ride a window timer (real time) is given n + 1 of its periods beyond the usual bound.
  bool Cycles(int n) {
    Drain();
    m_counts.clear();
    const bool came = kiv::test::waitUntil([&] {
      Tick();
      Drain();
      const int rounds = n * int(std::max<size_t>(1, m_polls.size()));
      return std::all_of(m_polls.begin(), m_polls.end(), [&](const QByteArray& k) { return m_counts[k] >= n; }) ||
             std::any_of(m_counts.begin(), m_counts.end(), [&](const auto& c) { return c.second >= rounds; });
    }, kCycleBoundMs + (n + 1) * m_slowestTimerMs);
    kiv::test::processEvents();  // the last pass's results shown
    if (!came && qEnvironmentVariableIntValue("KIV_SILENT_TRACE"))
      for (const auto& [key, sent] : m_counts) std::printf("  %d cycles not come: %s sent %d times\n", n, key.toHex(' ').constData(), sent);
    return came;
  }

  // Waits until no request goes to the page's module for a while (a page that polls by itself:
  // for the bound).
  void Quiet() {
    Drain();
    QElapsedTimer still;
    still.start();
    size_t sent = 0;
    kiv::test::waitUntil([&] {
      Tick();
      Drain();
      size_t now = 0;
      for (const auto& c : m_counts) now += size_t(c.second);
      if (now != sent) {
        sent = now;
        still.restart();
      }
      return still.elapsed() >= kQuietMs;
    }, kQuietBoundMs);
  }

  // The requests the page sends more than once while it acquires (none: it does not poll), watched
  // until one went out three times (a busy machine may start a worker late) or for the bound.
  void LearnPolls(CBaseDlgClass* page) {
    int slowest = 0;
    if (auto* timers = dynamic_cast<kiv::TimerHost*>(page))
      for (unsigned id = 0; id < kTimerIds; ++id) slowest = std::max(slowest, timers->timerInterval(id));
    m_slowestTimerMs = slowest;
    const int watchMs = std::min(kLearnBoundMs, std::max(kLearnMs, 2 * slowest + 100));
    Drain();
    m_counts.clear();
    QElapsedTimer watched;
    watched.start();
    kiv::test::waitUntil([&] {
      Tick();
      Drain();
      const bool repeated = std::any_of(m_counts.begin(), m_counts.end(), [](const auto& c) { return c.second >= 3; });
      return watched.elapsed() >= watchMs && (repeated || watched.elapsed() >= kLearnBoundMs);
    }, kLearnBoundMs + 5000);
    m_polls.clear();
    for (const auto& [key, n] : m_counts) {
      if (n >= 2) m_polls.insert(key);
      if (qEnvironmentVariableIntValue("KIV_SILENT_TRACE"))
        std::printf("  request %s sent %d times in %d ms\n", key.toHex(' ').constData(), n, watchMs);
    }
  }

  // The page of the row opened with each recorder panel on, into "<stem><n>.csv" of the folder.
  CBaseDlgClass* OpenRecording(const kiv::pages::PageRow& row, const QString& folder, const char* stem) {
    CBaseDlgClass* page = Open(row);
    const QList<CSaveDataDlg_csv*> recorders = kiv::test::recorded::Recorders(page);
    for (int i = 0; i < recorders.size(); ++i)
      kiv::test::RecordTo(recorders[i], m_boxes, QDir(folder).filePath(QStringLiteral("%1%2.csv").arg(stem).arg(i)));
    return page;
  }
  static void StopRecording(CBaseDlgClass* page) {
    for (CSaveDataDlg_csv* r : kiv::test::recorded::Recorders(page)) r->StopRecording();
  }

  int RecordedRows(const QString& folder) const {
    int n = 0;
    for (const QString& f : QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files))
      for (const QString& line : kiv::test::RecordedLines(QDir(folder).filePath(f)))
        n += !line.isEmpty() && line[0].isDigit() ? 1 : 0;
    return n;
  }

  // One sweep of the page; false when it does not poll.
  bool Sweep(const kiv::pages::PageRow& row, const QString& folder, std::vector<std::string>& faults);
  bool Live(CBaseDlgClass* page, Snapshot& before, std::set<QString>& live);
  void Silent(const QString& folder, CBaseDlgClass* page, const std::set<QString>& live, std::vector<std::string>& faults);
  void Back(CBaseDlgClass* page, const std::set<QString>& live, std::vector<std::string>& faults);
  void FailedStart(const kiv::pages::PageRow& row, const QString& folder, const Snapshot& answered,
                   std::vector<std::string>& faults);
  static std::string Field(const char* what, const QString& key) { return std::string(what) + " [" + key.toStdString() + "]"; }

  std::map<QByteArray, int> m_counts;
  std::set<QByteArray> m_polls;
  std::set<std::tuple<sim::Table, int, int>> m_reads;
  int m_liveFields = 0;
  int m_slowestTimerMs = 0;  // the page's slowest window timer (0: none)
};

bool SilentAcquiring::Sweep(const kiv::pages::PageRow& row, const QString& folder, std::vector<std::string>& faults) {
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  Restart(1);
  m_frozen = true;  // the module's values move only when the sweep moves them
  CBaseDlgClass* page = OpenRecording(row, folder, "rec");
  Start(page);
  std::set<QString> live;
  Snapshot answered;
  const bool polls = Live(page, answered, live);
  if (polls) {
    Silent(folder, page, live, faults);
    Back(page, live, faults);
    std::printf("PAGE %s (%s): %zu polls, %zu live fields\n", row.className, row.model, m_polls.size(), live.size());
  }
  StopRecording(page);
  ClosePage(page);
  if (polls) FailedStart(row, folder, answered, faults);
  return polls;
}

// The live fields: readings that change once the module holds other values, its time standing still
// but for one step (so that nothing else moves them, and each sweep sees the same values); false
// when the page does not poll.
bool SilentAcquiring::Live(CBaseDlgClass* page, Snapshot& before, std::set<QString>& live) {
  LearnPolls(page);
  if (m_polls.empty()) return false;
  m_reads.clear();
  Cycles(kLiveCycles);
  before = Look(page, m_pictures);
  WithModule(m_address, [&](sim::SimModule&, sim::CallModule& c) {
    c.useOtherValues();
    return 0;
  });
  MovePlainRegisters(m_reads);
  Advance(std::chrono::seconds(1));  // one step: a module samples its inputs anew
  Cycles(kLiveCycles);
  const Snapshot other = Look(page, m_pictures);
  if (qEnvironmentVariableIntValue("KIV_SILENT_TRACE"))
    for (const auto& [k, f] : other)
      std::printf("  field %s \"%s\" \"%s\"%s%s%s\n", qPrintable(k), qPrintable(before.count(k) ? before.at(k).value : QString()),
                  qPrintable(f.value), f.input ? " input" : "", f.hidden ? " hidden" : "", f.unread ? " unread" : "");
  for (const QString& k : ReadFields(before, other))
    if (const auto f = other.find(k); f != other.end() && !f->second.input && !f->second.hidden) live.insert(k);
  m_liveFields += int(live.size());
  return true;
}

// Silent: the pass under way may still end answered, the ones after it not.
void SilentAcquiring::Silent(const QString& folder, CBaseDlgClass* page, const std::set<QString>& live,
                             std::vector<std::string>& faults) {
  const size_t logged = m_log.Rows().size();
  SetSilent(m_address, true);
  if (!Cycles(1)) Fault(faults, "sends nothing once its module is silent");
  const int recorded = RecordedRows(folder);
  if (!Cycles(kSilentCycles - 1)) Fault(faults, "stops polling while its module is silent");
  const Snapshot silent = Look(page, m_pictures);
  for (const QString& k : live)
    if (const auto f = silent.find(k); f != silent.end() && !f->second.unread)
      Fault(faults, Field("shows a reading while silent", k), QStringLiteral("\"%1\"").arg(f->second.value));
  if (RecordedRows(folder) > recorded) Fault(faults, "records rows while silent");
  std::map<QString, int> texts;
  for (const auto& r : RowsSince(logged)) ++texts[r.text];
  if (texts.empty()) Fault(faults, "logs no row while silent");
  for (const auto& [text, n] : texts)
    if (n >= kSilentCycles) Fault(faults, Field("logs a row every silent cycle", text), QString::number(n));
}

// Answering again: a row that is no failure's tells so, and the readings come back.
void SilentAcquiring::Back(CBaseDlgClass* page, const std::set<QString>& live, std::vector<std::string>& faults) {
  const size_t logged = m_log.Rows().size();
  SetSilent(m_address, false);
  if (!Cycles(kReturnCycles)) Fault(faults, "stops polling once its module answers again");
  // Each of the page's polls comes round again in its own time (tabs poll apart): only a reading
  // that does not come back within the bound is stuck.
  Snapshot back;
  kiv::test::waitUntil([&] {
    Tick();
    back = Look(page, m_pictures);
    return std::none_of(live.begin(), live.end(), [&](const QString& k) {
      const auto f = back.find(k);
      return f != back.end() && f->second.unread;
    });
  }, kCatchUpMs);
  for (const QString& k : live)
    if (const auto f = back.find(k); f != back.end() && f->second.unread)
      Fault(faults, Field("shows no reading once its module answers again", k));
  const auto rows = RowsSince(logged);
  if (std::none_of(rows.begin(), rows.end(), [](const auto& r) { return !r.text.endsWith(QStringLiteral("失败")); }))
    Fault(faults, "logs no row when its module answers again");
}

// A failed start never leaves the user stuck: the page opened and started on its silent module and
// stopped (where it runs), which then answers, and started again shows every control and
// reading that it showed opened and started on the answering module (`answered`), its settings too.
void SilentAcquiring::FailedStart(const kiv::pages::PageRow& row, const QString& folder, const Snapshot& answered,
                                  std::vector<std::string>& faults) {
  Restart(1);
  SetSilent(m_address, true);
  CBaseDlgClass* page = OpenRecording(row, folder, "late");
  Start(page);
  Cycles(1);
  // Stopped while still silent, so that no pass of the failed start lands in part once it answers.
  Stop(page);
  Quiet();
  SetSilent(m_address, false);
  Start(page);
  if (!Cycles(kReturnCycles)) Fault(faults, "does not poll once started again after a failed start");
  // A page that reads again what it lacked takes a moment more: only one that does not is stuck.
  Snapshot later;
  kiv::test::waitUntil([&] {
    Tick();
    later = Look(page, m_pictures);
    return std::all_of(answered.begin(), answered.end(), [&](const auto& a) {
      const auto b = later.find(a.first);
      return a.second.hidden || a.second.unread || b == later.end() || (!b->second.hidden && !b->second.unread);
    });
  }, kCatchUpMs);
  StopRecording(page);
  ClosePage(page);
  for (const auto& [k, a] : answered) {
    const auto b = later.find(k);
    if (a.hidden || b == later.end() || ClockText(a.value)) continue;
    if (b->second.hidden)
      Fault(faults, Field("hides after a failed start", k), QStringLiteral("\"%1\"").arg(a.value));
    else if (!a.unread && b->second.unread)
      Fault(faults, Field(a.input ? "leaves a setting unread after a failed start" : "shows no reading after a failed start", k),
            QStringLiteral("\"%1\"").arg(a.value));
  }
}

TEST_P(SilentAcquiring, ALiveReadingIsNotReadWhileItsModuleIsSilentAndComesBackAfter) {
  kiv::test::TempDir dir;
  const int swept = SweepShard(kShards, kKeptFile, "KIV_SILENT_ONLY", [&](const kiv::pages::PageRow& row, auto& faults) {
    return Sweep(row, dir.file(QString::fromLatin1(row.className)), faults);
  });
  std::printf("silent-acquiring sweep shard %d: %d pages poll, %d live fields\n", GetParam(), swept, m_liveFields);
  if (qgetenv("KIV_SILENT_ONLY").isEmpty()) {
    EXPECT_GT(m_liveFields, 0) << "the sweep found no live field: a change hid them all from it";
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, SilentAcquiring, ::testing::Range(0, kShards));

}  // namespace silent_acquiring
}  // namespace

// A value computed from one not read is not read, never a number that is none. Every built page
// class (the first factory row of each) that acquires is opened on its answering module and its
// opening's requests noted; then it is opened twice for each of those requests, with that one
// refused by an exception reply and with it unanswered, each acquisition it names started with its
// recorders on, until one of its polls went out a few times: no control of the page shows "nan" or "inf" (alone or with a unit),
// and no field of its files holds one. The module's time stands still.
//
// Findings left to the pages' own mends: data/computed-values-kept.tsv (a fault as a prefix, a tab,
// the reason); KIV_KEPT_REGENERATE=1 rewrites the lines of the pages swept, KIV_COMPUTED_ONLY=CLASS
// sweeps one page class.
#include "tests/app/pagehost/OneRefusalSupport.h"
#include "tests/support/RecorderFile.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {
namespace computed_values {

using kiv::test::Failure;
using kiv::test::Opening;
using kiv::test::RequestName;

constexpr int kShards = 16;
constexpr const char* kKeptFile = "computed-values-kept.tsv";
constexpr int kPolls = 3;             // one request sent this often: the page has shown its readings
constexpr int kAcquireBoundMs = 1500;  // a page whose start failed sends no poll: looked at after this

class ComputedValues : public kiv::test::OneRefusalSweep {
 protected:
  static bool Acquires(CBaseDlgClass* page) {
    if (!page->GetAcquisitions().empty()) return true;
    const auto buttons = page->findChildren<QAbstractButton*>();
    return std::any_of(buttons.begin(), buttons.end(),
                       [](QAbstractButton* b) { return kiv::test::recorded::kStartTexts.contains(b->text()); });
  }

  // Until one request to the page went out kPolls times from now, or the bound.
  void Acquire() {
    std::map<QByteArray, int> counts;
    SentFrames();
    kiv::test::waitUntil([&] {
      Tick();
      for (const QByteArray& f : SentFrames())
        if (ToThePage(f)) ++counts[KeyOf(f)];
      return std::any_of(counts.begin(), counts.end(), [](const auto& c) { return c.second >= kPolls; });
    }, kAcquireBoundMs);
    kiv::test::processEvents();
  }

  // The page opened on its module failing `key`, acquiring and recording into `folder`; what it
  // shows and records.
  void Failed(const kiv::pages::PageRow& row, const QByteArray& key, Failure failure, const QString& folder,
              std::vector<std::string>& faults) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    Hold(1, {});
    Fail(key, failure);
    CBaseDlgClass* page = Open(row);
    const QList<CSaveDataDlg_csv*> recorders = kiv::test::recorded::Recorders(page);
    for (int i = 0; i < recorders.size(); ++i)
      kiv::test::RecordTo(recorders[i], m_boxes, QDir(folder).filePath(QStringLiteral("rec%1.csv").arg(i)));
    Start(page);
    Acquire();
    const kiv::test::look::Snapshot shown = kiv::test::look::Look(page, m_pictures);
    Stop(page);
    for (CSaveDataDlg_csv* r : recorders) r->StopRecording();
    ClosePage(page);
    ++m_opens;
    const std::string by = kiv::test::FailureWord(failure) + " " + RequestName(key).toStdString();
    for (const auto& [k, f] : shown)
      if (!f.hidden && kiv::NonNumberText(f.value))
        Fault(faults, by + " shows [" + k.toStdString() + "]", QStringLiteral("\"%1\"").arg(f.value));
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
      for (const QString& line : kiv::test::RecordedLines(QDir(folder).filePath(file))) {
        const QStringList fields = line.split(QLatin1Char(','));
        for (qsizetype i = 0; i < fields.size(); ++i)
          if (kiv::NonNumberText(fields[i])) {
            Fault(faults, by + " records field " + std::to_string(i) + " of " + file.toStdString(),
                  QStringLiteral("\"%1\"").arg(fields[i].trimmed()));
            break;
          }
      }
  }

  // The page's answered open, then two acquiring opens for each request of it failed; false when
  // the page does not acquire.
  bool Sweep(const kiv::pages::PageRow& row, const QString& folder, std::vector<std::string>& faults) {
    m_frozen = true;
    m_plainOne = {};
    Hold(1, {});
    Opening answered;
    SentFrames();
    CBaseDlgClass* page = Open(row);
    Watch(page, answered);
    const bool acquires = Acquires(page);
    ClosePage(page);
    if (!acquires) return false;
    for (const QByteArray& key : answered.requests)
      if (key.size() == 4)  // a private frame cannot be failed alone
        for (Failure failure : {Failure::Refused, Failure::Unanswered}) Failed(row, key, failure, folder, faults);
    std::printf("PAGE %s (%s): %zu requests failed in turn\n", row.className, row.model, answered.requests.size());
    Hold(1, {});
    return true;
  }

  int m_opens = 0;
};

TEST_P(ComputedValues, AValueComputedFromOneNotReadIsNotReadNeverANumberThatIsNone) {
  kiv::test::TempDir dir;
  const int swept = SweepShard(kShards, kKeptFile, "KIV_COMPUTED_ONLY", [&](const kiv::pages::PageRow& row, auto& faults) {
    return Sweep(row, dir.file(QString::fromLatin1(row.className)), faults);
  });
  std::printf("computed-values sweep shard %d: %d pages acquire, %d opens with a request failed\n", GetParam(), swept,
              m_opens);
  if (qgetenv("KIV_COMPUTED_ONLY").isEmpty()) {
    EXPECT_GT(m_opens, 0) << "the sweep opened no page with a request failed: a change hid them all from it";
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, ComputedValues, ::testing::Range(0, kShards));

}  // namespace computed_values
}  // namespace

// Every recording page of the factory records on the simulated bus while each enable, range and
// mode control it leaves usable is changed (no reading drawn in a disabled edit meanwhile),
// recording is switched off and on, then its module is silent for two passes and answers again:
// every file holds one header, at its top, every row has its header's columns, no row is recorded
// while nothing is read, and the viewer's engine opens each file (the kinds it refuses stay
// refused). One page per class, sharded by class; faults left to the pages' own change:
// data/recorded-rows-kept.tsv.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/DialogBuilder.h"
#include "tests/app/pagehost/AllPagesHost.h"
#include "tests/app/recorded/RecordedFilesSupport.h"
#include "tests/support/DialogHook.h"
#include "tests/support/KeptFaults.h"
#include "tests/support/RecorderFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {
namespace recording_sweep_test {

using namespace kiv::test::recorded;

constexpr int kShards = 8;
constexpr int kIntervalMs = 200;  // typed into each acquisition's interval edit (a page's floor holds)

// The data rows of a file (lines that start with a digit).
int DataRows(const QString& path) {
  int n = 0;
  for (const QString& line : kiv::test::RecordedLines(path))
    if (!line.isEmpty() && line[0].isDigit()) ++n;
  return n;
}

// The fields of a line: its comma-ended fields (every line ends in ",").
qsizetype FieldCount(const QString& line) { return line.count(QLatin1Char(',')); }

bool InsideAny(QWidget* w, const QList<CSaveDataDlg_csv*>& recorders) {
  return std::any_of(recorders.begin(), recorders.end(), [&](CSaveDataDlg_csv* r) { return r->isAncestorOf(w); });
}

class RecordingSweep : public kiv::test::AllPagesHost, public ::testing::WithParamInterface<int> {
 protected:
  // The page's files in its folder.
  QStringList Files(const QString& folder) const {
    QStringList paths;
    for (const QString& f : QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
      paths << QDir(folder).filePath(f);
    return paths;
  }
  // Waits until a file has `more` rows beyond `from` (per file, in the order of Files): a page may
  // record some of its data kinds only on request.
  bool RowsCome(const QString& folder, const std::vector<int>& from, int more, int boundMs) {
    return kiv::test::waitUntil(
        [&] {
          m_sent += SentFrames().size();
          const QStringList files = Files(folder);
          for (int i = 0; i < files.size(); ++i)
            if (DataRows(files[i]) >= (i < int(from.size()) ? from[size_t(i)] : 0) + more) return true;
          return false;
        },
        boundMs);
  }
  std::vector<int> RowCounts(const QString& folder) const {
    std::vector<int> counts;
    for (const QString& f : Files(folder)) counts.push_back(DataRows(f));
    return counts;
  }
  // Waits until the page has sent n more frames.
  void FramesSent(size_t n, int boundMs) {
    size_t sent = 0;
    kiv::test::waitUntil([&] { return (sent += SentFrames().size()) >= n; }, boundMs);
  }
  size_t m_sent = 0;  // frames sent while waiting for rows

  // Changes in turn every check box and combo of the page that is usable while it records, outside
  // its recorder panels and its start, stop and read switches: a box clicked, a combo's next row
  // chosen; a row recorded (or a moment given) with each change, then the control set back.
  int ChangeControls(QWidget* page, const QString& folder, const QList<CSaveDataDlg_csv*>& recorders) {
    static const QStringList kSwitchWords = {QStringLiteral("读"), QStringLiteral("开始"), QStringLiteral("停止"),
                                             QStringLiteral("采集"), QStringLiteral("保存"),
                                             QStringLiteral("上传")};
    const auto usable = [&](QWidget* w) {
      return kiv::controlId(w) > 0 && w->isEnabled() && w->isVisibleTo(page) && !InsideAny(w, recorders);
    };
    const auto aRow = [&] { RowsCome(folder, RowCounts(folder), 1, 1500); };
    int changed = 0;
    for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
      if (!usable(box) || std::any_of(kSwitchWords.begin(), kSwitchWords.end(),
                                      [&](const QString& w) { return box->text().contains(w); }))
        continue;
      box->click();
      aRow();
      if (box->isEnabled()) box->click();
      ++changed;
    }
    for (QComboBox* combo : page->findChildren<QComboBox*>()) {
      if (!usable(combo) || combo->count() < 2) continue;
      const int was = combo->currentIndex();
      const int row = (std::max(0, was) + 1) % combo->count();
      combo->setCurrentIndex(row);
      emit combo->activated(row);
      aRow();
      if (was >= 0 && combo->isEnabled()) {
        combo->setCurrentIndex(was);
        emit combo->activated(was);
      }
      ++changed;
    }
    kiv::test::processEvents();
    return changed;
  }
};

}  // namespace recording_sweep_test
using recording_sweep_test::RecordingSweep;
}  // namespace

TEST_P(RecordingSweep, RowsKeepTheirHeadersColumnsAndNoRowComesWhileTheModuleIsSilent) {
  using namespace recording_sweep_test;
  QElapsedTimer clock;
  clock.start();
  kiv::DialogHook boxes;
  kiv::test::TempDir dir;
  std::vector<std::string> faults;
  std::set<std::string> classes, swept;
  for (const Made& m : m_rows) {
    const std::string name = m.row->className;
    if (!classes.insert(name).second || int(classes.size() - 1) % kShards != GetParam()) continue;
    if (kNotStarted.count(name)) continue;
    QWidget* page = ShowSettled(m.address, m.row->code);
    if (!page) continue;
    const QList<CSaveDataDlg_csv*> recorders = Recorders(page);
    if (recorders.isEmpty()) {
      m_host->DestroyAllPages();
      continue;
    }
    swept.insert(name);
    SCOPED_TRACE(name + " " + m.row->model);
    const qint64 started = clock.elapsed();
    const std::string where = name + " (" + m.row->model + ")";
    if (auto* base = dynamic_cast<CBaseDlgClass*>(page))
      for (const kiv::SAcquisition& a : base->GetAcquisitions())
        if (a.edit)
          kiv::setItemText(a.host ? a.host : page, a.edit, QString::number(std::max(kIntervalMs, a.rule.leastMs)));
    const QString folder = dir.file(QString::fromStdString(name));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int i = 0; i < recorders.size(); ++i)
      kiv::test::RecordTo(recorders[i], boxes, QDir(folder).filePath(QStringLiteral("rec%1.csv").arg(i)));
    kiv::test::waitUntil(
        [&] {
          const auto buttons = page->findChildren<QAbstractButton*>();
          return std::any_of(buttons.begin(), buttons.end(),
                             [](QAbstractButton* b) { return b->isEnabled() && kStartTexts.contains(b->text()); });
        },
        10000);
    ClickAll(page, kStartTexts);
    SentFrames();
    // A page whose rows do not come in time on this machine is left to the recorded-files sweep,
    // which waits for them longer.
    if (!RowsCome(folder, {}, 2, 15000)) {
      std::printf("PAGE %s: no rows in time, not swept\n", name.c_str());
      swept.erase(name);
      ClickAll(page, kStopTexts);
      for (CSaveDataDlg_csv* r : recorders) r->StopRecording();
      m_host->DestroyAllPages();
      continue;
    }
    // Readings are readable while the page acquires: no read-only edit that shows one is disabled.
    for (QLineEdit* e : page->findChildren<QLineEdit*>())
      if (e->isReadOnly() && !e->isEnabled() && !e->text().isEmpty() && e->isVisibleTo(page)) {
        faults.push_back(where + " draws a reading greyed: edit " + std::to_string(kiv::controlId(e)));
        break;
      }
    // The frames of one pass: those sent until a file had one row more (another poll of the page
    // counts too).
    std::vector<int> rows = RowCounts(folder);
    m_sent = 0;
    RowsCome(folder, rows, 1, 10000);
    const size_t perPass = std::max<size_t>(1, m_sent);

    // Recording switched off and on again while the page acquires: its files go on under their one
    // header.
    for (CSaveDataDlg_csv* r : recorders) {
      auto* enable = kiv::itemAs<QCheckBox>(r, IDC_SAVE_ENABLE);
      enable->click();
      enable->click();
    }
    rows = RowCounts(folder);
    RowsCome(folder, rows, 1, 8000);

    // Every control usable while recording, changed in turn; then the rows that follow.
    const int changed = ChangeControls(page, folder, recorders);
    rows = RowCounts(folder);
    if (!RowsCome(folder, rows, 1, 8000)) faults.push_back(where + " recorded no rows after its controls changed");

    // Silent: the pass under way may still give its row, the two after it none.
    SetSilent(m.address, true);
    SentFrames();
    FramesSent(perPass + 1, 10000);
    rows = RowCounts(folder);
    FramesSent(2 * perPass + 1, 8000);
    kiv::test::processEvents();
    const std::vector<int> silent = RowCounts(folder);
    for (size_t i = 0; i < silent.size() && i < rows.size(); ++i)
      if (silent[i] > rows[i])
        faults.push_back(where + " file " + std::to_string(i) + ": rows recorded while the module was silent");
    SetSilent(m.address, false);
    rows = RowCounts(folder);
    if (!RowsCome(folder, rows, 1, 8000)) faults.push_back(where + " recorded no rows once the module answered again");
    ClickAll(page, kStopTexts);
    for (CSaveDataDlg_csv* r : recorders) r->StopRecording();
    m_host->DestroyAllPages();
    kiv::test::processEvents();

    for (const QString& path : Files(folder)) {
      const QString file = QFileInfo(path).fileName();
      const std::string key = name + KindOf(file);
      qsizetype columns = -1;
      int bad = 0, at = 0;
      QString first;
      for (const QString& line : kiv::test::RecordedLines(path)) {
        if (line.startsWith(QLatin1Char('T')) || line.startsWith(QLatin1Char('t'))) {
          if (at > 0) faults.push_back(where + " " + key + ": a header at line " + std::to_string(at + 1));
          columns = FieldCount(line);
        } else if (columns >= 0 && FieldCount(line) != columns && bad++ == 0) {
          first = line;
        }
        ++at;
      }
      if (bad)
        faults.push_back(where + " " + key + ": " + std::to_string(bad) + " rows not of the header's columns, the first " +
                         first.toStdString());
      const Opened o = OpenInViewer(path);
      const bool refusedKind = kRefused.count(key) != 0;
      if (o.shown == Shown::Refused && !refusedKind)
        faults.push_back(where + " " + key + ": refused by the viewer (" + o.why.toStdString() + ")");
      if (o.shown != Shown::Refused && refusedKind) faults.push_back(where + " " + key + ": shown by the viewer now");
    }
    std::printf("PAGE %s %d controls %lld ms\n", name.c_str(), changed, static_cast<long long>(clock.elapsed() - started));
  }
  kiv::test::KeptFaults("recorded-rows-kept.tsv").Check(faults, swept);
  std::printf("recording sweep: %zu pages, %lld ms\n", swept.size(), static_cast<long long>(clock.elapsed()));
}

INSTANTIATE_TEST_SUITE_P(Shards, RecordingSweep, ::testing::Range(0, recording_sweep_test::kShards));

// The files Kiv's recording pages write, opened in Tabulist: one file (or one per data kind) of every
// page with a recorder panel, recorded through the page factory on the simulated bus and indexed by
// the viewer's engine; and the signs of the recorded units, drawn by the font of the viewer's header.
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/CodePage.h"
#include "tests/app/pagehost/AllPagesHost.h"
#include "tests/app/recorded/RecordedFilesSupport.h"
#include "tests/support/DialogHook.h"
#include "tests/support/RecorderFile.h"
#include "tests/viewer/EngineTestSupport.h"
#include "viewer/CTabulistView.h"
#include "viewer/TabulistEngine.h"

#include <QAbstractButton>
#include <QDir>
#include <QHeaderView>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>
#include <QTableView>
#include <QTextLayout>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {
namespace recorded_files_test {

using namespace kiv::test::recorded;

// Lines of the file (CR LF ends), the header among them.
int LineCount(const QString& path) { return int(kiv::test::RecordedLines(path).size()); }

// Every character of `text` that the font draws with an empty glyph or none (blanks aside).
QString Undrawn(const QFont& font, const QString& text) {
  QString undrawn;
  for (const QChar c : text) {
    if (c.isSpace() || undrawn.contains(c)) continue;
    QTextLayout layout(QString(c), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool drawn = false;
    for (const QGlyphRun& run : layout.glyphRuns())
      for (quint32 glyph : run.glyphIndexes())
        drawn = drawn || (glyph != 0 && !run.rawFont().pathForGlyph(glyph).isEmpty());
    if (!drawn) undrawn += c;
  }
  return undrawn;
}

// The font of the viewer's table header, as its window makes it.
QFont ViewerHeaderFont() {
  CTabulistView view;
  return view.list()->horizontalHeader()->font();
}

class RecordedFiles : public kiv::test::AllPagesHost {};

}  // namespace recorded_files_test
using recorded_files_test::RecordedFiles;
}  // namespace

TEST_F(RecordedFiles, EveryRecordingPagesFileInTheViewer) {
  using namespace recorded_files_test;
  kiv::DialogHook boxes;
  kiv::test::TempDir dir;
  std::map<std::string, std::string> refused;  // file -> what keeps the viewer from reading it
  std::map<std::string, std::string> boxesOf;  // file -> the viewer's first box
  std::set<std::string> shown;
  std::set<std::string> noRows;
  QString headers;
  int recordingPages = 0;
  for (const Made& m : m_rows) {
    QWidget* page = ShowSettled(m.address, m.row->code);
    if (!page) continue;
    const QList<CSaveDataDlg_csv*> recorders = Recorders(page);
    if (recorders.isEmpty()) {
      m_host->DestroyAllPages();
      continue;
    }
    ++recordingPages;
    const std::string name = m.row->className;
    if (kNotStarted.count(name)) {
      m_host->DestroyAllPages();
      continue;
    }
    SCOPED_TRACE(name + " " + m.row->model);
    const QString folder = dir.file(QStringLiteral("%1_%2").arg(m.address).arg(QString::fromLatin1(m.row->className)));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int i = 0; i < recorders.size(); ++i)
      kiv::test::RecordTo(recorders[i], boxes, QDir(folder).filePath(QStringLiteral("rec%1.csv").arg(i)));
    const auto files = [&] { return QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name); };
    // Rows come with the page's own interval: a header and a row in every file, or what came.
    const auto rowsInEveryFile = [&] {
      const QStringList names = files();
      if (names.isEmpty()) return false;
      for (const QString& f : names)
        if (LineCount(QDir(folder).filePath(f)) < 2) return false;
      return true;
    };
    // A page may still hold its start disabled after its first reads (an identity or range read of
    // a tab): the buttons are pressed once one of them can be, unless the page records already.
    kiv::test::waitUntil(
        [&] {
          const auto buttons = page->findChildren<QAbstractButton*>();
          return rowsInEveryFile() ||
                 std::any_of(buttons.begin(), buttons.end(),
                             [](QAbstractButton* b) { return b->isEnabled() && kStartTexts.contains(b->text()); });
        },
        30000);
    ClickAll(page, kStartTexts);
    kiv::test::waitUntil(rowsInEveryFile, 30000);
    ClickAll(page, kStopTexts);
    for (CSaveDataDlg_csv* r : recorders) r->StopRecording();
    m_host->DestroyAllPages();
    kiv::test::processEvents();

    // Each file on its own: the viewer shows its rows, refuses it, or it got no rows (a data kind
    // the page records only on request).
    for (const QString& f : files()) {
      const QString path = QDir(folder).filePath(f);
      const QString header = HeaderOf(path);
      headers += header;
      const Opened o = OpenInViewer(path);
      const std::string key = name + KindOf(f);
      if (o.shown == Shown::Refused) {
        refused[key] = FormOf(header).toStdString();
        boxesOf[key] = o.why.toStdString();
      }
      else if (o.shown == Shown::Rows) shown.insert(name);
    }
    if (!shown.count(name) && !std::any_of(refused.begin(), refused.end(), [&](const auto& r) {
          return r.first.rfind(name, 0) == 0;
        }))
      noRows.insert(name);
  }
  EXPECT_GT(recordingPages, 50);
  EXPECT_TRUE(noRows.empty()) << [&] {
    std::string none;
    for (const std::string& name : noRows) none += name + "\n";
    return none;
  }();
  // The refused files, each with what keeps the viewer from reading it.
  std::string unexpected;
  for (const auto& [key, why] : refused)
    if (!kRefused.count(key)) unexpected += "{\"" + key + "\", \"" + why + "\"}, (" + boxesOf[key] + ")\n";
  EXPECT_EQ(unexpected, "");
  for (const auto& [key, form] : kRefused) {
    const auto it = refused.find(key);
    if (kNotStarted.count(key.substr(0, key.find('_')))) continue;
    if (it == refused.end()) ADD_FAILURE() << key << " (" << form << ") is shown now";
    else EXPECT_EQ(it->second, form) << key;
  }

  // Every sign of the recorded headers has a glyph in the viewer's header font.
  EXPECT_EQ(Undrawn(ViewerHeaderFont(), headers), QString());
}

// The units of every range code, as the recorders write them into their headers, have glyphs in the
// font of the viewer's header; a picture of such a header, for looking at.
TEST(RecordedUnits, RangeTableUnitsDrawInTheViewersHeader) {
  using namespace recorded_files_test;
  kiv::test::app();
  QSet<QString> units;
  for (uint32_t code = 0; code < 0x10000; ++code) {
    float min = 0;
    float max = 0;
    QString unit;
    if (GetRangeLimits(code, min, max, unit)) units << unit;
    if (GetRangeLimitsAlt(code, min, max, unit)) units << unit;
    if (GetCurrentRangeLimits(code, min, max, unit)) units << unit;
  }
  QStringList sorted(units.begin(), units.end());
  sorted.sort();
  ASSERT_GT(sorted.size(), 5);
  QString all;
  for (const QString& u : sorted) all += u;
  EXPECT_TRUE(all.contains(QStringLiteral("℃")));
  EXPECT_EQ(Undrawn(ViewerHeaderFont(), all), QString());

  // The header of a recorded file with each unit once, as the viewer shows it.
  const QString file = kiv::test::processTempDir() + QStringLiteral("/units.csv");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString header = PadCsvField(QStringLiteral("Time"));
    QString row = PadCsvField(QStringLiteral("2026-12-17:09-00-00"));
    for (int i = 0; i < sorted.size(); ++i) {
      header += PadCsvField(QStringLiteral("AI%1(%2)").arg(i).arg(sorted[i]));
      row += PadCsvField(QStringLiteral("1.000"));
    }
    f.write(kiv::codepage::toCp936(header + QStringLiteral("\r\n") + row + QStringLiteral("\r\n")));
  }
  CTabulistView view;
  view.OnInitialUpdate();
  view.resize(1000, 500);
  view.show();
  view.engine().startIndexing(file);
  ASSERT_TRUE(view.engine().waitIdle(60000));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return view.list()->model()->columnCount() == sorted.size() + 1; }));
  EXPECT_EQ(view.list()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("AI0(%1)").arg(sorted[0]));
  ASSERT_TRUE(kiv::test::grabToPng(view.list(), kiv::test::screenFile(QStringLiteral("tabulist_units_header.png"))));
  QFile::remove(file);
}

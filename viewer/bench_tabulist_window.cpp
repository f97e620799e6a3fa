// Window speed on a wide page (not a test): bench_tabulist_window [rows] [channels]
// Writes a data file of `rows` rows (default 10,000) of `channels` channels (default 98, so 99 table
// columns), opens it in the view, and times showing a page of all rows in the table and the waveform.
// bench_tabulist_window --open FILE: the time from the shown window to FILE's first rows and totals.
#include "viewer/CDialogWaveForm.h"
#include "viewer/CPageTableModel.h"
#include "viewer/CTabulistView.h"
#include "viewer/TabulistEngine.h"
#include "platform/DialogBuilder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
QByteArray field(const QByteArray& text) { return text.leftJustified(19, ' ') + ","; }

// The file is flushed and closed when f goes out of scope, before the caller opens it.
bool writeFile(const QString& path, int rows, int channels) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QByteArray line = field("Time");
  for (int c = 0; c < channels; ++c) line += field("AI" + QByteArray::number(c) + "(V)");
  f.write(line + "\r\n");
  for (int r = 0; r < rows; ++r) {
    // Only the seconds change and they wrap, so row 60 has the same stamp as row 0.
    line = field("2016-11-25:09-40-" + QByteArray::number(r % 60).rightJustified(2, '0'));
    // Each channel swings by 5 around ten times its number, all in step, so the curves stay 10
    // apart: channel 3 runs between 25 and 35.
    for (int c = 0; c < channels; ++c) line += field(QByteArray::number(c * 10 + 5 * std::sin(r / 50.0), 'f', 3));
    f.write(line + "\r\n");
  }
  return true;
}

// Returns the time since the last start or call and restarts the timer, so whatever runs between
// two calls is charged to the second one.
double ms(QElapsedTimer& t) {
  const double v = t.nsecsElapsed() / 1e6;
  t.restart();
  return v;
}
}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so the default must be set
  // before that. A value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--open") == 0) {
    CTabulistView view;
    view.OnInitialUpdate();
    view.resize(1000, 700);
    view.show();
    // Handles the events of showing the window first, so that they stay out of the measured time.
    QCoreApplication::processEvents();
    const QString before = kiv::itemText(&view, CTabulistView::IDC_TOTAL_ROWS);
    QElapsedTimer t;
    t.start();
    view.OpenDataFile(QString::fromLocal8Bit(argv[2]));
    // The indexing thread's results reach the widgets through the event loop, so events must be
    // processed here. The end is reached when the table has rows and the total label differs from
    // its text before loading.
    while (view.tableModel() == nullptr || view.tableModel()->rowCount() == 0 ||
           kiv::itemText(&view, CTabulistView::IDC_TOTAL_ROWS) == before)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("first rows and totals shown %.1f ms after the window (%s)\n", ms(t),
                kiv::itemText(&view, CTabulistView::IDC_TOTAL_ROWS).toUtf8().constData());
    return 0;
  }
  const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int channels = argc > 2 ? std::atoi(argv[2]) : 98;
  // Declared before the view and the bare engine, so it is destroyed after them and the data file
  // is deleted only once both have let go of it.
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("wide.csv");
  if (!writeFile(path, rows, channels)) return 1;

  CTabulistView view;
  view.OnInitialUpdate();
  view.resize(1000, 700);
  view.show();
  view.OpenDataFile(path);
  while (view.engine().isBusy() || view.tableModel() == nullptr ||
         view.findChild<QLabel*>()->text().isEmpty())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Waits for the thread itself, not just the busy flag; the next call then delivers what is still
  // queued, which would otherwise fall into a later timing.
  view.engine().waitIdle(-1);
  QCoreApplication::processEvents();

  // The engine alone (its listener does nothing), for comparison.
  TabulistListener quiet;
  TabulistEngine bare(&quiet);
  bare.startIndexing(path);
  bare.waitIdle(-1);
  QElapsedTimer t;
  t.start();
  // The engine limits the value to 10..10000 and loads only when it differs from the current one,
  // so a page never holds more than 10000 rows and asking for the default count loads nothing
  // here.
  bare.applyPointsPerPage(QString::number(rows));
  const double engineFirst = ms(t);
  double engineBest = 1e9;
  for (int i = 0; i < 3; ++i) {
    bare.firstSegment();
    engineBest = std::min(engineBest, ms(t));
  }

  view.engine().applyPointsPerPage(QString::number(rows));  // loads and shows the page at once
  const double show = ms(t);
  // grab() renders the window into a pixmap before it returns, so painting is timed without
  // waiting for a paint event.
  view.grab();
  const double paintTable = ms(t);
  // Scrolling to both ends makes the next grab paint the last rows and columns instead of the
  // first.
  view.list()->verticalScrollBar()->setValue(view.list()->verticalScrollBar()->maximum());
  view.list()->horizontalScrollBar()->setValue(view.list()->horizontalScrollBar()->maximum());
  view.grab();
  const double paintEnd = ms(t);
  double tableBest = 1e9, tableWorst = 0;
  for (int i = 0; i < 3; ++i) {
    // The previous ms() call restarted the timer, so each pass covers exactly one reload and one
    // paint.
    view.engine().firstSegment();
    view.grab();
    const double v = ms(t);
    tableBest = std::min(tableBest, v);
    tableWorst = std::max(tableWorst, v);
  }
  view.tab()->setCurrentIndex(1);
  view.grab();
  const double paintWave = ms(t);
  double waveBest = 1e9, waveWorst = 0;
  for (int i = 0; i < 3; ++i) {
    view.engine().firstSegment();
    view.grab();
    const double v = ms(t);
    waveBest = std::min(waveBest, v);
    waveWorst = std::max(waveWorst, v);
  }

  // The time column accounts for the extra 1; the waveform draws no more than kMaxChannels lines,
  // however many channels the file has.
  std::printf("page %d rows x %d columns (%d lines drawn)\n", rows, channels + 1,
              std::min(channels, tabulist::CDialogWaveForm::kMaxChannels));
  std::printf("engine alone, first load / best reload:   %8.1f / %8.1f ms\n", engineFirst, engineBest);
  std::printf("first page shown (table tab, unpainted):  %8.1f ms\n", show);
  std::printf("paint table at top / at bottom right:     %8.1f / %8.1f ms\n", paintTable, paintEnd);
  std::printf("reload + paint, table tab (best/worst):   %8.1f / %8.1f ms\n", tableBest, tableWorst);
  std::printf("switch to waveform tab + paint:           %8.1f ms\n", paintWave);
  std::printf("reload + paint, waveform tab (best/worst):%8.1f / %8.1f ms\n", waveBest, waveWorst);
  return 0;
}

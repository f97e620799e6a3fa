// Window speed on a wide page (not a test): bench_tabulist_window [rows] [channels]
// Writes a data file of `rows` rows (default 10,000) of `channels` channels (default 98, so 99 table
// columns), opens it in the view, and times showing a page of all rows in the table and the waveform.
#include "viewer/CDialogWaveForm.h"
#include "viewer/CTabulistView.h"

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

namespace {
QByteArray field(const QByteArray& text) { return text.leftJustified(19, ' ') + ","; }

bool writeFile(const QString& path, int rows, int channels) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QByteArray line = field("Time");
  for (int c = 0; c < channels; ++c) line += field("AI" + QByteArray::number(c) + "(V)");
  f.write(line + "\r\n");
  for (int r = 0; r < rows; ++r) {
    line = field("2016-11-25:09-40-" + QByteArray::number(r % 60).rightJustified(2, '0'));
    for (int c = 0; c < channels; ++c) line += field(QByteArray::number(c * 10 + 5 * std::sin(r / 50.0), 'f', 3));
    f.write(line + "\r\n");
  }
  return true;
}

double ms(QElapsedTimer& t) {
  const double v = t.nsecsElapsed() / 1e6;
  t.restart();
  return v;
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int channels = argc > 2 ? std::atoi(argv[2]) : 98;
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
  view.engine().waitIdle(-1);
  QCoreApplication::processEvents();

  QElapsedTimer t;
  t.start();
  view.engine().applyPointsPerPage(QString::number(rows));  // loads and shows the page at once
  const double show = ms(t);
  view.grab();
  const double paintTable = ms(t);
  view.list()->verticalScrollBar()->setValue(view.list()->verticalScrollBar()->maximum());
  view.list()->horizontalScrollBar()->setValue(view.list()->horizontalScrollBar()->maximum());
  view.grab();
  const double paintEnd = ms(t);
  view.tab()->setCurrentIndex(1);
  view.grab();
  const double paintWave = ms(t);
  view.engine().firstSegment();
  const double reshow = ms(t);
  view.grab();
  const double repaintWave = ms(t);

  std::printf("page %d rows x %d columns (%d lines drawn)\n", rows, channels + 1,
              std::min(channels, tabulist::CDialogWaveForm::kMaxChannels));
  std::printf("load and show page:      %8.1f ms\n", show);
  std::printf("paint table (top):       %8.1f ms\n", paintTable);
  std::printf("paint table (bottom end):%8.1f ms\n", paintEnd);
  std::printf("paint waveform:          %8.1f ms\n", paintWave);
  std::printf("reload page (wave tab):  %8.1f ms\n", reshow);
  std::printf("paint waveform again:    %8.1f ms\n", repaintWave);
  return 0;
}

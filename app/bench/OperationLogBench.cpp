// Rows per second the operation log absorbs from worker threads while the UI thread keeps serving
// (a benchmark, not a test). Usage: bench_oplog [threads] [rows per thread]
#include "app/CErrorList.h"
#include "app/CRS485Doc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
  const int rows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50000;

  CRS485Doc doc;
  CErrorList list(&doc);
  list.OnInitialUpdate();
  list.InitColumns();
  list.resize(900, 300);
  list.show();

  std::atomic<int> done{0};
  QElapsedTimer total;
  total.start();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < rows; ++i)
        AddOperationLog(&doc, QStringLiteral("QMR-3425D"), t, QStringLiteral("设置DO状态成功"));
      ++done;
    });
  // The UI thread serves events and paints as it would with the program running.
  qint64 longestPass = 0;
  int passes = 0;
  QElapsedTimer pass;
  pass.start();
  while (done.load() < threads) {
    QApplication::processEvents();
    list.repaint();
    longestPass = std::max(longestPass, pass.restart());
    ++passes;
  }
  for (std::thread& w : workers) w.join();
  list.FlushPending();
  const double secs = static_cast<double>(total.nsecsElapsed()) / 1e9;
  const double count = static_cast<double>(threads) * rows;
  std::printf("operation log: %d threads x %d rows = %.0f rows in %.3f s -> %.0f rows/s\n", threads, rows, count, secs,
              count / secs);
  std::printf("UI passes: %d, longest %lld ms; rows kept %d\n", passes, static_cast<long long>(longestPass),
              list.RowCount());
  return 0;
}

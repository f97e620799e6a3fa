// What the shown packet list costs the UI thread while eight lines are busy (not a test): eight
// threads hand frames over as the ports' packet monitors do, each at its share of the rate.
//   bench_packet_list [seconds] [rows per second]
#include "app/CPackageList.h"
#include "app/CRS485Doc.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

double cpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
  const double rate = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 570.0;
  constexpr int kLines = 8;

  CRS485Doc doc;
  CPackageList list(&doc);
  list.OnInitialUpdate();
  list.InitColumns();
  list.resize(500, 230);  // the pane in a maximized frame
  list.show();

  // A read of ten registers: its request and its reply, in turn.
  const QString request = QStringLiteral("01 03 00 00 00 0a c5 cd ");
  const QString reply = QStringLiteral("01 03 14 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0a 5d 8e ");
  std::atomic<bool> stop{false};
  std::atomic<long> sent{0};
  std::atomic<int> finished{0};
  std::vector<std::thread> lines;
  for (int line = 0; line < kLines; ++line)
    lines.emplace_back([&, line] {
      const auto period = std::chrono::nanoseconds(int64_t(1e9 * kLines / rate));
      auto next = std::chrono::steady_clock::now();
      for (long i = 0; !stop.load(); ++i) {
        const QString& text = i % 2 ? reply : request;
        const WPARAM w = WPARAM((line + 1) * 256 + (i % 2));
        kiv::sendMessage(&list, WM_ADD_PACKET_ROW, w, reinterpret_cast<LPARAM>(&text));
        ++sent;
        next += period;
        std::this_thread::sleep_until(next);
      }
      ++finished;
    });

  const double ui0 = cpuSeconds(RUSAGE_THREAD), all0 = cpuSeconds(RUSAGE_SELF);
  QElapsedTimer wall;
  wall.start();
  QTimer::singleShot(int(seconds * 1000), &app, [&] {
    stop = true;
    app.quit();
  });
  app.exec();
  const double ui = cpuSeconds(RUSAGE_THREAD) - ui0, all = cpuSeconds(RUSAGE_SELF) - all0;
  const double secs = double(wall.nsecsElapsed()) / 1e9;
  // A feeder may wait on the UI thread, which serves until every one is out.
  while (finished.load() < kLines) QApplication::processEvents();
  for (std::thread& t : lines) t.join();
  std::printf("packet list shown, %d lines: %.0f rows/s for %.1f s; UI thread %.0f %% of a core, process %.0f %%; "
              "rows kept %d\n",
              kLines, double(sent.load()) / secs, secs, 100 * ui / secs, 100 * all / secs, list.RowCount());
  return 0;
}

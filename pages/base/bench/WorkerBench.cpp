// Page worker pacing: a paced worker whose read step takes about 2 ms (a short exchange) runs
// for a while at each interval; prints how late each reading started against its due time
// (previous start + interval, on the steady clock) and the CPU the process used meanwhile
// (worker and UI thread, deliveries throttled to 100 ms as a page shows them). A benchmark,
// not a test.
#include "pages/base/PageWorker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Start {
  int64_t ns;
};

void run(int intervalMs, int seconds) {
  using namespace std::chrono;
  kiv::PageWorker<int, Start> worker(nullptr, kiv::WorkerMode::Paced, [](const int&, kiv::WorkerCycle& cycle) {
    const Start s{duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()};
    cycle.pause(2);  // the exchange
    return s;
  });
  std::vector<int64_t> starts;
  long shown = 0;
  worker.onRow([&](const Start& s) { starts.push_back(s.ns); });
  worker.onResult([&](const Start&) { ++shown; });
  worker.setInterval(intervalMs);
  worker.setDisplayThrottle(100);

  const double cpu0 = cpuSeconds();
  const auto wall0 = steady_clock::now();
  worker.start(0);
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  worker.stop();
  const double wall = duration<double>(steady_clock::now() - wall0).count();
  const double cpu = cpuSeconds() - cpu0;

  // Lateness of each start against previous start + interval (back to back: against nothing).
  std::vector<double> lateUs;
  for (size_t i = 1; i < starts.size(); ++i)
    lateUs.push_back(double(starts[i] - starts[i - 1]) / 1000.0 - (intervalMs > 0 ? intervalMs * 1000.0 : 0.0));
  std::sort(lateUs.begin(), lateUs.end());
  auto at = [&](double q) { return lateUs.empty() ? 0.0 : lateUs[size_t(q * double(lateUs.size() - 1))]; };
  std::printf("%6d ms %8zu readings %7.1f/s  late us: median %7.1f p99 %7.1f max %7.1f  shown %5ld  cpu %5.2f%%\n",
              intervalMs, starts.size(), double(starts.size()) / wall, at(0.5), at(0.99), at(1.0), shown,
              100.0 * cpu / wall);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;  // seconds per interval = scale x base
  std::printf("interval   readings   rate    start lateness (0 ms: gap between starts)   shown   cpu of one core\n");
  for (const auto& [interval, seconds] : {std::pair{0, 3}, {10, 3}, {100, 5}, {1000, 10}}) run(interval, seconds * scale);
  return 0;
}

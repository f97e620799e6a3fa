// Waveform panel load: 16 channels at 100 samples/s each appended by a worker, the panel redrawn
// every 100 ms on the UI thread (and painted at once), for a number of seconds. Prints the redraw
// and paint times and the CPU the process used. A benchmark, not a test.
#include "pages/base/CDialogWaveForm.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QChartView>
#include <QGraphicsScene>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace {
double cpuSeconds(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
  constexpr int kChannels = 16, kRateHz = 100, kRedrawMs = 100;

  CDialogWaveForm panel(kChannels, 0, 0, 65535, 1, "QMR-BENCH", 1);
  panel.Create(CDialogWaveForm::IDD, nullptr);
  panel.resize(1000, 520);
  panel.show();
  app.processEvents();

  std::atomic<bool> run{true};
  std::atomic<long> pushed{0}, late{0};
  double workerCpu = 0;
  std::thread worker([&] {
    std::vector<uint16_t> raw(kChannels);
    std::vector<float> values(kChannels);
    auto next = std::chrono::steady_clock::now();
    for (long k = 0; run; ++k) {
      for (int c = 0; c < kChannels; ++c)
        raw[size_t(c)] = uint16_t(32768 + 30000 * std::sin((k + 7.0 * c) / 25.0));
      panel.AddSamplesU16(values.data(), raw.data());
      ++pushed;
      next += std::chrono::milliseconds(1000 / kRateHz);
      if (std::chrono::steady_clock::now() > next + std::chrono::milliseconds(5)) ++late;
      std::this_thread::sleep_until(next);
    }
    workerCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  });

  std::vector<double> frameMs;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QElapsedTimer t;
    t.start();
    panel.RedrawSeries();
    // Paint what the redraw made dirty now, so the frame's cost is measured whole: the chart's scene
    // hands its changes to the view by a queued call, and the view's paint request is posted.
    QCoreApplication::sendPostedEvents(panel.ChartView()->scene(), QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    frameMs.push_back(double(t.nsecsElapsed()) / 1e6);
  });
  const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  QElapsedTimer wall;
  wall.start();
  timer.start(kRedrawMs);
  QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
  app.exec();
  run = false;
  worker.join();
  const double elapsed = double(wall.nsecsElapsed()) / 1e9;
  const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;

  std::sort(frameMs.begin(), frameMs.end());
  double sum = 0;
  for (double v : frameMs) sum += v;
  const size_t n = frameMs.size();
  std::printf("waveform bench: %d channels x %d samples/s, redraw every %d ms, %.1f s\n", kChannels, kRateHz,
              kRedrawMs, elapsed);
  std::printf("  rows appended: %ld (%.1f/s), late by > 5 ms: %ld\n", pushed.load(), pushed.load() / elapsed,
              late.load());
  if (n)
    std::printf("  frames: %zu, redraw+paint ms: mean %.2f, median %.2f, p95 %.2f, max %.2f\n", n, sum / n,
                frameMs[n / 2], frameMs[std::min(n - 1, n * 95 / 100)], frameMs.back());
  std::printf("  CPU: process %.2f s = %.1f %% of one core (worker thread %.3f s)\n", cpu, 100.0 * cpu / elapsed,
              workerCpu);
  return 0;
}

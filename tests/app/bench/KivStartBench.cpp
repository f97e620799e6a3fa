// Start-up time of Kiv, plain and with the demo: from the start of InitInstance until the frame has
// painted, several times each, alternating (not a test).
//   bench_kiv_start [runs]
#include "app/CKivApp.h"
#include "app/CRS485Frame.h"
#include "sim/Bus.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class PaintSeen : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
  bool painted = false;
};

// Milliseconds from the start until the frame painted; the bus files read on the way.
double startOnce(bool demo, uint64_t* loads) {
  const uint64_t before = sim::Bus::filesLoaded();
  QElapsedTimer t;
  t.start();
  if (!theApp.InitInstance(demo ? QStringList{QStringLiteral("--demo")} : QStringList{})) return -1;
  PaintSeen seen;
  theApp.m_pMainWnd->installEventFilter(&seen);
  kiv::test::waitUntil([&] { return seen.painted; }, 30000);
  const double ms = double(t.nsecsElapsed()) / 1e6;
  theApp.m_pMainWnd->removeEventFilter(&seen);
  *loads = sim::Bus::filesLoaded() - before;
  theApp.m_pMainWnd->close();
  theApp.ExitInstance();
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QStandardPaths::setTestModeEnabled(true);  // the settings of a test, not the user's
  kiv::test::app();
  kiv::DialogHook hook;
  std::vector<double> plain, demo;
  uint64_t plainLoads = 0, demoLoads = 0;
  startOnce(false, &plainLoads);  // warm-up: fonts, pictures, first listing
  for (int i = 0; i < runs; ++i) {
    plain.push_back(startOnce(false, &plainLoads));
    demo.push_back(startOnce(true, &demoLoads));
  }
  std::printf("runs %d\n", runs);
  std::printf("plain  median %.0f ms  min %.0f  max %.0f  bus files read %llu\n", median(plain),
              *std::min_element(plain.begin(), plain.end()), *std::max_element(plain.begin(), plain.end()),
              static_cast<unsigned long long>(plainLoads));
  std::printf("--demo median %.0f ms  min %.0f  max %.0f  bus files read %llu (lines %lld)\n", median(demo),
              *std::min_element(demo.begin(), demo.end()), *std::max_element(demo.begin(), demo.end()),
              static_cast<unsigned long long>(demoLoads), static_cast<long long>(CKivApp::DemoLinePaths().size()));
  std::printf("demo - plain: %.0f ms\n", median(demo) - median(plain));
  return 0;
}

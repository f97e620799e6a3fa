// Exchanges per second over a pseudo-terminal with qmr-sim, against the line-speed limit.
// devicelib_bench [seconds per run]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../SimBusFixture.h"

namespace {

struct Run {
  int baud;
  bool paced;
};

double measure(const Run& run, double seconds, int* failures) {
  std::string bus = "[Line]\nBaud=" + std::to_string(run.baud) + "\nPacing=" + (run.paced ? "1" : "0") +
                    "\n[M]\nAddress=1\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n";
  kivtest::SimProcess sim(bus);
  if (!sim.ok()) return -1;
  int index = kivtest::InProcessBus::baudIndex(run.baud);
  int32_t h = kivtest::openTty(90, sim.path, index, 1000);
  if (h < 0) return -1;
  uint16_t regs[10];
  int n = 0;
  *failures = 0;
  auto t0 = std::chrono::steady_clock::now();
  double elapsed = 0;
  while (elapsed < seconds) {
    if (QMR8642K_ReadMultiRegsUInt16(h, 1, 0, 10, regs)) ++n;
    else ++*failures;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(90, nullptr);
  return n / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  // One exchange: 8-byte request + 25-byte reply (10 registers), 10 bits per character at 8N1,
  // plus the silence before each of its two frames (3.5 characters, 1.75 ms above 19200 bps).
  std::printf("%-8s %-7s %12s %14s %14s %9s\n", "baud", "paced", "exch/s", "line limit/s", "with gap/s", "failures");
  for (Run r : {Run{9600, true}, Run{115200, true}, Run{9600, false}, Run{115200, false}}) {
    double ch = 10.0 / r.baud;
    double line = 1.0 / (33 * ch);
    double gap = r.baud > 19200 ? 0.00175 : 3.5 * ch;
    double withGap = 1.0 / (33 * ch + 2 * gap);
    int failures = 0;
    double rate = measure(r, seconds, &failures);
    std::printf("%-8d %-7s %12.1f %14.1f %14.1f %9d\n", r.baud, r.paced ? "yes" : "no", rate, line, withGap,
                failures);
  }
  return 0;
}

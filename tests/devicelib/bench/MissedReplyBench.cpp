// What missed replies cost on a paced line over a pseudo-terminal (the simulator in this process), at
// 9600 and 115200 bps, 200 ms time-out: a read of a silent module, the first good read after one
// missed reply, and a cycle of two modules' reads where the first misses one reply in three (beside
// the same cycle with no miss).
// devicelib_miss_bench [cycles]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../SimBusFixture.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kTimeoutMs = 200;

double msSince(Steady::time_point t0) {
  return std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void run(int baud, int cycles) {
  const std::string ini = "[Line]\nBaud=" + std::to_string(baud) + "\nPacing=1\n"
                          "[M1]\nAddress=1\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n"
                          "[M2]\nAddress=2\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n";
  auto bus = std::shared_ptr<sim::Bus>(sim::Bus::parse(ini, nullptr));
  sim::PtyServer server(bus);
  if (!server.open(nullptr)) return;
  server.start();
  const int32_t h = kivtest::openTty(88, server.path(), kivtest::InProcessBus::baudIndex(baud), kTimeoutMs);
  if (h < 0) return;
  auto silent = [&](int address, bool on) {
    std::lock_guard lock(bus->mutex());
    bus->module(address)->faults.silent = on;
  };
  uint16_t v[10];
  auto read = [&](int address) { return QMR8642K_ReadMultiRegsUInt16(h, address, 0, 10, v) != 0; };
  read(1);
  read(2);

  silent(2, true);
  std::vector<double> silentMs;
  for (int i = 0; i < cycles; ++i) {
    const auto t0 = Steady::now();
    read(2);
    silentMs.push_back(msSince(t0));
  }
  silent(2, false);
  read(2);

  std::vector<double> afterMiss;
  int afterMissFailed = 0;
  for (int i = 0; i < cycles; ++i) {
    silent(1, true);
    read(1);
    silent(1, false);
    const auto t0 = Steady::now();
    afterMissFailed += !read(1);
    afterMiss.push_back(msSince(t0));
    read(1);
  }

  auto cycle = [&](bool miss) {
    std::vector<double> ms;
    int failed = 0;
    for (int i = 0; i < 3 * cycles; ++i) {
      const bool skip = miss && i % 3 == 2;
      const auto t0 = Steady::now();
      if (skip) silent(1, true);
      failed += !read(1) && !skip;
      if (skip) silent(1, false);
      failed += !read(2);
      ms.push_back(msSince(t0));
    }
    double sum = 0;
    for (double x : ms) sum += x;
    return std::make_pair(sum / double(ms.size()), failed);
  };
  const auto clean = cycle(false);
  const auto missing = cycle(true);
  std::printf("%6d bps: silent read %.1f ms; first good read after a miss %.1f ms (median; %d failed); "
              "cycle of two modules %.1f ms, with one reply in three missed %.1f ms (%.2fx; %d good reads failed)\n",
              baud, median(silentMs), median(afterMiss), afterMissFailed, clean.first, missing.first,
              missing.first / clean.first, missing.second);
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(88, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  run(9600, cycles);
  run(115200, cycles);
  return 0;
}

// Paced exchanges over a pseudo-terminal with qmr-sim, on a quiet machine and with every core kept
// busy by spinning threads: this library and libmodbus on the same simulator in the same run.
// devicelib_load_bench [exchanges at 115200] [exchanges at 9600] [quiet|loaded]
#include <modbus/modbus.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../SimBusFixture.h"

namespace {

using Steady = std::chrono::steady_clock;

// A run whose port cannot be opened returns this untouched: seconds stays 0, and main then prints
// a rate of 0 instead of dividing by it.
struct Result {
  int exchanges = 0, failures = 0;
  double seconds = 0;
  // Keyed by message text, so errors of this library and of libmodbus, which number them
  // differently, fit the same table.
  std::map<std::string, int> why;  // failures by error
};

// Every core spinning while it lives.
class Load {
 public:
  // With on false no thread starts and the destructor has nothing to join. hardware_concurrency()
  // may return 0 when the count is unknown, hence the floor of one thread.
  explicit Load(bool on) {
    if (!on) return;
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i)
      threads_.emplace_back([this] {
        // volatile makes each addition a real memory access, so the loop body cannot be optimised
        // away.
        volatile uint64_t x = 0;
        while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
      });
  }
  ~Load() {
    // The flag must be set before the joins: the threads leave their loop only on it, and join
    // would otherwise wait for ever.
    stop_ = true;
    for (auto& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

constexpr int kTimeoutMs = 1000;
constexpr int kRegisters = 10;

// Times count reads one after another, with no retry. Opening the port lies outside the timed
// part, and the port mapping is removed at the end.
Result ours(const std::string& path, int baud, int count) {
  Result r;
  int32_t h = kivtest::openTty(90, path, kivtest::InProcessBus::baudIndex(baud), kTimeoutMs);
  if (h < 0) return r;
  uint16_t regs[kRegisters];
  const auto t0 = Steady::now();
  // The continue below still runs both increments, so exchanges counts failed reads too, and their
  // time-outs lower the printed rate.
  for (int i = 0; i < count; ++i, ++r.exchanges) {
    if (QMR8642K_ReadMultiRegsUInt16(h, 1, 0, kRegisters, regs)) continue;
    ++r.failures;
    // The error is fetched before the next read on this handle can replace it.
    ++r.why[QMR8642K_ErrorText(QMR8642K_GetLastError(h))];
  }
  r.seconds = std::chrono::duration<double>(Steady::now() - t0).count();
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(90, nullptr);
  return r;
}

// The same read of the same module as in ours(), so the two rows differ only by library. Each
// early return frees what was created so far.
Result libmodbus(const std::string& path, int baud, int count) {
  Result r;
  modbus_t* ctx = modbus_new_rtu(path.c_str(), baud, 'N', 8, 1);
  if (!ctx) return r;
  modbus_set_slave(ctx, 1);
  // libmodbus takes seconds and microseconds apart: 1000 ms becomes 1 s and 0 us, while 1500 ms
  // would become 1 s and 500000 us.
  modbus_set_response_timeout(ctx, kTimeoutMs / 1000, (kTimeoutMs % 1000) * 1000);
  modbus_set_error_recovery(ctx, MODBUS_ERROR_RECOVERY_PROTOCOL);
  if (modbus_connect(ctx) != 0) {
    modbus_free(ctx);
    return r;
  }
  uint16_t regs[kRegisters];
  const auto t0 = Steady::now();
  for (int i = 0; i < count; ++i, ++r.exchanges) {
    // Success returns the number of registers read and failure -1 with errno set, so errno has to
    // be read before another call changes it.
    if (modbus_read_registers(ctx, 0, kRegisters, regs) == kRegisters) continue;
    ++r.failures;
    ++r.why[modbus_strerror(errno)];
  }
  r.seconds = std::chrono::duration<double>(Steady::now() - t0).count();
  modbus_close(ctx);
  modbus_free(ctx);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // A count of 0 or less skips that speed: "0 50" runs only 9600 bps, with 50 exchanges per row.
  const int fast = argc > 1 ? std::atoi(argv[1]) : 2000, slow = argc > 2 ? std::atoi(argv[2]) : 300;
  const std::string only = argc > 3 ? argv[3] : "";
  std::printf("%u spinning threads when loaded; reads of %d registers, time-out %d ms\n",
              std::max(1u, std::thread::hardware_concurrency()), kRegisters, kTimeoutMs);
  std::printf("%-7s %-7s %-10s %10s %9s %8s %11s %7s\n", "baud", "load", "library", "exchanges", "failures",
              "exch/s", "ceiling/s", "ratio");
  for (int baud : {115200, 9600}) {
    const int count = baud == 9600 ? slow : fast;
    if (count <= 0) continue;
    // One simulator process serves every row of this speed, and is stopped when the loop moves to
    // the next speed.
    kivtest::SimProcess sim("[Line]\nBaud=" + std::to_string(baud) +
                            "\nPacing=1\n[M]\nAddress=1\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n");
    if (!sim.ok()) {
      std::fprintf(stderr, "qmr-sim did not start\n");
      return 1;
    }
    // 8-byte request + 25-byte reply at 10 bits a character, and the silence before each frame.
    const double ch = 10.0 / baud, gap = baud > 19200 ? 0.00175 : 3.5 * ch;
    // At 9600 bps a character takes 1.042 ms, so 33 characters and two gaps of 3.5 make 41.7 ms,
    // or 24 exchanges per second. At 115200 bps it is 2.86 ms plus 3.5 ms, about 157 per second.
    const double ceiling = 1.0 / (33 * ch + 2 * gap);
    for (bool loaded : {false, true}) {
      // Skips the opposite of the word given: "quiet" drops the loaded rows. Another word, or
      // none, runs both.
      if (only == (loaded ? "quiet" : "loaded")) continue;
      for (bool viaLibmodbus : {false, true}) {
        Result r;
        {
          // Lives only for this block, so the spinning threads are joined before the row is
          // printed and before the next run starts.
          Load load(loaded);
          r = viaLibmodbus ? libmodbus(sim.path, baud, count) : ours(sim.path, baud, count);
        }
        const double rate = r.seconds > 0 ? r.exchanges / r.seconds : 0;
        std::printf("%-7d %-7s %-10s %10d %9d %8.1f %11.1f %7.3f", baud, loaded ? "loaded" : "quiet",
                    viaLibmodbus ? "libmodbus" : "this", r.exchanges, r.failures, rate, ceiling, rate / ceiling);
        for (auto& [why, n] : r.why) std::printf("  %s: %d", why.c_str(), n);
        std::printf("\n");
        std::fflush(stdout);
      }
    }
  }
  return 0;
}

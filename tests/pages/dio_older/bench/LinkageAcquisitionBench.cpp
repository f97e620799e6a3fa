// Acquisition of a linkage page against a module that has gone silent: CPU time, cycles, frames
// and log rows over a few seconds (a benchmark, not a test). bench_linkage_acquisition [SECONDS]
#include "pages/dio_older/CQMR3877D.h"
#include "platform/DialogBuilder.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"

#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Measures by difference: the page first runs ten cycles against an answering module, then the
// module is silenced and CPU time, cycles, frames and log rows are counted from that point. No
// test runner is involved, so Run calls SetUp and TearDown itself around the work. CPU time is
// user plus system time of the whole process, so all its threads count.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class Bench : public diotest::OlderDio {
 public:
  void TestBody() override {}
  void Run(int seconds) {
    SetUp();
    auto* p = MakePage<CQMR3877D>(0xC7BBF3DB, diotest::addr::k3877);
    if (!p || !kiv::test::waitUntil([&] { return p->ParamsRead(); })) {
      std::fprintf(stderr, "the page did not read its parameters\n");
      std::exit(1);
    }
    kiv::test::click(p, kiv::dio::linkage_ids::kStart);
    kiv::test::waitUntil([&] { return p->Cycles() >= 10; });
    SetSilent(diotest::addr::k3877, true);
    // Frames and rows gathered before the silence are dropped here, so the printed counts cover
    // the silent stretch alone.
    SentFrames();
    ClearLog();
    const int cycles = p->Cycles();
    const double cpu = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // The timeout lies a second past the condition: with 5 seconds the condition ends the wait at
    // 5000 ms, before the 6000 ms limit.
    kiv::test::waitUntil([&] { return wall.elapsed() >= seconds * 1000; }, seconds * 1000 + 1000);
    const double used = CpuSeconds() - cpu;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    std::printf("silent module, %.1f s: CPU %.3f s (%.1f %%), %d cycles, %zu frames, %lld log rows\n", elapsed, used,
                100.0 * used / elapsed, p->Cycles() - cycles, SentFrames().size(), (long long)LogTexts().size());
    kiv::test::click(p, kiv::dio::linkage_ids::kStart);
    TearDown();
  }
};

}  // namespace

int main(int argc, char** argv) {
  // atoi yields 0 for text that is no number, and max raises that, like a negative value, to 1
  // second.
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Bench().Run(seconds);
  return 0;
}

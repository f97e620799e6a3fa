#include "devicelib/CallerWait.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "devicelib/QMR8642K_32.h"

namespace {
namespace caller_wait {

// A part that ends this soon is not worth serving events for (a reply at speed, a simulated module).
constexpr auto kQuietWait = std::chrono::milliseconds(20);
// How often the pump runs while a part goes on.
constexpr auto kPumpPeriod = std::chrono::milliseconds(5);

std::mutex g_mutex;
std::thread::id g_thread;
std::atomic<qmr::CallerPump> g_pump{nullptr};
void* g_context = nullptr;
thread_local int t_transactions = 0;

}  // namespace caller_wait
}  // namespace

namespace qmr {

void setCallerPump(CallerPump pump, void* context) {
  using namespace caller_wait;
  std::lock_guard lock(g_mutex);
  g_thread = pump ? std::this_thread::get_id() : std::thread::id();
  g_context = context;
  g_pump = pump;
}

void holdTransaction(bool held) { caller_wait::t_transactions += held ? 1 : -1; }

bool callerPumpHere() {
  using namespace caller_wait;
  if (!g_pump.load() || t_transactions > 0) return false;
  std::lock_guard lock(g_mutex);
  return g_thread == std::this_thread::get_id();
}

void runPumped(const std::function<void()>& part) {
  using namespace caller_wait;
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  } shared;
  std::thread runner([&] {
    part();
    std::lock_guard lock(shared.m);
    shared.done = true;
    shared.cv.notify_all();
  });
  {
    std::unique_lock lock(shared.m);
    shared.cv.wait_for(lock, kQuietWait, [&] { return shared.done; });
    while (!shared.done) {
      lock.unlock();
      // A nested call the pump makes on this thread runs its own part; it waits for this one's lock.
      CallerPump pump = nullptr;
      void* context = nullptr;
      {
        std::lock_guard registration(g_mutex);
        pump = g_pump;
        context = g_context;
      }
      if (pump) pump(context);
      lock.lock();
      shared.cv.wait_for(lock, kPumpPeriod, [&] { return shared.done; });
    }
  }
  runner.join();
}

}  // namespace qmr

extern "C" int32_t QMR8642K_SetCallerPump(void (*pump)(void* context), void* context) {
  qmr::setCallerPump(pump, context);
  return 1;
}

// The one thread that must not wait on the line (a program's UI thread) registers a pump. A call made
// on that thread runs its locked part on a short-lived thread of its own; the caller keeps calling the
// pump (serving its events) until the part has ended, then returns its result as usual. Other threads,
// and programs that register none, run the part where they are.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>

#include "devicelib/Port.h"

namespace qmr {

using CallerPump = void (*)(void* context);

// Registers pump for the calling thread (null: none). One thread at a time.
void setCallerPump(CallerPump pump, void* context);
// True on the registered thread while its pump is set and it holds no Transaction.
bool callerPumpHere();
// A Transaction held on this thread keeps its calls where they are (they run under its lock).
void holdTransaction(bool held);
// Runs part on a thread of its own and serves the pump until it has ended. A part that ends within
// a few milliseconds is waited for without pumping.
void runPumped(const std::function<void()>& part);

// Runs part with the port's exchange lock held, off the registered thread when called on it.
template <class F>
auto underLock(Port& p, F&& part) -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  if (!callerPumpHere()) {
    std::lock_guard lock(p.exchangeMutex);
    return part();
  }
  // The call's result becomes the caller's own, as if it had run on the caller's thread.
  Error e = Error::None;
  if constexpr (std::is_void_v<R>) {
    runPumped([&] {
      std::lock_guard lock(p.exchangeMutex);
      part();
      e = p.lastError();
    });
    p.adoptError(e);
  } else {
    std::optional<R> result;
    runPumped([&] {
      std::lock_guard lock(p.exchangeMutex);
      result.emplace(part());
      e = p.lastError();
    });
    p.adoptError(e);
    return std::move(*result);
  }
}

// Several calls under one lock (a read-modify-write): part runs as underLock runs it; 0 for a bad
// handle.
template <class F>
int32_t inTransaction(int32_t h, F&& part) {
  auto p = findPort(h);
  if (!p) return 0;
  return underLock(*p, part);
}

}  // namespace qmr

#pragma once
// The one way a page handler goes on after a pause the module needs (between the writes of a
// copy, before a read-back) without holding the window: the rest of the handler is a continuation
// that the UI thread runs once the pause has passed.
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace kiv {

// Continuations waiting for their pause (ran or dropped with their owner, they no longer count):
// what a handler will still send is known from it, not guessed from a quiet line.
inline std::atomic<int>& PendingContinuations() {
  static std::atomic<int> count{0};
  return count;
}

// then() runs on the UI thread after ms (at once for ms <= 0), unless owner is gone by then.
inline void ContinueAfter(QObject* owner, int ms, std::function<void()> then) {
  if (ms <= 0) {
    then();
    return;
  }
  ++PendingContinuations();
  std::shared_ptr<void> pending(nullptr, [](void*) { --PendingContinuations(); });
  QTimer::singleShot(ms, owner, [then = std::move(then), pending = std::move(pending)]() mutable {
    pending.reset();
    then();
  });
}

}  // namespace kiv

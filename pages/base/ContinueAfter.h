#pragma once
// The one way a page handler goes on after a pause the module needs (between the writes of a
// copy, before a read-back) without holding the window: the rest of the handler is a continuation
// that the UI thread runs once the pause has passed.
#include <QObject>
#include <QTimer>

#include <functional>

namespace kiv {

// then() runs on the UI thread after ms (at once for ms <= 0), unless owner is gone by then.
inline void ContinueAfter(QObject* owner, int ms, std::function<void()> then) {
  if (ms <= 0) {
    then();
    return;
  }
  QTimer::singleShot(ms, owner, std::move(then));
}

}  // namespace kiv

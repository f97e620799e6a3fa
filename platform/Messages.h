#pragma once
// Private window messages: a receiver derives from MessageTarget (next to QObject/QWidget) and
// handles every message in one onMessage switch. postMessage queues to the thread that created the
// target; sendMessage runs the handler synchronously, from another thread by blocking until the
// target's thread has handled it. The message-dispatching waits of Thread.h serve such sends.
#include "platform/WinTypes.h"

#include <functional>
#include <memory>

class QObject;

namespace kiv {

class MessagePort;

class MessageTarget {
 public:
  MessageTarget();
  virtual ~MessageTarget();
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  // The one message map of the receiving class.
  virtual LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) = 0;

  // The object through which messages reach this target (lives in the creating thread).
  QObject* messagePort() const;

 private:
  std::unique_ptr<MessagePort> m_port;
};

// Queued; false when there is no target. A message still queued when the target is destroyed is dropped.
bool postMessage(MessageTarget* target, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Synchronous; returns the handler's result (0 when there is no target, or the target is destroyed
// before it handled the message).
LRESULT sendMessage(MessageTarget* target, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Runs fn on the UI thread and returns when it has run (directly when called there). Like a
// sendMessage, it is served by the UI thread's event loop and by the dispatching waits.
void runOnUiThread(const std::function<void()>& fn);

}  // namespace kiv

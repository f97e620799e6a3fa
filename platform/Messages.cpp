#include "platform/Messages.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace kiv {
namespace {

// Completion of one cross-thread send. Signalled when the handler returned, or when the event
// is destroyed unhandled (the target went away), so the sender never waits forever.
struct SendState {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  LRESULT result = 0;

  void finish(LRESULT r) {
    std::lock_guard lock(mutex);
    if (done) return;
    result = r;
    done = true;
    cv.notify_all();
  }
};

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent {
 public:
  MessageEvent(unsigned msg, WPARAM w, LPARAM l, std::shared_ptr<SendState> state, BoxOwner* boxOwner = nullptr)
      : QEvent(kMessageEvent), msg(msg), wParam(w), lParam(l), state(std::move(state)), boxOwner(boxOwner) {}
  ~MessageEvent() override {
    if (state) state->finish(0);
  }
  unsigned msg;
  WPARAM wParam;
  LPARAM lParam;
  std::shared_ptr<SendState> state;
  BoxOwner* boxOwner;  // the sender's, which waits meanwhile; none for a posted message
};

}  // namespace

class MessagePort : public QObject {
 public:
  explicit MessagePort(MessageTarget* target) : m_target(target) {}

  bool event(QEvent* e) override {
    if (e->type() != kMessageEvent) return QObject::event(e);
    auto* m = static_cast<MessageEvent*>(e);
    const BoxScope scope(m->boxOwner);
    LRESULT r = m_target->onMessage(m->msg, m->wParam, m->lParam);
    if (m->state) m->state->finish(r);
    return true;
  }

 private:
  MessageTarget* m_target;
};

MessageTarget::MessageTarget() : m_port(std::make_unique<MessagePort>(this)) {}

MessageTarget::~MessageTarget() {
  // Pending messages of this target are dropped with its port; their senders are released.
  QCoreApplication::removePostedEvents(m_port.get(), kMessageEvent);
}

QObject* MessageTarget::messagePort() const { return m_port.get(); }

bool postMessage(MessageTarget* target, unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (!target) return false;
  QCoreApplication::postEvent(target->messagePort(), new MessageEvent(msg, wParam, lParam, nullptr));
  return true;
}

LRESULT sendMessage(MessageTarget* target, unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (!target) return 0;
  QObject* port = target->messagePort();
  if (port->thread() == QThread::currentThread()) return target->onMessage(msg, wParam, lParam);
  auto state = std::make_shared<SendState>();
  // Sent messages go before posted ones, as the receiving side expects.
  QCoreApplication::postEvent(port, new MessageEvent(msg, wParam, lParam, state, currentBoxOwner()), Qt::HighEventPriority);
  std::unique_lock lock(state->mutex);
  state->cv.wait(lock, [&] { return state->done; });
  return state->result;
}

namespace {

// The UI thread's receiver of runOnUiThread calls.
class UiRunner : public MessageTarget {
 public:
  LRESULT onMessage(unsigned, WPARAM w, LPARAM) override {
    (*reinterpret_cast<const std::function<void()>*>(w))();
    return 0;
  }
};

}  // namespace

void runOnUiThread(const std::function<void()>& fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    fn();
    return;
  }
  static UiRunner* runner = [app] {
    UiRunner* r = nullptr;
    // Made on the UI thread so that its port lives there.
    QMetaObject::invokeMethod(app, [&r] { r = new UiRunner; }, Qt::BlockingQueuedConnection);
    return r;
  }();
  sendMessage(runner, 0, reinterpret_cast<WPARAM>(&fn), 0);
}

}  // namespace kiv

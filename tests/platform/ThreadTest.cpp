/*
 * Checks how worker threads and messages between threads behave when the owner thread must wait
 * without freezing. A worker usually starts suspended, gets its m_bAutoDelete setting, is resumed,
 * and then sends or posts to a target on the UI thread while the owner waits and dispatches.
 * Targets record what arrives, and the tests read those records after the wait has returned.
 * Events order the two threads where a result depends on who goes first. Several tests wait for a
 * thread that has already ended or been freed, since the waits are expected to cope with both.
 */
#include "platform/Messages.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace kiv;

namespace {

// A window-side receiver that records what reached it and on which thread.
class Recorder : public QObject, public MessageTarget {
 public:
  // Returns the second argument plus one for a log row, so a sender can tell its own answer from
  // any other: an argument of 70 must come back as 71. The fields have no lock, because the
  // handler is expected to run only on the UI thread, and wrongThread reveals a call that does
  // not.
  LRESULT onMessage(unsigned msg, WPARAM w, LPARAM l) override {
    if (QThread::currentThread() != qApp->thread()) wrongThread = true;
    switch (msg) {
      case WM_ADD_LOG_ROW: rows.push_back(static_cast<int>(w)); return l + 1;
      case WM_PAGE_REFRESH: ++refreshes; return 0;
      default: return 0;
    }
  }
  std::vector<int> rows;
  int refreshes = 0;
  bool wrongThread = false;
};

class ThreadTest : public ::testing::Test {
 protected:
  // The application must exist before a test dispatches events or reads qApp->thread().
  void SetUp() override { test::app(); }
};

}  // namespace

TEST_F(ThreadTest, WorkerSendingWhileOwnerWaitsCompletes) {
  Recorder owner;
  std::vector<LRESULT> results;
  // Starting suspended leaves time to set m_bAutoDelete before the thread can run and end. The
  // worker alone fills results, and the test reads it only after the wait has returned, so it
  // needs no lock.
  WorkerThread* t = WorkerThread::AfxBeginThread(
      [&] {
        // Each send blocks until the owner has handled it, so an owner that waited without
        // dispatching would deadlock here on the first pass.
        for (int i = 0; i < 200; ++i) results.push_back(sendMessage(&owner, WM_ADD_LOG_ROW, i, 10 * i));
        return 7u;
      },
      true);
  t->m_bAutoDelete = false;
  t->ResumeThread();
  t = WaitAndDeleteThread(t);
  EXPECT_EQ(t, nullptr);
  ASSERT_EQ(owner.rows.size(), 200u);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(owner.rows[i], i);
    EXPECT_EQ(results[i], 10 * i + 1) << "the sender gets the handler's result";
  }
  EXPECT_FALSE(owner.wrongThread);
}

TEST_F(ThreadTest, AutoDeleteWorkerPostingWhileOwnerPumps) {
  Recorder owner;
  Event go(false, false);
  WorkerThread* t = WorkerThread::AfxBeginThread(
      [&] {
        go.wait(-1);
        for (int i = 0; i < 50; ++i) postMessage(&owner, WM_PAGE_REFRESH);
        sendMessage(&owner, WM_ADD_LOG_ROW, 99, 0);
        return 0u;
      },
      true);
  // From the resume on, the object may vanish whenever the worker ends, so the test no longer
  // reads through t and only passes the pointer on.
  t->m_bAutoDelete = true;
  t->ResumeThread();
  go.set();
  EXPECT_EQ(WaitForThreadPumping(t), nullptr);
  // The send was served during the wait; posts queued before it may still be pending.
  EXPECT_EQ(owner.rows, std::vector<int>{99});
  // The posts and the send may be served in either order, so only the total of 50 is awaited, not
  // its arrival before the row.
  EXPECT_TRUE(test::waitUntil([&] { return owner.refreshes == 50; }));
  // The object freed itself: waiting on it again returns at once.
  EXPECT_EQ(WaitForThreadPumping(t), nullptr);
}

TEST_F(ThreadTest, StoppingEndedOrNullThreadsReturnsAtOnce) {
  EXPECT_EQ(WaitAndDeleteThread(nullptr), nullptr);
  EXPECT_EQ(WaitForThreadPumping(nullptr), nullptr);

  WorkerThread* t = WorkerThread::AfxBeginThread([] { return 3u; }, false);
  // Waiting on the event dispatches nothing, and the object has to outlive its thread for
  // finished() and exitCode() to be read.
  ASSERT_TRUE(t->doneEvent().wait(2000));
  EXPECT_TRUE(t->finished());
  EXPECT_EQ(t->exitCode(), 3u);
  Recorder owner;
  // This message is bait: if the next wait dispatched events, refreshes would become 1.
  postMessage(&owner, WM_PAGE_REFRESH);
  EXPECT_EQ(WaitForThreadPumping(t), nullptr);
  EXPECT_EQ(owner.refreshes, 0) << "an ended thread is not waited for, nothing is dispatched";
  EXPECT_EQ(WaitAndDeleteThread(t), nullptr);

  // A suspended thread that never ran is deleted without waiting.
  bool ran = false;
  WorkerThread* s = WorkerThread::AfxBeginThread([&] { ran = true; return 0u; }, true);
  EXPECT_EQ(WaitAndDeleteThread(s), nullptr);
  EXPECT_FALSE(ran);
}

TEST_F(ThreadTest, SleepPumpingDispatchesAndLetsTimePass) {
  Recorder owner;
  postMessage(&owner, WM_PAGE_REFRESH);
  SleepPumping(0);
  EXPECT_EQ(owner.refreshes, 1);

  const int64_t start = steadyTicksNs();
  SleepPumping(30);
  const int64_t spentMs = (steadyTicksNs() - start) / 1000000;
  // The division drops fractions, so 29.9 ms would count as 29 and fail. The upper bound is wide
  // to allow for scheduling delays.
  EXPECT_GE(spentMs, 30);
  EXPECT_LT(spentMs, 1000);
}

TEST_F(ThreadTest, SendOnOwnThreadIsDirectAndPostIsQueued) {
  Recorder owner;
  // The row is already recorded when the send returns, and the result is 41 + 1 = 42. The post
  // below leaves the size at 1 until events are processed.
  EXPECT_EQ(sendMessage(&owner, WM_ADD_LOG_ROW, 1, 41), 42);
  EXPECT_EQ(owner.rows.size(), 1u);
  postMessage(&owner, WM_ADD_LOG_ROW, 2, 0);
  EXPECT_EQ(owner.rows.size(), 1u);
  test::processEvents();
  EXPECT_EQ(owner.rows, (std::vector<int>{1, 2}));
  // With no target, a send gives 0 and a post reports failure.
  EXPECT_EQ(sendMessage(nullptr, WM_ADD_LOG_ROW), 0);
  EXPECT_FALSE(postMessage(nullptr, WM_ADD_LOG_ROW));
}

TEST_F(ThreadTest, MessagesPendingForADestroyedTargetAreDropped) {
  int handled = 0;
  // The count lives outside the object, so it can still be read after the target has been deleted.
  struct Counting : QObject, MessageTarget {
    int* n;
    explicit Counting(int* n) : n(n) {}
    LRESULT onMessage(unsigned, WPARAM, LPARAM) override { return ++*n; }
  };
  auto* target = new Counting(&handled);
  for (int i = 0; i < 3; ++i) postMessage(target, WM_PAGE_REFRESH);
  delete target;
  test::processEvents();
  EXPECT_EQ(handled, 0);
}

TEST_F(ThreadTest, QuitDuringPumpingWaitDoesNotEndTheWait) {
  Recorder owner;
  Event go(false, false);
  bool finished = false;
  WorkerThread* t = WorkerThread::AfxBeginThread(
      [&] {
        sendMessage(&owner, WM_ADD_LOG_ROW, 1, 0);
        // The time limit lets the worker go on even if the quitter is never served.
        go.wait(5000);
        sendMessage(&owner, WM_ADD_LOG_ROW, 2, 0);
        finished = true;
        return 0u;
      },
      true);
  t->m_bAutoDelete = true;
  // While the owner waits, its events ask the application to quit, then release the worker.
  struct Quitter : QObject, MessageTarget {
    Event* go;
    LRESULT onMessage(unsigned, WPARAM, LPARAM) override {
      QCoreApplication::quit();
      go->set();
      return 0;
    }
  } quitter;
  quitter.go = &go;
  // Posted before the worker is resumed, so it is still pending when the owner starts to wait and
  // the quit request arrives during that wait.
  postMessage(&quitter, WM_PAGE_REFRESH);
  t->ResumeThread();
  EXPECT_EQ(WaitForThreadPumping(t), nullptr);
  EXPECT_TRUE(finished) << "the wait goes on until the thread has ended";
  EXPECT_EQ(owner.rows, (std::vector<int>{1, 2}));
}

TEST_F(ThreadTest, WaitAndDeleteOnAnAutoDeleteThreadDoesNotFreeItTwice) {
  Event go(false, false);
  WorkerThread* t = WorkerThread::AfxBeginThread([&] { return go.wait(5000) ? 0u : 1u; }, true);
  t->m_bAutoDelete = true;
  t->ResumeThread();
  go.set();
  EXPECT_EQ(WaitAndDeleteThread(t), nullptr);
  // The object may be freed by now, so t serves only as an address here; reading through it would
  // be undefined.
  EXPECT_EQ(WaitAndDeleteThread(t), nullptr);  // already gone: returns at once
}

TEST_F(ThreadTest, WorkerRunsWidgetCallsOnTheUiThread) {
  std::vector<QThread*> ranOn;
  WorkerThread* t = WorkerThread::AfxBeginThread(
      [&] {
        // The vector has no lock, as its pushes are expected on the UI thread only. Three calls
        // from the worker and one from the test make the four entries.
        for (int i = 0; i < 3; ++i) runOnUiThread([&] { ranOn.push_back(QThread::currentThread()); });
        return 0u;
      },
      false);
  WaitAndDeleteThread(t);
  runOnUiThread([&] { ranOn.push_back(QThread::currentThread()); });  // on the UI thread: direct
  ASSERT_EQ(ranOn.size(), 4u);
  for (QThread* th : ranOn) EXPECT_EQ(th, qApp->thread());
}

// An event served by the owner's wait may wait for the same thread (a second Stop click) and
// start the next one: the first wait then returns, deleting neither the thread its nested wait
// deleted nor the next one (which may live at the same address).
TEST_F(ThreadTest, AWaitServingANestedWaitForTheSameThreadReturnsAndDeletesNothingTwice) {
  Event release(true, false);
  auto make = [&](std::atomic<bool>* ran) {
    // The lambda copies ran because that parameter is gone once make returns, while release is a
    // local of the test and outlives the threads.
    WorkerThread* t = WorkerThread::AfxBeginThread(
        [&release, ran] {
          if (ran) *ran = true;
          release.wait(-1);
          return 0u;
        },
        true);
    t->m_bAutoDelete = false;
    t->ResumeThread();
    return t;
  };
  WorkerThread* first = make(nullptr);
  WorkerThread* next = nullptr;
  std::atomic<bool> nextRan{false};
  QObject context;
  // Queued, so it runs inside the outer wait below. It lets the first thread end, deletes it
  // through a nested wait and starts the next one before the outer wait gets control back.
  QMetaObject::invokeMethod(
      &context,
      [&] {
        release.set();
        EXPECT_EQ(WaitAndDeleteThread(first), nullptr);
        // Without the reset the next thread would pass its own wait and end, and the finished()
        // check below would prove nothing.
        release.reset();
        next = make(&nextRan);
      },
      Qt::QueuedConnection);
  EXPECT_EQ(WaitAndDeleteThread(first), nullptr) << "the outer wait returns once the nested one has deleted it";
  ASSERT_NE(next, nullptr);
  // The next thread must be seen running first, since one that had not started would also count as
  // not finished.
  EXPECT_TRUE(test::waitUntil([&] { return nextRan.load(); }));
  EXPECT_FALSE(next->finished()) << "the next thread was neither waited for nor deleted";
  release.set();
  EXPECT_EQ(WaitAndDeleteThread(next), nullptr);
}

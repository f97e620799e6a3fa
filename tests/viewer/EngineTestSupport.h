/*
 * Keeps what the engine reports through its listener interface, so that tests can compare it
 * afterwards. Callbacks may come from the indexing thread, so each takes the mutex while it
 * records; tests read the fields without it, which needs the engine to be idle. The fixture ties a
 * temporary directory, a listener and an engine together for one test.
 */
#pragma once
// What the engine told its window, recorded for the tests.
#include "viewer/TabulistEngine.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

class RecordingListener : public TabulistListener {
 public:
  void messageBox(const QString& text) override {
    std::lock_guard lock(m);
    boxes << text;
  }
  void log(const QString& text) override {
    std::lock_guard lock(m);
    logs << text;
  }
  void analysisBusy(bool busy, const IndexTotals& t) override {
    std::lock_guard lock(m);
    busyStates.push_back(busy);
    totals = t;
  }
  void indexCleared() override {
    std::lock_guard lock(m);
    ++cleared;
  }
  void indexProgress(int64_t done, int64_t total) override {
    // Runs before the lock is taken, so a handler may block here without holding up other
    // callbacks or reset().
    if (onProgress) onProgress(done, total);
    std::lock_guard lock(m);
    ++progressCalls;
  }
  void pageLoaded(const SegmentPage& page) override {
    std::lock_guard lock(m);
    pages.push_back(page);
  }
  void reset() {
    std::lock_guard lock(m);
    boxes.clear();
    logs.clear();
    busyStates.clear();
    pages.clear();
    cleared = 0;
    progressCalls = 0;
  }
  // Needs at least one page. The reference can go stale as soon as another page is recorded,
  // because the vector may move.
  const SegmentPage& lastPage() const { return pages.back(); }

  std::mutex m;
  QStringList boxes;
  QStringList logs;
  std::vector<bool> busyStates;
  IndexTotals totals;
  int cleared = 0;
  int progressCalls = 0;
  std::vector<SegmentPage> pages;
  std::function<void(int64_t, int64_t)> onProgress;
};

// Indexes `path` and waits (bounded) until the indexing thread has finished.
inline void indexFile(TabulistEngine& engine, const QString& path) {
  ASSERT_TRUE(engine.startIndexing(path));
  ASSERT_TRUE(engine.waitIdle(60000));
}

struct EngineFixture : ::testing::Test {
  QTemporaryDir dir;
  RecordingListener listener;
  // Declared after the listener, so it is destroyed first and can still report while it stops.
  TabulistEngine engine{&listener};
  QString path(const QString& name = QStringLiteral("data.csv")) const { return dir.filePath(name); }
};

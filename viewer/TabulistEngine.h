#pragma once
// Tabulist's engine: indexes a data file on its own thread, holds the segment index and the page
// state, and answers the navigation buttons and the points-per-page edit. It needs no window: it
// reports through a TabulistListener, which the window connects to its message boxes, log and controls.
#include "viewer/SegmentIndex.h"
#include "viewer/SegmentPage.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

struct IndexTotals {
  uint64_t totalRows = 0;
  uint64_t segmentCount = 0;
  QString totalRowsText;     // "总数据量:%u"
  QString segmentCountText;  // "总段数:%u"
};

// Every call may come from the indexing thread (while busy) or from the thread that called the engine.
// Implementations must not wait for the UI thread (post, queue, or hand to a thread-safe log instead),
// so that the engine can always join its indexing thread.
class TabulistListener {
 public:
  virtual ~TabulistListener() = default;
  // A file or format error: show an OK-only message box with this text.
  virtual void messageBox(const QString& text) {}
  // A line for the operation log (the window adds the time stamp).
  virtual void log(const QString& text) {}
  // Busy: disable Browse, Load, the six navigation buttons and the points-per-page edit, wait cursor.
  // Idle: enable Browse, Load and the edit, set the two total labels, arrow cursor.
  virtual void analysisBusy(bool busy, const IndexTotals& totals) {}
  // The previous file's index is gone: empty the table and the waveform.
  virtual void indexCleared() {}
  // Indexing progress in bytes (for a progress bar); `total` is the file size when indexing began.
  virtual void indexProgress(int64_t done, int64_t total) {}
  // A page was loaded: show it (see SegmentPage for which parts change).
  virtual void pageLoaded(const SegmentPage& page) {}
};

class TabulistEngine {
 public:
  explicit TabulistEngine(TabulistListener* listener);
  // Cancels a running indexing and joins its thread, then closes the file.
  ~TabulistEngine();
  TabulistEngine(const TabulistEngine&) = delete;
  TabulistEngine& operator=(const TabulistEngine&) = delete;

  // Browse (after a file was chosen) and Load: index `path` anew on the indexing thread, then show
  // the first page of segment 0. Returns false (and does nothing) while an indexing runs.
  bool startIndexing(const QString& path);
  // Asks a running indexing to stop; the index is then left empty.
  void cancelIndexing();
  bool isBusy() const { return m_busy.load(); }
  // Waits up to `ms` (-1: forever) until the indexing thread has finished; true when it has.
  bool waitIdle(int ms) const;

  // The six navigation buttons. Each does nothing while busy.
  void firstSegment();
  void prevSegment();
  void nextSegment();
  void lastSegment();
  void prevPage();
  void nextPage();

  // Enter in the points-per-page edit: clamps the text's number to 10..10000, reloads the current
  // segment from its first page when the value changed, and returns the text to put back in the edit.
  QString applyPointsPerPage(const QString& text);

  // Snapshot of the state (for the window and for tests).
  QString filePath() const;
  uint64_t totalRows() const;
  uint64_t segmentCount() const;
  uint64_t currentSegment() const;
  uint64_t currentPage() const;
  uint64_t pageCount() const;
  uint32_t pointsPerPage() const;
  std::vector<_FILE_SEGMENT_INFO> segments() const;
  std::optional<_FILE_SEGMENT_INFO> FindSegment(uint64_t index) const;

 private:
  // What a step produced, handed to the listener once the state lock is released.
  using Output = std::vector<std::variant<QString, SegmentPage>>;
  void flush(Output& out);
  void IndexCsvFileThreadProc(QString path);
  void ClearSegmentIndex();
  // Idle after a failed run (the file unreadable, or lines or headers refused by the format check)
  // logs no "完成操作..": the failure was logged instead, with the file's path.
  void SetAnalysisBusy(bool busy, bool succeeded = true);
  void reportFileFailure(const char* what, const QString& path);
  void reportIssues(const std::vector<IndexIssue>& issues);
  const _FILE_SEGMENT_INFO* findLocked(uint64_t index) const;
  // Loads rows first.. of `segment` with `points` per page; returns false when nothing was loaded.
  bool LoadSegmentPage(const _FILE_SEGMENT_INFO* segment, uint64_t first, uint32_t points, Output& out);
  void navigate(void (TabulistEngine::*step)(Output&));
  void stepFirstSegment(Output& out);
  void stepPrevSegment(Output& out);
  void stepNextSegment(Output& out);
  void stepLastSegment(Output& out);
  void stepPrevPage(Output& out);
  void stepNextPage(Output& out);

  TabulistListener* m_listener;
  std::thread m_thread;
  std::atomic<bool> m_busy{false};
  std::atomic<bool> m_cancel{false};
  mutable std::mutex m_doneMutex;
  mutable std::condition_variable m_doneCv;
  bool m_running = false;  // guarded by m_doneMutex

  // Index and page state, guarded by m_state.
  mutable std::mutex m_state;
  QString m_strFilePath;
  CsvDataFile m_file;
  FileEncoding m_encoding = FileEncoding::Cp936;
  std::vector<_FILE_SEGMENT_INFO> m_SegmentList;
  uint64_t m_nSegmentCount = 0;
  uint64_t m_nTotalRows = 0;
  uint64_t m_nCurSegment = 0;
  const _FILE_SEGMENT_INFO* m_pCurSegment = nullptr;
  uint32_t m_nPointsPerPage = kDefaultPointsPerPage;
  uint64_t m_nCurPage = 0;
  uint64_t m_nPageCount = 0;
  PageLines m_pageLines;  // row bytes of the last load, reused
};

/*
 * Indexes a data file on a worker thread and then serves its rows page by page to a listener. The
 * segment list, the open file and the current position are shared between the worker and the
 * callers and are guarded by m_state. Work done under that lock collects log lines and pages in an
 * Output, and flush hands them over after the lock is released, so a listener may call the locking
 * accessors. m_busy keeps navigation and a second start out during a run, while m_running tells
 * waitIdle when the run has made its last report.
 */
#include "viewer/TabulistEngine.h"

#include <QDir>

#include <algorithm>
#include <chrono>

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

QString ratio(uint64_t a, uint64_t b) { return QStringLiteral("%1/%2").arg(a).arg(b); }

// Enabled states of a first/previous/next/last group at position `at` of `count`.
struct StepButtons {
  bool back = false;
  bool forward = false;
};
// For three items, position 0 allows only forward, 1 allows both and 2 only back. With none or one
// there is nowhere to go.
StepButtons stepButtons(uint64_t at, uint64_t count) {
  if (count <= 1) return {};
  if (at == 0) return {false, true};
  if (at + 1 >= count) return {true, false};
  return {true, true};
}

// The edit's text as an unsigned decimal number: its leading digits, 0 when there are none.
uint64_t editNumber(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && s[i].isSpace()) ++i;
  uint64_t value = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    // Capping at each digit keeps the next multiplication far inside 64 bits, however long the
    // text is. "150abc" gives 150, and "-5" gives 0 because the sign is no digit.
    value = std::min<uint64_t>(value * 10 + (s[i].unicode() - u'0'), UINT32_MAX);
  }
  return value;
}

}  // namespace

// The listener may be null; it is tested before it is used.
TabulistEngine::TabulistEngine(TabulistListener* listener) : m_listener(listener) {}

TabulistEngine::~TabulistEngine() {
  // The flag is set before the join so that a running analysis can stop early. The join is
  // required, since destroying a joinable std::thread ends the program.
  m_cancel = true;
  if (m_thread.joinable()) m_thread.join();
}

bool TabulistEngine::startIndexing(const QString& path) {
  // A listener callback can run on the worker thread, which cannot join itself, so a start from
  // there is refused.
  if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) return false;
  // The exchange tests and claims the engine in one step; of two simultaneous callers only one
  // goes on.
  if (m_busy.exchange(true)) return false;
  if (m_thread.joinable()) m_thread.join();  // a finished run still delivering its last lines
  m_cancel = false;
  {
    std::lock_guard lock(m_doneMutex);
    // Set before the thread exists, so a waitIdle right after this call waits for the new run.
    m_running = true;
  }
  {
    std::lock_guard lock(m_state);
    m_strFilePath = path;
  }
  m_thread = std::thread(&TabulistEngine::IndexCsvFileThreadProc, this, path);
  return true;
}

// Only raises the flag and returns at once; waitIdle tells when the run has ended. The next
// startIndexing lowers it again.
void TabulistEngine::cancelIndexing() { m_cancel = true; }

// A negative time waits without limit; otherwise the result is false when the run is still going
// after ms milliseconds.
bool TabulistEngine::waitIdle(int ms) const {
  std::unique_lock lock(m_doneMutex);
  auto idle = [this] { return !m_running; };
  if (ms < 0) {
    m_doneCv.wait(lock, idle);
    return true;
  }
  return m_doneCv.wait_for(lock, std::chrono::milliseconds(ms), idle);
}

// Delivers in the order of queueing, so a log line queued before a page arrives before it. Pages
// are moved out, and the emptied items are cleared afterwards. Call it without m_state held.
void TabulistEngine::flush(Output& out) {
  if (!m_listener) return;
  for (auto& item : out) {
    if (auto* line = std::get_if<QString>(&item)) {
      m_listener->log(*line);
    } else {
      m_listener->pageLoaded(std::get<SegmentPage>(item));
    }
  }
  out.clear();
}

// Body of the worker thread. The old index is dropped first, so a run that cannot open or read its
// file, or is cancelled, leaves an empty index and not the previous file's.
void TabulistEngine::IndexCsvFileThreadProc(QString path) {
  SetAnalysisBusy(true);
  ClearSegmentIndex();
  CsvDataFile file;
  bool failed = false;
  if (!file.open(path)) {
    failed = true;
    reportFileFailure(kTextOpenFailed, path);
  } else {
    SegmentIndexResult result;
    IndexControl control;
    control.cancel = &m_cancel;
    if (m_listener) control.progress = [this](int64_t done, int64_t total) { m_listener->indexProgress(done, total); };
    // Builds into a local result without holding m_state, so the accessors are not blocked during
    // a long analysis.
    BuildSegmentIndex(file, result, control);
    if (result.cancelled) {
      if (m_listener) m_listener->log(text("已取消数据文件分析"));
    } else if (result.readFailed) {
      failed = true;
      reportFileFailure(kTextOpenFailed, path);
    } else {
      reportIssues(result.issues);
      // Has to be asked before the file is moved into m_file, which leaves this object closed.
      const bool holdsBytes = file.size() > 0;
      Output out;
      {
        std::lock_guard lock(m_state);
        m_file = std::move(file);
        m_encoding = result.encoding;
        m_SegmentList = std::move(result.segments);
        m_nSegmentCount = m_SegmentList.size();
        m_nTotalRows = result.totalRows;
        m_nCurSegment = 0;
        // Points into m_SegmentList, so it is set after the new list is in place; null when the
        // list is empty.
        m_pCurSegment = findLocked(0);
        LoadSegmentPage(m_pCurSegment, 0, m_nPointsPerPage, out);
      }
      flush(out);
      // Lines or headers were refused: what is shown is not the whole file, so the run is no success.
      if (!result.issues.empty()) {
        failed = true;
        if (m_listener)
          m_listener->log(text(kTextFormatCheckFailed) + QStringLiteral("：") + QDir::toNativeSeparators(path));
      } else if (result.totalRows == 0 && holdsBytes) {
        // Bytes but no row (a recording cut after or in its header): said so, and no success.
        failed = true;
        reportFileFailure(kTextNoData, path);
      }
    }
  }
  // Cleared before the final report, so that a listener reacting to analysisBusy can already
  // navigate; navigate ignores calls while this is set.
  m_busy = false;
  SetAnalysisBusy(false, !failed);
  {
    std::lock_guard lock(m_doneMutex);
    // Comes after the last listener call of the run, so once waitIdle returns true this run
    // reports nothing more.
    m_running = false;
  }
  m_doneCv.notify_all();
}

// The log and the box name the file, and the run does not end as if it had worked.
void TabulistEngine::reportFileFailure(const char* what, const QString& path) {
  if (!m_listener) return;
  const QString shown = QDir::toNativeSeparators(path);
  m_listener->log(text(what) + QStringLiteral("：") + shown);
  m_listener->messageBox(text(what) + QLatin1Char('\n') + shown);
}

void TabulistEngine::reportIssues(const std::vector<IndexIssue>& issues) {
  if (!m_listener) return;
  for (const IndexIssue& issue : issues) {
    QStringList lines;
    for (uint64_t line : issue.firstLines) lines << QString::number(line + 1);
    const QString more = issue.count > issue.firstLines.size() ? QStringLiteral(" …") : QString();
    // The kind of issue is known only by its text, so the indexer and this test must use the same
    // constant.
    const bool limit = issue.text == text(kTextTooManyChannels);
    m_listener->log(QStringLiteral("%1：共 %2 行（第 %3 行%4）").arg(issue.text).arg(issue.count)
                        .arg(lines.join(QStringLiteral(", ")), more) +
                    (limit ? QStringLiteral("，") + text(kTextChannelLimit) : QString()));
    m_listener->messageBox(limit ? issue.text + QLatin1Char('\n') + text(kTextChannelLimit) : issue.text);
  }
}

void TabulistEngine::ClearSegmentIndex() {
  {
    std::lock_guard lock(m_state);
    m_SegmentList.clear();
    m_nTotalRows = 0;
    m_nSegmentCount = 0;
    // Must be reset together with the list, since it points to one of its elements.
    m_pCurSegment = nullptr;
    m_nCurSegment = 0;
    m_nCurPage = 0;
    m_nPageCount = 0;
    m_file.close();
  }
  if (m_listener) m_listener->indexCleared();
}

// Copies the totals under the lock and reports them after releasing it. A run that ends without
// success gets no completion line here, but analysisBusy is still called. `succeeded` has no
// effect while busy is true.
void TabulistEngine::SetAnalysisBusy(bool busy, bool succeeded) {
  if (!m_listener) return;
  IndexTotals totals;
  {
    std::lock_guard lock(m_state);
    totals.totalRows = m_nTotalRows;
    totals.segmentCount = m_nSegmentCount;
  }
  totals.totalRowsText = QStringLiteral("总数据量:%1").arg(totals.totalRows);
  totals.segmentCountText = QStringLiteral("总段数:%1").arg(totals.segmentCount);
  if (busy) m_listener->log(text("正在分析数据文件..."));
  else if (succeeded) m_listener->log(text("完成操作.."));
  m_listener->analysisBusy(busy, totals);
}

// The caller holds m_state. The pointer is good only until the list is replaced or cleared.
const _FILE_SEGMENT_INFO* TabulistEngine::findLocked(uint64_t index) const {
  return index < m_SegmentList.size() ? &m_SegmentList[index] : nullptr;
}

// Returns a copy, which stays usable after the lock is released and the index changes.
std::optional<_FILE_SEGMENT_INFO> TabulistEngine::FindSegment(uint64_t index) const {
  std::lock_guard lock(m_state);
  const _FILE_SEGMENT_INFO* s = findLocked(index);
  return s ? std::optional(*s) : std::nullopt;
}

// The caller holds m_state. Queues the page that starts at row `first` and moves the current
// position there; on false neither the position nor `out` is changed.
bool TabulistEngine::LoadSegmentPage(const _FILE_SEGMENT_INFO* segment, uint64_t first, uint32_t points, Output& out) {
  if (!segment || segment->nChannelCount == 0 || !m_file.isOpen() || points == 0) return false;
  // Row 0 is let through even for an empty segment, so that it can be shown with the label "0/0".
  if (first > 0 && first >= segment->nRowCount) return false;
  SegmentPage page;
  page.firstRow = first;
  page.segmentIndex = segment->nSegmentIndex;
  // Row 0 stands for entering the segment, also when paging back to its first page. Only here are
  // the current segment and the page count set, so a new page size has to be applied by loading
  // from row 0.
  if (first == 0) {
    page.newSegment = true;
    page.columns << QStringLiteral("Time");
    page.columns += segment->pChannelTitles;
    page.channelNumbers = segment->pChannelNumbers;
    page.pointsPerPage = points;
    m_nCurSegment = segment->nSegmentIndex;
    page.segmentLabel = ratio(m_nCurSegment + 1, m_nSegmentCount);
    const StepButtons seg = stepButtons(m_nCurSegment, m_nSegmentCount);
    page.firstSegmentEnabled = page.prevSegmentEnabled = seg.back;
    page.nextSegmentEnabled = page.lastSegmentEnabled = seg.forward;
    // Rounds up, so a partly filled last page counts: 301 rows at 150 points make 3 pages, and no
    // rows make 0.
    m_nPageCount = (segment->nRowCount + points - 1) / points;
  }
  // Callers pass a multiple of points: row 300 at 150 points is page 2, labelled "3/3" for 301
  // rows.
  m_nCurPage = first / points;
  page.page = m_nCurPage;
  page.pageCount = m_nPageCount;
  // An empty segment is shown as such: no rows, no pages.
  page.pageLabel = m_nPageCount == 0 ? QStringLiteral("0/0") : ratio(m_nCurPage + 1, m_nPageCount);
  const StepButtons pages = stepButtons(m_nCurPage, m_nPageCount);
  page.prevPageEnabled = pages.back;
  page.nextPageEnabled = pages.forward;

  // The last page asks only for what is left, 301 - 300 = 1 row. The subtraction cannot wrap,
  // because `first` was checked above to lie below the row count or to be 0.
  ReadSegmentRows(m_file, *segment, first, std::min<uint64_t>(points, segment->nRowCount - first), m_pageLines);
  FillPageRows(m_pageLines, segment->nChannelCount, m_encoding, page);
  out.emplace_back(std::move(page));
  return true;
}

// Common frame of the six buttons: the step runs under m_state and only queues its output, which
// is delivered after unlocking. Calls during an analysis are dropped without a message.
void TabulistEngine::navigate(void (TabulistEngine::*step)(Output&)) {
  if (m_busy) return;
  Output out;
  {
    std::lock_guard lock(m_state);
    out.emplace_back(text("正在处理数据，请等待..."));
    (this->*step)(out);
  }
  flush(out);
}

void TabulistEngine::firstSegment() { navigate(&TabulistEngine::stepFirstSegment); }
void TabulistEngine::prevSegment() { navigate(&TabulistEngine::stepPrevSegment); }
void TabulistEngine::nextSegment() { navigate(&TabulistEngine::stepNextSegment); }
void TabulistEngine::lastSegment() { navigate(&TabulistEngine::stepLastSegment); }
void TabulistEngine::prevPage() { navigate(&TabulistEngine::stepPrevPage); }
void TabulistEngine::nextPage() { navigate(&TabulistEngine::stepNextPage); }

void TabulistEngine::stepFirstSegment(Output& out) {
  // Null without segments; LoadSegmentPage then queues no page and only the log line goes out.
  m_pCurSegment = findLocked(0);
  LoadSegmentPage(m_pCurSegment, 0, m_nPointsPerPage, out);
  out.emplace_back(text("完成首段数据处理"));
}

void TabulistEngine::stepPrevSegment(Output& out) {
  if (m_nCurSegment != 0 && m_nSegmentCount != 1) {
    m_pCurSegment = findLocked(m_nCurSegment - 1);
    LoadSegmentPage(m_pCurSegment, 0, m_nPointsPerPage, out);
    out.emplace_back(text("完成操作"));
  } else {
    out.emplace_back(text("已为首段，退出操作..."));
  }
}

void TabulistEngine::stepNextSegment(Output& out) {
  // Adding 1 to the index instead of subtracting 1 from the count keeps the unsigned comparison
  // right when there are no segments.
  if (m_nCurSegment + 1 < m_nSegmentCount && m_nSegmentCount != 1) {
    m_pCurSegment = findLocked(m_nCurSegment + 1);
    LoadSegmentPage(m_pCurSegment, 0, m_nPointsPerPage, out);
    out.emplace_back(text("完成操作"));
  } else {
    out.emplace_back(text("当前段已为末段，退出操作"));
  }
}

void TabulistEngine::stepLastSegment(Output& out) {
  // The test for zero keeps the unsigned count - 1 from wrapping.
  m_pCurSegment = m_nSegmentCount > 0 ? findLocked(m_nSegmentCount - 1) : nullptr;
  LoadSegmentPage(m_pCurSegment, 0, m_nPointsPerPage, out);
  out.emplace_back(text("完成操作"));
}

void TabulistEngine::stepPrevPage(Output& out) {
  if (m_nCurPage != 0) {
    // From page 2 at 150 points this loads from row 150.
    if (m_pCurSegment) LoadSegmentPage(m_pCurSegment, (m_nCurPage - 1) * m_nPointsPerPage, m_nPointsPerPage, out);
    out.emplace_back(text("完成操作"));
  } else if (m_nCurSegment == 0 || m_nSegmentCount == 1) {
    out.emplace_back(text("已为第一页，退出操作"));
  } else {
    out.emplace_back(text("当前页已是该段的第一页，自动跳到上一段数据"));
    // The current segment is at least 1 here, so the subtraction cannot wrap. The jump lands on
    // the first page of the previous segment, not on its last.
    m_pCurSegment = findLocked(m_nCurSegment - 1);
    LoadSegmentPage(m_pCurSegment, 0, m_nPointsPerPage, out);
    out.emplace_back(text("完成操作"));
  }
}

void TabulistEngine::stepNextPage(Output& out) {
  // An empty segment has 0 pages and fails this test, so the next page leads on to the next
  // segment.
  if (m_nCurPage + 1 < m_nPageCount) {
    if (m_pCurSegment && m_nCurPage * m_nPointsPerPage < m_pCurSegment->nRowCount) {
      LoadSegmentPage(m_pCurSegment, (m_nCurPage + 1) * m_nPointsPerPage, m_nPointsPerPage, out);
    }
    out.emplace_back(text("完成操作"));
  } else if (m_nCurSegment + 1 >= m_nSegmentCount || m_nSegmentCount == 1) {
    out.emplace_back(text("当前页已经是最后一页，退出操作"));
  } else {
    out.emplace_back(text("当前页已是该段的最后一页，自动调到下一段数据"));
    m_pCurSegment = findLocked(m_nCurSegment + 1);
    LoadSegmentPage(m_pCurSegment, 0, m_nPointsPerPage, out);
    out.emplace_back(text("完成操作"));
  }
}

// Returns the number in force, for the edit to show. Input is clamped and not refused: "5" or an
// empty text becomes 10, and "20000" becomes 10000.
QString TabulistEngine::applyPointsPerPage(const QString& editText) {
  Output out;
  QString shown;
  {
    std::lock_guard lock(m_state);
    // During an analysis the page size stays as it is and the current one is returned.
    if (m_busy) return QString::number(m_nPointsPerPage);
    const uint32_t points =
        static_cast<uint32_t>(std::clamp<uint64_t>(editNumber(editText), kMinPointsPerPage, kMaxPointsPerPage));
    shown = QString::number(points);
    // A number outside the range, or no number, is not taken as typed: the log says what was.
    if (editText.trimmed() != shown)
      out.emplace_back(QStringLiteral("页数据点数取值范围[%1,%2]，已取%3").arg(kMinPointsPerPage).arg(kMaxPointsPerPage).arg(points));
    // An unchanged number keeps the current page. A new one goes back to row 0 of the current
    // segment, where the page count is worked out again.
    if (points != m_nPointsPerPage) {
      m_nPointsPerPage = points;
      LoadSegmentPage(m_pCurSegment, 0, points, out);
    }
  }
  flush(out);
  return shown;
}

// The accessors lock because the worker may be replacing the state, and they return copies. Two
// calls in a row may therefore see different states.
QString TabulistEngine::filePath() const {
  std::lock_guard lock(m_state);
  return m_strFilePath;
}
uint64_t TabulistEngine::totalRows() const {
  std::lock_guard lock(m_state);
  return m_nTotalRows;
}
uint64_t TabulistEngine::segmentCount() const {
  std::lock_guard lock(m_state);
  return m_nSegmentCount;
}
uint64_t TabulistEngine::currentSegment() const {
  std::lock_guard lock(m_state);
  return m_nCurSegment;
}
uint64_t TabulistEngine::currentPage() const {
  std::lock_guard lock(m_state);
  return m_nCurPage;
}
uint64_t TabulistEngine::pageCount() const {
  std::lock_guard lock(m_state);
  return m_nPageCount;
}
uint32_t TabulistEngine::pointsPerPage() const {
  std::lock_guard lock(m_state);
  return m_nPointsPerPage;
}
// Copies the whole list with titles and checkpoints; FindSegment is cheaper when one segment is
// enough.
std::vector<_FILE_SEGMENT_INFO> TabulistEngine::segments() const {
  std::lock_guard lock(m_state);
  return m_SegmentList;
}

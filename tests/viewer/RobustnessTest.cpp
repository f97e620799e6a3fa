// Files as they occur in the field: odd widths, garbage, cut lines, growing files, files of several GB.
#include "tests/viewer/DataFileWriter.h"
#include "tests/viewer/EngineTestSupport.h"

#include <QDir>

#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

using fixture::DataFileWriter;

namespace {

long rssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// The time stamps of a page's rows.
QStringList times(const SegmentPage& p) {
  QStringList t;
  for (size_t r = 0; r < p.rowCount(); ++r) t << p.cell(r, 0);
  return t;
}
QStringList expectedTimes(int64_t from, int64_t count) {
  QStringList t;
  for (int64_t r = from; r < from + count; ++r) t << fixture::timeText(r);
  return t;
}

// Lines of 1 to 140 bytes under the three line ends in turn, then a cut line: line ends at every
// place of the finder's 64-byte blocks, lines and a CR LF across them.
struct LinesText {
  std::string text;
  std::vector<std::string> lines;
};
LinesText linesAcrossBlocks() {
  LinesText t;
  const char* const ends[] = {"\r\n", "\n", "\r"};
  for (int n = 1; n <= 140; ++n) {
    t.lines.emplace_back(size_t(n), char('a' + n % 26));
    t.text += t.lines.back() + ends[n % 3];
  }
  t.text += std::string(100, 'z');
  return t;
}

}  // namespace

TEST_F(EngineFixture, OddRowWidthsShiftNoLaterPage) {
  DataFileWriter w(path());
  w.header(fixture::aiTitles(2));
  w.rows(3, 2);
  w.raw(fixture::rowLine(fixture::timeText(3), {"1234567890123456789012345", "7"}));  // 25-byte field
  w.rows(1, 2, 4);
  w.raw(fixture::padField(fixture::timeText(5)) + "1\r\n");  // a row cut short, line end kept
  w.rows(994, 2, 6);
  indexFile(engine, path());
  EXPECT_EQ(engine.segments().at(0).nRowCount, 1000u);
  EXPECT_EQ(listener.lastPage().cell(3, 1), "1234567890123456789012345");
  EXPECT_DOUBLE_EQ(listener.lastPage().values[0][3], 1234567890123456789012345.0);
  for (int page = 1; page < 7; ++page) {
    engine.nextPage();
    SCOPED_TRACE(page);
    EXPECT_EQ(times(listener.lastPage()), expectedTimes(page * 150, std::min(150, 1000 - page * 150)));
  }
  EXPECT_EQ(listener.lastPage().cell(listener.lastPage().rowCount() - 1, 2), fixture::defaultValue(999, 1));
}

TEST_F(EngineFixture, ThousandBadLinesGiveOneSummary) {
  DataFileWriter w(path());
  w.header(fixture::aiTitles(1));
  w.rows(10, 1);
  for (int i = 0; i < 1000; ++i) w.raw("garbage,\r\n");
  w.raw("\r\n\n\r\n");  // empty lines pass without complaint
  w.rows(10, 1, 10);
  indexFile(engine, path());
  EXPECT_EQ(listener.boxes, QStringList({QString::fromUtf8("数据格式错误")}));
  EXPECT_TRUE(listener.logs.contains(
      QString::fromUtf8("数据格式错误：共 1000 行（第 12, 13, 14, 15, 16, 17, 18, 19, 20, 21 行 …）")));
  EXPECT_EQ(engine.totalRows(), 20u);
  EXPECT_EQ(times(listener.lastPage()), expectedTimes(0, 20));
}

TEST_F(EngineFixture, CutLastLineIsNoRowAndLoadPicksUpAppendedRows) {
  const QByteArray lastRow = fixture::rowLine(fixture::timeText(100), {"5.5"});
  {
    DataFileWriter w(path());
    w.header(fixture::aiTitles(1));
    w.rows(100, 1);
    w.raw(lastRow.left(25));  // the recorder is in the middle of this line
  }
  indexFile(engine, path());
  EXPECT_EQ(engine.totalRows(), 100u);
  EXPECT_EQ(times(listener.lastPage()), expectedTimes(0, 100));

  {
    DataFileWriter w(path(), true);
    w.raw(lastRow.mid(25));
    w.rows(99, 1, 101);
  }
  listener.reset();
  indexFile(engine, path());  // Load: the same file read anew
  EXPECT_EQ(engine.totalRows(), 200u);
  EXPECT_EQ(engine.pageCount(), 2u);
  engine.nextPage();
  EXPECT_EQ(times(listener.lastPage()), expectedTimes(150, 50));
  EXPECT_EQ(listener.lastPage().cell(0, 1), fixture::defaultValue(150, 0));
  EXPECT_EQ(listener.pages.at(0).cell(100, 1), "5.5");
}

// A file of several GB: rows, a hole of zeros past 4 GiB (one bad line), then a segment beyond it.
// Sparse, so it costs no disk; on tmpfs when there is one, where reading a hole is fast.
class LargeFileTest : public ::testing::Test {
 protected:
  static constexpr int64_t kSecondHeaderAt = (int64_t{9} << 29) + 12345;  // about 4.5 GiB
  void SetUp() override {
    dir = std::make_unique<QTemporaryDir>(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/tabulist-XXXXXX")
                                                                      : QDir::tempPath() + "/tabulist-XXXXXX");
    ASSERT_TRUE(dir->isValid());
    file = dir->filePath("large.csv");
    DataFileWriter w(file);
    w.header(fixture::aiTitles(16));
    w.rows(1000, 16);
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.resize(kSecondHeaderAt - 2));
    }
    DataFileWriter tail(file, true);
    tail.raw("\r\n");
    ASSERT_EQ(tail.header(fixture::aiTitles(16)), kSecondHeaderAt);
    tail.rows(700, 16, 5000);
  }
  std::unique_ptr<QTemporaryDir> dir;
  QString file;
  RecordingListener listener;
};

TEST_F(LargeFileTest, IndexesPast4GiBInBoundedMemory) {
  const long before = rssKb();
  std::atomic<long> peak{before};
  listener.onProgress = [&](int64_t, int64_t) { peak = std::max(peak.load(), rssKb()); };
  TabulistEngine engine(&listener);
  indexFile(engine, file);
  EXPECT_LT(peak - before, 64 * 1024) << "kB of resident memory grew while indexing";
  EXPECT_GT(listener.progressCalls, 100);

  const auto segs = engine.segments();
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[1].llHeaderPos, kSecondHeaderAt);
  EXPECT_EQ(segs[1].nHeaderLine, 1002u);
  EXPECT_EQ(segs[0].nRowCount, 1000u);
  EXPECT_EQ(segs[1].nRowCount, 700u);
  EXPECT_EQ(listener.boxes, QStringList({QString::fromUtf8("数据格式错误")}));

  engine.lastSegment();
  engine.nextPage();
  engine.nextPage();
  EXPECT_EQ(times(listener.lastPage()), expectedTimes(5300, 150));
  EXPECT_EQ(listener.lastPage().cell(0, 16), fixture::defaultValue(5300, 15));
}

TEST_F(LargeFileTest, CancelAndCloseDuringIndexing) {
  std::promise<void> reached;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> calls{0};
  listener.onProgress = [&](int64_t, int64_t) {
    if (calls++ == 0) {
      reached.set_value();
      released.wait();  // hold the indexing thread here
    }
  };
  {
    TabulistEngine engine(&listener);
    ASSERT_TRUE(engine.startIndexing(file));
    ASSERT_EQ(reached.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // While it runs, nothing else starts and the buttons do nothing.
    EXPECT_TRUE(engine.isBusy());
    EXPECT_FALSE(engine.startIndexing(file));
    engine.nextPage();
    EXPECT_EQ(engine.applyPointsPerPage("500"), "150");
    engine.cancelIndexing();
    release.set_value();
    ASSERT_TRUE(engine.waitIdle(30000));
    EXPECT_FALSE(engine.isBusy());
    EXPECT_EQ(engine.segmentCount(), 0u);
    EXPECT_TRUE(listener.pages.empty());
    EXPECT_TRUE(listener.logs.contains(QString::fromUtf8("已取消数据文件分析")));
    EXPECT_FALSE(listener.logs.contains(QString::fromUtf8("正在处理数据，请等待...")));
    EXPECT_LE(calls, 2);
  }
  // Closing the window while indexing: the engine stops and joins its thread.
  listener.reset();
  calls = 0;
  std::promise<void> started;
  listener.onProgress = [&](int64_t, int64_t) {
    if (calls++ == 0) started.set_value();
  };
  {
    TabulistEngine engine(&listener);
    ASSERT_TRUE(engine.startIndexing(file));
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  }
  EXPECT_EQ(listener.busyStates, (std::vector<bool>{true, false}));
  EXPECT_TRUE(listener.logs.contains(QString::fromUtf8("已取消数据文件分析")));
}

// Line ends: the recorder's CR LF, LF alone and CR alone, in chunks split anywhere, end lines alike.
TEST(LineEndFinderTest, EndsLinesAlikeWhereverAChunkEnds) {
  const LinesText across = linesAcrossBlocks();
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;  // complete lines; the cut rest is left out
  } cases[] = {
      {"CR LF", "a1\r\nb22\r\n", {"a1", "b22"}},
      {"LF", "a1\nb22\n", {"a1", "b22"}},
      {"CR", "a1\rb22\r", {"a1", "b22"}},
      {"mixed", "a1\rb22\nc\r\nd\r\r\ne", {"a1", "b22", "c", "d", ""}},
      {"line ends only", "\r\n\n\r\r", {"", "", "", ""}},
      {"lines across blocks", across.text, across.lines},
  };
  for (const auto& c : cases) {
    // Every split of the text into two chunks, and chunks of one byte.
    for (size_t split = 0; split <= c.text.size() + 1; ++split) {
      SCOPED_TRACE(std::string(c.name) + " split at " + std::to_string(split));
      std::vector<std::string> chunks;
      if (split <= c.text.size()) {
        chunks = {c.text.substr(0, split), c.text.substr(split)};
      } else {
        for (char ch : c.text) chunks.emplace_back(1, ch);
      }
      LineEndFinder ends;
      std::vector<std::string> lines;
      std::string line;
      for (const std::string& chunk : chunks) {
        const char* const end = chunk.data() + chunk.size();
        const char* p = ends.startChunk(chunk.data(), end);
        while (p < end) {
          const char* next = nullptr;
          const char* stop = ends.find(p, next);
          line.append(p, stop ? stop : end);
          if (!stop) break;
          lines.push_back(std::exchange(line, {}));
          p = next;
        }
      }
      EXPECT_EQ(lines, c.lines);
    }
  }
}

// Files whose lines end in CR LF, LF, CR alone or a mix of them are indexed and paged alike; none
// is shown as an empty table with a success.
TEST_F(EngineFixture, EveryLineEndGivesTheSameSegmentsAndPages) {
  QByteArray recorded;
  {
    DataFileWriter w(path("recorded.csv"));
    w.header(fixture::aiTitles(2));
    w.rows(300, 2);
    w.raw("garbage,\r\n");  // line 302 (1-based)
    w.header({"AI0(V)", "AI12(mA)", "DI3(x)"});
    w.rows(600, 3, 300);
  }
  {
    QFile f(path("recorded.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    recorded = f.readAll();
  }
  const auto withEnds = [&](const std::function<QByteArray(int line)>& end) {
    QByteArray out;
    int line = 0;
    for (const QByteArray& l : recorded.split('\n')) {
      if (l.isEmpty()) continue;
      out += l.chopped(1) + end(line++);
    }
    return out;
  };
  const QByteArray ends[] = {"\r\n", "\n", "\r"};
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"crlf.csv", recorded},
      {"lf.csv", withEnds([](int) { return QByteArray("\n"); })},
      {"cr.csv", withEnds([](int) { return QByteArray("\r"); })},
      {"mixed.csv", withEnds([&](int line) { return ends[line % 3]; })},
  };
  const QString badLine = QString::fromUtf8("数据格式错误：共 1 行（第 302 行）");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = path(QString::fromLatin1(c.name));
    DataFileWriter(file).raw(c.bytes);
    listener.reset();
    indexFile(engine, file);
    EXPECT_EQ(engine.totalRows(), 900u);
    const auto segs = engine.segments();
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].nRowCount, 300u);
    EXPECT_EQ(segs[1].nRowCount, 600u);
    EXPECT_EQ(segs[1].nHeaderLine, 302u);
    EXPECT_EQ(segs[1].pChannelTitles, QStringList({"AI0(V)", "AI12(mA)", "DI3(x)"}));
    EXPECT_TRUE(listener.logs.contains(badLine)) << listener.logs.join('\n').toStdString();
    ASSERT_EQ(listener.pages.size(), 1u);
    EXPECT_EQ(listener.lastPage().row(0), QStringList({fixture::timeText(0), "0.000", "1.000"}));
    engine.lastSegment();
    engine.nextPage();
    EXPECT_EQ(times(listener.lastPage()), expectedTimes(450, 150));
    EXPECT_EQ(listener.lastPage().cell(149, 3), fixture::defaultValue(599, 2));
  }

  // An empty file has nothing to show and nothing wrong: both totals 0, no box.
  listener.reset();
  DataFileWriter(path("empty.csv"));
  indexFile(engine, path("empty.csv"));
  EXPECT_TRUE(listener.boxes.isEmpty());
  EXPECT_EQ(listener.totals.totalRowsText, QString::fromUtf8("总数据量:0"));
  EXPECT_TRUE(listener.pages.empty());
}

// A CR LF whose LF begins the indexer's next read is one line end: the line numbers after it hold.
TEST_F(EngineFixture, CrLfAcrossTheIndexersReadIsOneLineEnd) {
  constexpr int64_t kRead = 1 << 20;  // the indexer reads the file a MiB at a time
  const int64_t line = 42;            // one channel: 20 bytes a field, two fields, CR LF
  const int64_t rowsBefore = (kRead - line) / line - 1;
  DataFileWriter w(path());
  w.header(fixture::aiTitles(1));
  w.rows(rowsBefore, 1);
  // A row as long as puts its CR at the read's last byte.
  const int64_t wide = kRead + 1 - w.size() - 20 - 2;
  ASSERT_GE(wide, 20);
  w.raw(fixture::rowLine(fixture::timeText(rowsBefore), {QString(int(wide - 1), u'7')}));
  ASSERT_EQ(w.size(), kRead + 1);
  w.rows(10, 1, rowsBefore + 1);
  w.raw("garbage,\r\n");
  indexFile(engine, path());
  EXPECT_EQ(engine.totalRows(), uint64_t(rowsBefore + 11));
  const QString badLine = QStringLiteral("数据格式错误：共 1 行（第 %1 行）").arg(rowsBefore + 13);
  EXPECT_TRUE(listener.logs.contains(badLine)) << listener.logs.join('\n').toStdString();
}

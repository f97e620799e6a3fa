// Page loading, navigation buttons and the points-per-page edit.
#include "tests/viewer/DataFileWriter.h"
#include "tests/viewer/EngineTestSupport.h"

#include <cmath>

using fixture::DataFileWriter;

namespace {

// Logged first for every button press once a file is indexed, even when the move is then refused.
const QString kWorking = QString::fromUtf8("正在处理数据，请等待...");

struct Buttons {
  bool first, prev, next, last;
};
// The values go in by position, so their order must match the fields of Buttons.
Buttons segmentButtons(const SegmentPage& p) {
  return {p.firstSegmentEnabled, p.prevSegmentEnabled, p.nextSegmentEnabled, p.lastSegmentEnabled};
}
bool operator==(const Buttons& a, const Buttons& b) {
  return a.first == b.first && a.prev == b.prev && a.next == b.next && a.last == b.last;
}

}  // namespace

// 1000 rows at the default 150 points make six full pages and a seventh of 100 rows, which starts
// at row 900.
TEST_F(EngineFixture, ThousandRowsAtHundredFiftyMakeSevenPages) {
  DataFileWriter w(path());
  w.header(fixture::aiTitles(2));
  w.rows(1000, 2);
  indexFile(engine, path());
  EXPECT_EQ(engine.pageCount(), 7u);
  EXPECT_EQ(listener.lastPage().pageLabel, "1/7");
  EXPECT_FALSE(listener.lastPage().prevPageEnabled);
  EXPECT_TRUE(listener.lastPage().nextPageEnabled);

  for (int page = 1; page < 7; ++page) {
    engine.nextPage();
    // Fetched anew on each turn: nextPage() records another page, which may move the earlier ones.
    const SegmentPage& p = listener.lastPage();
    SCOPED_TRACE(page);
    EXPECT_FALSE(p.newSegment);
    EXPECT_EQ(p.firstRow, page * 150u);
    EXPECT_EQ(p.cell(0, 0), fixture::timeText(page * 150));
    EXPECT_EQ(p.pageLabel, QStringLiteral("%1/7").arg(page + 1));
  }
  const SegmentPage& last = listener.lastPage();
  ASSERT_EQ(last.rowCount(), 100u);
  EXPECT_EQ(last.row(last.rowCount() - 1), QStringList({fixture::timeText(999), "0.999", "1.999"}));
  // `values` holds channels only, while cells and columns count the time as column 0. So values[1]
  // is channel 1, whose text is in column 2.
  ASSERT_EQ(last.values.size(), 2u);
  EXPECT_EQ(last.values[1].size(), 100u);
  // Row 900 of channel 1: 900 * 0.001 + 1.
  EXPECT_DOUBLE_EQ(last.values[1][0], 1.9);
  EXPECT_TRUE(last.prevPageEnabled);
  EXPECT_FALSE(last.nextPageEnabled);

  // Back to page 0 sets the segment up again.
  for (int i = 0; i < 6; ++i) engine.prevPage();
  EXPECT_TRUE(listener.lastPage().newSegment);
  EXPECT_EQ(listener.lastPage().columns, QStringList({"Time", "AI0(V)", "AI1(V)"}));
  EXPECT_EQ(listener.lastPage().channelNumbers, (std::vector<uint32_t>{0, 1}));
}

// The upper margin is 5% of the range, and the lower one is 5% of the range already widened at the
// top. For 8 and -2: 8 + 0.05 * 10 = 8.5, then -2 - 0.05 * 10.5 = -2.525. Equal limits get no
// margin.
TEST(PageYRangeTest, MarginsAboveAndBelow) {
  struct Case {
    double max, min, upper, lower;
  } const cases[] = {{8, -2, 8.5, -2.525}, {3.25, 3.25, 3.25, 3.25}, {0, -10, 0.5, -10.525}};
  for (const Case& c : cases) {
    double upper = 0, lower = 0;
    PageYRange(c.max, c.min, upper, lower);
    EXPECT_DOUBLE_EQ(upper, c.upper);
    EXPECT_DOUBLE_EQ(lower, c.lower);
  }
}

TEST_F(EngineFixture, PageValuesShortRowsAndYRange) {
  DataFileWriter w(path());
  w.header(fixture::aiTitles(3));
  // The sum row + ch runs from 0 to 11. Row 8 of channel 2 reaches 10 and gives the highest value,
  // 8; row 9 of channel 2 wraps round to -2.
  w.rows(10, 3, 0, [](int64_t row, int ch) { return QString::number(-2 + (row + ch) % 11); });  // -2..8
  w.raw(fixture::rowLine(fixture::timeText(10), {"7.5"}));            // short row: one value of three
  w.raw(fixture::rowLine(fixture::timeText(11), {"n/a", "+4", "1e3x"}));  // texts as the recorder may give
  indexFile(engine, path());
  const SegmentPage& p = listener.lastPage();
  ASSERT_EQ(p.rowCount(), 12u);
  EXPECT_EQ(p.row(10), QStringList({fixture::timeText(10), "7.5"}));
  EXPECT_DOUBLE_EQ(p.values[0][10], 7.5);
  EXPECT_TRUE(std::isnan(p.values[1][10]));  // no field: no point
  EXPECT_EQ(p.values[0][11], 0);             // no number in the text
  EXPECT_EQ(p.values[1][11], 4);
  // The number at the start of the text counts and the rest is dropped: "1e3x" reads as 1e3.
  EXPECT_EQ(p.values[2][11], 1000);
  // The 1000 from "1e3x" is now the maximum and -2 the minimum, so the top is 1000 + 50.1 =
  // 1050.1. The missing values (NaN) do not disturb the range.
  EXPECT_DOUBLE_EQ(p.yUpper, 1000 + 0.05 * 1002);
  EXPECT_DOUBLE_EQ(p.yLower, -2 - 0.05 * (p.yUpper + 2));

  // Values -2..8 alone.
  DataFileWriter w2(path("range.csv"));
  w2.header(fixture::aiTitles(1));
  w2.rows(11, 1, 0, [](int64_t row, int) { return QString::number(row - 2); });
  indexFile(engine, path("range.csv"));
  EXPECT_DOUBLE_EQ(listener.lastPage().yUpper, 8.5);
  EXPECT_DOUBLE_EQ(listener.lastPage().yLower, -2.525);
}

TEST_F(EngineFixture, PointsPerPageEditClampsAndReloadsOnChange) {
  DataFileWriter w(path());
  w.header(fixture::aiTitles(1));
  w.rows(1000, 1);
  indexFile(engine, path());
  // Leaves page 0, so that the first case that reloads also shows the return to row 0.
  engine.nextPage();
  struct Case {
    const char* text;
    const char* shown;
    bool reloads;
    bool said;  // not taken as typed: the log says what was
  } const cases[] = {
      {"150", "150", false, false},  // the value in use reloads nothing
      {"5", "10", true, true},       {"20000", "10000", true, true}, {"", "10", true, true},
      {"abc", "10", false, true},    {"50000", "10000", true, true}, {"300", "300", true, false},
      {" 300", "300", false, false},
  };
  // The cases share one engine and build on each other, so their order matters. The empty text
  // reloads because 10000 was in use before it; "abc" also ends at 10, but that is by then the
  // value in use, so only the log speaks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const size_t before = listener.pages.size();
    listener.logs.clear();
    EXPECT_EQ(engine.applyPointsPerPage(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
    const QString said = QString::fromUtf8("页数据点数取值范围[10,10000]，已取") + QString::fromUtf8(c.shown);
    EXPECT_EQ(listener.logs.contains(said), c.said) << listener.logs.join('|').toStdString();
    EXPECT_EQ(engine.pointsPerPage(), QString::fromUtf8(c.shown).toUInt());
    // One page more for a real change, none otherwise; this also guards lastPage() below against
    // showing an older page.
    ASSERT_EQ(listener.pages.size(), before + (c.reloads ? 1 : 0));
    if (c.reloads) {
      const SegmentPage& p = listener.lastPage();
      EXPECT_TRUE(p.newSegment);
      EXPECT_EQ(p.firstRow, 0u);
      EXPECT_EQ(p.pointsPerPage, engine.pointsPerPage());
      EXPECT_EQ(p.rowCount(), std::min<size_t>(1000, engine.pointsPerPage()));
    }
  }
  EXPECT_EQ(engine.pageCount(), 4u);  // 1000 rows at 300
}

// Three segments of 300, 0 and 200 rows at 150 points: pages 2, 0 and 2.
class NavigationTest : public EngineFixture {
 protected:
  void SetUp() override {
    DataFileWriter w(path());
    w.header(fixture::aiTitles(1));
    w.rows(300, 1);
    w.header(fixture::aiTitles(2));
    w.header(fixture::aiTitles(3));
    // Rows are numbered from 1000, so the time stamps of this segment cannot be mistaken for those
    // of the first.
    w.rows(200, 3, 1000);
    indexFile(engine, path());
  }
  // A name not listed here presses nothing, so a new step in the table needs its line here too.
  void go(const std::string& step) {
    if (step == "first") engine.firstSegment();
    if (step == "prevSeg") engine.prevSegment();
    if (step == "nextSeg") engine.nextSegment();
    if (step == "last") engine.lastSegment();
    if (step == "prevPage") engine.prevPage();
    if (step == "nextPage") engine.nextPage();
  }
};

// Each case checks the exact log lines and the place reached. Leaving a segment by a page button
// lands on page 0 of the neighbour in both directions: "prevPage" from the empty segment goes to
// page 0 of the first segment, not to its last page. Refused moves leave the position as it was.
TEST_F(NavigationTest, ButtonsLogsAndLandingPlaces) {
  struct Case {
    std::vector<std::string> before;
    std::string press;
    QStringList logs;  // after "正在处理数据，请等待..."
    uint64_t segment, page;
  };
  const QString done = QString::fromUtf8("完成操作");
  const Case cases[] = {
      {{}, "first", {QString::fromUtf8("完成首段数据处理")}, 0, 0},
      {{}, "prevSeg", {QString::fromUtf8("已为首段，退出操作...")}, 0, 0},
      {{}, "prevPage", {QString::fromUtf8("已为第一页，退出操作")}, 0, 0},
      {{}, "nextPage", {done}, 0, 1},
      {{"nextPage"}, "nextPage", {QString::fromUtf8("当前页已是该段的最后一页，自动调到下一段数据"), done}, 1, 0},
      {{}, "nextSeg", {done}, 1, 0},
      {{"nextSeg"}, "nextSeg", {done}, 2, 0},  // from the empty segment on
      {{"nextSeg"}, "prevPage", {QString::fromUtf8("当前页已是该段的第一页，自动跳到上一段数据"), done}, 0, 0},
      {{}, "last", {done}, 2, 0},
      {{"last"}, "nextSeg", {QString::fromUtf8("当前段已为末段，退出操作")}, 2, 0},
      {{"last", "nextPage"}, "nextPage", {QString::fromUtf8("当前页已经是最后一页，退出操作")}, 2, 1},
      {{"last", "nextPage"}, "prevPage", {done}, 2, 0},
      {{"last"}, "prevSeg", {done}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press + " after " + std::to_string(c.before.size()) + " steps");
    // Every case starts from segment 0, page 0, whatever the one before left behind. The listener
    // is reset only after the preparing steps, so that their log lines do not count.
    engine.firstSegment();
    for (const auto& s : c.before) go(s);
    listener.reset();
    go(c.press);
    QStringList expected{kWorking};
    expected += c.logs;
    EXPECT_EQ(listener.logs, expected);
    EXPECT_EQ(engine.currentSegment(), c.segment);
    EXPECT_EQ(engine.currentPage(), c.page);
  }
}

TEST_F(NavigationTest, SegmentAndPageControlsFollowThePosition) {
  engine.firstSegment();
  EXPECT_TRUE(segmentButtons(listener.lastPage()) == (Buttons{false, false, true, true}));
  EXPECT_EQ(listener.lastPage().segmentLabel, "1/3");

  engine.nextSegment();  // the empty segment is shown empty, not left on the previous rows
  // Valid only until the next move: lastSegment() below records another page, so all checks on
  // `empty` come before it.
  const SegmentPage& empty = listener.lastPage();
  EXPECT_TRUE(segmentButtons(empty) == (Buttons{true, true, true, true}));
  EXPECT_EQ(empty.segmentLabel, "2/3");
  EXPECT_EQ(empty.columns, QStringList({"Time", "AI0(V)", "AI1(V)"}));
  EXPECT_TRUE(empty.rowCount() == 0);
  EXPECT_EQ(empty.pageLabel, "0/0");
  // These flags are for the window's controls. The engine itself still takes prevPage() here and
  // moves to the segment before, as the table above shows.
  EXPECT_FALSE(empty.prevPageEnabled);
  EXPECT_FALSE(empty.nextPageEnabled);

  engine.lastSegment();
  const SegmentPage& last = listener.lastPage();
  EXPECT_TRUE(segmentButtons(last) == (Buttons{true, true, false, false}));
  // The first row of the third segment, whose numbering starts at 1000; its 200 rows make the two
  // pages of the label.
  EXPECT_EQ(last.cell(0, 0), fixture::timeText(1000));
  EXPECT_EQ(last.pageLabel, "1/2");
}

// 150 rows fill the default page exactly, the edge case where a wrong rounding would add an empty
// second page and enable the next button.
TEST_F(EngineFixture, OneSegmentOfOnePageDisablesEveryButton) {
  DataFileWriter w(path());
  w.header(fixture::aiTitles(1));
  w.rows(150, 1);
  indexFile(engine, path());
  const SegmentPage& p = listener.lastPage();
  EXPECT_TRUE(segmentButtons(p) == (Buttons{false, false, false, false}));
  EXPECT_EQ(p.segmentLabel, "1/1");
  EXPECT_EQ(p.pageLabel, "1/1");
  EXPECT_FALSE(p.prevPageEnabled);
  EXPECT_FALSE(p.nextPageEnabled);
}

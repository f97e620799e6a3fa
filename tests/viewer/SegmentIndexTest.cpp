// Segment index: segments, rows, positions and header rules of recorded data files.
#include "tests/viewer/DataFileWriter.h"
#include "tests/viewer/EngineTestSupport.h"

#include "platform/CodePage.h"

#include <QDir>

using fixture::DataFileWriter;

namespace {

// Both texts are decoded once from their UTF-8 constants, so the expectations compare QString with
// QString, the type in which the parser and the listener hand messages over.
const QString kNotConforming = QString::fromUtf8(kTextNotConforming);
const QString kTooMany = QString::fromUtf8(kTextTooManyChannels);

// Gives n titles numbered from 0, so the last of 128 is "AI127(V)". The limit tests pass 128, 129
// and 130 to land on both sides of the channel limit.
QStringList numberedTitles(int n) {
  QStringList t;
  for (int i = 0; i < n; ++i) t << QStringLiteral("AI%1(V)").arg(i);
  return t;
}

}  // namespace

TEST(DataFileWriterTest, WritesTheRecordersFixedWidthLines) {
  // A field is its text padded with blanks to 19 bytes plus a comma, 20 in all, the time column
  // included: "Time" gets 15 blanks, "1.5" gets 16.
  EXPECT_EQ(fixture::headerLine({"AI0(V)", "AI1(mA)"}),
            QByteArray("Time               ,AI0(V)             ,AI1(mA)            ,\r\n"));
  EXPECT_EQ(fixture::rowLine(fixture::timeText(0), {"1.5"}),
            QByteArray("2016-11-25:09-40-12,1.5                ,\r\n"));
  // Widths count CP936 bytes: "℃" is two of them; a longer text keeps its length and gets only ",".
  EXPECT_EQ(fixture::padField(QString::fromUtf8("AI0(℃)")).size(), 20);
  EXPECT_EQ(fixture::padField(QString(25, u'9')), QByteArray(25, '9') + ",");
  // The time and three values make four fields of 20 bytes, and the line end adds 2, so 82.
  EXPECT_EQ(fixture::rowLine(fixture::timeText(0), {"1", "2", "3"}).size(), 20 * 4 + 2);
}

TEST_F(EngineFixture, IndexesSegmentsRowsAndPositionsExactly) {
  DataFileWriter w(path());
  w.rows(2, 2);                                   // lines 0-1: rows before any header
  // header() returns the byte offset at which the header starts; it is kept to be compared with
  // llHeaderPos below, while line numbers are counted by hand from 0.
  const int64_t h0 = w.header(fixture::aiTitles(2));  // line 2
  w.rows(5, 2);
  const int64_t h1 = w.header({"AI7(mA)"});        // line 8, directly followed by the next header
  const int64_t h2 = w.header({"AI0(V)", "AI12(mA)", "DI3(x)"});  // line 9
  w.rows(1000, 3);

  indexFile(engine, path());
  // 2 + 5 + 0 + 1000: rows ahead of the first header count in the total although no segment owns
  // them, so the total can exceed the sum of the segments' nRowCount.
  EXPECT_EQ(engine.totalRows(), 1007u);
  const auto segs = engine.segments();
  ASSERT_EQ(segs.size(), 3u);
  struct Expect {
    uint64_t line;
    int64_t pos;
    uint64_t rows;
    std::vector<uint32_t> numbers;
  };
  // Channel numbers keep the column order and drop the two-letter prefix, so AI0, AI12, DI3 give
  // 0, 12, 3, unsorted. A header followed at once by another header is still a segment, with 0
  // rows.
  const Expect expect[] = {{2, h0, 5, {0, 1}}, {8, h1, 0, {7}}, {9, h2, 1000, {0, 12, 3}}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(segs[i].nSegmentIndex, i);
    EXPECT_EQ(segs[i].nHeaderLine, expect[i].line);
    EXPECT_EQ(segs[i].llHeaderPos, expect[i].pos);
    EXPECT_EQ(segs[i].nRowCount, expect[i].rows);
    EXPECT_EQ(segs[i].pChannelNumbers, expect[i].numbers);
    EXPECT_EQ(segs[i].nChannelCount, expect[i].numbers.size());
  }
  EXPECT_EQ(segs[2].pChannelTitles, QStringList({"AI0(V)", "AI12(mA)", "DI3(x)"}));
  EXPECT_TRUE(listener.boxes.isEmpty());
  EXPECT_EQ(listener.totals.totalRowsText, QString::fromUtf8("总数据量:1007"));
  EXPECT_EQ(listener.totals.segmentCountText, QString::fromUtf8("总段数:3"));
  // Exactly one change to busy and one back: a repeated or missing report would fail here.
  EXPECT_EQ(listener.busyStates, (std::vector<bool>{true, false}));
  EXPECT_EQ(listener.logs.front(), QString::fromUtf8("正在分析数据文件..."));
  EXPECT_EQ(listener.logs.back(), QString::fromUtf8("完成操作.."));

  // The first page of segment 0 is shown after indexing.
  ASSERT_EQ(listener.pages.size(), 1u);
  const SegmentPage& p = listener.lastPage();
  EXPECT_TRUE(p.newSegment);
  EXPECT_EQ(p.columns, QStringList({"Time", "AI0(V)", "AI1(V)"}));
  ASSERT_EQ(p.rowCount(), 5u);
  EXPECT_EQ(p.row(0), QStringList({fixture::timeText(0), "0.000", "1.000"}));
  EXPECT_EQ(p.cell(4, 0), fixture::timeText(4));
  // The label counts from 1, while nSegmentIndex counts from 0.
  EXPECT_EQ(p.segmentLabel, "1/3");
}

// A header needs at least one title after the time column, and each title must be closed by a
// comma. The number is what stands between the two leading characters and the "(". With a bracket,
// text that is no number reads as 0, but empty text refuses the header; without a bracket, the
// rest must be a number and nothing else.
TEST(ParseSegmentHeaderTest, HeaderRules) {
  struct Case {
    const char* name;
    QByteArray line;
    bool accepted;
    std::vector<uint32_t> numbers;
    QStringList messages;
  };
  // An accepted case with empty numbers skips the number check; the 128-channel header gets its
  // own checks after the loop. The parser takes a line without its line end, hence chopped(2) on
  // the generated headers.
  const Case cases[] = {
      {"time column alone", "Time               ,", false, {}, {kNotConforming}},
      {"no comma", "Time", false, {}, {kNotConforming}},
      {"unit and number", "Time,AI12(mA),", true, {12}, {}},
      {"bracketed mode title", "Time,DI3(x),DO4(脉冲),", true, {3, 4}, {}},
      {"recorder title with two brackets", "Time,AI3(mA)(V),", true, {3}, {}},
      {"no number text before (", "Time,AI(V),", false, {}, {kNotConforming}},
      {"title without (", "Time,AI0(V),电流A,", false, {}, {kNotConforming}},
      {"text that is not a number", "Time,AIx(V),", true, {0}, {}},
      {"field after the last comma is not a title", "Time,AI0(V),AI1(V)", true, {0}, {}},
      {"titles without a unit", "Time,CH0,CH127,DI3,", true, {0, 127, 3}, {}},
      {"no number after the two characters", "Time,AI,", false, {}, {kNotConforming}},
      {"no bracket and more than a number", "Time,AI0(V),HisMax0,", false, {}, {kNotConforming}},
      {"no bracket, letters after the number", "Time,CH5a,", false, {}, {kNotConforming}},
      {"98 channels", fixture::headerLine(numberedTitles(98)).chopped(2), true, {}, {}},
      {"128 channels", fixture::headerLine(numberedTitles(128)).chopped(2), true, {}, {}},
      {"129 channels: one box", fixture::headerLine(numberedTitles(129)).chopped(2), false, {}, {kTooMany}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record and message list for each case, so nothing left by an earlier header can
    // satisfy or spoil a later check.
    _FILE_SEGMENT_INFO rec;
    std::vector<QString> messages;
    // The literals here are UTF-8 but the parser is told CP936, so lines with Chinese text are
    // converted first. Plain ASCII has the same bytes in both encodings and passes as it is.
    const QByteArray cp936 = c.line.contains("脉冲") || c.line.contains("电流")
                                 ? kiv::codepage::toCp936(QString::fromUtf8(c.line))
                                 : c.line;
    EXPECT_EQ(ParseSegmentHeader(std::string_view(cp936.constData(), cp936.size()), FileEncoding::Cp936, rec, messages),
              c.accepted);
    EXPECT_EQ(QStringList(messages.begin(), messages.end()), c.messages);
    // A refused header must leave no channels behind, even when titles before the bad one were
    // good, as AI0(V) is in "Time,AI0(V),HisMax0,".
    if (!c.accepted) {
      EXPECT_EQ(rec.nChannelCount, 0u);
    } else if (!c.numbers.empty()) {
      EXPECT_EQ(rec.pChannelNumbers, c.numbers);
    }
  }
  _FILE_SEGMENT_INFO rec;
  std::vector<QString> messages;
  const QByteArray wide = fixture::headerLine(numberedTitles(128)).chopped(2);
  // This has to stop the test on failure: the checks below index element 127, which exists only if
  // the header was accepted.
  ASSERT_TRUE(ParseSegmentHeader(std::string_view(wide.constData(), wide.size()), FileEncoding::Cp936, rec, messages));
  EXPECT_EQ(rec.nChannelCount, 128u);
  EXPECT_EQ(rec.pChannelNumbers[127], 127u);
  EXPECT_EQ(rec.pChannelTitles[127], "AI127(V)");  // trimmed of the padding blanks
}

// Each refused header ends the segment before it, so the 7 + 3 + 2 + 5 rows that follow such
// headers must not be added to the first segment's 4.
TEST_F(EngineFixture, RejectedHeadersReportOnceAndTheirRowsJoinNoSegment) {
  DataFileWriter w(path());
  w.header(fixture::aiTitles(2));
  w.rows(4, 2);
  w.header({QString::fromUtf8("电流A"), QString::fromUtf8("电流B")});  // an energy meter's header
  w.rows(7, 2);
  w.header(numberedTitles(129));
  w.rows(3, 2);
  // A second header over the limit, 130 after 129, shows that the box comes once for the kind of
  // refusal and not once for each header.
  w.header(numberedTitles(130));
  w.rows(2, 2);
  w.raw("Time," + QByteArray(100000, 'x') + ",\r\n");  // no recorder writes a header this long
  w.rows(5, 2);

  indexFile(engine, path());
  const auto segs = engine.segments();
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].nRowCount, 4u);  // not the rows after the rejected headers
  // Differs from rows before any header, which do count in the total.
  EXPECT_EQ(engine.totalRows(), 4u) << "the rows of a refused header are counted nowhere";
  // The channel limit's box says what is not opened.
  EXPECT_EQ(listener.boxes, QStringList({kNotConforming, kTooMany + "\n" + QString::fromUtf8(kTextChannelLimit)}));
}

TEST_F(EngineFixture, LowerCaseTStartsASegmentForIndexAndPages) {
  DataFileWriter w(path());
  w.header(fixture::aiTitles(1));
  w.rows(3, 1);
  // Only the first byte changes, "Time" to "time"; the padding and the other fields stay as the
  // writer makes them.
  w.raw(fixture::headerLine(fixture::aiTitles(2)).replace(0, 1, "t"));
  // Numbering from 100 gives these rows times that the first segment does not have, so the page
  // check below can tell the two segments apart.
  w.rows(2, 2, 100);
  indexFile(engine, path());
  const auto segs = engine.segments();
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0].nRowCount, 3u);
  EXPECT_EQ(segs[1].nRowCount, 2u);
  engine.nextSegment();
  ASSERT_EQ(listener.lastPage().rowCount(), 2u);
  EXPECT_EQ(listener.lastPage().cell(0, 0), fixture::timeText(100));
}

TEST_F(EngineFixture, OpenFailuresLeaveAnEmptyIndex) {
  DataFileWriter(path()).rows(3, 1);  // a file with rows but no header
  indexFile(engine, path());
  // Rows without a header are counted, yet with no segment there is no page to show.
  EXPECT_EQ(engine.totalRows(), 3u);
  EXPECT_EQ(engine.segmentCount(), 0u);
  EXPECT_TRUE(listener.pages.empty());

  // A path that does not exist and one that is a directory must fail alike. The engine still holds
  // the 3 rows of the file before, so the zero totals below also show that the old index is
  // dropped.
  for (const QString& bad : {path("missing.csv"), dir.path()}) {
    SCOPED_TRACE(bad.toStdString());
    listener.reset();
    indexFile(engine, bad);
    // The box and the log name the file; the run does not end with "完成操作..".
    const QString failed = QString::fromUtf8("数据文件打开失败，退出操作");
    const QString shown = QDir::toNativeSeparators(bad);
    // The box puts the path on a line of its own, the log joins it with a full-width colon; both
    // use the platform's separators.
    EXPECT_EQ(listener.boxes, QStringList({failed + QLatin1Char('\n') + shown}));
    EXPECT_EQ(listener.logs, QStringList({QString::fromUtf8("正在分析数据文件..."), failed + QString::fromUtf8("：") + shown}));
    EXPECT_EQ(listener.cleared, 1);
    EXPECT_EQ(listener.totals.totalRowsText, QString::fromUtf8("总数据量:0"));
    EXPECT_EQ(listener.totals.segmentCountText, QString::fromUtf8("总段数:0"));
    EXPECT_TRUE(listener.pages.empty());
  }

  listener.reset();
  // Creating the writer without writing leaves a file of zero bytes. It opens, so unlike the
  // failures above it brings the listener no box.
  DataFileWriter empty(path("empty.csv"));
  indexFile(engine, path("empty.csv"));
  EXPECT_TRUE(listener.boxes.isEmpty());
  EXPECT_EQ(engine.segmentCount(), 0u);
  EXPECT_EQ(engine.totalRows(), 0u);
  EXPECT_TRUE(listener.pages.empty());
}

// A file that fails its format check (a refused header or line) ends with that failure and the
// file's path, never with "完成操作..", also when some of it could be shown.
TEST_F(EngineFixture, FormatCheckFailuresEndTheRunAsFailures) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool shown;  // a page of it is shown all the same
  };
  // In the first two files the only header is refused, so there is no segment to show. In the
  // third a good header and row come before the bad line, so their page appears although the run
  // ends as failed.
  const Case cases[] = {
      {"energy.csv", fixture::headerLine({QString::fromUtf8("电流A")}) + fixture::rowLine(fixture::timeText(0), {"1"}),
       false},
      {"time-only.csv", QByteArray("Time,\r\n"), false},
      {"bad-line.csv", fixture::headerLine({"AI0(V)"}) + fixture::rowLine(fixture::timeText(0), {"1"}) + "garbage,\r\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = path(QString::fromLatin1(c.name));
    DataFileWriter(file).raw(c.bytes);
    // The engine and listener are shared by the cases; without the reset, pages and logs of the
    // case before would be counted again.
    listener.reset();
    indexFile(engine, file);
    ASSERT_FALSE(listener.logs.isEmpty());
    EXPECT_EQ(listener.logs.back(), QString::fromUtf8("数据文件格式检查未通过：") + QDir::toNativeSeparators(file));
    EXPECT_FALSE(listener.logs.contains(QString::fromUtf8("完成操作..")));
    EXPECT_EQ(listener.pages.size(), c.shown ? 1u : 0u);
  }
}

TEST_F(EngineFixture, WideFilesAndEncodings) {
  // 60 channels: 1,222-byte lines, wider than any fixed line buffer would hold.
  DataFileWriter w(path());
  w.header(fixture::aiTitles(60, QString::fromUtf8("℃")));
  // Row 150 is the first row of the second page at 150 rows a page, so one nextPage() brings the
  // text cell to row 0 of the page.
  w.rows(400, 60, 0, [](int64_t row, int ch) {
    return row == 150 && ch == 58 ? QString::fromUtf8("断线") : fixture::defaultValue(row, ch);
  });
  indexFile(engine, path());
  auto segs = engine.segments();
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].nRowCount, 400u);
  EXPECT_EQ(segs[0].pChannelTitles[59], QString::fromUtf8("AI59(℃)"));
  EXPECT_TRUE(listener.boxes.isEmpty());
  engine.nextPage();
  // Column 0 is the time, so channel 59 is column 60. It stands right after the text cell and
  // shows that two-byte characters do not shift the fields behind them.
  EXPECT_EQ(listener.lastPage().cell(0, 60), fixture::defaultValue(150, 59));
  EXPECT_EQ(listener.lastPage().cell(0, 59), QString::fromUtf8("断线"));  // CP936 text in a cell
  // values is indexed by channel, then by row of the page; text that is no number is held as 0
  // there while the cell keeps the text.
  EXPECT_EQ(listener.lastPage().values[58][0], 0);

  // A file that starts with a UTF-8 byte-order mark is read as UTF-8.
  listener.reset();
  {
    QFile f(path("utf8.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF");
    f.write(QString::fromUtf8("Time               ,AI0(℃)             ,\r\n").toUtf8());
    // rowLine() encodes in CP936, so the cell's bytes are exchanged for UTF-8. Two characters grow
    // from 4 bytes to 6 and the field from 20 to 22, so fields have to be found by their commas,
    // not by a fixed width.
    f.write(fixture::rowLine(fixture::timeText(0), {QString::fromUtf8("断线")}).replace(
        kiv::codepage::toCp936(QString::fromUtf8("断线")), QString::fromUtf8("断线").toUtf8()));
  }
  indexFile(engine, path("utf8.csv"));
  // segs is a copy of the earlier file's list and has to be fetched again after each run.
  segs = engine.segments();
  ASSERT_EQ(segs.size(), 1u);
  // Positions are file offsets, so the three bytes of the mark count, though they are no part of
  // the header text.
  EXPECT_EQ(segs[0].llHeaderPos, 3);
  EXPECT_EQ(segs[0].pChannelTitles[0], QString::fromUtf8("AI0(℃)"));
  EXPECT_TRUE(listener.boxes.isEmpty());
  ASSERT_EQ(listener.pages.size(), 1u);
  EXPECT_EQ(listener.lastPage().cell(0, 1), QString::fromUtf8("断线"));
}

// The DI level-width list (two calls per write, low first) and the INI import and export every
// batch list shares; a list closed while its worker runs.
#include "dialogs/digital/CDI_Latch.h"
#include "dialogs/digital/CDlgDI_DILatchList.h"
#include "dialogs/digital/CDlgDO_DOModeList.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/Profile.h"
#include "tests/dialogs/digital/BatchListFixture.h"

#include <QFile>

namespace batchtest {
namespace {

using namespace kiv::batch;

// Fills the channels in order and marks them as read; the rest of the four stay value-initialised
// with dwKnown 0, thus never read. Widths({{5, 10}, {7, 8}}) gives two known channels and two
// unread ones, Widths({}) four unread ones. It takes at most four pairs.
std::array<SDIChannelData, 4> Widths(std::initializer_list<std::pair<int, int>> lowHigh) {
  std::array<SDIChannelData, 4> r{};
  int ch = 0;
  for (auto [low, high] : lowHigh) {
    r[size_t(ch)].dwKnown = ~0u;
    r[size_t(ch)].nLowWidth = low;
    r[size_t(ch++)].nHighWidth = high;
  }
  return r;
}

// Start registers of the write frames sent since the last call.
std::vector<int> WriteStarts(const std::vector<QByteArray>& frames) {
  std::vector<int> starts;
  // Byte 1 is the function code, 6 or 16 for a write, and bytes 2 and 3 are the start register,
  // high byte first. The casts to uint8_t keep a byte above 127 from being sign-extended, which
  // would spoil the sum.
  for (const QByteArray& f : frames)
    if (f.size() > 4 && (f[1] == 6 || f[1] == 16)) starts.push_back((uint8_t(f[2]) << 8) | uint8_t(f[3]));
  return starts;
}

TEST_F(BatchLists, WidthsAreWrittenLowFirstThenHigh) {
  auto di = Widths({{5, 10}, {7, 8}});
  auto* list = Make<CDlgDI_DILatchList>(di.data(), 2);
  EXPECT_EQ(kiv::itemText(list->Row(1), CDI_Latch::IDC_LOW), "7");
  EXPECT_EQ(kiv::itemText(list->Row(1), CDI_Latch::IDC_HIGH), "8");
  // Apply-all takes the record of channel 0 and not its edit: the module gets 5 on both channels,
  // and the row goes back from 99 to 5.
  ASSERT_TRUE(kiv::test::type(list->Row(0), CDI_Latch::IDC_LOW, "99"));  // typed, not set
  SentFrames();
  ASSERT_TRUE(RunWorker(list, IDC_APPLY_ALL));
  const std::vector<int> starts = WriteStarts(SentFrames());
  // Two channels and two widths need just two writes, one block for each width.
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_LT(starts[0], starts[1]) << "the low-width block lies below the high-width block";
  EXPECT_EQ(starts[0], qmrmap::blockAddr(qmrmap::bDiWidthLow, 0));
  for (int ch = 0; ch < 2; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Value(k3387, qmrmap::bDiWidthLow, ch), 5u);
    EXPECT_EQ(Value(k3387, qmrmap::bDiWidthHigh, ch), 10u);
    EXPECT_EQ(di[size_t(ch)].nLowWidth, 5);
    EXPECT_EQ(di[size_t(ch)].nHighWidth, 10);
  }
  EXPECT_EQ(kiv::itemText(list->Row(0), CDI_Latch::IDC_LOW), "5");
}

TEST_F(BatchLists, AFailingHighWriteKeepsTheNewLowAndShowsTheOldHigh) {
  auto di = Widths({{1, 2}, {3, 4}});
  auto* list = Make<CDlgDI_DILatchList>(di.data(), 2);
  // From here on writes to the high-width block fail while the low-width block still works, so the
  // two calls of one click end differently.
  WithModule(k3387, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<FailWritesAt>(qmrmap::blockAddr(qmrmap::bDiWidthHigh, 0), qmrmap::kBlockStride));
  });
  ASSERT_TRUE(kiv::test::type(list->Row(1), CDI_Latch::IDC_LOW, "30"));
  ASSERT_TRUE(kiv::test::type(list->Row(1), CDI_Latch::IDC_HIGH, "40"));
  ASSERT_TRUE(kiv::test::click(list->Row(1), IDC_SET_CHANNEL));
  // The first call succeeded and is kept in the record and in the row. The second failed, so the
  // record keeps 4 and the edit drops the typed 40 for it; nothing is rolled back.
  EXPECT_EQ(di[1].nLowWidth, 30);
  EXPECT_EQ(di[1].nHighWidth, 4);
  EXPECT_EQ(Value(k3387, qmrmap::bDiWidthLow, 1), 30u);
  EXPECT_EQ(kiv::itemText(list->Row(1), CDI_Latch::IDC_LOW), "30");
  EXPECT_EQ(kiv::itemText(list->Row(1), CDI_Latch::IDC_HIGH), "4");
  EXPECT_EQ(LogTexts(), QStringList{"设置高电平宽度失败!"});

  ClearLog();  // the block write: each call stands alone as well
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  EXPECT_EQ(LogTexts(), QStringList{"设置高电平宽度失败!"});
  EXPECT_EQ(di[0].nHighWidth, 2);
}

// A text that is not a number, or a width past the registers, is refused with the range box:
// nothing is sent, the module keeps its width (never 0).
TEST_F(BatchLists, TypedWidthsAreReadAsUnsignedDecimals) {
  struct Case {
    const char* text;
    uint32_t value;  // the module's width afterwards
    bool refused;
  };
  // The cases build on one another, since a refused text leaves the width of the case before: 12
  // stays through the refusals, then 4000000000 stays when 2 to the power of 32 is refused.
  // Reordering them changes the expected values.
  const Case cases[] = {{" 12ms", 12, false}, {"abc", 12, true},         {"", 12, true},
                        {"-1", 12, true},     {"4000000000", 4000000000u, false}, {"4294967296", 4000000000u, true}};
  // The channel counts as read with both widths 0, so the low edit holds a valid number and the
  // high edit alone decides whether a click is refused.
  auto di = Widths({{0, 0}});
  auto* list = Make<CDlgDI_DILatchList>(di.data(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(kiv::test::type(list->Row(0), CDI_Latch::IDC_HIGH, c.text));
    m_boxes.clear();
    SentFrames();
    ASSERT_TRUE(kiv::test::click(list->Row(0), IDC_SET_CHANNEL));
    EXPECT_EQ(Value(k3387, qmrmap::bDiWidthHigh, 0), c.value);
    EXPECT_EQ(m_boxes.messages(), c.refused ? QStringList{"请输入0~4294967295范围内的整数"} : QStringList{});
    if (c.refused) {
      EXPECT_TRUE(SentFrames().empty());
    }
  }
}

TEST_F(BatchLists, GetAllShowsTheModulesWidths) {
  auto di = Widths({});
  auto* list = Make<CDlgDI_DILatchList>(di.data(), 4);
  for (int ch = 0; ch < 4; ++ch) {
    SetValue(k3387, qmrmap::bDiWidthLow, ch, 100 + ch);
    SetValue(k3387, qmrmap::bDiWidthHigh, ch, 200 + ch);
  }
  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
  for (int ch = 0; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(di[size_t(ch)].nLowWidth, 100 + ch);
    EXPECT_EQ(kiv::itemText(list->Row(ch), CDI_Latch::IDC_HIGH), QString::number(200 + ch));
  }
}

// Widths the page never read show nothing; a row, set-all or apply-all writes none of them and
// names the channels, the export writes no file; what is typed is written, and a read fills them.
TEST_F(BatchLists, WidthsNeverReadShowNothingAndAreNotWritten) {
  auto di = Widths({});
  auto* list = Make<CDlgDI_DILatchList>(di.data(), 2);
  for (int ch = 0; ch < 2; ++ch)
    for (int id : {CDI_Latch::IDC_LOW, CDI_Latch::IDC_HIGH}) EXPECT_EQ(kiv::itemText(list->Row(ch), id), "") << ch;
  struct Press {
    QWidget* target;
    int button;
    const char* said;
  };
  // The message names the channels that lack a value: the clicked row alone, both rows for
  // set-all, and for apply-all just DI0, whose record is the source for the others.
  const Press presses[] = {{list->Row(1), IDC_SET_CHANNEL, "DI1未读取也未输入,未设置"},
                           {list, IDC_SET_ALL, "DI0、DI1未读取也未输入,未设置"},
                           {list, IDC_APPLY_ALL, "DI0未读取,未应用到所有通道"}};
  for (const Press& p : presses) {
    SCOPED_TRACE(p.said);
    SentFrames();
    m_boxes.clear();
    ClearLog();
    ASSERT_TRUE(kiv::test::click(p.target, p.button));
    // Pending events are handled first, so that a request or message set off by a queued event
    // would still be caught by the checks.
    kiv::test::processEvents();
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(p.said)});
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(p.said)});
    EXPECT_FALSE(list->IsBusy());
  }
  kiv::test::TempDir dir;
  const QString out = dir.file("widths.ini");
  m_boxes.clear();
  m_boxes.answerPath(out);
  ASSERT_TRUE(kiv::test::click(list, IDC_EXPORT));
  EXPECT_EQ(m_boxes.messages(), QStringList{"导出配置文件失败"});
  // An export with unread widths must not even leave an empty file behind.
  EXPECT_FALSE(QFile::exists(out));

  // The low width typed: written; the high one, still never read, is not.
  SetValue(k3387, qmrmap::bDiWidthHigh, 1, 99);
  ASSERT_TRUE(kiv::test::type(list->Row(1), CDI_Latch::IDC_LOW, "5"));
  ClearLog();
  ASSERT_TRUE(kiv::test::click(list->Row(1), IDC_SET_CHANNEL));
  EXPECT_EQ(Value(k3387, qmrmap::bDiWidthLow, 1), 5u);
  EXPECT_EQ(Value(k3387, qmrmap::bDiWidthHigh, 1), 99u);
  // The two widths are judged apart: the low one is written, and the same click still reports the
  // channel for its missing high width.
  EXPECT_EQ(LogTexts(), QStringList{"DI1未读取也未输入,未设置"});

  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
  EXPECT_EQ(kiv::itemText(list->Row(1), CDI_Latch::IDC_HIGH), "99");
  // This 0 was read from the module and is shown as a number, unlike the empty edit of a width
  // never read.
  EXPECT_EQ(kiv::itemText(list->Row(0), CDI_Latch::IDC_LOW), "0");
}

// Widths past 31 bits show as the module holds them (not "-1") and set-all takes them unchanged.
TEST_F(BatchLists, WidthsPastThirtyOneBitsShowUnsignedAndGoBackUnchanged) {
  auto di = Widths({});
  auto* list = Make<CDlgDI_DILatchList>(di.data(), 2);
  SetValue(k3387, qmrmap::bDiWidthLow, 0, 4294967295u);
  SetValue(k3387, qmrmap::bDiWidthHigh, 1, 3000000000u);
  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
  EXPECT_EQ(kiv::itemText(list->Row(0), CDI_Latch::IDC_LOW), "4294967295");
  EXPECT_EQ(kiv::itemText(list->Row(1), CDI_Latch::IDC_HIGH), "3000000000");
  // Both registers are cleared so that the values found after set-all must have come from the
  // rows. As signed 32-bit numbers they would be -1 and -1294967296.
  SetValue(k3387, qmrmap::bDiWidthLow, 0, 0);
  SetValue(k3387, qmrmap::bDiWidthHigh, 1, 0);
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
  EXPECT_EQ(Value(k3387, qmrmap::bDiWidthLow, 0), 4294967295u);
  EXPECT_EQ(Value(k3387, qmrmap::bDiWidthHigh, 1), 3000000000u);
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(BatchLists, ImportFillsTheRowsOnlyAndExportWritesTheRecords) {
  kiv::test::TempDir dir;
  const QString in = dir.file("in.ini"), out = dir.file("out.ini");
  kiv::Profile source(in);
  // The file has one section for each channel, named by its number, with the keys LowWid and
  // HighWid.
  ASSERT_TRUE(source.writeInt("0", "LowWid", 11));
  ASSERT_TRUE(source.writeInt("0", "HighWid", 12));
  ASSERT_TRUE(source.writeInt("1", "Other", 1));  // a section without the keys: the row keeps its values
  auto di = Widths({{1, 2}, {3, 4}});
  auto* list = Make<CDlgDI_DILatchList>(di.data(), 2, "QMR-3877D", k3877);
  SentFrames();
  m_boxes.answerPath(in);
  ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
  EXPECT_EQ(kiv::itemText(list->Row(0), CDI_Latch::IDC_LOW), "11");
  EXPECT_EQ(kiv::itemText(list->Row(1), CDI_Latch::IDC_HIGH), "4") << "no key, no value: not 0";
  // Import changes the edits and leaves the record at 1. The difference between the two is used
  // twice below: export writes the record's 1, set-all sends the edit's 11.
  EXPECT_EQ(di[0].nLowWidth, 1);
  EXPECT_TRUE(SentFrames().empty()) << "the module is not touched";
  // The first request is the import's file dialog; its suggested name is built from the module
  // name given to the list.
  const kiv::DialogRequest open = m_boxes.requests().value(0);
  EXPECT_EQ(open.file.fileName, "QMR-3877D_DICommonSetLatch.ini");
  EXPECT_EQ(open.file.filter, "config(*.ini)|*.ini");
  EXPECT_EQ(open.file.defaultExt, "ini");

  QFile stale(out);  // export replaces the whole file
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write("[9]\r\nLowWid=9\r\n");
  stale.close();
  m_boxes.answerPath(out);
  ASSERT_TRUE(kiv::test::click(list, IDC_EXPORT));
  const kiv::Profile written(out);
  // Section 9 of the old file is gone, so the export does not merge into what was there.
  EXPECT_EQ(written.sections(), (QStringList{"0", "1"}));
  // The default of -1 tells a missing key from a stored value. The result is 1 from the record and
  // not the imported 11, which has not been set yet.
  EXPECT_EQ(written.getInt("0", "LowWid", -1), 1);
  EXPECT_EQ(written.getInt("1", "HighWid", -1), 4);
  EXPECT_EQ(m_boxes.messages(), (QStringList{"导入配置文件完成", "导出配置文件完成"}));

  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));  // the imported rows are written by set-all
  EXPECT_EQ(Value(k3877, qmrmap::bDiWidthLow, 0), 11u);
  EXPECT_EQ(di[1].nHighWidth, 4);
}

TEST_F(BatchLists, ExportReportsAFailedWrite) {
  kiv::test::TempDir dir;
  std::array<SDigitalChannelParam, 2> records{};
  auto* list = Make<CDlgDO_DOModeList>(records.data(), 2);
  m_boxes.answerPath(dir.file("missing-folder/out.ini"));
  ASSERT_TRUE(kiv::test::click(list, IDC_EXPORT));
  EXPECT_EQ(m_boxes.messages(), QStringList{"导出配置文件失败"});
  m_boxes.answerPath("");  // a cancelled dialog does nothing
  ASSERT_TRUE(kiv::test::click(list, IDC_EXPORT));
  // The count is still one, from the failed export before: cancelling adds neither a success nor a
  // failure message.
  EXPECT_EQ(m_boxes.messages().size(), 1);
}

TEST_F(BatchLists, ClosingAListWaitsForItsRunningWorker) {
  auto di = Widths({{1, 2}});
  auto* list = Make<CDlgDI_DILatchList>(di.data(), 1);
  // A silent module gives no answer at all, unlike one that refuses, so the worker is still
  // waiting when the list is closed.
  SetSilent(k3387, true);
  ASSERT_TRUE(kiv::test::click(list, IDC_GET_ALL));
  EXPECT_TRUE(list->IsBusy());
  m_lists.clear();  // the list ends while its worker waits for the module
  // Both texts are already in the log when clear returns, so closing waited for the worker to
  // finish. The second read was also tried after the first one failed.
  EXPECT_EQ(LogTexts(), (QStringList{"获取低电平宽度失败！", "获取高电平宽度失败！"}));
  EXPECT_EQ(di[0].nLowWidth, 1);
}

}  // namespace
}  // namespace batchtest

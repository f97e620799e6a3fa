// The four-input, four-relay, four-DI page on its simulated module: the relay and input tables,
// their polls, the power-on and safe masks, and the analog side's texts and CSV columns.
#include "pages/later_series/CQMR339D.h"
#include "tests/pages/later_series/LaterSeriesFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/RecorderFile.h"

#include "dialogs/analog/CAIPanel.h"
#include "pages/base/StoredValue.h"
#include "platform/StatePicture.h"

#include <QLabel>
#include <QTemporaryDir>

using namespace later;
using qmrmap::bAiEnable;
using qmrmap::bAiRange;
using qmrmap::bDiState;
using qmrmap::bDoPowerOn;
using qmrmap::bDoSafe;
using qmrmap::bDoState;
using qmrmap::sSafeTime;

namespace {

// Runs the page against a simulated module at address 41, with four channels each of relays,
// digital inputs and analog inputs. SetMask fills a block of the module before Open, so the
// start-up reads have known values to show, or after it, so that a poll or a click has to bring
// the change across. Results are read from the page's texts, the module's stored values, the log
// and the message boxes. Faults such as silence or refused writes are switched on in the module,
// so the page meets them through its normal calls.
constexpr uint32_t kCode = 0x339D;
constexpr int kAddress = 41;
// The ids ending in 0 are those of channel 0; the other channels follow on, so relay 2's switch is
// 2196 + 2 = 2198.
constexpr int kRelaySwitch0 = 2196, kRelayState0 = 2075, kPollDO = 2210, kPollDI = 2108;
constexpr int kPowerOn = 1349, kSetPowerOn = 2207, kSafe = 1350, kSetSafe = 2208;
constexpr int kDIState0 = 2104, kStart = 2094, kStop = 2093, kInterval = 2095;
constexpr int kSafeTime = 2111, kSetSafeTime = 2110;

class FourRelayAI : public LaterSeries {
 protected:
  void SetUp() override {
    kiv::test::BusModule& module = m_modules.emplace_back();
    module.address = kAddress;
    module.code = kCode;
    LaterSeries::SetUp();
  }
  // Waits for the reads to end and for the analog panel to exist. Both also happen when the module
  // does not answer, so a page returned here may show no values.
  CQMR339D* Open() {
    auto* page = MakePage<CQMR339D>(kCode, kAddress);
    EXPECT_TRUE(page && kiv::test::waitUntil([&] { return !kiv::IsReading(page) && page->AIPanel(); }));
    return page;
  }
  // Bit ch is channel ch, so 0xA (1010) turns on 1 and 3. The other channels are written as 0,
  // which clears an earlier mask.
  void SetMask(int block, unsigned mask) {
    for (int ch = 0; ch < 4; ++ch) SetValue(kAddress, block, ch, (mask >> ch) & 1);
  }
  QTemporaryDir m_dir;
};

TEST_F(FourRelayAI, StartUpShowsTheRelaysInputsAndMasksAndTheMasksAreWritten) {
  // The four masks all differ, so a table or edit filled from the wrong block shows up as a wrong
  // text.
  SetMask(bDoState, 0x5);
  SetMask(bDiState, 0x2);
  SetMask(bDoPowerOn, 0xA);  // relays 1 and 3
  SetMask(bDoSafe, 0x1);
  SentRequests();
  CQMR339D* page = Open();
  ASSERT_NE(page, nullptr);
  // The relays (register 16) and the inputs (register 0) are read first, before the safe time.
  std::vector<kiv::test::SentRequest> sent = SentRequests();
  // Requests to registers 9000 to 9099 are left out, so the order below is that of the remaining
  // ones.
  std::erase_if(sent, [](const kiv::test::SentRequest& r) { return r.reg >= 9000 && r.reg < 9100; });
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ((std::vector<int>{sent[0].reg, sent[1].reg}), (std::vector<int>{16, 0}));
  EXPECT_EQ(kiv::itemText(page, kPowerOn), QStringLiteral("000A"));
  EXPECT_EQ(kiv::itemText(page, kSafe), QStringLiteral("0001"));
  for (int ch = 0; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::itemText(page, kRelayState0 + ch), QString::number((0x5 >> ch) & 1));
    EXPECT_EQ(kiv::itemText(page, kDIState0 + ch), ch == 1 ? QStringLiteral("开") : QStringLiteral("关"));
  }
  EXPECT_EQ(kiv::itemText(page, 2089), QStringLiteral("QMR339D(4路模拟量输入,4路数字量输入,4路继电器输出)"));
  // The relay table's headings are those of the input table: no heading over the switches.
  QStringList headings;
  // Matching by text finds either heading anywhere on the page, so a 控制 over the switches would
  // lengthen the list and fail.
  for (const QLabel* l : page->findChildren<QLabel*>())
    if (l->text() == QStringLiteral("控制") || l->text() == QStringLiteral("状态")) headings << l->text();
  EXPECT_EQ(headings, (QStringList{"状态", "状态"}));

  struct Case {
    int edit, button;
    const char* typed;
    int block;
    unsigned written;  // -1u: refused, nothing written
    const char* logged;
  };
  // The text is read as hexadecimal in either case: "1F" is 1 1111, of which the four relays keep
  // 1111 = 0xF, and "000a" is 0xA. "xyz" is no number, so it brings a box and no write; ~0u marks
  // it because no mask of four bits can equal it.
  const Case cases[] = {
      {kPowerOn, kSetPowerOn, "1F", bDoPowerOn, 0xF, "设置上电值成功!"},  // bit 4 dropped
      {kSafe, kSetSafe, "000a", bDoSafe, 0xA, "设置安全值成功!"},
      {kPowerOn, kSetPowerOn, "xyz", bDoPowerOn, ~0u, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Cleared for each case, so a mask left by the case before cannot pass for a new write, and a
    // refused text must leave 0.
    SetMask(c.block, 0);
    m_boxes.clear();
    ClearLog();
    kiv::setItemText(page, c.edit, QString::fromUtf8(c.typed));
    ASSERT_TRUE(kiv::test::click(page, c.button));
    unsigned mask = 0;
    for (int ch = 0; ch < 4; ++ch) mask |= Value(kAddress, c.block, ch) << ch;
    EXPECT_EQ(mask, c.written == ~0u ? 0u : c.written);
    EXPECT_EQ(m_boxes.count(), c.written == ~0u ? 1 : 0);
    if (c.logged) {
      EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.logged)});
    }
  }
}

// A refused mask write puts its edit back on the mask the module holds, with the row.
TEST_F(FourRelayAI, ARefusedMaskWritePutsItsEditBackOnTheModulesMask) {
  SetMask(bDoPowerOn, 0xA);
  SetMask(bDoSafe, 0x1);
  CQMR339D* page = Open();
  ASSERT_NE(page, nullptr);
  const struct {
    int edit, button, block;
    const char *shown, *logged;
  } cases[] = {{kPowerOn, kSetPowerOn, bDoPowerOn, "000A", "设置上电值失败!"},
               {kSafe, kSetSafe, bDoSafe, "0001", "设置安全值失败!"}};
  // Refusing starts only after Open, so the page has already read both masks and has something to
  // go back to.
  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) {
    m.faults.refuseWrites = true;
    return 0;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    ClearLog();
    kiv::setItemText(page, c.edit, QStringLiteral("0005"));
    ASSERT_TRUE(kiv::test::click(page, c.button));
    EXPECT_EQ(kiv::itemText(page, c.edit), QString::fromUtf8(c.shown));
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.logged)});
  }
}

// A start the module does not answer: each failed read of the relays, inputs and masks is a log
// row, and none of them shows a state or a mask; the next Start, once it answers, reads the masks.
TEST_F(FourRelayAI, AStartNotAnsweredIsLoggedAndShowsNoState) {
  SetSilent(kAddress, true);
  CQMR339D* page = Open();
  ASSERT_NE(page, nullptr);
  // This row is the one waited for, and the other three are checked straight after it without a
  // wait, so the test relies on the safe value being read last.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("获取DO安全值失败")) == 1; }))
      << LogTexts().join('|').toStdString();
  // The rows are matched exactly, including their endings: one has a full-width exclamation mark,
  // another an ASCII one, the third none.
  for (const char* row : {"获取数字量输出状态失败!", "获取数字量输入失败！", "获取DO上电值失败"})
    EXPECT_EQ(LogCount(QString::fromUtf8(row)), 1) << row;
  EXPECT_EQ(kiv::itemText(page, kPowerOn), QString());
  EXPECT_EQ(kiv::itemText(page, kSafe), QString());
  EXPECT_EQ(kiv::itemText(page, kDIState0), QString());
  for (int ch = 0; ch < 4; ++ch) {  // the grey output picture, not the crossed one
    EXPECT_EQ(kiv::itemText(page, kRelayState0 + ch), QString()) << ch;
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(page, kRelaySwitch0 + ch)->shownPicture(), m_pictures.m_hbmDONone) << ch;
  }
  SetMask(bDoPowerOn, 0xA);
  SetMask(bDoSafe, 0x1);
  SetSilent(kAddress, false);
  ASSERT_TRUE(kiv::test::click(page, kStart));
  // The safe mask is again the one waited for, so the power-on mask must have arrived by then.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !kiv::itemText(page, kSafe).isEmpty(); }));
  EXPECT_EQ(kiv::itemText(page, kPowerOn), QStringLiteral("000A"));
  EXPECT_EQ(kiv::itemText(page, kSafe), QStringLiteral("0001"));
  ASSERT_TRUE(kiv::test::click(page, kStop));
}

TEST_F(FourRelayAI, ARelayClickWritesItAndTheTablesArePolledWhileTheirButtonsAreOn) {
  CQMR339D* page = Open();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, kRelaySwitch0 + 2));
  EXPECT_EQ(Value(kAddress, bDoState, 2), 1u);
  EXPECT_EQ(kiv::itemText(page, kRelayState0 + 2), QStringLiteral("1"));

  // The module changes; the polls show it.
  SetMask(bDoState, 0x9);
  SetMask(bDiState, 0x4);
  ASSERT_TRUE(kiv::test::click(page, kPollDO));
  ASSERT_TRUE(kiv::test::click(page, kPollDI));
  EXPECT_EQ(kiv::itemText(page, kPollDO), QStringLiteral("停止读取"));
  EXPECT_TRUE(kiv::test::waitUntil([&] {
    return kiv::itemText(page, kRelayState0 + 3) == QStringLiteral("1") &&
           kiv::itemText(page, kDIState0 + 2) == QStringLiteral("开");
  }));
  EXPECT_EQ(kiv::itemText(page, kRelayState0 + 2), QStringLiteral("0"));
  ASSERT_TRUE(kiv::test::click(page, kPollDO));
  ASSERT_TRUE(kiv::test::click(page, kPollDI));
  EXPECT_EQ(kiv::itemText(page, kPollDI), QStringLiteral("开始读取"));

  // Relay 0 is on from the 0x9 above, so the refused click tried to switch it off. Both polls are
  // stopped by now, so the state must be put back by the click's own handling and not by a later
  // poll.
  Refuse(kAddress, true);
  ASSERT_TRUE(kiv::test::click(page, kRelaySwitch0));
  Refuse(kAddress, false);
  EXPECT_EQ(LogCount(QStringLiteral("设置开关量DO失败")), 1);
  EXPECT_EQ(page->DOState(0), 1);  // put back
}

// Current ranges show two decimals, the others three; a channel switched off has no CSV column.
TEST_F(FourRelayAI, ValueTextsFollowTheRangeAndADisabledChannelHasNoColumn) {
  const int32_t ranges[] = {11, 13, 12, 130};
  for (int ch = 0; ch < 4; ++ch) {
    SetValue(kAddress, bAiRange, ch, uint32_t(ranges[ch]));
    HoldRaw(kAddress, ch, 2048);
  }
  SetValue(kAddress, bAiEnable, 2, 0);
  CQMR339D* page = Open();
  ASSERT_NE(page, nullptr);
  page->show();
  const QString path = m_dir.filePath(QStringLiteral("rows.csv"));
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  kiv::setItemText(page, kInterval, QStringLiteral("20"));
  ASSERT_TRUE(kiv::test::click(page, kStart));
  // Two lines are the header and at least one row of values.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Displays() > 0 && kiv::test::RecordedLines(path).size() >= 2; }));
  ASSERT_TRUE(kiv::test::click(page, kStop));
  const QString texts[] = {kiv::itemText(page->AIPanel(), CAIPanel::IDC_FIRST_VALUE),
                           kiv::itemText(page->AIPanel(), CAIPanel::IDC_FIRST_VALUE + 1)};
  // The part after the point is measured, not the number: a text like "12.00" leaves "00", which
  // is 2 long.
  EXPECT_EQ(texts[0].section('.', 1).size(), 2) << texts[0].toStdString();
  EXPECT_EQ(texts[1].section('.', 1).size(), 3) << texts[1].toStdString();
  // Fields are trimmed and empty ones dropped, so padding and a comma at the line's end do not
  // matter. AI3 keeps its own number in the titles below although AI2 has no column.
  const QStringList header = kiv::test::RecordedLines(path).value(0).split(',', Qt::SkipEmptyParts);
  QStringList titles;
  for (const QString& h : header) titles << h.trimmed();
  EXPECT_EQ(titles, (QStringList{"Time", "AI0(mA)", "AI1(V)", "AI3(V)"}));
}

// The safe time is shown as read; a text outside 0..65535 is refused with the box naming that range.
TEST_F(FourRelayAI, TheSafeTimeIsShownAndAnOutOfRangeTextIsRefused) {
  SetScalar(kAddress, sSafeTime, 50);
  CQMR339D* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::itemText(page, kSafeTime), QStringLiteral("50"));
  // The cases run in order on one page, so the two refused texts must leave the 300 stored by the
  // first. 0 comes last, to show that the lower limit is accepted and really written.
  const struct {
    const char* typed;
    uint32_t stored;  // the module's value after the click
    int boxes;
  } cases[] = {{"300", 300, 0}, {"70000", 300, 1}, {"abc", 300, 1}, {"0", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    kiv::setItemText(page, kSafeTime, QString::fromUtf8(c.typed));
    ASSERT_TRUE(kiv::test::click(page, kSetSafeTime));
    EXPECT_EQ(Scalar(kAddress, sSafeTime), c.stored);
    // This builds a list of c.boxes copies of the text, which is empty when no box is expected.
    EXPECT_EQ(m_boxes.messages(), QStringList(c.boxes, QStringLiteral("请输入0~65535范围内的整数")));
  }
}

class FourRelayAIDemo : public LaterSeries {
 protected:
  FourRelayAIDemo() { m_demoBus = true; }
};

// The demo module acquires, its tables are polled, and the page is saved to look at.
TEST_F(FourRelayAIDemo, TheDemoModuleAcquiresAndIsSaved) {
  auto* page = MakePage<CQMR339D>(kCode, 137);
  ASSERT_NE(page, nullptr);
  page->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page) && page->AIPanel(); }));
  ASSERT_TRUE(kiv::test::click(page, kRelaySwitch0 + 1));
  ASSERT_TRUE(kiv::test::click(page, kPollDO));
  ASSERT_TRUE(kiv::test::click(page, kPollDI));
  kiv::setItemText(page, kInterval, QStringLiteral("20"));
  ASSERT_TRUE(kiv::test::click(page, kStart));
  const int polls = page->Polls();
  // At least two more polls must finish after Start, which shows that the tables are still polled
  // while the analog side acquires.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Displays() > 2 && page->Polls() > polls + 1; }));
  EXPECT_EQ(kiv::itemText(page, kRelayState0 + 1), QStringLiteral("1"));
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-339D.png"))));
  ASSERT_TRUE(kiv::test::click(page, kStop));
  // The whole log must be empty, so a relay click that succeeds may not add a row either.
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace

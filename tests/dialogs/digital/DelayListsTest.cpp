// The DO delay lists: the jog and flash delays of the linkage module (input registers read,
// holding registers written, low-order word first) and the edge delays of the thirty-two output
// module (holding registers, high-order word first), one table of kinds.
#include "dialogs/digital/CDelayList.h"
#include "tests/dialogs/digital/BatchListFixture.h"

namespace batchtest {
namespace {

using namespace kiv::batch;

constexpr int k35642 = 6;

// The base is the first register of channel 0. A delay takes two registers, so channel n starts at
// base + 2n: the jog delay of channel 3 is at 7700 + 6 = 7706. The member pointer names the record
// field the kind fills, which lets one test body serve all five kinds.
struct DelayCase {
  const char* name;
  DelayKindIndex kind;
  int address, base, block;
  int readFc;  // 4: input registers, 3: holding registers
  int32_t SDigitalChannelParam::*field;
};
// The rows must stay in the order of DelayKindIndex, because a test looks up a case by its kind as
// the index.
const DelayCase kCases[] = {
    {"jog", kJogDelay, k3387, 7700, qmrmap::bDoJogDelay, 4, &SDigitalChannelParam::nJogDelay},
    {"flash-closing", kFlashCloseDelay, k3387, 7829, qmrmap::bDoFlashCloseDelay, 4,
     &SDigitalChannelParam::nFlashCloseDelay},
    {"flash-break", kFlashBreakDelay, k3387, 7958, qmrmap::bDoFlashBreakDelay, 4,
     &SDigitalChannelParam::nFlashBreakDelay},
    {"high-to-low", kHighToLowDelay, k35642, 2891, qmrmap::bDoDelayHL, 3, &SDigitalChannelParam::nHighToLowDelay},
    {"low-to-high", kLowToHighDelay, k35642, 2762, qmrmap::bDoDelayLH, 3, &SDigitalChannelParam::nLowToHighDelay},
};

class DelayLists : public BatchLists {
 protected:
  // gtest constructs the fixture before it calls SetUp, so the module is already listed when the
  // bus is set up.
  DelayLists() { m_modules = {{k35642, 0xC8CEE610}}; }
  // The list goes into m_lists, which ends it on clear. It points into m_records, so tests reset
  // that array in place and never replace its storage.
  CDelayList* MakeDelayList(const DelayCase& c, int channels) {
    auto* list = new CDelayList(c.kind, m_port, "QMR-TEST", c.address, channels, m_records.data(), nullptr);
    list->Create(0, nullptr);
    m_lists.emplace_back(list);
    return list;
  }
  int Edit(const DelayCase& c) const { return kDelayKinds[c.kind].editId; }
  // Every delay block of both modules except `keep` still 0.
  void ExpectOthersUntouched(int keep) {
    // The test against keep sits in the inner loop's condition, so the kept block's loop ends
    // before its first channel.
    for (const DelayCase& o : kCases)
      for (int ch = 0; o.block != keep && ch < 8; ++ch) EXPECT_EQ(Value(o.address, o.block, ch), 0u) << o.name << ch;
  }

  std::array<SDigitalChannelParam, 8> m_records{};
};

TEST_F(DelayLists, EachKindWritesAndReadsItsOwnRegisters) {
  for (const DelayCase& c : kCases) {
    SCOPED_TRACE(c.name);
    m_records = {};
    // The kind before left delays in its own block. They are cleared so that the check of the
    // other blocks at the end of the pass starts from zeros.
    for (const DelayCase& o : kCases)
      for (int ch = 0; ch < 8; ++ch) SetValue(o.address, o.block, ch, 0);
    auto* list = MakeDelayList(c, 8);
    // Taking the requests also empties the record of them, so the next comparison sees just what
    // the click sent.
    Requests();
    ASSERT_TRUE(kiv::test::type(list->Row(3), Edit(c), "250ms"));
    ASSERT_TRUE(kiv::test::click(list->Row(3), IDC_SET_CHANNEL));
    // One write of two registers, six past the base: the row sends its own channel and no
    // neighbour.
    EXPECT_EQ(Requests(), (std::vector<Request>{{16, c.base + 6, 2}}));
    EXPECT_EQ(Value(c.address, c.block, 3), 250u);
    EXPECT_EQ(m_records[3].*c.field, 250);

    // A delay the registers cannot hold, in a row or in set-all: the range box, no channel written.
    ASSERT_TRUE(kiv::test::type(list->Row(1), Edit(c), " 12abc"));
    // The last text is 2 to the power of 32, one more than two registers can hold.
    for (const char* bad : {"", "abc", "-1", "4294967296"}) {
      SCOPED_TRACE(bad);
      ASSERT_TRUE(kiv::test::type(list->Row(3), Edit(c), bad));
      for (QWidget* button : {static_cast<QWidget*>(list->Row(3)), static_cast<QWidget*>(list)}) {
        m_boxes.clear();
        ASSERT_TRUE(kiv::test::click(button, button == list ? IDC_SET_ALL : IDC_SET_CHANNEL));
        EXPECT_TRUE(Requests().empty());
        EXPECT_EQ(m_boxes.messages(), QStringList{"请输入0~4294967295范围内的整数"});
      }
      EXPECT_FALSE(list->IsBusy());
    }
    EXPECT_EQ(Value(c.address, c.block, 3), 250u);
    EXPECT_EQ(m_records[3].*c.field, 250);
    // With row 3 valid again, the next set-all is held back by the unread channels alone. Rows 1
    // and 3 hold 12 and 250 and are therefore not named in the message.
    ASSERT_TRUE(kiv::test::type(list->Row(3), Edit(c), "250"));
    // The channels never read show nothing: set-all writes no channel and names them.
    for (int ch : {0, 2, 4, 5, 6, 7}) EXPECT_EQ(kiv::itemText(list->Row(ch), Edit(c)), "") << ch;
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::click(list, IDC_SET_ALL));
    EXPECT_TRUE(Requests().empty());
    const QString unset = QStringLiteral("DO0、DO2、DO4、DO5、DO6、DO7未读取也未输入,未设置");
    EXPECT_EQ(m_boxes.messages(), QStringList{unset});
    EXPECT_EQ(LogTexts(), QStringList{unset});
    EXPECT_FALSE(list->IsBusy());
    ClearLog();

    for (int ch = 0; ch < 8; ++ch) SetValue(c.address, c.block, ch, 1000 + ch);
    ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
    // Eight channels of two registers are fetched in a single request of 16.
    EXPECT_EQ(Requests(), (std::vector<Request>{{c.readFc, c.base, 16}}));
    for (int ch = 0; ch < 8; ++ch) {
      EXPECT_EQ(m_records[size_t(ch)].*c.field, 1000 + ch) << ch;
      EXPECT_EQ(kiv::itemText(list->Row(ch), Edit(c)), QString::number(1000 + ch));
    }
    // After the read every row has a value, so set-all goes through in one request: the typed 12
    // for channel 1 and the values just read for the others.
    ASSERT_TRUE(kiv::test::type(list->Row(1), Edit(c), " 12abc"));
    ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
    EXPECT_EQ(Requests(), (std::vector<Request>{{16, c.base, 16}}));
    EXPECT_EQ(Value(c.address, c.block, 0), 1000u);
    EXPECT_EQ(Value(c.address, c.block, 1), 12u);
    EXPECT_EQ(Value(c.address, c.block, 3), 1003u);
    ExpectOthersUntouched(c.block);
    m_lists.clear();
  }
  EXPECT_TRUE(LogTexts().isEmpty());
}

// A delay past 31 bits is shown as the module holds it, and set-all writes it back unchanged.
TEST_F(DelayLists, DelaysPastThirtyOneBitsShowUnsignedAndGoBackUnchanged) {
  for (const DelayCase& c : kCases) {
    SCOPED_TRACE(c.name);
    m_records = {};
    for (int ch = 0; ch < 4; ++ch) SetValue(c.address, c.block, ch, 0);
    // Both delays exceed 2147483647. In the signed record field they become -1294967296 and -1, so
    // a signed display would show negative numbers.
    SetValue(c.address, c.block, 1, 3000000000u);
    SetValue(c.address, c.block, 2, 4294967295u);
    auto* list = MakeDelayList(c, 4);
    ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
    EXPECT_EQ(kiv::itemText(list->Row(1), Edit(c)), "3000000000");
    EXPECT_EQ(kiv::itemText(list->Row(2), Edit(c)), "4294967295");
    // Clearing the register first proves that set-all sent 3000000000 again and did not merely
    // leave it in place.
    SetValue(c.address, c.block, 1, 0);
    m_boxes.clear();
    ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
    EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
    EXPECT_EQ(Value(c.address, c.block, 1), 3000000000u);
    EXPECT_EQ(Value(c.address, c.block, 2), 4294967295u);
    m_lists.clear();
  }
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(DelayLists, EdgeDelaysSendTheHighOrderWordFirst) {
  const DelayCase& hl = kCases[kHighToLowDelay];
  auto* list = MakeDelayList(hl, 4);
  ASSERT_TRUE(kiv::test::type(list->Row(3), Edit(hl), "74565"));  // 0x00012345
  SentFrames();
  ASSERT_TRUE(kiv::test::click(list->Row(3), IDC_SET_CHANNEL));
  const std::vector<QByteArray> sent = SentFrames();
  ASSERT_EQ(sent.size(), 1u);
  // The first 32 characters are eleven bytes, which leaves out the checksum: address 6, function
  // 16, register 0x0b51 = 2897 = 2891 + 6, two registers, four data bytes, then 0x0001 before
  // 0x2345.
  EXPECT_EQ(QString::fromLatin1(sent[0].toHex(' ').left(32)), "06 10 0b 51 00 02 04 00 01 23 45") << "2897 holds bits 16 to 31";
  EXPECT_EQ(Value(k35642, qmrmap::bDoDelayHL, 3), 0x12345u);

  const DelayCase& lh = kCases[kLowToHighDelay];
  auto* low = MakeDelayList(lh, 4);
  ASSERT_TRUE(RunWorker(low, IDC_GET_ALL));
  EXPECT_EQ(Requests(), (std::vector<Request>{{3, 2762, 8}})) << "registers 2762..2769";
}

TEST_F(DelayLists, FailuresLogTheirKindsTexts) {
  // The pairs are indexed by the kind and so follow its order; each holds the read text and then
  // the write text.
  const std::pair<const char*, const char*> texts[] = {
      {"读取点动延时时间失败！", "设置点动延时时间失败！"}, {"读取闪闭延时时间失败！", "设置闪闭延时时间失败！"},
      {"读取闪断延时时间失败！", "设置闪断延时时间失败！"}, {"读取高到低延时时间失败！", "设置高到低延时时间失败！"},
      {"读取低到高延时时间失败！", "设置低到高延时时间失败！"}};
  SetSilent(k3387, true);
  SetSilent(k35642, true);
  for (const DelayCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    // The field gets a number but dwKnown stays 0, so the 5 can show that failed calls leave the
    // record alone while the row still counts as unread.
    m_records[0].*c.field = 5;
    auto* list = MakeDelayList(c, 1);
    ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
    ASSERT_TRUE(kiv::test::type(list->Row(0), Edit(c), "9"));
    ASSERT_TRUE(kiv::test::click(list->Row(0), IDC_SET_CHANNEL));
    EXPECT_EQ(LogTexts(), (QStringList{texts[c.kind].first, texts[c.kind].second}));
    EXPECT_EQ(m_records[0].*c.field, 5);
    EXPECT_EQ(kiv::itemText(list->Row(0), Edit(c)), "") << "the refused value goes; the module never gave one";
    m_lists.clear();
  }
}

}  // namespace
}  // namespace batchtest

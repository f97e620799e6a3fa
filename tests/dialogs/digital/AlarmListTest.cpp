// The DO alarm linkage list against the simulated AC current module with two alarm-linked
// outputs: engineering values and raw codes, five registers per channel, each block on its own.
#include "dialogs/digital/CDOAlarm.h"
#include "dialogs/digital/CDOAlarmList.h"
#include "tests/dialogs/digital/BatchListFixture.h"

namespace batchtest {
namespace {

using namespace kiv::batch;

// Checks how the alarm linkage list turns typed settings into registers and back, for two outputs
// of a simulated module. The fixture hands the list a pointer to its own two parameter records, so
// a test can compare three places after a run: the module's registers, the records and the row's
// fields. A row's own button writes five single registers one after another, while the set-all and
// get-all workers take one block at a time for both channels. Limits travel as 16-bit codes of the
// full scale held in the record, which therefore has to be known before anything can be converted.
constexpr int k3650 = 5;
constexpr int kBases[] = {430, 300, 364, 580, 600};  // mode, upper, lower, channel, scope
// Same order as kBases. The index into both is also what CDOAlarm::kUpper, kLower, kChannel and
// kScope stand for when they are passed to Module().
const int kBlocks[] = {qmrmap::bDoAlarmMode, qmrmap::bDoAlarmUpper, qmrmap::bDoAlarmLower, qmrmap::bDoAlarmChannel,
                       qmrmap::bDoAlarmScope};

class AlarmList : public BatchLists {
 protected:
  // Set in the constructor because gtest runs it before SetUp(), so the module table is ready when
  // BatchLists::SetUp() starts.
  AlarmList() { m_modules = {{k3650, 0xC8452CE0, nullptr, "AI=8\nDO=2"}}; }
  void SetUp() override {
    BatchLists::SetUp();
    for (auto& r : m_records) {
      r.dwKnown = ~0u;  // as read by the page
      // A full scale of 20 makes code 65535 mean 20.000, which is the basis of the numbers in the
      // tests below.
      r.bHasAlarm = 1;
      r.alarm.wFullScale = 20;
      r.alarm.wChannelCount = 8;
    }
  }
  CDOAlarmList* MakeList() { return Make<CDOAlarmList>(m_records.data(), 2, "QMR-3650N", k3650); }
  // Types a row's five settings: mode, upper, lower, watched channel and scope.
  static void Fill(CBatchList* list, int ch, int mode, const char* upper, const char* lower, int channel, int scope) {
    // For mode, channel and scope the list index is also the number that ends up in the register.
    // ASSERT_ macros need a void function, and one that fails here ends just this helper.
    QWidget* row = list->Row(ch);
    ASSERT_TRUE(kiv::test::choose(row, CDOAlarm::IDC_MODE, mode));
    ASSERT_TRUE(kiv::test::type(row, CDOAlarm::IDC_UPPER, upper));
    ASSERT_TRUE(kiv::test::type(row, CDOAlarm::IDC_LOWER, lower));
    ASSERT_TRUE(kiv::test::choose(row, CDOAlarm::IDC_CHANNEL, channel));
    ASSERT_TRUE(kiv::test::choose(row, CDOAlarm::IDC_SCOPE, scope));
  }
  uint32_t Module(int k, int ch) { return Value(k3650, kBlocks[k], ch); }

  std::array<SDigitalChannelParam, 2> m_records{};
};

TEST(AlarmCodes, TypedValuesBecomeRawCodesOfTheFullScale) {
  struct Case {
    const char* text;
    uint16_t fullScale;
    std::optional<uint16_t> raw;  // nothing: refused
  };
  // The code is text / full scale * 65535 with the fraction cut off: 10 of 20 gives 32767.5 and
  // becomes 32767, and 2.5 of 10 gives 16383.75 and becomes 16383, the unit after the number being
  // ignored. With a full scale of 0 only the value 0 has a code.
  const Case cases[] = {
      {"10", 20, 32767}, {"20", 20, 65535}, {"0", 20, 0},  {"2.5V", 10, 16383}, {"0", 0, 0},
      // past the full scale, below 0, no number: refused, neither held nor wrapped nor 0
      {"25", 20, {}},    {"20.01", 20, {}}, {"-3", 20, {}}, {"abc", 20, {}},     {"nan", 20, {}},
      {"", 20, {}},      {"5", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CDOAlarm::RawCode(QString::fromUtf8(c.text), c.fullScale), c.raw);
  }
  // Three decimals hide the cut fraction: 32767 of 20 is 9.99985 and shows as 10.000 again. A full
  // scale of 0 gives 0.000 for any code, here 40000.
  EXPECT_EQ(CDOAlarm::EngineeringText(32767, 20), "10.000");
  EXPECT_EQ(CDOAlarm::EngineeringText(65535, 20), "20.000");
  EXPECT_EQ(CDOAlarm::EngineeringText(40000, 0), "0.000");
}

TEST_F(AlarmList, ARowWritesItsFiveRegistersInOrder) {
  auto* list = MakeList();
  Fill(list, 1, 2, "10", "20", 7, 1);
  Requests();
  ASSERT_TRUE(kiv::test::click(list->Row(1), CDOAlarm::IDC_SET));
  std::vector<Request> expected;
  // Function 16 with a count of 1, at each block's base plus the channel: 431, 301, 365, 581 and
  // 601 for channel 1.
  for (int base : kBases) expected.push_back({16, base + 1, 1});
  EXPECT_EQ(Requests(), expected);
  const uint32_t written[] = {2, 32767, 65535, 7, 1};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Module(k, 1), written[k]) << kBases[k];
  // The record takes over the codes that were written, not the typed text.
  EXPECT_EQ(m_records[1].alarm.wAlarmUpVal, 32767);
  EXPECT_EQ(m_records[1].alarm.wAlarmDownVal, 65535);
  EXPECT_EQ(m_records[0].alarm.wAlarmMode, 0) << "only the row's own channel";
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(AlarmList, EachBlockSucceedsOrFailsOnItsOwn) {
  auto* list = MakeList();
  m_records[0].alarm.wAlarmUpVal = m_records[1].alarm.wAlarmUpVal = 16384;  // 5.000
  Fill(list, 0, 1, "12", "4", 3, 1);
  Fill(list, 1, 2, "15", "6", 5, 0);
  // Registers 300 and 301 are the upper limits of both channels, so exactly one of the five blocks
  // fails.
  WithModule(k3650, [](sim::SimModule& m, sim::CallModule&) { m.attach(std::make_unique<FailWritesAt>(300, 2)); });
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  // A failed block gives one log row for both channels together, not one for each.
  EXPECT_EQ(LogTexts(), QStringList{"设置上限报警值失败"});
  // The second column stays 0 because the upper limits never reached the module. The lower ones
  // are 4 / 20 * 65535 = 13107 and 6 / 20 * 65535 = 19660.5, cut to 19660.
  const uint32_t written[2][5] = {{1, 0, 13107, 3, 1}, {2, 0, 19660, 5, 0}};
  for (int ch = 0; ch < 2; ++ch) {
    SCOPED_TRACE(ch);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Module(k, ch), written[ch][k]) << kBases[k];
    // The record keeps 16384 after the failure, and the field drops the typed 12 or 15 to show
    // that stored value.
    EXPECT_EQ(m_records[size_t(ch)].alarm.wAlarmUpVal, 16384);
    EXPECT_EQ(kiv::itemText(list->Row(ch), CDOAlarm::IDC_UPPER), "5.000") << "the stored upper value again";
  }

  ClearLog();  // the row: its failed second write does not stop the three after it
  Fill(list, 1, 0, "1", "2", 6, 1);
  ASSERT_TRUE(kiv::test::click(list->Row(1), CDOAlarm::IDC_SET));
  EXPECT_EQ(LogTexts(), QStringList{"设置上限报警值失败"});
  // 2 of 20 is 6553.5 and is written as 6553. This and the two checks below cover the registers
  // that follow the failed one.
  EXPECT_EQ(Module(CDOAlarm::kLower, 1), 6553u);
  EXPECT_EQ(Module(CDOAlarm::kChannel, 1), 6u);
  EXPECT_EQ(Module(CDOAlarm::kScope, 1), 1u);
}

TEST_F(AlarmList, GetAllShowsTheModulesSettings) {
  auto* list = MakeList();
  // Channel 1 now has no usable full scale, so its limits can be read into the record but not
  // shown as engineering values.
  m_records[1].alarm.wFullScale = 0;
  const uint32_t module[2][5] = {{2, 49151, 16383, 4, 1}, {1, 65535, 100, 9 /* no such entry */, 0}};
  for (int ch = 0; ch < 2; ++ch)
    for (int k = 0; k < 5; ++k) SetValue(k3650, kBlocks[k], ch, module[ch][k]);
  Requests();
  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
  std::vector<Request> expected;
  // Function 3 with a count of 2: one request per block brings both channels at once.
  for (int base : kBases) expected.push_back({3, base, 2});
  EXPECT_EQ(Requests(), expected);
  QWidget* row0 = list->Row(0);
  EXPECT_EQ(kiv::comboItem(row0, CDOAlarm::IDC_MODE)->currentText(), "实时报警");
  // 49151 of 65535 at full scale 20 is 14.9998, shown as 15.000; 16383 is 4.9998, shown as 5.000.
  EXPECT_EQ(kiv::itemText(row0, CDOAlarm::IDC_UPPER), "15.000");
  EXPECT_EQ(kiv::itemText(row0, CDOAlarm::IDC_LOWER), "5.000");
  EXPECT_EQ(kiv::comboItem(row0, CDOAlarm::IDC_CHANNEL)->currentText(), "4");
  EXPECT_EQ(kiv::comboItem(row0, CDOAlarm::IDC_SCOPE)->currentText(), "中间报警");
  EXPECT_EQ(kiv::itemText(list->Row(1), CDOAlarm::IDC_UPPER), "") << "full scale never read: nothing converted";
  // The list has no entry for 9, so nothing is selected, yet the record keeps the 9. The write
  // below depends on that.
  EXPECT_EQ(kiv::comboItem(list->Row(1), CDOAlarm::IDC_CHANNEL)->currentIndex(), -1);
  EXPECT_EQ(m_records[1].alarm.wAlarmChannel, 9);

  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));  // nothing chosen: the stored channel, not 0
  EXPECT_EQ(Module(CDOAlarm::kChannel, 1), 9u);
  EXPECT_EQ(Module(CDOAlarm::kUpper, 1), 65535u) << "full scale never read: the limit read, not 0";
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(AlarmList, Screen) {
  // No worker runs in this test, so the picture can only show what the records hold; they are
  // filled before the list is made from them.
  m_records[0].alarm = {.wFullScale = 20, .wAlarmMode = 1, .wAlarmUpVal = 49151, .wAlarmDownVal = 16383,
                        .wAlarmChannel = 2, .wAlarmScope = 0, .wChannelCount = 8};
  auto* list = MakeList();
  list->show();
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(list, kiv::test::screenFile("do-alarm-list.png")));
}

}  // namespace
}  // namespace batchtest

// Each eight-channel current and voltage input page on the demo bus, saved as a picture to look at.
#include "tests/pages/eight_channel_in/EightChannelInFixture.h"

using namespace eightin;

namespace {

// Opens pages against the demo bus instead of the fixture's own module list, takes readings at a
// short interval, and saves pictures of the pages and of the alarm pages' settings dialogs. The
// constructor sets m_demoBus because SetUp reads it to choose between UseDemoBus and filling
// m_modules. Each test waits until the last channel shows its texts and stops the acquisition
// before it saves the page. Codes, models and rows still come from the fixture's tables, while the
// addresses are given here.
class EightChannelInDemoBus : public EightChannelIn {
 protected:
  EightChannelInDemoBus() { m_demoBus = true; }
};

TEST_F(EightChannelInDemoBus, EveryPageReadsItsModuleAndIsSaved) {
  // Paired with kMembers by position, so the order matters: 85 goes with the QMR-3874A1 and 104
  // with the QMR-3874V1. The assertion below compares only the lengths.
  const int addresses[] = {85, 86, 87, 88, 102, 103, 104};
  static_assert(std::size(addresses) == std::size(kMembers));
  for (size_t k = 0; k < std::size(addresses); ++k) {
    const Member& m = kMembers[k];
    SCOPED_TRACE(m.model);
    CAlarmAIPage* p = Open({m.code, addresses[k], m.model, m.row, m.range0});
    ASSERT_NE(p, nullptr);
    p->show();
    // Channels 0 and 1 averaged, then a few readings at line speed until every part is shown.
    for (int id : {kiv::history_ai::kEightChannelAlarmIds.avgEnable[0], kiv::history_ai::kEightChannelAlarmIds.avgEnable[1]})
      ASSERT_TRUE(kiv::test::click(p, id));
    StartAndTake(p, 3, QStringLiteral("100"));
    const auto& id = *p->ModelRow().ids;
    // Channel 7 is the last one, so its value and minimum, together with the average, tell that
    // the page is filled.
    EXPECT_TRUE(kiv::test::waitUntil([&] {
      return !Text(p, id.value[7]).isEmpty() && !Text(p, id.histMin[7]).isEmpty() && !Text(p, aid::kAvgValue).isEmpty();
    }));
    ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    EXPECT_EQ(Text(p, aid::kAvgUnit), m.row->avgUnit);
    EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m.model))));
    // Its alarm-settings dialog with the module's modes and limits.
    CAlarmSettingsDlg* d = p->AlarmDialog();
    ASSERT_NE(d, nullptr);
    // Taken before the click, so the wait below ends on a new read and not on one counted earlier.
    const int reads = d->ReadsShown();
    ASSERT_TRUE(kiv::test::click(p, aid::kAlarmSettings));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return d->ReadsShown() > reads; }));
    EXPECT_EQ(Text(d, kiv::history_ai::kAlarmDialogAvgIds.range), Text(p, aid::kAvgRange));
    EXPECT_TRUE(kiv::test::grabToPng(d, kiv::test::screenFile(QStringLiteral("demo_%1_alarm.png").arg(m.model))));
    d->close();
  }
  EXPECT_EQ(LogCount(QStringLiteral("结束界面初始化......")), int(std::size(addresses)));
  // Two rows for each page, the opening and the closing one, make 14 for seven pages. One failure
  // row more breaks the equality, and the joined texts then show which it was.
  EXPECT_EQ(int(LogTexts().size()), int(2 * std::size(addresses))) << LogTexts().join('|').toStdString();
}

TEST_F(EightChannelInDemoBus, TheRegisterPageWithItsAlarmDialogAndTheAdPagesAreSaved) {
  const Member demo = {kRegisters.code, 5, kRegisters.model, kRegisters.row, kRegisters.range0};
  CAlarmAIPage* p = Open(demo);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->ControlState(), 1);
  p->show();
  StartAndTake(p, 3, QStringLiteral("100"));
  const auto& id = *p->ModelRow().ids;
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !Text(p, id.value[7]).isEmpty() && !Text(p, id.histMin[7]).isEmpty(); }));
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
  CAlarmSettingsDlg* d = p->AlarmDialog();
  ASSERT_NE(d, nullptr);
  const int reads = d->ReadsShown();
  ASSERT_TRUE(kiv::test::click(p, aid::kAlarmSettings));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return d->ReadsShown() > reads; }));
  // The member's range0, 0x75, is 117, the code whose limits are 0 and 1500 mA.
  EXPECT_EQ(Text(d, kiv::history_ai::kEightChannelAlarmDialogIds.range[0]), "0 ～ 1500mA");
  EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile(QStringLiteral("demo_QMR-3874.png"))));
  EXPECT_TRUE(kiv::test::grabToPng(d, kiv::test::screenFile(QStringLiteral("demo_QMR-3874_alarm.png"))));
  const int addresses[] = {89, 90};
  for (int k = 0; k < 2; ++k) {
    const AdMember& m = kAdMembers[k];
    SCOPED_TRACE(m.model);
    CEightChannelAIPage* q = OpenAd({m.code, addresses[k], m.model, m.range0});
    ASSERT_NE(q, nullptr);
    q->show();
    kiv::setItemText(q, kiv::eight_channel::eight_ids::kInterval, QStringLiteral("100"));
    ASSERT_TRUE(kiv::test::click(q, q->ModelRow().ids.start));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return q->ReadingsDone() >= 4 && !Text(q, 1140).isEmpty(); }));
    ASSERT_TRUE(kiv::test::click(q, q->ModelRow().ids.stop));
    EXPECT_TRUE(kiv::test::grabToPng(q, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m.model))));
  }
}

}  // namespace

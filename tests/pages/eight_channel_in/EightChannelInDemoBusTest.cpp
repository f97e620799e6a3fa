// Each eight-channel current input page on the demo bus, saved as a picture to look at.
#include "tests/pages/eight_channel_in/EightChannelInFixture.h"

using namespace eightin;

namespace {

class EightChannelInDemoBus : public EightChannelIn {
 protected:
  EightChannelInDemoBus() { m_demoBus = true; }
};

TEST_F(EightChannelInDemoBus, EveryPageReadsItsModuleAndIsSaved) {
  const int addresses[] = {85, 86, 87, 88};
  for (int k = 0; k < 4; ++k) {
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
    EXPECT_TRUE(kiv::test::waitUntil([&] {
      return !Text(p, id.value[7]).isEmpty() && !Text(p, id.histMin[7]).isEmpty() && !Text(p, aid::kAvgValue).isEmpty();
    }));
    ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    EXPECT_EQ(Text(p, aid::kAvgUnit), m.row->avgUnit);
    EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m.model))));
  }
  EXPECT_EQ(LogCount(QStringLiteral("结束界面初始化......")), 4);
  EXPECT_EQ(LogTexts().size(), 8) << LogTexts().join('|').toStdString();
}

}  // namespace

// Each history page on the demo bus, saved as a picture to look at.
#include "tests/pages/analog_in_2/HistoryAIFixture.h"

using namespace histtest;

namespace {

class HistoryDemoBus : public HistoryAI {
 protected:
  HistoryDemoBus() { m_demoBus = true; }
};

TEST_F(HistoryDemoBus, EveryPageReadsItsModuleAndIsSaved) {
  const int addresses[] = {81, 82, 83, 84};
  for (int k = 0; k < 4; ++k) {
    const Member& m = kMembers[k];
    SCOPED_TRACE(m.model);
    CHistoryAIPage* p = Open({m.code, addresses[k], m.model, m.row, m.range0});
    ASSERT_NE(p, nullptr);
    p->show();
    // A few readings at line speed, until the three columns are shown.
    StartAndTake(p, 3, QStringLiteral("100"));
    const auto& id = *p->ModelRow().ids;
    EXPECT_TRUE(kiv::test::waitUntil(
        [&] { return !Text(p, id.value[7]).isEmpty() && !Text(p, id.histMax[7]).isEmpty() && !Text(p, id.histMin[7]).isEmpty(); }));
    ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m.model))));
  }
  EXPECT_EQ(LogCount(QStringLiteral("结束界面初始化......")), 4);
  EXPECT_EQ(LogTexts().size(), 8) << LogTexts().join('|').toStdString();
}

}  // namespace

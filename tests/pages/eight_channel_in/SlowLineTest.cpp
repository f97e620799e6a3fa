// The QMR-3874 page on a real tty line (the bus served on a pseudo-terminal) while its module answers
// every request after the time-out: its two history reads ask alike (function and count), so a late
// reply of one fits the other; neither may ever show the other's values.
#include "tests/pages/eight_channel_in/EightChannelInFixture.h"

using namespace eightin;
using namespace qmrmap;
namespace hai = kiv::history_ai;

namespace {

class SlowLine : public EightChannelIn {
 protected:
  void SetUp() override {
    m_overPty = true;
    m_realTimeBus = true;
    m_timeoutMs = 200;
    EightChannelIn::SetUp();
  }
};

TEST_F(SlowLine, TwoReadsThatAskAlikeNeverShowEachOthersValuesWhileTheModuleIsLate) {
  const hai::SHistoryIds& ids = hai::kEightChannelIds;
  const int a = kRegisters.address;
  SetBlock(a, bAiEnable, {1, 1, 1, 1, 1, 1, 1, 1});
  SetBlock(a, bAiHistMax, {65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535});
  SetBlock(a, bAiHistMin, {0, 0, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kRegisters);
  p->show();
  StartAndTake(p, 2, QStringLiteral("100"));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !Text(p, ids.histMax[0]).isEmpty() && !Text(p, ids.histMin[0]).isEmpty(); }));
  const QString max = Text(p, ids.histMax[0]), min = Text(p, ids.histMin[0]);
  ASSERT_NE(max, min);

  WithModule(a, [](sim::SimModule& m, sim::CallModule&) { return m.faults.slowMs = 300; });
  const int before = p->RowsTaken();
  int looks = 0;
  // Four seconds of late replies, each looked at as the page shows it.
  kiv::test::waitUntil(
      [&] {
        for (int ch = 0; ch < 8; ++ch) {
          const QString hi = Text(p, ids.histMax[size_t(ch)]), lo = Text(p, ids.histMin[size_t(ch)]);
          EXPECT_TRUE(hi.isEmpty() || hi == max) << "AI" << ch << " maximum " << hi.toStdString();
          EXPECT_TRUE(lo.isEmpty() || lo == min) << "AI" << ch << " minimum " << lo.toStdString();
        }
        ++looks;
        return false;
      },
      4000);
  EXPECT_GT(p->RowsTaken(), before) << "the cycles went on";
  EXPECT_GT(looks, 10);

  WithModule(a, [](sim::SimModule& m, sim::CallModule&) { return m.faults.slowMs = 0; });
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(p, ids.histMax[0]) == max && Text(p, ids.histMin[0]) == min; }));
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
}

}  // namespace

// The register-level voltage alarm pages when their module falls silent: while acquiring the
// values, histories and the average are not read (none keeps the last reading), and a page started
// on a silent module acquires once it answers and is started again.
#include "tests/pages/alarm_voltage/AlarmVoltageFixture.h"

using namespace alarmv;

namespace {

// The fields of a live reading that hold a text.
int Shown(CAlarmAIPage* page) {
  const kiv::history_ai::SHistoryIds& id = *page->ModelRow().ids;
  int n = 0;
  for (int ch = 0; ch < page->Channels(); ++ch)
    for (std::span<const int> edits : {id.value, id.histMax, id.histMin})
      n += kiv::itemText(page, edits[size_t(ch)]).isEmpty() ? 0 : 1;
  for (int edit : {aid::kAvgValue, aid::kAvgHistMax, aid::kAvgHistMin}) n += kiv::itemText(page, edit).isEmpty() ? 0 : 1;
  return n;
}

TEST_F(AlarmVoltage, WhileItsModuleIsSilentNoReadingShowsAndTheyComeBackAfter) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model);
    WithModule(m.address, [&](sim::SimModule&, sim::CallModule& c) { return c.value(qmrmap::bAiAvgEnable, 0) = 1; });
    CAlarmAIPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    page->show();
    for (int box : {ids::kReadValues, ids::kReadHistMax, ids::kReadHistMin, aid::kReadAvg})
      if (!Checked(page, box)) {
        ASSERT_TRUE(kiv::test::click(page, box));
      }
    StartAndTake(page, 3);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Shown(page) > 3 * page->Channels(); }));
    const int answered = Shown(page);
    SetSilent(m.address, true);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return Shown(page) == 0; })) << Shown(page);
    SetSilent(m.address, false);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return Shown(page) == answered; })) << Shown(page);
    ASSERT_TRUE(kiv::test::click(page, ids::kStop));
    ClosePage(page);
  }
}

// Opened and started on a silent module, which then answers: Stop and Start acquire.
TEST_F(AlarmVoltage, AStartAfterAFailedStartAcquires) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model);
    SetSilent(m.address, true);
    CAlarmAIPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    page->show();
    StartAndTake(page, 1);
    SetSilent(m.address, false);
    if (kiv::isItemEnabled(page, ids::kStop)) {
      ASSERT_TRUE(kiv::test::click(page, ids::kStop));
    }
    const int before = page->RowsTaken();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::isItemEnabled(page, ids::kStart); }));
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->RowsTaken() >= before + 3; })) << page->RowsTaken() - before;
    EXPECT_FALSE(kiv::itemText(page, page->ModelRow().ids->value[0]).isEmpty());
    if (kiv::isItemEnabled(page, ids::kStop)) {
      ASSERT_TRUE(kiv::test::click(page, ids::kStop));
    }
    ClosePage(page);
  }
}

}  // namespace

/*
 * Checks the dialog that polls four unbalance factors from a simulated meter and shows them as
 * percentages. A worker reads input registers 499 to 502 one after another with a pause between
 * reads, and repeats the cycle until stopped. The tests change registers under the bus lock, click
 * the buttons and wait for the shown texts, because results arrive from the worker later than the
 * click. Closing ends the polling and writes 0 to holding register 269.
 */
#include "SimPortFixture.h"

#include "pages/family_bases/CUnbalance.h"
#include "platform/Clock.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"

namespace calib_test {
namespace {

// The base SetUp only prepares the application; Open() then makes the bus and port that the dialog
// needs at construction. Register 269 starts at 1 so that the 0 written on closing can be seen.
class Unbalance : public SimPort {
 protected:
  void SetUp() override {
    SimPort::SetUp();
    Open({{6, kMeterModule}});
    WithModule(6, [](sim::SimModule& m) { m.holding[269] = 1; });
    m_dlg = std::make_unique<CUnbalance>(m_port, 6, "QMR-3453");
  }
  // Closing and destroying the dialog comes first, while the port it writes through is still
  // there.
  void TearDown() override {
    m_dlg->done(0);
    m_dlg.reset();
    SimPort::TearDown();
  }
  // Texts come in kEdits order, which matches registers 499 to 502, so index 0 is the first
  // register read in a cycle.
  QStringList Shown() {
    QStringList texts;
    for (int id : CUnbalance::kEdits) texts << kiv::itemText(m_dlg.get(), id);
    return texts;
  }
  kiv::ManualClock m_clock;  // outlives the dialog's worker
  std::unique_ptr<CUnbalance> m_dlg;
};

// The raw value is divided by 100 and shown with two decimals. Values above 100% are not limited:
// 65535 gives 655.35%.
TEST_F(Unbalance, PercentTexts) {
  const std::pair<uint16_t, const char*> cases[] = {{157, "1.57%"}, {0, "0.00%"}, {10000, "100.00%"}, {65535, "655.35%"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(CUnbalance::PercentText(v), text) << v;
}

TEST_F(Unbalance, PollingShowsTheFourFactorsUntilStopped) {
  WithModule(6, [](sim::SimModule& m) {
    m.input[499] = 157;
    m.input[500] = 2;
    m.input[501] = 1000;
    m.input[502] = 45;
  });
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CUnbalance::IDC_START));
  EXPECT_FALSE(kiv::isItemEnabled(m_dlg.get(), CUnbalance::IDC_START));
  const QStringList want{"1.57%", "0.02%", "10.00%", "0.45%"};
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Shown() == want; }));
  // Changing a register while polling runs shows that the cycles repeat: 300 must appear as 3.00%
  // without another click.
  WithModule(6, [](sim::SimModule& m) { m.input[500] = 300; });
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Shown()[1] == "3.00%"; }));
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CUnbalance::IDC_STOP));
  EXPECT_TRUE(kiv::isItemEnabled(m_dlg.get(), CUnbalance::IDC_START));
  // The start button is enabled at once, but the worker may still be finishing its cycle, so the
  // end of polling is waited for.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !m_dlg->IsPolling(); }));
  EXPECT_TRUE(NewLog().isEmpty());
}

// "停止采集" in the middle of a cycle lets it end: the reads after the stop are made and the four
// values shown are that cycle's; then no cycle follows.
TEST_F(Unbalance, StopLetsTheCycleInProgressEnd) {
  kiv::ManualClock& clock = m_clock;
  // The manual clock has to be in place before polling starts, so that the worker's first pause
  // already waits on it.
  m_dlg->m_Poller.setClock(clock);
  WithModule(6, [](sim::SimModule& m) {
    for (int reg = 499; reg <= 502; ++reg) m.input[reg] = 100;
  });
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CUnbalance::IDC_START));
  ASSERT_TRUE(clock.waitForBlockedWaiters(1, std::chrono::seconds(10)));  // 499 read, in the first pause
  // Register 499 has been read as 100 by now; the other three change to 200 before their reads.
  // The mixture 1.00%, 2.00%, 2.00%, 2.00% can then only come from a cycle completed after the
  // stop.
  WithModule(6, [](sim::SimModule& m) {
    for (int reg = 500; reg <= 502; ++reg) m.input[reg] = 200;
  });
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CUnbalance::IDC_STOP));
  EXPECT_TRUE(kiv::isItemEnabled(m_dlg.get(), CUnbalance::IDC_START));
  // Four reads have three pauses between them. These two steps let 500 and 501 be read, and each
  // waits until the worker is blocked again, since advancing earlier could miss a pause not yet
  // begun.
  for (int pause = 0; pause < 2; ++pause) {
    SCOPED_TRACE(pause);
    clock.advance(std::chrono::milliseconds(CUnbalance::kPauseMs));
    ASSERT_TRUE(clock.waitForBlockedWaiters(1, std::chrono::seconds(10)));
  }
  // The third step releases the read of 502. No blocked waiter is expected afterwards, because the
  // worker ends instead of pausing.
  clock.advance(std::chrono::milliseconds(CUnbalance::kPauseMs));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !m_dlg->IsPolling(); }));
  EXPECT_EQ(Shown(), (QStringList{"1.00%", "2.00%", "2.00%", "2.00%"}));
  // Another cycle would read 300 and show 3.00%, so an unchanged first text proves that none ran.
  WithModule(6, [](sim::SimModule& m) { m.input[499] = 300; });
  clock.advance(std::chrono::seconds(1));
  kiv::test::processEvents();
  EXPECT_EQ(Shown()[0], "1.00%") << "no cycle after the stop";
  EXPECT_TRUE(NewLog().isEmpty());
}

// Closing writes 0 to the mode register, polling or not; a module that does not take it is a row.
TEST_F(Unbalance, ClosingWritesZeroToTheModeRegisterOrLogsItsRefusal) {
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    // A dialog of its own for each case, never started, so the write is shown not to depend on
    // polling.
    auto dlg = std::make_unique<CUnbalance>(m_port, 6, "QMR-3453");
    WithModule(6, [silent](sim::SimModule& m) {
      m.holding[269] = 1;
      m.faults.silent = silent;
    });
    NewLog();
    dlg->done(0);
    WithModule(6, [silent](sim::SimModule& m) {
      EXPECT_EQ(m.holding[269], silent ? 1 : 0);
      // The module answers again before the next case and before the fixture closes its own
      // dialog.
      m.faults.silent = false;
    });
    EXPECT_EQ(NewLog(), silent ? QStringList{QStringLiteral("关闭不平衡度显示失败")} : QStringList{});
  }
}

TEST_F(Unbalance, ASilentModuleIsLoggedAndMarkedNotShownAsTheOldValue) {
  WithModule(6, [](sim::SimModule& m) { m.input[499] = 157; });
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CUnbalance::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Shown()[0] == "1.57%"; }));
  // Silent from the start of a cycle: going silent inside one would give a part-failed cycle and
  // then the long pause. One failed cycle before the stop, however slow the machine.
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CUnbalance::IDC_STOP));
  // The worker must have ended before the failure pause and the module's silence are set, so that
  // the next start begins a whole cycle under both.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !m_dlg->IsPolling(); }));
  m_dlg->m_Poller.setFailurePause(60000);
  WithModule(6, [](sim::SimModule& m) { m.faults.silent = true; });
  NewLog();
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CUnbalance::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Shown() == QStringList(4, "读取失败"); }));
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CUnbalance::IDC_STOP));
  const QStringList log = NewLog();
  ASSERT_GE(log.size(), 4);
  const QStringList cycle{"读取电压负不平衡度失败", "读取电压零不平衡度失败", "读取电流负不平衡度失败",
                          "读取电流零不平衡度失败"};
  // Checked in both directions: each of the four failures is logged, and nothing else is. The
  // count is only a lower bound.
  for (const QString& text : cycle) EXPECT_TRUE(log.contains(text)) << text.toStdString();
  for (const QString& row : log) EXPECT_TRUE(cycle.contains(row)) << row.toStdString();
}

TEST_F(Unbalance, ClosingWhilePollingStopsBeforeClearingTheRegister) {
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CUnbalance::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Shown()[0] == "0.00%"; }));
  // The checks follow without waiting, so polling must have ended and the 0 must have been written
  // by the time done() returns.
  m_dlg->done(0);
  EXPECT_FALSE(m_dlg->IsPolling());
  WithModule(6, [](sim::SimModule& m) { EXPECT_EQ(m.holding[269], 0); });
}

}  // namespace
}  // namespace calib_test

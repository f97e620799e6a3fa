#include "SimPortFixture.h"

#include "pages/family_bases/CUnbalance.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"

namespace calib_test {
namespace {

class Unbalance : public SimPort {
 protected:
  void SetUp() override {
    SimPort::SetUp();
    Open({{6, kMeterModule}});
    WithModule(6, [](sim::SimModule& m) { m.holding[269] = 1; });
    m_dlg = std::make_unique<CUnbalance>(m_port, 6, "QMR-3453");
  }
  void TearDown() override {
    m_dlg->done(0);
    m_dlg.reset();
    SimPort::TearDown();
  }
  QStringList Shown() {
    QStringList texts;
    for (int id : CUnbalance::kEdits) texts << kiv::itemText(m_dlg.get(), id);
    return texts;
  }
  std::unique_ptr<CUnbalance> m_dlg;
};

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
  WithModule(6, [](sim::SimModule& m) { m.input[500] = 300; });
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Shown()[1] == "3.00%"; }));
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CUnbalance::IDC_STOP));
  EXPECT_FALSE(m_dlg->IsPolling());
  EXPECT_TRUE(kiv::isItemEnabled(m_dlg.get(), CUnbalance::IDC_START));
  EXPECT_TRUE(NewLog().isEmpty());
}

TEST_F(Unbalance, ASilentModuleIsLoggedAndMarkedNotShownAsTheOldValue) {
  WithModule(6, [](sim::SimModule& m) { m.input[499] = 157; });
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CUnbalance::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Shown()[0] == "1.57%"; }));
  // Silent from the start of a cycle: going silent inside one would give a part-failed cycle and
  // then the long pause. One failed cycle before the stop, however slow the machine.
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CUnbalance::IDC_STOP));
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
  for (const QString& text : cycle) EXPECT_TRUE(log.contains(text)) << text.toStdString();
  for (const QString& row : log) EXPECT_TRUE(cycle.contains(row)) << row.toStdString();
}

TEST_F(Unbalance, ClosingWhilePollingStopsBeforeClearingTheRegister) {
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CUnbalance::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Shown()[0] == "0.00%"; }));
  m_dlg->done(0);
  EXPECT_FALSE(m_dlg->IsPolling());
  WithModule(6, [](sim::SimModule& m) { EXPECT_EQ(m.holding[269], 0); });
}

}  // namespace
}  // namespace calib_test

// The digital input state page on the simulator: reading on and off, a failed read, closing.
#include "pages/analog_in_2/CQMR3349.h"
#include "pages/analog_in_2/Pages.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

namespace {

constexpr int kAddress = 3;

class InputState : public kiv::test::SimulatedPort {
 protected:
  // The creators and the module list are filled in before the base SetUp, which builds the
  // simulated bus from them.
  void SetUp() override {
    m_creators = kiv::analog_in_2::PageCreators();
    m_modules = {{kAddress, 0x3349, nullptr, "DIPeriod0=0"}};
    SimulatedPort::SetUp();
  }
  // Switches input 0 inside the simulated module, stamped with the module's own time. WithModule
  // hands back what the callback returns, so the 0 is just a placeholder.
  void SetInput(bool on) {
    WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule& c) {
      c.setInput(0, on, m.now());
      return 0;
    });
  }
  static QString State(QWidget* page) { return kiv::itemText(page, CQMR3349::kState); }
};

TEST_F(InputState, ReadsInputZeroWhileSwitchedOnAndEmptiesOnAFailedRead) {
  SetInput(true);
  auto* page = MakePage<CQMR3349>(0x3349, kAddress);
  ASSERT_NE(page, nullptr);
  // The timer already exists before reading is switched on; the button changes whether the state
  // is read, and closing the page removes the timer.
  EXPECT_TRUE(page->hasTimer(CQMR3349::kReadTimer));
  EXPECT_EQ(kiv::itemText(page, CQMR3349::kRead), QStringLiteral("开始读取"));
  ASSERT_TRUE(kiv::test::click(page, CQMR3349::kRead));
  EXPECT_EQ(kiv::itemText(page, CQMR3349::kRead), QStringLiteral("停止读取"));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return State(page) == QStringLiteral("开"); }));
  SetInput(false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return State(page) == QStringLiteral("关"); }));
  // Silence must empty the text instead of leaving the last state standing. Once the module
  // answers again, the state returns without another click, so a failed read does not switch
  // reading off.
  SetSilent(kAddress, true);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return State(page).isEmpty(); })) << "no stale state";
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !LogTexts().isEmpty(); })) << "the failed read is a log row";
  SetSilent(kAddress, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return State(page) == QStringLiteral("关"); }));
  ASSERT_TRUE(kiv::test::click(page, CQMR3349::kRead));
  EXPECT_EQ(kiv::itemText(page, CQMR3349::kRead), QStringLiteral("开始读取"));
  EXPECT_TRUE(State(page).isEmpty());
  // How many reads fail depends on timing, so the kind of each row is checked rather than the
  // number of rows.
  for (const QString& row : LogTexts())
    EXPECT_TRUE(row.contains(QStringLiteral("获取DI状态失败")) || row.startsWith(QStringLiteral("模块恢复正常应答"))) << row.toStdString();
  page->DestroyWindow();
  EXPECT_FALSE(page->hasTimer(CQMR3349::kReadTimer));
}

}  // namespace

// The QMR-3452 four-input page against the simulator.
#include "EnergyMeterFixture.h"

#include "pages/energy_1/CQMR3452.h"

namespace energytest {
namespace {

using namespace kiv::energy;

// Drives the four-input page against a simulated module: raw channel codes become scaled texts,
// the interval edit becomes the timer period, and good readings become rows of a CSV file. The
// tests open the page, put codes or silence on the module and, where a reading is needed, start
// acquisition and tick by hand. A tick has to come after the change it is to show, because the
// edits and rows checked afterwards come from the reading that tick makes.
TEST_F(EnergyMeters, FourInputsAtTheirFullScales) {
  CEnergyMeterPage* page = Page(k3452, addr::k3452);
  struct Case {
    double code;
    const char* texts[4];
  };
  // Codes scale linearly over 0 to 65535, and only temperature starts below zero. 29491 is 0.45 of
  // full scale: 0.45 x 400 V gives 180.00 V, while 0.45 x 160 - 40 gives 32.00 ℃.
  const Case cases[] = {
      {0, {"0.00 V", "0.00 A", "-40.00 ℃", "0.00 %R"}},
      {65535, {"400.00 V", "40.00 A", "120.00 ℃", "100.00 %R"}},
      {29491, {"180.00 V", "18.00 A", "32.00 ℃", "45.00 %R"}},
  };
  const int edits[4] = {1209, 1210, 1211, 1212};
  StartManual(page);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    for (int ch = 0; ch < 4; ++ch) HoldRaw(addr::k3452, ch, c.code);
    ASSERT_TRUE(Tick(page));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(page, edits[i]), c.texts[i]);
  }
}

TEST_F(EnergyMeters, IntervalEditGivesTheTimerPeriod) {
  CEnergyMeterPage* page = Page(k3452, addr::k3452);
  EXPECT_EQ(Text(page, CQMR3452::IDC_INTERVAL), "500");
  EXPECT_FALSE(kiv::isItemEnabled(page, ids::kStop));
  struct Case {
    const char* text;
    int period;
    const char* shown;  // the edit after Start
    bool box;
  };
  // A text that is no number: the box, and the period in force stays and is shown.
  const Case cases[] = {{"250", 250, "250", false}, {"abc", 250, "250", true},     {"0", 10, "0", false},
                        {"-5", 10, "-5", false},    {"1000", 1000, "1000", false}, {"1000ms", 1000, "1000", true}};
  // The cases share one page, so their order counts: "abc" falls back to the 250 set just before
  // it, and "1000ms" to the 1000. Numbers under the floor run at 10 but stay in the edit as typed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_boxes.clear();
    kiv::setItemText(page, CQMR3452::IDC_INTERVAL, c.text);
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    EXPECT_EQ(page->timerInterval(kReadTimer), c.period);
    EXPECT_EQ(Text(page, CQMR3452::IDC_INTERVAL), c.shown);
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{QStringLiteral("请输入一个整数。")} : QStringList{});
    EXPECT_FALSE(kiv::isItemEnabled(page, CQMR3452::IDC_INTERVAL));
    EXPECT_FALSE(kiv::isItemEnabled(page, ids::kStart));
    ASSERT_TRUE(kiv::test::click(page, ids::kStop));
    EXPECT_FALSE(page->hasTimer(kReadTimer));
    EXPECT_TRUE(kiv::isItemEnabled(page, CQMR3452::IDC_INTERVAL));
  }
}

TEST_F(EnergyMeters, FourInputRowsCarryTheirLabels) {
  kiv::test::TempDir dir;
  CEnergyMeterPage* page = Page(k3452, addr::k3452);
  for (int ch = 0; ch < 4; ++ch) HoldRaw(addr::k3452, ch, 65535);
  Record(page, dir.file("env.csv"));
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  SetSilent(addr::k3452, true);
  ASSERT_TRUE(Tick(page));
  const QStringList lines = Lines(dir.file("env.csv"));
  ASSERT_EQ(lines.size(), 2) << "a failed read writes no row";
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "电压", "电流", "温度", "湿度"}));
  // Skipping the first 20 characters leaves out the time, which differs on every run.
  EXPECT_EQ(lines[1].mid(20),
            kiv::test::CsvFields({"电压:400.00 V\t", "电流:40.00 A\t", "温度:120.00 ℃\t", "湿度:100.00 %R\t"}));
  EXPECT_EQ(LogTexts(), QStringList{"读取数据失败"}) << "the failed read is a row";
}

TEST_F(EnergyMeters, NoHeaderAfterStopUntilTheNextStart) {
  kiv::test::TempDir dir;
  CEnergyMeterPage* page = Page(k3452, addr::k3452);
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  // The start and stop above came before recording, so opening the file now must not bring out a
  // header left over from that run.
  Record(page, dir.file("late.csv"));
  EXPECT_TRUE(Lines(dir.file("late.csv")).isEmpty());
  StartManual(page);
  EXPECT_EQ(Lines(dir.file("late.csv")).size(), 1);
}

}  // namespace
}  // namespace energytest

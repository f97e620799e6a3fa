// The averaging-meter, thermocouple and one-channel input pages on the simulator: what each model
// shows, history and average, burnout, ambient temperature and calibration, the failure texts and
// the worker's life across Stop and Start.
#include "tests/pages/analog_in_2/AveragingAIFixture.h"

#include "protocol/CallMap.h"

#include <QComboBox>

using namespace avgtest;

namespace {

struct PageCase {
  int address;
  uint32_t code;
  const char* caption;
  const char* model;  // of the log, the AI panel and the recorder
  int ranges;
  const char* firstRange;
};
const PageCase kPageCases[] = {
    {addr::k3362N, 0x2362, "QMR-3362N(8路模拟量采集)", "QMR-3362N", 14, "-10 ～ 10V"},
    {addr::k3104N, 0x2104, "QMR-3104N(16路模拟量输入)", "QMR-3104N", 14, "-150 ～ +150mV"},
    {addr::k3481, 0x3481, "QMR-3481  (8路模拟量采集)", "QMR-3481", 11, "K型(-40～1300℃)"},
    {addr::k3721N, 0x2721, "QMR-3721N(8路热电偶模拟量输入)", "QMR-3721N", 8, "-50～+50mV"},
    {addr::k3341, 0x3341, "QMR-3341  (4路模拟量采集)", "QMR-3341", 8, "K型(-40～1300℃)"},
    {addr::k3575HC, 0x3575, "QMR-3575HC（1路模拟量采集）", "QMR-3575HC", 3, "0 ～ 20mA"},
    {addr::k3575HV, 0x3575, "QMR-3575HV（1路模拟量采集）", "QMR-3575HV", 2, "-20 ～ 20mV"},
};

TEST_F(AveragingAI, EveryModelOpensWithItsCaptionAndRangesAndShowsItsReadings) {
  for (const PageCase& c : kPageCases) {
    SCOPED_TRACE(c.model);
    CAveragingAIPage* page = MakeAvg(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(kiv::itemText(page, Ids(page).caption), QString::fromUtf8(c.caption));
    QComboBox* range = kiv::comboItem(page->AIPanel(), CAIPanel::IDC_FIRST_RANGE);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->count(), c.ranges);
    EXPECT_EQ(range->itemText(0), QString::fromUtf8(c.firstRange));
    ASSERT_TRUE(Start(page));
    const int shown = page->Displays();
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->Displays() > shown; }));
    EXPECT_FALSE(ValueText(page, 0).isEmpty());
    ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
    SetSilent(c.address, true);
    ASSERT_TRUE(kiv::test::click(page, Ids(page).setSafeTime));
    EXPECT_EQ(LogModel(QStringLiteral("设置安全通信时间失败")), QString::fromUtf8(c.model));
    SetSilent(c.address, false);
    ClearLog();
    ClosePage(page);
  }
}

}  // namespace

// The frequency-input page against its simulated module.
#include "pages/base/ReadingState.h"
#include "pages/temperature_weighing/CR6352I.h"
#include "core/PageRows.h"
#include "tests/pages/temperature_weighing/TemperatureFixture.h"

#include <QComboBox>

#include <vector>

using namespace twtest;
using namespace qmrmap;

namespace {

namespace addr {
constexpr int kFrequency = kFrequencyAddress;
}
constexpr uint32_t kR6352I = kFrequencyCode;

class FrequencyPage : public Temperature {
 protected:
  // The page (onClock: its waits on the fixture's page clock).
  CR6352I* Page(bool onClock = false) {
    auto* page = MakePage<CR6352I>(kR6352I, addr::kFrequency);
    if (onClock) {  // the same page on the test's clock
      ClosePage(page);
      page = new CR6352I(*kiv::pages::FindPageRow(kR6352I), kCom, addr::kFrequency);
      m_pages.push_back(page);
      page->SetContext(ClockedContext());
      page->Create(CR6352I::IDD, nullptr);
      // the first reads run in the reading state: nothing can be set until they are shown
      EXPECT_TRUE(kiv::IsReading(page));
      EXPECT_FALSE(page->isEnabled());
    }
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParametersShown(); }));
    SentFrames();
    return page;
  }
  // First registers of the register reads (function 3 or 4) sent since the last call.
  std::vector<int> ReadsSent() {
    std::vector<int> regs;
    for (const QByteArray& f : SentFrames())
      if (f.size() >= 4 && (f[1] == 3 || f[1] == 4)) regs.push_back(uint8_t(f[2]) << 8 | uint8_t(f[3]));
    return regs;
  }
};

TEST_F(FrequencyPage, ShowsTheLimitsAndTheOutputRange) {
  struct Case {
    uint32_t range;
    int row;
  } cases[] = {{11, 0}, {8, 1}, {9, 2}, {12, -1}};
  SetValue(addr::kFrequency, bCntMax, 0, 1200);
  SetValue(addr::kFrequency, bCntMin, 0, 40);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    SetValue(addr::kFrequency, bAoRange, 0, c.range);
    CR6352I* page = Page();
    EXPECT_EQ(kiv::itemText(page, CR6352I::IDC_UPPER), QStringLiteral("1200"));
    EXPECT_EQ(kiv::itemText(page, CR6352I::IDC_LOWER), QStringLiteral("40"));
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CR6352I::IDC_OUTPUT_RANGE)), c.row);
    EXPECT_FALSE(kiv::isItemEnabled(page, CR6352I::IDC_OUTPUT_RANGE));
  }
  EXPECT_TRUE(LogTexts().isEmpty());
}

// Limits never read show nothing (not "0"), also after a refused typed limit.
TEST_F(FrequencyPage, FailedReadsAreLoggedAndShowNothing) {
  SetSilent(addr::kFrequency, true);
  CR6352I* page = Page();
  for (int id : {CR6352I::IDC_UPPER, CR6352I::IDC_LOWER}) EXPECT_EQ(kiv::itemText(page, id), QString()) << id;
  for (const char* text : {"读取输入量程上限失败", "读取输入量程下限失败", "读取AO输出量程失败"})
    EXPECT_EQ(LogCount(QString::fromUtf8(text)), 1) << text;
  kiv::test::type(page, CR6352I::IDC_UPPER, QStringLiteral("abc"));
  kiv::test::click(page, CR6352I::IDC_SET_UPPER);
  EXPECT_EQ(kiv::itemText(page, CR6352I::IDC_UPPER), QString());
}

// A limit past its register is refused with the same box as a text that is no number, never cut
// to 16 bits.
TEST_F(FrequencyPage, TypedLimitsAreCutToIntegersAndTextThatIsNoNumberOrPastTheRegisterIsRefused) {
  struct Case {
    int edit, button, block;
    const char* typed;
    uint32_t written;  // 1200: unchanged
    int boxes;
  } cases[] = {
      {CR6352I::IDC_UPPER, CR6352I::IDC_SET_UPPER, bCntMax, "12.9", 12, 0},
      {CR6352I::IDC_LOWER, CR6352I::IDC_SET_LOWER, bCntMin, " 7x", 7, 0},
      {CR6352I::IDC_UPPER, CR6352I::IDC_SET_UPPER, bCntMax, "65535", 65535, 0},
      {CR6352I::IDC_UPPER, CR6352I::IDC_SET_UPPER, bCntMax, "abc", 1200, 1},
      {CR6352I::IDC_LOWER, CR6352I::IDC_SET_LOWER, bCntMin, "", 1200, 1},
      {CR6352I::IDC_LOWER, CR6352I::IDC_SET_LOWER, bCntMin, "-1", 1200, 1},
      {CR6352I::IDC_UPPER, CR6352I::IDC_SET_UPPER, bCntMax, "65536", 1200, 1},
      {CR6352I::IDC_LOWER, CR6352I::IDC_SET_LOWER, bCntMin, "70000", 1200, 1},
      {CR6352I::IDC_LOWER, CR6352I::IDC_SET_LOWER, bCntMin, "-5", 1200, 1},
      {CR6352I::IDC_UPPER, CR6352I::IDC_SET_UPPER, bCntMax, "1e10", 1200, 1},
      {CR6352I::IDC_UPPER, CR6352I::IDC_SET_UPPER, bCntMax, "65535.7", 65535, 0},
  };
  CR6352I* page = Page();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetValue(addr::kFrequency, c.block, 0, 1200);
    m_boxes.clear();
    SentFrames();
    kiv::test::type(page, c.edit, QString::fromUtf8(c.typed));
    kiv::test::click(page, c.button);
    EXPECT_EQ(Value(addr::kFrequency, c.block, 0), c.written);
    EXPECT_EQ(m_boxes.count(), c.boxes);
    if (c.boxes) {
      EXPECT_TRUE(SentFrames().empty());
      EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的数值")});
    }
    if (c.boxes) {
      EXPECT_NE(kiv::itemText(page, c.edit), QString::fromUtf8(c.typed));  // the old value again
    }
  }
  SetSilent(addr::kFrequency, true);
  kiv::test::type(page, CR6352I::IDC_LOWER, QStringLiteral("3"));
  kiv::test::click(page, CR6352I::IDC_SET_LOWER);
  EXPECT_EQ(LogCount(QStringLiteral("设置输入量程下限失败")), 1);
  EXPECT_EQ(kiv::itemText(page, CR6352I::IDC_LOWER), QStringLiteral("7")) << "the lower limit the module took last";
}

TEST_F(FrequencyPage, AcquisitionReadsEveryHalfSecondAndStopsWithinOnePause) {
  CR6352I* page = Page(true);
  ASSERT_TRUE(kiv::test::click(page, CR6352I::IDC_ACQUIRE));
  EXPECT_EQ(kiv::itemText(page, CR6352I::IDC_ACQUIRE), QStringLiteral("停止采集"));
  for (int id : {CR6352I::IDC_UPPER, CR6352I::IDC_LOWER, CR6352I::IDC_SET_UPPER, CR6352I::IDC_SET_LOWER})
    EXPECT_FALSE(kiv::isItemEnabled(page, id)) << id;
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(page, CR6352I::IDC_FREQUENCY) == "500.0"; }));
  ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, std::chrono::seconds(5)));
  EXPECT_EQ(ReadsSent(), std::vector<int>{0});  // one read, then the pause

  m_pageClock.advance(std::chrono::milliseconds(CR6352I::kReadPeriodMs));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !ReadsSent().empty(); }));
  ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, std::chrono::seconds(5)));

  ASSERT_TRUE(kiv::test::click(page, CR6352I::IDC_ACQUIRE));  // the clock stands still: the pause ends by the stop
  EXPECT_FALSE(page->IsAcquiring());
  EXPECT_EQ(kiv::itemText(page, CR6352I::IDC_ACQUIRE), QStringLiteral("开始采集"));
  EXPECT_TRUE(kiv::isItemEnabled(page, CR6352I::IDC_SET_UPPER));
}

// Silent while acquiring: the frequency is not read (not its last value, not 0.0), the run is one
// row when it goes and one when it is back; a new run shows nothing of the last one.
TEST_F(FrequencyPage, AFailedFrequencyReadIsNotRead) {
  CR6352I* page = Page(true);
  kiv::test::click(page, CR6352I::IDC_ACQUIRE);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(page, CR6352I::IDC_FREQUENCY) == "500.0"; }));
  ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, std::chrono::seconds(5)));
  SetSilent(addr::kFrequency, true);
  m_pageClock.advance(std::chrono::milliseconds(CR6352I::kReadPeriodMs));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("读取AI输入频率失败")) == 1; }));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(page, CR6352I::IDC_FREQUENCY).isEmpty(); }));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, std::chrono::seconds(5)));
    m_pageClock.advance(std::chrono::milliseconds(CR6352I::kReadPeriodMs));
  }
  SetSilent(addr::kFrequency, false);
  ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, std::chrono::seconds(5)));
  m_pageClock.advance(std::chrono::milliseconds(CR6352I::kReadPeriodMs));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(page, CR6352I::IDC_FREQUENCY) == "500.0"; }));
  const QStringList rows = LogTexts().filter(QStringLiteral("读取AI输入频率失败"));
  ASSERT_EQ(rows.size(), 2) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(rows[1].startsWith(QStringLiteral("模块恢复正常应答（读取AI输入频率失败，连续")));
  kiv::test::click(page, CR6352I::IDC_ACQUIRE);
  SetSilent(addr::kFrequency, true);
  kiv::test::click(page, CR6352I::IDC_ACQUIRE);
  EXPECT_EQ(kiv::itemText(page, CR6352I::IDC_FREQUENCY), "") << "not the previous run's value";
  kiv::test::click(page, CR6352I::IDC_ACQUIRE);
}

// Opened while silent, the acquisition asks again for the limits and the output range once the
// module answers.
TEST_F(FrequencyPage, AcquisitionAsksAgainForTheParametersTheStartUpCouldNotRead) {
  SetValue(addr::kFrequency, bCntMax, 0, 1200);
  SetValue(addr::kFrequency, bCntMin, 0, 40);
  SetValue(addr::kFrequency, bAoRange, 0, 8);
  SetSilent(addr::kFrequency, true);
  CR6352I* page = Page();
  EXPECT_FALSE(page->ParametersComplete());
  kiv::test::click(page, CR6352I::IDC_ACQUIRE);
  SetSilent(addr::kFrequency, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParametersComplete(); }));
  EXPECT_EQ(kiv::itemText(page, CR6352I::IDC_UPPER), QStringLiteral("1200"));
  EXPECT_EQ(kiv::itemText(page, CR6352I::IDC_LOWER), QStringLiteral("40"));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CR6352I::IDC_OUTPUT_RANGE)), 1);
  kiv::test::click(page, CR6352I::IDC_ACQUIRE);
}

TEST_F(FrequencyPage, Picture) {
  SetValue(addr::kFrequency, bCntMax, 0, 10000);
  SetValue(addr::kFrequency, bAoRange, 0, 8);
  CR6352I* page = Page();
  kiv::test::click(page, CR6352I::IDC_ACQUIRE);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(page, CR6352I::IDC_FREQUENCY) == "500.0"; }));
  kiv::test::click(page, CR6352I::IDC_ACQUIRE);
  page->resize(page->sizeHint());
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile("r6352i-page.png")));
}

}  // namespace

namespace {

// The page as the program shows it on the demo bus (9600 bps at line speed, real time).
class FrequencyPageOnTheDemoBus : public Temperature {
 protected:
  FrequencyPageOnTheDemoBus() { m_demoBus = true; }
};

TEST_F(FrequencyPageOnTheDemoBus, ReadsTheMovingFrequency) {
  constexpr int kDemoAddress = 21;
  auto* page = MakePage<CR6352I>(kR6352I, kDemoAddress);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParametersShown(); }));
  // The module starts in an output range of its table.
  EXPECT_EQ(kiv::comboItem(page, CR6352I::IDC_OUTPUT_RANGE)->currentText(), QStringLiteral("0 ～ 20mA"));
  kiv::test::click(page, CR6352I::IDC_ACQUIRE);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Frequency().ValueOr(0) > 0; }));
  kiv::test::click(page, CR6352I::IDC_ACQUIRE);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('\n').toStdString();
  page->resize(page->sizeHint());
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile("r6352i-page-demo-bus.png")));
}

}  // namespace

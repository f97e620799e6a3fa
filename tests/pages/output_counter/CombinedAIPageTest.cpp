// The four-input, one-DI, one-DO page: the tab host, and the AI tab's capped codes, CSV columns
// and life behind the other tab; both tabs on the demo bus.
#include "tests/pages/output_counter/CombinedPage.h"

namespace aotest {
namespace {

// ---- host ----

TEST_F(CombinedPage, WithoutItsPortThePageBoxesAndMakesNoTabs) {
  const kiv::pages::PageRow* row = kiv::pages::FindPageRow(k3437);
  ASSERT_NE(row, nullptr);
  auto* page = new CQMR3437(*row, kCom + 1, kAddr);
  page->SetContext(Context(), row);
  page->Create(row->templateId, nullptr);
  m_pages.push_back(page);
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("未找到设备信息，操作无效。")});
  EXPECT_EQ(page->Tabs()->count(), 0);
  EXPECT_EQ(page->AITab(), nullptr);
  ClosePage(page);
}

// The first reads run on the page's worker: a silent module keeps the window serving events.
TEST_F(CombinedPage, ASilentModuleLeavesTheWindowResponsive) {
  SetSilent(kAddr, true);
  const kiv::pages::PageRow* row = kiv::pages::FindPageRow(k3437);
  auto* page = new CQMR3437(*row, kCom, kAddr);
  page->SetContext(Context(), row);
  page->Create(row->templateId, nullptr);
  m_pages.push_back(page);
  page->show();
  EXPECT_TRUE(kiv::IsReading(page));
  bool served = false;
  QTimer::singleShot(0, page, [&] { served = true; });
  ASSERT_TRUE(kiv::test::waitUntil([&] { return served; }));
  EXPECT_TRUE(kiv::IsReading(page)) << "the timer waited for the module's time-outs";
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
  EXPECT_EQ(kiv::comboItem(page->DIOTab(), io::kDIMode)->currentIndex(), -1);
  EXPECT_EQ(LogCount(QStringLiteral("获取DI输入模式失败!")), 1);
  ClosePage(page);
}

// A start on a silent module leaves nobody stuck: once the output poller finds the module answering,
// both tabs' first reads are asked again and show the module's modes, ranges and units.
TEST_F(CombinedPage, WhatAFailedStartCouldNotReadIsReadOnceTheModuleAnswers) {
  SetSilent(kAddr, true);
  CQMR3437* page = OpenPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
  CQMR3437DIO* dio = page->DIOTab();
  CAIPanel* panel = page->AITab()->AIPanel();
  ASSERT_TRUE(NextRefreshes(dio, 1));  // a poll while silent too
  ASSERT_EQ(kiv::comboItem(dio, io::kDIMode)->currentIndex(), -1);
  ASSERT_FALSE(panel->IsRangeKnown(0));
  SetSilent(kAddr, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    return dio->ModesRead() && panel->IsRangeKnown(3) && !kiv::IsReading(page);
  }));
  EXPECT_EQ(kiv::comboItem(dio, io::kDIMode)->currentIndex(), dio->DIMode().Value() - 1);
  EXPECT_EQ(kiv::comboItem(dio, io::kDOMode)->currentIndex(), dio->DOMode().Value() - 1);
  for (int ch = 0; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_TRUE(panel->IsRangeKnown(ch));
    EXPECT_GE(kiv::comboItem(panel, CAIPanel::IDC_FIRST_RANGE + ch)->currentIndex(), 0);
    EXPECT_FALSE(kiv::itemText(panel, CAIPanel::IDC_FIRST_UNIT + ch).isEmpty());
  }
  EXPECT_NE(kiv::isChecked(dio, io::kReverse), kiv::BST_INDETERMINATE);
  ClosePage(page);
}

TEST_F(CombinedPage, OpensOnTheAITabWithBothTabsAndWritesNothing) {
  SentFrames();
  CQMR3437* page = OpenPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Tabs()->count(), 2);
  EXPECT_EQ(page->Tabs()->GetItemText(0), "AI");
  EXPECT_EQ(page->Tabs()->GetItemText(1), "DIO");
  EXPECT_EQ(page->Tabs()->GetDrawMode(), 1);
  EXPECT_EQ(g_TabLookFlags, uint32_t(ETC_ALL));
  EXPECT_TRUE(page->AITab()->isVisible());
  EXPECT_FALSE(page->DIOTab()->isVisible());
  QComboBox* range = kiv::comboItem(page->AITab()->AIPanel(), CAIPanel::IDC_FIRST_RANGE + 1);
  EXPECT_EQ(range->currentText(), "0 ～ 2.5V");
  EXPECT_EQ(range->count(), 5);
  EXPECT_EQ(kiv::itemText(page->DIOTab(), io::kDIMode), "普通DI输入");
  EXPECT_EQ(kiv::itemText(page->DIOTab(), io::kDOMode), "立即输出");
  EXPECT_TRUE(page->DIOTab()->DOPoller().isArmed());
  EXPECT_EQ(Writes(), 0);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// ---- AI tab ----

// Channels 1 and 3 are in 0~2.5 V: 3000 there reads as 2047 does; 0~5 V takes 3000 as it is.
TEST_F(CombinedPage, ACodeAbove2047In0To2_5VIsTakenAs2047InDisplayWaveformAndCsv) {
  const std::pair<int, double> held[] = {{0, 3000}, {1, 3000}, {2, 2047}, {3, 2047}};
  for (const auto& [ch, raw] : held) HoldRaw(kAddr, ch, raw);
  CQMR3437* page = OpenPage();
  ASSERT_NE(page, nullptr);
  CQMR3437AI* ai = page->AITab();
  ASSERT_TRUE(Start(ai));
  const QString path = Record(ai);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return FileLines(path).size() >= 2 && !ValueText(ai, 3).isEmpty(); }));
  EXPECT_EQ(ValueText(ai, 1), ValueText(ai, 3));
  EXPECT_NE(ValueText(ai, 0), ValueText(ai, 2));
  EXPECT_EQ(ai->WaveForm()->Samples(1).back(), ai->WaveForm()->Samples(3).back());
  EXPECT_NE(ai->WaveForm()->Samples(0).back(), ai->WaveForm()->Samples(2).back());
  const QStringList row = Fields(FileLines(path)[1]);
  ASSERT_EQ(row.size(), 5);
  EXPECT_EQ(row[2], row[4]);
  EXPECT_EQ(row[2], ValueText(ai, 1));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// The fixed-on channels can be switched off in the panel once stopped; the columns follow, and a
// channel left out of the file shows no live value either.
TEST_F(CombinedPage, OnlyTheEnabledChannelsHaveColumnsOfTwentyBytes) {
  CQMR3437* page = OpenPage();
  ASSERT_NE(page, nullptr);
  CQMR3437AI* ai = page->AITab();
  ASSERT_TRUE(Start(ai));
  EXPECT_FALSE(kiv::isItemEnabled(ai->AIPanel(), CAIPanel::IDC_FIRST_RANGE)) << "ranges locked while running";
  ASSERT_TRUE(Stop(ai));
  for (int ch : {1, 3}) ASSERT_TRUE(kiv::test::click(ai->AIPanel(), CAIPanel::IDC_FIRST_CHECK + ch));
  ASSERT_TRUE(Start(ai));
  const QString path = Record(ai);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return FileLines(path).size() >= 3; }));
  const QStringList lines = FileLines(path);
  EXPECT_EQ(Fields(lines[0]), (QStringList{"Time", "AI0(V)", "AI2(V)"}));
  for (const QString& line : lines.mid(0, 3)) {
    SCOPED_TRACE(line.toStdString());
    EXPECT_EQ(line.toLatin1().size(), 3 * 20);
    EXPECT_EQ(Fields(line).size(), 3);
  }
  ASSERT_TRUE(WaitReadings(ai, 2));
  kiv::test::processEvents();
  for (int ch : {1, 3}) EXPECT_EQ(ValueText(ai, ch), QString()) << ch;
  for (int ch : {0, 2}) EXPECT_FALSE(ValueText(ai, ch).isEmpty()) << ch;
}

TEST_F(CombinedPage, AcquisitionGoesOnBehindTheDIOTabAndTheLastValuesShowOnReturn) {
  CQMR3437* page = OpenPage();
  ASSERT_NE(page, nullptr);
  CQMR3437AI* ai = page->AITab();
  ASSERT_TRUE(Start(ai));
  const QString path = Record(ai);
  ASSERT_TRUE(WaitReadings(ai, 2));
  page->Tabs()->setCurrentIndex(1);
  EXPECT_EQ(page->CurrentTab(), 1);
  EXPECT_FALSE(ai->isVisible());
  const int displays = ai->Displays();
  const qsizetype rows = FileLines(path).size();
  HoldRaw(kAddr, 2, 1024);
  const QString held = QString::asprintf("%0.3f", 1024 * 5.0 / 4096);
  // Readings made before the hold may still be on their way to the page: the wait is for rows that
  // went on and for the last one carrying the held value.
  const qsizetype column = Fields(FileLines(path).value(0)).indexOf(QStringLiteral("AI2(V)"));
  ASSERT_GT(column, 0);
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    const QStringList lines = FileLines(path);
    return lines.size() > rows + 3 && Fields(lines.last()).value(column) == held;
  }));
  EXPECT_EQ(ai->Displays(), displays) << "no display while hidden";
  page->Tabs()->setCurrentIndex(0);
  EXPECT_EQ(ai->Displays(), displays + 1) << "the last reading at once";
  EXPECT_EQ(ValueText(ai, 2), held);
}
// ---- the demo bus ----

class CombinedDemoBus : public CombinedPage {
 protected:
  void SetUp() override {
    UseDemoBus();
    CombinedPage::SetUp();
  }
};

TEST_F(CombinedDemoBus, BothTabsReadTheModuleAndAreSaved) {
  CQMR3437* page = Open<CQMR3437>(k3437, 76);
  ASSERT_NE(page, nullptr);
  page->show();
  ASSERT_TRUE(kiv::test::click(page->AITab(), 1352));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->AITab()->Displays() >= 2; }));
  EXPECT_LE(page->sizeHint().width(), 1006 - 30) << "fits the page host";
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3437_AI.png"))));
  page->Tabs()->setCurrentIndex(1);
  ASSERT_TRUE(kiv::test::click(page->DIOTab(), io::kStartRead));
  ASSERT_TRUE(NextInputShows(page->DIOTab(), 2));
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3437_DIO.png"))));
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

}  // namespace
}  // namespace aotest

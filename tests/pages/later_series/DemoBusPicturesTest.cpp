// The later-series pages on the demo bus, saved as pictures to look at.
#include "pages/later_series/CQMR3142.h"
#include "pages/later_series/CQMR3142_AI.h"
#include "pages/later_series/CQMR3142_AI_Set.h"
#include "pages/later_series/CQMR3142_AO.h"
#include "pages/later_series/CQMR3142_DI.h"
#include "pages/later_series/CQMR3142_DO.h"
#include "pages/later_series/CQMR323BF.h"
#include "pages/later_series/CQMR3312.h"
#include "pages/later_series/CQMR35642.h"
#include "pages/later_series/CQMR3549A.h"
#include "tests/pages/later_series/LaterSeriesFixture.h"
#include "tests/support/Drive.h"

#include <QTabWidget>

#include <memory>

using namespace later;

namespace {

// Runs the fixture's pages against the demo bus. The tests drive each page through its own
// controls, wait on the page's counters and flags instead of fixed delays, and save a picture once
// the state to be seen is there.
class DemoBus : public LaterSeries {
 protected:
  // Set in the constructor because gtest runs it before SetUp, so the base fixture's set-up
  // already sees the flag.
  DemoBus() { m_demoBus = true; }
};

TEST_F(DemoBus, TheDOBoardPagesReadTheirModulesAndAreSaved) {
  // The name serves both as the trace label and in the file name: "QMR-3469A" is saved as
  // demo_QMR-3469A.png.
  const struct {
    uint32_t code;
    int address;
    const char* name;
  } pages[] = {{0x3469A, 2, "QMR-3469A"}, {0x3681B, 219, "QMR-3681B"}};
  for (const auto& s : pages) {
    SCOPED_TRACE(s.name);
    auto* page = MakePage<CNewerDOPage>(s.code, s.address);
    ASSERT_NE(page, nullptr);
    page->show();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
    // The lamp must be read as off before the click: a click on a lamp still unknown asks for the
    // output off, and the wait for on below would then time out.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(page, 1)->state() == kiv::PictureState::Off; }));
    // A poll that read before the switch may still be shown: wait for two after it.
    auto polls = std::make_shared<int>(0);
    // The lambda holds its own reference to the counter, so a poll signalled after this loop pass
    // has ended still has a valid target. With the page as context, the connection ends with the
    // page.
    QObject::connect(page, &CNewerDOPage::statesPolled, page, [polls] { ++*polls; });
    ASSERT_TRUE(kiv::test::click(page, page->Model().firstLamp + 1));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return *polls >= 2 && Lamp(page, 1)->state() == kiv::PictureState::On; }));
    // The first tab in pulse mode: every group of the sub-page shown.
    ASSERT_TRUE(kiv::test::choose(Sub(page, 0), subids::kMode, 3));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.name))));
  }
  // Checked once after the loop, so a log line or message box from either board fails the test.
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(DemoBus, TheThirtyTwoOutputPageAcquiresAndIsSaved) {
  auto* page = MakePage<CQMR35642>(0xC8CEE610, 220);
  ASSERT_NE(page, nullptr);
  page->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
  ASSERT_TRUE(kiv::test::click(page, 57350 + 3));
  ASSERT_TRUE(kiv::test::click(page, 1584));
  // Waiting for a finished cycle keeps the picture from being taken before the acquisition has run
  // once.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Cycles() >= 1; }));
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-35642.png"))));
  // Only log lines containing "失败" (failed) count here; other messages are allowed, unlike in the
  // DO board test, which wants an empty log.
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(DemoBus, TheListTabRelayAndCounterPagesReadTheirModulesAndAreSaved) {
  auto save = [](QWidget* page, const char* name) {
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(name))));
  };
  auto* list = MakePage<CQMR3549A>(0xC8CF279F, 122);
  ASSERT_NE(list, nullptr);
  list->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return list->ParamsRead() && list->Polls() >= 1; }));
  save(list, "QMR-3549A");
  kiv::itemAs<QTabWidget>(list, 2540)->setCurrentIndex(1);
  save(list, "QMR-3549A_DO");
  // Both relay pages open with the same code, so the model name checked below cannot come from the
  // code alone. std::pair deduces const char* for the names, which gives both entries one type
  // although the literals differ in length.
  for (const auto& [address, name] : {std::pair{123, "QMR-3312D"}, std::pair{124, "QMR-3312DY"}}) {
    SCOPED_TRACE(name);
    auto* relays = MakePage<CQMR3312>(0x3312, address);
    ASSERT_NE(relays, nullptr);
    relays->show();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return relays->StartupShown() && relays->Polls() >= 1; }));
    EXPECT_EQ(relays->m_strModel, QString::fromUtf8(name));
    // A poll that read before the switch may still be shown: wait for two after it.
    const int polls = relays->Polls();
    ASSERT_TRUE(kiv::test::click(relays, 1368));
    // The count is compared with the one taken before the click: from 4 polls, the wait ends at 6
    // or later, and only if the text also reads "1".
    ASSERT_TRUE(kiv::test::waitUntil([&] { return relays->Polls() >= polls + 2 && kiv::itemText(relays, 1224) == "1"; }));
    save(relays, name);
  }
  auto* counter = MakePage<CQMR323BF>(0x323BF, 7);
  ASSERT_NE(counter, nullptr);
  counter->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return counter->StartupShown(); }));
  ASSERT_TRUE(kiv::test::click(counter, 2118));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return counter->CountReads() >= 1; }));
  save(counter, "QMR-323BF");
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

// The combination module: each tab in view, acquiring, and the settings window.
TEST_F(DemoBus, TheCombinationPageAndItsTabsAreSaved) {
  auto* page = MakePage<CQMR3142>(0x3142, 221);
  ASSERT_NE(page, nullptr);
  page->show();
  // One wait covers the AI, AO and DI tabs; the DO tab gets its own wait below, after it has been
  // brought into view.
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    return page->AITab()->SettingsArrived() && page->AOTab()->ReadsShown() > 0 && page->DITab()->FirstPassShown();
  }));
  CQMR3142_AI* ai = page->AITab();
  ASSERT_TRUE(kiv::test::type(ai, CQMR3142_AI::IDC_INTERVAL, QStringLiteral("100")));
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return ai->Displays() >= 3; }));
  // Grabs the whole page, so the tab current at the call decides what the picture shows; each tab
  // is selected before its save.
  const auto save = [&](const char* name) {
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3142_%1.png").arg(name))));
  };
  save("AI");
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_STOP));
  page->Tabs()->setCurrentIndex(CQMR3142::kAOTab);
  save("AO");
  page->Tabs()->setCurrentIndex(CQMR3142::kDITab);
  save("DI");
  page->Tabs()->setCurrentIndex(CQMR3142::kDOTab);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->DOTab()->FirstPassShown(); }));
  save("DO");
  // The settings window is grabbed by itself, since the lambda above captures only the page.
  CQMR3142_AI_Set* set = ai->SettingsDialog();
  set->show();
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(set, kiv::test::screenFile(QStringLiteral("demo_QMR-3142_AI_Set.png"))));
  set->hide();
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

}  // namespace

// The later-series pages on the demo bus, saved as pictures to look at.
#include "pages/later_series/CQMR35642.h"
#include "tests/pages/later_series/LaterSeriesFixture.h"
#include "tests/support/Drive.h"

#include <memory>

using namespace later;

namespace {

class DemoBus : public LaterSeries {
 protected:
  DemoBus() { m_demoBus = true; }
};

TEST_F(DemoBus, TheDOBoardPagesReadTheirModulesAndAreSaved) {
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
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(page, 1)->state() == kiv::PictureState::Off; }));
    // A poll that read before the switch may still be shown: wait for two after it.
    auto polls = std::make_shared<int>(0);
    QObject::connect(page, &CNewerDOPage::statesPolled, page, [polls] { ++*polls; });
    ASSERT_TRUE(kiv::test::click(page, page->Model().firstLamp + 1));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return *polls >= 2 && Lamp(page, 1)->state() == kiv::PictureState::On; }));
    // The first tab in pulse mode: every group of the sub-page shown.
    ASSERT_TRUE(kiv::test::choose(Sub(page, 0), subids::kMode, 3));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.name))));
  }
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
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Cycles() >= 1; }));
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-35642.png"))));
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

}  // namespace

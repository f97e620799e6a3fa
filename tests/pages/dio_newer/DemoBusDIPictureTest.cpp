// The per-channel DI page and the DI/DO page on the demo bus, saved as pictures to look at.
#include "dialogs/digital/CDOChannelPage.h"
#include "pages/base/CEnTabCtrl.h"
#include "pages/dio_newer/CDIChannelPage.h"
#include "pages/dio_newer/CNewerDIPage.h"
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/dio_newer/NewerDOModels.h"
#include "pages/dio_newer/CQMR3647MB.h"
#include "pages/dio_newer/CQMR3647N.h"
#include "pages/dio_newer/Pages.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/pages/dio_newer/DIDOFixture.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

namespace {

// Opens three pages on the demo bus, waits until their values have been polled and saves each as a
// picture. The input page is opened directly, while the two combined pages go through OpenPolled,
// which shows the page and waits for the first lamp of each side. Two of the tests then change
// channel modes before the picture, so that it shows more than the state at opening. Each test
// ends by comparing the whole log.
class DemoBusDI : public diodotest::DIDOFixture {
 protected:
  void SetUp() override {
    // The demo bus is chosen before the base SetUp runs, the same order as in the tab page's
    // fixture.
    UseDemoBus();
    DIDOFixture::SetUp();
  }
  // The DI/DO page once read and its first lamps of each side polled.
  template <class Page>
  Page* OpenPolled(uint32_t code, int address) {
    auto* page = OpenDIDO<Page>(code, address);
    // A null return covers both a page that did not open and one without a DI side, and the
    // callers assert on it before using the page.
    if (!page || !page->DISide()) return nullptr;
    page->show();
    auto* in = kiv::itemAs<kiv::StatePicture>(page->DISide(), kiv::dio_newer::dipageids::kFirstLamp);
    auto* out = kiv::itemAs<kiv::StatePicture>(page->DOSide(), kiv::dio_newer::ids::kFirstLamp);
    // An ASSERT macro needs a function returning void, so this is an EXPECT: if the lamps stay
    // Unknown the failure is recorded, yet the page is still returned and the caller goes on.
    EXPECT_TRUE(kiv::test::waitUntil(
        [&] { return in->state() != kiv::PictureState::Unknown && out->state() != kiv::PictureState::Unknown; }));
    return page;
  }
};

TEST_F(DemoBusDI, TheSixteenInputPageReadsItsModuleAndIsSaved) {
  auto* page = MakePage<CNewerDIPage>(0xC79962BE, 68);
  ASSERT_NE(page, nullptr);
  page->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamPasses() == 1; }));
  auto* lamp = kiv::itemAs<kiv::StatePicture>(page, kiv::dio_newer::dipageids::kFirstLamp);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return lamp->state() != kiv::PictureState::Unknown; }));
  ASSERT_TRUE(kiv::test::choose(page->ChannelPage(0), kiv::dio_newer::diids::kMode, 1));
  // Events still queued by the mode change are handled before the grab, so the picture shows their
  // result.
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3958N.png"))));
  // No row is expected here, unlike on the combined pages, which log the start and end of their
  // read; on failure the rows are printed joined by '|'.
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(DemoBusDI, TheDIDOPageReadsItsModuleAndIsSaved) {
  auto* page = OpenPolled<CQMR3647N>(0x2647, 69);
  ASSERT_NE(page, nullptr);
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3647N.png"))));
  EXPECT_EQ(LogTexts(), QStringList({"读取界面参数......", "停止读取界面参数......"}));
}

// Saved with a DI tab in counter mode and a DO tab in pulse mode.
TEST_F(DemoBusDI, TheDIDOPageWithFilterReadsItsModuleAndIsSaved) {
  auto* page = OpenPolled<CQMR3647MB>(0x78509273, 189);
  ASSERT_NE(page, nullptr);
  CDOChannelPage* out = page->DOSide()->ChannelPage(0);
  ASSERT_TRUE(kiv::test::choose(page->DISide()->ChannelPage(0), kiv::dio_newer::diids::kMode, 1));
  // Input channel 0 and output channel 0 are set separately, each through its own side's sub-page,
  // so one picture shows both modes.
  ASSERT_TRUE(kiv::test::choose(out, kiv::digital::doids::kMode, 3));
  ASSERT_TRUE(kiv::test::type(out, kiv::digital::doids::kLowWidth, QStringLiteral("30")));
  ASSERT_TRUE(kiv::test::type(out, kiv::digital::doids::kHighWidth, QStringLiteral("10")));
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3647MB.png"))));
  EXPECT_EQ(LogTexts(), QStringList({"读取界面参数......", "停止读取界面参数......"}));
}

}  // namespace

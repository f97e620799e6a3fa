// The per-channel DI page and the DI/DO page on the demo bus, saved as pictures to look at.
#include "pages/base/CEnTabCtrl.h"
#include "pages/dio_newer/CDIChannelPage.h"
#include "pages/dio_newer/CNewerDIPage.h"
#include "pages/dio_newer/CNewerDOPage.h"
#include "pages/dio_newer/CQMR3647N.h"
#include "pages/dio_newer/Pages.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

namespace {

class DemoBusDI : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = kiv::dio_newer::PageCreators();
    m_busFile = "sim/demo-bus-full.ini";
    m_timeoutMs = 300;
    SimulatedPort::SetUp();
  }
};

TEST_F(DemoBusDI, TheSixteenInputPageReadsItsModuleAndIsSaved) {
  auto* page = MakePage<CNewerDIPage>(0xC79962BE, 68);
  ASSERT_NE(page, nullptr);
  page->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamPasses() == 1; }, 15000));
  auto* lamp = kiv::itemAs<kiv::StatePicture>(page, kiv::dio_newer::dipageids::kFirstLamp);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return lamp->state() != kiv::PictureState::Unknown; }, 8000));
  ASSERT_TRUE(kiv::test::choose(page->ChannelPage(0), kiv::dio_newer::diids::kMode, 1));
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3958N.png"))));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(DemoBusDI, TheDIDOPageReadsItsModuleAndIsSaved) {
  auto* page = MakePage<CQMR3647N>(0x2647, 69);
  ASSERT_TRUE(page && page->DISide() && page->DOSide());
  page->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->DISide()->ParamPasses() == 1 && page->DOSide()->ParamsRead(); }, 15000));
  auto* in = kiv::itemAs<kiv::StatePicture>(page->DISide(), kiv::dio_newer::dipageids::kFirstLamp);
  auto* out = kiv::itemAs<kiv::StatePicture>(page->DOSide(), kiv::dio_newer::ids::kFirstLamp);
  ASSERT_TRUE(kiv::test::waitUntil(
      [&] { return in->state() != kiv::PictureState::Unknown && out->state() != kiv::PictureState::Unknown; }, 8000));
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3647N.png"))));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

}  // namespace

// The per-channel DI page on the demo bus, saved as a picture to look at.
#include "pages/base/CEnTabCtrl.h"
#include "pages/dio_newer/CDIChannelPage.h"
#include "pages/dio_newer/CNewerDIPage.h"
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

}  // namespace

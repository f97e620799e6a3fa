// The QMR-3647C's DI/DO tab page on the demo bus: both tabs saved as pictures to look at.
#include "pages/dio_newer/CQMR3647C.h"
#include "pages/dio_newer/CQMR3647C_DI.h"
#include "pages/dio_newer/CQMR3647C_DO.h"
#include "pages/dio_newer/CQMR3647C_DOMode.h"
#include "pages/dio_newer/Pages.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>

using namespace kiv::dio_newer;

namespace {

// Drives the combined DI/DO tab page against the demo bus and saves a picture of each tab. The
// test first waits until one read-back has finished and the first input lamp has left Unknown,
// then switches to the second tab, clicks an output on and changes a channel's mode through its
// dialog. The closing checks are about what the whole run left behind: the stored mode, the cursor
// and the log.
constexpr uint32_t k3647C = 0xC799A84B;
constexpr int kDemoAddress = 163;

class DemoBusDIDOTabs : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = PageCreators();
    UseDemoBus();
    SimulatedPort::SetUp();
  }
};

TEST_F(DemoBusDIDOTabs, BothTabsReadTheModuleAndAreSaved) {
  auto* page = MakePage<CQMR3647C>(k3647C, kDemoAddress);
  ASSERT_TRUE(page && page->DOTab());
  page->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadBacks() == 1 && !page->ReadBackRunning(); }));
  auto* lamp = kiv::itemAs<kiv::StatePicture>(page->DITab(), tabids::kFirstDILamp);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return lamp->state() != kiv::PictureState::Unknown; }));
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3647C_DI.png"))));
  // A switched output: the hidden DO tab shows the polled states when shown.
  page->Tabs()->setCurrentIndex(1);
  auto* icon = kiv::itemAs<kiv::StatePicture>(page->DOTab(), tabids::kFirstDOIcon + 1);
  // Waiting for Off first means the later wait for On can only be met by a change after the click.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return icon->state() == kiv::PictureState::Off; }));
  icon->click();
  // The icon clicked is index 1 but the dialog is that of channel 0, so the switched output and
  // the changed mode belong to different channels.
  ASSERT_TRUE(kiv::test::choose(page->DOTab()->ChannelDialog(0), domodeids::kMode, 3));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return icon->state() == kiv::PictureState::On; }));
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3647C_DO.png"))));
  EXPECT_EQ(page->DOMode(0), 3);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The list is compared whole and in order, so one extra row, such as a failed read, fails the
  // test.
  EXPECT_EQ(LogTexts(), QStringList({"正在更新界面参数......", "完成界面参数更新"}));
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace

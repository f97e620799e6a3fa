// A start that failed never leaves the user stuck: a first-series DI/DO page opened and started on
// its silent module, which then answers, once stopped and started again reads what the first
// start could not (modes, counts, masks, outputs, the watchdog status) and polls, as a page opened
// on the answering module does.
#include "pages/base/ReadingState.h"
#include "pages/dio_older/COlderTimerDIPage.h"
#include "pages/dio_older/OlderDiModes.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"

#include <QComboBox>


using namespace diotest;
using namespace qmrmap;
using namespace kiv::dio;

namespace {

constexpr int kReadButton = 1106;  // "开始读取" of every input page

constexpr int kPowerOnShown = 1053;    // "原上电值"
constexpr int kWatchdogStatus = 1016;

struct Member {
  uint32_t code;
  int address;
  const char* model;
  bool outputs;  // with outputs, masks and watchdog
};

class FailedStart : public OlderDio {
 protected:
  // Opened on its silent module, reading started while it is silent.
  CBaseDlgClass* OpenStartedSilent(const Member& m) {
    SetSilent(m.address, true);
    CBaseDlgClass* page = MakePage(m.code, m.address);
    EXPECT_NE(page, nullptr);
    if (!page) return nullptr;
    EXPECT_TRUE(kiv::test::click(page, kReadButton));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
    return page;
  }
  // The module answers; reading stopped and started again.
  void Restart(const Member& m, CBaseDlgClass* page) {
    SetSilent(m.address, false);
    EXPECT_TRUE(kiv::test::click(page, kReadButton));  // stop
    EXPECT_TRUE(kiv::test::click(page, kReadButton));  // start
  }
};

const Member kTimerPages[] = {{0x3857, addr::k3857, "QMR-3857", true},
                              {0x3163, addr::k3163, "QMR-3163D", true},
                              {0x3811, addr::k3811, "QMR-3811D", true},
                              {0x3116, addr::k3116, "QMR-3116D", true},
                              {0x3187, addr::k3187, "QMR-3187D", false}};

TEST_F(FailedStart, ATimerPageReadsItsModesAndOutputsAgainAndPolls) {
  for (const Member& m : kTimerPages) {
    SCOPED_TRACE(m.model);
    auto* page = dynamic_cast<COlderTimerDIPage*>(OpenStartedSilent(m));
    ASSERT_NE(page, nullptr);
    const int combo = page->DiModel().modeComboIds[0];
    const int value = page->DiModel().valueIds[0];
    const int lamp = page->DiModel().lampIds[0];
    EXPECT_EQ(kiv::comboItem(page, combo)->currentIndex(), -1);
    EXPECT_LT(page->timerInterval(TimerOfKind(kKindInputs)), 0) << "no input of a known mode to poll";
    SetModuleInput(m.address, 0, true);
    if (m.outputs) kiv::test::click(page, ids::kHostIsOk);  // heartbeats go out meanwhile
    Restart(m, page);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page) && page->ModeCode(0) == kModeInput; }));
    EXPECT_EQ(kiv::comboItem(page, combo)->currentIndex(), int(kModeInput));
    EXPECT_GT(page->timerInterval(TimerOfKind(kKindInputs)), 0);
    page->OnTimer(TimerOfKind(kKindInputs));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->ReadPending(kKindInputs); }));
    EXPECT_EQ(kiv::itemText(page, value), QStringLiteral("开"));
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(page, lamp)->state(), kiv::PictureState::On);
    if (m.outputs) {
      EXPECT_FALSE(kiv::itemText(page, kPowerOnShown).isEmpty()) << "the power-on value read again";
      EXPECT_EQ(kiv::itemText(page, kWatchdogStatus), QStringLiteral("0")) << "the watchdog status read again";
    }
  }
}

}  // namespace

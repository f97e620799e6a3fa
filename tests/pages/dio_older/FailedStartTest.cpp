// A start that failed never leaves the user stuck: a first-series DI/DO page opened and started on
// its silent module, which then answers, once stopped and started again reads what the first
// start could not (modes, counts, masks, outputs, the watchdog status) and polls, as a page opened
// on the answering module does.
#include "pages/base/ReadingState.h"
#include "pages/dio_older/COlderThreadDIPage.h"
#include "pages/dio_older/COlderTimerDIPage.h"
#include "pages/dio_older/CQMR3170.h"
#include "pages/dio_older/CQMR3170DA.h"
#include "pages/dio_older/CQMR3877D.h"
#include "pages/dio_older/LinkageModels.h"
#include "pages/dio_older/OlderDiModes.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/FailWritesAt.h"

#include <QComboBox>

#include <tuple>

using namespace diotest;
using namespace qmrmap;
using namespace kiv::dio;

namespace {

constexpr int kReadButton = 1106;  // "开始读取" of every input page

constexpr int kPowerOnShown = 1053;    // "原上电值"
constexpr int kWatchdogStatus = 1016;

// One row per page model. Where `outputs` is false, the checks of the power-on value and the
// watchdog status are skipped.
struct Member {
  uint32_t code;
  int address;
  const char* model;
  bool outputs;  // with outputs, masks and watchdog
};

// Splits the scenario in two, so that a test can check the failed state and change the module's
// inputs between OpenStartedSilent and Restart.
class FailedStart : public OlderDio {
 protected:
  // Opened on its silent module, reading started while it is silent.
  CBaseDlgClass* OpenStartedSilent(const Member& m) {
    // The module has to be silent before MakePage, so that the reads made at opening fail as well
    // as those of the first start.
    SetSilent(m.address, true);
    CBaseDlgClass* page = MakePage(m.code, m.address);
    EXPECT_NE(page, nullptr);
    // A gtest ASSERT cannot be used in a function that returns a value, so null goes back and the
    // caller asserts on it.
    if (!page) return nullptr;
    EXPECT_TRUE(kiv::test::click(page, kReadButton));
    // The failed read has to run out first; otherwise the caller's checks for unread modes could
    // look at a page that is still busy.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
    return page;
  }
  // The module answers; reading stopped and started again.
  void Restart(const Member& m, CBaseDlgClass* page) {
    // Answers come back before the clicks, so the new start meets a module that replies. The
    // button toggles and a failed read leaves the page started, hence two clicks: one alone would
    // merely stop it.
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
    // The cast of a null page is null too, so the one assertion below covers both a page that was
    // not made and one of another class.
    auto* page = dynamic_cast<COlderTimerDIPage*>(OpenStartedSilent(m));
    ASSERT_NE(page, nullptr);
    const int combo = page->DiModel().modeComboIds[0];
    const int value = page->DiModel().valueIds[0];
    const int lamp = page->DiModel().lampIds[0];
    // Index -1 is an empty selection: the list must not show mode 0, which would pass for a mode
    // that was read.
    EXPECT_EQ(kiv::comboItem(page, combo)->currentIndex(), -1);
    EXPECT_LT(page->timerInterval(TimerOfKind(kKindInputs)), 0) << "no input of a known mode to poll";
    // Switched on ahead of the restart, so that the poll further down has an "on" to show in both
    // the text and the lamp.
    SetModuleInput(m.address, 0, true);
    if (m.outputs) kiv::test::click(page, ids::kHostIsOk);  // heartbeats go out meanwhile
    Restart(m, page);
    // Waiting for the mode alone could go on while the rest of the start pass is still running,
    // and the checks below need its results too.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page) && page->ModeCode(0) == kModeInput; }));
    EXPECT_EQ(kiv::comboItem(page, combo)->currentIndex(), int(kModeInput));
    EXPECT_GT(page->timerInterval(TimerOfKind(kKindInputs)), 0);
    // The timer handler is called directly instead of waiting for the interval; the read it starts
    // has been taken in once ReadPending turns false.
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

// A mode read at opening stays when the Start that asks again for its count finds the mode read
// refused: a setting read before keeps its value.
TEST_F(FailedStart, AModeReadBeforeStaysWhenItsReReadIsRefused) {
  // One timer page and one thread page, since the two classes keep their modes separately.
  for (const Member& m : {kTimerPages[1], Member{0x3647, addr::k3647, "QMR-3647D", true}}) {
    SCOPED_TRACE(m.model);
    SetModuleMode(m.address, 0, 1, 1);  // a rising-edge counter
    // With the count of channel 0 refused at opening, the page knows the mode but lacks the count,
    // which gives the next Start a reason to ask again.
    WithModule(m.address, [](sim::SimModule& s, sim::CallModule&) {
      s.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bDiCount, 0), kBlockStride));
    });
    CBaseDlgClass* page = MakePage(m.code, m.address);
    ASSERT_NE(page, nullptr);
    // ModeCode is reached through the class of the page at hand: QMR-3163D takes the first branch,
    // QMR-3647D the second.
    const auto mode = [&] {
      if (auto* t = dynamic_cast<COlderTimerDIPage*>(page)) return t->ModeCode(0);
      return dynamic_cast<COlderThreadDIPage*>(page)->ModeCode(0);
    };
    ASSERT_EQ(mode(), int(kModeCountRising));
    // From here the mode read itself is refused, so a page that dropped its old value on failure
    // would fall back to -1.
    WithModule(m.address, [](sim::SimModule& s, sim::CallModule&) {
      s.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bDiMode, 0), kBlockStride));
    });
    // Cleared so that the count of 1 awaited below can come from this Start alone.
    ClearLog();
    ASSERT_TRUE(kiv::test::click(page, kReadButton));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("获取输入模式失败")) == 1; }));
    // Pending events are handled first, because an update still in the queue could change the mode
    // after the checks had passed.
    kiv::test::processEvents();
    EXPECT_EQ(mode(), int(kModeCountRising));
    EXPECT_EQ(kiv::comboItem(page, 1090)->currentIndex(), int(kModeCountRising));
    ClosePage(page);
    WithModule(m.address, [](sim::SimModule& s, sim::CallModule&) { s.attach(std::make_unique<kiv::test::FailReadsAt>(0, 0)); });
  }
}

const Member kThreadPages[] = {{0x3425, addr::kDI, "QMR-3425D", false},  {0x3958, addr::k3958, "QMR-3958", false},
                               {0x3647, addr::k3647, "QMR-3647D", true},  {0x3403, addr::k3403, "QMR-3403", true},
                               {0x3758, addr::k3758, "QMR-3758D", false}, {0x3749, addr::k3749, "QMR-3749D", true}};

TEST_F(FailedStart, AThreadPageReadsItsModesAndOutputsAgain) {
  for (const Member& m : kThreadPages) {
    SCOPED_TRACE(m.model);
    auto* page = dynamic_cast<COlderThreadDIPage*>(OpenStartedSilent(m));
    ASSERT_NE(page, nullptr);
    // A short pause between cycles makes the passes follow one another quickly.
    page->m_Timing.cyclePauseMs = 20;
    const int combo = page->DiModel().modeComboIds[0];
    EXPECT_EQ(kiv::comboItem(page, combo)->currentIndex(), -1);
    SetModuleInput(m.address, 0, true);
    Restart(m, page);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ModeCode(0) == kModeInput; }));
    EXPECT_EQ(kiv::comboItem(page, combo)->currentIndex(), int(kModeInput));
    EXPECT_TRUE(kiv::isItemEnabled(page, kReadButton)) << "a later pass leaves Stop at hand";
    // No timer handler is called here as for the timer pages: the page's own reading cycles bring
    // the value.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(page, page->DiModel().valueIds[0]) == "开"; }));
    if (m.outputs) {
      // Outputs may be shown later than the modes, so they get a wait of their own.
      ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::itemText(page, kPowerOnShown).isEmpty(); }));
      EXPECT_EQ(kiv::itemText(page, kWatchdogStatus), QStringLiteral("0")) << "the watchdog status read again";
    }
    // The page is still reading at this point and is closed before the next model's turn.
    ClosePage(page);
  }
}

// The automatic read polls from start-up: the module's first answer after the silence is the
// read that asks again, no Start needed.
TEST_F(FailedStart, AutomaticReadAsksAgainWhenTheModuleAnswers) {
  SetSilent(addr::k3403, true);
  auto* page = MakePage<COlderThreadDIPage>(0x3403, addr::k3403);
  ASSERT_NE(page, nullptr);
  // Lets the automatic read fail against the silent module before the module is allowed to answer.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
  page->m_Timing.cyclePauseMs = 20;
  EXPECT_EQ(page->ModeCode(0), -1);
  SetSilent(addr::k3403, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ModeCode(0) == kModeInput; }));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::itemText(page, kPowerOnShown).isEmpty(); }))
      << LogTexts().join('|').toStdString();
  // The opening pass accounts for the one row: neither further silent polls nor the successful
  // read may add another.
  EXPECT_EQ(LogCount(QStringLiteral("获取输入模式失败")), 1) << "the silent pass only";
}

// Pages of their own start pass: the watchdog status, the safe time, the linkage parameters.
TEST_F(FailedStart, TheNextStartReadsWhatTheFirstReadsCouldNot) {
  {
    SCOPED_TRACE("QMR-3170");
    SetSilent(addr::k3170, true);
    auto* page = MakePage<CQMR3170>(0x3170, addr::k3170);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(kiv::itemText(page, kWatchdogStatus), QString());
    SetSilent(addr::k3170, false);
    // One click is enough here, since reading was not started during the silence; a second would
    // stop it again.
    ASSERT_TRUE(kiv::test::click(page, CQMR3170::kReadButtonId));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(page, kWatchdogStatus) == "0"; }));
  }
  {
    SCOPED_TRACE("QMR-3170DA");
    SetSilent(addr::k3170DA, true);
    auto* page = MakePage<CQMR3170DA>(0x3170DA, addr::k3170DA);
    ASSERT_NE(page, nullptr);
    // The first pass ends even though the module is silent, so this wait is for its end and not
    // for its success.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->FirstPassShown(); }));
    EXPECT_EQ(kiv::itemText(page, CQMR3170DA::kSafeTimeId), QString());
    SetSilent(addr::k3170DA, false);
    ASSERT_TRUE(kiv::test::click(page, CQMR3170DA::kStartId));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::itemText(page, CQMR3170DA::kSafeTimeId).isEmpty(); }));
  }
  for (auto [code, address, model] : {std::tuple{0xC7BBF3DBu, addr::k3877, "QMR-3877D"}, {0xC7BBF45Eu, addr::k3387, "QMR-3387D"}}) {
    SCOPED_TRACE(model);
    SetSilent(address, true);
    auto* page = MakePage<CQMR3877D>(code, address);
    ASSERT_NE(page, nullptr);
    // ParamsRead turns true after a pass in which the reads failed, too. It says that the pass is
    // over, and the empty mode text below shows that it brought nothing.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead() && !page->IsParamReadRunning(); }));
    const int diMode = page->Model().diModeIds[0];
    EXPECT_EQ(kiv::itemText(page, diMode), QString());
    namespace lid = kiv::dio::linkage_ids;
    // Started during the silence, so that the next two clicks are a stop and a new start.
    ASSERT_TRUE(kiv::test::click(page, lid::kStart));
    SetSilent(address, false);
    ASSERT_TRUE(kiv::test::click(page, lid::kStart));  // stop
    ASSERT_TRUE(kiv::test::click(page, lid::kStart));  // start
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::itemText(page, diMode).isEmpty(); }));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::itemText(page, lid::kSafeTime).isEmpty(); }));
    // Which mode is selected does not matter, just that the list has left the empty selection.
    EXPECT_GE(kiv::comboItem(page, lid::kSafeMode)->currentIndex(), 0);
    // Acquisition has to follow the repeated parameter read, so the page is not left with its
    // parameters alone.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->IsAcquiring(); }));
    ClosePage(page);
  }
}

}  // namespace

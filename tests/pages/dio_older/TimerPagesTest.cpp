// The timer-polled first-series pages: the combined input/output pages, the thirty-two-input page
// and the eight-input page with its register heartbeat, against the simulator.
#include "pages/dio_older/COlderDIDOPage.h"
#include "pages/dio_older/COlderDOPage.h"
#include "pages/dio_older/CQMR3170.h"
#include "pages/dio_older/CQMR3647.h"
#include "pages/dio_older/CQMR3876.h"
#include "pages/dio_older/CQMR3958.h"
#include "pages/base/ReadingState.h"
#include "pages/dio_older/OlderDiModes.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/FailWritesAt.h"

#include <QComboBox>
#include <QLineEdit>

using namespace diotest;
using namespace qmrmap;
using namespace kiv::dio;

namespace {

struct Member {
  uint32_t code;
  int address;
  const char* model;
  int inputs;
  int outputs;
};
const Member kCombined[] = {{0x3857, addr::k3857, "QMR-3857", 4, 8},
                            {0x3163, addr::k3163, "QMR-3163D", 4, 4},
                            {0x3811, addr::k3811, "QMR-3811D", 4, 5},
                            {0x3116, addr::k3116, "QMR-3116D", 8, 8}};
const Member kInputPages[] = {kCombined[0], kCombined[1], kCombined[2], kCombined[3],
                              {0x3187, addr::k3187, "QMR-3187D", 32, 0}};

class TimerPages : public OlderDio {
 protected:
  COlderTimerDIPage* Open(const Member& m) { return MakePage<COlderTimerDIPage>(m.code, m.address); }
  // Library mode and edge of each listed channel, as the module reports them.
  void SetModes(int address, std::initializer_list<std::pair<int, int>> modes) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) {
      int ch = 0;
      for (auto [mode, edge] : modes) {
        c.value(bDiMode, ch) = uint32_t(mode);
        c.value(bDiEdge, ch++) = uint32_t(edge);
      }
      return 0;
    });
  }
  void SetInput(int address, int ch, bool level) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) {
      c.setInput(ch, level, m_clock->now());
      return 0;
    });
  }
  // One tick of an input kind's timer, and its read shown.
  static void Tick(COlderTimerDIPage* p, int kind) {
    p->OnTimer(TimerOfKind(kind));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->ReadPending(kind); }));
  }
  static QString Text(QWidget* p, int id) { return kiv::itemText(p, id); }
  // The module answers every request again (the last behaviour attached decides).
  void Answer(int address) {
    WithModule(address, [](sim::SimModule& s, sim::CallModule&) { s.attach(std::make_unique<kiv::test::FailReadsAt>(0, 0)); });
  }
  static std::vector<int> Periods(COlderTimerDIPage* p) {
    return {p->timerInterval(1), p->timerInterval(2), p->timerInterval(3)};
  }
};

TEST_F(TimerPages, EachInputKindHasItsTimerWhileAChannelNeedsIt) {
  struct Case {
    const Member& member;
    std::vector<int> opened, counterToInput, inputToLatch;  // periods of timers 1, 2, 3 (-1: not running)
  };
  const Case cases[] = {
      {kInputPages[0], {300, 300, 300}, {500, 300, -1}, {500, 500, -1}},
      {kInputPages[4], {1000, 1000, 1000}, {800, 1000, -1}, {800, 1000, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member.model);
    // Channels: input, rising counter, latch, input.
    SetModes(c.member.address, {{0, 0}, {1, 1}, {2, 1}, {0, 0}});
    COlderTimerDIPage* p = Open(c.member);
    const STimerDIModel& m = p->DiModel();
    EXPECT_EQ(Periods(p), c.opened);
    EXPECT_EQ(p->ModeCode(1), kModeCountRising);
    ASSERT_TRUE(kiv::test::choose(p, m.modeComboIds[1], kModeInput));  // the last counter leaves
    EXPECT_EQ(Periods(p), c.counterToInput);
    EXPECT_EQ(Value(c.member.address, bDiMode, 1), 0u);
    ASSERT_TRUE(kiv::test::choose(p, m.modeComboIds[0], kModeLatchFalling));  // ch 3 still reads as input
    EXPECT_EQ(Periods(p), c.inputToLatch);
    int32_t mode = -1, edge = -1;
    ASSERT_TRUE(QMR8642K_GetModeDI(m_port->m_hDevice, c.member.address, &mode, &edge, 0, 0));
    EXPECT_EQ(DiModeCodeOf(mode, edge), kModeLatchFalling);
    EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  }
}

TEST_F(TimerPages, TicksReadOnlyWhileReadingIsOnAndShowTheirKind) {
  for (const Member& member : kInputPages) {
    SCOPED_TRACE(member.model);
    SetModes(member.address, {{0, 0}, {0, 0}, {2, 1}, {1, 0}});
    COlderTimerDIPage* p = Open(member);
    const STimerDIModel& m = p->DiModel();
    EXPECT_NE(kiv::item(p, m.valueIds[size_t(member.inputs - 1)]), nullptr) << "a row for every input";
    SetInput(member.address, 0, true);
    SentFrames();
    for (int kind = 0; kind < kInputKinds; ++kind) p->OnTimer(TimerOfKind(kind));
    EXPECT_TRUE(SentFrames().empty()) << "reading off: the ticks read nothing";
    EXPECT_EQ(Text(p, m.valueIds[0]), "");

    ASSERT_TRUE(kiv::test::click(p, ids::kReadInputs));
    EXPECT_TRUE(p->IsReading());
    Tick(p, kKindInputs);
    EXPECT_EQ(Text(p, m.valueIds[0]), "开");
    EXPECT_EQ(Text(p, m.valueIds[1]), "关");
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, m.lampIds[0])->shownPicture(), m_pictures.m_hbmDIOn);
    // A rising edge on the latch channel, then the latch tick.
    SetInput(member.address, 2, true);
    Tick(p, kKindLatches);
    EXPECT_EQ(Text(p, m.valueIds[2]), "上升沿");
    // A counter never started shows the count read at opening; started, the live count.
    SetValue(member.address, bDiCount, 3, 41);
    Tick(p, kKindCounters);
    EXPECT_EQ(Text(p, m.valueIds[3]), "0");
    p->OnBnClickedStartCount(3);
    SetValue(member.address, bDiCount, 3, 42);
    Tick(p, kKindCounters);
    EXPECT_EQ(Text(p, m.valueIds[3]), "42");
    EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  }
}

TEST_F(TimerPages, AFailedModeWritePutsTheRowBackAndIsLogged) {
  for (const Member& member : kInputPages) {
    SCOPED_TRACE(member.model);
    SetModes(member.address, {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    COlderTimerDIPage* p = Open(member);
    const STimerDIModel& m = p->DiModel();
    const std::vector<int> periods = Periods(p);
    SetSilent(member.address, true);
    ClearLog();
    ASSERT_TRUE(kiv::test::choose(p, m.modeComboIds[0], kModeCountRising));
    EXPECT_EQ(p->ModeCode(0), kModeInput);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, m.modeComboIds[0])), kModeInput);
    EXPECT_EQ(Periods(p), periods);
    EXPECT_FALSE(kiv::isItemEnabled(p, m.startIds[0]));
    QStringList rows{"设置上升沿计数模式失败"};
    if (m.modeChange.leavingStopsLatch) rows.prepend("停止锁存失败");  // the latch stop is refused too
    EXPECT_EQ(LogTexts(), rows);
    if (m.descriptionIds[0]) {
      EXPECT_EQ(Text(p, m.descriptionIds[0]), "数字量输入");
    }
    SetSilent(member.address, false);
  }
}

TEST_F(TimerPages, LeavingALatchAndEnteringACounterFollowTheModelsRules) {
  struct Case {
    const Member& member;
    bool leavingStopsLatch, enteringClearsCount;
  };
  const Case cases[] = {{kInputPages[0], false, false}, {kInputPages[4], true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member.model);
    SetModes(c.member.address, {{2, 1}, {0, 0}, {0, 0}, {0, 0}});
    COlderTimerDIPage* p = Open(c.member);
    const STimerDIModel& m = p->DiModel();
    ASSERT_EQ(Value(c.member.address, bDiLatchRun, 0), 1u);
    ASSERT_TRUE(kiv::test::choose(p, m.modeComboIds[0], kModeInput));
    EXPECT_EQ(Value(c.member.address, bDiLatchRun, 0), c.leavingStopsLatch ? 0u : 1u);
    SetInput(c.member.address, 0, true);
    ASSERT_TRUE(kiv::test::click(p, ids::kReadInputs));
    Tick(p, kKindInputs);
    ASSERT_EQ(kiv::itemAs<kiv::StatePicture>(p, m.lampIds[0])->state(), kiv::PictureState::On);
    SetValue(c.member.address, bDiCountInit, 0, 0);
    SetValue(c.member.address, bDiCount, 0, 9);
    ASSERT_TRUE(kiv::test::choose(p, m.modeComboIds[0], kModeCountRising));
    EXPECT_EQ(Value(c.member.address, bDiCount, 0), c.enteringClearsCount ? 0u : 9u);
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, m.lampIds[0])->state(), kiv::PictureState::Unknown);  // greyed
    EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  }
}

// A module gone silent while the page reads: its fields show nothing read (not the last display,
// not "关" or "无锁存"), each kind's failure is logged; once it answers they show its values again.
TEST_F(TimerPages, FailedTimerReadsShowNothingReadAndEachIsLogged) {
  struct Case {
    const Member& member;
    QStringList logged;  // inputs tick, then latch tick
  };
  const Case cases[] = {
      {kInputPages[0], {"获取数字量失败", "获取下降沿锁存状态失败", "获取上升沿锁存状态失败"}},
      {kInputPages[2], {"获取数字量失败", "获取下降沿锁存状态失败", "获取上升沿锁存状态失败"}},
      {kInputPages[4], {"获取数字量失败", "获取下降沿锁存状态失败", "获取上升沿锁存状态失败"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member.model);
    SetModes(c.member.address, {{0, 0}, {2, 1}});
    COlderTimerDIPage* p = Open(c.member);
    const STimerDIModel& m = p->DiModel();
    SetInput(c.member.address, 0, true);
    ASSERT_TRUE(kiv::test::click(p, ids::kReadInputs));
    Tick(p, kKindInputs);
    SetInput(c.member.address, 1, true);
    Tick(p, kKindLatches);
    ASSERT_EQ(Text(p, m.valueIds[0]), "开");
    ASSERT_EQ(Text(p, m.valueIds[1]), "上升沿");
    ClearLog();
    SetSilent(c.member.address, true);
    Tick(p, kKindInputs);
    Tick(p, kKindLatches);
    EXPECT_EQ(Text(p, m.valueIds[0]), "");
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, m.lampIds[0])->state(), kiv::PictureState::Unknown);
    EXPECT_EQ(Text(p, m.valueIds[1]), "");
    // A window timer that fires between the manual ticks adds a run count to a row: the kinds count.
    QStringList kinds;
    for (const QString& row : LogTexts()) kinds << row.section(QStringLiteral("（"), 0, 0);
    kinds.removeDuplicates();
    EXPECT_EQ(kinds, c.logged);
    SetSilent(c.member.address, false);
    Tick(p, kKindInputs);
    Tick(p, kKindLatches);
    EXPECT_EQ(Text(p, m.valueIds[0]), "开");
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, m.lampIds[0])->shownPicture(), m_pictures.m_hbmDIOn);
    EXPECT_EQ(Text(p, m.valueIds[1]), "上升沿");
  }
}

// A tick whose read the module refuses, while it answers the others, shows nothing of it: a
// channel never read stays empty (not "关", "无锁存" or 0), and so does a running count.
TEST_F(TimerPages, ARefusedTickShowsNothingOfItsKind) {
  struct Case {
    const char* name;
    int kind;
    std::pair<int, int> mode;  // of channel 0
    int block;                 // whose reads are refused
    const char* shown;         // channel 0's count/state edit afterwards
    QStringList logged;
  };
  const Case cases[] = {
      {"inputs", kKindInputs, {0, 0}, bDiState, "", {"获取数字量失败"}},
      {"latches", kKindLatches, {2, 1}, bDiLatch, "", {"获取下降沿锁存状态失败", "获取上升沿锁存状态失败"}},
      {"counters", kKindCounters, {1, 1}, bDiCount, "", {"获取计数值失败"}},  // not the inputs' text
  };
  const Member& member = kInputPages[4];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetModes(member.address, {c.mode});
    SetValue(member.address, bDiCount, 0, 77);
    SetInput(member.address, 0, true);
    COlderTimerDIPage* p = Open(member);
    const STimerDIModel& m = p->DiModel();
    ASSERT_TRUE(kiv::test::click(p, ids::kReadInputs));
    if (c.kind == kKindCounters) {
      ASSERT_TRUE(kiv::test::click(p, m.startIds[0]));  // counts from the 77 shown
    }
    WithModule(member.address, [&](sim::SimModule& s, sim::CallModule&) {
      s.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(c.block, 0), kBlockStride));
    });
    ClearLog();
    Tick(p, c.kind);
    EXPECT_EQ(Text(p, m.valueIds[0]), QString::fromUtf8(c.shown));
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, m.lampIds[0])->state(), kiv::PictureState::Unknown);
    EXPECT_EQ(LogTexts(), c.logged);
    ClosePage(p);
    Answer(member.address);
  }
}

// A count the module did not give at opening is no stored count: choosing a counter mode again,
// or refusing a negative initial value, shows an empty edit, not 0.
TEST_F(TimerPages, ACountNotReadAtOpeningIsNotShownLater) {
  for (const Member& member : {kInputPages[1], kInputPages[4]}) {
    SCOPED_TRACE(member.model);
    SetModes(member.address, {{1, 1}});
    WithModule(member.address, [&](sim::SimModule& s, sim::CallModule&) {
      s.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bDiCount, 0), kBlockStride));
    });
    COlderTimerDIPage* p = Open(member);
    const STimerDIModel& m = p->DiModel();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(p); }));
    ASSERT_EQ(Text(p, m.valueIds[0]), "");
    Answer(member.address);
    ASSERT_TRUE(kiv::test::choose(p, m.modeComboIds[0], kModeLatchRising));
    ASSERT_TRUE(kiv::test::choose(p, m.modeComboIds[0], kModeCountRising));
    EXPECT_EQ(Text(p, m.valueIds[0]), "");
    if (m.refuseNegativeInitial) {
      kiv::setItemText(p, m.initValueIds[0], "-3");
      ASSERT_TRUE(kiv::test::click(p, m.setInitIds[0]));
      EXPECT_EQ(Text(p, m.initValueIds[0]), "");
    }
    ClosePage(p);
  }
}

// The thread-read pages alike: a count refused at opening is not shown when a counter mode is
// chosen again.
TEST_F(TimerPages, AThreadPagesCountNotReadAtOpeningIsNotShownLater) {
  for (const auto& [code, address] : {std::pair{0x3647u, addr::k3647}, std::pair{0x3749u, addr::k3749}}) {
    SCOPED_TRACE(code);
    SetModes(address, {{1, 1}});
    WithModule(address, [&](sim::SimModule& s, sim::CallModule&) {
      s.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bDiCount, 0), kBlockStride));
    });
    auto* p = dynamic_cast<COlderThreadDIPage*>(MakePage(code, address));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(p); }));
    const auto& m = p->DiModel();
    ASSERT_EQ(Text(p, m.valueIds[0]), "");
    Answer(address);
    ASSERT_TRUE(kiv::test::choose(p, m.modeComboIds[0], kModeLatchRising));
    ASSERT_TRUE(kiv::test::choose(p, m.modeComboIds[0], kModeCountRising));
    EXPECT_EQ(Text(p, m.valueIds[0]), "");
    ClosePage(p);
  }
}

// One refused call of a mode change while the module answers the others: a counter not stopped,
// a latch not stopped, started or cleared is a log row, and a counter the module did not stop is
// not shown stopped. Timer-polled and thread-read pages alike.
TEST_F(TimerPages, ARefusedStepOfAModeChangeIsLogged) {
  struct Step {
    const char* name;
    std::pair<int, int> from;  // channel 0's mode at opening
    int to;                    // the row chosen
    int block;                 // whose writes are refused
    const char* logged;        // without the model's mark, which follows
  };
  const Step steps[] = {{"counter stop", {1, 1}, kModeInput, bDiCountRun, "停止计数器失败"},
                        {"latch start", {0, 0}, kModeLatchRising, bDiLatchRun, "启动锁存失败"},
                        {"latch clear", {0, 0}, kModeLatchRising, bDiLatch, "清除锁存失败"},
                        {"latch stop", {2, 1}, kModeInput, bDiLatchRun, "停止锁存失败"}};
  struct Page {
    uint32_t code;
    int address;
    const char* mark;
    bool stopsLatch;  // leaving a latch stops it
  };
  const Page pages[] = {{0x3187, addr::k3187, "", true}, {0x3647, addr::k3647, "", false}, {0x3749, addr::k3749, "！", false}};
  for (const Page& page : pages)
    for (const Step& step : steps) {
      SCOPED_TRACE(testing::Message() << page.code << " " << step.name);
      if (step.block == bDiLatchRun && step.to == kModeInput && !page.stopsLatch) continue;
      SetModes(page.address, {step.from});
      CBaseDlgClass* p = MakePage(page.code, page.address);
      ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(p); }));
      int combo = 0, start = 0;
      if (auto* t = dynamic_cast<COlderTimerDIPage*>(p)) combo = t->DiModel().modeComboIds[0], start = t->DiModel().startIds[0];
      if (auto* t = dynamic_cast<COlderThreadDIPage*>(p)) combo = t->DiModel().modeComboIds[0], start = t->DiModel().startIds[0];
      if (step.block == bDiCountRun) {
        ASSERT_TRUE(kiv::test::click(p, start));
        ASSERT_EQ(Text(p, start), "停止计数");
      }
      WithModule(page.address, [&](sim::SimModule& s, sim::CallModule&) {
        s.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(step.block, 0), 2));
      });
      ClearLog();
      ASSERT_TRUE(kiv::test::choose(p, combo, step.to));
      EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(step.logged) + QString::fromUtf8(page.mark)});
      if (step.block == bDiCountRun) {
        EXPECT_EQ(Text(p, start), "停止计数");
        EXPECT_EQ(Value(page.address, bDiCountRun, 0), 1u);
      }
      ClosePage(p);
      Answer(page.address);
    }
}

// Closing a page whose module refuses to switch its watchdog off is a log row.
TEST_F(TimerPages, AWatchdogLeftOnAtClosingIsLogged) {
  for (auto [code, address] : {std::pair{0x3857u, addr::k3857}, {0x3170u, addr::k3170}, {0x3647u, addr::k3647},
                               {0x3403u, addr::k3403}, {0x3749u, addr::k3749}}) {
    SCOPED_TRACE(code);
    CBaseDlgClass* p = MakePage(code, address);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(p); }));
    WithModule(address, [](sim::SimModule& s, sim::CallModule&) {
      s.attach(std::make_unique<kiv::test::FailWritesAt>(scalarAddr(sWdgEnable), 2));
    });
    ClearLog();
    ClosePage(p);
    EXPECT_EQ(LogTexts(), QStringList{"停止看门狗失败"});
  }
}

TEST_F(TimerPages, CountersTakeTheirInitialValueAsEachModelDoes) {
  // The four-relay page refuses a negative initial value and keeps the last accepted one.
  SetModes(addr::k3163, {{1, 1}});
  COlderTimerDIPage* relays = Open(kCombined[1]);
  const STimerDIModel& m = relays->DiModel();
  EXPECT_EQ(Text(relays, m.clearIds[0]), "重置");
  kiv::setItemText(relays, m.initValueIds[0], "25");
  ASSERT_TRUE(kiv::test::click(relays, m.setInitIds[0]));
  EXPECT_EQ(Value(addr::k3163, bDiCountInit, 0), 25u);
  kiv::setItemText(relays, m.initValueIds[0], "-3");
  ASSERT_TRUE(kiv::test::click(relays, m.setInitIds[0]));
  EXPECT_EQ(m_boxes.messages(), QStringList({"计数值不能为负数"}));
  EXPECT_EQ(Text(relays, m.initValueIds[0]), "25");
  EXPECT_EQ(Value(addr::k3163, bDiCountInit, 0), 25u);

  // The five-relay and thirty-two-input pages take it from the count edit when counting starts,
  // and a stop ends the live count.
  for (const Member& member : {kInputPages[2], kInputPages[4]}) {
    SCOPED_TRACE(member.model);
    SetModes(member.address, {{1, 1}});
    COlderTimerDIPage* p = Open(member);
    const int value = p->DiModel().valueIds[0];
    kiv::setItemText(p, value, "7");
    ASSERT_TRUE(kiv::test::click(p, p->DiModel().startIds[0]));
    EXPECT_EQ(Value(member.address, bDiCountInit, 0), 7u);
    EXPECT_EQ(Value(member.address, bDiCountRun, 0), 1u);
    EXPECT_EQ(p->CountingStarted(0), 1);
    ASSERT_TRUE(kiv::test::click(p, p->DiModel().startIds[0]));
    EXPECT_EQ(Value(member.address, bDiCountRun, 0), 0u);
    EXPECT_EQ(p->CountingStarted(0), 0);
    EXPECT_FALSE(kiv::itemAs<QLineEdit>(p, value)->isReadOnly());
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// A refused initial value is a log row and is not stored: the four-relay page's refusal of a
// negative value puts back the last value the module took, not the refused one.
TEST_F(TimerPages, ARefusedInitialValueIsLoggedAndNotKept) {
  SetModes(addr::k3163, {{1, 1}});
  COlderTimerDIPage* p = Open(kCombined[1]);
  const STimerDIModel& m = p->DiModel();
  kiv::setItemText(p, m.initValueIds[0], "25");
  ASSERT_TRUE(kiv::test::click(p, m.setInitIds[0]));
  WithModule(addr::k3163, [](sim::SimModule& s, sim::CallModule&) {
    s.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(bDiCountInit, 0), 2));
  });
  ClearLog();
  kiv::setItemText(p, m.initValueIds[0], "40");
  ASSERT_TRUE(kiv::test::click(p, m.setInitIds[0]));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置计数初始值失败")});
  EXPECT_EQ(Value(addr::k3163, bDiCountInit, 0), 25u);
  kiv::setItemText(p, m.initValueIds[0], "-3");
  ASSERT_TRUE(kiv::test::click(p, m.setInitIds[0]));
  EXPECT_EQ(Text(p, m.initValueIds[0]), "25");
}

// A start that takes its initial value tests every step: a refused initial value or start is a
// log row and leaves the counter stopped (button 开始计数, no live count), not shown running.
TEST_F(TimerPages, ARefusedStepOfACounterStartLeavesItStopped) {
  const struct {
    int block;
    const char* text;
  } cases[] = {{bDiCountInit, "设置计数初始值失败"}, {bDiCountClear, "设置计数初始值失败"}, {bDiCountRun, "开始计数器失败"}};
  for (const Member& member : {kInputPages[2], kInputPages[4]})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << member.model << " " << c.text << " " << c.block);
      SetModes(member.address, {{1, 1}});
      COlderTimerDIPage* p = Open(member);
      const int start = p->DiModel().startIds[0];
      WithModule(member.address, [&](sim::SimModule& m, sim::CallModule&) {  // the last one attached decides
        m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(c.block, 0), 2));
      });
      ClearLog();
      kiv::setItemText(p, p->DiModel().valueIds[0], "7");
      ASSERT_TRUE(kiv::test::click(p, start));
      EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.text)});
      EXPECT_EQ(Text(p, start), "开始计数");
      EXPECT_EQ(p->CountingStarted(0), 0);
      ClosePage(p);
    }
}

// ---- outputs and watchdog of the combined pages ----

// A mode not read shows no mode and no value; a count not read shows no count (timer and thread
// pages alike).
TEST_F(TimerPages, AModeOrCountNotReadIsLoggedAndShowsNothing) {
  struct Case {
    const char* name;
    uint32_t code;
    int address;
    int block;  // the reads that fail
    const char* row;
    int selection;  // of channel 0's combo
  };
  const Case cases[] = {{"timer, mode", 0x3857, addr::k3857, bDiMode, "获取输入模式失败", -1},
                        {"timer, count", 0x3163, addr::k3163, bDiCount, "获取计数值失败", kModeCountRising},
                        {"thread, mode", 0x3958, addr::k3958, bDiMode, "获取输入模式失败", -1},
                        {"thread, count", 0x3647, addr::k3647, bDiCount, "获取计数值失败", kModeCountRising}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    SetModes(c.address, {{1, 1}, {0, 0}});
    WithModule(c.address, [&](sim::SimModule& m, sim::CallModule& call) {
      call.value(bDiCount, 0) = 77;
      m.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(c.block, 0), kBlockStride));
      return 0;
    });
    QWidget* p = nullptr;
    int modeCombo = 0, value = 0, mode0 = 0, mode1 = 0;
    std::vector<int> commands;  // channel 0's start, clear and set buttons
    if (c.code == 0x3857 || c.code == 0x3163) {
      auto* page = MakePage<COlderTimerDIPage>(c.code, c.address);
      ASSERT_NE(page, nullptr);
      ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
      p = page, modeCombo = page->DiModel().modeComboIds[0], value = page->DiModel().valueIds[0];
      mode0 = page->ModeCode(0), mode1 = page->ModeCode(1);
      commands = {page->DiModel().startIds[0], page->DiModel().clearIds[0]};
      if (!page->DiModel().setInitIds.empty()) commands.push_back(page->DiModel().setInitIds[0]);
    } else {
      auto* page = MakePage<COlderThreadDIPage>(c.code, c.address);
      ASSERT_NE(page, nullptr);
      ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
      p = page, modeCombo = page->DiModel().modeComboIds[0], value = page->DiModel().valueIds[0];
      mode0 = page->ModeCode(0), mode1 = page->ModeCode(1);
      commands = {page->DiModel().startIds[0], page->DiModel().clearIds[0]};
      if (!page->DiModel().setInitIds.empty()) commands.push_back(page->DiModel().setInitIds[0]);
    }
    // A row of no known mode has no command: none of them would act on what the module does.
    for (int id : commands) {
      if (c.selection < 0) {
        EXPECT_FALSE(kiv::isItemEnabled(p, id)) << id;
      }
    }
    EXPECT_EQ(LogCount(QString::fromUtf8(c.row)), 1) << LogTexts().join('|').toStdString();
    EXPECT_EQ(kiv::comboItem(p, modeCombo)->currentIndex(), c.selection);
    EXPECT_EQ(mode0, c.selection);
    EXPECT_EQ(mode1, c.selection < 0 ? -1 : int(kModeInput)) << "not a plain input unless read as one";
    EXPECT_EQ(Text(p, value), QString()) << "neither 0 nor a count";
  }
}

class CombinedPages : public TimerPages {
 protected:
  COlderDIDOPage* OpenDIDO(const Member& m) { return MakePage<COlderDIDOPage>(m.code, m.address); }
};

TEST_F(CombinedPages, OutputsAndMasksHaveTheModelsWidth) {
  struct Case {
    const Member& member;
    std::vector<int> on;     // outputs switched on by clicks
    const char* mask;        // both entries afterwards
    const char* typed;       // a safe value typed
    unsigned written;        // the outputs' bits it writes
  };
  const Case cases[] = {
      {kCombined[0], {1, 3}, "0A", "0x0f", 0x0F},
      {kCombined[1], {0, 1, 2, 3}, "0F", "ff", 0x0F},
      {kCombined[2], {4}, "10", "ff", 0x1F},
      {kCombined[3], {7}, "80", "ff", 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member.model);
    COlderDIDOPage* p = OpenDIDO(c.member);
    const OutputRows& out = p->Model().out;
    const int n = c.member.outputs;
    EXPECT_EQ(Text(p, out.labelIds[size_t(n - 1)]), QStringLiteral("DO[%1]").arg(n - 1));
    for (int ch : c.on) ASSERT_TRUE(kiv::test::click(p, out.switchIds[ch]));
    for (int ch : c.on) EXPECT_EQ(Value(c.member.address, bDoState, ch), 1u) << ch;
    EXPECT_EQ(Text(p, ids::kSafeInput), c.mask);
    EXPECT_EQ(Text(p, ids::kPowerOnInput), c.mask);
    kiv::setItemText(p, ids::kSafeInput, c.typed);
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafe));
    for (int ch = 0; ch < 8; ++ch)
      EXPECT_EQ(Value(c.member.address, bDoSafe, ch), ch < n ? (c.written >> ch) & 1 : 0u) << ch;
    // The mask the module took, in the rows' two digits.
    const QString taken = QStringLiteral("%1").arg(c.written, 2, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(Text(p, ids::kSafeShown), taken);
    EXPECT_EQ(Text(p, ids::kSafeInput), taken);
    EXPECT_EQ(LogModel("设置安全值成功"), c.member.model);
    ClearLog();
  }
  // A text that is no hexadecimal number is refused with the range box: nothing written.
  COlderDIDOPage* p = OpenDIDO(kCombined[1]);
  for (const char* typed : {"xyz", ""}) {
    SCOPED_TRACE(typed);
    m_boxes.clear();
    ClearLog();
    kiv::setItemText(p, ids::kSafeInput, QString::fromUtf8(typed));
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafe));
    EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0x0~0xFFFFFFFF范围内的整数")});
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Value(kCombined[1].address, bDoSafe, ch), 1u) << ch;  // the 0F above
    EXPECT_EQ(LogModel("设置安全值成功"), QString());
  }
}

TEST_F(CombinedPages, ATrippedWatchdogRefusesSwitchingAndClosingSwitchesItOff) {
  for (const Member& member : kCombined) {
    SCOPED_TRACE(member.model);
    COlderDIDOPage* p = OpenDIDO(member);
    ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
    EXPECT_EQ(p->timerInterval(kDIDOStatusTimer), int(kStatusPollMs));
    EXPECT_EQ(Scalar(member.address, sWdgEnable), 1u);
    SetScalar(member.address, sWdgStatus, 1);
    p->OnTimer(kDIDOStatusTimer);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->StatusPollPending(); }));
    EXPECT_EQ(Text(p, ids::kStatus), "1");
    EXPECT_EQ(LogModel(QString::fromUtf8(kHostLostText)), member.model);
    SentFrames();
    ASSERT_TRUE(kiv::test::click(p, p->Model().out.switchIds[0]));
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_EQ(LogCount(QString::fromUtf8(kWatchdogOverflowText)), 1);
    EXPECT_EQ(p->OutputState(0), 0);
    ClosePage(p);
    EXPECT_EQ(Scalar(member.address, sWdgEnable), 0u);
    ClearLog();
  }
}

// ---- the eight-input page with the register heartbeat ----

TEST_F(TimerPages, RegisterHeartbeatWritesOnlyTheWordAtItsRegister) {
  auto* p = MakePage<CQMR3170>(0x3170, addr::k3170);
  ASSERT_NE(p, nullptr);
  kiv::setItemText(p, ids::kHeartbeatMs, "1000");
  ASSERT_TRUE(kiv::test::click(p, ids::kHostIsOk));
  EXPECT_EQ(p->timerInterval(CQMR3170::kHeartbeatTimer), 1000);
  SentFrames();
  auto beat = [&] {  // one second's tick
    Advance(std::chrono::milliseconds(1000));
    p->OnTimer(CQMR3170::kHeartbeatTimer);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !p->HeartbeatPending(); }));
    return SentFrames();
  };
  const QByteArray write = QByteArray::fromHex("0e100203000102 55aa");  // address 14, FC 16, 0x203, one register, two bytes
  for (int second = 0; second < 3; ++second) {
    const auto frames = beat();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].left(write.size()), write) << second;
  }
  EXPECT_EQ(WithModule(addr::k3170, [](sim::SimModule& m, sim::CallModule&) { return m.holding[0x203]; }), 0x55AAu);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  // A write that fails is a log row and does not stop the next one.
  SetSilent(addr::k3170, true);
  EXPECT_EQ(beat().size(), 1u);
  SetSilent(addr::k3170, false);
  WithModule(addr::k3170, [](sim::SimModule& m, sim::CallModule&) { return m.holding[0x203] = 0; });
  EXPECT_EQ(beat().size(), 1u);
  EXPECT_EQ(WithModule(addr::k3170, [](sim::SimModule& m, sim::CallModule&) { return m.holding[0x203]; }), 0x55AAu);
  EXPECT_EQ(LogTexts(), (QStringList{"发送Host is OK失败", "模块恢复正常应答"}));
}

// The heartbeat at its shortest typed period to a silent module: the tick hands the call to the
// page's worker and returns at once, a tick while it times out beats nothing more, and the beats go
// on once it has ended. The register write of the QMR-3170 (its failures one row for the run) and
// the broadcast of an output page (no reply awaited).
TEST_F(TimerPages, AHeartbeatToASilentModuleNeverHoldsTheWindow) {
  auto check = [&](auto* p, int address, unsigned timer, const QStringList& logged) {
    ASSERT_NE(p, nullptr);
    kiv::setItemText(p, ids::kHeartbeatMs, "10");
    ASSERT_TRUE(kiv::test::click(p, ids::kHostIsOk));
    EXPECT_EQ(p->timerInterval(timer), 10);
    p->KillTimer(timer);  // the test ticks it
    SetSilent(address, true);
    SentFrames();
    for (int beat = 0; beat < 3; ++beat) {
      Advance(std::chrono::milliseconds(10));
      p->OnTimer(timer);
      EXPECT_TRUE(p->HeartbeatPending()) << "the tick returns before the call times out";
      p->OnTimer(timer);
      ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->HeartbeatPending(); }));
    }
    EXPECT_EQ(SentFrames().size(), 3u);
    SetSilent(address, false);
    EXPECT_EQ(LogTexts(), logged);
    ClosePage(p);
    ClearLog();
  };
  {
    SCOPED_TRACE("QMR-3170");
    check(MakePage<CQMR3170>(0x3170, addr::k3170), addr::k3170, CQMR3170::kHeartbeatTimer, {"发送Host is OK失败"});
  }
  {
    SCOPED_TRACE("QMR-3401");
    check(MakePage<COlderDOPage>(0x3401, addr::k3401), addr::k3401, kiv::dio::kHeartbeatTimer, {});
  }
}

TEST_F(TimerPages, RegisterHeartbeatPageKeepsItsWatchdogAliveAndPollsEveryStatus) {
  auto* p = MakePage<CQMR3170>(0x3170, addr::k3170);
  kiv::setItemText(p, ids::kTimeoutMs, "500");
  ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
  ASSERT_TRUE(kiv::test::click(p, ids::kHostIsOk));
  auto poll = [&] {
    p->OnTimer(CQMR3170::kStatusTimer);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->StatusPollPending(); }));
  };
  for (int i = 0; i < 6; ++i) {  // beats every 300 ms keep a 500 ms watchdog from tripping
    Advance(std::chrono::milliseconds(300));
    p->OnTimer(CQMR3170::kHeartbeatTimer);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->HeartbeatPending(); }));
  }
  poll();
  EXPECT_EQ(Text(p, ids::kStatus), "0");
  // The poll shows "0" for every status but 1; the read button applies the status rule.
  SetScalar(addr::k3170, sWdgStatus, 3);
  poll();
  EXPECT_EQ(Text(p, ids::kStatus), "0");
  ASSERT_TRUE(kiv::test::click(p, ids::kReadStatus));
  EXPECT_EQ(Text(p, ids::kStatus), "1");
  SetScalar(addr::k3170, sWdgStatus, 1);
  poll();
  EXPECT_EQ(Text(p, ids::kStatus), "1");
  EXPECT_EQ(LogModel(QString::fromUtf8(kHostLostText)), "QMR-3170");
}

// One first read the module refuses while it answers the others is a log row and shows nothing:
// the eight-input page's inputs, the relay page's identity (the plain variant serves) and its DY
// variant's relays.
TEST_F(TimerPages, OneRefusedFirstReadIsLoggedAndShowsNothing) {
  struct Case {
    const char* name;
    uint32_t code;
    int address;
    int first, count;  // the registers whose reads are refused
    const char* logged;
  };
  const Case cases[] = {{"inputs", 0x3170, addr::k3170, blockAddr(bDiState, 0), kBlockStride, "获取数字量失败"},
                        {"identity", 0x3876, addr::k3876DY, 9000, 8, "获取设备信息失败"},
                        {"relays", 0x3876, addr::k3876DY, CQMR3876::kRelayRegister, 8, "读取DO数字量输出失败"},
                        {"initial values", 0x3163, addr::k3163, blockAddr(bDiCountInit, 0), kBlockStride, "获取计数初值失败"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WithModule(c.address, [&](sim::SimModule& s, sim::CallModule&) {
      s.attach(std::make_unique<kiv::test::FailReadsAt>(c.first, c.count));
    });
    if (c.code == 0x3163) SetModes(c.address, {{1, 1}});  // a rising-edge counter reads its initial value
    ClearLog();
    CBaseDlgClass* p = MakePage(c.code, c.address);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(p); }));
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.logged)});
    if (auto* di = dynamic_cast<COlderTimerDIPage*>(p)) {
      ASSERT_TRUE(IsCounterMode(di->ModeCode(0)));
      EXPECT_EQ(Text(p, di->DiModel().initValueIds[0]), "");
    } else if (dynamic_cast<CQMR3170*>(p)) {
      EXPECT_EQ(Text(p, CQMR3170::kStateIds[0]), "");
      EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, CQMR3170::kLampIds[0])->state(), kiv::PictureState::Unknown);
    } else {
      auto* relays = dynamic_cast<COlderDOPage*>(p);
      ASSERT_NE(relays, nullptr);
      EXPECT_EQ(relays->m_strModel, c.first == 9000 ? "QMR-3876D" : "QMR-3876DY");
      EXPECT_EQ(Text(p, relays->Model().stateIds[0]), c.first == 9000 ? "0" : "");
    }
    ClosePage(p);
    Answer(c.address);
  }
}

TEST_F(TimerPages, RegisterHeartbeatPageReadsItsInputsOnItsTimer) {
  auto* p = MakePage<CQMR3170>(0x3170, addr::k3170);
  EXPECT_EQ(Text(p, CQMR3170::kLabelIds[7]), "DI[7]");
  ASSERT_TRUE(kiv::test::click(p, CQMR3170::kReadButtonId));
  EXPECT_EQ(p->timerInterval(CQMR3170::kInputTimer), int(CQMR3170::kInputPeriodMs));
  auto tick = [&] {
    p->OnTimer(CQMR3170::kInputTimer);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->InputReadPending(); }));
  };
  SetInput(addr::k3170, 2, true);
  tick();
  EXPECT_EQ(Text(p, CQMR3170::kStateIds[2]), "开");
  EXPECT_EQ(Text(p, CQMR3170::kStateIds[3]), "关");
  // A failed read shows the inputs not read (neither the last display nor every input off) and is
  // logged; the next good read shows them again.
  SetSilent(addr::k3170, true);
  tick();
  EXPECT_EQ(Text(p, CQMR3170::kStateIds[2]), "");
  EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, CQMR3170::kLampIds[2])->state(), kiv::PictureState::Unknown);
  EXPECT_EQ(LogTexts(), QStringList({"获取数字量失败"}));
  SetSilent(addr::k3170, false);
  tick();
  EXPECT_EQ(Text(p, CQMR3170::kStateIds[2]), "开");
  EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, CQMR3170::kLampIds[2])->state(), kiv::PictureState::On);
  ASSERT_TRUE(kiv::test::click(p, CQMR3170::kReadButtonId));
  EXPECT_FALSE(p->hasTimer(CQMR3170::kInputTimer));
}

}  // namespace

// One refused latch or counter call while the module answers the rest: a log row each, and a
// counter the module did not stop still reads 停止计数 (timer and thread pages alike).
TEST_F(TimerPages, ARefusedLatchOrCounterCallOfAModeChangeIsLogged) {
  enum Step { Open, StopCounter, StartLatch, ClearLatch };
  struct Case {
    const char* name;
    uint32_t code;
    int address;
    Step step;
    int block;  // the write refused, channel 0's
    const char* row;
  };
  const Case cases[] = {{"timer, latch at open", 0x3857, addr::k3857, Open, bDiLatchRun, "启动锁存失败"},
                        {"thread, latch at open", 0x3425, addr::kDI, Open, bDiLatchRun, "启动锁存失败"},
                        {"timer, counter stop", 0x3857, addr::k3857, StopCounter, bDiCountRun, "停止计数器失败"},
                        {"thread, counter stop", 0x3425, addr::kDI, StopCounter, bDiCountRun, "停止计数器失败"},
                        {"timer, latch start", 0x3857, addr::k3857, StartLatch, bDiLatchRun, "启动锁存失败"},
                        {"thread, latch start", 0x3425, addr::kDI, StartLatch, bDiLatchRun, "启动锁存失败"},
                        {"timer, latch clear", 0x3857, addr::k3857, ClearLatch, bDiLatch, "清除锁存失败"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetModes(c.address, {{c.step == Open ? 2 : c.step == StopCounter ? 1 : 0, 1}});
    auto refuse = [&] {
      WithModule(c.address, [&](sim::SimModule& m, sim::CallModule&) {
        m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(c.block, 0), 1));
        return 0;
      });
    };
    if (c.step == Open) refuse();
    CBaseDlgClass* p = c.code == 0x3425 ? static_cast<CBaseDlgClass*>(MakePage<COlderThreadDIPage>(c.code, c.address))
                                        : MakePage<COlderTimerDIPage>(c.code, c.address);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(p); }));
    const auto* timer = dynamic_cast<COlderTimerDIPage*>(p);
    const auto* thread = dynamic_cast<COlderThreadDIPage*>(p);
    const int combo = timer ? timer->DiModel().modeComboIds[0] : thread->DiModel().modeComboIds[0];
    const int start = timer ? timer->DiModel().startIds[0] : thread->DiModel().startIds[0];
    if (c.step == StopCounter) {
      ASSERT_TRUE(kiv::test::click(p, start));
      ASSERT_EQ(Text(p, start), "停止计数");
    }
    if (c.step != Open) {
      refuse();
      ClearLog();
      ASSERT_TRUE(kiv::test::choose(p, combo, c.step == StopCounter ? kModeInput : kModeLatchRising));
    }
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.row)});
    if (c.step == StopCounter) {
      EXPECT_EQ(Text(p, start), "停止计数") << "the module still counts";
    }
    ClosePage(p);
    ClearLog();
  }
}

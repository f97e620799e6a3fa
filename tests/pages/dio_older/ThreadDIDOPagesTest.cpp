#include "pages/dio_older/CQMR3403.h"
#include "pages/dio_older/CQMR3647.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"

#include <QCheckBox>
#include <QLabel>
#include <QStringList>

#include <utility>

using namespace diotest;
using namespace qmrmap;
using kiv::dio::kThread3403;
using kiv::dio::kThread3647;

namespace {

// The QMR-3647 page with a count of its read cycles as they arrive.
class Counted3647 : public CQMR3647 {
 public:
  Counted3647(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CQMR3647(row, nComPort, nAddress) {
    m_Timing.latchGapMs = 0;  // the only wait on the page clock is the pause between cycles
    m_Reader.onRow([this](const DiReading&) { ++m_nCycles; });
  }
  int Cycles() const { return m_nCycles; }

 private:
  int m_nCycles = 0;
};

class ThreadDIDO : public OlderDio {
 protected:
  CQMR3403* Open3403() { return MakePage<CQMR3403>(0x3403, addr::k3403); }
  CQMR3647* Open3647() {
    CQMR3647* p = MakePage<CQMR3647>(0x3647, addr::k3647);
    p->m_Timing.cyclePauseMs = 20;
    return p;
  }
  static QString Text(QWidget* p, int id) { return kiv::itemText(p, id); }
  static QString InputText(CQMR3403* p, int ch) { return Text(p, kThread3403.di.valueIds[ch]); }
  static QString OutputText(CQMR3403* p, int ch) { return Text(p, kThread3403.out.stateIds[ch]); }
  static bool Ticked(CQMR3403* p) { return kiv::itemAs<QCheckBox>(p, CQMR3403::kAutoReadId)->isChecked(); }
};

TEST_F(ThreadDIDO, ThePageWithAutomaticReadPollsOutputsFromStartUpAndInputsOnlyWhenAsked) {
  SetValue(addr::k3403, bDoState, 2, 1);
  SetModuleInput(addr::k3403, 0, true);
  CQMR3403* p = Open3403();
  EXPECT_TRUE(Ticked(p));
  EXPECT_TRUE(p->IsReading());  // the thread runs for the outputs
  SetValue(addr::k3403, bDoState, 4, 1);  // changed after the start-up read: only the thread shows it
  ASSERT_TRUE(kiv::test::waitUntil([&] { return OutputText(p, 4) == "1"; }));
  EXPECT_EQ(OutputText(p, 2), "1");
  EXPECT_EQ(InputText(p, 0), "");  // no input read yet
  EXPECT_EQ(Text(p, CQMR3403::kReadButtonId), "开始读取");

  ASSERT_TRUE(kiv::test::click(p, CQMR3403::kReadButtonId));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return InputText(p, 0) == "开"; }));
  EXPECT_EQ(InputText(p, 1), "关");
  EXPECT_TRUE(LogTexts().isEmpty());
}

// Five outputs stand as the template has them: DO[0]..DO[3] in the left block, DO[4] in the right
// one, both from the group's top, rows evenly spaced (no heading stretched over a lone row).
TEST_F(ThreadDIDO, OutputBlocksStandAsFourAndOne) {
  CQMR3403* p = Open3403();
  p->resize(p->sizeHint());
  p->show();
  kiv::test::processEvents();
  const auto& labels = kThread3403.out.labelIds;
  auto top = [&](int ch) { return kiv::item(p, labels[ch])->mapTo(p, QPoint(0, 0)).y(); };
  auto left = [&](int ch) { return kiv::item(p, labels[ch])->mapTo(p, QPoint(0, 0)).x(); };
  EXPECT_EQ(top(4), top(0));
  for (int ch : {1, 2, 3}) {
    EXPECT_EQ(left(ch), left(0)) << ch;
    EXPECT_EQ(top(ch) - top(ch - 1), top(1) - top(0)) << ch;
  }
  EXPECT_GT(left(4), left(3));
  p->hide();
}

// The held masks are captioned "安全值" and "上电值" on these two pages (the timer pages say "原安全值").
TEST_F(ThreadDIDO, MaskRowsCarryTheirTemplatesCaptions) {
  const std::pair<const char*, QWidget*> pages[] = {{"QMR-3647", Open3647()}, {"QMR-3403", Open3403()}};
  for (const auto& [model, p] : pages) {
    SCOPED_TRACE(model);
    QStringList captions;
    for (const QLabel* l : p->findChildren<QLabel*>()) captions << l->text();
    for (const char* caption : {"安全值", "上电值"}) EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
    for (const char* caption : {"原安全值", "原上电值"}) EXPECT_FALSE(captions.contains(QString::fromUtf8(caption))) << caption;
  }
}

TEST_F(ThreadDIDO, TheReadThreadLivesWhileEitherSwitchIsOn) {
  CQMR3403* p = Open3403();
  struct Step {
    int click;  // the read button or the box
    bool reading;
  };
  const Step steps[] = {
      {CQMR3403::kReadButtonId, true},  // both on
      {CQMR3403::kAutoReadId, true},    // reading only
      {CQMR3403::kReadButtonId, false},  // both off: the thread ends
      {CQMR3403::kAutoReadId, true},    // automatic read only
      {CQMR3403::kReadButtonId, true},
      {CQMR3403::kReadButtonId, true},  // reading off, box still on
      {CQMR3403::kAutoReadId, false},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(kiv::test::click(p, steps[i].click));
    EXPECT_EQ(p->IsReading(), steps[i].reading);
  }
}

TEST_F(ThreadDIDO, ClearingTheBoxWhileReadingFreezesTheOutputsAndKeepsTheInputsMoving) {
  CQMR3403* p = Open3403();
  ASSERT_TRUE(kiv::test::click(p, CQMR3403::kReadButtonId));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return InputText(p, 0) == "关"; }));
  ASSERT_TRUE(kiv::test::click(p, CQMR3403::kAutoReadId));
  EXPECT_FALSE(p->ReadsOutputs());
  SetValue(addr::k3403, bDoState, 1, 1);
  SetModuleInput(addr::k3403, 3, true);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return InputText(p, 3) == "开"; }));
  EXPECT_EQ(OutputText(p, 1), "0");
}

// A failed output read of the cycle shows the outputs not read (not their last states) and is
// logged; the next good read shows them again.
TEST_F(ThreadDIDO, AFailedOutputReadShowsTheOutputsNotReadAndIsLogged) {
  SetValue(addr::k3403, bDoState, 0, 1);
  CQMR3403* p = Open3403();
  auto* sw = kiv::itemAs<kiv::StatePicture>(p, kThread3403.out.switchIds[0]);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return OutputText(p, 0) == "1"; }));
  SetSilent(addr::k3403, true);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return OutputText(p, 0).isEmpty(); }));
  EXPECT_EQ(sw->state(), kiv::PictureState::Unknown);
  EXPECT_EQ(LogModel(QStringLiteral("读取DO数字量输出失败")), "QMR-3403");
  SetSilent(addr::k3403, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return OutputText(p, 0) == "1"; }));
  EXPECT_EQ(sw->state(), kiv::PictureState::On);
}

// A silence of several cycles while reading: the failures of the first cycle are rows, the cycles
// like it add none, and the module's return is one row with the run's length.
TEST_F(ThreadDIDO, ASilenceWhileReadingIsOneRunOfRowsAndTheReturnOneMore) {
  auto* p = MakeClockedPage<Counted3647>(0x3647, addr::k3647);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(p); }));
  const int pauseMs = p->m_Timing.cyclePauseMs;
  const auto cycle = [&] {
    const int before = p->Cycles();
    m_pageClock.advance(std::chrono::milliseconds(pauseMs));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return p->Cycles() > before; }));
    ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, std::chrono::seconds(10)));
  };
  SetSilent(addr::k3647, true);
  ClearLog();
  ASSERT_TRUE(kiv::test::click(p, CQMR3647::kReadButtonId));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->Cycles() == 1; }));
  ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, std::chrono::seconds(10)));
  // Both latch reads fail with the same text: one row of it a cycle.
  const QStringList first{"获取数字量失败", "获取计数值失败", "获取锁存状态失败"};
  EXPECT_EQ(LogTexts(), first);
  for (int i = 0; i < 3; ++i) cycle();
  EXPECT_EQ(LogTexts(), first);
  SetSilent(addr::k3647, false);
  cycle();
  EXPECT_EQ(LogTexts(), first + QStringList{QStringLiteral("模块恢复正常应答（%1，连续4次）").arg(first.join(QStringLiteral("；")))});
  cycle();
  EXPECT_EQ(LogTexts().size(), first.size() + 1);
}

// Reading started on a module that no longer answers: no input shows a state, a latch or a count
// the module did not give (not "关" with a green lamp, "无锁存" or 0); once it answers, its values.
TEST_F(ThreadDIDO, ReadingStartedOnASilentModuleShowsNothingReadUntilItAnswers) {
  struct Case {
    uint32_t code;
    int address;
    const kiv::dio::SThreadDIModel& di;
  };
  const Case cases[] = {{0x3647, addr::k3647, kThread3647.di}, {0x3403, addr::k3403, kThread3403.di}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SetModuleMode(c.address, 1, 1, 1);  // rising-edge counter
    SetModuleMode(c.address, 2, 2, 1);  // rising-edge latch
    SetValue(c.address, bDiCount, 1, 42);
    SetModuleInput(c.address, 0, true);
    CBaseDlgClass* p = MakePage(c.code, c.address);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(p); }));
    if (auto* page = dynamic_cast<COlderThreadDIPage*>(p)) page->m_Timing.cyclePauseMs = 20;
    ASSERT_TRUE(kiv::test::click(p, c.di.startIds[1]));
    if (c.code == 0x3403) {
      ASSERT_TRUE(kiv::test::click(p, CQMR3403::kAutoReadId));  // inputs only
    }
    SetSilent(c.address, true);
    ClearLog();
    ASSERT_TRUE(kiv::test::click(p, kiv::dio::ids::kReadInputs));
    auto* lamp = kiv::itemAs<kiv::StatePicture>(p, c.di.lampIds[0]);
    ASSERT_EQ(Text(p, c.di.valueIds[1]), "42");  // the count read at opening, until a cycle reads it
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(p, c.di.valueIds[1]).isEmpty(); }));
    EXPECT_EQ(LogCount(QString::fromUtf8(c.di.latchFailure)), 1) << "both latch reads, one row";
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(Text(p, c.di.valueIds[ch]), "") << ch;
    EXPECT_EQ(lamp->state(), kiv::PictureState::Unknown);
    SetSilent(c.address, false);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(p, c.di.valueIds[0]) == "开"; }));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(p, c.di.valueIds[2]) == "无锁存"; }));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !Text(p, c.di.valueIds[1]).isEmpty(); }));
    EXPECT_EQ(lamp->state(), kiv::PictureState::On);
    ClosePage(p);
  }
}

TEST_F(ThreadDIDO, ClosingWhileOnlyTheAutomaticReadRunsEndsTheThread) {
  CQMR3403* p = Open3403();
  ASSERT_TRUE(p->IsReading());
  std::erase(m_pages, p);
  static_cast<CBaseDlgClass*>(p)->DestroyWindow();
  EXPECT_FALSE(p->IsReading());
  EXPECT_FALSE(Ticked(p));
  delete p;
}

TEST_F(ThreadDIDO, TheEightInputPageReadsInputsInItsThreadOnlyWhenAsked) {
  SetModuleInput(addr::k3647, 5, true);
  CQMR3647* p = Open3647();
  EXPECT_FALSE(p->IsReading());
  ASSERT_TRUE(kiv::test::click(p, CQMR3647::kReadButtonId));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(p, kThread3647.di.valueIds[5]) == "开"; }));
  EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, kThread3647.di.lampIds[5])->state(), kiv::PictureState::On);
  ASSERT_TRUE(kiv::test::click(p, CQMR3647::kReadButtonId));
  EXPECT_FALSE(p->IsReading());
}

TEST_F(ThreadDIDO, InitialValuesAndLogRowsFollowEachModel) {
  struct Case {
    uint32_t code;
    int address;
    const kiv::dio::SThreadDIDOModel& model;
    const char* shownAfterSet;  // the count/state edit after "设置"
    const char* logModel;
  };
  const Case cases[] = {{0x3647, addr::k3647, kThread3647, "25", "QMR-3647"},
                        {0x3403, addr::k3403, kThread3403, "", "QMR-3403"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logModel);
    CBaseDlgClass* p = MakePage(c.code, c.address);
    const auto& di = c.model.di;
    ASSERT_TRUE(kiv::test::choose(p, di.modeComboIds[1], 1));
    kiv::setItemText(p, di.valueIds[1], QString());
    kiv::test::type(p, di.initValueIds[1], QStringLiteral("25"));
    ASSERT_TRUE(kiv::test::click(p, di.setInitIds[1]));
    EXPECT_EQ(Value(c.address, bDiCountInit, 1), 25u);
    EXPECT_EQ(Text(p, di.valueIds[1]), QString::fromUtf8(c.shownAfterSet));
    EXPECT_EQ(Text(p, di.descriptionIds[1]), "上升沿计数");
    ASSERT_TRUE(kiv::test::click(p, di.startIds[1]));
    EXPECT_EQ(Text(p, di.startIds[1]), "停止计数");
    EXPECT_TRUE(kiv::isItemEnabled(p, di.initValueIds[1]));  // start leaves the initial value alone

    ASSERT_TRUE(kiv::test::choose(p, di.modeComboIds[2], 2));
    const int kept = kiv::comboSelection(kiv::comboItem(p, di.modeComboIds[3]));
    SetSilent(c.address, true);
    ClearLog();
    ASSERT_TRUE(kiv::test::click(p, di.startIds[2]));
    ASSERT_TRUE(kiv::test::choose(p, di.modeComboIds[3], 2));
    EXPECT_EQ(LogModel(QStringLiteral("开始计数器失败")), QString::fromUtf8(c.logModel));
    EXPECT_EQ(LogModel(QStringLiteral("设置下降沿计数模式失败")), QString::fromUtf8(c.logModel));
    // The refused mode is not shown: the row stays on the mode the module keeps.
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, di.modeComboIds[3])), kept);
    SetSilent(c.address, false);
  }
}

}  // namespace

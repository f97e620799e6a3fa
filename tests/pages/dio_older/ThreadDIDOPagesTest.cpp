#include "pages/dio_older/CQMR3403.h"
#include "pages/dio_older/CQMR3647.h"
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

TEST_F(ThreadDIDO, AFailedOutputReadKeepsTheLastOutputsAndIsLogged) {
  SetValue(addr::k3403, bDoState, 0, 1);
  CQMR3403* p = Open3403();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return OutputText(p, 0) == "1"; }));
  SetSilent(addr::k3403, true);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("读取DO数字量输出失败")) >= 1; }));
  EXPECT_EQ(OutputText(p, 0), "1");
  EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, kThread3403.out.switchIds[0])->state(), kiv::PictureState::On);
  EXPECT_EQ(LogModel(QStringLiteral("读取DO数字量输出失败")), "QMR-3403");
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

    SetSilent(c.address, true);
    ClearLog();
    ASSERT_TRUE(kiv::test::choose(p, di.modeComboIds[2], 2));
    ASSERT_TRUE(kiv::test::click(p, di.startIds[2]));
    EXPECT_EQ(LogModel(QStringLiteral("开始计数器失败")), QString::fromUtf8(c.logModel));
    EXPECT_EQ(LogModel(QStringLiteral("设置下降沿计数模式失败")), QString::fromUtf8(c.logModel));
    SetSilent(c.address, false);
  }
}

}  // namespace

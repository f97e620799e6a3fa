#include "pages/dio_older/CQMR3425.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/support/FailWritesAt.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace diotest;
using namespace qmrmap;
using P = CQMR3425;

namespace {

class DiPage : public OlderDio {
 protected:
  // Module-side mode of a channel (the module's own code and its edge) before the page opens.
  void SetModuleMode(int ch, uint32_t code, uint32_t edge) {
    WithModule(addr::kDI, [&](sim::SimModule&, sim::CallModule& c) {
      c.value(bDiMode, ch) = code;
      c.value(bDiEdge, ch) = edge;
      return 0;
    });
  }
  void SetInput(int ch, bool level) {
    WithModule(addr::kDI, [&](sim::SimModule& m, sim::CallModule& c) {
      c.setInput(ch, level, m.now());
      return 0;
    });
  }
  void Pulse(int ch, int times) {
    for (int i = 0; i < times; ++i) {
      SetInput(ch, true);
      SetInput(ch, false);
    }
  }
  P* Open() {
    P* page = MakePage<P>(0x3425, addr::kDI);
    page->m_Timing.cyclePauseMs = 20;
    return page;
  }
  static QString Text(P* p, int id) { return kiv::itemText(p, id); }
  static const QPixmap* Lamp(P* p, int ch) { return kiv::itemAs<kiv::StatePicture>(p, P::kLampIds[ch])->shownPicture(); }
  static bool Writable(P* p, int id) { return !kiv::itemAs<QLineEdit>(p, id)->isReadOnly(); }
  // Waits (bounded) until the read thread's refreshes show what `done` expects.
  static bool WaitForRefresh(P*, const std::function<bool()>& done) { return kiv::test::waitUntil(done); }
};

TEST_F(DiPage, InitialModesSelectTheirRowsAndControls) {
  struct Case {
    uint32_t code, edge;  // as the module keeps them
    int row;
    const char* description;
    bool latchStarted, startEnabled, clearEnabled, initEnabled;
  };
  const Case cases[] = {
      {0, 0, 0, "数字量输入", false, false, false, false},
      {1, 1, 1, "上升沿计数", false, true, true, true},
      {1, 0, 2, "下降沿计数", false, true, true, true},
      {2, 1, 3, "上升沿锁存", true, false, true, false},  // library (2, 1)
      {3, 0, 4, "下降沿锁存", true, false, true, false},  // library (2, 0)
  };
  for (int ch = 0; ch < 5; ++ch) SetModuleMode(ch, cases[ch].code, cases[ch].edge);
  WithModule(addr::kDI, [](sim::SimModule&, sim::CallModule& c) {
    for (int ch = 0; ch < 8; ++ch) c.value(bDiLatchRun, ch) = 0;
    c.value(bDiCount, 1) = 41;
    c.value(bDiCountInit, 2) = 7;
    return 0;
  });
  P* p = Open();
  for (int ch = 0; ch < 5; ++ch) {
    const Case& c = cases[ch];
    SCOPED_TRACE(ch);
    EXPECT_EQ(Text(p, P::kLabelIds[ch]), QStringLiteral("DI[%1]").arg(ch));
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, P::kModeComboIds[ch])), c.row);
    EXPECT_EQ(p->ModeCode(ch), c.row);
    EXPECT_EQ(Text(p, P::kDescriptionIds[ch]), QString::fromUtf8(c.description));
    EXPECT_EQ(Value(addr::kDI, bDiLatchRun, ch) != 0, c.latchStarted);
    EXPECT_EQ(kiv::isItemEnabled(p, P::kStartIds[ch]), c.startEnabled);
    EXPECT_EQ(kiv::isItemEnabled(p, P::kClearIds[ch]), c.clearEnabled);
    EXPECT_EQ(kiv::isItemEnabled(p, P::kInitValueIds[ch]), c.initEnabled);
    EXPECT_EQ(kiv::isItemEnabled(p, P::kSetInitIds[ch]), c.initEnabled);
    EXPECT_EQ(Lamp(p, ch), m_pictures.m_hbmDIUnknown);
    EXPECT_EQ(Writable(p, P::kValueIds[ch]), c.row == 1 || c.row == 2);  // a stopped counter takes a value
  }
  EXPECT_EQ(Text(p, P::kValueIds[1]), "41");         // the count read at start
  EXPECT_EQ(Text(p, P::kInitValueIds[2]), "7");      // the module's initial value
  EXPECT_EQ(Text(p, P::kReadButtonId), "开始读取");  // no reading until asked
  EXPECT_FALSE(p->IsReading());
  EXPECT_EQ(m_boxes.count(), 0);
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(DiPage, ChosenRowsWriteTheirModeAndEdge) {
  struct Case {
    int row;
    uint32_t code, edge;  // what the module then keeps
    const char* description;
  };
  const Case cases[] = {
      {3, 2, 1, "上升沿锁存"}, {1, 1, 1, "上升沿计数"}, {4, 3, 0, "下降沿锁存"},
      {2, 1, 0, "下降沿计数"}, {0, 0, 0, "数字量输入"},
  };
  P* p = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_TRUE(kiv::test::choose(p, P::kModeComboIds[6], c.row));
    EXPECT_EQ(Value(addr::kDI, bDiMode, 6), c.code);
    EXPECT_EQ(Value(addr::kDI, bDiEdge, 6), c.edge);
    EXPECT_EQ(p->ModeCode(6), c.row);
    EXPECT_EQ(Text(p, P::kDescriptionIds[6]), QString::fromUtf8(c.description));
    if (c.row >= 3) {
      EXPECT_EQ(Value(addr::kDI, bDiLatchRun, 6), 1u);
    }
  }
  // Leaving a counter mode stops a running counter, also for the other counter mode.
  ASSERT_TRUE(kiv::test::choose(p, P::kModeComboIds[6], 1));
  ASSERT_TRUE(kiv::test::click(p, P::kStartIds[6]));
  EXPECT_EQ(Value(addr::kDI, bDiCountRun, 6), 1u);
  EXPECT_EQ(Text(p, P::kStartIds[6]), "停止计数");
  ASSERT_TRUE(kiv::test::choose(p, P::kModeComboIds[6], 2));
  EXPECT_EQ(Value(addr::kDI, bDiCountRun, 6), 0u);
  EXPECT_EQ(Text(p, P::kStartIds[6]), "开始计数");
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(DiPage, ModeOutsideTheOlderSetIsReportedOncePerChannel) {
  SetModuleMode(2, 7, 0);
  SetModuleMode(5, 9, 1);
  P* p = Open();
  EXPECT_EQ(m_boxes.messages(), QStringList({"获得错误的输入模式", "获得错误的输入模式"}));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, P::kModeComboIds[2])), -1);
  EXPECT_EQ(Text(p, P::kDescriptionIds[2]), "");
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, P::kModeComboIds[3])), 0);
}

// A channel whose mode is outside the set is in no mode (not the input mode of a default): the read
// cycle shows no input state for it, whatever its level.
TEST_F(DiPage, AChannelWithoutAModeRowShowsNoReading) {
  SetModuleMode(0, 7, 0);
  SetModuleMode(1, 9, 1);
  for (int ch : {0, 1, 2}) SetInput(ch, true);
  P* p = Open();
  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  EXPECT_TRUE(WaitForRefresh(p, [&] { return Text(p, P::kValueIds[2]) == "开"; }));
  for (int ch : {0, 1}) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, P::kModeComboIds[ch])), -1);
    EXPECT_EQ(Text(p, P::kValueIds[ch]), "");
    EXPECT_EQ(Lamp(p, ch), m_pictures.m_hbmDIUnknown);
  }
  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
}

TEST_F(DiPage, ReadCycleShowsStatesLatchesAndStartedCounts) {
  SetModuleMode(2, 1, 1);  // rising counter, started from the page below
  SetModuleMode(3, 2, 1);  // rising latch
  SetModuleMode(4, 3, 0);  // falling latch, no edge comes
  SetModuleMode(5, 1, 0);  // falling counter never started here
  WithModule(addr::kDI, [](sim::SimModule&, sim::CallModule& c) {
    c.value(bDiCount, 5) = 12;
    return 0;
  });
  P* p = Open();
  ASSERT_TRUE(kiv::test::click(p, P::kStartIds[2]));
  SetInput(0, true);
  Pulse(2, 3);
  SetInput(3, true);
  SetInput(3, false);

  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  EXPECT_EQ(Text(p, P::kReadButtonId), "停止读取");
  EXPECT_TRUE(WaitForRefresh(p, [&] { return Text(p, P::kValueIds[2]) == "3"; }));
  EXPECT_EQ(Text(p, P::kValueIds[0]), "开");
  EXPECT_EQ(Lamp(p, 0), m_pictures.m_hbmDIOn);
  EXPECT_EQ(Text(p, P::kValueIds[1]), "关");
  EXPECT_EQ(Lamp(p, 1), m_pictures.m_hbmDIOff);
  EXPECT_EQ(Text(p, P::kValueIds[3]), "上升沿");
  EXPECT_EQ(Lamp(p, 3), m_pictures.m_hbmDIUnknown);  // not a plain input: the grey lamp stays
  EXPECT_EQ(Text(p, P::kValueIds[4]), "无锁存");
  EXPECT_EQ(Text(p, P::kValueIds[5]), "12");  // the count of the start, not a live one

  // Later cycles follow the inputs; a cleared latch reads "无锁存" again.
  SetInput(0, false);
  Pulse(2, 2);
  ASSERT_TRUE(kiv::test::click(p, P::kClearIds[3]));
  EXPECT_EQ(Value(addr::kDI, bDiLatch, 3), 0u);
  EXPECT_TRUE(WaitForRefresh(p, [&] {
    return Text(p, P::kValueIds[2]) == "5" && Text(p, P::kValueIds[0]) == "关" && Text(p, P::kValueIds[3]) == "无锁存";
  }));
  EXPECT_EQ(Lamp(p, 0), m_pictures.m_hbmDIOff);

  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  EXPECT_FALSE(p->IsReading());
  EXPECT_EQ(Text(p, P::kReadButtonId), "开始读取");
  EXPECT_TRUE(LogTexts().isEmpty());
  EXPECT_TRUE(kiv::test::grabToPng(p, PngPath("page_QMR-3425D")));
}

TEST_F(DiPage, FailedReadsAreLoggedAndTheCycleGoesOn) {
  P* p = Open();
  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  ASSERT_TRUE(WaitForRefresh(p, [&] { return Text(p, P::kValueIds[0]) == "关"; }));
  SetSilent(addr::kDI, true);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount("获取锁存状态失败") >= 1; }));
  EXPECT_GE(LogCount("获取数字量失败"), 1);
  EXPECT_GE(LogCount("获取计数值失败"), 1);
  for (const auto& row : m_log.Rows()) {
    EXPECT_TRUE(row.text.contains(QStringLiteral("失败")));  // shown with the failure image
    EXPECT_EQ(row.model, "QMR-3425D");
    EXPECT_EQ(row.address, 1);
  }
  SetSilent(addr::kDI, false);
  SetInput(0, true);
  EXPECT_TRUE(WaitForRefresh(p, [&] { return Text(p, P::kValueIds[0]) == "开"; }));
  EXPECT_TRUE(p->IsReading());
}

TEST_F(DiPage, ClosingEndsTheReadThreadWithoutWaitingForThePause) {
  P* p = MakePage<P>(0x3425, addr::kDI);  // the real one-second pause
  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(p, P::kValueIds[0]) == "关"; }));
  const auto start = std::chrono::steady_clock::now();
  ClosePage(p);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(500));
}

TEST_F(DiPage, CounterCommandsAndInitialValue) {
  SetModuleMode(1, 1, 1);
  P* p = Open();
  ASSERT_TRUE(kiv::test::click(p, P::kStartIds[1]));
  EXPECT_EQ(p->CountingStarted(1), 1);
  EXPECT_FALSE(kiv::isItemEnabled(p, P::kInitValueIds[1]));
  ASSERT_TRUE(kiv::test::click(p, P::kStartIds[1]));  // stop
  EXPECT_EQ(Text(p, P::kStartIds[1]), "开始计数");
  EXPECT_EQ(Value(addr::kDI, bDiCountRun, 1), 0u);
  EXPECT_EQ(p->CountingStarted(1), 1);  // once started, the live count keeps showing
  EXPECT_TRUE(kiv::isItemEnabled(p, P::kInitValueIds[1]));

  kiv::setItemText(p, P::kInitValueIds[1], "25");
  ASSERT_TRUE(kiv::test::click(p, P::kSetInitIds[1]));
  EXPECT_EQ(Value(addr::kDI, bDiCountInit, 1), 25u);
  EXPECT_EQ(Value(addr::kDI, bDiCount, 1), 25u);   // cleared to the initial value
  EXPECT_EQ(Text(p, P::kValueIds[1]), "25");       // the read-back initial value
  EXPECT_TRUE(LogTexts().isEmpty());
  // What the counter's register pair cannot hold, signed or unsigned, is refused with its range,
  // nothing written.
  for (const char* text : {"x9", "", "-2147483649", "4294967296"}) {
    SCOPED_TRACE(text);
    m_boxes.clear();
    kiv::setItemText(p, P::kInitValueIds[1], QString::fromUtf8(text));
    ASSERT_TRUE(kiv::test::click(p, P::kSetInitIds[1]));
    EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入-2147483648~4294967295范围内的整数")});
    EXPECT_EQ(Value(addr::kDI, bDiCountInit, 1), 25u);
    EXPECT_TRUE(LogTexts().isEmpty());
  }
  kiv::setItemText(p, P::kInitValueIds[1], "-5");  // typed signed: its 32 bits
  ASSERT_TRUE(kiv::test::click(p, P::kSetInitIds[1]));
  EXPECT_EQ(Value(addr::kDI, bDiCountInit, 1), 4294967291u);
  EXPECT_EQ(Text(p, P::kValueIds[1]), "4294967291") << "read back unsigned";
  kiv::setItemText(p, P::kInitValueIds[1], "4294967295");
  ASSERT_TRUE(kiv::test::click(p, P::kSetInitIds[1]));
  EXPECT_EQ(Value(addr::kDI, bDiCountInit, 1), 4294967295u);
  // An initial value the module refuses is a failure, not a silent clear of the old one.
  WithModule(addr::kDI, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(bDiCountInit, 1), 2));
  });
  kiv::setItemText(p, P::kInitValueIds[1], "30");
  ASSERT_TRUE(kiv::test::click(p, P::kSetInitIds[1]));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置计数初始值失败")});
  EXPECT_EQ(Value(addr::kDI, bDiCount, 1), 4294967295u) << "the count is not cleared";
}

// Enter in the page presses nothing: not in a typed initial value's edit, not on its focused
// "设置" button, not in any other edit.
TEST_F(DiPage, EnterPressesNoButton) {
  SetModuleMode(1, 1, 1);
  P* p = Open();
  p->show();
  p->activateWindow();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->isActiveWindow(); }));
  ASSERT_TRUE(kiv::test::type(p, P::kInitValueIds[1], QStringLiteral("25")));
  const int started = p->CountingStarted(1);
  const uint32_t running = Value(addr::kDI, bDiCountRun, 1);
  QWidget* set = kiv::item(p, P::kSetInitIds[1]);
  QWidget* focused[] = {kiv::item(p, P::kInitValueIds[1]), set};
  for (QWidget* w : focused) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
  }
  for (QLineEdit* edit : p->findChildren<QLineEdit*>()) {
    if (!edit->isEnabled()) continue;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
  }
  EXPECT_EQ(Value(addr::kDI, bDiCountInit, 1), 0u);
  EXPECT_EQ(Value(addr::kDI, bDiCountRun, 1), running);
  EXPECT_EQ(p->CountingStarted(1), started);
  EXPECT_TRUE(p->isVisible());
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(DiPage, EveryCommandLogsItsFailure) {
  SetModuleMode(1, 1, 1);
  SetModuleMode(3, 2, 1);
  P* p = Open();
  SetSilent(addr::kDI, true);
  struct Case {
    std::function<void()> act;
    const char* text;
  };
  const Case cases[] = {
      {[&] { kiv::test::click(p, P::kStartIds[1]); }, "开始计数器失败"},
      {[&] { kiv::test::click(p, P::kClearIds[1]); }, "清除计数值失败"},
      {[&] { kiv::test::click(p, P::kClearIds[3]); }, "清除锁存失败"},
      {[&] { kiv::test::click(p, P::kSetInitIds[1]); }, "设置计数初始值失败"},
      {[&] { kiv::test::choose(p, P::kModeComboIds[5], 0); }, "设置数字量输入模式失败"},
      {[&] { kiv::test::choose(p, P::kModeComboIds[5], 1); }, "设置上升沿计数模式失败"},
      {[&] { kiv::test::choose(p, P::kModeComboIds[5], 2); }, "设置下降沿计数模式失败"},
      {[&] { kiv::test::choose(p, P::kModeComboIds[6], 3); }, "设置上升沿锁存模式失败"},
      {[&] { kiv::test::choose(p, P::kModeComboIds[7], 4); }, "设置下降沿锁存模式失败"},
  };
  for (const Case& c : cases) {
    ClearLog();
    c.act();
    EXPECT_TRUE(LogTexts().contains(QString::fromUtf8(c.text))) << c.text << " got " << LogTexts().join('|').toStdString();
  }
  // A refused latch write keeps the controls and description, and the combo the mode the module keeps.
  EXPECT_EQ(Text(p, P::kDescriptionIds[6]), "数字量输入");
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, P::kModeComboIds[6])), 0);
  EXPECT_EQ(p->ModeCode(6), 0);
}

}  // namespace

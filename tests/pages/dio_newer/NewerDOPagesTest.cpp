#include "pages/dio_newer/CQMR3806C.h"
#include "pages/base/CEnTabCtrl.h"
#include "tests/pages/dio_newer/NewerDOFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/ReplyFaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

using namespace newerdo;
using namespace qmrmap;
using kiv::PictureState;
namespace ids = kiv::dio_newer::ids;
namespace subids = kiv::digital::doids;

namespace {

int Selected(QWidget* dlg, int id) { return kiv::comboSelection(kiv::itemAs<QComboBox>(dlg, id)); }
bool HasLabel(QWidget* p, const char* text) {
  for (QLabel* l : p->findChildren<QLabel*>())
    if (l->text() == QString::fromUtf8(text)) return true;
  return false;
}

class DOPages : public NewerDO {};

TEST_F(DOPages, OpeningReadsTheModuleAndFillsEveryTab) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model.caption);
    const int n = m.channels, last = n - 1;
    SetBlock(m.address, bDoState, {{0, 1}, {last, 1}});
    SetBlock(m.address, bDoSafe, {{1, 1}});
    SetBlock(m.address, bDoPowerOn, {{0, 1}, {last, 1}});
    SetBlock(m.address, bDoMode, {{0, 3}, {1, 1}, {2, 2}});
    SetBlock(m.address, bDoWidthLow, {{0, 3}});
    SetBlock(m.address, bDoWidthHigh, {{0, 7}});
    SetBlock(m.address, bDoPulseCount, {{0, 5}});
    SetBlock(m.address, bDoDelayLH, {{1, 40}});
    SetBlock(m.address, bDoDelayHL, {{2, 0xFFFFFFFF}});  // shown unsigned
    SetScalar(m.address, sSafeTime, 50);
    SetScalar(m.address, sSafeMode, 1);
    CNewerDOPage* p = Open(m);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(p, last)->state() == PictureState::On; }));

    EXPECT_EQ(p->findChild<QGroupBox*>()->title(), QString::fromUtf8(m.model.caption));
    EXPECT_TRUE(HasLabel(p, m.model.lampLabel));
    EXPECT_EQ(HasLabel(p, "注释：DO输出状态为常开触点输出状态,继电器常闭触点状态与常开触点状态相反。"),
              m.code != 0x237ED084);
    ASSERT_EQ(p->Tabs()->GetItemCount(), n);
    EXPECT_EQ(p->Tabs()->GetItemText(last), QStringLiteral("DO%1").arg(last));
    EXPECT_EQ(Sub(p, 0)->GetTemplateId(), m.model.channelPage->templateId);
    EXPECT_EQ(Text(p, ids::kSafeMask), "02");
    EXPECT_EQ(Text(p, ids::kPowerOnMask), n == 16 ? "8001" : "81");
    EXPECT_EQ(Text(p, ids::kSafeTime), "50");
    EXPECT_EQ(Selected(p, ids::kSafeMode), 1);
    EXPECT_EQ(kiv::isChecked(p, ids::kAutoRead), kiv::BST_CHECKED);
    EXPECT_EQ(Lamp(p, 0)->state(), PictureState::On);
    EXPECT_EQ(Lamp(p, 1)->state(), PictureState::Off);

    EXPECT_EQ(Selected(Sub(p, 0), subids::kMode), 3);
    EXPECT_EQ(Text(Sub(p, 0), subids::kLowWidth), "3");
    EXPECT_EQ(Text(Sub(p, 0), subids::kHighWidth), "7");
    EXPECT_EQ(Text(Sub(p, 0), subids::kPulseCount), "5");
    EXPECT_EQ(Text(Sub(p, 0), subids::kFrequency), "100.000");
    EXPECT_EQ(Text(Sub(p, 0), subids::kDuty), "70.000");
    EXPECT_EQ(Selected(Sub(p, 1), subids::kMode), 1);
    EXPECT_EQ(Text(Sub(p, 1), subids::kDelay), "40");
    EXPECT_EQ(Selected(Sub(p, 2), subids::kMode), 2);
    EXPECT_EQ(Text(Sub(p, 2), subids::kDelay), "4294967295");
    EXPECT_EQ(Selected(Sub(p, last), subids::kMode), 0);
    EXPECT_NE(Sub(p, last)->m_pOutputStates, nullptr);  // an icon click has where to go
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

// A module that refuses every read, or cuts every reply short: nothing read is shown as a value
// (no mask "00", no time "0", no mode, no width "0", no Off picture), every failed read is a row,
// and once the module answers, the buttons write nothing the page did not read or the user typed.
TEST_F(DOPages, FailedReadsAtOpeningShowNothingAndWriteNothingUnread) {
  const struct {
    const char* name;
    std::function<void(int address, bool on)> fault;
    std::vector<const Member*> members;  // cut replies wait out the time-out: two members
  } faults[] = {
      {"refused", [this](int a, bool on) { Refuse(a, on); }, {&kMembers[0], &kMembers[1], &kMembers[2], &kMembers[3], &kMembers[4]}},
      {"cut replies",
       [this](int a, bool on) { WithModule(a, [&](sim::SimModule& m, sim::CallModule&) { m.faults.shortBy = on ? 2 : 0; }); },
       {&k3806C, &k3876AA}},
  };
  for (const auto& f : faults)
    for (const Member* member : f.members) {
      const Member& m = *member;
      SCOPED_TRACE(testing::Message() << f.name << " " << m.model.caption);
      ClearLog();
      f.fault(m.address, true);
      CNewerDOPage* p = Open(m);
      kiv::setCheck(p, ids::kAutoRead, kiv::BST_UNCHECKED);
      p->OnBnClickedAutoRead();
      EXPECT_EQ(Text(p, ids::kSafeMask), "");
      EXPECT_EQ(Text(p, ids::kPowerOnMask), "");
      EXPECT_EQ(Text(p, ids::kSafeTime), "");
      EXPECT_EQ(Selected(p, ids::kSafeMode), -1) << "not 超时后复位";
      for (int ch : {0, m.channels - 1}) {
        EXPECT_EQ(Lamp(p, ch)->state(), PictureState::Unknown) << ch;
        CDOChannelPage* sub = Sub(p, ch);
        EXPECT_EQ(sub->SelectedMode(), -1) << ch << ": not 立即输出";
        EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(sub, subids::kOutputIcon)->state(), PictureState::Unknown) << ch;
        for (int id : {subids::kLowWidth, subids::kHighWidth, subids::kPulseCount, subids::kAppendCount})
          EXPECT_EQ(Text(sub, id), "") << ch << " edit " << id;
      }
      for (const char* read : {"读取上电值失败", "读取安全值失败", "读取安全通信时间失败", "读取安全通信模式失败",
                               "获取DO输出状态失败!", "获取DO输出模式失败!", "获取DO输出低电平宽度失败!"})
        EXPECT_GE(LogCount(QString::fromUtf8(read)), 1) << read;
      EXPECT_EQ(LogModel(QStringLiteral("读取安全通信时间失败")), QString::fromUtf8(kiv::pages::FindPageRow(m.code)->model));

      // The module answers again: the empty time and masks are refused, no mode is written.
      f.fault(m.address, false);
      Frames();
      m_boxes.clear();
      ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeComm));
      ASSERT_TRUE(kiv::test::click(p, ids::kSetSafe));
      ASSERT_TRUE(kiv::test::click(p, ids::kSetPowerOn));
      EXPECT_TRUE(Frames().empty());
      EXPECT_EQ(m_boxes.count(), 3);
      m_boxes.clear();
      ClosePage(p);
    }
}

// While the state poll is refused the lamps and the shown channel's icon are not read (not the last
// states); the next poll the module answers draws them again.
TEST_F(DOPages, ARefusedStatePollShowsTheOutputsNotRead) {
  for (const Member* m : {&k3806C, &k3876AA}) {
    SCOPED_TRACE(m->model.caption);
    SetBlock(m->address, bDoState, {{0, 1}});
    CNewerDOPage* p = Open(*m);
    auto* icon = kiv::itemAs<kiv::StatePicture>(Sub(p, 0), subids::kOutputIcon);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(p, 0)->state() == PictureState::On; }));
    Refuse(m->address, true);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(p, 0)->state() == PictureState::Unknown; }));
    EXPECT_EQ(icon->state(), PictureState::Unknown);
    Refuse(m->address, false);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(p, 0)->state() == PictureState::On; }));
    EXPECT_EQ(icon->state(), PictureState::On);
    ClosePage(p);
  }
}

// A width whose read was refused is not read: the frequency and duty are not computed from it (not
// from the other width alone); once a width is typed they are computed from what the edits hold.
TEST_F(DOPages, FrequencyAndDutyAreNotComputedFromAWidthNotRead) {
  const Member& m = kMembers[0];
  SetBlock(m.address, bDoMode, {{0, 3}});
  SetBlock(m.address, bDoWidthHigh, {{0, 7}});
  kiv::test::FailedReadSpans(*m_bus, m.address)->push_back({blockAddr(bDoWidthLow, 0), kBlockStride});
  CNewerDOPage* p = Open(m);
  CDOChannelPage* sub = Sub(p, 0);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(sub, subids::kHighWidth) == "7"; }));
  EXPECT_EQ(Text(sub, subids::kLowWidth), "");
  EXPECT_EQ(Text(sub, subids::kFrequency), "");
  EXPECT_EQ(Text(sub, subids::kDuty), "");
  kiv::test::type(sub, subids::kLowWidth, QStringLiteral("3"));
  EXPECT_EQ(Text(sub, subids::kFrequency), "100.000");
  EXPECT_EQ(Text(sub, subids::kDuty), "70.000");
}

// A time the register holds is written as typed (the note's 5~65535 is no check); "abc" and
// 70000 are refused with the range box and write nothing, neither time nor mode.
TEST_F(DOPages, SafeCommunicationIsWrittenAsTypedAndAModeWithoutARowIsNotWritten) {
  SetScalar(k3806C.address, sSafeMode, 5);
  CNewerDOPage* p = Open(k3806C);
  EXPECT_EQ(Selected(p, ids::kSafeMode), -1);
  struct Typed {
    const char* text;
    uint32_t time;
    bool refused;
  };
  const Typed typed[] = {{"3", 3, false}, {"abc", 3, true}, {"70000", 3, true}, {"65535", 65535, false}};
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.text);
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(p, ids::kSafeTime, QString::fromUtf8(t.text)));
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeComm));
    EXPECT_EQ(Scalar(k3806C.address, sSafeTime), t.time);
    EXPECT_EQ(Scalar(k3806C.address, sSafeMode), 5u);
    EXPECT_EQ(m_boxes.messages(), t.refused ? QStringList{QStringLiteral("请输入0~65535范围内的整数")} : QStringList{});
  }
  ASSERT_TRUE(kiv::test::choose(p, ids::kSafeMode, 0));
  ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeComm));
  EXPECT_EQ(Scalar(k3806C.address, sSafeMode), 0u);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();

  Refuse(k3806C.address, true);
  ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeComm));
  EXPECT_EQ(LogCount(QStringLiteral("设置安全通信时间失败")), 1);
  EXPECT_EQ(LogCount(QStringLiteral("设置安全通信模式失败")), 1);  // written whatever the time gave
}

// A refused mode write leaves its combo on the mode the module holds: the safe mode read again
// (none selected when that read fails too), a channel's output mode the one read at opening (none
// while it was never read).
TEST_F(DOPages, ARefusedModeWritePutsItsComboBackOnTheModulesMode) {
  const auto refuseWrites = [this](int address, bool on) {
    WithModule(address, [on](sim::SimModule& m, sim::CallModule&) { m.faults.refuseWrites = on; });
  };
  for (const Member* m : {&k3806C, &k3876AA}) {
    SCOPED_TRACE(m->model.caption);
    SetScalar(m->address, sSafeMode, 1);
    SetBlock(m->address, bDoMode, {{0, 1}});
    CNewerDOPage* p = Open(*m);
    CDOChannelPage* sub = Sub(p, 0);
    ASSERT_EQ(Selected(p, ids::kSafeMode), 1);
    ASSERT_EQ(sub->SelectedMode(), 1);
    refuseWrites(m->address, true);
    ClearLog();
    ASSERT_TRUE(kiv::test::type(p, ids::kSafeTime, QStringLiteral("5")));
    ASSERT_TRUE(kiv::test::choose(p, ids::kSafeMode, 0));
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeComm));
    EXPECT_EQ(Selected(p, ids::kSafeMode), 1) << "not the refused 超时后复位";
    EXPECT_EQ(LogCount(QStringLiteral("设置安全通信模式失败")), 1);
    ASSERT_TRUE(kiv::test::choose(sub, subids::kMode, 3));
    EXPECT_EQ(sub->SelectedMode(), 1) << "not the refused 脉冲输出";
    EXPECT_EQ(Value(m->address, bDoMode, 0), 1u);
    EXPECT_EQ(LogCount(QStringLiteral("设置DO输出模式失败!")), 1);
    refuseWrites(m->address, false);

    Refuse(m->address, true);
    ASSERT_TRUE(kiv::test::choose(p, ids::kSafeMode, 0));
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeComm));
    EXPECT_EQ(Selected(p, ids::kSafeMode), -1) << "the mode could not be read again";
    EXPECT_GE(LogCount(QStringLiteral("读取安全通信模式失败")), 1);
    Refuse(m->address, false);
    ClosePage(p);
  }
  // The modes never read: a refused choice selects none.
  kiv::test::FailedReadSpans(*m_bus, k3806C.address)->push_back({blockAddr(bDoMode, 0), kBlockStride});
  CNewerDOPage* p = Open(k3806C);
  CDOChannelPage* sub = Sub(p, 0);
  ASSERT_EQ(sub->SelectedMode(), -1);
  refuseWrites(k3806C.address, true);
  ASSERT_TRUE(kiv::test::choose(sub, subids::kMode, 2));
  EXPECT_EQ(sub->SelectedMode(), -1);
  refuseWrites(k3806C.address, false);
}

// Bits above the module's outputs are dropped; a text that is no hexadecimal number is refused with
// the range box and writes nothing.
TEST_F(DOPages, MasksAreReadAsBase16AndKeepOnlyTheModulesOutputs) {
  struct Case {
    const Member& member;
    bool powerOn;
    const char* typed;
    unsigned written;
    const char* shown;              // the mask the module took, as masks read show
    const char* refused = nullptr;  // the box, nothing written
  };
  const Case cases[] = {
      {k3806C, false, "ab", 0xAB, "AB"},       {k3806C, true, "0x8001", 0x8001, "8001"},
      {k3806C, true, " 3g7", 3, "03"},         {k3806C, false, "1FFFF", 0xFFFF, "FFFF"},
      {k3876AA, true, "ab", 0xAB, "AB"},       {k3876AA, false, "1FF", 0xFF, "FF"},
      {k3806C, false, "", 0, "", "请输入0x0~0xFFFFFFFF范围内的整数"},
      {k3806C, true, "zz", 0, "", "请输入0x0~0xFFFFFFFF范围内的整数"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.member.model.caption << " '" << c.typed << "' power-on " << c.powerOn);
    CNewerDOPage* p = Open(c.member);
    const int edit = c.powerOn ? ids::kPowerOnMask : ids::kSafeMask;
    const int block = c.powerOn ? bDoPowerOn : bDoSafe;
    SetBlock(c.member.address, block, {{0, 1}, {1, 1}, {2, 1}});  // to see what the write changes
    ClearLog();
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(p, edit, QString::fromUtf8(c.typed)));
    ASSERT_TRUE(kiv::test::click(p, c.powerOn ? ids::kSetPowerOn : ids::kSetSafe));
    if (c.refused) {
      EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(c.refused)});
      EXPECT_EQ(Mask(c.member.address, block, 16), 0x7u);  // as set before the click
      EXPECT_EQ(LogTexts(), QStringList());
      ClosePage(p);
      continue;
    }
    EXPECT_EQ(Mask(c.member.address, block, 16), c.written);
    EXPECT_EQ(LogTexts(), QStringList({c.powerOn ? "设置上电值成功" : "设置安全值成功"}));
    EXPECT_EQ(Text(p, edit), QString::fromUtf8(c.shown));
    ClosePage(p);
  }
  // A refused write puts the edit back on the mask the module holds; one that cannot be read back
  // either leaves it empty, with the read's row.
  SetBlock(k3806C.address, bDoSafe, {{0, 1}, {1, 0}, {2, 1}});
  CNewerDOPage* p = Open(k3806C);
  WithModule(k3806C.address, [](sim::SimModule& m, sim::CallModule&) { m.faults.refuseWrites = true; });
  ClearLog();
  ASSERT_TRUE(kiv::test::type(p, ids::kSafeMask, QStringLiteral("ab")));
  ASSERT_TRUE(kiv::test::click(p, ids::kSetSafe));
  EXPECT_EQ(LogCount(QStringLiteral("设置安全值失败")), 1);
  EXPECT_EQ(Mask(k3806C.address, bDoSafe, 16) & 0x7u, 0x5u);
  EXPECT_EQ(Text(p, ids::kSafeMask).right(1), "5") << Text(p, ids::kSafeMask).toStdString();
  WithModule(k3806C.address, [](sim::SimModule& m, sim::CallModule&) { m.faults.refuseWrites = false; });
  Refuse(k3806C.address, true);
  ASSERT_TRUE(kiv::test::type(p, ids::kSafeMask, QStringLiteral("ab")));
  ASSERT_TRUE(kiv::test::click(p, ids::kSetSafe));
  ASSERT_TRUE(kiv::test::click(p, ids::kSetPowerOn));
  EXPECT_EQ(LogCount(QStringLiteral("设置安全值失败")), 2);
  EXPECT_EQ(LogCount(QStringLiteral("设置上电值失败")), 1);
  EXPECT_EQ(LogCount(QStringLiteral("读取安全值失败")), 1);
  EXPECT_EQ(LogCount(QStringLiteral("读取上电值失败")), 1);
  EXPECT_EQ(Text(p, ids::kSafeMask), "");
  EXPECT_EQ(Text(p, ids::kPowerOnMask), "");
}

TEST_F(DOPages, ALampClickWritesTheOppositeOfWhatItShowsAndCountsOnlyADoneWrite) {
  struct Case {
    PictureState shown;
    bool refused;
    uint32_t moduleBefore, moduleAfter;
    PictureState shownAfter;
  };
  const Case cases[] = {
      {PictureState::Off, false, 0, 1, PictureState::On},
      {PictureState::On, false, 1, 0, PictureState::Off},
      {PictureState::Unknown, false, 1, 0, PictureState::Off},  // not read yet: switched off
      {PictureState::Off, true, 0, 0, PictureState::Off},       // result 0: nothing changes
  };
  for (const Member* m : {&k3806C, &k3876AA}) {
    CNewerDOPage* p = Open(*m);
    const int ch = m->channels - 1;
    ASSERT_TRUE(kiv::test::click(p, ids::kAutoRead));  // the lamps are the test's
    ASSERT_FALSE(p->PollerRunning());
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << m->model.caption << " shown " << int(c.shown) << " refused " << c.refused);
      SetValue(m->address, bDoState, ch, c.moduleBefore);
      Lamp(p, ch)->setState(c.shown);
      Refuse(m->address, c.refused);
      ClearLog();
      ASSERT_TRUE(kiv::test::click(p, ids::kFirstLamp + ch));
      Refuse(m->address, false);
      EXPECT_EQ(Value(m->address, bDoState, ch), c.moduleAfter);
      EXPECT_EQ(Lamp(p, ch)->state(), c.shownAfter);
      if (!c.refused) {
        EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(Sub(p, ch), subids::kOutputIcon)->state(), c.shownAfter);
      }
      // A refused switch is a row; the module keeps its state.
      EXPECT_EQ(LogTexts(), c.refused ? QStringList{"设置DO输出状态失败!"} : QStringList{});
    }
    ClosePage(p);
  }
}

TEST_F(DOPages, ADoubleClickOnALampSwitchesOnceThenAsksForASingleClick) {
  SetBlock(k3806C.address, bDoState, {});
  CNewerDOPage* p = Open(k3806C);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(p, 3)->state() == PictureState::Off; }));
  ASSERT_TRUE(kiv::test::click(p, ids::kAutoRead));
  p->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
  QTest::mouseDClick(p->windowHandle(), Qt::LeftButton, {}, Lamp(p, 3)->mapTo(p, Lamp(p, 3)->rect().center()));
  EXPECT_EQ(Value(k3806C.address, bDoState, 3), 1u);
  EXPECT_EQ(m_boxes.messages(), QStringList({"请单击操作"}));
}

TEST_F(DOPages, TheTabsStayOnTheFirstChannelUntilTheFirstPassIsShown) {
  CNewerDOPage* p = MakeStillReading<CNewerDOPage>(k3806C.code, k3806C.address);
  ASSERT_FALSE(p->ParamsRead());  // its result waits for the event loop
  p->Tabs()->setCurrentIndex(3);
  EXPECT_EQ(p->Tabs()->GetCurSel(), 0);
  EXPECT_EQ(p->Shared().current, 0);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ParamsRead(); }));
  p->Tabs()->setCurrentIndex(3);
  EXPECT_EQ(p->Tabs()->GetCurSel(), 3);
  EXPECT_EQ(p->Shared().current, 3);
}

TEST_F(DOPages, TheAutoReadBoxStopsAndRestartsTheStatePollAndClosingEndsBothWorkers) {
  SetBlock(k3806C.address, bDoState, {});
  CNewerDOPage* p = Open(k3806C);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(p, 0)->state() == PictureState::Off; }));
  ASSERT_TRUE(kiv::test::click(p, ids::kAutoRead));
  EXPECT_FALSE(p->PollerRunning());
  SetValue(k3806C.address, bDoState, 0, 1);
  Frames();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->ReaderRunning(); }));
  EXPECT_EQ(Count(Frames(), 3, bDoState), 0);  // frozen
  EXPECT_EQ(Lamp(p, 0)->state(), PictureState::Off);
  ASSERT_TRUE(kiv::test::click(p, ids::kAutoRead));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Lamp(p, 0)->state() == PictureState::On; }));

  // A re-send pass under way and the poller: both end with the page.
  ASSERT_TRUE(kiv::test::choose(Sub(p, 0), subids::kMode, 1));
  ASSERT_TRUE(kiv::test::click(Sub(p, 0), subids::kApplyToAll));
  p->DestroyWindow();
  EXPECT_FALSE(p->ReaderRunning());
  EXPECT_FALSE(p->PollerRunning());
}

// Without a port no control of the page takes input: nothing goes on the line, no worker starts,
// no row and no box.
TEST_F(DOPages, WithoutAPortThePageStaysEmptyAndSendsNothing) {
  const kiv::pages::PageRow* row = kiv::pages::FindPageRow(k3806C.code);
  auto* p = new CQMR3806C(*row, kCom + 1, k3806C.address);
  m_pages.push_back(p);
  p->SetContext(Context());
  p->Create(row->templateId, nullptr);
  EXPECT_EQ(p->Tabs()->GetItemCount(), 0);
  Frames();
  for (int id : {ids::kFirstLamp, ids::kSetSafe, ids::kSetPowerOn, ids::kSetSafeComm, ids::kAutoRead, ids::kAutoRead})
    EXPECT_FALSE(kiv::test::click(p, id)) << id;
  EXPECT_FALSE(p->PollerRunning());
  EXPECT_FALSE(p->ReaderRunning());
  EXPECT_TRUE(Frames().empty());
  EXPECT_EQ(LogTexts(), QStringList{});
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace

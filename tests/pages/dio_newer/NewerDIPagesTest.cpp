// The per-channel DI page against a simulated module: mode changes, counting, apply-to-all.
#include "core/PageRows.h"
#include "pages/base/CEnTabCtrl.h"
#include "pages/dio_newer/CDIChannelPage.h"
#include "pages/dio_newer/CNewerDIPage.h"
#include "pages/dio_newer/Pages.h"
#include "platform/DialogBuilder.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/ReplyFaults.h"
#include "platform/StatePicture.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace qmrmap;
using namespace kiv::dio_newer;
namespace di = kiv::dio_newer::diids;

namespace {

constexpr uint32_t k3958N = 0xC79962BE;
constexpr int kAddress = 1;

struct Write {
  int block;
  int first, last;
  bool operator==(const Write&) const = default;
};
void PrintTo(const Write& w, std::ostream* os) { *os << "block " << w.block << " " << w.first << ".." << w.last; }

class NewerDI : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = PageCreators();
    m_modules = {{kAddress, k3958N, nullptr, ""}};
    SimulatedPort::SetUp();
  }
  CNewerDIPage* Open() {
    auto* p = MakePage<CNewerDIPage>(k3958N, kAddress);
    EXPECT_TRUE(p && kiv::test::waitUntil([&] { return p->ParamPasses() == 1; }));
    return p;
  }
  // The page's block writes since the last call, in order: (block, first channel, last channel).
  std::vector<Write> Writes() {
    std::vector<Write> writes;
    for (const QByteArray& f : SentFrames()) {
      if (f.size() < 6 || uint8_t(f[1]) != 16) continue;
      const int reg = uint8_t(f[2]) << 8 | uint8_t(f[3]), count = uint8_t(f[4]) << 8 | uint8_t(f[5]);
      const int block = (reg - blockAddr(0, 0)) / (blockAddr(1, 0) - blockAddr(0, 0));
      const int first = (reg - blockAddr(block, 0)) / 2;
      writes.push_back({block, first, first + count / 2 - 1});
    }
    return writes;
  }
  void SetAll(int block, uint32_t v) {
    for (int ch = 0; ch < 16; ++ch) SetValue(kAddress, block, ch, v);
  }
  static bool Shown(QWidget* w, int id) { return kiv::item(w, id) && !kiv::item(w, id)->isHidden(); }
};

TEST_F(NewerDI, ModeChangeShowsTheModesControlsAndStoredFrequency) {
  SetValue(kAddress, bDiCount, 2, 1234);  // read at opening as the stored frequency
  CNewerDIPage* p = Open();
  p->Tabs()->setCurrentIndex(2);
  CDIChannelPage* sub = p->ChannelPage(2);
  SentFrames();
  ASSERT_TRUE(kiv::test::choose(sub, di::kMode, 4));
  EXPECT_EQ(Writes(), (std::vector<Write>{{bDiMode, 2, 2}}));
  EXPECT_EQ(Value(kAddress, bDiMode, 2), 4u);
  EXPECT_EQ(kiv::itemText(sub, di::kFrequency), "123.4");
  for (int id : {di::kFrequency, di::kFrequencyUnit, di::kFrequencyCaption}) EXPECT_TRUE(Shown(sub, id)) << id;
  for (int id : {di::kReverse, di::kFilter, di::kLowWidth, di::kCount, di::kStateLamp, di::kLatchLamp})
    EXPECT_FALSE(Shown(sub, id)) << id;
}

// Counting starts on the shown channel only; a start the module refused leaves the button on 开始
// and polls no count until a start is taken.
TEST_F(NewerDI, StartPollsTheShownChannelsCountOnceTheModuleTookIt) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "start refused" : "start done");
    SetAll(bDiMode, 1);
    SetAll(bDiCountRun, 0);
    SetValue(kAddress, bDiCount, 0, 77);
    SetValue(kAddress, bDiCount, 1, 99);
    CNewerDIPage* p = Open();
    CDIChannelPage* sub = p->ChannelPage(0);
    SetValue(kAddress, bDiCount, 0, 78);
    SetValue(kAddress, bDiCount, 1, 100);
    WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = refused ? 4 : 0; });
    ASSERT_TRUE(kiv::test::click(sub, di::kCountRun));
    WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 0; });
    EXPECT_EQ(kiv::itemText(sub, di::kCountRun), refused ? "开始" : "停止");
    EXPECT_EQ(Value(kAddress, bDiCountRun, 0), refused ? 0u : 1u);
    EXPECT_EQ(LogCount("设置计数器使能失败!"), refused ? 1 : 0);
    if (refused) {
      EXPECT_EQ(kiv::itemText(sub, di::kCount), "77");
      ASSERT_TRUE(kiv::test::click(sub, di::kCountRun));
      EXPECT_EQ(kiv::itemText(sub, di::kCountRun), "停止");
    }
    EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(sub, di::kCount) == "78"; }));
    EXPECT_EQ(kiv::itemText(p->ChannelPage(1), di::kCount), "99");  // not shown: never polled
    ClosePage(p);
    ClearLog();
  }
}

TEST_F(NewerDI, ApplyToAllWritesTheModesValuesThenTheModeAndReadsAgain) {
  struct Case {
    int mode;
    std::vector<Write> writes;
  };
  const Case cases[] = {
      {1, {{bDiReverse, 0, 15}, {bDiFilter, 0, 15}, {bDiWidthLow, 0, 15}, {bDiWidthHigh, 0, 15},
           {bDiCountInit, 0, 15}, {bDiMode, 0, 15}}},
      {4, {{bDiMode, 0, 15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CNewerDIPage* p = Open();
    CDIChannelPage* sub = p->ChannelPage(0);
    ASSERT_TRUE(kiv::test::choose(sub, di::kMode, c.mode));
    ASSERT_TRUE(kiv::test::type(sub, di::kLowWidth, "25"));
    ASSERT_TRUE(kiv::test::type(sub, di::kCountInit, "500x"));
    SentFrames();
    ASSERT_TRUE(kiv::test::click(sub, di::kApplyToAll));
    EXPECT_EQ(Writes(), c.writes);
    for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(Value(kAddress, bDiMode, ch), uint32_t(c.mode));
    if (c.mode == 1) {
      EXPECT_EQ(Value(kAddress, bDiWidthLow, 15), 25u);
      EXPECT_EQ(Value(kAddress, bDiCountInit, 9), 500u);
    }
    EXPECT_TRUE(kiv::test::waitUntil([&] { return p->ParamPasses() == 2; }));
    EXPECT_EQ(kiv::itemText(p->ChannelPage(15), di::kMode), QString::fromUtf8(kDIModeTexts[c.mode]));
    ClosePage(p);
  }
}

// Width reads answered with cut replies show no width "0"; a whole pass cut shows no mode and
// the unknown pictures; the widths that were read show unsigned.
TEST_F(NewerDI, CutRepliesShowNoValueAndReadWidthsShowUnsigned) {
  SetAll(bDiWidthLow, 4294967295u);
  auto spans = kiv::test::FailedReadSpans(*m_bus, kAddress);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->push_back({blockAddr(bDiWidthHigh, 0), kBlockStride});
  }
  CNewerDIPage* p = Open();
  CDIChannelPage* sub = p->ChannelPage(0);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(sub, di::kMode)), 0);
  EXPECT_EQ(kiv::itemText(sub, di::kLowWidth), "4294967295");
  EXPECT_EQ(kiv::itemText(sub, di::kHighWidth), "") << "a failed read shows no 0";
  // A failed read is a row; the page asks once more at the next poll (counted once it has: the
  // poll may come before the first pass is seen, or after), and the same failure again adds none.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ParamPasses() == 2; }));
  EXPECT_EQ(kiv::itemText(sub, di::kHighWidth), "");
  EXPECT_EQ(LogCount(QStringLiteral("获取高电平宽度失败!")), 1);
  ClosePage(p);

  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) { m.faults.shortBy = 2; });
  p = MakePage<CNewerDIPage>(k3958N, kAddress);
  ASSERT_TRUE(p && kiv::test::waitUntil([&] { return p->ParamPasses() == 1; }, 20000));
  kiv::setCheck(p, dipageids::kAutoRead, kiv::BST_UNCHECKED);
  p->OnBnClickedAutoRead();
  sub = p->ChannelPage(0);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(sub, di::kMode)), -1);
  EXPECT_FALSE(kiv::item(sub, di::kLowWidth)->isVisibleTo(sub));
  EXPECT_EQ(kiv::itemText(sub, di::kLowWidth), "");
  EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(sub, di::kStateLamp)->state(), kiv::PictureState::Unknown);
  EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, kiv::dio_newer::dipageids::kFirstLamp)->state(), kiv::PictureState::Unknown);
  EXPECT_GE(LogCount(QStringLiteral("获取DI工作模式失败！")), 1);
}

TEST_F(NewerDI, ClearCountEmptiesTheEditOrLogsTheFailure) {
  SetAll(bDiMode, 1);
  SetValue(kAddress, bDiCount, 0, 5);
  CNewerDIPage* p = Open();
  CDIChannelPage* sub = p->ChannelPage(0);
  EXPECT_EQ(kiv::itemText(sub, di::kCount), "5");
  WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 4; });
  ASSERT_TRUE(kiv::test::click(sub, di::kClearCount));
  EXPECT_EQ(LogCount("清除计数值失败!"), 1);
  EXPECT_EQ(kiv::itemText(sub, di::kCount), "5");
  WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 0; });
  ASSERT_TRUE(kiv::test::click(sub, di::kClearCount));
  EXPECT_EQ(kiv::itemText(sub, di::kCount), "");
}

// The sub-page's own call logs its failure under the module's model text, as the page does.
TEST_F(NewerDI, AFailedLatchClearIsLoggedUnderTheModulesModelText) {
  SetValue(kAddress, bDiMode, 0, 2);  // low-to-high latch
  CNewerDIPage* p = Open();
  WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 4; });
  ASSERT_TRUE(kiv::test::click(p->ChannelPage(0), di::kClearLatch));
  EXPECT_EQ(LogCount("清除锁存状态失败!"), 1);
  EXPECT_EQ(LogModel("清除锁存状态失败!"), "QMR-3958N");
}

}  // namespace

namespace {

// Each form numbers its kinds its own way: the same kind lands in a different edit.
TEST_F(NewerDI, EachFormShowsAKindInItsOwnControl) {
  struct Case {
    const SDIChannelModel& row;
    int kind;
    int id;
    const char* text;
  };
  const Case cases[] = {
      {kDIChannel3958N, 3, di::kFilter, nullptr}, {kDIChannel3958N, 6, di::kCountInit, "1234"},
      {kDIChannel3958N, 7, di::kCount, "1234"},   {kDIChannel3958N, 10, di::kFrequency, "123.4"},
      {kDIChannel3647N, 3, di::kCountInit, "1234"}, {kDIChannel3647N, 4, di::kCount, "1234"},
      {kDIChannel3647N, 7, di::kFrequency, "123.4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row.className) + " kind " + std::to_string(c.kind));
    CDIChannelPage sub(c.row, *kiv::pages::FindPageRow(k3958N), kCom, kAddress, 0);  // the form is the row's
    sub.SetContext(Context());
    ASSERT_TRUE(sub.Create(c.row.templateId, nullptr));
    EXPECT_EQ(kiv::item(&sub, di::kFilter) != nullptr, c.row.hasFilter);
    kiv::sendMessage(&sub, WM_CHANNEL_VALUE, WPARAM(1234), LPARAM(c.kind));
    if (c.text) {
      EXPECT_EQ(kiv::itemText(&sub, c.id), c.text);
    }
    sub.DestroyWindow();
  }
}

}  // namespace

namespace {

// While the page's polls fail, the live values of the page and of the shown sub-page are not read
// (the lamps grey, not the last state, the count empty); once the module answers, they come back.
TEST_F(NewerDI, APollThatFailsShowsTheLiveValuesNotRead) {
  struct Case {
    uint32_t mode;
    int field;  // of the shown sub-page
    bool lamp;
  };
  const Case cases[] = {{0, di::kStateLamp, true}, {2, di::kLatchLamp, true}, {1, di::kCount, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SetAll(bDiMode, c.mode);
    SetAll(bDiLatch, 1);
    SetValue(kAddress, bDiCount, 0, 5);
    CNewerDIPage* p = Open();
    CDIChannelPage* sub = p->ChannelPage(0);
    if (c.mode == 1) {
      ASSERT_TRUE(kiv::test::click(sub, di::kCountRun));
    }
    auto* pageLamp = kiv::itemAs<kiv::StatePicture>(p, kiv::dio_newer::dipageids::kFirstLamp);
    const auto read = [&] {
      if (pageLamp->state() == kiv::PictureState::Unknown) return false;
      if (!c.lamp) return !kiv::itemText(sub, c.field).isEmpty();
      return kiv::itemAs<kiv::StatePicture>(sub, c.field)->state() != kiv::PictureState::Unknown;
    };
    const auto unread = [&] {
      if (pageLamp->state() != kiv::PictureState::Unknown) return false;
      if (!c.lamp) return kiv::itemText(sub, c.field).isEmpty();
      return kiv::itemAs<kiv::StatePicture>(sub, c.field)->state() == kiv::PictureState::Unknown;
    };
    ASSERT_TRUE(kiv::test::waitUntil(read));
    SetSilent(kAddress, true);
    ASSERT_TRUE(kiv::test::waitUntil(unread));
    SetSilent(kAddress, false);
    ASSERT_TRUE(kiv::test::waitUntil(read));
    ClosePage(p);
    ClearLog();
  }
}

// A write the module refuses leaves its field on what the module holds (the box, edit or mode it
// read), with its row; an unread box shows not read, not cleared. (The module's last failing
// behaviour decides each frame's reply, so each case's replaces the one before.)
TEST_F(NewerDI, ARefusedWriteLeavesTheFieldOnTheModulesValue) {
  struct Case {
    const char* name;
    int block;
    std::function<void(CDIChannelPage*)> act;
    std::function<bool(CDIChannelPage*)> kept;
    const char* row;
  };
  const auto checked = [](int id, int state) { return [id, state](CDIChannelPage* s) { return kiv::isChecked(s, id) == state; }; };
  const Case cases[] = {
      {"reverse", bDiReverse, [](CDIChannelPage* s) { kiv::test::click(s, di::kReverse); }, checked(di::kReverse, kiv::BST_CHECKED),
       "设置反向信号失败!"},
      {"filter", bDiFilter, [](CDIChannelPage* s) { kiv::test::click(s, di::kFilter); }, checked(di::kFilter, kiv::BST_UNCHECKED),
       "设置滤波使能失败!"},
      {"low width", bDiWidthLow,
       [](CDIChannelPage* s) {
         kiv::test::type(s, di::kLowWidth, QStringLiteral("33"));
         kiv::test::click(s, di::kSetLow);
       },
       [](CDIChannelPage* s) { return kiv::itemText(s, di::kLowWidth) == "12"; }, "设置低电平宽度失败!"},
      {"mode", bDiMode, [](CDIChannelPage* s) { kiv::test::choose(s, di::kMode, 4); },
       [](CDIChannelPage* s) { return kiv::comboSelection(kiv::comboItem(s, di::kMode)) == 0; }, "设置DI输入模式失败!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetAll(bDiMode, 0);
    SetAll(bDiReverse, 1);
    SetAll(bDiFilter, 0);
    SetAll(bDiWidthLow, 12);
    CNewerDIPage* p = Open();
    CDIChannelPage* sub = p->ChannelPage(0);
    ASSERT_TRUE(c.kept(sub));
    WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(c.block, 0), kBlockStride));
    });
    ClearLog();
    c.act(sub);
    EXPECT_TRUE(c.kept(sub));
    EXPECT_EQ(LogCount(QString::fromUtf8(c.row)), 1);
    ClosePage(p);
  }
  // A refused read of the reversal shows its box not read.
  WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bDiReverse, 0), kBlockStride));
  });
  CNewerDIPage* p = Open();
  EXPECT_EQ(kiv::isChecked(p->ChannelPage(0), di::kReverse), kiv::BST_INDETERMINATE);
}

}  // namespace

namespace {

// A clear the module took is what the page keeps: the count not read (the module counts on from 0),
// the overflow 0. Shown again by a mode change, the field is that, not the value before the clear.
TEST_F(NewerDI, AClearedValueShownAgainIsTheClearedOne) {
  struct Case {
    const char* name;
    int clear, field;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"count", di::kClearCount, di::kCount, "5", ""},
      {"overflow", di::kClearOverflow, di::kOverflow, "1", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetAll(bDiMode, 1);
    SetValue(kAddress, bDiCount, 0, 5);
    SetValue(kAddress, bDiOverflow, 0, 1);
    CNewerDIPage* p = Open();
    CDIChannelPage* sub = p->ChannelPage(0);
    ASSERT_EQ(kiv::itemText(sub, c.field), c.before);
    ASSERT_TRUE(kiv::test::click(sub, c.clear));
    EXPECT_EQ(kiv::itemText(sub, c.field), c.after);
    ASSERT_TRUE(kiv::test::choose(sub, di::kMode, 0));
    ASSERT_TRUE(kiv::test::choose(sub, di::kMode, 1));
    EXPECT_EQ(kiv::itemText(sub, c.field), c.after);
    EXPECT_EQ(LogCount(QStringLiteral("设置DI输入模式失败!")), 0);
    ClosePage(p);
  }
}

}  // namespace

// The DI/DO page with filter and level widths against a simulated module: its DO apply-to-all
// refills from kept values, clear count reads the count back, masks, the "自动读取" box, closing
// during the parameter pass and the DI apply in a latch mode.
#include "dialogs/digital/CDOChannelPage.h"
#include "pages/base/CEnTabCtrl.h"
#include "pages/dio_newer/CDIChannelPage.h"
#include "pages/dio_newer/CNewerDIPage.h"
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/dio_newer/NewerDOModels.h"
#include "pages/dio_newer/CQMR3647MB.h"
#include "pages/dio_newer/Pages.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/pages/dio_newer/DIDOFixture.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QFrame>

#include <chrono>
#include <cstring>
#include <map>
#include <vector>

using namespace qmrmap;
using namespace kiv::dio_newer;
namespace di = kiv::dio_newer::diids;
namespace subids = kiv::digital::doids;

namespace {

constexpr uint32_t k3647MB = 0x78509273;
constexpr int kAddress = 1;
const QString kReading = QStringLiteral("读取界面参数......"), kReadEnd = QStringLiteral("停止读取界面参数......");

// A request of the private block: function code, block, first and last channel.
struct Call {
  int fc;
  int block;
  int first, last;
  bool operator==(const Call&) const = default;
};
void PrintTo(const Call& c, std::ostream* os) {
  *os << "fc " << c.fc << " block " << c.block << " " << c.first << ".." << c.last;
}

class QMR3647MB : public diodotest::DIDOFixture {
 protected:
  void SetUp() override {
    UseModule(k3647MB, kAddress);
    DIDOFixture::SetUp();
  }
  CQMR3647MB* Open() { return OpenDIDO<CQMR3647MB>(k3647MB, kAddress); }
  // Both pollers stopped through the "自动读取" box: the frames that follow are the test's own.
  void StopPolling(CQMR3647MB* p) {
    ASSERT_TRUE(kiv::test::click(p->DOSide(), ids::kAutoRead));
    ASSERT_FALSE(p->DISide()->PollerRunning() || p->DOSide()->PollerRunning());
    SentFrames();
  }
  // The private block's requests since the last call, in order.
  std::vector<Call> Calls() {
    std::vector<Call> calls;
    for (const QByteArray& f : SentFrames()) {
      if (f.size() < 6) continue;
      const int fc = uint8_t(f[1]), reg = uint8_t(f[2]) << 8 | uint8_t(f[3]), count = uint8_t(f[4]) << 8 | uint8_t(f[5]);
      if (reg < blockAddr(0, 0)) continue;
      const int block = (reg - blockAddr(0, 0)) / kBlockStride;
      const int first = (reg - blockAddr(block, 0)) / 2;
      calls.push_back({fc, block, first, first + count / 2 - 1});
    }
    return calls;
  }
  static QString Mode(QWidget* sub, int id) { return kiv::itemText(sub, id); }
};

TEST_F(QMR3647MB, OpeningReadsBothSidesAsOneLoggedPassAndShowsTheMasks) {
  SetValue(kAddress, bDoPowerOn, 0, 1);
  SetValue(kAddress, bDoPowerOn, 7, 1);
  SetValue(kAddress, bDiWidthLow, 3, 25);
  SetValue(kAddress, bDiFilter, 3, 1);
  CQMR3647MB* p = Open();
  ASSERT_TRUE(p && p->DISide());
  EXPECT_EQ(kiv::itemText(p->DOSide(), ids::kPowerOnMask), "81");
  EXPECT_EQ(LogTexts(), QStringList({kReading, kReadEnd}));
  CDIChannelPage* in = p->DISide()->ChannelPage(3);
  EXPECT_EQ(in->Model().className, std::string("CQMR3647MB_DI"));
  EXPECT_EQ(kiv::itemText(in, di::kLowWidth), "25");
  EXPECT_EQ(kiv::itemText(in, di::kLowUnit), "ms");
  EXPECT_EQ(kiv::isChecked(in, di::kFilter), kiv::BST_CHECKED);
  EXPECT_EQ(kiv::item(in, di::kLegendHigh), nullptr);
  EXPECT_EQ(p->DOSide()->ChannelPage(0)->Model().className, std::string("CQMR3647MB_DO"));
}

TEST_F(QMR3647MB, TheSafeMaskSetsItsEightOutputsAndShowsUpperCase) {
  CQMR3647MB* p = Open();
  ASSERT_TRUE(p && p->DOSide());
  ClearLog();
  ASSERT_TRUE(kiv::test::type(p->DOSide(), ids::kSafeMask, QStringLiteral("a5")));
  ASSERT_TRUE(kiv::test::click(p->DOSide(), ids::kSetSafe));
  const uint32_t expected[8] = {1, 0, 1, 0, 0, 1, 0, 1};
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Value(kAddress, bDoSafe, ch), expected[ch]) << ch;
  EXPECT_EQ(kiv::itemText(p->DOSide(), ids::kSafeMask), "A5");
  EXPECT_EQ(LogTexts(), QStringList({"设置安全值成功"}));
}

// The DO tab shows its output icon in every mode; a click there switches the output.
TEST_F(QMR3647MB, TheDOTabsIconSwitchesItsOutput) {
  CQMR3647MB* p = Open();
  ASSERT_TRUE(p && p->DOSide());
  CDOChannelPage* sub = p->DOSide()->ChannelPage(0);
  auto* icon = kiv::itemAs<kiv::StatePicture>(sub, subids::kOutputIcon);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return icon->state() == kiv::PictureState::Off; }));
  for (int mode : {0, 3}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(kiv::test::choose(sub, subids::kMode, mode));
    EXPECT_FALSE(icon->isHidden());
  }
  StopPolling(p);
  ASSERT_TRUE(kiv::test::click(sub, subids::kOutputIcon));
  EXPECT_EQ(Value(kAddress, bDoState, 0), 1u);
  EXPECT_EQ(icon->state(), kiv::PictureState::On);
  EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p->DOSide(), ids::kFirstLamp)->state(), kiv::PictureState::On);
}

// Apply in pulse mode: widths and modes to all eight outputs, no counts; the refill reads nothing.
TEST_F(QMR3647MB, DOApplyInPulseModeWritesWidthsAndModesThenRefillsWithoutReading) {
  CQMR3647MB* p = Open();
  ASSERT_TRUE(p && p->DOSide());
  CDOChannelPage* sub = p->DOSide()->ChannelPage(0);
  ASSERT_TRUE(kiv::test::choose(sub, subids::kMode, 3));
  StopPolling(p);
  ASSERT_TRUE(kiv::test::type(sub, subids::kLowWidth, QStringLiteral("30")));
  ASSERT_TRUE(kiv::test::type(sub, subids::kHighWidth, QStringLiteral("10")));
  ASSERT_TRUE(kiv::test::type(sub, subids::kPulseCount, QStringLiteral("5")));
  ClearLog();
  ASSERT_TRUE(kiv::test::click(sub, subids::kApplyToAll));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogTexts().contains(kReadEnd); }));
  EXPECT_EQ(Calls(), (std::vector<Call>{{16, bDoWidthLow, 0, 7}, {16, bDoWidthHigh, 0, 7}, {16, bDoMode, 0, 7}}));
  EXPECT_EQ(LogTexts(), QStringList({kReading, kReadEnd}));
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Value(kAddress, bDoMode, ch), 3u);
    EXPECT_EQ(Value(kAddress, bDoWidthHigh, ch), 10u);
    EXPECT_EQ(Mode(p->DOSide()->ChannelPage(ch), subids::kMode), "脉冲输出");
    EXPECT_EQ(kiv::itemText(p->DOSide()->ChannelPage(ch), subids::kLowWidth), "30");
  }
}

// The module refuses every mode write: the tabs come back to the modes the module has.
TEST_F(QMR3647MB, AFailedDOApplyLeavesTheTabsOnTheOldModes) {
  SetValue(kAddress, bDoMode, 1, 1);
  CQMR3647MB* p = Open();
  ASSERT_TRUE(p && p->DOSide());
  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(bDoMode, 0), kBlockStride));
  });
  CDOChannelPage* sub = p->DOSide()->ChannelPage(0);
  ASSERT_TRUE(kiv::test::choose(sub, subids::kMode, 3));
  ASSERT_EQ(Mode(sub, subids::kMode), "立即输出") << "the refused choice goes back to the module's mode";
  // Applied to all, the module's mode would change channel 1's.
  ASSERT_TRUE(kiv::test::click(sub, subids::kApplyToAll));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Mode(sub, subids::kMode) == "立即输出"; }));
  EXPECT_EQ(Mode(p->DOSide()->ChannelPage(1), subids::kMode), "低到高延时输出");
  EXPECT_EQ(LogCount("设置DO输出模式失败!"), 2);
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(p->DOSide()->Shared().modes[size_t(ch)].ValueOr(-1), ch == 1 ? 1 : 0) << ch;
  EXPECT_EQ(Value(kAddress, bDoMode, 0), 0u);
}

TEST_F(QMR3647MB, ClearCountReadsTheCountBackAndShowsIt) {
  for (int ch = 0; ch < 8; ++ch) SetValue(kAddress, bDiMode, ch, 1);
  SetValue(kAddress, bDiCount, 0, 5);
  SetValue(kAddress, bDiCountInit, 0, 3);  // a cleared counter starts again from its initial value
  CQMR3647MB* p = Open();
  ASSERT_TRUE(p && p->DISide());
  CDIChannelPage* sub = p->DISide()->ChannelPage(0);
  EXPECT_EQ(kiv::itemText(sub, di::kCount), "5");
  StopPolling(p);
  ASSERT_TRUE(kiv::test::click(sub, di::kClearCount));
  EXPECT_EQ(Calls(), (std::vector<Call>{{16, bDiCountClear, 0, 0}, {3, bDiCount, 0, 0}}));
  EXPECT_EQ(kiv::itemText(sub, di::kCount), "3");
}

TEST_F(QMR3647MB, ClearingAutoReadStopsBothWorkersAndTickingStartsOnlyThePoller) {
  CQMR3647MB* p = Open();
  ASSERT_TRUE(p && p->DISide());
  ASSERT_TRUE(kiv::test::click(p->DOSide(), ids::kAutoRead));
  EXPECT_FALSE(p->DISide()->PollerRunning());
  EXPECT_FALSE(p->DOSide()->PollerRunning());
  EXPECT_FALSE(p->DOSide()->ReaderRunning());
  ClearLog();
  ASSERT_TRUE(kiv::test::click(p->DOSide(), ids::kAutoRead));
  EXPECT_TRUE(p->DISide()->PollerRunning());
  EXPECT_TRUE(p->DOSide()->PollerRunning());
  EXPECT_FALSE(p->DOSide()->ReaderRunning());
  EXPECT_EQ(p->DISide()->ParamPasses(), 1);
  EXPECT_FALSE(LogTexts().contains(kReading));
}

// Every reply comes late: the page closes while its parameter pass is under way.
TEST_F(QMR3647MB, ClosingDuringTheParameterPassLogsNoEnd) {
  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) { m.faults.slowMs = 20; });
  auto* p = MakePage<CQMR3647MB>(k3647MB, kAddress);
  ASSERT_TRUE(p && p->DOSide());
  ASSERT_TRUE(p->DOSide()->ReaderRunning());
  ClosePage(p);
  EXPECT_EQ(LogCount(kReading), 1);
  EXPECT_EQ(LogCount(kReadEnd), 0);
}

// A latch mode takes only the reverse flag to every input before the modes.
TEST_F(QMR3647MB, DIApplyInALatchModeWritesOnlyReverseFlagsThenModes) {
  CQMR3647MB* p = Open();
  ASSERT_TRUE(p && p->DISide());
  CDIChannelPage* sub = p->DISide()->ChannelPage(0);
  ASSERT_TRUE(kiv::test::choose(sub, di::kMode, 2));
  StopPolling(p);
  ASSERT_TRUE(kiv::test::click(sub, di::kReverse));  // a single write for this channel
  ASSERT_TRUE(kiv::test::type(sub, di::kLowWidth, QStringLiteral("25")));
  Calls();
  ASSERT_TRUE(kiv::test::click(sub, di::kApplyToAll));
  const std::vector<Call> calls = Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], (Call{16, bDiReverse, 0, 7}));
  EXPECT_EQ(calls[1], (Call{16, bDiMode, 0, 7}));
  // Then the full re-read: reads only.
  for (size_t i = 2; i < calls.size(); ++i) EXPECT_EQ(calls[i].fc, 3) << i;
  for (int ch = 0; ch < 8; ++ch) {
    EXPECT_EQ(Value(kAddress, bDiReverse, ch), 1u) << ch;
    EXPECT_EQ(Value(kAddress, bDiWidthLow, ch), 0u) << ch;
    EXPECT_EQ(Value(kAddress, bDiMode, ch), 2u) << ch;
  }
  EXPECT_TRUE(kiv::test::waitUntil([&] { return p->DISide()->ParamPasses() == 2; }));
}

// A module whose reads fail: the tabs look as their templates (the DI tab the mode list and
// "设置：", the DO tab also "参数配置:" and its state), with no mode chosen and the separator lines
// drawn; once the module answers, a DI mode that is none of the five shows none, and "apply to
// all" from that channel writes nothing.
TEST_F(QMR3647MB, UnreadModesShowTheTemplateAndAnUnknownModeAppliesNothing) {
  const auto lines = [](QWidget* w, QFrame::Shape shape) {
    int n = 0;
    for (QFrame* f : w->findChildren<QFrame*>()) n += f->frameShape() == shape && f->isVisibleTo(w);
    return n;
  };
  const auto refuse = [this](bool on) {
    WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) { m.faults.exception = on ? 4 : 0; });
  };
  refuse(true);
  CQMR3647MB* p = Open();
  ASSERT_TRUE(p && p->DISide() && p->DOSide());
  CDIChannelPage* in = p->DISide()->ChannelPage(0);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(in, di::kMode)), -1);
  EXPECT_TRUE(kiv::item(in, di::kSettings)->isVisibleTo(in));
  for (int id : {di::kReverse, di::kLowWidth, di::kStateLamp, di::kCount, di::kFrequency, di::kLatchLamp})
    EXPECT_FALSE(kiv::item(in, id)->isVisibleTo(in)) << id;
  EXPECT_EQ(lines(in, QFrame::HLine), 2);
  CDOChannelPage* out = p->DOSide()->ChannelPage(0);
  EXPECT_EQ(out->SelectedMode(), -1);
  EXPECT_TRUE(kiv::item(out, subids::kParamCaption)->isVisibleTo(out));
  EXPECT_TRUE(kiv::item(out, subids::kOutputIcon)->isVisibleTo(out));
  EXPECT_FALSE(kiv::item(out, subids::kDelay)->isVisibleTo(out));
  EXPECT_EQ(lines(out, QFrame::HLine) + lines(out, QFrame::VLine), 3);
  EXPECT_EQ(kiv::itemText(in, di::kLowWidth), "") << "no width 0 shown";
  ClosePage(p);

  refuse(false);
  SetValue(kAddress, bDiMode, 3, 7);
  p = Open();
  ASSERT_TRUE(p && p->DISide());
  StopPolling(p);
  CDIChannelPage* odd = p->DISide()->ChannelPage(3);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(odd, di::kMode)), -1);
  EXPECT_FALSE(kiv::item(odd, di::kLowWidth)->isVisibleTo(odd));
  ClearLog();
  Calls();
  ASSERT_TRUE(kiv::test::click(odd, di::kApplyToAll));
  EXPECT_TRUE(Calls().empty());
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Value(kAddress, bDiMode, ch), ch == 3 ? 7u : 0u) << ch;
  EXPECT_TRUE(LogTexts().isEmpty());
}

}  // namespace

// The state poller goes on while the host has the page hidden: one read of the input states and
// one of the output states per cycle, each cycle 100 ms after the one before ended.
TEST_F(QMR3647MB, ALeftPageReadsBothStatesOncePerHundredMilliseconds) {
  using namespace std::chrono;
  const kiv::pages::PageRow& row = *kiv::pages::FindPageRow(k3647MB);
  CQMR3647MB* p = nullptr;
  for (const kiv::pages::PageCreatorEntry& e : kiv::dio_newer::PageCreators())
    if (std::strcmp(e.className, row.className) == 0) p = dynamic_cast<CQMR3647MB*>(e.create(row, kCom, kAddress));
  ASSERT_TRUE(p);
  p->SetContext(ClockedContext(), &row);
  p->Create(row.templateId, nullptr);
  m_pages.push_back(p);
  p->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->DISide()->ParamPasses() >= 1 && p->DOSide()->ParamsRead(); }));
  p->hide();
  kiv::test::processEvents();
  const int inputs = blockAddr(bDiState, 0), outputs = blockAddr(bDoState, 0);
  std::map<int, int> reads;
  const auto take = [&] {
    for (const QByteArray& f : SentFrames())
      if (f.size() >= 6) ++reads[uint8_t(f[2]) << 8 | uint8_t(f[3])];
  };
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    const kiv::Clock::time_point due = m_pageClock.now() + milliseconds(100);
    // Both pollers have read and wait for the same due time, no sooner.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return m_pageClock.nextDeadline() == due && m_pageClock.blockedWaiters() >= 2; }))
        << duration_cast<milliseconds>(m_pageClock.nextDeadline() - m_pageClock.now()).count() << " ms";
    ASSERT_TRUE(kiv::test::waitUntil([&] {
      take();
      return reads[inputs] >= 1 && reads[outputs] >= 1;
    }));
    take();
    if (cycle > 0) {
      EXPECT_EQ(reads[inputs], 1);
      EXPECT_EQ(reads[outputs], 1);
    }
    reads.clear();
    m_pageClock.set(due);
  }
}

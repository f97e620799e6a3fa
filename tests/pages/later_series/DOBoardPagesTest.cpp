// The per-channel DO boards of the later series: the sixteen-output boards on register-addressed
// calls with modes from 1, the relay boards on per-function range calls with modes from 0.
#include "tests/pages/later_series/LaterSeriesFixture.h"
#include "tests/support/Drive.h"

#include <QCheckBox>
#include <QComboBox>

using namespace later;
using namespace qmrmap;
using kiv::digital::kAllChannels;
using kiv::digital::kThisChannel;

namespace {

class DOBoards : public LaterSeries {};

// The first pass fills every tab from the module: a channel in low-to-high delay mode shows its
// delay, the masks show "%02x" as formatted, the safe-communication values their registers.
TEST_F(DOBoards, FirstPassShowsTheModulesValuesOnEveryBoard) {
  for (const DOBoard& b : kBoards) {
    SCOPED_TRACE(b.model.caption);
    const int n = b.channels;
    SetValue(b.address, bDoMode, 1, uint32_t(b.firstMode + 1));
    SetValue(b.address, bDoDelayLH, 1, 25);
    SetValue(b.address, bDoWidthHigh, 1, 70);
    for (int ch = 0; ch < n; ++ch) SetValue(b.address, bDoSafe, ch, ch == 1 || ch == 3);
    SetValue(b.address, bDoPowerOn, n - 1, 1);
    SetScalar(b.address, sSafeTime, 50);
    SetScalar(b.address, sSafeMode, 1);
    CNewerDOPage* p = Open(b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Tabs()->count(), n);
    EXPECT_EQ(kiv::comboSelection(kiv::itemAs<QComboBox>(Sub(p, 0), subids::kMode)), 0);  // immediate, as it starts
    EXPECT_EQ(kiv::comboSelection(kiv::itemAs<QComboBox>(Sub(p, 1), subids::kMode)), 1);  // low-to-high
    EXPECT_EQ(Text(Sub(p, 1), subids::kDelay), "25");
    EXPECT_EQ(Text(Sub(p, 1), subids::kHighWidth), "70");
    EXPECT_EQ(Text(p, ids::kSafeMask), n > 3 ? "0a" : "02");  // lower case, as formatted
    EXPECT_EQ(Text(p, ids::kPowerOnMask), QString::asprintf("%02x", 1u << (n - 1)));
    EXPECT_EQ(Text(p, ids::kSafeTime), "50");
    EXPECT_EQ(kiv::comboSelection(kiv::itemAs<QComboBox>(p, ids::kSafeMode)), 1);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(p, 0)->state() == kiv::PictureState::Off; }));
    EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
    ClosePage(p);
  }
}

// The sixteen-output board reads its own registers: states as coils at 0, modes at 1000, the six
// 32-bit parameters at their bases over all channels, the safe-communication mode and time.
TEST_F(DOBoards, TheSixteenOutputBoardReadsItsRegisterMap) {
  CNewerDOPage* p = MakePage<CNewerDOPage>(k3469A.code, k3469A.address);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ParamsRead(); }));
  std::set<std::tuple<int, int, int>> reads;
  for (const Frame& f : Frames())
    if (f.function == 1 || f.function == 3) reads.insert({f.function, f.reg, f.count});
  const std::tuple<int, int, int> expected[] = {{1, 0, 16},     {3, 513, 1},     {3, 576, 1},     {3, 1000, 16},
                                                {3, 1064, 32},  {3, 1128, 32},   {3, 1192, 32},   {3, 1256, 32},
                                                {3, 1320, 32},  {3, 1384, 32}};
  for (const auto& e : expected)
    EXPECT_TRUE(reads.count(e)) << std::get<0>(e) << " at " << std::get<1>(e) << " x" << std::get<2>(e);
}

// A request of one channel's sub-page writes that channel only (on the sixteen-output board its
// own register, first = last = the channel); the stop writes a count of 1; counts for all
// channels write nothing.
TEST_F(DOBoards, SingleChannelRequestsWriteOnlyTheirChannel) {
  for (const DOBoard* b : {&k3469A, &k3681B}) {
    SCOPED_TRACE(b->model.caption);
    CNewerDOPage* p = Open(*b);
    const int32_t pulse = b->firstMode + 3;
    p->Tabs()->setCurrentIndex(2);
    ASSERT_EQ(p->Shared().current.load(), 2);
    Frames();
    p->OnSetMode(pulse, 2);
    EXPECT_EQ(Value(b->address, bDoMode, 2), uint32_t(pulse));
    EXPECT_EQ(Value(b->address, bDoMode, 1), uint32_t(b->firstMode));
    if (b->addressed) {
      EXPECT_EQ(Written(), (std::set<int>{1002}));
    }
    p->OnSetLowWidth(40, kThisChannel);
    EXPECT_EQ(Value(b->address, bDoWidthLow, 2), 40u);
    EXPECT_EQ(Value(b->address, bDoWidthLow, 1), 0u);
    EXPECT_EQ(Value(b->address, bDoWidthLow, 3), 0u);
    if (b->addressed) {
      EXPECT_EQ(Written(), (std::set<int>{1128 + 2 * 2}));
    }
    p->OnSetPulseCount(9, kThisChannel);
    EXPECT_EQ(Value(b->address, bDoPulseCount, 2), 9u);
    p->OnStopPulse(2);
    EXPECT_EQ(Value(b->address, bDoPulseCount, 2), 1u);
    EXPECT_EQ(p->Shared().pulsePending[2], 0);
    Frames();
    p->OnSetPulseCount(5, kAllChannels);
    p->OnSetAppendCount(5, kAllChannels);
    EXPECT_TRUE(Written().empty());
    p->OnApplyMode(b->firstMode);
    for (int ch = 0; ch < b->channels; ++ch) EXPECT_EQ(Value(b->address, bDoMode, ch), uint32_t(b->firstMode)) << ch;
    EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
    ClosePage(p);
  }
}

// The delay request writes the delay of the channel's delayed mode, and nothing in the others.
TEST_F(DOBoards, DelayRequestsFollowTheChannelsMode) {
  enum Delay { None, LowToHigh, HighToLow };
  const struct {
    const DOBoard& board;
    int32_t mode;
    Delay delay;
  } cases[] = {{k3469A, 1, None}, {k3469A, 2, LowToHigh}, {k3469A, 3, HighToLow}, {k3469A, 4, None},
               {k3681B, 0, None}, {k3681B, 1, LowToHigh}, {k3681B, 2, HighToLow}, {k3681B, 3, None}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.board.model.caption << " mode " << c.mode);
    SetValue(c.board.address, bDoDelayLH, 0, 0);
    SetValue(c.board.address, bDoDelayHL, 0, 0);
    CNewerDOPage* p = Open(c.board);
    p->OnSetMode(c.mode, 0);
    Frames();
    p->OnSetDelays(55, kThisChannel);
    EXPECT_EQ(Value(c.board.address, bDoDelayLH, 0), c.delay == LowToHigh ? 55u : 0u);
    EXPECT_EQ(Value(c.board.address, bDoDelayHL, 0), c.delay == HighToLow ? 55u : 0u);
    if (c.delay == None) {
      EXPECT_TRUE(Written().empty());
    }
    ClosePage(p);
  }
}

// A width the module refused is not kept: the page's value stays the one the module holds.
TEST_F(DOBoards, ARefusedWidthKeepsTheStoredValue) {
  for (const DOBoard* b : {&k3469A, &k3681B}) {
    SCOPED_TRACE(b->model.caption);
    CNewerDOPage* p = Open(*b);
    p->OnSetHighWidth(40, kThisChannel);
    EXPECT_EQ(p->Shared().highWidths[0].ValueOr(-1), 40);
    Refuse(b->address, true);
    p->OnSetHighWidth(90, kThisChannel);
    p->OnSetHighWidth(90, kAllChannels);
    Refuse(b->address, false);
    EXPECT_EQ(p->Shared().highWidths[0].ValueOr(-1), 40);
    EXPECT_EQ(p->Shared().highWidths[1].ValueOr(-1), 0);
    EXPECT_EQ(LogCount(QStringLiteral("设置DO高电平宽度失败!")), 2);
    ClosePage(p);
    ClearLog();
  }
}

// Typed masks are read as base 16; bits past the board's outputs are ignored, and the edit shows
// the mask the board took; a text that is no number is refused with the range box and writes
// nothing.
TEST_F(DOBoards, MasksAreReadAsBase16AndKeepOnlyTheBoardsOutputs) {
  const struct {
    const DOBoard& board;
    const char* text;
    unsigned mask;
    const char* shown;  // the mask the module took, as masks read show
  } cases[] = {{k3469A, "FFFF", 0xffff, "ffff"}, {k3679A, "ffff", 0x3, "03"}, {k3469A, "1", 0x1, "01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.board.model.caption << " " << c.text);
    CNewerDOPage* p = Open(c.board);
    ClearLog();
    ASSERT_TRUE(kiv::test::type(p, ids::kSafeMask, QString::fromUtf8(c.text)));
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafe));
    EXPECT_EQ(Mask(c.board.address, bDoSafe, c.board.channels), c.mask);
    ASSERT_TRUE(kiv::test::type(p, ids::kPowerOnMask, QString::fromUtf8(c.text)));
    ASSERT_TRUE(kiv::test::click(p, ids::kSetPowerOn));
    EXPECT_EQ(Mask(c.board.address, bDoPowerOn, c.board.channels), c.mask);
    EXPECT_EQ(Text(p, ids::kSafeMask), QString::fromUtf8(c.shown));
    EXPECT_EQ(Text(p, ids::kPowerOnMask), QString::fromUtf8(c.shown));
    EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("设置安全值成功"), QStringLiteral("设置上电值成功")}));
    ClosePage(p);
  }
  CNewerDOPage* p = Open(k3469A);
  ClearLog();
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::type(p, ids::kSafeMask, QStringLiteral("zz")));
  ASSERT_TRUE(kiv::test::click(p, ids::kSetSafe));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0x0~0xFFFFFFFF范围内的整数")});
  EXPECT_EQ(Mask(k3469A.address, bDoSafe, k3469A.channels), 0x1u);  // the last case's
  EXPECT_EQ(LogTexts(), QStringList{});
}

// The safe-communication time is checked before anything is written: a non-number or a value
// past the register is refused with the range box and sends no frame; a time inside it is written
// to 576, then the mode to 513.
TEST_F(DOBoards, SafeTimeOutsideTheRegisterIsRefusedWithoutAFrame) {
  CNewerDOPage* p = Open(k3469A);
  for (const char* text : {"abc", "70000"}) {
    SCOPED_TRACE(text);
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(p, ids::kSafeTime, QString::fromUtf8(text)));
    Frames();
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeComm));
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
  }
  ASSERT_TRUE(kiv::test::type(p, ids::kSafeTime, QStringLiteral("300")));
  ASSERT_TRUE(kiv::test::choose(p, ids::kSafeMode, 1));
  Frames();
  ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeComm));
  EXPECT_EQ(Written(), (std::set<int>{513, 576}));
  EXPECT_EQ(Scalar(k3469A.address, sSafeTime), 300u);
  EXPECT_EQ(Scalar(k3469A.address, sSafeMode), 1u);
}

// Clearing "自动读取" ends the state poll at once (within its cycle); ticking it starts it again.
// A lamp click switches the output; a lamp not yet read (grey) asks for the output off.
TEST_F(DOBoards, AutoReadAndLampClicks) {
  SetValue(k3681B.address, bDoState, 1, 1);
  CNewerDOPage* p = MakePage<CNewerDOPage>(k3681B.code, k3681B.address);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ParamsRead(); }));
  ASSERT_TRUE(kiv::test::click(p, ids::kAutoRead));
  EXPECT_FALSE(p->PollerRunning());
  Lamp(p, 1)->setState(kiv::PictureState::Unknown);
  ASSERT_TRUE(kiv::test::click(p, p->Model().firstLamp + 1));
  EXPECT_EQ(Value(k3681B.address, bDoState, 1), 0u);
  EXPECT_EQ(Lamp(p, 1)->state(), kiv::PictureState::Off);
  ASSERT_TRUE(kiv::test::click(p, p->Model().firstLamp + 1));
  EXPECT_EQ(Value(k3681B.address, bDoState, 1), 1u);
  SetValue(k3681B.address, bDoState, 3, 1);
  ASSERT_TRUE(kiv::test::click(p, ids::kAutoRead));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Lamp(p, 3)->state() == kiv::PictureState::On; }));
}

}  // namespace

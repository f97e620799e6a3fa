// The channel sub-pages' requests as the page writes them, and the pulse counts it polls.
#include "tests/pages/dio_newer/NewerDOFixture.h"
#include "tests/support/Drive.h"

#include <QComboBox>

#include <chrono>
#include <functional>
#include <tuple>

using namespace newerdo;
using namespace qmrmap;
using namespace std::chrono_literals;
namespace ids = kiv::dio_newer::ids;
namespace subids = kiv::digital::doids;

namespace {

class DORequests : public NewerDO {
 protected:
  // Writes among the frames: (first register, registers).
  static std::vector<std::pair<int, int>> Writes(const std::vector<Frame>& frames) {
    std::vector<std::pair<int, int>> writes;
    for (const Frame& f : frames)
      if (f.function == 16) writes.emplace_back(f.reg, f.count);
    return writes;
  }
  // A pulse train on channel 0: widths of 10 ms each, page open with its state poll running.
  CNewerDOPage* OpenPulsing(int count) {
    SetBlock(k3806C.address, bDoMode, {{0, 3}});
    SetBlock(k3806C.address, bDoWidthLow, {{0, 10}});
    SetBlock(k3806C.address, bDoWidthHigh, {{0, 10}});
    CNewerDOPage* p = Open(k3806C);
    EXPECT_TRUE(kiv::test::type(Sub(p, 0), subids::kPulseCount, QString::number(count)));
    EXPECT_TRUE(kiv::test::click(Sub(p, 0), subids::kStartPulse));
    EXPECT_EQ(Value(k3806C.address, bDoPulseCount, 0), uint32_t(count));
    return p;
  }
  // Waits until neither count of channel ch is pending any more.
  static bool NothingPending(CNewerDOPage* p, int ch) {
    return kiv::test::waitUntil(
        [&] { return p->Shared().pulsePending[size_t(ch)] == 0 && p->Shared().appendPending[size_t(ch)] == 0; });
  }
  bool Shows(CNewerDOPage* p, const char* count, const char* append = nullptr) {
    return kiv::test::waitUntil([&] {
      return Text(Sub(p, 0), subids::kPulseCount) == count && (!append || Text(Sub(p, 0), subids::kAppendCount) == append);
    });
  }
};

TEST_F(DORequests, ApplyToAllInPulseModeWritesBothWidthsThenTheModeToEveryChannel) {
  for (const Member* m : {&k3806C, &k3876AA}) {
    SCOPED_TRACE(m->model.caption);
    const int n = m->channels;
    CNewerDOPage* p = Open(*m);
    CDOChannelPage* sub = Sub(p, 0);
    ASSERT_TRUE(kiv::test::choose(sub, subids::kMode, 3));
    EXPECT_EQ(Value(m->address, bDoMode, 0), 3u);
    for (auto [id, text] : {std::pair{subids::kLowWidth, "3"}, {subids::kHighWidth, "7"}, {subids::kPulseCount, "5"},
                            {subids::kAppendCount, "2"}})
      ASSERT_TRUE(kiv::test::type(sub, id, QString::fromUtf8(text)));
    EXPECT_EQ(Text(sub, subids::kFrequency), "100.000");
    EXPECT_EQ(Text(sub, subids::kDuty), "70.000");
    // The poll has found the shown channel's counts run out (the module holds none).
    ASSERT_TRUE(NothingPending(p, 0));
    Frames();
    ASSERT_TRUE(kiv::test::click(sub, subids::kApplyToAll));
    // Each value over channels 0..n-1 (two registers a channel); counts are not written to all.
    const std::vector<std::pair<int, int>> expected = {
        {blockAddr(bDoWidthLow, 0), 2 * n}, {blockAddr(bDoWidthHigh, 0), 2 * n}, {blockAddr(bDoMode, 0), 2 * n}};
    std::vector<Frame> frames = Frames();
    EXPECT_EQ(Writes(frames), expected);
    for (int ch = 0; ch < n; ++ch) {
      EXPECT_EQ(Value(m->address, bDoWidthLow, ch), 3u) << ch;
      EXPECT_EQ(Value(m->address, bDoWidthHigh, ch), 7u) << ch;
      EXPECT_EQ(Value(m->address, bDoMode, ch), 3u) << ch;
      EXPECT_EQ(Value(m->address, bDoPulseCount, ch), 0u) << ch;
      // The poll reads only the shown channel: the others stay pending until they are shown.
      if (ch > 0) {
        EXPECT_EQ(p->Shared().pulsePending[size_t(ch)], 1) << ch;
      }
      if (ch > 0) {
        EXPECT_EQ(p->Shared().appendPending[size_t(ch)], 1) << ch;
      }
    }
    // The shown channel was pending again: its counts are read once more and, run out, end it.
    EXPECT_TRUE(kiv::test::waitUntil([&] {
      for (const Frame& f : Frames()) frames.push_back(f);
      return Count(frames, 3, bDoPulseCount) > 0 && Count(frames, 3, bDoPulseAdd) > 0;
    }));
    EXPECT_TRUE(NothingPending(p, 0));
    // The reader's re-send pass shows the stored values on every tab.
    CDOChannelPage* lastSub = Sub(p, n - 1);
    EXPECT_TRUE(kiv::test::waitUntil([&] {
      return kiv::comboSelection(kiv::itemAs<QComboBox>(lastSub, subids::kMode)) == 3 &&
             Text(lastSub, subids::kLowWidth) == "3" && Text(lastSub, subids::kHighWidth) == "7";
    }));
    EXPECT_EQ(Text(lastSub, subids::kFrequency), "100.000");
    for (int id : {subids::kLowWidth, subids::kHighWidth}) ASSERT_TRUE(kiv::test::type(sub, id, QStringLiteral("1000")));
    EXPECT_EQ(Text(sub, subids::kFrequency), " 0.500");
    EXPECT_EQ(Text(sub, subids::kDuty), "50.000");
    ClosePage(p);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(DORequests, ThePollShowsThePulsesAndAppendedPulsesLeftUntilBothRunOut) {
  CNewerDOPage* p = OpenPulsing(5);
  ASSERT_TRUE(kiv::test::type(Sub(p, 0), subids::kAppendCount, QStringLiteral("2")));
  ASSERT_TRUE(kiv::test::click(Sub(p, 0), subids::kAppend));
  EXPECT_EQ(Value(k3806C.address, bDoPulseCount, 0), 7u);
  // One pulse ends 10 ms after the train starts and every 20 ms after; appended ones come last.
  const std::tuple<std::chrono::milliseconds, const char*, const char*> steps[] = {
      {40ms, "5", "2"}, {60ms, "2", "2"}, {20ms, "1", "1"}, {20ms, "0", "0"}};
  for (auto [advance, count, append] : steps) {
    SCOPED_TRACE(count);
    Advance(advance);
    EXPECT_TRUE(Shows(p, count, append));
  }
  EXPECT_EQ(p->Shared().pulsePending[0], 0);
  EXPECT_EQ(p->Shared().appendPending[0], 0);
  FramesOverPolls(1);  // a cycle under way ends
  const std::vector<Frame> frames = FramesOverPolls(2);
  EXPECT_EQ(Count(frames, 3, bDoPulseCount) + Count(frames, 3, bDoPulseAdd), 0);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(DORequests, StopWritesACountOfOneAndEndsThePollingOfTheCount) {
  CNewerDOPage* p = OpenPulsing(5);
  Advance(40ms);
  ASSERT_TRUE(Shows(p, "3"));
  ASSERT_TRUE(kiv::test::click(Sub(p, 0), subids::kStopPulse));
  EXPECT_EQ(Value(k3806C.address, bDoPulseCount, 0), 1u);
  EXPECT_EQ(p->Shared().pulsePending[0], 0);
  Advance(100ms);  // the train ends after its pulse under way
  FramesOverPolls(1);
  const std::vector<Frame> frames = FramesOverPolls(2);
  EXPECT_EQ(Count(frames, 3, bDoPulseCount), 0);
  EXPECT_EQ(Value(k3806C.address, bDoPulseCount, 0), 0u);
  EXPECT_EQ(Text(Sub(p, 0), subids::kPulseCount), "3");
  // An append count of 0 is never polled.
  ASSERT_TRUE(kiv::test::type(Sub(p, 0), subids::kAppendCount, QStringLiteral("0")));
  ASSERT_TRUE(kiv::test::click(Sub(p, 0), subids::kAppend));
  EXPECT_EQ(p->Shared().appendPending[0], 0);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// A refused stop leaves the module pulsing: the page goes on polling and showing what is left.
TEST_F(DORequests, ARefusedStopKeepsPollingTheCountLeft) {
  CNewerDOPage* p = OpenPulsing(5);
  Advance(40ms);
  ASSERT_TRUE(Shows(p, "3"));
  Refuse(k3806C.address, true);
  ASSERT_TRUE(kiv::test::click(Sub(p, 0), subids::kStopPulse));
  Refuse(k3806C.address, false);
  EXPECT_EQ(LogTexts(), QStringList{"停止DO脉冲输出失败!"});
  EXPECT_EQ(p->Shared().pulsePending[0], 1);
  EXPECT_EQ(Value(k3806C.address, bDoPulseCount, 0), 3u);
  Advance(40ms);
  EXPECT_TRUE(Shows(p, "1"));
  Advance(40ms);
  EXPECT_TRUE(Shows(p, "0"));
  EXPECT_TRUE(NothingPending(p, 0));
}

TEST_F(DORequests, DelaysAreWrittenOnlyInTheDelayedModes) {
  struct Case {
    int32_t mode;
    int block;  // the delay written, or -1
  };
  const Case cases[] = {{0, -1}, {1, bDoDelayLH}, {2, bDoDelayHL}, {3, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const int n = k3806C.channels;
    SetBlock(k3806C.address, bDoMode, {{0, uint32_t(c.mode)}});
    CNewerDOPage* p = Open(k3806C);
    ASSERT_TRUE(kiv::test::click(p, ids::kAutoRead));
    ASSERT_TRUE(kiv::test::type(Sub(p, 0), subids::kDelay, QStringLiteral("25")));
    Frames();
    ASSERT_TRUE(kiv::test::click(Sub(p, 0), subids::kSetDelay));
    const std::vector<Frame> frames = Frames();
    EXPECT_EQ(Writes(frames).size(), c.block < 0 ? 0u : 1u);
    if (c.block >= 0) {
      EXPECT_EQ(Writes(frames), (std::vector<std::pair<int, int>>{{blockAddr(c.block, 0), 2}}));
      EXPECT_EQ(Value(k3806C.address, c.block, 0), 25u);
      // Every channel from the apply button, then the mode.
      ASSERT_TRUE(kiv::test::type(Sub(p, 0), subids::kDelay, QStringLiteral("30")));
      ASSERT_TRUE(kiv::test::click(Sub(p, 0), subids::kApplyToAll));
      EXPECT_EQ(Writes(Frames()), (std::vector<std::pair<int, int>>{{blockAddr(c.block, 0), 2 * n},
                                                                    {blockAddr(bDoMode, 0), 2 * n}}));
      EXPECT_EQ(Value(k3806C.address, c.block, n - 1), 30u);
      EXPECT_EQ(Value(k3806C.address, bDoMode, n - 1), uint32_t(c.mode));
    }
    EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
    ClosePage(p);
  }
}

TEST_F(DORequests, AFailedRequestLogsItsTextAndKeepsTheStoredValue) {
  struct Case {
    const char* name;
    std::function<bool(CDOChannelPage*)> act;
    const char* log;
  };
  auto typeAndClick = [](int edit, const char* text, int button) {
    return [=](CDOChannelPage* sub) {
      return kiv::test::type(sub, edit, QString::fromUtf8(text)) && kiv::test::click(sub, button);
    };
  };
  auto click = [](int button) { return [=](CDOChannelPage* sub) { return kiv::test::click(sub, button); }; };
  const Case cases[] = {
      {"continuous", typeAndClick(subids::kPulseCount, "0", subids::kStartPulse), "设置DO脉冲连续输出失败!"},
      {"count", typeAndClick(subids::kPulseCount, "5", subids::kStartPulse), "设置DO脉冲输出个数失败!"},
      {"stop", click(subids::kStopPulse), "停止DO脉冲输出失败!"},
      {"append", typeAndClick(subids::kAppendCount, "2", subids::kAppend), "设置DO脉冲输出增加个数失败!"},
      {"stop append", click(subids::kStopAppend), "设置DO脉冲输出增加个数失败!"},
      {"low width", typeAndClick(subids::kLowWidth, "3", subids::kSetLowWidth), "设置DO低电平宽度失败!"},
      {"high width", typeAndClick(subids::kHighWidth, "7", subids::kSetHighWidth), "设置DO高电平宽度失败!"},
      {"delay", typeAndClick(subids::kDelay, "25", subids::kSetDelay), "设置DO低到高延时时间失败!"},
      {"mode", [](CDOChannelPage* sub) { return kiv::test::choose(sub, subids::kMode, 2); }, "设置DO输出模式失败!"},
      {"apply", click(subids::kApplyToAll), "设置DO输出模式失败!"},
  };
  SetBlock(k3806C.address, bDoMode, {{0, 1}});
  SetBlock(k3806C.address, bDoPulseCount, {{0, 9}});
  SetBlock(k3806C.address, bDoPulseAdd, {{0, 4}});
  CNewerDOPage* p = Open(k3806C);
  ASSERT_TRUE(kiv::test::click(p, ids::kAutoRead));  // no poll failures in the log
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    Refuse(k3806C.address, true);
    ASSERT_TRUE(c.act(Sub(p, 0)));
    Refuse(k3806C.address, false);
    EXPECT_EQ(LogCount(QString::fromUtf8(c.log)), 1) << LogTexts().join('|').toStdString();
  }
  const kiv::digital::SDOChannels& s = p->Shared();
  // Refused writes change nothing the page keeps: it holds what the module holds (also the stop
  // and the clear of the counts).
  EXPECT_EQ(s.modes[0].ValueOr(-1), 1);
  EXPECT_EQ(s.lowWidths[0].ValueOr(-1), 0);
  EXPECT_EQ(s.appendCounts[0].ValueOr(-1), 4);
  EXPECT_EQ(s.pulseCounts[0].ValueOr(-1), 9);
  EXPECT_EQ(LogModel(QStringLiteral("设置DO输出模式失败!")), "QMR-3806C");
}

}  // namespace

namespace {

// A count poll that fails leaves the count not read, not its last value; the next read shows it.
TEST_F(DORequests, AFailedCountPollLeavesTheCountNotRead) {
  CNewerDOPage* p = OpenPulsing(5);
  Advance(40ms);
  ASSERT_TRUE(Shows(p, "3"));
  Refuse(k3806C.address, true);
  EXPECT_TRUE(Shows(p, ""));
  EXPECT_FALSE(p->Shared().pulseCounts[0].IsRead());
  Refuse(k3806C.address, false);
  Advance(40ms);
  EXPECT_TRUE(Shows(p, "1"));
}

}  // namespace

// The counter module page: the mode word's bits, the two-phase layout, the alarm channel and its
// masks, the count file, and a failed start-up read.
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/later_series/CQMR323BF.h"
#include "platform/CodePage.h"
#include "platform/StatePicture.h"
#include "tests/pages/later_series/LaterSeriesFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"

#include <QComboBox>

using namespace later;
using namespace qmrmap;
using P = CQMR323BF;
namespace cnt = kiv::later_series::counter;
namespace cids = kiv::later_series::counter::ids;

namespace {

constexpr uint32_t kCode323BF = 0x323BF;
constexpr int kAddress = 40;

class CounterPage : public LaterSeries {
 protected:
  CounterPage() { m_modules.push_back({kAddress, kCode323BF, nullptr, "Counters=8"}); }
  P* Open() {
    P* p = MakePage<P>(kCode323BF, kAddress);
    EXPECT_TRUE(p && kiv::test::waitUntil([&] { return p->StartupShown(); }));
    return p;
  }
  bool Shown(P* p, int id) { return !kiv::item(p, id)->isHidden(); }
  bool Enabled(P* p, int id) { return kiv::item(p, id)->isEnabled(); }
  int Selection(P* p, int id) { return kiv::comboSelection(kiv::comboItem(p, id)); }
  kiv::test::TempDir m_dir;
};

// Bit b of the word is the b-th combo's index: counter/frequency, up/down, reload/stop, two/single phase.
TEST(CounterMode, EachComboIsOneBitOfTheWord) {
  const struct {
    uint16_t word;
    cnt::ModeBit bit;
    int value;
    uint16_t after;
  } cases[] = {{0x0, cnt::kWorkBit, 1, 0x1},      {0xF, cnt::kWorkBit, 0, 0xE},   {0x8, cnt::kDirectionBit, 1, 0xA},
               {0xA, cnt::kOverflowBit, 1, 0xE},  {0xE, cnt::kPhaseBit, 1, 0xE | 0x8}, {0x9, cnt::kPhaseBit, 0, 0x1},
               {0x30, cnt::kDirectionBit, 1, 0x32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.word << " bit " << c.bit);
    const cnt::CounterMode m = cnt::CounterMode{c.word}.with(c.bit, c.value);
    EXPECT_EQ(m.word, c.after);
    EXPECT_EQ(m.bit(c.bit), c.value);
    EXPECT_EQ(m.frequencyMeter(), (c.after & 1) != 0);
    EXPECT_EQ(m.singlePhase(), (c.after & 8) != 0);
  }
}

// The start shows each channel's word in its combos; a combo writes its channel's word with its
// bit changed and nothing else.
TEST_F(CounterPage, EachComboWritesItsChannelsWord) {
  SetValue(kAddress, bCntMode, 4, 0xF);  // single-phase frequency meter, down, stop on overflow
  SetValue(kAddress, bCntMode, 5, 0x8);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Selection(p, cids::kWorkMode[4]), 1);
  EXPECT_EQ(Selection(p, cids::kInputMode[2]), 1);
  EXPECT_EQ(kiv::itemText(p, cids::kCurrent[4]), QStringLiteral("0 HZ"));
  EXPECT_FALSE(Shown(p, cids::kDirection[4]));  // a frequency meter has no direction
  EXPECT_FALSE(Enabled(p, cids::kSetLimits[4]));
  const struct {
    const std::array<int, 8>& combo;
    int index;
    uint32_t word;
  } cases[] = {{cids::kDirection, 1, 0xA}, {cids::kOverflow, 1, 0xE}, {cids::kWorkMode, 1, 0xF},
               {cids::kDirection, 0, 0xD}, {cids::kWorkMode, 0, 0xC}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.combo[5]);
    ASSERT_TRUE(kiv::test::choose(p, c.combo[5], c.index));
    EXPECT_EQ(Value(kAddress, bCntMode, 5), c.word);
    EXPECT_EQ(Value(kAddress, bCntMode, 4), 0xFu);
  }
  EXPECT_TRUE(Shown(p, cids::kDirection[5]));
  EXPECT_TRUE(Enabled(p, cids::kSetLimits[5]));
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

// Two-phase: one counter in row 2k, row 2k+1 hidden, row 2k forced to a counter (both words
// written without bit 0 of 2k); back to single-phase, row 2k+1 shows as its own bit 0 says.
TEST_F(CounterPage, TwoPhaseHidesTheSecondRowAndForcesACounter) {
  SetValue(kAddress, bCntMode, 2, 0x9);  // single-phase frequency meter
  SetValue(kAddress, bCntMode, 3, 0x9);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(Shown(p, cids::kCurrent[3]));
  ASSERT_TRUE(kiv::test::choose(p, cids::kInputMode[1], 0));
  EXPECT_EQ(Value(kAddress, bCntMode, 2), 0x0u);
  EXPECT_EQ(Value(kAddress, bCntMode, 3), 0x1u);
  EXPECT_EQ(Selection(p, cids::kWorkMode[2]), 0);
  EXPECT_FALSE(Enabled(p, cids::kWorkMode[2]));
  EXPECT_FALSE(Shown(p, cids::kDirection[2]));
  EXPECT_TRUE(Shown(p, cids::kOverflow[2]));
  EXPECT_TRUE(Enabled(p, cids::kSetLimits[2]) && Enabled(p, cids::kReset[2]));
  for (const auto* column : {&cids::kWorkMode, &cids::kDirection, &cids::kOverflow, &cids::kMinimum, &cids::kMaximum,
                             &cids::kInitial, &cids::kSetLimits, &cids::kCurrent, &cids::kReset, &cids::kStartStop})
    EXPECT_FALSE(Shown(p, (*column)[3])) << (*column)[3];
  ASSERT_TRUE(kiv::test::choose(p, cids::kInputMode[1], 1));
  EXPECT_EQ(Value(kAddress, bCntMode, 2), 0x8u);
  EXPECT_EQ(Value(kAddress, bCntMode, 3), 0x9u);
  EXPECT_TRUE(Shown(p, cids::kCurrent[3]) && Shown(p, cids::kWorkMode[3]));
  EXPECT_TRUE(Enabled(p, cids::kWorkMode[2]));
  EXPECT_FALSE(Shown(p, cids::kDirection[3]));  // channel 3 is still a frequency meter
  EXPECT_TRUE(Shown(p, cids::kDirection[2]));
}

// Index 3 of the alarm channel edits channel 6; a mask write sends the other channels' bytes as
// they were read.
TEST_F(CounterPage, TheAlarmChannelIsTwiceTheIndexAndMasksKeepTheOtherChannels) {
  SetValue(kAddress, bCntUpperAlarm, 6, 777);
  SetValue(kAddress, bCntLowerAlarm, 6, 11);
  SetScalar(kAddress, sUpperAlarmEnMask, 0x82);  // channels 1 and 7
  SetScalar(kAddress, sLimitAlarmModeMask, 0x01);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(kiv::test::choose(p, cids::kAlarmChannel, 3));
  EXPECT_EQ(p->AlarmChannel(), 6);
  EXPECT_EQ(kiv::itemText(p, cids::kAlarmGroup), QStringLiteral("计数器6"));
  EXPECT_EQ(kiv::itemText(p, cids::kUpperAlarm), "777");
  EXPECT_EQ(kiv::itemText(p, cids::kLowerAlarm), "11");
  ASSERT_TRUE(kiv::test::choose(p, cids::kUpperAlarmEnable, 1));
  EXPECT_EQ(Scalar(kAddress, sUpperAlarmEnMask), 0xC2u);
  ASSERT_TRUE(kiv::test::choose(p, cids::kAlarmMode, 1));
  EXPECT_EQ(Scalar(kAddress, sLimitAlarmModeMask), 0x41u);
  ASSERT_TRUE(kiv::test::type(p, cids::kUpperAlarm, QStringLiteral("900")));
  ASSERT_TRUE(kiv::test::type(p, cids::kLowerAlarm, QStringLiteral("-5")));
  ASSERT_TRUE(kiv::test::click(p, cids::kSetAlarm));
  EXPECT_EQ(Value(kAddress, bCntUpperAlarm, 6), 900u);
  EXPECT_EQ(int32_t(Value(kAddress, bCntLowerAlarm, 6)), -5);
  EXPECT_EQ(Value(kAddress, bCntUpperAlarm, 0), 0u);
  // A typed value past 32 bits is refused: nothing written.
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::type(p, cids::kUpperAlarm, QStringLiteral("5000000000")));
  ASSERT_TRUE(kiv::test::click(p, cids::kSetAlarm));
  EXPECT_EQ(m_boxes.count(), 1);
  EXPECT_EQ(Value(kAddress, bCntUpperAlarm, 6), 900u);
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

// A refused alarm value goes back to the module's value; the one the module took stays, and the
// one after a refused upper value is not sent and goes back as well.
TEST_F(CounterPage, ARefusedAlarmValueShowsTheModulesValue) {
  const struct {
    int block;
    const char* upper;
    const char* lower;
    uint32_t upperHeld, lowerHeld;
  } cases[] = {{bCntUpperAlarm, "777", "11", 777, 11}, {bCntLowerAlarm, "900", "11", 900, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    SetValue(kAddress, bCntUpperAlarm, 6, 777);
    SetValue(kAddress, bCntLowerAlarm, 6, 11);
    P* p = Open();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(kiv::test::choose(p, cids::kAlarmChannel, 3));
    ASSERT_EQ(kiv::itemText(p, cids::kUpperAlarm), "777");
    WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(qmrmap::blockAddr(c.block, 6), 2, 1));
      return 0;
    });
    ASSERT_TRUE(kiv::test::type(p, cids::kUpperAlarm, QStringLiteral("900")));
    ASSERT_TRUE(kiv::test::type(p, cids::kLowerAlarm, QStringLiteral("-5")));
    ASSERT_TRUE(kiv::test::click(p, cids::kSetAlarm));
    EXPECT_EQ(LogCount(QString::fromUtf8(c.block == bCntUpperAlarm ? "设置上限报警值失败" : "设置下限报警值失败")), 1);
    EXPECT_EQ(kiv::itemText(p, cids::kUpperAlarm), QString::fromUtf8(c.upper));
    EXPECT_EQ(kiv::itemText(p, cids::kLowerAlarm), QString::fromUtf8(c.lower));
    EXPECT_EQ(Value(kAddress, bCntUpperAlarm, 6), c.upperHeld);
    EXPECT_EQ(Value(kAddress, bCntLowerAlarm, 6), c.lowerHeld);
    ClosePage(p);
    ClearLog();
  }
}

// A refused limit goes back to the module's value; the others the module took show as typed.
TEST_F(CounterPage, ARefusedLimitShowsTheModulesValue) {
  const struct {
    int block;
    int id;
    const char* held;
  } cases[] = {{bCntMin, cids::kMinimum[2], "-3"}, {bCntMax, cids::kMaximum[2], "100"}, {bCntInit, cids::kInitial[2], "7"}};
  const QString typed[] = {QStringLiteral("-10"), QStringLiteral("5000"), QStringLiteral("25")};
  const int ids[] = {cids::kMinimum[2], cids::kMaximum[2], cids::kInitial[2]};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    SetValue(kAddress, bCntMin, 2, uint32_t(-3));
    SetValue(kAddress, bCntMax, 2, 100);
    SetValue(kAddress, bCntInit, 2, 7);
    P* p = Open();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(p, c.id) == QString::fromUtf8(c.held); }));
    WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(qmrmap::blockAddr(c.block, 2), 2, 1));
      return 0;
    });
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(kiv::test::type(p, ids[k], typed[k]));
    ASSERT_TRUE(kiv::test::click(p, cids::kSetLimits[2]));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(kiv::itemText(p, ids[k]), ids[k] == c.id ? QString::fromUtf8(c.held) : typed[k]) << k;
    EXPECT_EQ(QString::number(int32_t(Value(kAddress, c.block, 2))), QString::fromUtf8(c.held));
    ClosePage(p);
    ClearLog();
  }
}

// "设置" writes the three typed values (each checked first: a refused one writes none of them);
// "重置" writes the initial value the module took; "开始"/"停止" writes every running flag as one
// mask, and a refused write keeps the flag and the caption.
TEST_F(CounterPage, LimitsResetAndTheCountingSwitch) {
  for (int ch = 0; ch < 8; ++ch) SetValue(kAddress, bCntRun, ch, ch == 0 ? 1 : 0);  // counter 0 alone runs
  P* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(kiv::itemText(p, cids::kStartStop[0]), QStringLiteral("停止"));
  EXPECT_EQ(kiv::itemText(p, cids::kStartStop[2]), QStringLiteral("开始"));
  const struct {
    const char *min, *max, *init;
    bool written;
  } cases[] = {{"-10", "5000", "25", true}, {"1", "abc", "2", false}, {"1", "2", "4294967296", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(p, cids::kMinimum[2], QString::fromUtf8(c.min)));
    ASSERT_TRUE(kiv::test::type(p, cids::kMaximum[2], QString::fromUtf8(c.max)));
    ASSERT_TRUE(kiv::test::type(p, cids::kInitial[2], QString::fromUtf8(c.init)));
    ASSERT_TRUE(kiv::test::click(p, cids::kSetLimits[2]));
    EXPECT_EQ(m_boxes.count(), c.written ? 0 : 1);
    EXPECT_EQ(int32_t(Value(kAddress, bCntMin, 2)), -10);
    EXPECT_EQ(Value(kAddress, bCntMax, 2), 5000u);
    EXPECT_EQ(Value(kAddress, bCntInit, 2), 25u);
  }
  SetValue(kAddress, bCntValue, 2, 900);
  ASSERT_TRUE(kiv::test::click(p, cids::kReset[2]));
  EXPECT_EQ(Value(kAddress, bCntValue, 2), 25u);
  EXPECT_EQ(kiv::itemText(p, cids::kCurrent[2]), "25");
  ASSERT_TRUE(kiv::test::click(p, cids::kStartStop[2]));
  EXPECT_EQ(Mask(kAddress, bCntRun, 8), 0x05u);
  EXPECT_EQ(kiv::itemText(p, cids::kStartStop[2]), QStringLiteral("停止"));
  Refuse(kAddress, true);
  ASSERT_TRUE(kiv::test::click(p, cids::kStartStop[0]));
  Refuse(kAddress, false);
  EXPECT_EQ(LogCount(QStringLiteral("设置失败")), 1);
  EXPECT_EQ(kiv::itemText(p, cids::kStartStop[0]), QStringLiteral("停止"));
  ASSERT_TRUE(kiv::test::click(p, cids::kStartStop[2]));
  EXPECT_EQ(Mask(kAddress, bCntRun, 8), 0x01u);  // channel 0 still runs
}

// With counter and input reading both on, the file gets the CNT0..CNT7 header and one row per
// count read only, each with the time and the eight current values.
TEST_F(CounterPage, TheCountFileHasOneRowPerCountRead) {
  SetValue(kAddress, bCntValue, 3, 42);
  SetValue(kAddress, bCntMode, 1, 0x9);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  kiv::test::RecordTo(p->Recorder(), m_boxes, m_dir.file(QStringLiteral("counts.csv")));
  ASSERT_TRUE(kiv::test::click(p, cids::kStartCounterRead));
  ASSERT_TRUE(kiv::test::click(p, cids::kStartInputRead));
  EXPECT_FALSE(Enabled(p, cids::kStartCounterRead));
  EXPECT_EQ(p->timerInterval(P::kCountTimer), int(P::kReadMs));
  EXPECT_EQ(p->timerInterval(P::kInputTimer), int(P::kReadMs));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->CountReads() >= 4 && p->InputReads() >= 4; }));
  const QStringList lines = kiv::test::RecordedLines(p->Recorder()->GetPath(0));
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.front(), kiv::test::CsvFields({"Time", "CNT0", "CNT1", "CNT2", "CNT3", "CNT4", "CNT5", "CNT6",
                                                 "CNT7"}));
  EXPECT_EQ(lines.size() - 1, p->CountReads());
  const QStringList fields = lines.back().split(QLatin1Char(','));
  ASSERT_EQ(fields.size(), 10);
  EXPECT_EQ(fields[4].trimmed(), "42");
  EXPECT_EQ(fields[2].trimmed(), "0 HZ");
  EXPECT_EQ(kiv::codepage::toCp936(lines.back()).size(), 9 * 20);
  ASSERT_TRUE(kiv::test::click(p, cids::kStopCounterRead));
  EXPECT_FALSE(p->hasTimer(P::kCountTimer));
  EXPECT_TRUE(Enabled(p, cids::kStartCounterRead));
}

// A failed start-up read is logged and ends the reads; the output timer goes on, and the recorder
// is there for the counter reading.
TEST_F(CounterPage, AFailedStartupReadLeavesTheOutputTimerRunning) {
  Refuse(kAddress, true);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_GE(LogCount(QStringLiteral("获取计数值失败")), 1);  // again at each output tick until read
  EXPECT_EQ(LogCount(QStringLiteral("获取显示通道失败")), 0);
  EXPECT_EQ(p->timerInterval(P::kOutputTimer), int(P::kOutputMs));
  SetValue(kAddress, bDoState, 2, 1);
  Refuse(kAddress, false);
  auto* out = kiv::itemAs<kiv::StatePicture>(p, cids::kOutput[2]);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return out->state() == kiv::PictureState::On; }));
  ASSERT_NE(p->Recorder(), nullptr);
  ASSERT_TRUE(kiv::test::click(p, cids::kStartCounterRead));
  EXPECT_EQ(p->Recorder()->StoredHeader(0), P::CsvHeader());
  // The outputs once read, a click switches one.
  ASSERT_TRUE(kiv::test::click(p, cids::kOutput[0]));
  EXPECT_EQ(Value(kAddress, bDoState, 0), 1u);
  EXPECT_EQ(Value(kAddress, bDoState, 2), 1u);
}

// A module refusing the start-up reads: each output tick reads again from the failed step, but the
// run of failures is one row, and the module's return one more with the run's length; the outputs
// read before and refused since show not read.
TEST_F(CounterPage, ARunOfFailedStartupReadsIsOneRowAndTheReturnAnother) {
  Refuse(kAddress, true);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  p->KillTimer(P::kOutputTimer);  // the test ticks it
  const auto tick = [&] {
    p->OnTimer(P::kOutputTimer);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->ReadPending(P::kOutputTimer); }));
  };
  for (int i = 0; i < 4; ++i) tick();
  EXPECT_EQ(LogCount(QStringLiteral("获取计数值失败")), 1) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("（连续")).isEmpty());
  Refuse(kAddress, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    tick();
    return p->StartupComplete();
  }));
  EXPECT_EQ(LogCount(QStringLiteral("获取计数值失败")), 1);
  EXPECT_EQ(LogTexts().filter(QStringLiteral("模块恢复正常应答")).size(), 1) << LogTexts().join('|').toStdString();
  auto* out = kiv::itemAs<kiv::StatePicture>(p, cids::kOutput[0]);
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    tick();
    return out->state() != kiv::PictureState::Unknown;
  }));
  Refuse(kAddress, true);
  tick();
  EXPECT_EQ(out->state(), kiv::PictureState::Unknown);
}

// A start on a silent module shows nothing as read (no lamp, caption, count or selection) and the
// controls that write a mask or a mode word stay disabled; once the module answers, the output
// ticks read the rest, and a counter switched then leaves the others running as the module has them.
TEST_F(CounterPage, ASilentStartShowsNothingUntilTheModuleAnswers) {
  for (int ch = 0; ch < 8; ++ch) SetValue(kAddress, bCntRun, ch, ch < 6 ? 1 : 0);
  SetValue(kAddress, bCntMode, 2, 0x9);  // single-phase frequency meter
  SetValue(kAddress, bCntMode, 3, 0x9);
  SetValue(kAddress, bCntValue, 2, 77);
  SetScalar(kAddress, sUpperAlarmEnMask, 0x01);
  SetScalar(kAddress, sLedChannel, 5);
  SetSilent(kAddress, true);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_GE(LogCount(QStringLiteral("获取计数值失败")), 1);
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    const auto i = size_t(ch);
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, cids::kInputLamp[i])->state(), kiv::PictureState::Unknown);
    EXPECT_EQ(kiv::itemText(p, cids::kStartStop[i]), QString());
    EXPECT_EQ(kiv::itemText(p, cids::kCurrent[i]), QString());
    for (int id : {cids::kWorkMode[i], cids::kDirection[i], cids::kOverflow[i]}) {
      EXPECT_EQ(Selection(p, id), -1) << id;
      EXPECT_FALSE(Enabled(p, id)) << id;
    }
    for (int id : {cids::kStartStop[i], cids::kReset[i]}) EXPECT_FALSE(Enabled(p, id)) << id;
  }
  for (int id : {cids::kUpperAlarmEnable, cids::kLowerAlarmEnable, cids::kAlarmMode, cids::kDisplayChannel})
    EXPECT_EQ(Selection(p, id), -1) << id;
  EXPECT_FALSE(Enabled(p, cids::kUpperAlarmEnable));
  EXPECT_EQ(kiv::itemText(p, cids::kUpperAlarm), QString());
  for (int id : cids::kInputMode) EXPECT_FALSE(Enabled(p, id)) << id;
  p->show();
  EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile(QStringLiteral("counter_323BF_silent.png"))));

  SetSilent(kAddress, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->StartupComplete(); }));
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile(QStringLiteral("counter_323BF_answered.png"))));
  EXPECT_EQ(Selection(p, cids::kWorkMode[2]), 1);
  EXPECT_EQ(Selection(p, cids::kInputMode[1]), 1);
  EXPECT_EQ(kiv::itemText(p, cids::kCurrent[2]), QStringLiteral("77 HZ"));
  EXPECT_EQ(Selection(p, cids::kUpperAlarmEnable), 1);
  EXPECT_EQ(Selection(p, cids::kDisplayChannel), 5);
  EXPECT_EQ(kiv::itemText(p, cids::kStartStop[0]), QStringLiteral("停止"));
  EXPECT_EQ(kiv::itemText(p, cids::kStartStop[7]), QStringLiteral("开始"));
  ASSERT_TRUE(kiv::test::click(p, cids::kStartStop[7]));
  EXPECT_EQ(Mask(kAddress, bCntRun, 8), 0xBFu) << "counters 0..5 and 7 run";
  ASSERT_TRUE(kiv::test::click(p, cids::kStartStop[1]));
  EXPECT_EQ(Mask(kAddress, bCntRun, 8), 0xBDu);
}

// A refused mode word, alarm mask or display channel puts its combo back to what the module
// holds, so the next write of that word or mask carries none of the refused bits.
TEST_F(CounterPage, ARefusedWritePutsItsComboBack) {
  SetValue(kAddress, bCntMode, 4, 0x8);  // single-phase counter counting up
  SetValue(kAddress, bCntMode, 5, 0x8);
  SetScalar(kAddress, sLedChannel, 3);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  Refuse(kAddress, true);
  ASSERT_TRUE(kiv::test::choose(p, cids::kDirection[4], 1));
  ASSERT_TRUE(kiv::test::choose(p, cids::kInputMode[2], 0));
  ASSERT_TRUE(kiv::test::choose(p, cids::kUpperAlarmEnable, 1));
  ASSERT_TRUE(kiv::test::choose(p, cids::kDisplayChannel, 6));
  Refuse(kAddress, false);
  EXPECT_EQ(LogCount(QStringLiteral("设置输入模式失败")), 2);
  EXPECT_EQ(LogCount(QStringLiteral("设置上限值报警失败")), 1);
  EXPECT_EQ(LogCount(QStringLiteral("设置显示通道失败")), 1);
  EXPECT_EQ(Selection(p, cids::kDirection[4]), 0);
  EXPECT_EQ(Selection(p, cids::kInputMode[2]), 1);
  EXPECT_EQ(Selection(p, cids::kWorkMode[4]), 0);
  EXPECT_TRUE(Shown(p, cids::kCurrent[5])) << "still single-phase";
  EXPECT_EQ(Selection(p, cids::kUpperAlarmEnable), 0);
  EXPECT_EQ(Selection(p, cids::kDisplayChannel), 3);
  ASSERT_TRUE(p->Mode(4).IsRead());
  EXPECT_EQ(p->Mode(4).Value().word, 0x8u);
  ASSERT_TRUE(kiv::test::choose(p, cids::kOverflow[4], 1));
  EXPECT_EQ(Value(kAddress, bCntMode, 4), 0xCu);
  ASSERT_TRUE(kiv::test::choose(p, cids::kAlarmChannel, 1));
  ASSERT_TRUE(kiv::test::choose(p, cids::kUpperAlarmEnable, 1));
  EXPECT_EQ(Scalar(kAddress, sUpperAlarmEnMask), 0x04u) << "channel 0's refused enable is not sent";
}

}  // namespace

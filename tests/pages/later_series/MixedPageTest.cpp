// The QMR-3142 page and its tabs: the codes' texts and limits, the AI tab's CSV file and its
// worker, the settings window's writes, the AO tab's values, the DI and DO tabs' reads and the
// lock of an output whose input has an alarm mode.
#include "pages/base/AnalogRange.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "pages/base/StoredValue.h"
#include "pages/later_series/CQMR3142.h"
#include "pages/later_series/CQMR3142_AI.h"
#include "pages/later_series/CQMR3142_AI_Set.h"
#include "pages/later_series/CQMR3142_AO.h"
#include "pages/later_series/CQMR3142_DI.h"
#include "pages/later_series/CQMR3142_DO.h"
#include "pages/later_series/CQMR3142_DO_Set.h"
#include "sim/ModuleBehaviour.h"
#include "sim/SimModule.h"
#include "tests/pages/later_series/LaterSeriesFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/ReplyFaults.h"

#include <QComboBox>
#include <QSlider>
#include <QTabWidget>

#include <algorithm>
#include <cfloat>
#include <mutex>
#include <utility>

using namespace later;
using namespace qmrmap;
namespace mixed = kiv::later_series::mixed;
namespace setids = kiv::later_series::mixed::setids;

namespace {

constexpr uint32_t kCode3142 = 0x3142;
constexpr int kAddress = 60;

// The text of a code as the AI tab shows it, by display format and range.
TEST(MixedCodes, InputTextsFollowTheDisplayFormat) {
  const struct {
    int32_t format;
    uint32_t range;
    float max, min;
    uint16_t raw;
    const char* text;
  } cases[] = {
      {mixed::kCustom, 13, 10, -10, 2048, "0.00"},     {mixed::kRawCode, 13, 0, 0, 1234, "1234"},
      {mixed::kEngineering, 12, 0, 0, 4095, "20.00"},  // 4~20 mA scaled over 0..20, two decimals
      {mixed::kEngineering, 11, 0, 0, 2048, "10.00"},  {mixed::kEngineering, 13, 0, 0, 4095, "5.000"},
      {mixed::kEngineering, 15, 0, 0, 4095, "5.000"},  // 0~2.5 V coded over 0..5 V
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    float value = -1;
    EXPECT_EQ(mixed::AIValueText({c.format, c.range, c.max, c.min}, c.raw, value), QString::fromUtf8(c.text));
  }
}

// Limit codes over the channel's scale: mA ranges 0..20, V ranges 0..5, custom its own; nothing
// for a text that is no number or whose code is past 0..4095.
TEST(MixedCodes, LimitCodesStayInsideTwelveBits) {
  const struct {
    int32_t format;
    uint32_t range;
    const char* text;
    std::optional<int32_t> code;
  } cases[] = {
      {mixed::kEngineering, 12, "20", 4095}, {mixed::kEngineering, 12, "10", 2048},
      {mixed::kEngineering, 13, "2.5", 2048}, {mixed::kEngineering, 13, "未定义", 0},
      {mixed::kEngineering, 12, "25", std::nullopt}, {mixed::kEngineering, 12, "-1", std::nullopt},
      {mixed::kEngineering, 12, "abc", std::nullopt}, {mixed::kEngineering, 99, "1", std::nullopt},
      {mixed::kCustom, 12, "0", 2048},  // custom -10..10
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const mixed::LimitScale s = mixed::LimitScaleOf(c.format, c.range, -10, 10);
    EXPECT_EQ(mixed::LimitCode(s, QString::fromUtf8(c.text)), c.code);
  }
  EXPECT_EQ(mixed::LimitText(mixed::LimitScaleOf(mixed::kEngineering, 12, 0, 0), 0), QStringLiteral("未定义"));
  EXPECT_EQ(mixed::LimitText(mixed::LimitScaleOf(mixed::kEngineering, 13, 0, 0), 4095), QStringLiteral("5.000"));
}

// Output codes over the range's limits; 0~2.5 V on a 0..5 V code scale; nothing outside the range.
TEST(MixedCodes, OutputCodesRefuseValuesOutsideTheRange) {
  const struct {
    uint32_t range;
    double value;
    std::optional<int32_t> code;
  } cases[] = {{12, 12, 2047}, {12, 20, 4095}, {12, 4, 0},  {15, 2.5, 2047},
               {11, 25, std::nullopt}, {12, 3.9, std::nullopt}, {99, 1, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(mixed::AOValueCode(c.range, c.value), c.code);
  }
  EXPECT_EQ(mixed::AOSliderMax(15), 2048);
  EXPECT_EQ(mixed::AOSliderMax(12), 4095);
}

// What a slider offers is taken back: the text of either end of every output range is typed back
// as that end's code ("2.501" at the 0~2.5 V slider's end), one step past the end is refused.
TEST(MixedCodes, EverySlidersEndsAreTakenBackAsTheirCodes) {
  for (const mixed::RangeEntry& r : mixed::kAORanges) {
    SCOPED_TRACE(r.text);
    for (int end : {0, mixed::AOSliderMax(r.code)}) {
      const QString text = mixed::AOCodeText(r.code, end);
      const std::optional<double> typed = kiv::TypedNumber(text);
      ASSERT_TRUE(typed) << text.toStdString();
      EXPECT_EQ(mixed::AOValueCode(r.code, *typed), end) << text.toStdString();
    }
    float min = 0, max = 0;
    QString unit;
    ASSERT_TRUE(GetRangeLimits(r.code, min, max, unit));
    const double step = r.code == 15 ? 5.0 / mixed::kFullScale : (max - min) / double(mixed::kFullScale);
    const double pastEnd = r.code == 15 ? 2049.5 * step : double(max) + 1.5 * step;
    EXPECT_EQ(mixed::AOValueCode(r.code, pastEnd), std::nullopt);
  }
}

class MixedPage : public LaterSeries {
 protected:
  MixedPage() { m_modules.push_back({kAddress, kCode3142, nullptr, ""}); }

  // The page once every tab's first reads are shown (the DO tab's come at its first show).
  CQMR3142* Open() {
    auto* p = MakePage<CQMR3142>(kCode3142, kAddress);
    EXPECT_TRUE(p && kiv::test::waitUntil([&] {
      return !kiv::IsReading(p) && p->AITab()->SettingsArrived() && p->AOTab()->ReadsShown() > 0 &&
             p->DITab()->FirstPassShown();
    }));
    return p;
  }
  static CQMR3142_AI_Set* Set(CQMR3142* p) { return p->AITab()->SettingsDialog(); }
  // The writes (functions 5, 6, 15, 16) among the frames since the last call, by first register.
  std::vector<int> Writes() {
    std::vector<int> regs;
    for (const Frame& f : Frames())
      if (f.function == 5 || f.function == 6 || f.function == 15 || f.function == 16) regs.push_back(f.reg);
    return regs;
  }
  int Reads(int function, int reg) {
    const std::vector<Frame> frames = Frames();
    return int(std::count_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.function == function && f.reg == reg; }));
  }
  kiv::test::TempDir m_dir;
};

// The header names the enabled channels with their units; a row holds each one's text and alarm
// state; every cycle of a run writes one row.
TEST_F(MixedPage, TheCsvFileHoldsTheEnabledChannelsOneRowPerCycle) {
  for (int ch : {1, 3}) SetValue(kAddress, bAiEnable, ch, 0);
  HoldRaw(kAddress, 0, 2048);
  HoldRaw(kAddress, 2, 4095);
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AI* ai = p->AITab();
  p->show();  // the values are shown while the tab is in view
  EXPECT_EQ(ai->CsvHeader(), kiv::test::CsvFields({"Time", "AI0(V)", "AlarmSts0", "AI2(V)", "AlarmSts2"}));
  const QString path = m_dir.file(QStringLiteral("ai.csv"));
  kiv::test::RecordTo(ai->Recorder(), m_boxes, path);
  ASSERT_TRUE(kiv::test::type(ai, CQMR3142_AI::IDC_INTERVAL, QStringLiteral("0")));
  int cycles = 0;
  for (int run = 0; run < 2; ++run) {  // a stop followed at once by a start
    ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_START));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return ai->Cycles() >= 3; }));
    ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_STOP));
    cycles += ai->Cycles();
  }
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_START));  // joins the stopped run
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_STOP));
  cycles += ai->Cycles();
  kiv::test::processEvents();
  EXPECT_EQ(ai->WorkerStarts(), 3);
  const QStringList lines = kiv::test::RecordedLines(path);
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], ai->CsvHeader());
  EXPECT_EQ(lines.count(ai->CsvHeader()), 1);  // the file's one header: every start's rows go on under it
  EXPECT_EQ(lines.size() - 1, cycles);
  EXPECT_TRUE(lines[1].endsWith(kiv::test::CsvFields({"2.501", "0", "5.000", "0"}))) << lines[1].toStdString();
  EXPECT_EQ(kiv::itemText(ai, CQMR3142_AI::IDC_VALUE[0]), QStringLiteral("2.501"));
  EXPECT_EQ(kiv::itemText(ai, CQMR3142_AI::IDC_VALUE[1]), QString());
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

// Limits are checked on the channel's scale first and each block written (after its reset); a
// refused one writes nothing and the box names the channel, the limit and the scale.
TEST_F(MixedPage, LimitsAreWrittenPerBlockAndRefusedPastTheScale) {
  SetValue(kAddress, bAiRange, 0, 12);
  for (int ch = 0; ch < 4; ++ch) SetValue(kAddress, bAiAlmModeHi, ch, 1);
  SetValue(kAddress, bAiAlmValHi, 1, 0);
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AI_Set* set = Set(p);
  EXPECT_EQ(kiv::itemText(set, setids::kUpper[1]), QStringLiteral("未定义"));
  EXPECT_EQ(kiv::itemText(set, setids::kUpper[2]), QStringLiteral("5.000"));
  ASSERT_TRUE(kiv::test::type(set, setids::kUpper[0], QStringLiteral("20")));
  ASSERT_TRUE(kiv::test::type(set, setids::kLower[0], QStringLiteral("10")));
  ASSERT_TRUE(kiv::test::type(set, setids::kUpper[2], QStringLiteral("2.5")));
  ASSERT_TRUE(kiv::test::type(set, setids::kLower[2], QStringLiteral("未定义")));
  Frames();
  ASSERT_TRUE(kiv::test::click(set, setids::kSetLimits));
  EXPECT_EQ(Writes(), (std::vector<int>{mixed::regs::kLowerLimit, mixed::regs::kLowerLimit,
                                        mixed::regs::kUpperLimit, mixed::regs::kUpperLimit}));
  EXPECT_EQ(Value(kAddress, bAiAlmValHi, 0), 4095u);
  EXPECT_EQ(Value(kAddress, bAiAlmValLow, 0), 2048u);
  EXPECT_EQ(Value(kAddress, bAiAlmValHi, 2), 2048u);
  EXPECT_EQ(Value(kAddress, bAiAlmValLow, 2), 0u);
  EXPECT_EQ(m_boxes.count(), 0);
  const struct {
    const char* upper;
    const char* box;
  } refused[] = {{"25", "通道0上限报警值：请输入0~20范围内的数值"}, {"abc", "通道0上限报警值：请输入0~20范围内的数值"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.upper);
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(set, setids::kUpper[0], QString::fromUtf8(r.upper)));
    ASSERT_TRUE(kiv::test::click(set, setids::kSetLimits));
    EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(r.box)});
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Value(kAddress, bAiAlmValHi, 0), 4095u);
  }
}

// A channel read as "不报警" shows empty limit edits; given an alarm mode with only its upper limit
// typed, the empty lower limit goes as code 0, the module's "not set".
TEST_F(MixedPage, AnEmptyLimitIsWrittenAsNotSet) {
  SetValue(kAddress, bAiAlmValLow, 3, 1234);
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AI_Set* set = Set(p);
  ASSERT_FALSE(kiv::isItemEnabled(set, setids::kLower[3]));
  ASSERT_TRUE(kiv::test::choose(set, setids::kAlarmMode[3], 1));
  ASSERT_TRUE(kiv::isItemEnabled(set, setids::kLower[3]));
  ASSERT_TRUE(kiv::test::type(set, setids::kLower[3], QString()));
  ASSERT_TRUE(kiv::test::type(set, setids::kUpper[3], QStringLiteral("2.5")));
  ASSERT_TRUE(kiv::test::click(set, setids::kSetLimits));
  EXPECT_EQ(m_boxes.messages(), QStringList{});
  EXPECT_EQ(Value(kAddress, bAiAlmValLow, 3), 0u);
  EXPECT_EQ(Value(kAddress, bAiAlmValHi, 3), 2048u);
}

// Refuses the limit writes at one register whose codes are all 0 (the reset) or not (the codes).
class FailLimitWrite : public sim::ModuleBehaviour {
 public:
  void onBusFrame(sim::SimModule& m, sim::SimTime, const uint8_t* f, size_t n) override {
    if (n < 7 || f[0] != m.identity.address) return;
    const bool zeros = std::all_of(f + 7, f + n - 2, [](uint8_t b) { return b == 0; });
    m.faults.exception = f[1] == 16 && ((f[2] << 8) | f[3]) == reg && zeros == resets ? 4 : 0;
  }
  int reg = -1;
  bool resets = false;
};

// Each limit block is reset to four zeros before its codes are written; a refused reset writes
// nothing more of its block, a refused write of the codes leaves the block at zero.
TEST_F(MixedPage, EachLimitBlockIsResetToZerosBeforeItsCodes) {
  SetValue(kAddress, bAiRange, 0, 12);  // 4 ~ 20mA: limits over 0..20
  for (int ch = 0; ch < 4; ++ch) SetValue(kAddress, bAiAlmModeHi, ch, mixed::kLatched);
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AI_Set* set = Set(p);
  ASSERT_TRUE(kiv::test::type(set, setids::kUpper[0], QStringLiteral("20")));
  ASSERT_TRUE(kiv::test::type(set, setids::kLower[0], QStringLiteral("10")));
  FailLimitWrite* fault = nullptr;
  WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) {
    auto f = std::make_unique<FailLimitWrite>();
    fault = f.get();
    m.attach(std::move(f));
  });
  constexpr int kLo = mixed::regs::kLowerLimit, kHi = mixed::regs::kUpperLimit;
  using Write = std::pair<int, bool>;  // register, all zeros
  const struct {
    const char* name;
    int button, failReg;
    bool failResets;
    std::vector<Write> writes;
    const char* box;
    uint32_t lower, upper;  // channel 0's limits afterwards (before: 100 and 3000)
  } cases[] = {
      {"both blocks", setids::kSetLimits, -1, false, {{kLo, true}, {kLo, false}, {kHi, true}, {kHi, false}}, nullptr, 2048, 4095},
      {"lower block only", setids::kSetLowLimits, -1, false, {{kLo, true}, {kLo, false}}, nullptr, 2048, 3000},
      {"lower reset refused", setids::kSetLimits, kLo, true, {{kLo, true}, {kHi, true}, {kHi, false}}, "重置下限报警值失败", 100, 4095},
      {"lower codes refused", setids::kSetLimits, kLo, false, {{kLo, true}, {kLo, false}, {kHi, true}, {kHi, false}}, "设置下限报警值失败", 0, 4095},
      {"upper reset refused", setids::kSetLimits, kHi, true, {{kLo, true}, {kLo, false}, {kHi, true}}, "重置上限报警值失败", 2048, 3000},
      {"upper codes refused", setids::kSetLimits, kHi, false, {{kLo, true}, {kLo, false}, {kHi, true}, {kHi, false}}, "设置上限报警值失败", 2048, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetValue(kAddress, bAiAlmValLow, 0, 100);
    SetValue(kAddress, bAiAlmValHi, 0, 3000);
    ASSERT_TRUE(kiv::test::type(set, setids::kUpper[0], QStringLiteral("20")));
    ASSERT_TRUE(kiv::test::type(set, setids::kLower[0], QStringLiteral("10")));
    WithModule(kAddress, [&](sim::SimModule&, sim::CallModule&) {
      fault->reg = c.failReg;
      fault->resets = c.failResets;
    });
    m_boxes.clear();
    SentFrames();
    const kiv::ReadValue<mixed::Codes> lowerBefore = set->CurrentSettings().lower, upperBefore = set->CurrentSettings().upper;
    ASSERT_TRUE(lowerBefore && upperBefore);
    ASSERT_TRUE(kiv::test::click(set, c.button));
    std::vector<Write> writes;
    for (const QByteArray& f : SentFrames())
      if (f.size() > 7 && uint8_t(f[1]) == 16)
        writes.push_back({uint8_t(f[2]) << 8 | uint8_t(f[3]), std::all_of(f.begin() + 7, f.end() - 2, [](char b) { return b == 0; })});
    EXPECT_EQ(writes, c.writes);
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList{});
    EXPECT_EQ(Value(kAddress, bAiAlmValLow, 0), c.lower);
    EXPECT_EQ(Value(kAddress, bAiAlmValHi, 0), c.upper);
    // The edits of the blocks written show what the module holds: what it took, the zeros of a
    // refused code write, and at a refused reset the limits the page last had from it (the test
    // changed the module's behind its back), never the typed values.
    const auto& held = set->CurrentSettings();
    const mixed::LimitScale scale = mixed::LimitScaleOf(held.format[0], 12, held.customMin[0], held.customMax[0]);
    const auto shown = [&](bool upper, uint32_t module, const kiv::ReadValue<mixed::Codes>& before) {
      const bool resetRefused = c.failResets && c.failReg == (upper ? kHi : kLo);
      return mixed::LimitText(scale, resetRefused ? before.Value()[0] : int32_t(module));
    };
    EXPECT_EQ(kiv::itemText(set, setids::kLower[0]), shown(false, c.lower, lowerBefore));
    if (c.button == setids::kSetLimits) {
      EXPECT_EQ(kiv::itemText(set, setids::kUpper[0]), shown(true, c.upper, upperBefore));
    }
  }
}

// "设置配置参数*" writes the enables, the ranges and the lower limits, and nothing else.
TEST_F(MixedPage, ApplyingAllWritesEnablesRangesAndLowerLimitsOnly) {
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AI_Set* set = Set(p);
  ASSERT_TRUE(kiv::test::click(set, setids::kEnable[3]));
  ASSERT_TRUE(kiv::test::choose(set, setids::kRange[1], 4));  // 4 ~ 20mA
  Frames();
  ASSERT_TRUE(kiv::test::click(set, setids::kApplyAll));
  const std::vector<int> writes = Writes();
  EXPECT_EQ(writes.size(), 4u);
  EXPECT_EQ(std::count(writes.begin(), writes.end(), mixed::regs::kAIRange), 1);
  EXPECT_EQ(std::count(writes.begin(), writes.end(), mixed::regs::kLowerLimit), 2);  // the reset, then the codes
  for (int reg : {mixed::regs::kUpperLimit, mixed::regs::kAlarmMode}) EXPECT_EQ(std::count(writes.begin(), writes.end(), reg), 0) << reg;
  EXPECT_EQ(Value(kAddress, bAiEnable, 3), 0u);
  EXPECT_EQ(Value(kAddress, bAiRange, 1), 12u);
  EXPECT_EQ(m_boxes.count(), 2);  // the wait note and the end note
  EXPECT_EQ(kiv::itemText(p->AITab(), CQMR3142_AI::IDC_RANGE[1]), QStringLiteral("4 ~ 20mA"));
}

// Clearing one channel's alarm state turns only that channel's lamp green.
TEST_F(MixedPage, ClearingOneAlarmTurnsOnlyItsLampGreen) {
  for (int ch = 0; ch < 4; ++ch) SetValue(kAddress, bAiAlmModeHi, ch, mixed::kLatched);
  for (int ch : {1, 2}) SetValue(kAddress, bAiAlmStatHi, ch, 1);
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  p->show();
  CQMR3142_AI* ai = p->AITab();
  const auto lamp = [&](int ch) { return kiv::itemAs<kiv::StatePicture>(ai, CQMR3142_AI::IDC_LAMP[size_t(ch)])->state(); };
  EXPECT_EQ(lamp(0), kiv::PictureState::Unknown) << "no state read before the first display";
  ASSERT_TRUE(kiv::test::type(ai, CQMR3142_AI::IDC_INTERVAL, QStringLiteral("10")));
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return lamp(1) == kiv::PictureState::On && lamp(2) == kiv::PictureState::On; }));
  EXPECT_EQ(lamp(0), kiv::PictureState::Off);
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_STOP));
  ASSERT_TRUE(kiv::test::click(Set(p), setids::kClear[2]));
  EXPECT_EQ(Value(kAddress, bAiAlmStatHi, 2), 0u);
  EXPECT_EQ(Value(kAddress, bAiAlmStatHi, 1), 1u);
  EXPECT_EQ(lamp(2), kiv::PictureState::Off);
  EXPECT_EQ(lamp(1), kiv::PictureState::On);
}

// An alarm-state read that fails while acquiring leaves the lamps and the recorded states not
// read (not the last ones read), with one row for the run of failures.
TEST_F(MixedPage, AFailedAlarmStateReadShowsAndRecordsNoState) {
  for (int ch = 0; ch < 4; ++ch) SetValue(kAddress, bAiAlmModeHi, ch, mixed::kLatched);
  for (int ch : {0, 2, 3}) SetValue(kAddress, bAiEnable, ch, 0);  // one recorded channel: AI1
  SetValue(kAddress, bAiAlmStatHi, 1, 1);
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  p->show();
  CQMR3142_AI* ai = p->AITab();
  const auto lamp = [&](int ch) { return kiv::itemAs<kiv::StatePicture>(ai, CQMR3142_AI::IDC_LAMP[size_t(ch)])->state(); };
  const QString path = m_dir.file(QStringLiteral("alarms.csv"));
  kiv::test::RecordTo(ai->Recorder(), m_boxes, path);
  ASSERT_TRUE(kiv::test::type(ai, CQMR3142_AI::IDC_INTERVAL, QStringLiteral("10")));
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return lamp(1) == kiv::PictureState::On; }));
  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(mixed::regs::kAlarmState, 8));
    return 0;
  });
  const int displays = ai->Displays();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return ai->Displays() >= displays + 3; }));
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_STOP));
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(lamp(ch), kiv::PictureState::Unknown) << ch;
  EXPECT_FALSE(ai->AlarmState(1).IsRead());
  EXPECT_EQ(LogCount(QStringLiteral("读取AI报警状态失败")), 1);
  const QStringList lines = kiv::test::RecordedLines(path);
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.endsWith(PadCsvField(QStringLiteral("1"))); }))
      << "the state read before the failures";
  EXPECT_TRUE(lines.last().endsWith(PadCsvField(ai->ValueText(1)) + PadCsvField(QString()))) << lines.last().toStdString();
}

// The custom display scale must rise: a channel whose lower limit is not below its upper one is
// named and nothing is taken.
TEST_F(MixedPage, ACustomScaleThatDoesNotRiseIsRefusedNamingTheChannel) {
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AI_Set* set = Set(p);
  ASSERT_TRUE(kiv::test::choose(set, setids::kFormat[2], mixed::kCustom));
  // A scale that is no number (the limits' codes follow it) gets the range box.
  for (const auto& [upper, lower] : {std::pair{"abc", "-3"}, std::pair{"5", ""}}) {
    SCOPED_TRACE(upper);
    ASSERT_TRUE(kiv::test::type(set, setids::kCustomUpper[2], QString::fromUtf8(upper)));
    ASSERT_TRUE(kiv::test::type(set, setids::kCustomLower[2], QString::fromUtf8(lower)));
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::click(set, setids::kSetDisplay));
    EXPECT_EQ(m_boxes.messages(), QStringList{kiv::StoredRangeText(-FLT_MAX, FLT_MAX)});
    EXPECT_EQ(set->CurrentSettings().format[2], mixed::kEngineering);
  }
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::type(set, setids::kCustomUpper[2], QStringLiteral("5")));
  ASSERT_TRUE(kiv::test::type(set, setids::kCustomLower[2], QStringLiteral("5")));
  ASSERT_TRUE(kiv::test::click(set, setids::kSetDisplay));
  ASSERT_EQ(m_boxes.count(), 1);
  EXPECT_TRUE(m_boxes.messages()[0].startsWith(QStringLiteral("通道2参数，自定义的量程上下限不合规范"))) << m_boxes.messages()[0].toStdString();
  EXPECT_EQ(set->CurrentSettings().format[2], mixed::kEngineering);
  ASSERT_TRUE(kiv::test::type(set, setids::kCustomLower[2], QStringLiteral("-5")));
  ASSERT_TRUE(kiv::test::type(set, setids::kUnit[2], QStringLiteral("kPa")));
  ASSERT_TRUE(kiv::test::click(set, setids::kSetDisplay));
  kiv::test::processEvents();
  EXPECT_EQ(kiv::itemText(p->AITab(), CQMR3142_AI::IDC_CUSTOM[2]), QStringLiteral("-5.000kPa ~ 5.000kPa"));
  EXPECT_EQ(kiv::itemText(p->AITab(), CQMR3142_AI::IDC_UNIT[2]), QStringLiteral("kPa"));
  EXPECT_EQ(set->CurrentSettings().customMax[2], 5.0f);
  EXPECT_EQ(set->CurrentSettings().customMin[2], -5.0f);
}

// An alarm mode on AI2 locks DO2 (the module drives it); "不报警" unlocks it.
TEST_F(MixedPage, AnInputsAlarmModeLocksItsOutput) {
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AI_Set* set = Set(p);
  CQMR3142_DO* dos = p->DOTab();
  const auto unlocked = [&] {
    std::vector<bool> v;
    for (int id : CQMR3142_DO::IDC_OUTPUT) v.push_back(kiv::item(dos, id)->isEnabled());
    return v;
  };
  EXPECT_EQ(unlocked(), (std::vector<bool>{true, true, true, true}));
  for (int mode : {mixed::kLatched, mixed::kNoAlarm}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(kiv::test::choose(set, setids::kAlarmMode[2], mode));
    EXPECT_EQ(kiv::isItemEnabled(set, setids::kUpper[2]), mode != 0);
    ASSERT_TRUE(kiv::test::click(set, setids::kSetAlarmModes));
    EXPECT_EQ(Value(kAddress, bAiAlmModeHi, 2), uint32_t(mode));
    EXPECT_EQ(unlocked(), (std::vector<bool>{true, true, mode == 0, true}));
    ASSERT_TRUE(p->AlarmModes().IsRead());
    EXPECT_EQ(p->AlarmModes().Value()[2], mode);
  }
}

// Mixed voltage and current ranges are refused; values are written as codes over the range and
// read back; a value outside the range is refused and the edit shows the output again.
TEST_F(MixedPage, OutputValuesAreCodesOverTheirRange) {
  SetValue(kAddress, bAoRange, 0, 12);
  SetValue(kAddress, bAoRange, 1, 15);
  SetValue(kAddress, bAoRange, 2, 11);
  SetValue(kAddress, bAoRange, 3, 13);
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AO* ao = p->AOTab();
  EXPECT_EQ(ao->Slider(1)->maximum(), 2048);
  EXPECT_EQ(ao->Slider(0)->maximum(), 4095);
  Frames();
  ASSERT_TRUE(kiv::test::click(ao, CQMR3142_AO::IDC_SET_RANGES));
  EXPECT_EQ(m_boxes.count(), 1);
  EXPECT_TRUE(Writes().empty());
  const struct {
    int ch;
    const char* typed;
    uint32_t code;
    const char* box;
  } cases[] = {{0, "12", 2047, ""}, {1, "2.5", 2047, ""}, {2, "25", 0, "超出量程范围"}, {3, "abc", 0, "超出量程范围"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    SetValue(kAddress, bAoValue, c.ch, 0);
    ASSERT_TRUE(kiv::test::type(ao, CQMR3142_AO::IDC_OUTPUT[size_t(c.ch)], QString::fromUtf8(c.typed)));
    ASSERT_TRUE(kiv::test::click(ao, CQMR3142_AO::IDC_SET_OUTPUT[size_t(c.ch)]));
    EXPECT_EQ(Value(kAddress, bAoValue, c.ch), c.code);
    EXPECT_EQ(m_boxes.messages(), *c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList{});
    if (*c.box) {
      EXPECT_EQ(kiv::itemText(ao, CQMR3142_AO::IDC_OUTPUT[size_t(c.ch)]), mixed::AOCodeText(c.ch == 2 ? 11 : 13, 0));
    }
  }
  EXPECT_EQ(kiv::itemText(ao, CQMR3142_AO::IDC_READ_BACK[0]), mixed::AOCodeText(12, 2047));
  // The 0~2.5 V slider moved to its end: "设置" writes that end's code.
  m_boxes.clear();
  ao->Slider(1)->setValue(2048);
  EXPECT_EQ(kiv::itemText(ao, CQMR3142_AO::IDC_OUTPUT[1]), QStringLiteral("2.501"));
  ASSERT_TRUE(kiv::test::click(ao, CQMR3142_AO::IDC_SET_OUTPUT[1]));
  EXPECT_EQ(m_boxes.messages(), QStringList{});
  EXPECT_EQ(Value(kAddress, bAoValue, 1), 2048u);
  // Every safe value is checked before the one write of all four.
  ASSERT_TRUE(kiv::test::type(ao, CQMR3142_AO::IDC_SAFE[0], QStringLiteral("20")));
  ASSERT_TRUE(kiv::test::type(ao, CQMR3142_AO::IDC_SAFE[2], QStringLiteral("21")));
  m_boxes.clear();
  Frames();
  ASSERT_TRUE(kiv::test::click(ao, CQMR3142_AO::IDC_SET_ALL_SAFE));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("安全值超出量程范围")});
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

// A refused output, safe or power-on write leaves each edit it wrote on what the module holds.
TEST_F(MixedPage, ARefusedOutputWritePutsItsEditsBackOnTheModulesValues) {
  for (int ch = 0; ch < 4; ++ch) SetValue(kAddress, bAoRange, ch, 12);  // 0~20 mA
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AO* ao = p->AOTab();
  using A = CQMR3142_AO;
  const struct {
    const char* name;
    std::vector<int> edits;
    int button;
  } cases[] = {{"output", {A::IDC_OUTPUT[0]}, A::IDC_SET_OUTPUT[0]},
               {"safe value", {A::IDC_SAFE[1]}, A::IDC_SET_SAFE[1]},
               {"power-on value", {A::IDC_POWER_ON[2]}, A::IDC_SET_POWER_ON[2]},
               {"every safe value", {A::IDC_SAFE.begin(), A::IDC_SAFE.end()}, A::IDC_SET_ALL_SAFE},
               {"every power-on value", {A::IDC_POWER_ON.begin(), A::IDC_POWER_ON.end()}, A::IDC_SET_ALL_POWER_ON}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList held;
    for (int id : c.edits) {
      held << kiv::itemText(ao, id);
      ASSERT_FALSE(held.last().isEmpty()) << id;
      ASSERT_TRUE(kiv::test::type(ao, id, QStringLiteral("7")));
    }
    ClearLog();
    m_boxes.clear();
    WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = true; });
    ASSERT_TRUE(kiv::test::click(ao, c.button));
    WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = false; });
    EXPECT_EQ(LogTexts().filter(QStringLiteral("失败")).size(), 1) << LogTexts().join('|').toStdString();
    QStringList shown;
    for (int id : c.edits) shown << kiv::itemText(ao, id);
    EXPECT_EQ(shown, held);
  }
}

// A safe time is checked against the register before it is written.
TEST_F(MixedPage, ASafeTimeIsCheckedBeforeItIsWritten) {
  SetScalar(kAddress, sSafeTime, 77);
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(kiv::itemText(p, CQMR3142::IDC_SAFE_TIME), QStringLiteral("77"));
  EXPECT_FALSE(kiv::isItemEnabled(p, CQMR3142::IDC_SAFE_MODE));
  EXPECT_EQ(kiv::itemAs<QComboBox>(p, CQMR3142::IDC_SAFE_MODE)->currentIndex(), -1) << "a mode never read shows none";
  for (const char* text : {"abc", "70000", ""}) {
    SCOPED_TRACE(text);
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(p, CQMR3142::IDC_SAFE_TIME, QString::fromUtf8(text)));
    ASSERT_TRUE(kiv::test::click(p, CQMR3142::IDC_SET_SAFE_TIME));
    EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
    EXPECT_EQ(Scalar(kAddress, sSafeTime), 77u);
  }
  ASSERT_TRUE(kiv::test::type(p, CQMR3142::IDC_SAFE_TIME, QStringLiteral("50")));
  ASSERT_TRUE(kiv::test::click(p, CQMR3142::IDC_SET_SAFE_TIME));
  EXPECT_EQ(Scalar(kAddress, sSafeTime), 50u);
}

// The DI tab reads once as it is made, the DO tab once at its first show (with the power-on and
// safe states); "开始读取" then polls the states only, and "停止读取" ends the wait at once.
TEST_F(MixedPage, TheDigitalTabsReadOnceThenPollOnlyTheStates) {
  SetValue(kAddress, bDiState, 1, 1);
  SetValue(kAddress, bDoState, 2, 1);
  SetValue(kAddress, bDoPowerOn, 3, 1);
  SetValue(kAddress, bDoSafe, 0, 1);
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Reads(2, mixed::regs::kDIStates), 1);  // the frames since the start: the DI tab's one pass
  EXPECT_EQ(p->DITab()->FirstPasses(), 1);
  EXPECT_EQ(kiv::itemText(p->DITab(), CQMR3142_DI::IDC_STATE[1]), QStringLiteral("1"));
  CQMR3142_DO* dos = p->DOTab();
  EXPECT_EQ(dos->FirstPasses(), 0);
  p->show();
  p->Tabs()->setCurrentIndex(CQMR3142::kDOTab);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return dos->FirstPassShown(); }));
  p->Tabs()->setCurrentIndex(CQMR3142::kAITab);
  p->Tabs()->setCurrentIndex(CQMR3142::kDOTab);
  kiv::test::processEvents();
  EXPECT_EQ(dos->FirstPasses(), 1);
  EXPECT_EQ(kiv::itemText(dos, CQMR3142_DO::IDC_STATE[2]), QStringLiteral("1"));
  EXPECT_EQ(dos->Panel(3)->PowerOnState(), kiv::ReadOf(uint8_t(1)));
  EXPECT_EQ(dos->Panel(0)->SafeState(), kiv::ReadOf(uint8_t(1)));
  const std::vector<Frame> first = Frames();
  for (int reg : {mixed::regs::kDOStates, mixed::regs::kDOPowerOn, mixed::regs::kDOSafe})
    EXPECT_EQ(std::count_if(first.begin(), first.end(), [&](const Frame& f) { return f.function == 1 && f.reg == reg; }), 1) << reg;

  ASSERT_TRUE(kiv::test::type(dos, CQMR3142_DIOTab::IDC_INTERVAL, QStringLiteral("60000")));
  ASSERT_TRUE(kiv::test::click(dos, CQMR3142_DO::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return dos->Polls() >= 1; }));
  ASSERT_TRUE(kiv::test::click(dos, CQMR3142_DO::IDC_STOP));
  EXPECT_FALSE(dos->PollerRunning());  // the minute's wait ended at once
  EXPECT_TRUE(kiv::isItemEnabled(dos, CQMR3142_DO::IDC_START));
  EXPECT_GE(Reads(1, mixed::regs::kDOStates), 1);
  EXPECT_EQ(Reads(1, mixed::regs::kDOPowerOn), 0);
  // An output switches twice back to its first state; the power-on state flips on its panel.
  for (uint32_t expected : {0u, 1u}) {
    ASSERT_TRUE(kiv::test::click(dos, CQMR3142_DO::IDC_OUTPUT[2]));
    EXPECT_EQ(Value(kAddress, bDoState, 2), expected);
  }
  ASSERT_TRUE(kiv::test::click(dos->Panel(3), CQMR3142_DO_Set::IDC_POWER_ON));
  EXPECT_EQ(Value(kAddress, bDoPowerOn, 3), 0u);
  EXPECT_EQ(kiv::itemText(dos->Panel(3), CQMR3142_DO_Set::IDC_POWER_ON_EDIT), QStringLiteral("0"));
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

// The DO tab's first pass without the power-on states: their edits are empty, their pictures
// unknown and a click writes nothing; the polls then read them until they are read.
TEST_F(MixedPage, APowerOnStateNotReadIsEmptyUntilAPollReadsIt) {
  SetValue(kAddress, bDoPowerOn, 1, 1);
  SetValue(kAddress, bDoSafe, 1, 1);
  auto spans = kiv::test::FailedReadSpans(*m_bus, kAddress);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(mixed::regs::kDOPowerOn, 4);
  }
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_DO* dos = p->DOTab();
  p->show();
  p->Tabs()->setCurrentIndex(CQMR3142::kDOTab);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return dos->FirstPassShown(); }));
  EXPECT_EQ(LogCount(QStringLiteral("获取DO上电值状态失败")), 1);
  CQMR3142_DO_Set* panel = dos->Panel(1);
  EXPECT_EQ(kiv::itemText(panel, CQMR3142_DO_Set::IDC_POWER_ON_EDIT), QString());
  EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(panel, CQMR3142_DO_Set::IDC_POWER_ON)->state(), kiv::PictureState::Unknown);
  EXPECT_EQ(kiv::itemText(panel, CQMR3142_DO_Set::IDC_SAFE_EDIT), QStringLiteral("1"));
  dos->ChannelTabs()->setCurrentIndex(1);
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile(QStringLiteral("mixed_3142_DO_powerOnNotRead.png"))));
  Frames();
  ASSERT_TRUE(kiv::test::click(panel, CQMR3142_DO_Set::IDC_POWER_ON));
  EXPECT_TRUE(Writes().empty()) << "a state never read is not switched";
  EXPECT_EQ(Value(kAddress, bDoPowerOn, 1), 1u);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
  }
  ASSERT_TRUE(kiv::test::type(dos, CQMR3142_DIOTab::IDC_INTERVAL, QStringLiteral("20")));
  ASSERT_TRUE(kiv::test::click(dos, CQMR3142_DO::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(panel, CQMR3142_DO_Set::IDC_POWER_ON_EDIT) == "1"; }));
  const int polls = dos->Polls();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return dos->Polls() >= polls + 2; }));
  ASSERT_TRUE(kiv::test::click(dos, CQMR3142_DO::IDC_STOP));
  Frames();
  ASSERT_TRUE(kiv::test::click(dos, CQMR3142_DO::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return dos->Polls() >= polls + 4; }));
  ASSERT_TRUE(kiv::test::click(dos, CQMR3142_DO::IDC_STOP));
  EXPECT_EQ(Reads(1, mixed::regs::kDOPowerOn), 0) << "read once, then the states only";
  ASSERT_TRUE(kiv::test::click(panel, CQMR3142_DO_Set::IDC_POWER_ON));
  EXPECT_EQ(Value(kAddress, bDoPowerOn, 1), 0u);
}

// The AO tab's first pass without the ranges and the safe values: no range is selected, the
// scale, the values and the safe values are empty, the sliders off and a typed safe value is
// not converted; the next "获取所有设置" that reads them shows them.
TEST_F(MixedPage, AnOutputRangeNotReadShowsNoValueUntilItIsRead) {
  SetValue(kAddress, bAoRange, 0, 12);
  SetValue(kAddress, bAoValue, 0, 2047);
  auto spans = kiv::test::FailedReadSpans(*m_bus, kAddress);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(mixed::regs::kAORange, mixed::kChannels);
    spans->emplace_back(mixed::regs::kAOSafe, mixed::kChannels);
  }
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AO* ao = p->AOTab();
  EXPECT_EQ(LogCount(QStringLiteral("获取AO量程失败")), 1);
  EXPECT_EQ(LogCount(QStringLiteral("获取AO安全值失败")), 1);
  for (size_t ch = 0; ch < size_t(mixed::kChannels); ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(ao, CQMR3142_AO::IDC_RANGE[ch])), -1);
    for (int id : {CQMR3142_AO::IDC_SCALE_MIN[ch], CQMR3142_AO::IDC_SCALE_MAX[ch], CQMR3142_AO::IDC_OUTPUT[ch],
                   CQMR3142_AO::IDC_READ_BACK[ch], CQMR3142_AO::IDC_SAFE[ch], CQMR3142_AO::IDC_POWER_ON[ch]})
      EXPECT_EQ(kiv::itemText(ao, id), QString()) << id;
    EXPECT_FALSE(ao->Slider(int(ch))->isEnabled());
  }
  ASSERT_TRUE(kiv::test::type(ao, CQMR3142_AO::IDC_SAFE[0], QStringLiteral("5")));
  Frames();
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(ao, CQMR3142_AO::IDC_SET_SAFE[0]));
  EXPECT_TRUE(Writes().empty()) << "a value is not converted with a range never read";
  EXPECT_EQ(m_boxes.count(), 1);
  // A range chosen for AO0 alone writes no range never read to AO1..AO3.
  ASSERT_TRUE(kiv::test::choose(ao, CQMR3142_AO::IDC_RANGE[0], 0));
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(ao, CQMR3142_AO::IDC_SET_RANGES));
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(m_boxes.messages(), QStringList{"AO1、AO2、AO3量程未读取也未输入,未设置"});
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
  }
  const int shown = ao->ReadsShown();
  ASSERT_TRUE(kiv::test::click(ao, CQMR3142_AO::IDC_GET_ALL));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return ao->ReadsShown() > shown; }));
  EXPECT_EQ(kiv::itemText(ao, CQMR3142_AO::IDC_OUTPUT[0]), mixed::AOCodeText(12, 2047));
  EXPECT_EQ(kiv::itemText(ao, CQMR3142_AO::IDC_SAFE[0]), mixed::AOCodeText(12, 0));
  EXPECT_TRUE(ao->Slider(0)->isEnabled());
  EXPECT_EQ(ao->Slider(0)->value(), 2047);
  // An output the module took whose read-back is refused: a row, no read-back, the edit shows
  // what was written.
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(mixed::regs::kAOOutput, mixed::kChannels);
  }
  ClearLog();
  ASSERT_TRUE(kiv::test::type(ao, CQMR3142_AO::IDC_OUTPUT[0], QStringLiteral("12.00000")));
  ASSERT_TRUE(kiv::test::click(ao, CQMR3142_AO::IDC_SET_OUTPUT[0]));
  EXPECT_EQ(Value(kAddress, bAoValue, 0), 2047u);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("回读AO输出值失败")});
  EXPECT_EQ(kiv::itemText(ao, CQMR3142_AO::IDC_READ_BACK[0]), QString());
  EXPECT_EQ(kiv::itemText(ao, CQMR3142_AO::IDC_OUTPUT[0]), mixed::AOCodeText(12, 2047));
  // The same for a safe value: a row, and the edit on what the module took.
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(mixed::regs::kAOSafe, mixed::kChannels);
  }
  ClearLog();
  ASSERT_TRUE(kiv::test::type(ao, CQMR3142_AO::IDC_SAFE[0], QStringLiteral("12.00000")));
  ASSERT_TRUE(kiv::test::click(ao, CQMR3142_AO::IDC_SET_SAFE[0]));
  EXPECT_EQ(Value(kAddress, bAoSafe, 0), 2047u);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("回读AO安全值失败")});
  EXPECT_EQ(kiv::itemText(ao, CQMR3142_AO::IDC_SAFE[0]), mixed::AOCodeText(12, 2047));
}

// A refused "回读" shows no read-back (a reading), with its row; "获取所有设置" with the ranges
// refused keeps the settings read before (ranges, scales, outputs, safe and power-on values), with
// its row; and a refused lower-limit read does not keep the upper limits from being asked.
TEST_F(MixedPage, ARefusedReReadShowsNoReadBackAndKeepsTheSettingsReadBefore) {
  SetValue(kAddress, bAoRange, 0, 12);
  SetValue(kAddress, bAoValue, 0, 2047);
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AO* ao = p->AOTab();
  ASSERT_EQ(kiv::itemText(ao, CQMR3142_AO::IDC_OUTPUT[0]), mixed::AOCodeText(12, 2047));
  ASSERT_TRUE(kiv::test::click(ao, CQMR3142_AO::IDC_DO_READ_BACK[0]));
  ASSERT_EQ(kiv::itemText(ao, CQMR3142_AO::IDC_READ_BACK[0]), mixed::AOCodeText(12, 2047));
  auto spans = kiv::test::FailedReadSpans(*m_bus, kAddress);
  const auto refuse = [&](int reg) {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->assign({{reg, mixed::kChannels}});
  };
  refuse(mixed::regs::kAOOutput);
  ClearLog();
  ASSERT_TRUE(kiv::test::click(ao, CQMR3142_AO::IDC_DO_READ_BACK[0]));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("回读AO输出值失败")});
  EXPECT_EQ(kiv::itemText(ao, CQMR3142_AO::IDC_READ_BACK[0]), QString());
  refuse(mixed::regs::kAORange);
  const auto settings = [&] {
    QStringList shown;
    for (size_t ch = 0; ch < size_t(mixed::kChannels); ++ch) {
      shown << QString::number(kiv::comboSelection(kiv::comboItem(ao, CQMR3142_AO::IDC_RANGE[ch])));
      for (int id : {CQMR3142_AO::IDC_SCALE_MIN[ch], CQMR3142_AO::IDC_SCALE_MAX[ch], CQMR3142_AO::IDC_OUTPUT[ch],
                     CQMR3142_AO::IDC_SAFE[ch], CQMR3142_AO::IDC_POWER_ON[ch]})
        shown << kiv::itemText(ao, id);
    }
    return shown;
  };
  const QStringList before = settings();
  ASSERT_EQ(before[3], mixed::AOCodeText(12, 2047));
  const int shown = ao->ReadsShown();
  ASSERT_TRUE(kiv::test::click(ao, CQMR3142_AO::IDC_GET_ALL));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return ao->ReadsShown() > shown; }));
  EXPECT_EQ(LogCount(QStringLiteral("获取AO量程失败")), 1);
  EXPECT_EQ(settings(), before);
  ClosePage(p);
  refuse(mixed::regs::kLowerLimit);
  ClearLog();
  Frames();
  p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Reads(3, mixed::regs::kUpperLimit), 1);
  EXPECT_EQ(LogCount(QStringLiteral("获取AI报警值失败")), 1);
}

// The AI enables not read: the waveform's channel boxes and the settings window's enable boxes
// are neither on nor off, not the enables of a module that holds none.
TEST_F(MixedPage, InputEnablesNotReadAreNeitherOnNorOff) {
  auto spans = kiv::test::FailedReadSpans(*m_bus, kAddress);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(qmrmap::blockAddr(qmrmap::bAiEnable, 0), 2 * mixed::kChannels);
  }
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  for (int ch = 0; ch < mixed::kChannels; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::isChecked(p->AITab()->WaveForm(), CDialogWaveForm::IDC_FIRST_CHECK + ch), kiv::BST_INDETERMINATE);
    EXPECT_EQ(kiv::isChecked(Set(p), mixed::setids::kEnable[size_t(ch)]), kiv::BST_INDETERMINATE);
  }
}

// Alarm modes and limits not read: the modes show no entry, and neither a mode write nor a limit
// write that would send back a code never read goes out; each names the channels instead.
TEST_F(MixedPage, AlarmModesAndLimitsNotReadAreNotWrittenBack) {
  auto spans = kiv::test::FailedReadSpans(*m_bus, kAddress);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    for (int reg : {mixed::regs::kUpperLimit, mixed::regs::kLowerLimit, mixed::regs::kAlarmMode})
      spans->emplace_back(reg, mixed::kChannels);
  }
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AI_Set* set = Set(p);
  for (int ch = 0; ch < mixed::kChannels; ++ch)
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(set, setids::kAlarmMode[size_t(ch)])), -1) << ch;
  ASSERT_TRUE(kiv::test::choose(set, setids::kAlarmMode[3], 1));
  ASSERT_TRUE(kiv::test::type(set, setids::kLower[3], QStringLiteral("1")));
  ASSERT_TRUE(kiv::test::type(set, setids::kUpper[3], QStringLiteral("2.5")));
  Frames();
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(set, setids::kSetAlarmModes));
  ASSERT_TRUE(kiv::test::click(set, setids::kSetLimits));
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(m_boxes.messages(), (QStringList{"AI0、AI1、AI2报警模式未读取也未输入,未设置",
                                             "AI0、AI1、AI2下限报警值未读取也未输入,未设置"}));
}

// "退出" while the settings are still being read returns at once; the read fills the window when
// it ends.
TEST_F(MixedPage, ExitDuringTheSettingsReadReturnsAtOnce) {
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AI_Set* set = Set(p);
  set->show();
  const int reads = set->ReadsShown();
  SetSilent(kAddress, true);  // every call waits for its time-out
  ASSERT_TRUE(kiv::test::click(set, setids::kGetParams));
  EXPECT_FALSE(kiv::isItemEnabled(set, setids::kGetParams));
  ASSERT_TRUE(set->IsReading());
  ASSERT_TRUE(kiv::test::click(set, setids::kExit));
  EXPECT_FALSE(set->isVisible());
  ASSERT_TRUE(kiv::test::waitUntil([&] { return set->ReadsShown() > reads; }));
  EXPECT_TRUE(kiv::isItemEnabled(set, setids::kGetParams));
  EXPECT_EQ(LogCount(QStringLiteral("获取AD量程失败")), 1);
}

// A range read refused: no range, no unit and no limit converted by it, on the window and on the
// AI tab; a range write with channels neither read nor chosen is not sent (0 would be a range).
TEST_F(MixedPage, ARangeNotReadShowsNoUnitOrLimitAndIsNotWrittenBack) {
  for (int ch = 0; ch < mixed::kChannels; ++ch) {
    SetValue(kAddress, bAiAlmModeHi, ch, 1);
    SetValue(kAddress, bAiAlmValHi, ch, 2048);
    SetValue(kAddress, bAiAlmValLow, ch, 1024);
  }
  auto spans = kiv::test::FailedReadSpans(*m_bus, kAddress);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(mixed::regs::kAIRange, mixed::kChannels);
  }
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  CQMR3142_AI_Set* set = Set(p);
  EXPECT_EQ(LogCount(QStringLiteral("获取AD量程失败")), 1);
  for (int ch = 0; ch < mixed::kChannels; ++ch) {
    SCOPED_TRACE(ch);
    const size_t i = size_t(ch);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(set, setids::kRange[i])), -1);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(set, setids::kAlarmMode[i])), 1) << "read";
    EXPECT_EQ(kiv::itemText(set, setids::kUpper[i]), QString()) << "a code over a scale never read";
    EXPECT_EQ(kiv::itemText(set, setids::kLower[i]), QString());
    EXPECT_EQ(kiv::itemText(p->AITab(), CQMR3142_AI::IDC_UNIT[i]), QString());
    EXPECT_EQ(kiv::itemText(p->AITab(), CQMR3142_AI::IDC_RANGE[i]), QString());
  }
  ASSERT_TRUE(kiv::test::choose(set, setids::kRange[0], 0));
  Frames();
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(set, setids::kSetRanges));
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(m_boxes.messages(), QStringList{"AI1、AI2、AI3量程未读取也未输入,未设置"});
  // Read again once the module answers: range, unit and limits come from it.
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
  }
  const int reads = set->ReadsShown();
  ASSERT_TRUE(kiv::test::click(set, setids::kGetParams));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return set->ReadsShown() > reads; }));
  EXPECT_NE(kiv::comboSelection(kiv::comboItem(set, setids::kRange[1])), -1);
  EXPECT_FALSE(kiv::itemText(set, setids::kUpper[1]).isEmpty());
  EXPECT_FALSE(kiv::itemText(p->AITab(), CQMR3142_AI::IDC_UNIT[1]).isEmpty());
}

}  // namespace

// While the module is silent the AI values and the DI states polled are not read (not the last
// ones), and they come back with the module.
TEST_F(MixedPage, LiveValuesAreNotReadWhileTheModuleIsSilent) {
  SetValue(kAddress, bDiState, 1, 1);
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  p->show();
  CQMR3142_AI* ai = p->AITab();
  CQMR3142_DI* di = p->DITab();
  ASSERT_TRUE(kiv::test::type(ai, CQMR3142_AI::IDC_INTERVAL, QStringLiteral("10")));
  ASSERT_TRUE(kiv::test::type(di, CQMR3142_DIOTab::IDC_INTERVAL, QStringLiteral("10")));
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_START));
  ASSERT_TRUE(kiv::test::click(di, CQMR3142_DI::IDC_START));
  const auto shown = [&] {
    return !kiv::itemText(ai, CQMR3142_AI::IDC_VALUE[0]).isEmpty() && kiv::itemText(di, CQMR3142_DI::IDC_STATE[1]) == "1";
  };
  ASSERT_TRUE(kiv::test::waitUntil(shown));
  SetSilent(kAddress, true);
  EXPECT_TRUE(kiv::test::waitUntil([&] {
    for (size_t ch = 0; ch < size_t(mixed::kChannels); ++ch)
      if (!kiv::itemText(ai, CQMR3142_AI::IDC_VALUE[ch]).isEmpty() || !kiv::itemText(di, CQMR3142_DI::IDC_STATE[ch]).isEmpty())
        return false;
    return kiv::itemAs<kiv::StatePicture>(di, CQMR3142_DI::IDC_LAMP[1])->state() == kiv::PictureState::Unknown;
  }));
  SetSilent(kAddress, false);
  EXPECT_TRUE(kiv::test::waitUntil(shown));
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_STOP));
  ASSERT_TRUE(kiv::test::click(di, CQMR3142_DI::IDC_STOP));
}

// The thermocouple pages on the simulator: calibration byte and its range box, ambient temperature,
// open thermocouples in display and CSV, burnout read failures, and which channel controls
// acquisition locks on the QMR-3481, its QMR-3721N variant and the QMR-3341.
#include "tests/pages/analog_in_2/AveragingAIFixture.h"

#include "pages/analog_in_2/CQMR3481.h"
#include "pages/base/CDialogWaveForm.h"
#include "protocol/CallMap.h"

using namespace avgtest;

namespace {

const kiv::analog_in_2::STemperatureIds& Temp(CAveragingAIPage* page) { return page->AveragingRow().temperature; }

TEST_F(AveragingAI, CalibrationWritesTenthsAsOneSignedByteAndTypingBeyondTheRangeIsBoxedBack) {
  CAveragingAIPage* page = MakeAvg(0x3481, addr::k3481);
  ASSERT_NE(page, nullptr);
  struct Case {
    const char* typed;
    const char* shown;  // after the range check
    uint32_t written;
    bool box;
  };
  const Case cases[] = {{"12.7", "12.7", 127, false},  {"-12.8", "-12.8", 128, false}, {"-0.05", "-0.05", 0, false},
                        {"-1.25", "-1.25", 244, false}, {"13", "12.7", 127, true},      {"12.75", "12.7", 127, true},
                        {"-13", "-12.8", 128, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    SetScalar(addr::k3481, qmrmap::sAdjustTemp, 99);
    ASSERT_TRUE(kiv::test::type(page, Temp(page).calibration, QString::fromUtf8(c.typed)));
    EXPECT_EQ(kiv::itemText(page, Temp(page).calibration), QString::fromUtf8(c.shown));
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{QStringLiteral("范围在12.7~-12.8")} : QStringList{});
    ASSERT_TRUE(kiv::test::click(page, Temp(page).calibrate));
    EXPECT_EQ(Scalar(addr::k3481, qmrmap::sAdjustTemp) & 0xFF, c.written);
  }
  // A non-number is refused at the click with the range box, and nothing is written.
  m_boxes.clear();
  SetScalar(addr::k3481, qmrmap::sAdjustTemp, 99);
  ASSERT_TRUE(kiv::test::type(page, Temp(page).calibration, QStringLiteral("abc")));
  ASSERT_TRUE(kiv::test::click(page, Temp(page).calibrate));
  EXPECT_EQ(Scalar(addr::k3481, qmrmap::sAdjustTemp) & 0xFF, 99u);
  EXPECT_EQ(m_boxes.messages().size(), 1);
  EXPECT_TRUE(LogTexts().isEmpty());
  ASSERT_TRUE(kiv::test::type(page, Temp(page).calibration, QStringLiteral("1.5")));
  SetSilent(addr::k3481, true);
  ASSERT_TRUE(kiv::test::click(page, Temp(page).calibrate));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("校准温度失败")});
}

TEST_F(AveragingAI, AmbientTemperatureIsTheReportedValueLessForty) {
  struct Case {
    int address;
    uint32_t code;
    const char* shown;  // the module reports 45.0 and 30.5
  };
  for (const Case& c : {Case{addr::k3481, 0x3481, " 5.0"}, Case{addr::k3341, 0x3341, "-9.5"}}) {
    SCOPED_TRACE(c.code);
    CAveragingAIPage* page = MakeAvg(c.code, c.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::click(page, Temp(page).readAmbient));
    EXPECT_EQ(kiv::itemText(page, Temp(page).ambient), QString::fromUtf8(c.shown));
    SetSilent(c.address, true);
    ASSERT_TRUE(kiv::test::click(page, Temp(page).readAmbient));
    EXPECT_EQ(kiv::itemText(page, Temp(page).ambient), QString()) << "not read, not the last reading";
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("读取环境温度失败")});
    SetSilent(c.address, false);
    ASSERT_TRUE(kiv::test::click(page, Temp(page).readAmbient));
    EXPECT_EQ(kiv::itemText(page, Temp(page).ambient), QString::fromUtf8(c.shown));
    ClearLog();
    ClosePage(page);
  }
}

TEST_F(AveragingAI, AnOpenThermocoupleShows8888_8InDisplayAndRowWhateverItsDisplayType) {
  CAveragingAIPage* page = MakeAvg(0x3481, addr::k3481);
  ASSERT_NE(page, nullptr);
  page->AIPanel()->m_nShowType[kOpenChannel] = kiv::analog::kShowRaw;
  const QString path = Record(page);
  ASSERT_TRUE(Start(page));
  const int shown = page->Displays();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Displays() > shown; }));
  EXPECT_EQ(ValueText(page, kOpenChannel), QStringLiteral("8888.8"));
  EXPECT_NE(ValueText(page, 0), QStringLiteral("8888.8"));
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
  ClosePage(page);
  const QStringList lines = FileLines(path);
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(Fields(lines[0]).mid(0, 2), (QStringList{QStringLiteral("Time"), QStringLiteral("AI0(℃)")}));
  EXPECT_EQ(Fields(lines[0]).value(1 + kOpenChannel), QStringLiteral("AI%1(℃)").arg(kOpenChannel))
      << "a channel shown as raw codes keeps its range's unit";
  const QStringList row = Fields(lines[1]);
  ASSERT_EQ(row.size(), 9);
  EXPECT_EQ(row[1 + kOpenChannel], QStringLiteral("8888.8"));
  EXPECT_NE(row[1], QStringLiteral("8888.8"));
}

// The values and the open-thermocouple texts are told by the burnout states: while their read
// fails the reading is not read (no value, no curve point, no row), and the run is a log row on
// either model; once the states answer again the values come back.
TEST_F(AveragingAI, AFailedBurnoutReadLeavesTheReadingNotReadWithARow) {
  const QString failure = QStringLiteral("获取断藕状态失败!");
  const int burnout = qmrmap::blockAddr(qmrmap::bAiBurnout, 0);
  for (const auto& [address, code] : {std::pair{addr::k3341, 0x3341u}, {addr::k3481, 0x3481u}}) {
    SCOPED_TRACE(code);
    CAveragingAIPage* page = MakeAvg(code, address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Start(page));
    ASSERT_TRUE(WaitReadings(page, 2));
    ASSERT_FALSE(ValueText(page, 0).isEmpty());
    Attach<FailReadsAt>(address, burnout, qmrmap::kBlockStride);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return LogCount(failure) > 0 && ValueText(page, 0).isEmpty(); }))
        << LogTexts().join('|').toStdString();
    const int readings = page->Readings();
    EXPECT_EQ(ValueText(page, 1), QString());
    Attach<FailReadsAt>(address, burnout, 0);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !ValueText(page, 0).isEmpty(); })) << "back";
    EXPECT_GT(page->Readings(), readings);
    ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
    EXPECT_EQ(LogCount(failure), 1) << "one row for the run: " << LogTexts().join('|').toStdString();
    ClearLog();
    ClosePage(page);
  }
}

// Acquiring locks the enables (and "enable all", whose click would leave the file's header naming
// columns its rows no longer have); the ranges too, except on the QMR-3721N. Stop unlocks the
// enables; the ranges of the QMR-3481 and QMR-3341 stay locked from the first Start on.
TEST_F(AveragingAI, AcquiringLocksTheEnablesAndTheRangesExceptOnTheMillivoltVariant) {
  struct Case {
    int address;
    uint32_t code;
    bool rangesFree;
    bool rangesAfterStop;
  };
  for (const Case& c : {Case{addr::k3481, 0x3481, false, false}, Case{addr::k3721N, 0x2721, true, true},
                        Case{addr::k3341, 0x3341, false, false}, Case{addr::k3362N, 0x2362, false, true},
                        Case{addr::k3104N, 0x2104, false, true}}) {
    SCOPED_TRACE(c.code);
    CAveragingAIPage* page = MakeAvg(c.code, c.address);
    ASSERT_NE(page, nullptr);
    CAIPanel* ai = page->AIPanel();
    auto states = [&] {
      return std::vector<bool>{kiv::isItemEnabled(ai, CAIPanel::IDC_FIRST_CHECK), kiv::isItemEnabled(ai, CAIPanel::IDC_ENABLE_ALL),
                               kiv::isItemEnabled(ai, CAIPanel::IDC_FIRST_RANGE), kiv::isItemEnabled(ai, CAIPanel::IDC_RANGE_LIKE_AI0)};
    };
    ASSERT_TRUE(Start(page));
    EXPECT_EQ(states(), (std::vector<bool>{false, false, c.rangesFree, c.rangesFree}));
    ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
    EXPECT_EQ(states(), (std::vector<bool>{true, true, c.rangesAfterStop, c.rangesAfterStop}));
    ClosePage(page);
  }
}


// Switching a channel off hides its curve on the QMR-3481 and the meters; the QMR-3341 and the
// one-channel page keep every curve.
TEST_F(AveragingAI, SwitchingAChannelOffHidesItsCurveWhereTheModelSaysSo) {
  struct Case {
    int address;
    uint32_t code;
    bool hides;
  };
  for (const Case& c : {Case{addr::k3481, 0x3481, true}, Case{addr::k3362N, 0x2362, true},
                        Case{addr::k3104N, 0x2104, true}, Case{addr::k3341, 0x3341, false}}) {
    SCOPED_TRACE(c.code);
    CAveragingAIPage* page = MakeAvg(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->WaveForm()->IsShown(1));
    ASSERT_TRUE(kiv::test::click(page->AIPanel(), CAIPanel::IDC_FIRST_CHECK + 1));
    EXPECT_FALSE(page->AIPanel()->IsChannelChecked(1));
    EXPECT_EQ(page->WaveForm()->IsShown(1), !c.hides);
    ClosePage(page);
  }
}

}  // namespace

// The three-phase timer meters QMR-3176 (T, AT, A) and QMR-3176N (NT) against the simulator.
#include "EnergyMeterFixture.h"

#include "pages/energy_1/CQMR3176.h"
#include "pages/energy_1/CQMR3176N.h"
#include "pages/energy_1/Models.h"
#include "pages/base/ReadingState.h"
#include "platform/CodePage.h"

#include <QComboBox>
#include <QGroupBox>

namespace energytest {
namespace {

using namespace kiv::energy;
using qmrmap::blockAddr;
using qmrmap::scalarAddr;

// Checks how the timer meters choose their variant, fetch and scale readings, take new settings
// and record rows, against simulated modules. The page reads identity, ranges, ratios and
// precision at opening; a start and a tick then give a reading that is scaled by those settings
// and sent to the edits and the CSV file. Faults for the opening reads therefore come before
// Page(), and faults for a reading or a write come after it. Much of the suite holds one rule: a
// setting that was not read leaves what depends on it empty, and a refused write leaves the page
// with what the module holds.
TEST_F(EnergyMeters, SuffixPicksTheModelTheReadAndTheHeader) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    const char* model;
    int blockCount;  // 0: the ten library calls
    int fields;
    bool environment, ct;
  };
  // The environment adds two registers to a block, 39 to 41 and 52 to 54. In the short layouts it
  // is repeated in each phase group, so 31 fields become 37; the N layout holds it once, so 41
  // become 43.
  const Case cases[] = {
      {"plain", k3176, addr::k3176, "QMR-3176", 0, 31, false, false},
      {"T", k3176, addr::k3176T, "QMR-3176T", 0, 37, true, false},
      {"AT", k3176, addr::k3176AT, "QMR-3176AT", 41, 37, true, true},
      {"A", k3176, addr::k3176A, "QMR-3176A", 39, 31, false, true},
      {"N", k3176N, addr::k3176N, "QMR-3176N", 52, 41, false, true},
      {"NT", k3176N, addr::k3176NT, "QMR-3176NT", 54, 43, true, true},
  };
  const std::vector<int> libraryOrder(std::begin(kiv::energy::kLibraryOrder), std::end(kiv::energy::kLibraryOrder));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEnergyMeterPage* page = Page(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_strModel, c.model);
    // The plain title has no space before its bracket while the other models have one, so it
    // cannot be built from the model name in the same way.
    EXPECT_EQ(Text(page, ids::kTitle), c.code == k3176 && !std::strcmp(c.model, "QMR-3176") ? "QMR-3176(电量模块)"
                                                                                              : QString(c.model) + " (电量模块)");
    // isHidden reports an explicit hide of the widget itself, so the answer does not depend on
    // whether the page window is on screen.
    EXPECT_EQ(!kiv::item(page, ids::kTemperature)->isHidden(), c.environment);
    // A titled box round the environment values goes with them: no empty box on a meter without sensors.
    if (auto* box = qobject_cast<QGroupBox*>(kiv::item(page, ids::kTemperature)->parentWidget());
        box && box->title() == QStringLiteral("温湿度")) {
      EXPECT_EQ(!box->isHidden(), c.environment) << box->title().toStdString();
    }
    EXPECT_EQ(!kiv::item(page, ids::kCtRatio)->isHidden(), c.ct);
    StartManual(page);
    EXPECT_EQ(Fields(page->m_pRecorder->StoredHeader(CSaveFile::kSingle)).size(), c.fields);
    ASSERT_TRUE(Tick(page));
    const std::vector<Request> sent = ReadingRequests();
    if (c.blockCount) {
      EXPECT_EQ(sent.size(), 1u);
      EXPECT_EQ(InputReads(sent), (std::vector<std::pair<int, int>>{{0, c.blockCount}}));
    } else {
      EXPECT_EQ(EnergyQuantities(sent), libraryOrder);
      // Without a block read there is one call per quantity, plus temperature and humidity for
      // each of three phases: 10 + 3 x 2 = 16.
      EXPECT_EQ(sent.size(), c.environment ? 16u : 10u) << "two environment calls per phase";
    }
    EXPECT_EQ(Text(page, 1400), "230.00 V");
    EXPECT_EQ(page->ReadingsShown(), 1);
  }
}

TEST_F(EnergyMeters, FailedIdentityReadsThePlainModelsTenQuantities) {
  // The module at this address is an AT, but with its identity refused the page cannot know that
  // and must fall back to the plain model, without environment edits or block read.
  FailReads(addr::k3176AT, 9000, 20);
  CEnergyMeterPage* page = Page(k3176, addr::k3176AT);
  EXPECT_EQ(page->m_strModel, "QMR-3176");
  EXPECT_EQ(Text(page, ids::kTitle), "QMR-3176(电量模块)");
  EXPECT_TRUE(kiv::item(page, ids::kTemperature)->isHidden());
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(EnergyQuantities(Requests()), (std::vector<int>{0, 1, 3, 2, 4, 9, 5, 7, 11, 10}));
}

// Each refused start-up read that the module answered around is one log row: the identity, the
// ranges and the energy precision of the timer and output meters, the outputs of the output meter.
TEST_F(EnergyMeters, ARefusedStartReadIsALogRow) {
  struct Case {
    uint32_t code;
    int address;
    int first;  // the refused read
    const char* row;
  };
  // Some addresses come up twice with different faults, and each case still expects a single row.
  // The table thus relies on a new FailReads at an address taking the place of the one before.
  const Case cases[] = {{k3176, addr::k3176A, 9000, "获取设备信息失败"},
                        {k3176N, addr::k3176N, 9000, "获取设备信息失败"},
                        {k3386A, addr::k3386A, 9000, "获取设备信息失败"},
                        {k3386A, addr::k3386AT, blockAddr(qmrmap::bDoState, 0), "获取DO状态失败"},
                        {k3176, addr::k3176A, scalarAddr(qmrmap::sVoltRange), "获取量程失败"},
                        {k3176N, addr::k3176N, scalarAddr(qmrmap::sEnergyPerLSB), "获取电度精度单位失败"},
                        {k3386A, addr::k3386A, scalarAddr(qmrmap::sEnergyPerLSB), "获取电度精度单位失败"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // Refusing one register is enough to fail a read that covers it, such as the range read, which
    // spans four.
    FailReads(c.address, c.first, 1);
    ClearLog();
    CEnergyMeterPage* page = Page(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
    // The whole log is compared and not just a count, so a second row caused by the same refusal
    // would fail the case too.
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.row)});
    ClosePage(page);
  }
}

// Without the identity the CT ratio that only some variants have is unknown: what it scales has no
// value, what it does not scale is shown.
TEST_F(EnergyMeters, ACtRatioTheFailedIdentityLeavesUndecidedScalesNothing) {
  WithModule(addr::k3176A, [](sim::SimModule& m, sim::CallModule&) { return m.holding[259] = 5; });
  // With the identity refused, the page cannot tell whether this module has a CT ratio, although
  // register 259 holds 5.
  FailReads(addr::k3176A, 9000, 1);
  CEnergyMeterPage* page = Page(k3176, addr::k3176A);
  // The ratio has to count as unread here. If it fell back to 1, the current would be shown five
  // times too small for this module.
  EXPECT_FALSE(page->m_Range.wCurrentRatio.IsRead());
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1401), "") << "current";
  EXPECT_TRUE(Text(page, 1400).endsWith(" V"));
}

// A CT ratio whose read failed at start refuses no later 设置量程 on its hidden edit: the ranges are
// written, the ratio is asked again and then shown with what the module holds.
TEST_F(EnergyMeters, ACtRatioReadFailedAtStartIsAskedAgainBySetRange) {
  WithModule(addr::k3176A, [](sim::SimModule& m, sim::CallModule&) { return m.holding[259] = 5; });
  // The drop applies once, so the opening read goes unanswered while the read that follows the set
  // gets its 5.
  DropReads(addr::k3176A, 259, 1, 1);  // not answered at opening
  CEnergyMeterPage* page = Page(k3176, addr::k3176A);
  EXPECT_EQ(LogCount(QStringLiteral("获取电流变比失败")), 1) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(kiv::item(page, ids::kCtRatio)->isHidden());
  ASSERT_TRUE(kiv::test::type(page, ids::kVoltageRange, "300"));
  ASSERT_TRUE(kiv::test::type(page, ids::kCurrentRange, "20"));
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
  // The range writes are finished when the click returns and can be checked at once; the ratio is
  // read again afterwards, which is why only the checks further down wait.
  EXPECT_EQ(page->m_Range.wVoltageRange.Optional(), 300);
  EXPECT_EQ(Scalar(addr::k3176A, qmrmap::sCurrRange), 20u);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page) && !kiv::item(page, ids::kCtRatio)->isHidden(); }));
  EXPECT_EQ(Text(page, ids::kCtRatio), "5");
  EXPECT_EQ(Text(page, ids::kVoltageRange), "300") << "what the module now holds";
}

// Settings read again after a set: one given before keeps its value when its re-read fails (a log
// row), one never given stays empty and is taken once read.
TEST_F(EnergyMeters, ASettingReadBeforeKeepsItsValueWhenTheReReadFails) {
  WithModule(addr::k3176A, [](sim::SimModule& m, sim::CallModule&) { return m.holding[259] = 5; });
  // Four registers take in both ranges, so voltage and current are unread together while the ratio
  // beside them is read as 5.
  FailReads(addr::k3176A, scalarAddr(qmrmap::sVoltRange), 4);
  CEnergyMeterPage* page = Page(k3176, addr::k3176A);
  EXPECT_EQ(LogCount(QStringLiteral("获取量程失败")), 1);
  EXPECT_EQ(Text(page, ids::kVoltageRange), "") << "never read";
  EXPECT_EQ(Text(page, ids::kCtRatio), "5");
  // The ranges come back, the ratio's re-read is refused: it keeps the 7 the module took.
  FailReads(addr::k3176A, scalarAddr(qmrmap::sVoltRange), 0);
  // Only reads of the ratio are refused. The write of 7 still gets through, which leaves the page
  // with a value the module took but did not confirm by a read.
  FailReads(addr::k3176A, 259, 1);
  ASSERT_TRUE(kiv::test::type(page, ids::kVoltageRange, "300"));
  ASSERT_TRUE(kiv::test::type(page, ids::kCurrentRange, "20"));
  ASSERT_TRUE(kiv::test::type(page, ids::kCtRatio, "7"));
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  // The wait includes the row of the failed ratio read, so the checks below see the settings after
  // the re-read and not before it.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page) && LogCount(QStringLiteral("获取电流变比失败")) == 1; }))
      << LogTexts().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
  EXPECT_EQ(Text(page, ids::kVoltageRange), "300");
  EXPECT_EQ(Text(page, ids::kCurrentRange), "20");
  EXPECT_EQ(Text(page, ids::kCtRatio), "7") << "written before: kept";
  EXPECT_TRUE(page->m_Range.wCurrentRatio.IsRead());
  // The page keeps 7, the last value the module accepted, and not the 5 from opening; a failed
  // re-read does not turn the ratio back into an unread one.
  EXPECT_EQ(page->m_Range.wCurrentRatio.Optional(), 7);
}

TEST_F(EnergyMeters, ClearAllMakesThreeCallsInOrderEvenWhenOneFails) {
  CEnergyMeterPage* page = Page(k3176N, addr::k3176N);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  // The energies must be filled first, or finding them empty after the clear would prove nothing.
  for (const auto& phase : ids::kPhaseEnergies)
    for (int id : phase) ASSERT_FALSE(Text(page, id).isEmpty());
  // The middle phase is refused, so the test sees both that the calls go on after a failure and
  // that their order stays the same.
  FailWrites(addr::k3176N, blockAddr(qmrmap::bEnergyClear, 1), 2);
  Requests();
  ASSERT_TRUE(kiv::test::click(page, ids::kClearAll));
  std::vector<int> phases;
  // A phase takes two registers in the clear block, so half the offset from its start is the
  // phase: offset 4 is phase 2. The range check keeps out other writes.
  for (const Request& r : Requests())
    if (r.function == 16 && r.first >= blockAddr(qmrmap::bEnergyClear, 0) && r.first < blockAddr(qmrmap::bEnergyClear, 3))
      phases.push_back((r.first - blockAddr(qmrmap::bEnergyClear, 0)) / 2);
  EXPECT_EQ(phases, (std::vector<int>{0, 1, 2}));
  // The edits go empty for all three phases, including the one whose clear was refused, and no box
  // appears.
  for (const auto& phase : ids::kPhaseEnergies)
    for (int id : phase) EXPECT_TRUE(Text(page, id).isEmpty()) << id;
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

// A typed range rescales nothing until the module took it; values past a register are refused.
TEST_F(EnergyMeters, TypedRangesScaleOnlyOnceAccepted) {
  CEnergyMeterPage* page = Page(k3176, addr::k3176A);
  StartManual(page);
  kiv::setItemText(page, ids::kVoltageRange, "200");
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1400), "230.00 V") << "typing alone does not rescale";
  Requests();
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_EQ(Scalar(addr::k3176A, qmrmap::sVoltRange), 200u);
  EXPECT_EQ(page->m_Range.wVoltageRange.Optional(), 200);
  ASSERT_TRUE(Tick(page));
  // The simulated 230 V lies above the new range, so the reading stops at full scale and shows
  // 200.00 V.
  EXPECT_EQ(Text(page, 1400), "200.00 V") << "the module's codes now run over 200 V";

  struct Bad {
    int edit;
    const char* text;
  };
  // These cover both sides of 0 to 65535 and texts that are no number. 65536 is the first value
  // past the limit, and an empty edit is refused like any other bad text.
  const Bad bad[] = {
      {ids::kVoltageRange, "70000"},
      {ids::kVoltageRange, "-1"},
      {ids::kCurrentRange, "abc"},
      {ids::kCurrentRange, ""},
      {ids::kCtRatio, "65536"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    // All three edits get good values before one is spoiled, so the box can only come from the
    // edit under test.
    kiv::setItemText(page, ids::kVoltageRange, "300");
    kiv::setItemText(page, ids::kCurrentRange, "20");
    kiv::setItemText(page, ids::kCtRatio, "2");
    kiv::setItemText(page, b.edit, b.text);
    m_boxes.clear();
    Requests();
    ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
    EXPECT_EQ(m_boxes.messages(), QStringList{"请输入0~65535范围内的整数"});
    // The bad ratio case matters most here: its ranges are good, yet they are not sent either, so
    // all edits are checked before the first write.
    EXPECT_TRUE(Requests().empty()) << "nothing is written";
    // 200 is the range accepted earlier in the test; the 300 typed for each case must not reach
    // the scaling.
    EXPECT_EQ(page->m_Range.wVoltageRange.Optional(), 200);
  }
}

TEST_F(EnergyMeters, CtRatioIsWrittenAfterAFailedRangeWrite) {
  CEnergyMeterPage* page = Page(k3176, addr::k3176A);
  // The span covers both ranges. The ratio in register 259 lies outside it and can still be
  // written.
  FailWrites(addr::k3176A, scalarAddr(qmrmap::sVoltRange), 4);
  kiv::setItemText(page, ids::kVoltageRange, "300");
  kiv::setItemText(page, ids::kCtRatio, "25");
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  // There is a single box, for the ranges; the ratio write that follows succeeds and adds none.
  EXPECT_EQ(m_boxes.messages(), QStringList{"设置失败!"});
  EXPECT_EQ(page->m_Range.wVoltageRange.Optional(), 400) << "the ranges stay what the module holds";
  EXPECT_EQ(Holding(addr::k3176A, 259), 25);
  EXPECT_EQ(page->m_Range.wCurrentRatio.Optional(), 25);
}

TEST_F(EnergyMeters, RatioWritesOfTheNPageFollowTheModule) {
  CEnergyMeterPage* page = Page(k3176N, addr::k3176N);
  EXPECT_EQ(Text(page, ids::kCtRatio), "1");
  EXPECT_TRUE(kiv::item(page, ids::kPtRatio)->isVisibleTo(page)) << "the PT ratio was read";
  // Only the PT ratio is refused, so the click ends half done: the CT ratio becomes 10 and the PT
  // ratio stays at the 1 read at opening.
  FailWrites(addr::k3176N, 260, 1);
  kiv::setItemText(page, ids::kCtRatio, "10");
  kiv::setItemText(page, ids::kPtRatio, "5");
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_EQ(m_boxes.messages(), QStringList{"设置电压变比失败!"});
  EXPECT_EQ(page->m_Range.wCurrentRatio.Optional(), 10);
  EXPECT_EQ(page->m_Range.wVoltageRatio.Optional(), 1);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1401), "50.00 A") << "5 A through a CT of 10";
  // If the typed 5 had been taken without the module's consent, the voltage would read 5 x 230 =
  // 1150 V.
  EXPECT_EQ(Text(page, 1400), "230.00 V") << "the refused PT ratio does not scale";
}

TEST_F(EnergyMeters, UnreadRatiosScaleNothingAndHideTheirControls) {
  // Two registers from 259 take in both ratios. They are dropped before the pages open, so neither
  // page ever has a value for them.
  for (int address : {addr::k3176A, addr::k3176N}) DropReads(address, 259, 2);  // not answered
  CEnergyMeterPage* a = Page(k3176, addr::k3176A);
  EXPECT_TRUE(kiv::item(a, ids::kCtRatio)->isHidden());
  EXPECT_TRUE(kiv::item(a, ids::kCtLabel)->isHidden());
  CEnergyMeterPage* n = Page(k3176N, addr::k3176N);
  EXPECT_EQ(Text(n, ids::kCtRatio), "");
  for (int id : {ids::kCtRatio, ids::kCtLabel, ids::kPtRatio, ids::kPtLabel}) EXPECT_TRUE(kiv::item(n, id)->isHidden()) << id;
  EXPECT_FALSE(a->m_Range.wCurrentRatio.IsRead());
  // A ratio the model does not have counts as read, so the voltage is still scaled; only one that
  // should be there and is missing blocks the values it scales.
  EXPECT_TRUE(a->m_Range.wVoltageRatio.IsRead()) << "the A model has no PT ratio";
  EXPECT_FALSE(n->m_Range.wCurrentRatio.IsRead() || n->m_Range.wVoltageRatio.IsRead());
  // What a ratio scales has no value; what it does not scale is shown.
  StartManual(a);
  ASSERT_TRUE(Tick(a));
  EXPECT_EQ(Text(a, 1401), "") << "current";
  EXPECT_EQ(Text(a, 1451), "") << "power";
  EXPECT_TRUE(Text(a, 1400).endsWith(" V"));
  EXPECT_FALSE(Text(a, 1233).isEmpty()) << "frequency";
  // Hidden ratio edits are not written.
  Requests();
  ASSERT_TRUE(kiv::test::click(n, ids::kSetRange));
  const std::vector<Request> sent = Requests();
  // Without this check the loop below would pass on an empty list, even if the click had sent
  // nothing at all.
  EXPECT_FALSE(sent.empty());
  for (const Request& r : sent) EXPECT_TRUE(r.first != 259 && r.first != 260) << "only the ranges";
}

// A failed range read shows no range, scales nothing and writes nothing back.
TEST_F(EnergyMeters, UnreadRangesShowEmptyScaleNothingAndAreNotWrittenBack) {
  // One page of each kind, N, plain timer and plain output meter, since they fetch readings
  // differently but must treat missing ranges alike.
  const std::pair<uint32_t, int> pages[] = {{k3176N, addr::k3176N}, {k3176, addr::k3176}, {k3386, addr::k3386}};
  for (const auto& [code, address] : pages) {
    SCOPED_TRACE(address);
    FailReads(address, scalarAddr(qmrmap::sVoltRange), 4);
    CEnergyMeterPage* page = Page(code, address);
    EXPECT_EQ(Text(page, ids::kVoltageRange), "");
    EXPECT_EQ(Text(page, ids::kCurrentRange), "");
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(Text(page, 1400), "") << "voltage";
    EXPECT_EQ(Text(page, 1401), "") << "current";
    // Frequency needs no range, so it shows that the reading itself worked and only the scaling
    // was withheld.
    EXPECT_FALSE(Text(page, 1233).isEmpty()) << "frequency";
    ASSERT_TRUE(kiv::test::click(page, ids::kStop));
    m_boxes.clear();
    Requests();
    ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
    EXPECT_EQ(m_boxes.count(), 1) << "the empty range is refused";
    // The empty edits are refused before any request goes out, so ranges the page never read
    // cannot overwrite those in the module.
    EXPECT_TRUE(Requests().empty());
  }
}

TEST_F(EnergyMeters, PrecisionChangeFollowsTheModule) {
  CEnergyMeterPage* page = Page(k3176, addr::k3176);
  ASSERT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kPrecision)), 2);
  // The combo index picks the divisor for counted energies: index 2 divides by 100 and index 4 by
  // 1.
  EXPECT_EQ(page->Divisor().Optional(), 100);
  ASSERT_TRUE(kiv::test::choose(page, ids::kPrecision, 4));
  EXPECT_EQ(page->Divisor().Optional(), 1);
  EXPECT_EQ(Scalar(addr::k3176, qmrmap::sEnergyPerLSB), 4u);
  // The refusal is set after the change to 4 went through, so 4 is what the page must return to
  // when the choice of 0 fails.
  FailWrites(addr::k3176, scalarAddr(qmrmap::sEnergyPerLSB), 2);
  ASSERT_TRUE(kiv::test::choose(page, ids::kPrecision, 0));
  EXPECT_EQ(m_boxes.messages(), QStringList{"设置失败"});
  EXPECT_EQ(LogCount("设置失败"), 1);
  EXPECT_EQ(page->Divisor().Optional(), 1) << "the divisor keeps the precision the module holds";
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kPrecision)), 4) << "and the combo shows it";
  StartManual(page);
  // Acquisition locks the combo, so the divisor cannot change between readings of one run; Stop
  // unlocks it.
  EXPECT_FALSE(kiv::isItemEnabled(page, ids::kPrecision));
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  EXPECT_TRUE(kiv::isItemEnabled(page, ids::kPrecision));
}

TEST_F(EnergyMeters, CountedEnergiesAreEmptyUntilThePrecisionIsKnown) {
  FailReads(addr::k3176, scalarAddr(qmrmap::sEnergyPerLSB), 2);
  CEnergyMeterPage* page = Page(k3176, addr::k3176);
  // -1 is a combo with nothing selected. Showing the first entry would pass for a precision the
  // module had reported.
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kPrecision)), -1);
  EXPECT_FALSE(page->Divisor().IsRead());
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  // Counted energies need the divisor and stay empty without it, while voltage depends on the
  // range alone and is shown.
  EXPECT_EQ(Text(page, 1219), "");
  EXPECT_FALSE(Text(page, 1400).isEmpty());
}

// While the module is silent its readings are not read (not their last values), no row is
// written and the run is one row; back, it is read at the next tick and the run's end is a row.
TEST_F(EnergyMeters, DeadNModuleLogsOnceWritesNoRowAndLeavesTheWindowFree) {
  kiv::test::TempDir dir;
  CEnergyMeterPage* page = Page(k3176N, addr::k3176N);
  Record(page, dir.file("n.csv"));
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  const QString shown = Text(page, 1400);
  SetSilent(addr::k3176N, true);
  for (int i = 0; i < 4; ++i) {
    // The count is taken before the tick because the reading finishes outside OnTimer; waiting for
    // it to grow makes each pass of the loop one complete failed reading.
    const int before = page->ReadingsDone();
    page->OnTimer(kReadTimer);
    EXPECT_TRUE(page->ReadingPending()) << "the tick only hands the reading over";
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsDone() > before; }));
  }
  EXPECT_EQ(LogCount("读取数据失败!"), 1);
  EXPECT_EQ(LogModel("读取数据失败!"), "QMR-3176N");
  EXPECT_EQ(Text(page, 1400), "") << "not " << shown.toStdString() << " as if read";
  EXPECT_EQ(Lines(dir.file("n.csv")).size(), 2) << "the header and the one good reading";
  SetSilent(addr::k3176N, false);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1400), shown);
  // The whole log is two rows. The second closes the run and gives its length, 连续4次, matching the
  // four ticks of the loop.
  EXPECT_EQ(LogTexts(), (QStringList{"读取数据失败!", "模块恢复正常应答（读取数据失败!，连续4次）"}));
  // The header and two good readings make three lines; the four failed ones left no gap rows in
  // the file.
  EXPECT_EQ(Lines(dir.file("n.csv")).size(), 3);
}

TEST_F(EnergyMeters, FailedReadingOfThePlainModelWritesNoRow) {
  kiv::test::TempDir dir;
  CEnergyMeterPage* page = Page(k3176, addr::k3176);
  Record(page, dir.file("plain.csv"));
  StartManual(page);
  // Refuses one of the ten calls after the start. On this model that is enough to void the whole
  // reading, so even the voltage, which was answered, stays empty.
  FailReads(addr::k3176, blockAddr(qmrmap::bEnergy + int(qmrenergy::kFrequency), 0), qmrmap::kBlockStride);
  ASSERT_TRUE(Tick(page));
  EXPECT_TRUE(Text(page, 1400).isEmpty()) << "none of the nine other quantities is shown";
  EXPECT_EQ(Lines(dir.file("plain.csv")).size(), 1) << "the header only";
  EXPECT_EQ(LogTexts(), QStringList{"读取数据失败"}) << "the failed reading is a row";
}

TEST_F(EnergyMeters, HeaderAndRowsOfTheATModelAreTwentyByteFields) {
  kiv::test::TempDir dir;
  CEnergyMeterPage* page = Page(k3176, addr::k3176AT);
  Record(page, dir.file("at.csv"));
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  const QStringList lines = Lines(dir.file("at.csv"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], page->m_pRecorder->StoredHeader(CSaveFile::kSingle));
  // Width is counted in code page 936 bytes, where a Chinese character takes two, so counting
  // characters would come out short. 37 fields of 20 bytes make 740 in the header and in the row.
  for (const QString& line : lines) EXPECT_EQ(kiv::codepage::toCp936(line).size(), 37 * 20);
  const QStringList header = Fields(lines[0]), row = Fields(lines[1]);
  EXPECT_EQ(header.mid(0, 4), (QStringList{"Time", "电流A", "电压A", "有功功率A"}));
  EXPECT_EQ(header.mid(11, 3), (QStringList{"环境温度", "环境湿度", "电流B"}));
  // Each phase: its ten values in the block's order, then temperature and humidity.
  QStringList expected{row[0]};
  // Each entry is one quantity with its edits for phases A, B and C. The entries follow the file,
  // so current comes before voltage although its edit number is higher.
  const int phaseIds[10][3] = {{1401, 1403, 1405}, {1400, 1402, 1404}, {1451, 1222, 1228}, {1450, 1221, 1227},
                               {1452, 1223, 1229}, {1219, 1225, 1231}, {1220, 1226, 1232}, {1236, 1237, 1238},
                               {1453, 1224, 1230}, {1233, 1234, 1235}};
  for (int p = 0; p < 3; ++p) {
    for (const auto& ids3 : phaseIds) expected << Text(page, ids3[p]);
    // The meter has one pair of environment edits, and its values are repeated in each of the
    // three phase groups.
    expected << Text(page, ids::kTemperature) << Text(page, ids::kHumidity);
  }
  EXPECT_EQ(row, expected);
  EXPECT_TRUE(row[12].endsWith(QStringLiteral("%R")));
}

TEST_F(EnergyMeters, FailedEnvironmentCallEmptiesItsEditAndField) {
  kiv::test::TempDir dir;
  CEnergyMeterPage* page = Page(k3176, addr::k3176T);
  Record(page, dir.file("t.csv"));
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  const QString temperature = Text(page, ids::kTemperature);
  ASSERT_TRUE(temperature.endsWith(QStringLiteral("℃")));
  // Only the temperature is refused; humidity is a separate call and has to go on giving values in
  // the same row.
  FailReads(addr::k3176T, scalarAddr(qmrmap::sEvrmTemp), 2);
  // The changed voltage marks the new reading, so the row checked below cannot pass with values
  // left from the first tick.
  WithModule(addr::k3176T, [](sim::SimModule&, sim::CallModule& c) { return c.phase(0).volts = 220; });
  Advance(std::chrono::milliseconds(10));
  ASSERT_TRUE(Tick(page));
  const QStringList rows = Lines(dir.file("t.csv"));
  ASSERT_EQ(rows.size(), 3);
  const QStringList row = Fields(rows[2]);
  ASSERT_EQ(row.size(), 37);
  EXPECT_EQ(row[2], "220.00 V") << "the reading itself went on";
  // The time and ten phase values put the first temperature at 11, and a group is 12 fields long,
  // so the others are at 23 and 35, with humidity one after each.
  for (int field : {11, 23, 35}) EXPECT_EQ(row[field], "") << field;
  for (int field : {12, 24, 36}) EXPECT_TRUE(row[field].endsWith("%R")) << field;
  EXPECT_EQ(Text(page, ids::kTemperature), "");
}

TEST_F(EnergyMeters, NPageTotalsFollowPhaseA) {
  CEnergyMeterPage* page = Page(k3176N, addr::k3176NT);
  kiv::test::TempDir dir;
  Record(page, dir.file("nt.csv"));
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  const QStringList lines = Lines(dir.file("nt.csv"));
  ASSERT_EQ(lines.size(), 2);
  const QStringList header = Fields(lines[0]), row = Fields(lines[1]);
  ASSERT_EQ(header.size(), 43);
  ASSERT_EQ(row.size(), 43);
  // Unlike the short layout, totals and environment stand once, after phase A: 1 time + 11 of
  // phase A + 7 totals + 2 environment + 2 x 11 for phases B and C = 43.
  EXPECT_EQ(header.mid(11, 9), (QStringList{"信号频率A", "三相总有功功率", "三相总无功功率", "三相总视在功率", "三相总正向有功电度",
                                            "三相总正向无功电度", "三相总视在电度", "总功率因数", "环境温度"}));
  // Indexes 12 to 18 are the seven totals and 19 is the temperature; comparing the ends of the run
  // with their edits catches a shift by one field.
  EXPECT_EQ(row[12], Text(page, 1240));
  EXPECT_EQ(row[18], Text(page, 1242));
  EXPECT_EQ(row[19], Text(page, ids::kTemperature));
  EXPECT_EQ(row[3], Text(page, 1406)) << "line voltage after the phase voltage";
  EXPECT_TRUE(Text(page, 1240).endsWith(" W"));
  EXPECT_TRUE(Text(page, 1241).endsWith(" VI"));
}

TEST_F(EnergyMeters, PageWithoutItsPortDoesNothing) {
  // Built by hand because the page needs a port number one past the simulated one, so it finds no
  // open port at creation.
  auto* page = new CQMR3176N(*kiv::pages::FindPageRow(k3176N), SimulatedPort::kCom + 1, addr::k3176N);
  page->SetContext(Context());
  page->Create(CQMR3176N::IDD, nullptr);
  m_pages.push_back(page);
  // Empties the request record, so the last check covers what the clicks and the tick sent.
  Requests();
  // No control takes input.
  for (int id : {ids::kStart, ids::kSetRange, ids::kClearAll, ids::kClearPhase[0]}) EXPECT_FALSE(kiv::test::click(page, id)) << id;
  // The tick is called directly, without a timer, to show that the handler itself does nothing
  // when there is no port.
  page->OnTimer(kReadTimer);
  EXPECT_FALSE(page->hasTimer(kReadTimer));
  EXPECT_FALSE(page->IsAcquiring());
  // No recorder is created for such a page, so code that uses m_pRecorder has to allow for null.
  EXPECT_EQ(page->m_pRecorder, nullptr);
  EXPECT_TRUE(m_boxes.messages().isEmpty());
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace energytest

// The single-phase meter pages (precision list, reduced, both ratios) against the simulator.
#include "EnergyMeterFixture.h"

#include "pages/energy_1/SinglePhasePages.h"
#include "platform/CodePage.h"

namespace energytest {
namespace {

using namespace kiv::energy;
using qmrmap::blockAddr;
using qmrmap::scalarAddr;
namespace sid = kiv::energy_1::single_ids;

// Gives null when the page is not of the single-phase class. The model test asserts on that; the
// other tests use the result directly, so they need a page code that builds this class.
CSinglePhaseMeterPage* Single(CEnergyMeterPage* page) { return dynamic_cast<CSinglePhaseMeterPage*>(page); }

class SinglePhase : public EnergyMeters {
 protected:
  // The module's code of one quantity, held until the simulated time moves on.
  void Hold(int address, int quantity, uint32_t code) { SetValue(address, qmrmap::bEnergy + quantity, 0, code); }
  // Writes the simulated module, not the page. Called before the page opens, it sets the ranges
  // that the page's start-up read then finds.
  void Ranges(int address, uint32_t volts, uint32_t amps) {
    SetScalar(address, qmrmap::sVoltRange, volts);
    SetScalar(address, qmrmap::sCurrRange, amps);
  }
};

// The page code picks the design and the module at the address picks the variant within it: code
// k3927 runs against four addresses here and gives four titles, two of them read by quantity and
// two by block.
TEST_F(SinglePhase, EachRowAndVariantPicksItsModelReadAndHeader) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    const char* model;
    const char* title;
    int blockCount;  // 0: library calls
    std::vector<int> quantities;
    int environmentCalls;
    int fields;
    bool environment, ct;
  };
  // The vector comparison below is order-sensitive, so this list fixes the sequence of the calls
  // as well as their set: quantity 3 is asked before 2, and 9 before 5.
  const std::vector<int> precision{0, 1, 3, 2, 4, 9, 5, 11};
  // Temperature and humidity add two to a count in each design: header fields go from 9 to 11 or
  // 10 to 12, and a block from 10 to 12 or 12 to 14 registers. The block variants therefore have 0
  // environment calls even where the environment is shown.
  const Case cases[] = {
      {"3927", k3927, addr::k3927, "QMR-3927", "QMR-3927(电量模块)", 0, precision, 0, 9, false, false},
      {"3927T", k3927, addr::k3927T, "QMR-3927T", "QMR-3927T (电量模块)", 0, precision, 2, 11, true, false},
      {"3927A", k3927, addr::k3927A, "QMR-3927A", "QMR-3927A (电量模块)", 10, {}, 0, 9, false, true},
      {"3927AT", k3927, addr::k3927AT, "QMR-3927AT", "QMR-3927AT (电量模块)", 12, {}, 0, 11, true, true},
      {"3485T", k3485, addr::k3485T, "QMR-3485T", "QMR-3485T (电量模块)", 0, precision, 2, 11, true, false},
      {"3485A keeps its model text", k3485, addr::k3485A, "QMR-3485", "QMR-3485A (电量模块)", 10, {}, 0, 9, false, true},
      {"3485AT keeps its model text", k3485, addr::k3485AT, "QMR-3485", "QMR-3485AT (电量模块)", 12, {}, 0, 11, true, true},
      {"3927A page", k3927A, addr::k3927APage, "QMR-3927A", "QMR-3927(电量模块)", 0, {0, 1, 3, 2, 4}, 0, 6, false, true},
      {"3927C", k3927C, addr::k3927C, "QMR-3927C", "QMR-3927C(电量模块)", 12, {}, 0, 10, false, true},
      {"3927N", k3927N, addr::k3927N, "QMR-3927N", "QMR-3927N(电量模块)", 12, {}, 0, 10, false, true},
      {"3927NT", k3927N, addr::k3927NT, "QMR-3927NT", "QMR-3927NT (电量模块)", 14, {}, 0, 12, true, true},
      {"3485NT", k3485N, addr::k3485NT, "QMR-3485NT", "QMR-3485NT (电量模块)", 14, {}, 0, 12, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEnergyMeterPage* page = Page(c.code, c.address);
    ASSERT_NE(Single(page), nullptr);
    EXPECT_EQ(page->m_strModel, c.model);
    EXPECT_EQ(Text(page, ids::kTitle), c.title);
    // Not each design need have a temperature item, so the visibility is compared only where the
    // item exists.
    if (kiv::item(page, ids::kTemperature)) {
      EXPECT_EQ(!kiv::item(page, ids::kTemperature)->isHidden(), c.environment);
    }
    EXPECT_EQ(!kiv::item(page, ids::kCtRatio)->isHidden(), c.ct);
    StartManual(page);
    EXPECT_EQ(Fields(page->m_pRecorder->StoredHeader(CSaveFile::kSingle)).size(), c.fields);
    ASSERT_TRUE(Tick(page));
    // Taken after one tick, so the counts below are the cost of a single reading.
    const std::vector<Request> sent = ReadingRequests();
    if (c.blockCount) {
      // A block variant must get everything with one request. A separate temperature or humidity
      // call would make this 2 or 3.
      EXPECT_EQ(sent.size(), 1u);
      EXPECT_EQ(InputReads(sent), (std::vector<std::pair<int, int>>{{0, c.blockCount}}));
    } else {
      EXPECT_EQ(EnergyQuantities(sent), c.quantities);
      // For the 3927T this is 8 quantities plus 2 environment calls, 10 requests. The total also
      // catches a request that is not an energy quantity and so is missing from the list compared
      // above.
      EXPECT_EQ(sent.size(), c.quantities.size() + size_t(c.environmentCalls));
    }
    EXPECT_EQ(page->ReadingsShown(), 1);
    EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
  }
}

// The scale divisor of each page, formed without wrap or a single-precision step where it matters.
TEST_F(SinglePhase, CodesBecomeTheValuesEachPageShows) {
  // One conversion: the ranges and ratios the module holds, the raw code of one quantity, and the
  // exact text expected in the edit with that id.
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    uint32_t volts, amps, ct, pt;
    int quantity;
    uint32_t raw;
    int edit;
    const char* text;
  };
  // Power of 400 V and 5 A spans -2000 to 2000 W. Code 65535 gives 65535 / 65536 * 4000 - 2000 =
  // 1999.94, but exactly 2000.00 when divided by 65535. Energy counts from 0x80000000: 12345 at
  // 1/100 is 123.450, while on the ratio pages 1800 * 2000 W / 3600000 is 1.000. With both ratios
  // at 1000 the full power is 400 * 50 * 1000 * 1000 = 20000000000, past 32 bits, so a 32-bit
  // product would wrap.
  const Case cases[] = {
      {"3927 near full scale (x 1/65536)", k3927, addr::k3927, 400, 5, 1, 1, q::kActivePower, 65535, 1214, "1999.94 W"},
      {"3927 mid code", k3927, addr::k3927, 400, 5, 1, 1, q::kActivePower, 32768, 1214, "0.00 W"},
      {"3927 zero code", k3927, addr::k3927, 400, 5, 1, 1, q::kActivePower, 0, 1214, "-2000.00 W"},
      {"3485 full scale (/ 65535)", k3485, addr::k3485, 400, 5, 1, 1, q::kActivePower, 65535, 1214, "2000.00 W"},
      {"3927 power factor", k3927, addr::k3927, 400, 5, 1, 1, q::kPowerFactor, 65535, 1218, "1.00"},
      {"3927 energy counted at 1/100", k3927, addr::k3927, 400, 5, 1, 1, q::kForwardActiveEnergy, 0x80000000u + 12345,
       2235, "123.450"},
      {"3485AT energy", k3485, addr::k3485AT, 400, 5, 1, 1, q::kForwardActiveEnergy, 0x80000000u, 2235, "0.000"},
      {"3927AT energy with its unit", k3927, addr::k3927AT, 400, 5, 1, 1, q::kThirdEnergy, 0x80000000u + 100, 1219,
       "1.000 KWh"},
      {"3927A page shows the code", k3927A, addr::k3927APage, 400, 5, 1, 1, q::kActivePower, 1234, 1214, "1234.00 W"},
      {"ratio page current", k3927N, addr::k3927N, 400, 5, 1, 1, q::kCurrent, 65535, 1210, "5.00"},
      {"ratio page energy", k3927N, addr::k3927N, 400, 5, 1, 1, q::kForwardReactiveEnergy, 0x80000000u + 1800, 2236,
       "1.000"},
      {"ratios 1000 on 400/50: current", k3485N, addr::k3485N, 400, 50, 1000, 1000, q::kCurrent, 65535, 1210,
       "50000.00"},
      {"ratios 1000 on 400/50: power", k3485N, addr::k3485N, 400, 50, 1000, 1000, q::kActivePower, 65535, 1214,
       "20000000000.00"},
      {"ratios 1000 on 400/50: energy", k3485N, addr::k3485N, 400, 50, 1000, 1000, q::kThirdEnergy, 0x80000000u + 3600,
       1219, "20000000.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ranges and ratios must be in the module before the page opens, because the page takes its
    // scale from the start-up reads.
    Ranges(c.address, c.volts, c.amps);
    WithModule(c.address, [&](sim::SimModule& m, sim::CallModule&) {
      // Register 259 holds the CT ratio and 260 the PT ratio. They are set for each case, with 1
      // and 1 leaving the scale unchanged.
      m.holding[259] = uint16_t(c.ct);
      m.holding[260] = uint16_t(c.pt);
      return 0;
    });
    CEnergyMeterPage* page = Page(c.code, c.address);
    StartManual(page);
    // Placed directly before the tick, since a held code lasts only until the simulated time moves
    // on.
    Hold(c.address, c.quantity, c.raw);
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(Text(page, c.edit), c.text);
    // Several cases share an address, and the next one needs a new page that reads the changed
    // ranges at start-up.
    ClosePage(page);
  }
}

// A failed range read shows no ranges (a box and its row) and scales nothing until they are read.
TEST_F(SinglePhase, RatioPageWhoseRangeReadFailsShowsTheBoxAndScalesNothing) {
  // Set before the page is opened, so that the start-up read of the ranges is the one that fails.
  FailReads(addr::k3927C, 256, 2);
  CEnergyMeterPage* page = Page(k3927C, addr::k3927C);
  EXPECT_EQ(m_boxes.messages(), QStringList{"获取量程失败"});
  EXPECT_EQ(LogCount("获取量程失败"), 1);
  EXPECT_EQ(Text(page, ids::kVoltageRange), "");
  EXPECT_EQ(Text(page, ids::kCurrentRange), "");
  EXPECT_EQ(Text(page, ids::kCtRatio), "1") << "the ratios answered";
  // Without a current range the header falls back to a title in mA.
  EXPECT_EQ(Fields(Single(page)->BuildCsvHeader())[1], "电流(mA)");
  StartManual(page);
  // The module does supply codes for both quantities, so the empty edits below come from the
  // missing ranges and not from missing data.
  Hold(addr::k3927C, q::kCurrent, 65535);
  Hold(addr::k3927C, q::kForwardActiveEnergy, 0x80000000u + 1800);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1210), "");
  EXPECT_EQ(Text(page, 2235), "");
  // "获取" reads both pairs again (the ranges now answer).
  m_boxes.clear();
  FailReads(addr::k3927C, 259, 2);
  ASSERT_TRUE(kiv::test::click(page, sid::kGetParams));
  // One box, and it is about the ratios: the range read of the same click went through. The two
  // pairs are independent, so the failed ratios do not discard the new ranges.
  EXPECT_EQ(m_boxes.messages(), QStringList{"获取变比失败"});
  EXPECT_EQ(page->m_Range.wCurrentRange.Optional(), 50) << "the ranges the module gave now";
}

// On the pages with both ratios a refused identity is a row too (no box): the NT variant is not
// taken from a record the module did not give, and the pairs are read all the same.
TEST_F(SinglePhase, RatioPageWhoseIdentityIsRefusedLogsItAndReadsThePairs) {
  struct Case {
    uint32_t code;
    int address;
    const char* model;
  };
  // Both addresses are NT variants, yet the expected model is the plain N name: with no identity
  // record the page stays on the base model of its code.
  for (const Case& c : {Case{k3927N, addr::k3927NT, "QMR-3927N"}, Case{k3485N, addr::k3485NT, "QMR-3485N"}}) {
    SCOPED_TRACE(c.model);
    FailReads(c.address, 9000, 1);
    ClearLog();
    m_boxes.clear();
    CEnergyMeterPage* page = Page(c.code, c.address);
    ASSERT_NE(page, nullptr);
    // The list is compared whole, so a failure row from the range or ratio read would show up here
    // as well.
    EXPECT_EQ(LogTexts(), QStringList{"获取设备信息失败"});
    EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
    EXPECT_EQ(page->m_strModel, c.model);
    EXPECT_EQ(Text(page, ids::kCtRatio), "1") << "the ratios answered";
    FailReads(c.address, 9000, 0);
    ClosePage(page);
  }
}

// The start-up reads of the pages without the ratio pairs: each failed call is a row (no box), in
// the module's order; the CT ratio is asked only of a variant that has one.
TEST_F(SinglePhase, SilentStartUpReadsAreRows) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    QStringList rows;
  };
  // The plain 3927 has no CT ratio, so its rows go from ranges to identity to energy unit with no
  // ratio row. The reduced page asks for the ratio but logs no identity or unit failure.
  const Case cases[] = {
      {"precision list", k3927, addr::k3927, {"获取量程失败", "获取设备信息失败", "获取电度精度单位失败！"}},
      {"reduced", k3927A, addr::k3927APage, {"获取量程失败", "获取变比失败"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    // The module must be silent before the page opens, as the reads under test run while it is
    // being built.
    SetSilent(c.address, true);
    CEnergyMeterPage* page = Page(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(LogTexts(), c.rows);
    EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
    SetSilent(c.address, false);
    ClosePage(page);
  }
}

// The designs differ in what they do with a low value. The N page raises 50 to 100 and rewrites
// the edit; the precision page runs 0 and -5 at 10 but leaves the typed text. Text that is no
// number keeps the 500 the page opened with, and a value above the bound, such as 250 or 40, is
// used as typed.
TEST_F(SinglePhase, IntervalsBelowTheirBoundRunAtTheBound) {
  struct Case {
    uint32_t code;
    int address;
    const char* typed;
    unsigned period;
    const char* shown;
  };
  const Case cases[] = {
      {k3927N, addr::k3927N, "50", 100, "100"},     {k3927C, addr::k3927C, "", 500, "500"},  // no number: the box, 500 kept
      {k3485N, addr::k3485N, "250", 250, "250"},    {k3927, addr::k3927, "0", 10, "0"},
      {k3485, addr::k3485, "-5", 10, "-5"},         {k3927A, addr::k3927APage, "abc", 500, "500"},
      {k3927, addr::k3927T, "40", 40, "40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CEnergyMeterPage* page = Page(c.code, c.address);
    EXPECT_EQ(Text(page, sid::kInterval), "500");
    kiv::setItemText(page, sid::kInterval, c.typed);
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    EXPECT_EQ(page->m_nPeriod, c.period);
    EXPECT_EQ(Text(page, sid::kInterval), c.shown);
    // The edit is locked while the page runs, so the text cannot drift from the period in use;
    // stopping unlocks it.
    EXPECT_FALSE(kiv::isItemEnabled(page, sid::kInterval));
    ASSERT_TRUE(kiv::test::click(page, ids::kStop));
    EXPECT_TRUE(kiv::isItemEnabled(page, sid::kInterval));
  }
}

// Typing a range rescales nothing; the range scales once the module took it, and a refused write
// or a value past a register leaves the scale as it was.
TEST_F(SinglePhase, TypedRangeScalesOnlyOnceTheModuleTookIt) {
  CEnergyMeterPage* page = Page(k3927, addr::k3927);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  // Reference for the check after typing. The comparison relies on the simulator giving the same
  // voltage code on both ticks, so that a different text can only come from a different scale.
  const QString volts = Text(page, 1209);
  kiv::setItemText(page, ids::kVoltageRange, "200");
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1209), volts) << "typing alone does not rescale";
  FailWrites(addr::k3927, scalarAddr(qmrmap::sVoltRange), 4);
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_EQ(m_boxes.messages(), QStringList{"设置失败"});
  EXPECT_EQ(page->m_Range.wVoltageRange.Optional(), 400);
  m_boxes.clear();
  // Cut to 16 bits, 70000 would become 70000 - 65536 = 4464 and look like a valid range. The page
  // has to refuse it before sending anything.
  kiv::setItemText(page, ids::kVoltageRange, "70000");
  // Empties the request record, so that the check after the click sees that click's traffic alone.
  Requests();
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_EQ(m_boxes.messages(), QStringList{"请输入0~65535范围内的整数"});
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(page->m_Range.wVoltageRange.Optional(), 400);
}

TEST_F(SinglePhase, RangesThatTheModuleTookScaleTheNextReading) {
  CEnergyMeterPage* page = Page(k3927, addr::k3927AT);
  StartManual(page);
  kiv::setItemText(page, ids::kVoltageRange, "200");
  // This variant has a CT ratio, so one click writes the voltage range and register 259. The
  // voltage below reads 200.00 V and not 600.00 V: the CT ratio does not scale it.
  kiv::setItemText(page, ids::kCtRatio, "3");
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_TRUE(m_boxes.messages().isEmpty());
  EXPECT_EQ(Scalar(addr::k3927AT, qmrmap::sVoltRange), 200u);
  EXPECT_EQ(Holding(addr::k3927AT, 259), 3);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1209), "200.00 V") << "the module's codes now run over 200 V";
}

// The ratio pages write both ratios as one pair: a refused pair puts both edits back on the
// module's ratios.
TEST_F(SinglePhase, ARefusedRatioPairLeavesBothEditsOnTheModulesRatios) {
  struct Case {
    int address;
    uint32_t code;
  };
  for (const Case& c : {Case{addr::k3927C, k3927C}, Case{addr::k3927N, k3927N}, Case{addr::k3485N, k3485N}}) {
    SCOPED_TRACE(c.address);
    CEnergyMeterPage* page = Page(c.code, c.address);
    const QString ct = Text(page, ids::kCtRatio), pt = Text(page, sid::kPtRatio);
    // Two empty edits would satisfy the comparisons at the end without any ratio having been read,
    // so the test stops here in that case.
    ASSERT_FALSE(ct.isEmpty());
    ASSERT_FALSE(pt.isEmpty());
    kiv::setItemText(page, ids::kCtRatio, "7");
    kiv::setItemText(page, sid::kPtRatio, "9");
    m_boxes.clear();
    ClearLog();
    FailWrites(c.address, 259, 2);
    ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
    EXPECT_EQ(m_boxes.messages(), QStringList{"设置失败!"});
    EXPECT_EQ(LogCount("设置失败"), 1) << "the box is a row too";
    EXPECT_EQ(Text(page, ids::kCtRatio), ct);
    EXPECT_EQ(Text(page, sid::kPtRatio), pt);
    // Register 259 still holds the old ratio, so the edits agree with the module and not just with
    // their earlier text.
    EXPECT_EQ(QString::number(Holding(c.address, 259)), ct);
  }
}

// A CT edit that never held a ratio the module gave (hidden, empty) is not written as 0.
TEST_F(SinglePhase, NeverReadCtRatioIsNotWritten) {
  for (int address : {addr::k3927A, addr::k3485AT, addr::k3927APage}) {
    SCOPED_TRACE(address);
    DropReads(address, 259, 1);  // not answered
    // The page code has to match the address: the reduced page uses k3927A, the 3485AT uses k3485,
    // and the 3927A opened as a precision page uses k3927.
    CEnergyMeterPage* page = Page(address == addr::k3927APage ? k3927A : address == addr::k3485AT ? k3485 : k3927, address);
    EXPECT_TRUE(kiv::item(page, ids::kCtRatio)->isHidden());
    EXPECT_FALSE(Single(page)->CtRatioRead());
    Requests();
    ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
    const std::vector<Request> sent = Requests();
    // With no requests the loop below would pass without checking anything.
    EXPECT_FALSE(sent.empty()) << "the ranges are written";
    // Function 3 reads holding registers, so a request that starts at 259 with another function is
    // a write of the ratio.
    for (const Request& r : sent) EXPECT_FALSE(r.first == 259 && r.function != 3) << "not written (read again: asked for anew)";
    // The register keeps its 1; a 0 would mean the empty edit had been converted and sent.
    EXPECT_EQ(Holding(address, 259), 1);
    EXPECT_FALSE(page->m_Range.wCurrentRatio.IsRead()) << "never read, never written: it scales nothing";
  }
}

TEST_F(SinglePhase, ReducedPageLogsARefusedRangeWriteAndEmptiesFieldsOfFailedPowerReads) {
  kiv::test::TempDir dir;
  CEnergyMeterPage* page = Page(k3927A, addr::k3927APage);
  FailWrites(addr::k3927APage, scalarAddr(qmrmap::sVoltRange), 4);
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_EQ(LogCount("设置量程失败"), 1);
  EXPECT_TRUE(m_boxes.messages().isEmpty());

  Record(page, dir.file("a.csv"));
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  const QString reactive = Text(page, 1213);
  // Makes sure the field is filled after a good reading, so that the empty text later is the
  // page's doing.
  ASSERT_TRUE(reactive.endsWith(" VAR"));
  FailReads(addr::k3927APage, blockAddr(qmrmap::bEnergy + int(q::kReactivePower), 0), 2);
  // This page shows the power code unscaled, so 77 must appear as 77.00 W.
  Hold(addr::k3927APage, q::kActivePower, 77);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1213), "");
  EXPECT_EQ(Text(page, 1214), "77.00 W") << "the other quantities go on";
  EXPECT_EQ(LogCount("读取无功功率失败！"), 1);
  const QStringList lines = Lines(dir.file("a.csv"));
  // The header and two readings. A reading in which one quantity failed is still recorded, unlike
  // one in which all five fail.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(Fields(lines[0]), (QStringList{"Time", "电流", "电压", "无功功率", "有功功率", "视在功率"}));
  const QStringList row = Fields(lines[2]);
  // The failed quantity keeps its place as an empty field; dropping it would shift active and
  // apparent power under the wrong titles.
  ASSERT_EQ(row.size(), 6) << "one field per title";
  EXPECT_EQ(row[3], "");
}

// The precision page empties field 1219 even when the module refuses the clear, and keeps the
// active energy. The ratio page empties its three energy fields once the module accepts, and
// leaves them alone on a refusal.
TEST_F(SinglePhase, ClearEmptiesWhatEachDesignSays) {
  CEnergyMeterPage* precision = Page(k3927, addr::k3927);
  StartManual(precision);
  ASSERT_TRUE(Tick(precision));
  FailWrites(addr::k3927, blockAddr(qmrmap::bEnergyClear, 0), 2);
  ASSERT_TRUE(kiv::test::click(precision, sid::kClear));
  EXPECT_TRUE(Text(precision, 1219).isEmpty());
  EXPECT_FALSE(Text(precision, 2235).isEmpty()) << "the active energy waits for the next reading";
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << "a refusal raises no box";
  EXPECT_EQ(LogTexts(), QStringList{"清电度值失败"}) << "but it is a row";
  // The ratio part compares the whole log again, so the row of the precision page has to go first.
  ClearLog();

  CEnergyMeterPage* ratio = Page(k3927N, addr::k3927N);
  StartManual(ratio);
  ASSERT_TRUE(Tick(ratio));
  ASSERT_TRUE(kiv::test::click(ratio, sid::kClear));
  for (int id : {2235, 2236, 1219}) EXPECT_TRUE(Text(ratio, id).isEmpty()) << id;
  // Fills the three fields again after the accepted clear; otherwise the refused one would have
  // nothing to preserve.
  ASSERT_TRUE(Tick(ratio));
  FailWrites(addr::k3927N, blockAddr(qmrmap::bEnergyClear, 0), 2);
  ASSERT_TRUE(kiv::test::click(ratio, sid::kClear));
  EXPECT_EQ(m_boxes.messages(), QStringList{"清电度值失败"});
  EXPECT_EQ(LogTexts(), QStringList{"清电度值失败"});
  for (int id : {2235, 2236, 1219}) EXPECT_FALSE(Text(ratio, id).isEmpty()) << id;
}

// A failed reading records nothing; every failed call is a row of the page's words as it first
// fails, and the run of such readings one more row with its length once it ends (here: the close).
// An answering module logs no failure.
TEST_F(SinglePhase, FailedReadingsWriteNoRowAndAreLoggedOncePerRun) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    // Also gives the text of the closing row: these words joined by "；", followed by the length of
    // the run.
    QStringList failures;  // the calls of one reading, in order
    const char* model;     // of the log rows
  };
  const QStringList block{"读取数据失败"};
  const Case cases[] = {
      {"3927AT block", k3927, addr::k3927AT, block, "QMR-3927AT"},
      {"3485A block", k3485, addr::k3485A, block, "QMR-3485"},
      {"3927NT block", k3927N, addr::k3927NT, block, "QMR-3927NT"},
      {"3927 library calls", k3927, addr::k3927, block, "QMR-3927"},
      {"3927T library and environment calls", k3927, addr::k3927T,
       {"读取数据失败", "读取温度失败", "读取湿度失败"}, "QMR-3927T"},
      {"3927A page, each quantity", k3927A, addr::k3927APage,
       {"读取电流失败！", "读取电压失败！", "读取无功功率失败！", "读取有功功率失败！", "读取视在功率失败！"}, "QMR-3927A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    kiv::test::TempDir dir;
    CEnergyMeterPage* page = Page(c.code, c.address);
    Record(page, dir.file("m.csv"));
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    // Filtered by the word for failure, because the log may hold rows of other kinds.
    EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
    SetSilent(c.address, true);
    ASSERT_TRUE(Tick(page));
    // The second failing reading adds no rows of its own; it shows up as the 2 in the closing row.
    ASSERT_TRUE(Tick(page));
    ClosePage(page);  // ends the run of failures: its row is written
    QStringList expected = c.failures;
    // For the 3927T this makes four rows: data, temperature and humidity, then
    // "读取数据失败；读取温度失败；读取湿度失败（连续2次）".
    expected << QStringLiteral("%1（连续2次）").arg(c.failures.join(QStringLiteral("；")));
    EXPECT_EQ(LogTexts().filter(QStringLiteral("失败")), expected);
    // Stops before the model lookup when there is no row to look up.
    ASSERT_FALSE(LogTexts().isEmpty());
    EXPECT_EQ(LogModel(expected[0]), c.model);
    // Three ticks ran but one was answered, so the two silent readings left no line, not even one
    // of empty fields.
    EXPECT_EQ(Lines(dir.file("m.csv")).size(), 2) << "the header and the good reading";
    SetSilent(c.address, false);
  }
}

}  // namespace
}  // namespace energytest

// The classic meter pages against the simulator: scaling, variants, headers and rows, energy
// decoding and precision, settings, the paced short-block page.
#include "ClassicMeterFixture.h"

#include "pages/base/ReadingState.h"
#include "pages/energy_3/CQMR3828N.h"

#include <QTimer>

#include <functional>

#include <limits>

namespace classictest {
namespace {

using namespace kiv::energy;
using qmrmap::scalarAddr;
namespace q = qmrenergy;

constexpr uint32_t kFull = 65535;

// Raw codes through the 65535.0 divisor (400 V, 50 A) and the 1/65536 scale (5 A).
TEST_F(ClassicMeters, CodesScaleOverTheRangesTheModuleHolds) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    uint32_t volts, amps;
    int quantity, phase;  // phase 3: the three-phase total
    uint32_t raw;
    int edit;
    const char* text;
  };
  const Case cases[] = {
      {"power 0", k3275, addr::k3275T, 400, 50, q::kActivePower, 0, 0, 1451, "-20000.00 W"},
      {"power full", k3275, addr::k3275T, 400, 50, q::kReactivePower, 0, kFull, 1450, "20000.00 VAR"},
      {"power half", k3275, addr::k3275T, 400, 50, q::kApparentPower, 0, 32768, 1452, "0.31 VI"},
      {"total power 0", k3275, addr::k3275T, 400, 50, q::kActivePower, 3, 0, 1240, "-60000.00 W"},
      {"PF 0", k3275, addr::k3275T, 400, 50, q::kPowerFactor, 1, 0, 1224, "-1.000"},
      {"PF full", k3275, addr::k3275T, 400, 50, q::kPowerFactor, 2, kFull, 1230, "1.000"},
      {"Hz full", k3275, addr::k3275T, 400, 50, q::kFrequency, 0, kFull, 1233, "65.00"},
      {"line voltage full", k3275, addr::k3275T, 400, 50, q::kLineVoltage, 1, kFull, 1407, "800.00 V"},
      {"3808 current full", k3808, addr::k3808, 400, 5, q::kCurrent, 0, kFull, 1401, "5.00 A"},
      {"3808 PF full", k3808, addr::k3808, 400, 5, q::kPowerFactor, 0, kFull, 1453, "1.000"},
      {"3808E power full", k3808E, addr::k3808E, 400, 5, q::kActivePower, 0, kFull, 1451, "1999.94 W"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRanges(c.address, c.volts, c.amps);
    SetCode(c.address, c.quantity, c.phase, c.raw);
    CEnergyMeterPage* page = Page(c.code, c.address);
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(Text(page, c.edit), c.text);
    ClosePage(page);
  }
  SetScalar(addr::k3275T, qmrmap::sEvrmTemp, 0);
  SetScalar(addr::k3275T, qmrmap::sEvrmHum, kFull);
  CEnergyMeterPage* page = Page(k3275, addr::k3275T);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, ids::kTemperature), "-40.00 ℃");
  EXPECT_EQ(Text(page, ids::kHumidity), "100.00 %R");
  SetScalar(addr::k3275T, qmrmap::sEvrmTemp, kFull);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, ids::kTemperature), "120.00 ℃");
}

// Model text, caption, the block read and the header's fields, with one recorded row to match.
TEST_F(ClassicMeters, EachVariantReadsItsBlockAndRecordsRowsOfItsHeader) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    bool failIdentity;
    const char* model;
    const char* caption;
    std::vector<int> reads;  // counts of the input reads from register 0 (then 41 on 3828N)
    int fields;
  };
  const Case cases[] = {
      {"3275", k3275, addr::k3275, false, "QMR-3275", "QMR-3275 (电量模块)", {52}, 41},
      {"3275T", k3275, addr::k3275T, false, "QMR-3275T", "QMR-3275T (电量模块)", {54}, 43},
      {"3275, identity failed", k3275, addr::k3275T, true, "QMR-3275", "QMR-3275(电量模块)", {52}, 41},
      {"3885T", k3885, addr::k3885T, false, "QMR-3885T", "QMR-3885T (电量模块)", {54}, 43},
      {"3808A", k3808, addr::k3808A, false, "QMR-3808A", "QMR-3808A (电量模块)", {52}, 41},
      {"3808T", k3808, addr::k3808T, false, "QMR-3808T", "QMR-3808T (电量模块)", {54}, 43},
      {"3808D", k3808D, addr::k3808D, false, "QMR-3808", "QMR-3808D (电量模块)", {49}, 31},
      {"3808E", k3808E, addr::k3808E, false, "QMR-3808E", "QMR-3808E(电量模块)", {12}, 10},
      {"3828N", k3828N, addr::k3828N, false, "QMR-3828N", "QMR-3828N (电量模块)", {39, 3}, 31},
  };
  kiv::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.failIdentity) FailReads(c.address, 9000, 20);
    CEnergyMeterPage* page = Page(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_strModel, c.model);
    EXPECT_EQ(Text(page, ids::kTitle), c.caption);
    const QString path = dir.file(QString::fromUtf8(c.what) + ".csv");
    Record(page, path);
    Requests();
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    page->KillTimer(kReadTimer);
    if (c.code != k3828N) {
      ASSERT_TRUE(Tick(page));  // the short-block page reads on its own worker
    }
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() > 0; }));
    Stop(page);
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("classic_%1.png").arg(c.what))));
    std::vector<int> counts;
    for (const Request& r : InputReads())
      if (counts.size() < c.reads.size()) counts.push_back(r.count);
    EXPECT_EQ(counts, c.reads);
    const QStringList lines = Lines(path);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(Fields(lines[0]).size(), c.fields);
    EXPECT_EQ(Fields(lines[1]).size(), c.fields) << "a row has the header's fields";
    ClosePage(page);
  }
}

TEST_F(ClassicMeters, HeadersNameTheirModelsQuantities) {
  struct Case {
    uint32_t code;
    int address;
    std::vector<int> at;  // field indexes
    QStringList titles;
  };
  const Case cases[] = {
      {k3275, addr::k3275T, {1, 3, 12, 18, 19, 20, 42}, {"电流A", "线电压A", "三相总有功功率", "总功率因数", "环境温度", "环境湿度", "信号频率C"}},
      {k3885, addr::k3885T, {19, 20}, {"温度", "湿度"}},
      {k3808, addr::k3808, {15, 16}, {"三相总有功电度", "三相总无功电度"}},
      {k3808D, addr::k3808D, {1, 10, 11, 30}, {"电流A", "信号频率A", "电流B", "信号频率C"}},
      {k3808E, addr::k3808E, {1, 8, 9}, {"电流", "总电度", "功率因数"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto* page = static_cast<CClassicMeterPage*>(Page(c.code, c.address));
    const QStringList fields = Fields(page->BuildCsvHeader());
    EXPECT_EQ(fields[0], "Time");
    for (size_t i = 0; i < c.at.size(); ++i) EXPECT_EQ(fields.value(c.at[i]), c.titles[qsizetype(i)]) << c.at[i];
  }
}

// The accepted precision at start fixes the energy format; none read: five decimals.
TEST_F(ClassicMeters, EnergyFormatFollowsTheAcceptedPrecisionAtStart) {
  SetFloatEnergy(addr::k3885T, q::kForwardActiveEnergy, 0, 1.25f);
  SetScalar(addr::k3885T, qmrmap::sEnergyPerLSB, 4);
  CEnergyMeterPage* page = Page(k3885, addr::k3885T);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1219), "1") << "index 4: no decimals";
  Stop(page);
  ASSERT_TRUE(kiv::test::choose(page, ids::kPrecision, 0));
  FailWrites(addr::k3885T, scalarAddr(qmrmap::sEnergyPerLSB), 2);
  ASSERT_TRUE(kiv::test::choose(page, ids::kPrecision, 2));
  EXPECT_EQ(m_boxes.messages(), QStringList{"设置失败"});
  SetFloatEnergy(addr::k3885T, q::kForwardActiveEnergy, 0, 1.25f);  // the module recounts at a new precision
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1219), "1.2500") << "the refused index 2 does not change the accepted 0";

  FailReads(addr::k3275, scalarAddr(qmrmap::sEnergyPerLSB), 2);
  SetFloatEnergy(addr::k3275, q::kThirdEnergy, 3, 2.5f);
  SetCode(addr::k3275, q::kForwardReactiveEnergy, 1, 0x7FC00000u);  // a NaN pattern
  CEnergyMeterPage* unread = Page(k3275, addr::k3275);
  StartManual(unread);
  ASSERT_TRUE(Tick(unread));
  EXPECT_EQ(Text(unread, 1246), "2.50000");
  EXPECT_EQ(Text(unread, 1226), "--");
}

// Firmware 0x604 counts energies over the full-scale power; other firmware reads floats.
TEST_F(ClassicMeters, EnergiesOfTheCountingFirmwareAreOffsetCounts) {
  SetRanges(addr::k3885, 400, 50);
  SetCode(addr::k3885, q::kForwardActiveEnergy, 0, 0x80000000u);
  SetCode(addr::k3885, q::kForwardActiveEnergy, 1, 0x80000000u + 3600000u);
  SetCode(addr::k3885, q::kForwardActiveEnergy, 2, 0x80000000u - 3600000u);
  SetCode(addr::k3885, q::kThirdEnergy, 3, 0x80000000u + 36u);
  CEnergyMeterPage* page = Page(k3885, addr::k3885);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1219), "0.00");
  EXPECT_EQ(Text(page, 1225), "20000.00");
  EXPECT_EQ(Text(page, 1231), "-20000.00");
  EXPECT_EQ(Text(page, 1246), "0.20");
}

// The energies' coding follows the firmware: while the identity read is refused, they show nothing
// (read as floats, a counting module's energies were far off).
TEST_F(ClassicMeters, EnergiesOfAFirmwareNeverReadShowNothing) {
  SetRanges(addr::k3885, 400, 50);
  SetCode(addr::k3885, q::kForwardActiveEnergy, 1, 0x80000000u + 3600000u);
  SetCode(addr::k3885, q::kThirdEnergy, 3, 0x80000000u + 36u);
  FailReads(addr::k3885, 9000, 20);
  CEnergyMeterPage* page = Page(k3885, addr::k3885);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1225), "");
  EXPECT_EQ(Text(page, 1246), "");
}

// Started on a silent module (its variant not told), then stopped and started again once it
// answers, the N page reads its line voltages: the reader follows the variant told since.
TEST_F(ClassicMeters, TheLineVoltagesFollowTheVariantToldAfterAFailedStart) {
  SetRanges(addr::k3828N, 400, 50);
  SetCode(addr::k3828N, q::kLineVoltage, 2, kFull);
  SetSilent(addr::k3828N, true);
  auto* page = static_cast<CQMR3828N*>(Page(k3828N, addr::k3828N));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->IsAcquiring() && page->ReadingsDone() > 0; }));
  SetSilent(addr::k3828N, false);
  ASSERT_TRUE(kiv::test::click(page, 1585));
  const int shown = page->ReadingsShown();
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() > shown; }));
  EXPECT_EQ(Text(page, 1408), "800.00 V");
  ASSERT_TRUE(kiv::test::click(page, 1585));
}

TEST_F(ClassicMeters, ShortBlockPageCountsEnergiesAndShowsKiloPowers) {
  SetRanges(addr::k3828N, 400, 50);
  SetCode(addr::k3828N, q::kForwardActiveEnergy, 0, 0x80000000u + 3600000u);
  SetCode(addr::k3828N, q::kActivePower, 0, kFull);
  SetCode(addr::k3828N, q::kLineVoltage, 2, kFull);
  auto* page = static_cast<CQMR3828N*>(Page(k3828N, addr::k3828N));
  EXPECT_TRUE(kiv::item(page, kiv::energy_3::kModel3828N.ptEdit)->isVisibleTo(page)) << "the N variant's ratios were read";
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() > 0; }));
  EXPECT_EQ(Text(page, 1219), "20000.00");
  EXPECT_EQ(Text(page, 1451), "20.00 KW");
  EXPECT_EQ(Text(page, 1408), "800.00 V");
  ASSERT_TRUE(kiv::test::click(page, 1585));
  EXPECT_FALSE(page->ReaderRunning()) << "stop joins the reader";
  ASSERT_TRUE(kiv::test::click(page, CQMR3828N::kClearData));
  EXPECT_TRUE(Text(page, 1219).isEmpty());
  EXPECT_EQ(Text(page, 1408), "800.00 V") << "line voltages keep their text";

  kiv::setItemText(page, ids::kVoltageRange, "100");
  kiv::setItemText(page, ids::kCurrentRange, "5");
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() > 1; }));
  ASSERT_TRUE(kiv::test::click(page, 1585));
  EXPECT_EQ(Text(page, 1451), "500.00 W");

  // The interval in whole seconds read unsigned: 0 is back to back, a negative number the longest
  // wait; a text that is no number gets the box and the interval in force, shown again; the reader
  // starts.
  struct Interval {
    const char* text;
    int ms;
    const char* shown;  // none: as typed
  };
  const Interval intervals[] = {{"abc", 1000, "1"}, {"", 1000, "1"},    {"2x", 1000, "1"},
                                {"0", 0, nullptr},  {"abc", 0, "0"},    {"86401", 86401000, nullptr},
                                {"-1", std::numeric_limits<int>::max(), nullptr}};
  for (const Interval& i : intervals) {
    SCOPED_TRACE(i.text);
    m_boxes.clear();
    kiv::setItemText(page, CQMR3828N::kInterval, i.text);
    const int shown = page->ReadingsShown();
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    EXPECT_TRUE(page->IsAcquiring());
    EXPECT_EQ(page->IntervalMs(), i.ms);
    EXPECT_EQ(kiv::itemText(page, CQMR3828N::kInterval), QString::fromUtf8(i.shown ? i.shown : i.text));
    EXPECT_EQ(m_boxes.messages(), i.shown ? QStringList{QStringLiteral("请输入一个整数。")} : QStringList{});
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= shown + (i.ms == 0 ? 2 : 1); }));
    ASSERT_TRUE(kiv::test::click(page, 1585));
    EXPECT_FALSE(page->ReaderRunning());
  }
}

// A failed block read and a failed line-voltage read are each a row (once for a run of them);
// the line voltages that failed keep their text.
TEST_F(ClassicMeters, ShortBlockPageLogsItsFailedReads) {
  auto* page = static_cast<CQMR3828N*>(Page(k3828N, addr::k3828N));
  kiv::setItemText(page, CQMR3828N::kInterval, "0");
  struct Case {
    const char* row;
    std::function<void()> fault, mend;
  };
  const Case cases[] = {
      {"读取数据失败", [&] { SetSilent(addr::k3828N, true); }, [&] { SetSilent(addr::k3828N, false); }},
      {"读取线电压失败", [&] { FailReads(addr::k3828N, qmrenergy::kShortLineVoltageReg, 3); }, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ClearLog();
    c.fault();
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return LogCount(QString::fromUtf8(c.row)) > 0; }));
    ASSERT_TRUE(kiv::test::click(page, 1585));
    c.mend();
    ASSERT_FALSE(LogTexts().isEmpty());
    EXPECT_EQ(LogTexts()[0], QString::fromUtf8(c.row)) << LogTexts().join('|').toStdString();
  }
}

// Ranges and ratios scale only once the module took them; each refused one is reported, the
// QMR-3828N's range command too.
TEST_F(ClassicMeters, RefusedSettingsKeepTheScaling) {
  struct Case {
    uint32_t code;
    int address;
    int failFirst, failCount;
    const char* message;
    bool logged;
  };
  const Case cases[] = {
      {k3828N, addr::k3828N, scalarAddr(qmrmap::sVoltRange), 4, kiv::energy_3::kRangeRefused, false},
      {k3275, addr::k3275, scalarAddr(qmrmap::sVoltRange), 4, kiv::energy_3::kRangeRefused, false},
      {k3808, addr::k3808, scalarAddr(qmrmap::sVoltRange), 4, kiv::energy_3::kRangeRefused, false},
      {k3808D, addr::k3808D, scalarAddr(qmrmap::sVoltRange), 4, kiv::energy_3::kRangeRefused, false},
      {k3808E, addr::k3808E, scalarAddr(qmrmap::sVoltRange), 4, kiv::energy_3::kRangeRefused, true},
      {k3885, addr::k3885, 259, 1, "设置电流变比失败!", false},
      {k3808, addr::k3808A, 259, 1, "设置变比失败!", false},
      {k3222N, addr::k3222N, scalarAddr(qmrmap::sVoltRange), 4, "配置电压电流量程失败，请重试", false},
      {k3222N, addr::k3222N, 259, 1, "配置电流变比失败，请重试", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SCOPED_TRACE(c.code);
    m_boxes.clear();
    ClearLog();
    CEnergyMeterPage* page = Page(c.code, c.address);
    const SEnergyRange before = page->m_Range;
    FailWrites(c.address, c.failFirst, c.failCount);
    kiv::setItemText(page, ids::kVoltageRange, "200");
    kiv::setItemText(page, ids::kCurrentRange, "10");
    if (c.code != k3808D) kiv::setItemText(page, ids::kCtRatio, "20");
    ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
    if (c.failFirst == 259) {
      EXPECT_EQ(page->m_Range.wVoltageRange.Optional(), 200) << "the ranges went on their own";
      EXPECT_EQ(page->m_Range.wCurrentRatio.Optional(), before.wCurrentRatio.Optional());
    } else {
      EXPECT_EQ(page->m_Range.wVoltageRange.Optional(), before.wVoltageRange.Optional());
      EXPECT_EQ(page->m_Range.wCurrentRange.Optional(), before.wCurrentRange.Optional());
      if (c.code != k3808D) {
        EXPECT_EQ(page->m_Range.wCurrentRatio.Optional(), 20) << "the ratio went on its own";
      }
    }
    const QStringList expected{QString::fromUtf8(c.message)};
    if (c.logged) {
      EXPECT_EQ(LogTexts(), expected);
      EXPECT_TRUE(m_boxes.messages().isEmpty());
    } else {
      EXPECT_EQ(m_boxes.messages(), expected);
      EXPECT_EQ(LogTexts().size(), expected.size()) << "every box is a row too";
    }
    ClosePage(page);
  }
}

// The range and ratio writes of a silent meter wait out their time-outs while the window goes on
// being served (timers fire under the press), and the refusal is told as before.
// A meter silent while its page starts leaves the ranges unread: their edits stay empty and the
// quantities they scale show nothing, without a unit, once the module answers; the frequency and
// the energies the module counts in kWh need no range and show.
// Ranges not read show empty and scale nothing; Start asks for them again, and once the module
// gives them they scale the readings.
TEST_F(ClassicMeters, UnreadRangesShowEmptyAndScaleNothingUntilStartReadsThem) {
  const std::pair<uint32_t, int> meters[] = {{k3275, addr::k3275},   {k3885, addr::k3885},   {k3808, addr::k3808},
                                             {k3808D, addr::k3808D}, {k3808E, addr::k3808E}, {k3828N, addr::k3828N},
                                             {k3222N, addr::k3222N}};
  for (const auto& [code, address] : meters) {
    SCOPED_TRACE(address);
    SetRanges(address, 400, 5);
    SetCode(address, q::kCurrent, 0, kFull);
    SetCode(address, q::kActivePower, 0, kFull);
    SetCode(address, q::kForwardActiveEnergy, 0, 1000);
    SetCode(address, q::kFrequency, 0, kFull);
    SetSilent(address, true);
    CEnergyMeterPage* page = Page(code, address);
    SetSilent(address, false);
    EXPECT_EQ(Text(page, ids::kVoltageRange), "");
    EXPECT_EQ(Text(page, ids::kCurrentRange), "");
    FailReads(address, scalarAddr(qmrmap::sVoltRange), 4);  // asked again, refused again
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(Text(page, 1401), "") << "current";
    EXPECT_EQ(Text(page, 1451), "") << "active power";
    if (code == k3828N || code == k3222N) {  // energies over the full-scale power; the others are kWh floats
      EXPECT_EQ(Text(page, 1219), "") << "energy, no unit either";
    }
    if (code != k3808E) {
      EXPECT_FALSE(Text(page, 1233).isEmpty()) << "frequency";
    }
    FailReads(address, 0, 0);
    Stop(page);
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(Text(page, ids::kCurrentRange), "5");
    EXPECT_EQ(Text(page, 1401), "5.00 A") << "scaled once read";
    ClosePage(page);
  }
}

TEST_F(ClassicMeters, ASilentMetersSettingsLeaveTheWindowServed) {
  CEnergyMeterPage* page = Page(k3275, addr::k3275);
  const SEnergyRange before = page->m_Range;
  SetSilent(addr::k3275, true);
  int ticks = 0;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
  beat.start(5);
  kiv::setItemText(page, ids::kVoltageRange, "200");
  kiv::setItemText(page, ids::kCurrentRange, "10");
  kiv::setItemText(page, ids::kCtRatio, "20");
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  const int ticksDuringPress = ticks;
  beat.stop();
  EXPECT_GT(ticksDuringPress, 0) << "the window was served while the writes waited";
  EXPECT_EQ(page->m_Range.wVoltageRange.Optional(), before.wVoltageRange.Optional());
  EXPECT_EQ(page->m_Range.wCurrentRatio.Optional(), before.wCurrentRatio.Optional());
  EXPECT_TRUE(m_boxes.messages().contains(QString::fromUtf8(kiv::energy_3::kRangeRefused)));
  SetSilent(addr::k3275, false);
}

TEST_F(ClassicMeters, TypedValuesOutsideTheirRangesWriteNothing) {
  const int pt = kiv::energy_3::kModel3885.ptEdit;  // 2113 on template 214
  struct Bad {
    int edit;
    const char* text;
    const char* box;
  };
  const Bad bad[] = {
      {ids::kCtRatio, "0", "请输入1~65535范围内的整数"},    {ids::kCtRatio, "65536", "请输入1~65535范围内的整数"},
      {ids::kCtRatio, "x", "请输入1~65535范围内的整数"},    {pt, "-3", "请输入1~65535范围内的整数"},
      {ids::kVoltageRange, "", "请输入0~65535范围内的整数"}, {ids::kCurrentRange, "70000", "请输入0~65535范围内的整数"},
  };
  CEnergyMeterPage* page = Page(k3885, addr::k3885);  // firmware 0x604: the PT ratio is written too
  ASSERT_TRUE(kiv::item(page, pt)->isVisibleTo(page));
  kiv::setItemText(page, pt, "2");
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_EQ(Holding(addr::k3885, 260), 2);
  EXPECT_EQ(page->m_Range.wVoltageRatio.Optional(), 2);
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    m_boxes.clear();
    const QString kept = Text(page, b.edit);
    kiv::setItemText(page, b.edit, b.text);
    Requests();
    ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
    EXPECT_EQ(m_boxes.messages(), QStringList{b.box});
    EXPECT_TRUE(Requests().empty()) << "nothing written";
    kiv::setItemText(page, b.edit, kept);
  }
  // Other firmware: the PT ratio is shown but never written.
  CEnergyMeterPage* floats = Page(k3885, addr::k3885T);
  kiv::setItemText(floats, pt, "7");
  ASSERT_TRUE(kiv::test::click(floats, ids::kSetRange));
  EXPECT_EQ(Holding(addr::k3885T, 260), 1);
}

TEST_F(ClassicMeters, ClearButtonsEmptyTheirPhasesEnergies) {
  CEnergyMeterPage* page = Page(k3275, addr::k3275);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  ASSERT_TRUE(kiv::test::click(page, ids::kClearPhase[1]));
  for (int id : ids::kPhaseEnergies[1]) EXPECT_TRUE(Text(page, id).isEmpty()) << id;
  EXPECT_FALSE(Text(page, 1219).isEmpty());
  ASSERT_TRUE(kiv::test::click(page, ids::kClearAll));
  for (const auto& phase : ids::kPhaseEnergies)
    for (int id : phase) EXPECT_TRUE(Text(page, id).isEmpty()) << id;
  EXPECT_FALSE(Text(page, 1243).isEmpty()) << "totals keep their text until the next reading";

  CEnergyMeterPage* single = Page(k3808E, addr::k3808E);
  EXPECT_EQ(kiv::item(single, ids::kClearPhase[1]), nullptr);
  StartManual(single);
  ASSERT_TRUE(Tick(single));
  ASSERT_TRUE(kiv::test::click(single, ids::kClearPhase[0]));
  for (int id : ids::kPhaseEnergies[0]) EXPECT_TRUE(Text(single, id).isEmpty()) << id;
}

// A module that went silent: the tick only hands the reading over, its readings are not read
// (not their last values), nothing is recorded, and the run of failed readings is one row when it
// starts and one with its length when it ends.
TEST_F(ClassicMeters, SilentModuleNeverBlocksTheWindowAndWritesNoRow) {
  kiv::test::TempDir dir;
  CEnergyMeterPage* page = Page(k3808, addr::k3808);
  Record(page, dir.file("3808.csv"));
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  const QString shown = Text(page, 1400);
  SetSilent(addr::k3808, true);
  for (int i = 0; i < 3; ++i) {
    const int before = page->ReadingsDone();
    page->OnTimer(kReadTimer);
    EXPECT_TRUE(page->ReadingPending());
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsDone() > before; }));
  }
  EXPECT_EQ(Text(page, 1400), "") << "not " << shown.toStdString();
  EXPECT_EQ(Lines(dir.file("3808.csv")).size(), 2) << "the header and the one good reading";
  EXPECT_EQ(LogTexts(), QStringList{"读取数据失败"});
  EXPECT_TRUE(m_boxes.messages().isEmpty());
  ClosePage(page);
  EXPECT_EQ(LogTexts(), (QStringList{"读取数据失败", "读取数据失败（连续3次）"}));
}

// A ratio the module lacks (its read gets an exception reply) scales by 1, its edit hidden, and is
// not asked again; a ratio whose read failed otherwise (no reply) scales nothing, and Start asks
// for it again. On the QMR-3828N's kilo powers a current not read is no "nan KW" either, on screen
// or in the file.
TEST_F(ClassicMeters, ARatioTheModuleLacksScalesByOneAndOneNotReadScalesNothing) {
  struct Case {
    uint32_t code;
    int address;
    int reg;
    bool lacks;  // exception reply; else no reply
  };
  const Case cases[] = {
      {k3222N, addr::k3222N, 260, true},  {k3222N, addr::k3222N, 260, false}, {k3885, addr::k3885, 260, true},
      {k3885, addr::k3885, 260, false},   {k3828N, addr::k3828N, 260, true},  {k3828N, addr::k3828N, 260, false},
      {k3828N, addr::k3828N, 259, true},  {k3828N, addr::k3828N, 259, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.reg == 259 ? " CT" : " PT") + (c.lacks ? " lacking" : " not answered"));
    kiv::test::TempDir dir;
    ClearLog();
    SetRanges(c.address, 400, 50);
    WithModule(c.address, [&](sim::SimModule& m, sim::CallModule&) {
      m.holding[259] = m.holding[260] = 1;
      m.holding[size_t(c.reg)] = 10;
      // the opening's read, and where it failed the one Start asks again
      if (c.lacks) m.attach(std::make_unique<kiv::test::FailReadsAt>(c.reg, 1, 1));
      else m.attach(std::make_unique<kiv::test::DropReadsAt>(c.reg, 1, 2));
      return 0;
    });
    SetCode(c.address, q::kPhaseVoltage, 0, kFull);
    SetCode(c.address, q::kCurrent, 0, kFull);
    SetCode(c.address, q::kActivePower, 0, kFull);
    auto* page = static_cast<CClassicMeterPage*>(Page(c.code, c.address));
    const QString failed = QString::fromUtf8(c.reg == 259 ? "获取电流变比失败" : "获取电压变比失败");
    EXPECT_EQ(LogCount(failed), 1) << LogTexts().join('|').toStdString();
    const int edit = c.reg == 259 ? ids::kCtRatio : page->Model().ptEdit;
    EXPECT_FALSE(kiv::item(page, edit)->isVisibleTo(page)) << "the module never gave it";
    Record(page, dir.file("meter.csv"));
    if (c.code == k3828N) {
      ASSERT_TRUE(kiv::test::click(page, ids::kStart));
      ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() > 0; }));
      ASSERT_TRUE(kiv::test::click(page, page->Model().stopId));
    } else {
      StartManual(page);
      ASSERT_TRUE(Tick(page));
      Stop(page);
    }
    const int voltage = FindPhaseRow(page->Model().rows, q::kPhaseVoltage)->ids[0];
    const int current = FindPhaseRow(page->Model().rows, q::kCurrent)->ids[0];
    const QString one = c.reg == 259 ? Text(page, current) : Text(page, voltage);
    EXPECT_EQ(one, c.lacks ? (c.reg == 259 ? "50.00 A" : "400.00 V") : "") << "scaled by 1 or not at all";
    EXPECT_EQ(Text(page, c.reg == 259 ? voltage : current), c.reg == 259 ? "400.00 V" : "50.00 A") << "the other ratio was read";
    EXPECT_EQ(Text(page, 1451).isEmpty(), !c.lacks) << "power: " << Text(page, 1451).toStdString();
    EXPECT_EQ(LogCount(failed), c.lacks ? 1 : 2) << "a register the module lacks is not asked again";
    const QStringList lines = Lines(dir.file("meter.csv"));
    ASSERT_GE(lines.size(), 2);
    for (const QString& line : lines) EXPECT_FALSE(kiv::NonNumberText(line)) << line.toStdString();
    ClosePage(page);
  }
}

}  // namespace
}  // namespace classictest

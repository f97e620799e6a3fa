// The later three-phase meter pages against the simulator: the kilo rule, what the firmware and
// the variant decide, the line-block meter, rows against their headers, settings that scale only
// once the module took them, and the meter read back to back by a reader.
#include "Energy2Fixture.h"

#include "pages/base/ReadingState.h"
#include "pages/energy_2/CLaterMeterPage.h"
#include "pages/energy_2/CQMR3210N.h"
#include "tests/support/FailWritesAt.h"

#include <QWidget>

namespace energy2test {
namespace {

using namespace kiv::energy;
using qmrmap::scalarAddr;

constexpr uint32_t kFull = 65535;
constexpr int kTotal = 3;  // the three-phase total's "phase"

const kiv::energy_2::SMeterModel& ModelOf(CEnergyMeterPage* page) { return static_cast<CLaterMeterPage*>(page)->Model(); }
bool Shown(QWidget* page, int id) {
  const QWidget* w = kiv::item(page, id);
  return w && !w->isHidden();
}

// A raw code of a quantity's phase (kTotal: the three-phase total) and the text of its edit.
struct Code {
  int quantity, phase;
  uint32_t raw;
  int edit;
  const char* text;
};

class LaterMeters : public Energy2Pages {
 protected:
  // The page of a module once its start pass has been shown.
  CEnergyMeterPage* Open(uint32_t code, int address) {
    CEnergyMeterPage* page = Page(code, address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
    }
    return page;
  }
  static bool Paced(CEnergyMeterPage* page) { return dynamic_cast<CQMR3210N*>(page) != nullptr; }
  // Starts acquisition; the timer pages then read on Next() only.
  void Start(CEnergyMeterPage* page) {
    if (Paced(page))
      ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    else
      StartManual(page);
  }
  // A reading that began after this call, shown.
  bool Next(CEnergyMeterPage* page) {
    if (!Paced(page)) return Tick(page) && page->ReadingsShown() > 0;
    const int before = page->ReadingsShown();
    return kiv::test::waitUntil([&] { return page->ReadingsShown() > before + 1; });
  }
  void Stop(CEnergyMeterPage* page) { ASSERT_TRUE(kiv::test::click(page, ModelOf(page).stopId)); }
  static int StopButtonOf(CEnergyMeterPage* page) {
    auto* later = dynamic_cast<CLaterMeterPage*>(page);
    return later ? later->Model().stopId : ids::kStop;
  }
};

TEST_F(LaterMeters, PowersFollowEachPagesKiloRule) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    uint32_t volts, amps;
    uint16_t ct;
    uint32_t raw;
    const char* text;
  };
  const Case cases[] = {
      {"3210 at 400 V 50 A", k3210, addr::k3210, 400, 50, 1, kFull, "20.00 KW"},
      {"3210A at 400 V 50 A", k3210A, addr::k3210A, 400, 50, 1, kFull, "20.00 KW"},
      {"3210CT at 400 V 50 A", k3210CT, addr::k3210CT, 400, 50, 1, kFull, "20.00 KW"},
      {"3210 with CT 100: kilo twice", k3210, addr::k3210Fw643, 400, 50, 100, kFull, "2.00 KKW"},
      {"3210 at 220 V 5 A: the second step", k3210, addr::k3210, 220, 5, 1, kFull, "1.10 KW"},
      {"3210 at 220 V 5 A, code 0: a negative takes no K", k3210, addr::k3210, 220, 5, 1, 0, "-1100.00 W"},
      {"3210 at 400 V 50 A, code 0", k3210, addr::k3210, 400, 50, 1, 0, "-20.00 KW"},
      {"3210A at 220 V 5 A: one step only", k3210A, addr::k3210A, 220, 5, 1, kFull, "1100.00 W"},
      {"3210A, code 32768: just above zero", k3210A, addr::k3210A, 220, 5, 1, 32768, "0.02 W"},
      {"3210TS: no kilo rule", k3210TS, addr::k3210TS, 400, 50, 1, kFull, "20000.00 W"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRanges(c.address, c.volts, c.amps);
    SetHolding(c.address, qmrenergy::kCtRatioReg, c.ct);
    SetCode(c.address, q::kActivePower, 0, c.raw);
    CEnergyMeterPage* page = Open(c.code, c.address);
    Start(page);
    ASSERT_TRUE(Next(page));
    EXPECT_EQ(Text(page, 1451), c.text);
    ClosePage(page);
  }
}

// Firmware 0x643 (3210) and 0x603 (3210A) read the ratios and show full-scale energies in kWh;
// other firmware counts energies over the precision and keeps those ratios at 1, hidden. The CT
// ratio of 2 doubles a full-scale energy where it was read.
TEST_F(LaterMeters, FirmwareAndVariantDecideRatiosAndEnergies) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    bool ct, pt;  // the ratio was read: its edit shown
    const char* energy;
  };
  const Case cases[] = {
      {"3210 on 0x643", k3210, addr::k3210Fw643, true, true, "40.00Kwh"},
      {"3210 on other firmware", k3210, addr::k3210, false, false, "36.00"},
      {"3210A on 0x603", k3210A, addr::k3210AFw603, true, true, "40.00Kwh"},
      {"3210A on other firmware", k3210A, addr::k3210A, true, false, "36.00"},
      {"3210CT", k3210CT, addr::k3210CT, true, true, "40.00Kwh"},
      {"3210CT with another suffix", k3210CT, addr::k3210CTWrong, false, false, "20.00Kwh"},
      {"3210TS", k3210TS, addr::k3210TS, true, true, "40.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRanges(c.address, 400, 50);
    SetHolding(c.address, qmrenergy::kCtRatioReg, 2);
    SetCode(c.address, q::kForwardActiveEnergy, 0, 0x80000000u + 3600);  // precision 2: 100 counts a kWh
    m_boxes.clear();
    CEnergyMeterPage* page = Open(c.code, c.address);
    const auto& m = ModelOf(page);
    EXPECT_EQ(Shown(page, m.ct.edit), c.ct);
    EXPECT_EQ(Shown(page, m.ct.label), c.ct);
    EXPECT_EQ(Shown(page, m.pt.edit), c.pt);
    EXPECT_EQ(page->m_Range.wCurrentRatio.Optional(), c.ct ? 2 : 1) << "a ratio not read stays 1";
    EXPECT_EQ(m_boxes.messages(), c.address == addr::k3210CTWrong ? QStringList{"设备型号不匹配"} : QStringList());
    Start(page);
    ASSERT_TRUE(Next(page));
    EXPECT_EQ(Text(page, 1219), c.energy);
    ClosePage(page);
  }
}

// The line block: 26 registers from 61, codes over 10000, signed powers and power factors, the
// current range in tenths of the reported one, products that pass 32 bits.
TEST_F(LaterMeters, LineBlockMeterDecodesItsOwnBlock) {
  SetRanges(addr::k3210LC, 400, 55);
  const Code codes[] = {
      {q::kCurrent, 0, 10000, 1401, "5.00 A"},
      {q::kPhaseVoltage, 1, 5000, 1402, "200.00 V"},
      {q::kLineVoltage, 0, 10000, 1406, "400.00 V"},
      {q::kFrequency, 0, 800, 2184, "50.00"},
      {q::kPowerFactor, 0, 0xFFFF, 1453, "-0.000"},
      {q::kPowerFactor, kTotal, 0xD8F0, 1242, "-1.000"},
      {q::kActivePower, 1, 0xFFFF, 1222, "-0.20 W"},
      {q::kReactivePower, 2, 0x8000, 1227, "-6553.60 VAR"},
      {q::kApparentPower, 2, 10000, 1229, "2000.00 VA"},
      {q::kActivePower, kTotal, 10000, 1240, "6000.00 W"},
  };
  for (const Code& c : codes) SetCode(addr::k3210LC, c.quantity, c.phase, c.raw);
  CEnergyMeterPage* page = Open(k3210LC, addr::k3210LC);
  EXPECT_EQ(Text(page, ids::kCurrentRange), "5");
  EXPECT_EQ(page->m_Range.wCurrentRange.Optional(), 5);
  for (int id : {ids::kVoltageRange, ids::kCurrentRange, ids::kPrecision}) EXPECT_FALSE(kiv::item(page, id)->isEnabled()) << id;
  EXPECT_EQ(page->m_pRecorder, nullptr);
  for (int id : {ids::kClearPhase[0], ids::kRecorderFrame, 1219}) EXPECT_EQ(kiv::item(page, id), nullptr) << id;
  Requests();
  Start(page);
  ASSERT_TRUE(Next(page));
  EXPECT_EQ(InputReads(), (std::vector<std::pair<int, int>>{{61, 26}}));
  for (const Code& c : codes) EXPECT_EQ(Text(page, c.edit), c.text) << c.edit;
  Stop(page);
  EXPECT_TRUE(kiv::item(page, ids::kPrecision)->isEnabled()) << "the first stop enables the precision";
  page->resize(1006, 760);
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("later_QMR-3210LC.png"))));
  ClosePage(page);

  // CT 1000 and PT 1000 at 400 V and 5 A: 2e13 before the division, past 32 bits.
  SetHolding(addr::k3210LC, qmrenergy::kCtRatioReg, 1000);
  SetHolding(addr::k3210LC, qmrenergy::kPtRatioReg, 1000);
  SetCode(addr::k3210LC, q::kActivePower, 0, 10000);
  page = Open(k3210LC, addr::k3210LC);
  EXPECT_TRUE(Shown(page, 2182)) << "the PT ratio was read";
  Start(page);
  ASSERT_TRUE(Next(page));
  EXPECT_EQ(Text(page, 1451), "2000000000.00 W");
}

// Every row has its header's fields: the environment follows each phase (or phase A's totals on
// the long block) whenever the page reads it, and a failed environment call keeps its field.
TEST_F(LaterMeters, EachVariantReadsItsBlockAndRecordsRowsOfItsHeader) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    int fail;  // a read that fails: 0 none, 1 the identity, 2 the humidity
    const char* model;
    const char* caption;
    int registers;  // of the first input read (0: library calls)
    int fields;
  };
  const Case cases[] = {
      {"3210", k3210, addr::k3210, 0, "QMR-3210", "QMR-3210(电量模块)", 0, 31},
      {"3210T", k3210, addr::k3210T, 0, "QMR-3210T", "QMR-3210T (电量模块)", 0, 37},
      {"3210T, humidity failing", k3210, addr::k3210T, 2, "QMR-3210T", "QMR-3210T (电量模块)", 0, 37},
      {"3210A", k3210A, addr::k3210A, 0, "QMR-3210A", "QMR-3210A (电量模块)", 39, 31},
      {"3210AT", k3210A, addr::k3210AT, 0, "QMR-3210AT", "QMR-3210AT (电量模块)", 41, 37},
      {"3210A, identity failing", k3210A, addr::k3210A, 1, "QMR-3210AT", "QMR-3210AT (电量模块)", 41, 37},
      {"3210CT", k3210CT, addr::k3210CT, 0, "QMR-3210CT", "QMR-3210CT (电量模块)", 41, 37},
      {"3210TS", k3210TS, addr::k3210TS, 0, "QMR-3210TS", "QMR-3210TS (电量模块)", 52, 41},
      {"3210N", k3210N, addr::k3210N, 0, "QMR-3210N", "QMR-3210N (电量模块)", 52, 41},
      {"3210NT", k3210N, addr::k3210NT, 0, "QMR-3210NT", "QMR-3210NT (电量模块)", 54, 43},
      {"3210N, another suffix", k3210N, addr::k3210NOther, 0, "QMR-3210N", "QMR-3210NT(电量模块)", 54, 43},
  };
  kiv::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fail == 1) FailReads(c.address, 9000, 20);
    if (c.fail == 2) FailReads(c.address, scalarAddr(qmrmap::sEvrmHum), 1);
    m_boxes.clear();
    CEnergyMeterPage* page = Open(c.code, c.address);
    EXPECT_EQ(page->m_strModel, c.model);
    EXPECT_EQ(Text(page, ids::kTitle), c.caption);
    EXPECT_EQ(m_boxes.messages(), c.fail == 1 ? QStringList{"获取设备信息失败，可能会导致部分功能异常。请注意！"} : QStringList());
    const QString path = dir.file(QString::fromUtf8(c.what) + ".csv");
    Record(page, path);
    Requests();
    Start(page);
    ASSERT_TRUE(Next(page));
    Stop(page);
    const auto reads = InputReads();
    if (c.registers == 0)
      EXPECT_TRUE(reads.empty());
    else
      ASSERT_FALSE(reads.empty()) << "no block read";
    if (!reads.empty()) {
      EXPECT_EQ(reads.front(), (std::pair<int, int>{0, c.registers}));
    }
    const QStringList lines = Lines(path);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(Fields(lines[0]).size(), c.fields);
    for (qsizetype i = 1; i < lines.size(); ++i) EXPECT_EQ(Fields(lines[i]).size(), c.fields) << "row " << i;
    if (c.fields == 37) {
      EXPECT_EQ(Fields(lines[0]).mid(11, 2), (QStringList{"环境温度", "环境湿度"}));
    }
    if (c.fields == 43) {
      EXPECT_EQ(Fields(lines[0]).mid(19, 2), (QStringList{"环境温度", "环境湿度"}));
    }
    if (c.code != k3210N) {
      page->resize(1006, 760);
      EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("later_%1.png").arg(c.what))));
    }
    ClosePage(page);
  }
}

// A refused identity is one log row, with or without the page's box.
TEST_F(LaterMeters, ARefusedIdentityIsOneLogRow) {
  const std::pair<uint32_t, int> pages[] = {{k3210N, addr::k3210N}, {k3210A, addr::k3210A}};
  for (const auto& [code, address] : pages) {
    SCOPED_TRACE(address);
    FailReads(address, 9000, 1);
    ClearLog();
    CEnergyMeterPage* page = Open(code, address);
    EXPECT_EQ(LogCount(QStringLiteral("获取设备信息失败")), 1) << LogTexts().join('|').toStdString();
    ClosePage(page);
  }
}

// A refused range or ratio keeps the scaling the module holds, with the page's box (the QMR-3210CT
// tells no refused ratio).
TEST_F(LaterMeters, RefusedRangesAndRatiosKeepTheScalingTheModuleHolds) {
  const int ranges = scalarAddr(qmrmap::sVoltRange);
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    int refused;  // the register whose write fails
    const char* box;    // null: none
    const char* shown;  // active power A, before and after
  };
  const Case cases[] = {
      {"3210 ranges", k3210, addr::k3210, ranges, "设置电流电压量程失败，请重试", "20.00 KW"},
      {"3210A ranges", k3210A, addr::k3210A, ranges, "设置电压电流量程失败，请重试", "20.00 KW"},
      {"3210CT ranges", k3210CT, addr::k3210CT, ranges, "设置量程失败，请重试", "20.00 KW"},
      {"3210TS ranges", k3210TS, addr::k3210TS, ranges, "设置量程失败，请重试", "20000.00 W"},
      {"3210N ranges", k3210N, addr::k3210N, ranges, "设置量程失败!", "20000.00 W"},
      {"3210A CT ratio", k3210A, addr::k3210AT, qmrenergy::kCtRatioReg, "设置电流变比失败", "20.00 KW"},
      {"3210CT PT ratio", k3210CT, addr::k3210CT, qmrenergy::kPtRatioReg, nullptr, "20.00 KW"},
      {"3210TS PT ratio", k3210TS, addr::k3210TS, qmrenergy::kPtRatioReg, "设置变比失败!", "20000.00 W"},
      {"3210LC CT ratio", k3210LC, addr::k3210LC, qmrenergy::kCtRatioReg, "设置变比失败!", "2000.00 W"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t raw = c.code == k3210LC ? 10000 : kFull;
    SetRanges(c.address, 400, 50);
    SetCode(c.address, q::kActivePower, 0, raw);
    CEnergyMeterPage* page = Open(c.code, c.address);
    const auto& m = ModelOf(page);
    Start(page);
    ASSERT_TRUE(Next(page));
    ASSERT_EQ(Text(page, 1451), c.shown);
    FailWrites(c.address, c.refused, 1);
    if (c.refused == ranges) {
      ASSERT_TRUE(kiv::test::type(page, ids::kVoltageRange, "220"));
      ASSERT_TRUE(kiv::test::type(page, ids::kCurrentRange, "5"));
    } else {
      ASSERT_TRUE(kiv::test::type(page, c.refused == qmrenergy::kCtRatioReg ? m.ct.edit : m.pt.edit, "10"));
    }
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{c.box} : QStringList());
    SetCode(c.address, q::kActivePower, 0, raw);  // the module recomputes its codes when it takes ranges
    ASSERT_TRUE(Next(page));
    EXPECT_EQ(Text(page, 1451), c.shown);
    Stop(page);
    ClosePage(page);
  }
}

// A typed value past one register is refused before anything is sent; accepted values scale the
// next reading (the kilo rule still looks at the ranges alone).
TEST_F(LaterMeters, TypedSettingsAreCheckedAndTakeEffectOnceAccepted) {
  SetRanges(addr::k3210AT, 400, 50);
  SetCode(addr::k3210AT, q::kActivePower, 0, kFull);
  CEnergyMeterPage* page = Open(k3210A, addr::k3210AT);
  StartManual(page);
  ASSERT_TRUE(kiv::test::type(page, 1352, "70000"));
  Requests();
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_EQ(m_boxes.messages(), QStringList{"请输入0~65535范围内的整数"});
  EXPECT_FALSE(Writes(Requests())) << "nothing written";
  ASSERT_TRUE(kiv::test::type(page, ids::kVoltageRange, "220"));
  ASSERT_TRUE(kiv::test::type(page, ids::kCurrentRange, "5"));
  ASSERT_TRUE(kiv::test::type(page, 1352, "10"));
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_EQ(Scalar(addr::k3210AT, qmrmap::sVoltRange), 220u);
  EXPECT_EQ(Holding(addr::k3210AT, qmrenergy::kCtRatioReg), 10);
  SetCode(addr::k3210AT, q::kActivePower, 0, kFull);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1451), "11000.00 W");
}

// A failed range read at start shows no range, and nothing that the ranges scale has a value.
TEST_F(LaterMeters, UnreadRangesScaleNothing) {
  SetRanges(addr::k3210TS, 220, 5);
  SetCode(addr::k3210TS, q::kActivePower, 0, kFull);
  FailReads(addr::k3210TS, scalarAddr(qmrmap::sVoltRange), 2);
  CEnergyMeterPage* page = Open(k3210TS, addr::k3210TS);
  EXPECT_EQ(Text(page, ids::kVoltageRange), "");
  EXPECT_EQ(Text(page, ids::kCurrentRange), "");
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1451), "");
}

// The line-block meter likewise: with its ranges unread its currents, voltages and powers show
// nothing; the frequency needs no range.
TEST_F(LaterMeters, LineBlockMeterScalesNothingByUnreadRanges) {
  SetRanges(addr::k3210LC, 400, 55);
  SetCode(addr::k3210LC, q::kCurrent, 0, 10000);
  SetCode(addr::k3210LC, q::kActivePower, 0, 10000);
  SetCode(addr::k3210LC, q::kActivePower, kTotal, 10000);
  SetCode(addr::k3210LC, q::kFrequency, 0, 800);
  FailReads(addr::k3210LC, scalarAddr(qmrmap::sVoltRange), 2);
  CEnergyMeterPage* page = Open(k3210LC, addr::k3210LC);
  EXPECT_EQ(Text(page, ids::kCurrentRange), "");
  Start(page);
  ASSERT_TRUE(Next(page));
  for (int id : {1401, 1402, 1406, 1451, 1240}) EXPECT_EQ(Text(page, id), "") << id;
  EXPECT_EQ(Text(page, 2184), "50.00");
  Stop(page);
}

// The reader's block decoded on the window: 400 V, 50 A, ratios 1 (power full scale 20000).
TEST_F(LaterMeters, ReaderBlockIsDecodedOnTheWindow) {
  SetRanges(addr::k3210N, 400, 50);
  const Code codes[] = {
      {q::kActivePower, 0, kFull, 1451, "20000.00 W"},
      {q::kReactivePower, 0, 32768, 1450, "0.31 VAR"},
      {q::kApparentPower, 1, 0, 1223, "-20000.00 VI"},
      {q::kActivePower, kTotal, kFull, 1240, "60000.00 W"},
      {q::kPhaseVoltage, 0, kFull, 1400, "400.00 V"},
      {q::kLineVoltage, 0, kFull, 1406, "800.00 V"},
      {q::kForwardActiveEnergy, 0, 0x80000000u - 3600, 1219, "-20.00"},
      {q::kForwardActiveEnergy, 1, 0x80000000u + 3600, 1225, "20.00"},
      {q::kForwardActiveEnergy, 2, 0x80000000u, 1231, "0.00"},
  };
  for (const Code& c : codes) SetCode(addr::k3210N, c.quantity, c.phase, c.raw);
  CEnergyMeterPage* page = Open(k3210N, addr::k3210N);
  EXPECT_FALSE(kiv::item(page, ids::kTemperature)->isVisibleTo(page)) << "the N variant has no environment";
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() > 0; }));
  EXPECT_FALSE(kiv::item(page, ids::kPrecision)->isEnabled()) << "never set on this page";
  Stop(page);
  for (const Code& c : codes) EXPECT_EQ(Text(page, c.edit), c.text) << c.edit;
  EXPECT_FALSE(kiv::item(page, ids::kPrecision)->isEnabled());
}

// Stop returns while the reader runs back to back; afterwards nothing more is shown.
TEST_F(LaterMeters, StopEndsTheReaderBetweenReads) {
  auto* page = static_cast<CQMR3210N*>(Open(k3210N, addr::k3210NT));
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() > 3; }));
  Stop(page);
  EXPECT_FALSE(page->ReaderRunning());
  const int shown = page->ReadingsShown();
  kiv::test::processEvents();
  EXPECT_EQ(page->ReadingsShown(), shown);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// Replies that come seconds late on a line that waits for them.
class LaterMetersSlowLine : public LaterMeters {
 protected:
  void SetUp() override {
    m_timeoutMs = 5000;
    LaterMeters::SetUp();
  }
};

// A row's time stamp is the time its read began, not the time the reading came back.
TEST_F(LaterMetersSlowLine, ARowIsStampedWhenItsReadBegins) {
  kiv::test::TempDir dir;
  CEnergyMeterPage* page = Open(k3210TS, addr::k3210TS);
  ASSERT_NE(page, nullptr);
  const QString path = dir.file("late.csv");
  Record(page, path);
  StartManual(page);
  WithModule(addr::k3210TS, [](sim::SimModule& m, sim::CallModule&) { return m.faults.slowMs = 2100; });
  ASSERT_TRUE(Tick(page));
  const QDateTime arrived = QDateTime::currentDateTime();
  Stop(page);
  const QStringList lines = Lines(path);
  ASSERT_EQ(lines.size(), 2);
  const QDateTime stamp = QDateTime::fromString(Fields(lines[1]).value(0), QStringLiteral("yyyy-MM-dd:HH-mm-ss"));
  ASSERT_TRUE(stamp.isValid()) << lines[1].toStdString();
  // The read began at least 2.1 s before the reading came back; the stamp has whole seconds.
  EXPECT_GE(stamp.secsTo(arrived), 2) << Fields(lines[1]).value(0).toStdString() << " arrived "
                                      << arrived.toString(Qt::ISODateWithMs).toStdString();
}

// Opened while its module is silent, a page is not left without its settings: each refused read is
// a row, and once the module answers the next Start (or set) asks again for what the first pass
// could not read, so the ratios show and scale the readings.
TEST_F(LaterMeters, AFailedStartIsAskedAgainByTheNextStart) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
  };
  const Case cases[] = {{"3210AT", k3210A, addr::k3210AT}, {"3210CT", k3210CT, addr::k3210CT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetHolding(c.address, q::kCtRatioReg, 5);
    SetRanges(c.address, 400, 10);
    SetCode(c.address, q::kCurrent, 0, kFull);
    ClearLog();
    SetSilent(c.address, true);
    CEnergyMeterPage* page = Open(c.code, c.address);
    const int ct = ModelOf(page).ct.edit;
    EXPECT_FALSE(Shown(page, ct));
    EXPECT_EQ(LogCount(QStringLiteral("获取量程失败")), 1) << LogTexts().join('|').toStdString();
    EXPECT_EQ(LogCount(QStringLiteral("获取电度精度单位失败")), 1);
    SetSilent(c.address, false);
    Start(page);
    ASSERT_TRUE(Next(page));
    EXPECT_TRUE(Shown(page, ct));
    EXPECT_EQ(Text(page, ct), "5");
    EXPECT_EQ(Text(page, ids::kCurrentRange), "10");
    EXPECT_EQ(Text(page, 1401), "50.00 A") << "10 A x CT 5";
    Stop(page);
    ClosePage(page);
  }
}

// Opened and started on a silent module that then answers, a page stopped and started again shows
// what a page opened on an answering module shows: a ratio the first pass could not tell apart
// (its identity unread) and that the module's firmware does not have scales by 1 again, and a pass
// asked again that reads some of what was missing (the ranges read refused once) asks at once
// for the rest before the Start goes on.
TEST_F(LaterMeters, AStartOnASilentModuleIsAskedAgainOnceItAnswers) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
  };
  const Case cases[] = {{"3210", k3210, addr::k3210}, {"3828", k3828, addr::k3828}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRanges(c.address, 400, 10);
    SetCode(c.address, q::kCurrent, 0, kFull);
    SetSilent(c.address, true);
    CEnergyMeterPage* page = Open(c.code, c.address);
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->IsAcquiring(); }));
    SetSilent(c.address, false);
    ASSERT_TRUE(kiv::test::click(page, StopButtonOf(page)));
    WithModule(c.address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailReadsAt>(scalarAddr(qmrmap::sVoltRange), 1, 1));
      return 0;
    });
    ClearLog();
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !Text(page, 1401).isEmpty(); })) << LogTexts().join('|').toStdString();
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("获取量程失败")});
    EXPECT_EQ(Text(page, ids::kCurrentRange), "10");
    EXPECT_EQ(Text(page, 1401), "10.00 A") << "10 A, no ratio on this firmware";
    ASSERT_TRUE(kiv::test::click(page, StopButtonOf(page)));
    ClosePage(page);
  }
}

// A refused ratio write is a row (with the model's box where it has one) and its edit shows what
// the module holds again, not the refused value.
TEST_F(LaterMeters, ARefusedRatioWriteIsARowAndKeepsTheModulesRatio) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    const char* row;
    bool box;
  };
  const Case cases[] = {{"3210CT: no box of its own", k3210CT, addr::k3210CT, "设置电流变比失败", false},
                        {"3210AT", k3210A, addr::k3210AT, "设置电流变比失败", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetHolding(c.address, q::kCtRatioReg, 5);
    CEnergyMeterPage* page = Open(c.code, c.address);
    const int ct = ModelOf(page).ct.edit;
    ASSERT_EQ(Text(page, ct), "5");
    FailWrites(c.address, q::kCtRatioReg, 1);
    ClearLog();
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(page, ct, "7"));
    ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
    EXPECT_EQ(LogCount(QString::fromUtf8(c.row)), 1) << LogTexts().join('|').toStdString();
    EXPECT_EQ(m_boxes.messages().size(), c.box ? 1 : 0);
    EXPECT_EQ(Text(page, ct), "5") << "what the module holds";
    EXPECT_EQ(Holding(c.address, q::kCtRatioReg), 5);
    FailWrites(c.address, 0, 0);
    ClosePage(page);
  }
}

// A module that falls silent while acquiring: its live values go to not read (not their last
// values, not 0), nothing is recorded, the run is one row when it goes and one when it is back;
// back, its values come at the next reading.
TEST_F(LaterMeters, SilenceWhileAcquiringIsNotReadAndOneRunOfRows) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    int edit;  // a live value of the page
  };
  const Case cases[] = {
      {"timer, library calls", k3210, addr::k3210, 1401},
      {"timer, register block", k3210A, addr::k3210A, 1401},
      {"timer, transformer variant", k3210CT, addr::k3210CT, 1401},
      {"timer, line block", k3210LC, addr::k3210LC, 1401},
      {"reader", k3210N, addr::k3210NT, 1401},
  };
  kiv::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRanges(c.address, 400, 50);
    SetCode(c.address, q::kCurrent, 0, kFull);
    CEnergyMeterPage* page = Open(c.code, c.address);
    const QString path = dir.file(QString::fromUtf8(c.what) + ".csv");
    if (page->m_pRecorder) Record(page, path);
    Start(page);
    ASSERT_TRUE(Next(page));
    const QString shown = Text(page, c.edit);
    ASSERT_FALSE(shown.isEmpty());
    ClearLog();
    SetSilent(c.address, true);
    // The reader's reading under way may still land: rows count from the first failure shown.
    if (!Paced(page)) {
      ASSERT_TRUE(Tick(page));
    }
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, c.edit).isEmpty(); }));
    const qsizetype rows = Lines(path).size();
    const int done = page->ReadingsDone();
    for (int i = 0; !Paced(page) && i < 2; ++i) ASSERT_TRUE(Tick(page));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsDone() >= done + 2; }));
    EXPECT_EQ(Text(page, c.edit), "") << "not " << shown.toStdString() << " as if read";
    EXPECT_EQ(Lines(path).size(), rows) << "nothing recorded while silent";
    EXPECT_EQ(LogTexts(), QStringList{"读取数据失败"});
    SetSilent(c.address, false);
    ASSERT_TRUE(Next(page));
    EXPECT_EQ(Text(page, c.edit), shown);
    ASSERT_EQ(LogTexts().size(), 2) << LogTexts().join('|').toStdString();
    EXPECT_TRUE(LogTexts()[1].startsWith(QStringLiteral("模块恢复正常应答（读取数据失败，连续"))) << LogTexts()[1].toStdString();
    Stop(page);
    ClosePage(page);
  }
}

// A module that does not answer: one log row for the run of failed reads (the reader pauses after
// each), no CSV row, and Stop returns with a read under way.
TEST_F(LaterMeters, SilentModuleFloodsNeitherTheBusNorTheLog) {
  kiv::test::TempDir dir;
  auto* page = static_cast<CQMR3210N*>(Open(k3210N, addr::k3210NT));
  const QString path = dir.file("silent.csv");
  Record(page, path);
  SetSilent(addr::k3210NT, true);
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsDone() >= 2; }));
  EXPECT_EQ(page->ReadingsShown(), 0);
  EXPECT_EQ(LogTexts(), QStringList{"读取数据失败"});
  EXPECT_EQ(LogModel(QStringLiteral("读取数据失败")), "QMR-3210NT");
  Stop(page);
  EXPECT_FALSE(page->ReaderRunning());
  EXPECT_EQ(Lines(path).size(), 1) << "the header only";
}

}  // namespace
}  // namespace energy2test

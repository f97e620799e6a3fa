// The three-phase meter pages polled by a reader against the simulator: the kilo rule and the
// line voltages, energies by firmware (unsigned counts elsewhere), variants with their blocks and
// rows of their headers, a failed library quantity, the demand and unbalance meter with its demand
// period, settings that scale only once the module took them, the read interval and Stop.
#include "Energy2Fixture.h"

#include "pages/energy_2/CQMR3828CX.h"
#include "pages/energy_2/CReaderMeterPage.h"

#include <QTimer>
#include <QWidget>

#include <limits>

namespace energy2test {
namespace {

using namespace kiv::energy;
using qmrmap::blockAddr;
using qmrmap::scalarAddr;
namespace rids = kiv::energy_2::readerids;
namespace dm = kiv::energy_2::demand;

constexpr uint32_t kFull = 65535;
constexpr int kTotal = 3;  // the three-phase total's "phase"

bool Shown(QWidget* page, int id) {
  const QWidget* w = kiv::item(page, id);
  return w && w->isVisibleTo(page);
}

// A raw code of a quantity's phase and the text its edit shows.
struct Code {
  int quantity, phase;
  uint32_t raw;
  int edit;
  const char* text;
};

class ReaderMeters : public Energy2Pages {
 protected:
  CReaderMeterPage* Open(uint32_t code, int address) {
    auto* page = MakePage<CReaderMeterPage>(code, address);  // its start pass shown
    EXPECT_NE(page, nullptr);
    return page;
  }
  // Starts with this interval text and waits for n cycles shown in the new run.
  bool Read(CReaderMeterPage* page, int n = 1, const QString& interval = QStringLiteral("0")) {
    if (!kiv::test::type(page, rids::kInterval, interval)) return false;
    const int before = page->CyclesShown();
    if (!kiv::test::click(page, ids::kStart)) return false;
    return kiv::test::waitUntil([&] { return page->CyclesShown() >= before + n; });
  }
  void Stop(CReaderMeterPage* page) { ASSERT_TRUE(kiv::test::click(page, ids::kStop)); }
  // One run that shows a cycle, then stops.
  bool ReadOnce(CReaderMeterPage* page) {
    const bool ok = Read(page);
    Stop(page);
    return ok;
  }
  void SetCodes(int address, std::span<const Code> codes) {
    for (const Code& c : codes) SetCode(address, c.quantity, c.phase, c.raw);
  }
  static void ExpectTexts(QWidget* page, std::span<const Code> codes) {
    for (const Code& c : codes) EXPECT_EQ(Text(page, c.edit), c.text) << c.edit;
  }
};

// Powers in kilo units from 400 V x 50 A on (ratios not included), no code gives exactly zero; the
// line voltage is twice the phase voltage's full scale.
TEST_F(ReaderMeters, MeasurementsFollowTheKiloRuleAndTheRanges) {
  const Code kilo[] = {
      {q::kActivePower, 0, kFull, 1451, "20.00 KW"},      {q::kActivePower, 1, 32768, 1222, "0.00 KW"},
      {q::kReactivePower, 2, 0, 1227, "-20.00 KVAR"},     {q::kPhaseVoltage, 0, kFull, 1557, "400.00 V"},
      {q::kCurrent, 1, kFull, 1403, "50.00 A"},           {q::kPowerFactor, 2, kFull, 1230, "1.000"},
  };
  const Code plain[] = {
      {q::kActivePower, 0, kFull, 1451, "500.00 W"},      {q::kActivePower, 1, 32768, 1222, "0.01 W"},
      {q::kApparentPower, 2, kFull, 1229, "500.00 VI"},
  };
  const Code line[] = {{q::kLineVoltage, 0, kFull, 1406, "800.00 V"}, {q::kLineVoltage, 2, 0, 1408, "0.00 V"}};
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    uint32_t volts, amps;
    std::span<const Code> codes;
  };
  const Case cases[] = {
      {"3828 at 400 V 50 A", k3828, addr::k3828, 400, 50, kilo},
      {"3828 at 100 V 5 A", k3828, addr::k3828, 100, 5, plain},
      {"3828 line voltages", k3828, addr::k3828T, 400, 50, line},
      {"3828A at 400 V 50 A", k3828A, addr::k3828A, 400, 50, kilo},
      {"3828A at 100 V 5 A", k3828A, addr::k3828AT, 100, 5, plain},
      {"3828CX at 400 V 50 A", k3828CX, addr::k3828CX, 400, 50, kilo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRanges(c.address, c.volts, c.amps);
    SetCodes(c.address, c.codes);
    CReaderMeterPage* page = Open(c.code, c.address);
    ASSERT_TRUE(ReadOnce(page));
    ExpectTexts(page, c.codes);
    ClosePage(page);
  }
}

// The full-scale firmware reads the ratios and scales energies by them; any other firmware counts
// energies over the precision with the difference taken unsigned, so a code below 0x80000000
// shows a large positive value.
TEST_F(ReaderMeters, EnergiesAndRatiosFollowTheFirmware) {
  const Code counted[] = {
      {q::kForwardActiveEnergy, 0, 0x80000000u + 100, 1219, "1.00"},
      {q::kForwardReactiveEnergy, 1, 0x7FFFFFFFu, 1226, "42949672.00"},
      {q::kThirdEnergy, 2, 0x80000000u, 1238, "0.00"},
  };
  const Code fullScale[] = {  // 400 V x 50 A x CT 2: 3600 counts are 40 kWh, 0x7FFFFFFF is -1 count
      {q::kForwardActiveEnergy, 0, 0x80000000u + 3600, 1219, "40.00"},
      {q::kForwardReactiveEnergy, 1, 0x7FFFFFFFu, 1226, "-0.01"},
      {q::kCurrent, 0, kFull, 1401, "100.00 A"},
  };
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    bool ct, pt;  // read, and its edit shown
    std::span<const Code> codes;
  };
  const Case cases[] = {
      {"3828 on other firmware", k3828, addr::k3828, false, false, counted},
      {"3828 on 0x642", k3828, addr::k3828Fw642, true, true, fullScale},
      {"3828A on other firmware", k3828A, addr::k3828A, true, false, counted},
      {"3828A on 0x605", k3828A, addr::k3828AFw605, true, true, fullScale},
      {"3828CX", k3828CX, addr::k3828CX, false, false, counted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRanges(c.address, 400, 50);
    SetScalar(c.address, qmrmap::sEnergyPerLSB, 2);  // 100 counts a kWh
    SetHolding(c.address, qmrenergy::kCtRatioReg, 2);
    SetCodes(c.address, c.codes);
    CReaderMeterPage* page = Open(c.code, c.address);
    EXPECT_EQ(page->Divisor().Optional(), 100);
    EXPECT_EQ(Shown(page, rids::kCt.edit), c.ct);
    EXPECT_EQ(Shown(page, rids::kCt.label), c.ct);
    EXPECT_EQ(Shown(page, rids::kPt.edit), c.pt);
    EXPECT_EQ(page->m_Range.wCurrentRatio.Optional(), c.ct ? 2 : 1) << "a ratio not read stays 1";
    if (c.ct) {
      EXPECT_EQ(Text(page, rids::kCt.edit), "2");
    }
    // The CX's holding 260 is its demand period, never a PT ratio.
    EXPECT_EQ(page->m_Range.wVoltageRatio.Optional(), 1);
    ASSERT_TRUE(ReadOnce(page));
    ExpectTexts(page, c.codes);
    ClosePage(page);
  }
}

// A refused identity is a log row, and its zeroed record gives no firmware: the energy form and the
// ratios that the firmware decides are unknown, so energies and what those ratios scale have no
// value (a ratio the firmware does not decide still scales).
TEST_F(ReaderMeters, ARefusedIdentityIsALogRowAndTheFirmwaresEnergiesAndRatiosHaveNoValue) {
  const Code k3828Codes[] = {
      {q::kForwardActiveEnergy, 0, 0x80000000u + 3600, 1219, ""}, {q::kCurrent, 0, kFull, 1401, ""},
      {q::kPhaseVoltage, 0, kFull, 1557, ""},                      {q::kPowerFactor, 2, kFull, 1230, "1.000"},
  };
  const Code k3828ACodes[] = {
      {q::kForwardActiveEnergy, 0, 0x80000000u + 3600, 1219, ""}, {q::kCurrent, 0, kFull, 1401, "100.00 A"},
      {q::kPhaseVoltage, 0, kFull, 1557, ""},                      {q::kPowerFactor, 2, kFull, 1230, "1.000"},
  };
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    std::span<const Code> codes;
  };
  const Case cases[] = {{"3828 of 0x642", k3828, addr::k3828Fw642, k3828Codes},
                        {"3828A of 0x605", k3828A, addr::k3828AFw605, k3828ACodes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRanges(c.address, 400, 50);
    SetScalar(c.address, qmrmap::sEnergyPerLSB, 2);
    SetHolding(c.address, qmrenergy::kCtRatioReg, 2);
    SetCodes(c.address, c.codes);
    FailReads(c.address, 9000, 1);
    ClearLog();
    CReaderMeterPage* page = Open(c.code, c.address);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("获取设备信息失败")) == 1; }));
    ASSERT_TRUE(ReadOnce(page));
    ExpectTexts(page, c.codes);
    ClosePage(page);
  }
}

// Each variant: its model text and caption, the block it reads (none: library calls), whether it
// shows the environment, and rows with its header's fields. A failed identity query reads as an
// unknown suffix.
TEST_F(ReaderMeters, EachVariantReadsItsSourceAndRecordsRowsOfItsHeader) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    bool identityFails;
    const char* model;
    const char* caption;
    int registers;  // of the block read from input 0 (0: library calls)
    int temperatureEdit;  // 0: no environment
    int fields;
    const char* firstTitle;  // after "Time"
    const char* lastTitle;   // of phase A
  };
  const Case cases[] = {
      {"3828", k3828, addr::k3828, false, "QMR-3828", "QMR-3828(电量模块)", 0, 0, 34, "线电压A", "信号频率A"},
      {"3828T", k3828, addr::k3828T, false, "QMR-3828T", "QMR-3828T (电量模块)", 0, 1212, 34, "线电压A", "信号频率A"},
      {"3828A", k3828A, addr::k3828A, false, "QMR-3828A", "QMR-3828A (电量模块)", 39, 0, 31, "电流A", "输入频率A"},
      {"3828AT", k3828A, addr::k3828AT, false, "QMR-3828AT", "QMR-3828AT (电量模块)", 41, 1211, 31, "电流A", "输入频率A"},
      {"3828A, another suffix", k3828A, addr::k3828AOther, false, "QMR-3828A", "QMR-3828A(电量模块)", 39, 0, 31,
       "电流A", "输入频率A"},
      {"3828AT, identity failing", k3828A, addr::k3828AT, true, "QMR-3828A", "QMR-3828A(电量模块)", 39, 0, 31, "电流A",
       "输入频率A"},
      {"3828CX", k3828CX, addr::k3828CX, false, "QMR-3828CX", "QMR-3828CX (电量模块)", 39, 0, 31, "电流A", "信号频率A"},
      {"3828CX, another suffix", k3828CX, addr::k3828CXOther, false, "QMR-3828CX", "QMR-3828N(电量模块)", 39, 0, 31,
       "电流A", "信号频率A"},
  };
  kiv::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.identityFails) FailReads(c.address, 9000, 20);
    CReaderMeterPage* page = Open(c.code, c.address);
    EXPECT_EQ(page->m_strModel, c.model);
    EXPECT_EQ(Text(page, ids::kTitle), c.caption);
    for (int id : {1211, 1212, 1448, 1449}) EXPECT_EQ(Shown(page, id), c.temperatureEdit != 0) << id;
    EXPECT_EQ(Shown(page, 1406), c.code == k3828) << "line voltages";
    const QString path = dir.file(QString::fromUtf8(c.what) + ".csv");
    Record(page, path);
    Requests();
    ASSERT_TRUE(Read(page, 2));
    Stop(page);
    const auto reads = InputReads();
    const bool blockRead = std::any_of(reads.begin(), reads.end(), [](const auto& r) { return r.first == 0; });
    EXPECT_EQ(blockRead, c.registers != 0);
    for (const auto& r : reads) {
      if (r.first == 0) {
        EXPECT_EQ(r.second, c.registers);
      }
    }
    if (c.temperatureEdit) {
      EXPECT_TRUE(Text(page, c.temperatureEdit).endsWith(QStringLiteral("℃"))) << Text(page, c.temperatureEdit).toStdString();
    }
    const QStringList lines = Lines(path);
    ASSERT_GE(lines.size(), 3);
    const QStringList header = Fields(lines[0]);
    ASSERT_EQ(header.size(), c.fields);
    EXPECT_EQ(header[1], c.firstTitle);
    EXPECT_EQ(header[(c.fields - 1) / 3], c.lastTitle);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      EXPECT_EQ(Fields(lines[i]).size(), c.fields) << "row " << i;
      EXPECT_EQ(lines[i].size(), c.fields * 20) << "fields of 20 bytes";
    }
    ClosePage(page);
  }
}

// A library quantity whose call fails makes no display entry and a log row; its fields in the row are empty,
// so the row still has its header's 34 fields and holds only what was read.
TEST_F(ReaderMeters, FailedLibraryQuantityIsNotReadOnScreenAndInItsFields) {
  SetRanges(addr::k3828, 400, 50);
  SetCode(addr::k3828, q::kCurrent, 0, kFull);
  SetCode(addr::k3828, q::kPhaseVoltage, 0, kFull);
  kiv::test::TempDir dir;
  const QString path = dir.file("failed quantity.csv");
  CReaderMeterPage* page = Open(k3828, addr::k3828);
  Record(page, path);
  ASSERT_TRUE(ReadOnce(page));
  ASSERT_EQ(Text(page, 1401), "50.00 A");
  SetCode(addr::k3828, q::kCurrent, 0, 0);
  SetCode(addr::k3828, q::kPhaseVoltage, 0, 0);
  FailReads(addr::k3828, blockAddr(qmrmap::bEnergy + int(q::kCurrent), 0), 6);
  ASSERT_TRUE(ReadOnce(page));
  EXPECT_EQ(Text(page, 1401), "") << "not the last cycle's value";
  EXPECT_EQ(Text(page, 1557), "0.00 V") << "the others are shown";
  EXPECT_EQ(LogCount(QStringLiteral("读取数据失败")), 1) << "the failed calls are the cycle's row";
  const QStringList lines = Lines(path);
  ASSERT_GE(lines.size(), 3);  // the file's one header, then a row of each reading
  const QStringList row = Fields(lines.last());
  ASSERT_EQ(row.size(), 34);
  EXPECT_EQ(row[2], "0.00 V");
  EXPECT_EQ(row[3], QString());
}

// Demand 3 x V x I x (2c/D - 1), in kilo units from 400 V x 50 A on; unbalance c/D x 100 percent;
// neither is recorded. Another suffix reads neither and shows neither group.
TEST_F(ReaderMeters, DemandAndUnbalanceOnTheCxSuffixOnly) {
  const Code kilo[] = {
      {q::kActivePower, kTotal, kFull, 1575, "60.0000 KW"}, {q::kApparentPower, kTotal, 0, 1578, "-60.0000 KW"},
      {q::kUnbalance, 0, kFull, 1579, "100.00 %"},          {q::kUnbalance, 1, 0, 1580, "0.00 %"},
  };
  const Code plain[] = {
      {q::kActivePower, kTotal, kFull, 1575, "1500.00 W"},  {q::kReactivePower, kTotal, 32768, 1577, "0.02 W"},
      {q::kUnbalance, 0, 32768, 1579, "50.00 %"},
  };
  struct Case {
    const char* what;
    uint32_t volts, amps;
    std::span<const Code> codes;
  };
  for (const Case& c : {Case{"400 V 50 A", 400, 50, kilo}, Case{"100 V 5 A", 100, 5, plain}}) {
    SCOPED_TRACE(c.what);
    SetRanges(addr::k3828CX, c.volts, c.amps);
    SetCodes(addr::k3828CX, c.codes);
    CReaderMeterPage* page = Open(k3828CX, addr::k3828CX);
    EXPECT_TRUE(Shown(page, 1575) && Shown(page, 1579) && Shown(page, dm::kPeriod));
    Requests();
    ASSERT_TRUE(ReadOnce(page));
    ExpectTexts(page, c.codes);
    const auto reads = InputReads();
    EXPECT_NE(std::find(reads.begin(), reads.end(), std::pair{41, 3}), reads.end());
    EXPECT_NE(std::find(reads.begin(), reads.end(), std::pair{44, 2}), reads.end());
    ASSERT_TRUE(kiv::test::click(page, rids::kClearData));
    for (int id : dm::kEdits) EXPECT_EQ(Text(page, id), "") << id;
    ClosePage(page);
  }

  CReaderMeterPage* other = Open(k3828CX, addr::k3828CXOther);
  for (int id : {1575, 1579, dm::kPeriod, dm::kSetPeriod}) EXPECT_FALSE(Shown(other, id)) << id;
  Requests();
  ASSERT_TRUE(Read(other, 2));
  Stop(other);
  for (const auto& r : InputReads()) EXPECT_EQ(r, (std::pair<int, int>{0, 39}));
}

// The period read at start fills its edit (a failed read leaves it empty); 1..30 is written as
// {0, period}; anything else is refused with the range box and nothing is written. A refused write
// puts the edit back on what the module holds.
TEST_F(ReaderMeters, DemandPeriodIsCheckedAndWrittenAsTwoBytes) {
  SetHolding(addr::k3828CX, dm::kPeriodReg, 5);
  auto* page = static_cast<CQMR3828CX*>(Open(k3828CX, addr::k3828CX));
  EXPECT_EQ(Text(page, dm::kPeriod), "5");
  for (const char* refused : {"0", "31", ""}) {
    SCOPED_TRACE(refused);
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(page, dm::kPeriod, QString::fromUtf8(refused)));
    Requests();
    ASSERT_TRUE(kiv::test::click(page, dm::kSetPeriod));
    EXPECT_EQ(m_boxes.messages(), QStringList{"请输入1~30范围内的整数"});
    EXPECT_FALSE(Writes(Requests()));
  }
  ASSERT_TRUE(kiv::test::type(page, dm::kPeriod, "15"));
  SentFrames();
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(page, dm::kSetPeriod));
  EXPECT_TRUE(m_boxes.messages().isEmpty());
  EXPECT_EQ(Holding(addr::k3828CX, dm::kPeriodReg), 15);
  EXPECT_EQ(page->m_DemandPeriod.Optional(), 15);
  const auto frames = SentFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].mid(1, 7), QByteArray::fromHex("10010400010200")) << frames[0].toHex().toStdString();
  EXPECT_EQ(uint8_t(frames[0][8]), 0x0F);

  FailWrites(addr::k3828CX, dm::kPeriodReg, 1);
  ASSERT_TRUE(kiv::test::type(page, dm::kPeriod, "20"));
  ASSERT_TRUE(kiv::test::click(page, dm::kSetPeriod));
  EXPECT_EQ(m_boxes.messages(), QStringList{"设置需量周期失败!"});
  EXPECT_EQ(page->m_DemandPeriod.Optional(), 15);
  EXPECT_EQ(Text(page, dm::kPeriod), "15") << "the refused 20 is not left on show: the module holds 15";
  ClosePage(page);

  FailReads(addr::k3828CX, dm::kPeriodReg, 1);
  page = static_cast<CQMR3828CX*>(Open(k3828CX, addr::k3828CX));
  EXPECT_EQ(Text(page, dm::kPeriod), "") << "no period shown before the module told it";
  EXPECT_FALSE(page->m_DemandPeriod.IsRead());
  ASSERT_TRUE(kiv::test::type(page, dm::kPeriod, "20"));
  FailWrites(addr::k3828CX, dm::kPeriodReg, 1);
  ASSERT_TRUE(kiv::test::click(page, dm::kSetPeriod));
  EXPECT_EQ(Text(page, dm::kPeriod), "") << "refused, with no period told: not read";
}

// A refused range or ratio keeps the scaling the module holds, with its box; a value past one
// register is refused before anything is sent; an accepted one scales the next cycle. A ratio
// whose edit is hidden (never read) is not written.
TEST_F(ReaderMeters, SettingsScaleOnlyOnceTheModuleTookThem) {
  const int ranges = scalarAddr(qmrmap::sVoltRange);
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    int refused;  // the register whose write fails
    int edit;
    const char* box;
  };
  const Case cases[] = {
      {"3828 ranges", k3828, addr::k3828, ranges, ids::kVoltageRange, "设置电压电流量程失败"},
      {"3828A ranges", k3828A, addr::k3828A, ranges, ids::kVoltageRange, "设置电压电流量程失败"},
      {"3828CX ranges", k3828CX, addr::k3828CX, ranges, ids::kVoltageRange, "设置电压电流量程失败"},
      {"3828 CT ratio", k3828, addr::k3828Fw642, qmrenergy::kCtRatioReg, rids::kCt.edit, "设置变比失败!"},
      {"3828A CT ratio", k3828A, addr::k3828A, qmrenergy::kCtRatioReg, rids::kCt.edit, "设置电流变比失败!"},
      {"3828A PT ratio", k3828A, addr::k3828AFw605, qmrenergy::kPtRatioReg, rids::kPt.edit, "设置电压变比失败!"},
  };
  SetRanges(addr::k3828AFw605, 400, 50);
  CReaderMeterPage* page = Open(k3828A, addr::k3828AFw605);
  ASSERT_TRUE(Read(page));
  ASSERT_TRUE(kiv::test::type(page, rids::kPt.edit, "70000"));
  m_boxes.clear();
  Requests();
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_EQ(m_boxes.messages(), QStringList{"请输入0~65535范围内的整数"});
  EXPECT_FALSE(Writes(Requests())) << "nothing written";
  ASSERT_TRUE(kiv::test::type(page, ids::kVoltageRange, "100"));
  ASSERT_TRUE(kiv::test::type(page, ids::kCurrentRange, "5"));
  ASSERT_TRUE(kiv::test::type(page, rids::kCt.edit, "3"));
  ASSERT_TRUE(kiv::test::type(page, rids::kPt.edit, "1"));
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
  EXPECT_EQ(Holding(addr::k3828AFw605, qmrenergy::kCtRatioReg), 3);
  SetCode(addr::k3828AFw605, q::kActivePower, 0, kFull);
  SetCode(addr::k3828AFw605, q::kCurrent, 0, kFull);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, 1401) == "15.00 A"; })) << Text(page, 1401).toStdString();
  EXPECT_EQ(Text(page, 1451), "1500.00 W") << "100 V x 5 A x CT 3, the kilo rule on the ranges alone";
  Stop(page);
  ClosePage(page);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRanges(c.address, 400, 50);
    SetHolding(c.address, qmrenergy::kCtRatioReg, 1);
    SetCode(c.address, q::kActivePower, 0, kFull);
    page = Open(c.code, c.address);
    ASSERT_TRUE(Read(page));
    FailWrites(c.address, c.refused, 1);
    ASSERT_TRUE(kiv::test::type(page, c.edit, "10"));
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
    EXPECT_EQ(m_boxes.messages(), QStringList{c.box});
    SetCode(c.address, q::kActivePower, 0, kFull);
    SetCode(c.address, q::kCurrent, 0, 32768);  // a cycle after the click shows it
    EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, 1401) == "25.00 A"; })) << Text(page, 1401).toStdString();
    EXPECT_EQ(Text(page, 1451), "20.00 KW");
    Stop(page);
    ClosePage(page);
  }

  page = Open(k3828, addr::k3828);  // other firmware: neither ratio read nor shown
  Requests();
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  for (const Request& r : Requests())
    EXPECT_FALSE((r.function == 6 || r.function == 16) && (r.first == 259 || r.first == 260)) << r.first;
}

// A failed range read at start shows no range, and nothing that the ranges scale has a value.
TEST_F(ReaderMeters, UnreadRangesScaleNothing) {
  SetRanges(addr::k3828A, 100, 5);
  SetCode(addr::k3828A, q::kActivePower, 0, kFull);
  FailReads(addr::k3828A, scalarAddr(qmrmap::sVoltRange), 2);
  CReaderMeterPage* page = Open(k3828A, addr::k3828A);
  EXPECT_EQ(Text(page, ids::kVoltageRange), "");
  EXPECT_EQ(Text(page, ids::kCurrentRange), "");
  ASSERT_TRUE(ReadOnce(page));
  EXPECT_EQ(Text(page, 1451), "");
  EXPECT_FALSE(Text(page, 1233).isEmpty()) << "the frequency needs no range";
}

// The interval in whole seconds, taken at start and compared unsigned: 0 reads back to back (with
// a 1 ms yield), a negative number is a very long interval; a text that is no number gets the box
// and the interval in force (at first the page's 1 s), shown again.
TEST_F(ReaderMeters, ReadIntervalIsTakenAtStartInWholeSeconds) {
  struct Case {
    const char* text;
    int ms;
  };
  const Case cases[] = {{"", 1000}, {"0", 1}, {"x5", 1}, {"2", 2000}, {"3s", 2000}, {"-1", std::numeric_limits<int>::max()}};
  CReaderMeterPage* page = Open(k3828A, addr::k3828A);
  EXPECT_EQ(Text(page, rids::kInterval), "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Read(page, 1, QString::fromUtf8(c.text)));
    EXPECT_EQ(page->IntervalMs(), c.ms);
    EXPECT_FALSE(kiv::item(page, ids::kPrecision)->isEnabled());
    ASSERT_TRUE(kiv::test::type(page, rids::kInterval, "7"));
    EXPECT_EQ(page->IntervalMs(), c.ms) << "a change while running waits for the next start";
    Stop(page);
    EXPECT_TRUE(kiv::item(page, ids::kPrecision)->isEnabled());
  }
  ASSERT_TRUE(Read(page, 5, QStringLiteral("0")));  // back to back: five cycles come at once
  Stop(page);
}

// A module that does not answer: nothing shown or recorded, a failed cycle logged; the window
// keeps serving its events, and Stop returns after the call under way (not after the cycle's
// other calls).
// Silent while the reader runs: the values are not read (not the last cycle's), nothing is
// recorded, the run is one row when it goes and one when it is back; back, the values come again.
TEST_F(ReaderMeters, SilenceWhileReadingIsNotReadAndOneRunOfRows) {
  SetRanges(addr::k3828, 400, 50);
  SetCode(addr::k3828, q::kCurrent, 0, kFull);
  kiv::test::TempDir dir;
  const QString path = dir.file("silence.csv");
  CReaderMeterPage* page = Open(k3828, addr::k3828);
  Record(page, path);
  ASSERT_TRUE(Read(page, 1, QStringLiteral("0")));
  ASSERT_EQ(Text(page, 1401), "50.00 A");
  ClearLog();
  SetSilent(addr::k3828, true);
  const int cycles = page->Cycles();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Cycles() >= cycles + 3; }));
  const qsizetype rows = Lines(path).size();
  EXPECT_EQ(Text(page, 1401), "");
  EXPECT_EQ(LogTexts(), QStringList{"读取数据失败"});
  SetSilent(addr::k3828, false);
  const int shown = page->CyclesShown();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->CyclesShown() > shown; }));
  EXPECT_EQ(Text(page, 1401), "50.00 A");
  Stop(page);
  ASSERT_EQ(LogTexts().size(), 2) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(LogTexts()[1].startsWith(QStringLiteral("模块恢复正常应答（读取数据失败，连续")));
  EXPECT_EQ(Lines(path).size(), rows + (page->CyclesShown() - shown)) << "no row while silent, one per cycle back";
}

TEST_F(ReaderMeters, StopReturnsOnASilentModule) {
  for (const auto& [code, address] : {std::pair{k3828, addr::k3828T}, std::pair{k3828A, addr::k3828AT}}) {
    SCOPED_TRACE(address);
    kiv::test::TempDir dir;
    const QString path = dir.file("silent.csv");
    CReaderMeterPage* page = Open(code, address);
    Record(page, path);
    SetSilent(address, true);
    SentFrames();
    ASSERT_TRUE(kiv::test::type(page, rids::kInterval, "0"));
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    bool served = false;
    size_t sent = 0;
    QTimer::singleShot(0, page, [&] { served = true; });
    EXPECT_TRUE(kiv::test::waitUntil([&] {
      sent += SentFrames().size();
      return served && sent > 0;
    })) << "the window is not blocked";
    Stop(page);
    EXPECT_FALSE(page->ReaderRunning());
    sent += SentFrames().size();
    EXPECT_LT(sent, 11u) << "the cycle's remaining calls were not made";
    kiv::test::processEvents();
    EXPECT_TRUE(SentFrames().empty()) << "nothing is sent after Stop";
    EXPECT_EQ(page->CyclesShown(), 0);
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("读取数据失败")) > 0; }));
    Stop(page);
    EXPECT_EQ(LogTexts().filter(QStringLiteral("读取数据失败")), LogTexts()) << LogTexts().join('|').toStdString();
    EXPECT_EQ(page->CyclesShown(), 0);
    EXPECT_EQ(Lines(path).size(), 1) << "the header only";
    ClearLog();
    SetSilent(address, false);
    ClosePage(page);
  }
}

}  // namespace
}  // namespace energy2test

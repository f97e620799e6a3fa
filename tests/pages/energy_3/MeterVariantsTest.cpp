// The meter variants against the simulator: the classic meter with temperature sensors (three rows
// per reading, its sensors, its sampling interval) and the register-map meters with environment
// values in their block, a relay flag, neutral or leakage currents and their windows.
#include "ClassicMeterFixture.h"

#include "dialogs/analog/CSensorsDig.h"
#include "pages/energy_3/CQMR3222N.h"
#include "platform/CodePage.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <functional>

namespace classictest {
namespace {

using namespace kiv::energy;

// Takes two readings into one file, the second with its sensors refused, and checks that the row
// layout is the same for both.
TEST_F(ClassicMeters, SensorMeterRecordsThreeRowsPerReadingAndKeepsColumnsWhenSensorsFail) {
  SetRanges(addr::k3222N, 400, 50);
  // Energies are counts around 0x80000000, with 3600000 counts standing for the full-scale power
  // in kWh. Here that is 400 V x 50 A = 20000, hence the 20000.00 KWh expected below.
  SetCode(addr::k3222N, q::kForwardActiveEnergy, 0, 0x80000000u + 3600000u);
  auto* page = static_cast<CQMR3222N*>(Page(k3222N, addr::k3222N));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, ids::kTitle), "QMR-3222N (电量模块)");
  EXPECT_FALSE(kiv::item(page, ids::kPrecision)->isVisibleTo(page));
  kiv::test::TempDir dir;
  const QString path = dir.file("sensors.csv");
  Record(page, path);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1219), "20000.00 KWh");
  EXPECT_TRUE(Text(page, 1233).endsWith(" Hz"));
  const QString sensorA = Text(page, CQMR3222N::kSensorIds[0]);
  EXPECT_FALSE(sensorA.isEmpty());
  // The fault covers just the four sensor registers, so the second reading still gets its
  // electrical values and is recorded.
  FailReads(addr::k3222N, CQMR3222N::kSensorRegister, 4);
  ASSERT_TRUE(Tick(page));
  Stop(page);
  EXPECT_EQ(LogCount("读取温度失败"), 1);
  EXPECT_EQ(Text(page, CQMR3222N::kSensorIds[0]), "") << "not " << sensorA.toStdString() << " as if read";

  const QStringList lines = Lines(path);
  ASSERT_EQ(lines.size(), 7) << "the header and three rows per reading";
  // Header, then A, B and C of the first reading, then the same of the second. The A row is as
  // wide as the header, 24 fields; B and C have 13.
  const int fields[] = {24, 24, 13, 13, 24, 13, 13};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(Fields(lines[i]).size(), fields[i]) << i;
    // A line has 20 bytes per field in code page 936, so 24 fields make 480 bytes and 13 make 260.
    // Chinese characters take two bytes there, which is why the QString length would not do.
    EXPECT_EQ(kiv::codepage::toCp936(lines[i]).size(), fields[i] * 20) << i;
  }
  EXPECT_EQ(Fields(lines[0]).mid(0, 3), (QStringList{"时间", "相", "电流"}));
  EXPECT_EQ(Fields(lines[0]).mid(20), (QStringList{"A相温度", "B相温度", "C相温度", "地温度"}));
  EXPECT_EQ(Fields(lines[1])[1], "A");
  EXPECT_EQ(Fields(lines[1])[20], sensorA);
  EXPECT_TRUE(lines[2].startsWith("   ")) << "B and C begin with blanks";
  EXPECT_EQ(Fields(lines[3])[1], "C");
  EXPECT_EQ(Fields(lines[4]).mid(20), (QStringList{"", "", "", ""})) << "no temperatures: four empty fields";
}

// The codes lie on a line from -55 to 125 degrees: 32768 is half of the 180 degree span, so -55 +
// 90 = 35.
TEST_F(ClassicMeters, SensorCodesAndTheSamplingInterval) {
  const std::pair<uint16_t, const char*> codes[] = {{0, "-55.00"}, {32768, "35.00"}, {65535, "125.00"}};
  for (const auto& [code, text] : codes) EXPECT_EQ(CQMR3222N::SensorText(code), text) << code;

  auto* page = static_cast<CQMR3222N*>(Page(k3222N, addr::k3222N));
  // Not a whole number (or past the int): the platform's integer box; below 10: the range box.
  const QString range = QStringLiteral("请输入10~2147483647范围内的整数"), integer = QStringLiteral("请输入一个整数。");
  struct Case {
    const char* typed;
    int period;
    const QString* box;
  };
  // The cases share one page and build on each other, so their order matters: "9" leaves the 500
  // the page opened with, "10" is taken, and the next two refused texts leave that 10 in force.
  // 2147483648 is one more than an int holds.
  const Case cases[] = {{"9", 500, &range},          {"10", 10, nullptr},  {"abc", 10, &integer},
                        {"2147483648", 10, &integer}, {"750", 750, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    kiv::setItemText(page, CQMR3222N::kInterval, c.typed);
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    EXPECT_TRUE(page->IsAcquiring()) << "the start goes on with the interval held";
    EXPECT_EQ(page->timerInterval(kReadTimer), c.period);
    // A refused text is replaced by the interval in force; an accepted one stays as typed.
    EXPECT_EQ(Text(page, CQMR3222N::kInterval), c.box ? QString::number(c.period) : QString(c.typed));
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{*c.box} : QStringList{});
    Stop(page);
  }
  ASSERT_TRUE(kiv::test::click(page, CQMR3222N::kSensors));
  ASSERT_NE(page->SensorDialog(), nullptr);
  EXPECT_TRUE(page->SensorDialog()->isVisible());
}

}  // namespace
}  // namespace classictest

namespace maptest {
namespace {

using namespace kiv::energy;
using kiv::test::click;
using kiv::test::waitUntil;

constexpr uint32_t k3275NT = 0x7B20D5CC, k3885N = 0xC844A64B, k3885NT = 0x7B2118D5, k3783 = 0xF29618FB,
                   k3783A = 0x22CEC8B2, k3783T = 0xC844A6D4;
namespace at {
// Bus addresses under the same names as the type codes, kept apart by the namespace: k3275NT is
// the code, at::k3275NT is address 2.
constexpr int k3275NT = 2, k3885N = 3, k3885NT = 4, k3783 = 5, k3783A = 6, k3783T = 7;
}

// Puts the six variants on one simulated bus, so a test can open one of them by its code and its
// address in at.
class MeterVariants : public RegisterMapMeters {
 protected:
  void SetUp() override {
    // The list must be filled before the base SetUp runs. One that is already filled is left
    // alone.
    if (m_modules.empty())
      m_modules = {{at::k3275NT, k3275NT, nullptr, ""}, {at::k3885N, k3885N, nullptr, ""},
                   {at::k3885NT, k3885NT, nullptr, ""}, {at::k3783, k3783, nullptr, ""},
                   {at::k3783A, k3783A, nullptr, ""},   {at::k3783T, k3783T, nullptr, ""}};
    RegisterMapMeters::SetUp();
  }
  // One cycle recorded to a file: its lines.
  QStringList RecordOne(CRegisterMapMeterPage* page, const QString& path) {
    // Recording is set before the cycle so that its reading reaches the file, and acquisition is
    // stopped before the file is read back.
    Record(page, path);
    EXPECT_TRUE(Cycles(page, 1));
    Stop(page);
    return Lines(path);
  }
};

// Checks the requests of a cycle and the rows it records together, since both depend on what the
// variant measures.
TEST_F(MeterVariants, EachMeterReadsItsBlockAndRecordsRowsOfItsHeader) {
  struct Case {
    uint32_t code;
    int address;
    int blockCount;
    int residualReg;  // -1: none
    int fields;
    QStringList tail;
  };
  const Case cases[] = {
      {k3275NT, at::k3275NT, 54, -1, 46, {"总功率因数", "温度", "湿度"}},
      {k3885N, at::k3885N, 52, 54, 42, {"总功率因数", "漏电流"}},
      {k3885NT, at::k3885NT, 54, 55, 44, {"温度", "湿度", "零线电流"}},
      {k3783, at::k3783, 52, 54, 42, {"总功率因数", "漏电流"}},
      {k3783A, at::k3783A, 52, 54, 42, {"总功率因数", "漏电流"}},
      {k3783T, at::k3783T, 54, 54, 44, {"漏电流", "温度", "湿度"}},
  };
  kiv::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CRegisterMapMeterPage* page = Open(c.code, c.address);
    // Drops the requests made while the page opened, so the list taken after the cycle starts with
    // the cycle's own.
    Requests();
    const QStringList lines = RecordOne(page, dir.file(QString::number(c.code) + ".csv"));
    std::vector<Request> inputs;
    for (const Request& r : Requests())
      if (r.function == 4) inputs.push_back(r);
    ASSERT_GE(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].first, 0);
    EXPECT_EQ(inputs[0].count, c.blockCount);
    // The residual register lies past the block, which ends at 51 with 52 registers and at 53 with
    // 54, so it takes a second request. A meter without a residual must have made just the one
    // input read.
    EXPECT_EQ(inputs.size() > 1 ? inputs[1].first : -1, c.residualReg) << "then the residual alone";
    ASSERT_GE(lines.size(), 2);
    // The header and the first row are enough; acquisition may have added more rows before it
    // stopped.
    for (const QString& line : lines.mid(0, 2)) {
      EXPECT_EQ(Fields(line).size(), c.fields);
      EXPECT_EQ(kiv::codepage::toCp936(line).size(), c.fields * 20);
    }
    // Counted from the end, because the variants differ in their last columns: with 46 fields and
    // a tail of 3, the comparison starts at field 43.
    EXPECT_EQ(Fields(lines[0]).mid(c.fields - c.tail.size()), c.tail);
    EXPECT_EQ(Fields(lines[0])[1], c.code == k3275NT ? "报警状态A" : "电流A");
    ClosePage(page);
  }
}

// The precision list shows the module's precision (register 258) and stays disabled through start and stop.
TEST_F(MeterVariants, ThePrecisionListShowsTheModulesPrecisionAndStaysDisabled) {
  const std::pair<uint32_t, int> meters[] = {{k3275NT, at::k3275NT}, {k3885N, at::k3885N}, {k3885NT, at::k3885NT},
                                             {k3783, at::k3783},     {k3783A, at::k3783A}, {k3783T, at::k3783T}};
  for (const auto& [code, address] : meters) {
    SCOPED_TRACE(code);
    // Set before the page opens: the index is expected right after Open, before any cycle.
    SetScalar(address, qmrmap::sEnergyPerLSB, 3);
    CRegisterMapMeterPage* page = Open(code, address);
    QComboBox* precision = kiv::comboItem(page, ids::kPrecision);
    EXPECT_EQ(precision->currentIndex(), 3);
    ASSERT_TRUE(Cycles(page, 1));
    EXPECT_FALSE(precision->isEnabled());
    Stop(page);
    EXPECT_FALSE(precision->isEnabled()) << "after stop";
    ClosePage(page);
  }
}

// The QMR-3885N reads its settings 256-260 one register a request, as two bytes high byte first.
TEST_F(MeterVariants, The3885NReadsEachSettingAsOneRegisterHighByteFirst) {
  // The two bytes of each code differ, so a swapped order would show: 0x0102 is 1 x 256 + 2 = 258,
  // but 513 the other way round.
  struct Setting {
    int reg, id;
    uint16_t code;
    const char* shown;
  };
  const Setting settings[] = {{256, ids::kVoltageRange, 0x0102, "258"},
                              {257, ids::kCurrentRange, 0x0203, "515"},
                              {259, ids::kCtRatio, 0x0304, "772"},
                              {260, 2628, 0x0405, "1029"}};
  // SetHolding and SetInput take the address last, while Holding, SetRanges and FailReads take it
  // first.
  for (const Setting& s : settings) SetHolding(s.reg, s.code, at::k3885N);
  Requests();
  CRegisterMapMeterPage* page = Open(k3885N, at::k3885N);
  std::vector<std::pair<int, int>> reads;  // first register, count
  for (const Request& r : Requests())
    if (r.function == 3 && r.first >= 256 && r.first <= 260) reads.emplace_back(r.first, r.count);
  // Five requests of one register each, in rising order. 258, the precision, is among them though
  // it has no row in settings.
  EXPECT_EQ(reads, (std::vector<std::pair<int, int>>{{256, 1}, {257, 1}, {258, 1}, {259, 1}, {260, 1}}));
  for (const Setting& s : settings) EXPECT_EQ(Text(page, s.id), s.shown) << s.reg;
  ClosePage(page);
}

// A refused kind register (280) is a row, and which residual the module measures is left open:
// the settings of both kinds are still asked for and shown as the module gave them.
TEST_F(MeterVariants, The3885NWithItsKindRefusedLogsItAndReadsBothKindsSettings) {
  // The two ranges get different values, 30 for leakage and 5 for neutral, so edits filled from
  // the wrong register would be noticed.
  SetHolding(262, 30, at::k3885N);
  SetHolding(271, 5, at::k3885N);
  FailReads(at::k3885N, 280, 1);
  ClearLog();
  Requests();
  CRegisterMapMeterPage* page = Open(k3885N, at::k3885N);
  std::vector<int> residual;
  for (const Request& r : Requests())
    if (r.function == 3 && r.first >= 261 && r.first <= 271) residual.push_back(r.first);
  // Range before ratio for each kind, leakage (262, 261) first and then neutral (271, 270).
  EXPECT_EQ(residual, (std::vector<int>{262, 261, 271, 270}));
  EXPECT_EQ(LogCount(QStringLiteral("获取零线/漏电流模式失败！")), 1) << LogTexts().join('|').toStdString();
  EXPECT_EQ(Text(page, 1353), "30") << "the leakage range the module gave";
  EXPECT_EQ(Text(page, 1352), "5") << "and the neutral range";
  // A count of 0 lifts the fault again.
  FailReads(at::k3885N, 0, 0);
  ClosePage(page);
}

// Code 0 and code 65535 give the ends of each scale: -45 to 130 degrees on the two NT models, -40
// to 120 on the QMR-3783T, and 0 to 100 percent humidity on all three.
TEST_F(MeterVariants, EnvironmentInTheBlockHasEachModelsScale) {
  struct Case {
    uint32_t code;
    int address;
    uint16_t temperature, humidity;
    const char* celsius;
    const char* percent;
  };
  const Case cases[] = {
      {k3275NT, at::k3275NT, 0, 65535, "-45.00 ℃", "100.00 %R"},
      {k3275NT, at::k3275NT, 65535, 0, "130.00 ℃", "0.00 %R"},
      {k3885NT, at::k3885NT, 0, 65535, "-45.00 ℃", "100.00 %R"},
      {k3783T, at::k3783T, 0, 65535, "-40.00 ℃", "100.00 %R"},
      {k3783T, at::k3783T, 65535, 0, "120.00 ℃", "0.00 %R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.celsius);
    // 52 and 53 are the last two registers of the 54-register block, so the environment comes with
    // the block and fails with it.
    SetInput(52, c.temperature, c.address);
    SetInput(53, c.humidity, c.address);
    CRegisterMapMeterPage* page = Open(c.code, c.address);
    ASSERT_TRUE(Cycles(page, 1));
    Stop(page);
    EXPECT_EQ(Text(page, ids::kTemperature), c.celsius);
    EXPECT_EQ(Text(page, ids::kHumidity), c.percent);
    // the environment of a failed block is not read
    SetInput(52, 32768, c.address);
    // One refused register is enough: the block is a single request starting at 0, so all of it
    // fails.
    FailReads(c.address, 0, 1);
    const int done = page->ReadingsDone();
    ASSERT_TRUE(Cycles(page, 0));
    // ReadingsDone goes up for a failed reading too, so this wait ends although the block is
    // refused. The count is taken before the restart.
    ASSERT_TRUE(waitUntil([&] { return page->ReadingsDone() > done; }));
    Stop(page);
    EXPECT_EQ(Text(page, ids::kTemperature), "");
    FailReads(c.address, 0, 0);
    ClosePage(page);
  }
}

// The relay pop-up of this meter is announced in 272: 1 when the page shows it, 0 when it is
// closed or goes with the page; a refused announcement hides it.
TEST_F(MeterVariants, RelayFlagFollowsThePopUp) {
  CRegisterMapMeterPage* page = Open(k3275NT, at::k3275NT);
  CMeterRelayDlg* relay = Relay(page);
  EXPECT_EQ(Holding(at::k3275NT, 272), 0);
  ASSERT_TRUE(click(page, CRegisterMapMeterPage::kShowDo));
  EXPECT_EQ(Holding(at::k3275NT, 272), 1);
  EXPECT_TRUE(relay->isVisible());
  FailWrites(at::k3275NT, 272, 1);
  // The pop-up is already open, yet the button announces it again, and this second announcement is
  // the one refused.
  ASSERT_TRUE(click(page, CRegisterMapMeterPage::kShowDo));
  EXPECT_EQ(LogCount("DO界面显示失败!"), 1);
  EXPECT_FALSE(relay->isVisible()) << "refused: a shown pop-up is hidden";
  FailWrites(at::k3275NT, 0, 0);
  ASSERT_TRUE(click(page, CRegisterMapMeterPage::kShowDo));
  // Closing the pop-up by itself, with the page still open, must clear the flag as well.
  relay->close();
  EXPECT_EQ(Holding(at::k3275NT, 272), 0);
  ASSERT_TRUE(click(page, CRegisterMapMeterPage::kShowDo));
  EXPECT_EQ(Holding(at::k3275NT, 272), 1);
  // The pop-up is open when its page goes, so the 0 has to be written on the way down, while the
  // bus can still be reached.
  ClosePage(page);
  EXPECT_EQ(Holding(at::k3275NT, 272), 0) << "destroyed while shown";
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
}

// Register 280 fixes the residual kind: unreadable or 0 neutral, any other value leakage, read,
// shown, recorded and written as one.
TEST_F(MeterVariants, ResidualKindFollowsRegister280Throughout) {
  struct Case {
    const char* what;
    int mode;  // -1: unreadable
    int residualReg, valueId;
    const char* title;
    std::vector<int> written;
  };
  const Case cases[] = {
      {"unreadable", -1, 55, 1215, "零线电流", {256, 257, 259, 260, 271, 270}},
      {"neutral", 0, 55, 1215, "零线电流", {256, 257, 259, 260, 271, 270}},
      {"leakage", 1, 54, 1216, "漏电流", {256, 257, 259, 260, 262, 261}},
      {"other value", 2, 54, 1216, "漏电流", {256, 257, 259, 260, 262, 261}},
  };
  kiv::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.mode < 0) FailReads(at::k3885N, 280, 1);
    else SetHolding(280, uint16_t(c.mode), at::k3885N);
    CRegisterMapMeterPage* page = Open(k3885N, at::k3885N);  // an unreadable kind stays so: Start asks again
    const bool leakage = c.residualReg == 54;
    // Just the range edit of the kind in force can be used: 1353 for leakage, 1352 for neutral.
    EXPECT_EQ(kiv::item(page, 1353)->isEnabled(), leakage);
    EXPECT_EQ(kiv::item(page, 1352)->isEnabled(), !leakage);
    Requests();
    const QStringList lines = RecordOne(page, dir.file(QString::fromUtf8(c.what) + ".csv"));
    // Index 0 is the block read and index 1 the residual read that follows it.
    EXPECT_EQ(Firsts(4).at(1), c.residualReg);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(Fields(lines[0]).size(), 42);
    EXPECT_EQ(Fields(lines[0]).last(), c.title);
    EXPECT_EQ(Fields(lines[1]).last(), Text(page, c.valueId));
    EXPECT_FALSE(Text(page, c.valueId).isEmpty());
    ASSERT_TRUE(click(page, ids::kSetRange));
    // Function 16 writes holding registers; the list keeps their order as well as their addresses.
    EXPECT_EQ(Firsts(16), c.written);
    ClosePage(page);
    FailReads(at::k3885N, 0, 0);
  }
}

// The value shown is residual / 65535 x range x ratio. Full code with 1000 x 1000 gives exactly
// 1000000.0, whereas dividing by 65536 would give 999984.7.
TEST_F(MeterVariants, ResidualValuesOverTheirSettings) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    int failRead;  // a setting read refused at start (0: none)
    uint16_t range, ratio, residual;
    int valueId;
    const char* shown;
  };
  const Case cases[] = {
      {"leakage 100 mA", k3885N, at::k3885N, 0, 100, 1, 65535, 1216, "100.0 mA"},
      {"leakage zero", k3885N, at::k3885N, 0, 100, 1, 0, 1216, "0.0 mA"},
      {"leakage range unread", k3885N, at::k3885N, 262, 100, 1, 65535, 1216, ""},
      {"neutral range unread", k3885NT, at::k3885NT, 271, 9, 1, 65535, 1215, ""},
      {"leakage 1000 x 1000", k3783, at::k3783, 0, 1000, 1000, 65535, 1352, "1000000.0"},
      {"leakage range unread", k3783T, at::k3783T, 262, 9, 1, 65535, 1352, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Edit 1215 stands for a neutral case here, which selects registers 271, 270 and 55 instead of
    // 262, 261 and 54.
    const bool neutral = c.valueId == 1215;
    SetHolding(neutral ? 271 : 262, c.range, c.address);
    SetHolding(neutral ? 270 : 261, c.ratio, c.address);
    SetInput(neutral ? 55 : 54, c.residual, c.address);
    if (c.failRead) FailReads(c.address, c.failRead, 1);
    ClearLog();
    CRegisterMapMeterPage* page = Open(c.code, c.address);  // refused on: Start asks again in vain
    // Counted before the cycle starts, because Start asks for the unread setting again and may add
    // to the log.
    EXPECT_EQ(LogTexts().filter(QStringLiteral("获取")).size(), c.failRead ? 1 : 0);
    ASSERT_TRUE(Cycles(page, 1));
    Stop(page);
    EXPECT_EQ(Text(page, c.valueId), c.shown);
    if (c.code == k3783T && c.failRead) {
      EXPECT_EQ(Text(page, 1353), "") << "no default is shown";
    }
    ClosePage(page);
    FailReads(c.address, 0, 0);
  }
}

TEST_F(MeterVariants, LeakageIsReadAfterAFailedBlockToo) {
  CRegisterMapMeterPage* page = Open(k3783, at::k3783);
  EXPECT_EQ(Text(page, 1353), "100");
  ASSERT_TRUE(Cycles(page, 1));
  const QString shown = Text(page, 1352);
  // A new code of 0 tells a fresh leakage reading, "0.0", from the text shown before.
  SetInput(54, 0, at::k3783);
  // The fault is set while acquisition is still running; 55 registers from 0 reach up to 54, so
  // both requests of a reading fail.
  FailReads(at::k3783, 0, 55);  // the block and the leakage register
  const int done = page->ReadingsDone();
  ASSERT_TRUE(waitUntil([&] { return page->ReadingsDone() > done; }));
  Stop(page);
  EXPECT_EQ(LogCount("读取数据失败！"), 1);
  EXPECT_EQ(LogCount("获取漏电流失败！"), 1);
  EXPECT_FALSE(shown.isEmpty());
  EXPECT_EQ(Text(page, 1352), "") << "a leakage read that failed shows no value";
  FailReads(at::k3783, 0, 1);  // the block alone: the leakage read after it is shown
  ASSERT_TRUE(Cycles(page, 0));
  // Waits for the text itself, since the reading count is already above 0 from the earlier cycles.
  ASSERT_TRUE(waitUntil([&] { return page->ReadingsDone() > 0 && Text(page, 1352) == "0.0"; }));
  Stop(page);
  EXPECT_EQ(Text(page, 1352), "0.0");
}

// Runs f on the first modal window once it is open (a stop before it serves events, so a timer
// of 0 would fire too early), then closes the window.
void WhenModalOpens(QObject* owner, std::function<void(QWidget*)> f) {
  // Owned by the given object, so a timer that finds no window goes away with it.
  auto* timer = new QTimer(owner);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, f = std::move(f)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    // Stopped before f runs, so f is called once even if it or the closing serves events.
    timer->stop();
    f(modal);
    modal->close();
    // Deleted later because the timer is still inside its own timeout signal here.
    timer->deleteLater();
  });
  timer->start(5);
}

// Harmonics and unbalance stop acquisition, ask the module, open their window and do not resume.
TEST_F(MeterVariants, WindowsStopAcquisitionFirst) {
  struct Case {
    int button;
    int reg;
  };
  for (const Case& c : {Case{CRegisterMapMeterPage::kHarmonics, 268}, Case{CRegisterMapMeterPage::kUnbalance, 269}}) {
    SCOPED_TRACE(c.reg);
    CRegisterMapMeterPage* page = Open(k3885N, at::k3885N);
    ASSERT_TRUE(Cycles(page, 1));
    bool opened = false, acquiring = true;
    int requested = 0;
    // Set up before the click, which does not return until the window is closed. The locals
    // captured by reference therefore outlive the callback, and the state is sampled while the
    // window is open.
    WhenModalOpens(page, [&](QWidget*) {
      opened = true;
      acquiring = page->IsAcquiring() || page->ReaderRunning();
      requested = Holding(at::k3885N, c.reg);
    });
    ASSERT_TRUE(click(page, c.button));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(acquiring) << "stopped before the window opened";
    EXPECT_EQ(requested, 1);
    EXPECT_FALSE(page->IsAcquiring()) << "not resumed";
    // The request register reads 1 while the window is open and is back at 0 once it has closed.
    EXPECT_EQ(Holding(at::k3885N, c.reg), 0) << "the window's close";
    FailWrites(at::k3885N, c.reg, 1);
    // The first timer is used up, so a new one stands ready to close a window that would otherwise
    // hold the click.
    WhenModalOpens(page, [](QWidget*) {});
    ASSERT_TRUE(click(page, c.button));
    EXPECT_EQ(LogTexts().filter(QStringLiteral("显示失败!")).size(), 1) << "a refused request is logged";
    FailWrites(at::k3885N, 0, 0);
    // The next turn expects exactly one such row again, so this one's must not be left in the log.
    ClearLog();
    ClosePage(page);
  }
}

}  // namespace
}  // namespace maptest

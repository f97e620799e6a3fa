// The register-map meter page and its limit-alarm and relay-output pop-ups against the simulator:
// settings read at start, scaling and rows of a cycle, lamps, settings written, limits, relays.
#include "ClassicMeterFixture.h"

#include "platform/CodePage.h"
#include "platform/StatePicture.h"
#include "sim/ModuleBehaviour.h"
#include "tests/support/Drive.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace maptest {
namespace {

using namespace kiv::energy;
using kiv::energy_3::MapSetting;
using kiv::test::click;
using kiv::test::choose;
using kiv::test::type;
using kiv::test::waitUntil;

// Coil writes (functions 5 and 15) that start inside [first, first + count) get an exception reply.
class FailCoilWritesAt : public sim::ModuleBehaviour {
 public:
  // The range is half open: FailCoilWritesAt(65, 3) refuses writes that start at 65, 66 or 67. The
  // start address alone decides, so a block write that begins below the range and reaches into it
  // still goes through.
  FailCoilWritesAt(int first, int count) : m_first(first), m_count(count) {}
  // A frame shorter than four bytes or for another module address returns early and leaves the
  // fault setting as the last matching frame left it. Bytes 2 and 3 hold the start address, high
  // byte first.
  void onBusFrame(sim::SimModule& m, sim::SimTime, const uint8_t* f, size_t n) override {
    if (n < 4 || f[0] != m.identity.address) return;
    const int start = (f[2] << 8) | f[3];
    // The setting is assigned for each frame to this module, so the first frame outside the rule
    // clears it again. Without the 0 branch one refused write would make later reads fail too. It
    // also overwrites an exception set on the module by other means.
    m.faults.exception = (f[1] == 5 || f[1] == 15) && start >= m_first && start < m_first + m_count ? 4 : 0;
  }

 private:
  int m_first, m_count;
};

// The id must name a state picture on that window, since the result is used without a null check.
// It serves the pop-ups as well as the page.
kiv::PictureState Lamp(QWidget* page, int id) { return kiv::itemAs<kiv::StatePicture>(page, id)->state(); }

// The page is built here by hand because Open() is used elsewhere on a page whose first reads are
// over, and the disabled Start button can be seen just before that.
TEST_F(RegisterMapMeters, SettingsAreReadInOrderAndStartWaitsForThem) {
  // made as the host makes it, looked at before the settings have come
  const kiv::pages::PageRow* row = kiv::pages::FindPageRow(k3275D);
  // The creator is looked up by class name, compared with strcmp because the names are C strings.
  // Comparing the pointers would depend on where each literal is stored.
  const auto entry = std::find_if(m_creators.begin(), m_creators.end(),
                                  [](const auto& e) { return std::strcmp(e.className, "CQMR3275D") == 0; });
  ASSERT_NE(entry, m_creators.end());
  auto* page = static_cast<CRegisterMapMeterPage*>(entry->create(*row, kCom, kMeter));
  page->SetContext(Context(), row);
  page->Create(row->templateId, nullptr);
  m_pages.push_back(page);
  // No event loop turn may come between Create() and this check: the wait below is what lets the
  // finished reads reach the page and enable Start.
  EXPECT_FALSE(kiv::item(page, ids::kStart)->isEnabled()) << "no cycle before the settings are known";
  ASSERT_TRUE(waitUntil([&] { return page->ParamsRead(); }));
  EXPECT_TRUE(kiv::item(page, ids::kStart)->isEnabled());
  EXPECT_FALSE(kiv::item(page, ids::kPrecision)->isEnabled());
  Alarm(page);
  // The first nine registers are the page's settings, with 271 before 270. Then come five per
  // phase, in the order 560, 430, 600, 300, 364, each plus the phase number, so phase B reads 561,
  // 431, 601, 301, 365. The alarm reads must follow the settings, so an order change on either
  // side breaks this list.
  EXPECT_EQ(Firsts(3), (std::vector<int>{256, 257, 258, 259, 260, 271, 270, 514, 513, 560, 430, 600, 300, 364, 561, 431,
                                          601, 301, 365, 562, 432, 602, 302, 366}))
      << "the page's pass, then the alarm pop-up's";
  EXPECT_EQ(Text(page, ids::kVoltageRange), "400");
  EXPECT_EQ(Text(page, CRegisterMapMeterPage::kNeutralRange), "5");
  EXPECT_EQ(Text(page, CRegisterMapMeterPage::kSafeTime), "100");
  EXPECT_EQ(LogTexts(), (QStringList{"读取界面参数......", "停止读取界面参数......"}));
}

// Each case refuses one register and opens a fresh page, so a message can come from that register
// alone. Registers with an edit report in the log without a box; the two safe-communication
// registers give a box and a row.
TEST_F(RegisterMapMeters, AFailedSettingReadIsLoggedAndShowsNoValue) {
  struct Case {
    int reg;
    int edit;  // 0: a box instead of a log row
    const char* text;
    const char* shown;  // the edit's text, or the safe time
    // The default 1 matches the value put in register 513 below. When 513 itself is refused the
    // list has no selection, which is -1.
    int mode = 1;       // the safe-mode list's row
  };
  const Case cases[] = {
      {256, ids::kVoltageRange, "获取电压量程失败！", ""},
      {257, ids::kCurrentRange, "获取电流量程失败！", ""},
      {259, ids::kCtRatio, "获取电流互感器变比失败！", ""},
      {260, CRegisterMapMeterPage::kPtRatio, "获取电压互感器变比失败！", ""},
      {271, CRegisterMapMeterPage::kNeutralRange, "获取零线电流量程失败！", ""},
      {270, CRegisterMapMeterPage::kNeutralRatio, "获取零线电流互感变比失败！", ""},
      {514, 0, "获取安全通信时间失败！", "", 1},
      {513, 0, "获取安全通信模式失败！", "100", -1},
  };
  // These values are nonzero so that an empty edit can be told from one that was read. For
  // example, 256 holds 230, and its case still expects an empty text and neither 230 nor a
  // default.
  SetHolding(256, 230);
  SetHolding(257, 20);
  SetHolding(259, 7);
  SetHolding(260, 3);
  SetHolding(270, 2);
  SetHolding(513, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ClearLog();
    m_boxes.clear();
    FailReads(kMeter, c.reg, 1);
    CRegisterMapMeterPage* page = Open();
    if (c.edit) {
      EXPECT_EQ(LogCount(c.text), 1);
      EXPECT_EQ(Text(page, c.edit), c.shown);
      EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
    } else {
      EXPECT_EQ(m_boxes.messages(), QStringList{c.text}) << "shown by the page, not its worker";
      // The row has the same words as the box without the closing exclamation mark, so the last
      // character is cut off before the rows are counted.
      EXPECT_EQ(LogCount(QString(c.text).chopped(1)), 1) << "and a row";
      EXPECT_EQ(Text(page, CRegisterMapMeterPage::kSafeTime), c.shown);
      EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CRegisterMapMeterPage::kSafeMode)), c.mode);
    }
    ClosePage(page);
    // A count of 0 lifts the refusal. It comes after the page is closed, so the next case starts
    // with a module that answers in full.
    FailReads(kMeter, 0, 0);
  }
}

// With 400 V, 50 A and ratios 1 (F = 20000), one cycle's values as shown.
TEST_F(RegisterMapMeters, ACycleScalesItsBlockOverTheSettings) {
  // Codes sit at the ends or middle of the 16-bit span. Signed powers map 0 to 65535 onto -F to
  // +F: code 32768 gives 40000 x 32768 / 65535 - 20000 = 0.305, shown as 0.31, so the middle code
  // is not quite zero. The total in register 42 spans three phases, hence -60000 at code 0, and
  // register 8 reaches twice the voltage range.
  struct Value {
    int reg;
    uint16_t code;
    int edit;
    const char* text;
  };
  const Value values[] = {
      {9, 0, 1451, "-20000.00 W"},     {12, 65535, 1450, "20000.00 VAR"}, {15, 32768, 1452, "0.31 VI"},
      {42, 0, 1240, "-60000.00 W"},    {36, 0, 1453, "-1.000"},           {41, 65535, 1235, "65.00"},
      {1, 65535, 1403, "50.00 A"},     {8, 65535, 1408, "800.00 V"},      {90, 65535, ids::kTemperature, "80.00 ℃"},
      {91, 65535, ids::kHumidity, "100.00 %R"}, {55, 65535, CRegisterMapMeterPage::kNeutral, "5.00 A"},
  };
  for (const Value& v : values) SetInput(v.reg, v.code);
  // energies: A 0x80000001, B 0x7FFFFFFF, C 0x80000000
  SetInput(18, 0x0001), SetInput(19, 0x8000);
  // Energies are 32 bits wide, low word in the lower register, with zero at 0x80000000. Phase B's
  // words 0xFFFF and 0x7FFF make 0x7FFFFFFF, one count below zero, so it must show a minus sign;
  // phase A is one count above. Swapped words or a missing offset would give huge values.
  SetInput(20, 0xFFFF), SetInput(21, 0x7FFF);
  SetInput(22, 0x0000), SetInput(23, 0x8000);
  CRegisterMapMeterPage* page = Open();
  ASSERT_TRUE(Cycles(page, 1));
  // The page is stopped before its edits are compared, so no later cycle can change them between
  // two checks.
  Stop(page);
  for (const Value& v : values) EXPECT_EQ(Text(page, v.edit), v.text) << v.reg;
  EXPECT_EQ(Text(page, 1219), "0.01");
  EXPECT_EQ(Text(page, 1225), "-0.01");
  EXPECT_EQ(Text(page, 1231), "0.00");
  EXPECT_FALSE(page->ReaderRunning()) << "stop joins the cycle under way";
}

// The 47 columns are the time, 12 per phase and 10 totals: 1 + 36 + 10. Phase B's alarm is
// therefore at 1 + 12 = 13 and the totals start at 1 + 36 = 37, which puts temperature at 44 and
// neutral current at 46.
TEST_F(RegisterMapMeters, EveryCycleRecordsOneRowOfTheHeadersFields) {
  QTemporaryDir dir;
  const QString path = dir.filePath("meter.csv");
  SetCoil(801, 1);
  CRegisterMapMeterPage* page = Open();
  Record(page, path);
  ASSERT_TRUE(Cycles(page, 2));
  Stop(page);
  const QStringList lines = Lines(path);
  // At least the header and two rows; there may be more, because another cycle can finish before
  // Stop takes hold.
  ASSERT_GE(lines.size(), 3);
  const QStringList header = Fields(lines[0]);
  ASSERT_EQ(header.size(), 47);
  EXPECT_EQ(header.mid(0, 3), (QStringList{"Time", "报警状态A", "电流A"}));
  EXPECT_EQ(header[13], "报警状态B");
  EXPECT_EQ(header.mid(37), (QStringList{"总有功功率", "总无功功率", "总视在功率", "总有功电度", "总无功电度", "总视在电度",
                                         "总功率因数", "温度", "湿度", "零线电流"}));
  const QStringList row = Fields(lines[1]);
  ASSERT_EQ(row.size(), 47);
  EXPECT_EQ(row[1], "0");
  EXPECT_EQ(row[13], "1") << "phase B's alarm coil";
  // The simulator's code 19661 on a 50 A range gives 19661 x 50 / 65535 = 15.00.
  EXPECT_EQ(row[2], "15.00 A");
  EXPECT_EQ(row[44], "25.00 ℃");
  EXPECT_EQ(row[46], "0.30 A");
  // Width is counted in code page 936 bytes, where a Chinese character takes two, so each of the
  // 47 fields fills 20 bytes. Counting QString characters would give a smaller number for the
  // header.
  for (const QString& line : lines.mid(0, 2)) EXPECT_EQ(kiv::codepage::toCp936(line).size(), 47 * 20);
}

// A cycle whose block failed is no row: the display keeps the last values.
TEST_F(RegisterMapMeters, AFailedBlockWritesNoRowAndItsValuesAreNotRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath("meter.csv");
  CRegisterMapMeterPage* page = Open();
  Record(page, path);
  ASSERT_TRUE(Cycles(page, 1));
  // The refusal is set while the page is still acquiring, so a cycle already under way may yet
  // succeed.
  FailReads(kMeter, 0, 1);
  SetInput(0, 0);
  const int done = page->ReadingsDone();
  // Two more finished cycles are needed: the first may have read its block before the refusal, the
  // second began after it. ReadingsDone() counts failed cycles too, otherwise this wait would time
  // out.
  ASSERT_TRUE(waitUntil([&] { return page->ReadingsDone() >= done + 2; }));
  Stop(page);
  EXPECT_EQ(Text(page, 1401), "") << "not the last good cycle's 15.00 A";
  EXPECT_GE(LogCount("读取数据失败！"), 1);
  // ReadingsShown() counts the good cycles, so the file can be checked exactly although the number
  // of good cycles before the refusal is not fixed.
  EXPECT_EQ(Lines(path).size(), 1 + page->ReadingsShown()) << "the header and one row per good cycle";
}

// A lamp's picture depends on two inputs: the phase's mode, held in registers 430 to 432, and its
// coil, 800 to 802. Phases A and B both have their coil set here, so the difference between their
// lamps comes from the mode alone.
TEST_F(RegisterMapMeters, LampsFollowTheAlarmModesAndTheirCoils) {
  SetCoil(800, 1);
  SetCoil(801, 1);
  SetHolding(431, 1);  // phase B latches
  CRegisterMapMeterPage* page = Open();
  // The modes come from the alarm pop-up's pass, which ends after the page's own settings. A cycle
  // shown before that would have no mode for phase B and could not be expected to show On.
  ASSERT_TRUE(waitUntil([&] { return page->Modes()[1].Optional() == 1; })) << "the alarm pop-up reports its modes";
  ASSERT_TRUE(Cycles(page, 1));
  Stop(page);
  const int* lamps = CRegisterMapMeterPage::kLamps;
  EXPECT_EQ(Lamp(page, lamps[0]), kiv::PictureState::Neutral) << "mode 0: grey whatever its coil";
  EXPECT_EQ(Lamp(page, lamps[1]), kiv::PictureState::On) << "red";
  EXPECT_EQ(Lamp(page, lamps[2]), kiv::PictureState::Neutral);
  for (int p : {0, 1}) {
    ASSERT_TRUE(click(page, CRegisterMapMeterPage::kClearAlarm[p]));
    EXPECT_EQ(Coil(800 + p), 0);
    // The click shows Off for phase A too, although its mode is 0. The next cycle applies the mode
    // rule again and turns it back to Neutral, while phase B stays Off because its coil is now 0.
    EXPECT_EQ(Lamp(page, lamps[p]), kiv::PictureState::Off) << "green until the next refresh";
  }
  ASSERT_TRUE(Cycles(page, 1));
  Stop(page);
  EXPECT_EQ(Lamp(page, lamps[0]), kiv::PictureState::Neutral);
  EXPECT_EQ(Lamp(page, lamps[1]), kiv::PictureState::Off);
  // a coil whose read fails shows the unknown picture, and its field is empty
  FailReads(kMeter, 801, 1);
  // The mode is still known here, yet the unread coil decides: Unknown must not be drawn as Off,
  // which would read as no alarm.
  ASSERT_TRUE(Cycles(page, 1));
  Stop(page);
  EXPECT_EQ(Lamp(page, lamps[1]), kiv::PictureState::Unknown);
  EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(page, lamps[1])->shownPicture(), m_pictures.m_hbmAlarmUnknown);
  FailReads(kMeter, 801, 0);
  ASSERT_TRUE(Cycles(page, 1));
  Stop(page);
  EXPECT_EQ(Lamp(page, lamps[1]), kiv::PictureState::Off) << "back with the next good read";
}

// The refused setting must go back to the value in force in both places, the edit and Setting(),
// because scaling uses the latter. The other five are written in spite of the refusal.
TEST_F(RegisterMapMeters, SetRangeWritesEachSettingAndScalesOnlyWithAcceptedOnes) {
  CRegisterMapMeterPage* page = Open();
  const std::pair<int, const char*> typed[] = {{ids::kVoltageRange, "200"}, {ids::kCurrentRange, "10"},
                                               {ids::kCtRatio, "2"},        {CRegisterMapMeterPage::kPtRatio, "3"},
                                               {CRegisterMapMeterPage::kNeutralRange, "6"},
                                               {CRegisterMapMeterPage::kNeutralRatio, "7"}};
  for (const auto& [id, text] : typed) kiv::setItemText(page, id, text);
  FailWrites(kMeter, 256, 1);
  // Called to drop the frames collected so far, so that the next Firsts() sees just what the click
  // sends. Firsts() empties the collection as well, which is why later checks need no such call.
  SentFrames();
  ASSERT_TRUE(click(page, ids::kSetRange));
  EXPECT_EQ(Firsts(16), (std::vector<int>{256, 257, 259, 260, 271, 270})) << "every setting is tried";
  EXPECT_EQ(LogCount("设置电压量程失败!"), 1);
  EXPECT_EQ(Text(page, ids::kVoltageRange), "400");
  EXPECT_EQ(page->Setting(MapSetting::VoltageRange).Optional(), std::optional<uint16_t>(400));
  EXPECT_EQ(page->Setting(MapSetting::CurrentRange).Optional(), std::optional<uint16_t>(10));
  EXPECT_EQ(Holding(kMeter, 270), 7);
  ASSERT_TRUE(Cycles(page, 1));
  Stop(page);
  // 19661 x 10 x 2 / 65535 is 6.00 A. The expected text is rounded through float first, so that it
  // agrees with a value held in single precision.
  EXPECT_EQ(Text(page, 1401), QString::asprintf("%.2f A", double(float(19661.0 * 10 * 2 / 65535.0)))) << "10 A x CT 2";

  // 70000 is a number but does not fit a 16-bit register, and "abc" is no number. Both take the
  // same path: one box, no write, and the last accepted value back in the edit. One bad edit stops
  // the whole set, including the valid ones.
  for (const char* bad : {"70000", "abc"}) {
    SCOPED_TRACE(bad);
    m_boxes.clear();
    kiv::setItemText(page, ids::kCurrentRange, bad);
    ASSERT_TRUE(click(page, ids::kSetRange));
    EXPECT_TRUE(Firsts(16).empty()) << "nothing is written";
    EXPECT_EQ(m_boxes.messages(), QStringList{"请输入0~65535范围内的整数"});
    EXPECT_EQ(Text(page, ids::kCurrentRange), "10");
    type(page, CRegisterMapMeterPage::kSafeTime, bad);
    // Cleared again after the typing, so that the one box counted below belongs to the click.
    m_boxes.clear();
    ASSERT_TRUE(click(page, CRegisterMapMeterPage::kSetSafeTime));
    EXPECT_TRUE(Firsts(16).empty());
    EXPECT_EQ(m_boxes.messages(), QStringList{"请输入0~65535范围内的整数"});
    EXPECT_EQ(Text(page, CRegisterMapMeterPage::kSafeTime), "100");
  }
}

TEST_F(RegisterMapMeters, EnergiesClearThroughTheirRegisters) {
  CRegisterMapMeterPage* page = Open();
  ASSERT_TRUE(Cycles(page, 1));
  Stop(page);
  // With 265 refused, phase A's clear succeeds and phase B's fails in the same run. Each phase has
  // its own register, and 267, used by the clear-all button, lies outside the refusal.
  FailWrites(kMeter, 265, 1);
  SentFrames();
  for (int id : {ids::kClearPhase[0], ids::kClearPhase[1]}) ASSERT_TRUE(click(page, id));
  EXPECT_EQ(Firsts(6), (std::vector<int>{264, 265}));
  EXPECT_TRUE(Text(page, 1219).isEmpty());
  EXPECT_EQ(Text(page, 1225), "0.00") << "refused: phase B keeps its values";
  EXPECT_EQ(LogCount("清除B相电度值失败"), 1);
  ASSERT_TRUE(click(page, ids::kClearAll));
  EXPECT_EQ(Firsts(6), std::vector<int>{267});
  // Phases B and C are emptied at once by the one write to 267. Phase B's earlier refusal leaves
  // nothing behind.
  for (int id : {1225, 1226, 1237, 1231, 1232, 1238}) EXPECT_TRUE(Text(page, id).isEmpty()) << id;
  EXPECT_EQ(Text(page, 1243), "0.00") << "the totals wait for the next refresh";
}

// 400 V and PT 1: the limits of a phase watching voltage.
TEST_F(RegisterMapMeters, LimitsAreCodesOfTheWatchedFullScale) {
  SetHolding(300, 32768);
  SetHolding(364, 0);
  SetHolding(431, 1);
  SetHolding(301, 65535);
  SetHolding(561, 2);  // phase B watches current
  CRegisterMapMeterPage* page = Open();
  CMeterAlarmDlg* dlg = Alarm(page);
  // 32768 x 400 / 65535 = 200.00 V for phase A. Phase B's full code 65535 gives 50.00, since its
  // signal register holds 2 and the scale is then the current range.
  EXPECT_EQ(Text(dlg, CMeterAlarmDlg::kUpper[0]), "200.00");
  EXPECT_EQ(Text(dlg, CMeterAlarmDlg::kUpper[1]), "50.00");
  EXPECT_FALSE(kiv::item(dlg, CMeterAlarmDlg::kSet[0])->isEnabled()) << "mode 0";
  // A mode other than 0 is needed before the limits can be set, because the Set button is disabled
  // in mode 0.
  ASSERT_TRUE(choose(dlg, CMeterAlarmDlg::kMode[0], 2));
  EXPECT_EQ(Holding(kMeter, 430), 2);
  EXPECT_EQ(page->Modes()[0].Optional(), 2) << "reported to the page";
  SentFrames();
  type(dlg, CMeterAlarmDlg::kUpper[0], "100");
  type(dlg, CMeterAlarmDlg::kLower[0], "50.5");
  ASSERT_TRUE(click(dlg, CMeterAlarmDlg::kSet[0]));
  EXPECT_EQ(Firsts(16), (std::vector<int>{300, 364})) << "upper first";
  // The code is cut off, not rounded: 100 x 65535 / 400 = 16383.75 becomes 16383, and 50.5 x 65535
  // / 400 = 8273.8 becomes 8273.
  EXPECT_EQ(Holding(kMeter, 300), 16383);
  EXPECT_EQ(Holding(kMeter, 364), 8273);

  struct Refused {
    const char* upper;
    const char* lower;
  };
  // Each pair has one bad value and one good one: above the 400 V full scale, below zero, and not
  // a number. The pair is checked before either limit is written, so the module never holds one
  // new and one old limit.
  for (const Refused& r : {Refused{"500", "0"}, Refused{"100", "-1"}, Refused{"abc", "1"}}) {
    SCOPED_TRACE(r.upper);
    m_boxes.clear();
    type(dlg, CMeterAlarmDlg::kUpper[0], r.upper);
    type(dlg, CMeterAlarmDlg::kLower[0], r.lower);
    ASSERT_TRUE(click(dlg, CMeterAlarmDlg::kSet[0]));
    EXPECT_TRUE(Firsts(16).empty());
    EXPECT_EQ(m_boxes.messages(), QStringList{"请输入0~400范围内的数值"});
  }
  type(dlg, CMeterAlarmDlg::kUpper[0], "0");
  type(dlg, CMeterAlarmDlg::kLower[0], "0");
  ASSERT_TRUE(click(dlg, CMeterAlarmDlg::kSet[0]));
  // Both values are within 0 to 400, so this is a separate rule from the range check.
  EXPECT_TRUE(Firsts(16).empty()) << "\"0\" and \"0\" write nothing";

  // from voltage to current: the limits are read again and shown in amperes
  SetHolding(300, 65535);
  ASSERT_TRUE(choose(dlg, CMeterAlarmDlg::kSignal[0], 1));
  // The register holds the list row plus one: row 1, current, is written as 2.
  EXPECT_EQ(Holding(kMeter, 560), 2);
  EXPECT_EQ(Text(dlg, CMeterAlarmDlg::kUpper[0]), "50.00");
}

// Every read of the hidden pop-up's pass that fails is a row of its own, naming the module and the
// phase, and no box; what failed is shown empty, the others as read.
// A limit read again after a signal change: refused, its edit is not read (empty, not the limit
// of the other full scale) with the box; the next read shows it again.
TEST_F(RegisterMapMeters, ALimitReReadThatFailsIsEmptyUntilItIsRead) {
  SetHolding(300, 32768);
  CRegisterMapMeterPage* page = Open();
  CMeterAlarmDlg* dlg = Alarm(page);
  ASSERT_EQ(Text(dlg, CMeterAlarmDlg::kUpper[0]), "200.00");
  // Register 300 alone is refused, so the write of the new signal and the read of the lower limit
  // at 364 still succeed.
  FailReads(kMeter, 300, 1);
  m_boxes.clear();
  ASSERT_TRUE(choose(dlg, CMeterAlarmDlg::kSignal[0], 1));
  EXPECT_EQ(Text(dlg, CMeterAlarmDlg::kUpper[0]), "") << "not 200.00 in the other unit";
  EXPECT_FALSE(Text(dlg, CMeterAlarmDlg::kLower[0]).isEmpty()) << "its own read answered";
  EXPECT_EQ(m_boxes.messages().size(), 1) << m_boxes.messages().join('|').toStdString();
  FailReads(kMeter, 300, 0);
  // Choosing the first signal again starts another read of the limits. Register 300 still holds
  // 32768, so the same 200.00 V comes back.
  ASSERT_TRUE(choose(dlg, CMeterAlarmDlg::kSignal[0], 0));
  EXPECT_EQ(Text(dlg, CMeterAlarmDlg::kUpper[0]), "200.00") << "read again";
}

TEST_F(RegisterMapMeters, EveryFailedAlarmReadIsARowAndItsFieldIsEmpty) {
  SetHolding(301, 65535);
  SetHolding(430, 1);
  // Two registers from 364 cover 364 and 365. Phase C's limit at 366 stays readable and shows that
  // the pass goes on after a failure.
  FailReads(kMeter, 364, 2);  // the lower limits of phases A and B
  m_boxes.clear();
  ClearLog();
  CRegisterMapMeterPage* page = Open();
  CMeterAlarmDlg* dlg = Alarm(page);
  EXPECT_EQ(LogCount("获取A相下限报警值失败"), 1);
  EXPECT_EQ(LogCount("获取B相下限报警值失败"), 1);
  EXPECT_EQ(LogCount("获取C相下限报警值失败"), 0);
  EXPECT_EQ(LogModel("获取A相下限报警值失败"), page->m_strModel);
  // The filter keeps just the boxes about failed reads, so a box on another subject would not fail
  // the test.
  EXPECT_TRUE(m_boxes.messages().filter(QStringLiteral("获取")).isEmpty());
  EXPECT_EQ(Text(dlg, CMeterAlarmDlg::kUpper[1]), "400.00");
  EXPECT_EQ(Text(dlg, CMeterAlarmDlg::kLower[0]), "");
  EXPECT_EQ(Text(dlg, CMeterAlarmDlg::kLower[1]), "");
  EXPECT_FALSE(Text(dlg, CMeterAlarmDlg::kLower[2]).isEmpty());
}

// Opened and started on a silent module, a cycle's three failed alarm coils are one row; once the
// module answers, a Start after Stop reads the settings again before it acquires, so the ranges,
// ratios and safe time show and the cycle's values are scaled.
TEST_F(RegisterMapMeters, AStartOnASilentModuleReadsTheSettingsAgainOnceItAnswers) {
  // Full code for one current, so the value checked at the end comes from a register the test
  // controls.
  SetInput(1, 65535);
  SetSilent(kMeter, true);
  ClearLog();
  CRegisterMapMeterPage* page = Open();
  EXPECT_EQ(Text(page, ids::kVoltageRange), "");
  // Start works although no setting could be read: it waits for the first pass to end, not for it
  // to succeed.
  ASSERT_TRUE(click(page, ids::kStart));
  ASSERT_TRUE(waitUntil([&] { return page->IsAcquiring() && page->ReadingsDone() > 0; }));
  EXPECT_EQ(LogCount("读取报警状态失败！"), 1) << LogTexts().join('|').toStdString();
  // The module answers again before Stop, so the reads that the next Start makes can succeed.
  SetSilent(kMeter, false);
  Stop(page);
  ASSERT_TRUE(Cycles(page, 1));
  Stop(page);
  EXPECT_EQ(Text(page, ids::kVoltageRange), "400");
  EXPECT_EQ(Text(page, CRegisterMapMeterPage::kNeutralRange), "5");
  EXPECT_EQ(Text(page, CRegisterMapMeterPage::kSafeTime), "100");
  EXPECT_FALSE(Text(page, 1403).isEmpty()) << "scaled by the settings read again";
}

// A silent module: every field of the pop-ups is unread (no selection, empty, the unknown
// picture), every failure a row, no box from the hidden windows; a click writes no guess.
TEST_F(RegisterMapMeters, SilentModuleLeavesThePopUpsUnreadWithRowsAndNoBoxes) {
  m_boxes.clear();
  SetSilent(kMeter, true);
  CRegisterMapMeterPage* page = Open();
  CMeterAlarmDlg* alarm = Alarm(page);
  CMeterRelayDlg* relay = Relay(page);
  // This pop-up is made by the test, so the test destroys it at the end. Relay() supplies the
  // other one, and the two together explain the doubled output rows.
  auto* other = new CQMR3275NT_DO(kCom, kMeter);
  other->CreateForPage(page);
  ASSERT_TRUE(waitUntil([&] { return other->Shown(); }));
  const QStringList boxes = m_boxes.messages().filter(QStringLiteral("获取"));
  EXPECT_EQ(boxes, (QStringList{"获取安全通信时间失败！", "获取安全通信模式失败！"})) << "the page's own, not the pop-ups'";
  for (const char* phase : {"A", "B", "C"}) {
    EXPECT_EQ(LogCount(QStringLiteral("获取%1相报警模式失败").arg(phase)), 1) << phase;
    EXPECT_EQ(LogCount(QStringLiteral("获取%1相DO输出状态失败").arg(phase)), 2) << phase << ": both passes";
  }
  EXPECT_GE(LogCount("获取DO输出状态失败"), 1) << "the read for the reported modes";
  for (const char* row : {"获取A相报警模式失败", "获取C相DO上电值失败"})
    EXPECT_EQ(LogModel(row), page->m_strModel) << row;
  // One row is the page's, the other comes from this second relay pop-up, which has a safe time
  // edit of its own.
  EXPECT_EQ(LogCount("获取安全通信时间失败"), 2);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(alarm, CMeterAlarmDlg::kMode[p])), -1);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(alarm, CMeterAlarmDlg::kSignal[p])), -1);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(alarm, CMeterAlarmDlg::kRange[p])), -1);
    EXPECT_EQ(Text(alarm, CMeterAlarmDlg::kUpper[p]), "");
    EXPECT_FALSE(kiv::isItemEnabled(alarm, CMeterAlarmDlg::kSet[p]));
    for (const int* ids : {CMeterRelayDlg::kOutput, CMeterRelayDlg::kSafe, CMeterRelayDlg::kPowerOn})
      EXPECT_EQ(Lamp(relay, ids[p]), kiv::PictureState::Unknown);
    EXPECT_EQ(Lamp(page, CRegisterMapMeterPage::kLamps[p]), kiv::PictureState::Unknown);
  }
  for (int id : {ids::kVoltageRange, ids::kCurrentRange, ids::kCtRatio, CRegisterMapMeterPage::kSafeTime})
    EXPECT_EQ(Text(page, id), "") << id;
  EXPECT_EQ(Text(other, CMeterRelayDlg::kSafeTime), "");
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(other, CMeterRelayDlg::kSafeMode)), -1);
  // a click on an unread coil reads it first; silent, nothing is written and the failure is a row
  SentFrames();
  m_boxes.clear();
  ClearLog();
  // The picture is Unknown, so there is no state to invert. The click must read the coil before it
  // can write the opposite value, and without an answer it stops there. The user caused this read,
  // so it gives a box as well as a row.
  ASSERT_TRUE(click(relay, CMeterRelayDlg::kSafe[0]));
  EXPECT_TRUE(Firsts(15).empty());
  EXPECT_EQ(m_boxes.messages(), QStringList{"获取DO安全值失败！"});
  EXPECT_EQ(LogCount("获取A相DO安全值失败"), 1);
  // 设置量程 with the unread (empty) edits writes nothing
  ASSERT_TRUE(click(page, ids::kSetRange));
  EXPECT_TRUE(Firsts(16).empty());
  other->DestroyWindow();
  SetSilent(kMeter, false);
}

TEST_F(RegisterMapMeters, TheOtherAlarmPopUpWritesTheLowerLimitFirst) {
  SetHolding(430, 1);
  CRegisterMapMeterPage* page = Open();
  // The page's ranges are handed over at construction; the limits are scaled by them. Mode 1 was
  // set above because the Set button needs a nonzero mode.
  auto* dlg = new CQMR3275NT_ALARM(kCom, kMeter, page->m_Range);
  dlg->CreateForPage(page);
  ASSERT_TRUE(waitUntil([&] { return dlg->Shown(); }));
  EXPECT_EQ(kiv::item(dlg, CMeterAlarmDlg::kRange[0]), nullptr) << "no alarm range";
  SentFrames();
  type(dlg, CMeterAlarmDlg::kUpper[0], "300");
  type(dlg, CMeterAlarmDlg::kLower[0], "100");
  ASSERT_TRUE(click(dlg, CMeterAlarmDlg::kSet[0]));
  // The order is the reverse of the first alarm pop-up's, 300 then 364. Shared code must keep both
  // orders.
  EXPECT_EQ(Firsts(16), (std::vector<int>{364, 300}));
  SetHolding(364, 65535);
  ASSERT_TRUE(choose(dlg, CMeterAlarmDlg::kSignal[0], 1));
  EXPECT_EQ(Text(dlg, CMeterAlarmDlg::kLower[0]), "50.00") << "a new signal shows its limits in its own unit";
  dlg->DestroyWindow();
}

TEST_F(RegisterMapMeters, RelaysSwitchUnlessTheirAlarmDrivesThem) {
  SetCoil(66, 1);
  SetCoil(721, 1);
  SetHolding(431, 1);  // phase B's alarm drives its relay
  CRegisterMapMeterPage* page = Open();
  CMeterAlarmDlg* alarm = Alarm(page);
  CMeterRelayDlg* dlg = Relay(page);
  // Phase B's mode arrives apart from the relay pop-up's first pass. Until it is known, output B
  // cannot be expected to be grey.
  ASSERT_TRUE(waitUntil([&] { return dlg->m_Modes[1].Optional() == 1; }));
  const int* out = CMeterRelayDlg::kOutput;
  EXPECT_EQ(Lamp(dlg, out[0]), kiv::PictureState::Off);
  EXPECT_EQ(Lamp(dlg, out[1]), kiv::PictureState::Neutral) << "grey";
  EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(dlg, out[1])->shownPicture(), m_pictures.m_hbmDONone)
      << "the grey output picture, not the crossed one";
  EXPECT_EQ(Lamp(dlg, CMeterRelayDlg::kSafe[1]), kiv::PictureState::On);
  SentFrames();
  ASSERT_TRUE(click(dlg, out[1]));
  // The check covers requests of every function, so a read before the refusal to switch would fail
  // it too.
  EXPECT_TRUE(Requests().empty()) << "a click on an alarmed output does nothing";
  ASSERT_TRUE(click(dlg, CMeterRelayDlg::kSafe[1]));
  EXPECT_EQ(Coil(721), 0);
  ASSERT_TRUE(click(dlg, out[0]));
  EXPECT_EQ(Coil(65), 1);
  EXPECT_EQ(Lamp(dlg, out[0]), kiv::PictureState::On);

  WithModule(kMeter, [&](sim::SimModule& m, sim::CallModule&) {
    // Starts 65 to 67 are the three outputs. Reads are not affected, so the read-back below still
    // works with the behaviour in place.
    m.attach(std::make_unique<FailCoilWritesAt>(65, 3));
    return 0;
  });
  m_boxes.clear();
  ASSERT_TRUE(click(dlg, out[0]));
  EXPECT_EQ(m_boxes.messages(), QStringList{"设置开关量DO失败"});
  EXPECT_EQ(Lamp(dlg, out[0]), kiv::PictureState::On) << "refused: the image stays";

  // phase B back to "不报警": the outputs are read again, on the worker, and B shows in colour
  SentFrames();
  // Taken before the mode is changed, because the worker may finish its read before the wait
  // begins.
  const int reads = dlg->ReadBacksDone();
  ASSERT_TRUE(choose(alarm, CMeterAlarmDlg::kMode[1], 0));
  ASSERT_TRUE(waitUntil([&] { return dlg->ReadBacksDone() > reads; }));
  std::vector<Request> coilReads;
  for (const Request& r : Requests())
    if (r.function == 1) coilReads.push_back(r);
  // One request for three coils: a read per output would triple the bus traffic and could mix
  // states from different moments.
  ASSERT_EQ(coilReads.size(), 1u);
  EXPECT_EQ(coilReads[0].first, 65);
  EXPECT_EQ(coilReads[0].count, 3);
  // Coil 66 was on from the start; the grey picture merely hid it while the alarm was in charge.
  EXPECT_EQ(Lamp(dlg, out[1]), kiv::PictureState::On);

  FailReads(kMeter, 65, 1);
  m_boxes.clear();
  ClearLog();
  ASSERT_TRUE(choose(alarm, CMeterAlarmDlg::kMode[1], 1));
  ASSERT_TRUE(waitUntil([&] { return dlg->ReadBacksDone() > reads + 1; }));
  EXPECT_EQ(LogCount("获取DO输出状态失败"), 1);
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << "the relay pop-up is hidden: a row, no box";
}

// Read back on the timer: a failed read shows the outputs not read (the unknown picture, not the
// last states; a driven one stays grey), one row for the run; the next good read brings them back.
TEST_F(RegisterMapMeters, AFailedReadBackShowsTheOutputsNotReadUntilTheNextGoodOne) {
  SetCoil(65, 1);
  SetHolding(431, 1);  // phase B's alarm drives its relay
  CRegisterMapMeterPage* page = Open();
  CMeterRelayDlg* dlg = Relay(page);
  ASSERT_TRUE(waitUntil([&] { return dlg->m_Modes[1].Optional() == 1; }));
  const int* out = CMeterRelayDlg::kOutput;
  ASSERT_EQ(Lamp(dlg, out[0]), kiv::PictureState::On);
  ClearLog();
  FailReads(kMeter, 65, 1);
  kiv::setItemText(dlg, CMeterRelayDlg::kInterval, "20");
  ASSERT_TRUE(click(dlg, CMeterRelayDlg::kReadBack));
  const int reads = dlg->ReadBacksDone();
  // Three finished reads make sure that several ticks have failed, so the single row below shows
  // that repeats are held back. ReadBacksDone() counts failed reads too.
  ASSERT_TRUE(waitUntil([&] { return dlg->ReadBacksDone() >= reads + 3; }));
  EXPECT_EQ(Lamp(dlg, out[0]), kiv::PictureState::Unknown) << "not the last state";
  EXPECT_EQ(Lamp(dlg, out[2]), kiv::PictureState::Unknown);
  EXPECT_EQ(Lamp(dlg, out[1]), kiv::PictureState::Neutral) << "driven by its alarm: grey";
  EXPECT_EQ(LogCount("获取DO状态失败"), 1) << "one row for the run";
  FailReads(kMeter, 65, 0);
  // The wait is on the lamp and not on the count, because a read already under way when the
  // refusal is lifted may still end as failed.
  ASSERT_TRUE(waitUntil([&] { return Lamp(dlg, out[0]) == kiv::PictureState::On; })) << "back";
  EXPECT_EQ(Lamp(dlg, out[2]), kiv::PictureState::Off);
  // The second click on the button stops the timer.
  ASSERT_TRUE(click(dlg, CMeterRelayDlg::kReadBack));
  EXPECT_TRUE(m_boxes.messages().filter(QStringLiteral("获取DO")).isEmpty()) << "a tick's failure is a row, no box";
}

TEST_F(RegisterMapMeters, ReadBackKeepsItsIntervalRuleAndReadsOnTheWorker) {
  CRegisterMapMeterPage* page = Open();
  CMeterRelayDlg* dlg = Relay(page);
  struct Case {
    const char* typed;
    int interval;
    const char* box;  // none: no box
  };
  const char* const clamp = "DO回读时间间隔不建议小于20ms，此处强制将时间间隔设置为默认值500ms。";
  // The rows depend on their order. "19" is just under the limit and is forced to 500, "20" is the
  // smallest value accepted, and "x" keeps the interval in force, the 20 left by the row before
  // it.
  const Case cases[] = {{"19", 500, clamp}, {"20", 20, nullptr}, {"x", 20, "请输入一个整数。"}, {"1000", 1000, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    kiv::setItemText(dlg, CMeterRelayDlg::kInterval, c.typed);
    ASSERT_TRUE(click(dlg, CMeterRelayDlg::kReadBack));
    EXPECT_EQ(dlg->timerInterval(CMeterRelayDlg::kReadBackTimer), c.interval);
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList{});
    EXPECT_EQ(Text(dlg, CMeterRelayDlg::kInterval), QString::number(c.interval)) << "the interval in force is shown";
    EXPECT_FALSE(kiv::item(dlg, CMeterRelayDlg::kInterval)->isEnabled());
    ASSERT_TRUE(click(dlg, CMeterRelayDlg::kReadBack));
    // No timer runs between cases, so each case starts one afresh and -1 shows that it has
    // stopped.
    EXPECT_EQ(dlg->timerInterval(CMeterRelayDlg::kReadBackTimer), -1);
  }
  SetCoil(67, 1);
  SentFrames();
  const int before = dlg->ReadBacksDone();
  // The tick is called by hand with the timer stopped, so exactly one read follows and the counts
  // below can be compared with == and not >=.
  dlg->OnTimer(CMeterRelayDlg::kReadBackTimer);
  // The worker may already be on the wire; what the tick itself must not do is read and show.
  EXPECT_EQ(dlg->ReadBacksDone(), before) << "the tick only asks the worker";
  ASSERT_TRUE(waitUntil([&] { return dlg->ReadBacksDone() == before + 1; }));
  EXPECT_EQ(Lamp(dlg, CMeterRelayDlg::kOutput[2]), kiv::PictureState::On);
  FailReads(kMeter, 65, 1);
  dlg->OnTimer(CMeterRelayDlg::kReadBackTimer);
  ASSERT_TRUE(waitUntil([&] { return dlg->ReadBacksDone() == before + 2; }));
  EXPECT_EQ(LogCount("获取DO状态失败"), 1);
  EXPECT_EQ(Lamp(dlg, CMeterRelayDlg::kOutput[2]), kiv::PictureState::Unknown) << "failed: not read";
}

TEST_F(RegisterMapMeters, TheOtherRelayPopUpClearsItsFlagWhenClosed) {
  CRegisterMapMeterPage* page = Open();
  auto* dlg = new CQMR3275NT_DO(kCom, kMeter);
  dlg->CreateForPage(page);
  ASSERT_TRUE(waitUntil([&] { return dlg->Shown(); }));
  EXPECT_EQ(Text(dlg, CMeterRelayDlg::kSafeTime), "100");
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    SetHolding(272, 1);
    m_boxes.clear();
    // A count of 0 refuses nothing, so the first round tests a normal close and the second a
    // refused write of the flag.
    FailWrites(kMeter, 272, refused ? 1 : 0);
    dlg->show();
    dlg->close();
    // The window closes even when the module refuses: the failure is reported, but the user is not
    // held in the window.
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(Holding(kMeter, 272), refused ? 1 : 0);
    EXPECT_EQ(m_boxes.messages(), refused ? QStringList{"DO界面退出失败!"} : QStringList{});
    EXPECT_EQ(LogCount("DO界面退出失败"), refused ? 1 : 0);
    // Rows are cleared at the end of each round, so the count expected in the next one starts from
    // zero.
    ClearLog();
  }
  // Esc closes as the close box does: the module is told the window is gone
  FailWrites(kMeter, 0, 0);
  SetHolding(272, 1);
  dlg->show();
  // A Qt dialog handles Esc apart from the close box, so without its own handling this path could
  // hide the window and leave register 272 at 1.
  QTest::keyClick(dlg, Qt::Key_Escape);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(Holding(kMeter, 272), 0);
  FailWrites(kMeter, 0, 0);
  type(dlg, CMeterRelayDlg::kSafeTime, "70000");
  ASSERT_TRUE(click(dlg, CMeterRelayDlg::kSetSafeTime));
  // 70000 is above the 16-bit limit, so the register keeps 100 and the edit goes back to it.
  EXPECT_EQ(Holding(kMeter, 514), 100);
  EXPECT_EQ(Text(dlg, CMeterRelayDlg::kSafeTime), "100");
  dlg->DestroyWindow();
}

// Round 0 closes the page right after it is made, round 1 right after Start, so the worker can be
// busy with different work each time. The test passes if both closes return without a crash or a
// hang.
TEST_F(RegisterMapMeters, DestroyingThePageMidReadIsClean) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto* page = MakePage<CRegisterMapMeterPage>(k3275D, kMeter);
    ASSERT_NE(page, nullptr);
    if (round == 1) {
      // Start is disabled until the settings pass has ended, so the click needs this wait.
      ASSERT_TRUE(waitUntil([&] { return page->ParamsRead(); }));
      ASSERT_TRUE(click(page, ids::kStart));
    }
    ClosePage(page);  // while the settings, the pop-ups' passes or a cycle are under way
  }
  SUCCEED();
}

}  // namespace
}  // namespace maptest

// The live AO list and the AO parameter list against the two simulated register-level AI/AO
// modules (with slope registers, and without on the QMR-3518).
#include "dialogs/analog/AIParamLists.h"
#include "dialogs/analog/CAIPanel.h"
#include "dialogs/analog/CAODlg.h"
#include "dialogs/analog/CAOListDlg.h"
#include "dialogs/analog/CAOParam.h"
#include "dialogs/analog/CAOParamList.h"
#include "platform/Clock.h"
#include "platform/DialogBuilder.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QSlider>

#include <array>
#include <memory>
#include <vector>

namespace {

using kiv::batch::IDC_APPLY_ALL;
using kiv::batch::IDC_EXPORT;
using kiv::batch::IDC_GET_ALL;
using kiv::batch::IDC_IMPORT;
using kiv::batch::IDC_SET_ALL;
using namespace qmrmap;

// Both modules have two AO channels. Their registers are laid out alike: channel 0 has its output
// at 791, power-on value at 856, safe value at 921, range at 986 and slope at 1051, and channel 1
// has the next register of each block.
constexpr int k344E = 1, k3518 = 2;
constexpr uint32_t kCode344E = 0xB93A415E, kCode3518 = 0xB93A41D1;
constexpr int kChannels = 2;

// The codes of a record the module gave.
struct HeldCodes {
  // A field left out is a code of 0 that was read, which is not the same as a field that was not
  // read.
  uint16_t wRange = 0, wOutput = 0, wSafe = 0, wPowerOn = 0, wSlope = 0;
};
// A record as the module gave it: every field read.
SAOChannelData Held(HeldCodes c) {
  // Marks every field as read. A record made with {} instead has no field read, and the lists then
  // show blanks for it.
  return {.wRange = kiv::ReadOf(c.wRange), .wOutput = kiv::ReadOf(c.wOutput), .wSafe = kiv::ReadOf(c.wSafe),
          .wPowerOn = kiv::ReadOf(c.wPowerOn), .wSlope = kiv::ReadOf(c.wSlope)};
}

// A frame the host sent: function and first register.
struct Call {
  // Function 6 writes one register, 16 writes a block, and 4 reads. The value is not kept, so
  // tests check it through Value() on the module.
  int fc, reg;
  bool operator==(const Call&) const = default;
};
// Lets gtest print a call in readable form when two call lists differ; it is found by its argument
// type.
void PrintTo(const Call& c, std::ostream* os) { *os << "fc " << c.fc << " @" << c.reg; }

// The lists under test share m_records: they get a pointer to it, read their values there and
// store there what the module took. Tests therefore prepare a record first and then open a list,
// or change the record and ask for a redraw.
class AOListsTest : public kiv::test::SimulatedPort {
 protected:
  // The modules are named before the base SetUp runs. Each test starts with records that count as
  // read: 0 to 20 mA (code 11) with the other codes 0.
  void SetUp() override {
    m_modules = {{k344E, kCode344E, nullptr, "AI=8\nAO=2\n"}, {k3518, kCode3518, nullptr, "AI=4\nAO=2\n"}};
    SimulatedPort::SetUp();
    for (SAOChannelData& r : m_records) r = Held({.wRange = 11, .wOutput = 0, .wSafe = 0, .wPowerOn = 0, .wSlope = 0});
  }
  // The widgets were given m_port, so they must be gone before the base class takes the port down.
  void TearDown() override {
    m_widgets.clear();
    SimulatedPort::TearDown();
  }
  // Static arrays, because the lists are given a pointer and a count of 2. The row order matters
  // to tests that choose by row: on the QMR-344E row 0 is 0 to 5 V and row 1 is 0 to 20 mA.
  static const SRangeEntry* Ranges(bool is3518) {
    static const SRangeEntry r344[] = {{"0 ～ 5V", 13}, {"0 ～ 20mA", 11}};
    static const SRangeEntry r3518[] = {{"0 ～ 5V", 13}, {"1 ～ 5V", 130}};
    return is3518 ? r3518 : r344;
  }
  // The list has no parent, so m_widgets owns it and the returned pointer is valid until that
  // vector is cleared.
  CAOListDlg* Live(int address = k344E) {
    const bool is3518 = address == k3518;
    auto* list = new CAOListDlg(m_port, is3518 ? "QMR-3518" : "QMR-344E", address, kChannels, Ranges(is3518), 2,
                                m_records.data(), nullptr, &m_pacing);
    list->Create(CAOListDlg::IDD, nullptr);
    m_widgets.emplace_back(list);
    return list;
  }
  // With a live list given, its rows are passed on so that a set in a parameter row also refreshes
  // the live row of that channel. The live list must then outlast the use of this one.
  CAOParamList* Params(int address = k344E, CAOListDlg* live = nullptr) {
    const bool is3518 = address == k3518;
    auto* list = new CAOParamList(m_port, is3518 ? "QMR-3518" : "QMR-344E", address, Ranges(is3518), 2, kChannels,
                                  m_records.data(), live ? live->m_pRows.data() : nullptr);
    list->Create(CAOParamList::IDD, nullptr);
    m_widgets.emplace_back(list);
    return list;
  }
  // Returns the frames since the last call, so a bare Sent() drops what came before the step under
  // test. Bytes 2 and 3 hold the register, high byte first: 0x03 0x17 is 3 * 256 + 23 = 791.
  std::vector<Call> Sent() {
    std::vector<Call> calls;
    for (const QByteArray& f : SentFrames())
      if (f.size() >= 4) calls.push_back({uint8_t(f[1]), uint8_t(f[2]) << 8 | uint8_t(f[3])});
    return calls;
  }
  // Refuses writes to count registers from first on: 791, 2 covers the outputs of channels 0 and
  // 1. Reads are still answered.
  void FailWrites(int address, int first, int count) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(first, count));
    });
  }
  // The work goes on after the click returns, so results may be checked only once the list is no
  // longer busy. False means that the click failed or the wait ran out.
  static bool RunWorker(CBatchList* list, int button) {
    return kiv::test::click(list, button) && kiv::test::waitUntil([list] { return !list->IsBusy(); });
  }
  static QSlider* Slider(CAODlg* row) { return kiv::itemAs<QSlider>(row, CAODlg::IDC_SLIDER); }

  // Sized for the largest channel count, though the lists here use the first kChannels entries.
  std::array<SAOChannelData, kiv::ao::kMaxAoChannels> m_records{};
  kiv::ManualClock m_pacing;  // stands still: a drag's steps all fall in one pacing period
  // Owns the lists, which are created without a parent. Clearing it inside a loop gives the next
  // case fresh widgets.
  std::vector<std::unique_ptr<QWidget>> m_widgets;
};

TEST_F(AOListsTest, LiveRowWritesATypedValueInsideTheRangeOnly) {
  struct Case {
    const char* name;
    uint16_t range;
    const char* typed;
    int code;  // -1: refused
    const char* box = "超出量程范围";
  };
  // Codes run from 0 to 4095 over the range. 2.5 V of 0 to 5 V is 2.5 / 5 * 4095 = 2047.5, which
  // is cut to 2047, not rounded up.
  const Case cases[] = {
      {"maximum of 0..20 mA", 11, "20", 4095},
      {"minimum", 11, "0", 0},
      {"truncated toward zero", 13, "2.5", 2047},
      {"above the maximum", 11, "20.1", -1},
      {"below the minimum of 4..20 mA", 12, "3.9", -1},
      {"a range the table does not know", 255, "1", -1},
      // a text that is no number never moves the output (never to the range's minimum)
      {"not a finite number", 11, "nan", -1, "请输入一个数值"},
      {"not a number", 11, "abc", -1, "请输入一个数值"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_records[1] = Held({.wRange = c.range, .wOutput = 1000});
    // The module holds the same 1000 as the record, so a refused entry can be seen to leave both
    // alone.
    SetValue(k344E, bAoValue, 1, 1000);
    CAODlg* row = Live()->m_pRows[1];
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(row, CAODlg::IDC_VALUE, c.typed));
    ASSERT_TRUE(kiv::test::click(row, CAODlg::IDC_SET));
    if (c.code < 0) {
      EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(c.box)});
      EXPECT_EQ(Value(k344E, bAoValue, 1), 1000u);
      EXPECT_NE(kiv::itemText(row, CAODlg::IDC_VALUE), c.typed) << "the edit shows the record's output again";
      EXPECT_EQ(m_records[1].wOutput.Optional(), 1000);
    } else {
      EXPECT_TRUE(m_boxes.messages().isEmpty());
      EXPECT_EQ(Value(k344E, bAoValue, 1), uint32_t(c.code));
      EXPECT_EQ(m_records[1].wOutput.Optional(), c.code);
      EXPECT_EQ(Slider(row)->value(), c.code);
    }
    m_widgets.clear();
  }
  // The entry is valid this time, but the module refuses the write. Record, slider and edit must
  // all stay with code 5, about 0.024 mA, although 10 was typed.
  m_records[0] = Held({.wRange = 11, .wOutput = 5});
  CAODlg* row = Live()->m_pRows[0];
  const QString held = kiv::itemText(row, CAODlg::IDC_VALUE);
  ASSERT_FALSE(held.isEmpty());
  FailWrites(k344E, 791, 2);
  ASSERT_TRUE(kiv::test::type(row, CAODlg::IDC_VALUE, "10"));
  ASSERT_TRUE(kiv::test::click(row, CAODlg::IDC_SET));
  EXPECT_EQ(LogTexts(), QStringList{"设置AO输出值失败"});
  EXPECT_EQ(m_records[0].wOutput.Optional(), 5);
  EXPECT_EQ(Slider(row)->value(), 5);
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_VALUE), held) << "the module's output again, not the refused value";
}

// The first argument of WM_VALUES_READ asks for the read-back to be redrawn, the second for the
// remaining fields. The row reads the record again at that moment, so changing the record alone
// shows nothing.
TEST_F(AOListsTest, ValuesReadRedrawsTheAskedPartOnly) {
  m_records[0] = Held({.wRange = 13, .wOutput = 0, .wSafe = 0, .wPowerOn = 0, .wSlope = 3});
  CAOListDlg* list = Live();
  CAODlg* row = list->m_pRows[0];
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_RANGE), "0 ～ 5V");
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_SLOPE), "3:0.25V/S");
  // Every field changes at once, so any field redrawn without being asked for would stand out.
  m_records[0] = Held({.wRange = 11, .wOutput = 4095, .wSafe = 4095, .wPowerOn = 4095, .wSlope = 5});
  kiv::sendMessage(list, WM_VALUES_READ, 1, 0);
  // 4095 is already shown over the new 0 to 20 mA range, while the range text beside it still
  // reads 0 to 5 V.
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_READBACK), "20.000");
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_VALUE), "0.000");
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_SAFE), "0.000");
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_RANGE), "0 ～ 5V");
  kiv::sendMessage(list, WM_VALUES_READ, 0, 1);
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_VALUE), "20.000");
  EXPECT_EQ(Slider(row)->value(), 4095);
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_POWER_ON), "20.000");
  // The slope's unit follows the range: code 5 is 1 mA/S here and 1 V/S once the range is a
  // voltage.
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_SLOPE), "5:1mA/S");
  // A code the list has no name for shows its limits, or the bare code, never the name before;
  // a range without limits gives values as codes.
  m_records[0].wRange = kiv::ReadOf(uint16_t(15));
  kiv::sendMessage(list, WM_VALUES_READ, 0, 1);
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_RANGE), "0 ～ 2.5V");
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_SLOPE), "5:1V/S");
  m_records[0].wRange = kiv::ReadOf(uint16_t(255));
  kiv::sendMessage(list, WM_VALUES_READ, 0, 1);
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_RANGE), "255");
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_SLOPE), "5");
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_READBACK), "4095");
}

// A drag sends its first step at once and holds the later ones back, keeping just the newest. Four
// steps thus give two writes, 100 and then 4095; 200 and 300 are not sent.
TEST_F(AOListsTest, ADraggedSliderWritesAtMostOncePerPeriodAndAlwaysItsLastPosition) {
  CAODlg* row = Live()->m_pRows[1];
  Sent();
  for (int pos : {100, 200, 300, 4095}) Slider(row)->setValue(pos);  // a drag's steps
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_VALUE), "20.000");
  EXPECT_EQ(Value(k344E, bAoValue, 1), 100u) << "the first step at once";
  // The held position is written without m_pacing moving on, so the end of a drag does not depend
  // on the next pacing period.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Value(k344E, bAoValue, 1) == 4095u; }));
  EXPECT_EQ(Sent(), (std::vector<Call>{{6, 792}, {6, 792}}));
  EXPECT_EQ(m_records[1].wOutput.Optional(), 4095);

  FailWrites(k344E, 791, 2);
  // Opens a new pacing period, so that the first step of the second drag is tried at once and
  // fails there, ahead of the held one.
  m_pacing.advance(std::chrono::seconds(1));
  for (int pos : {10, 20, 30}) Slider(row)->setValue(pos);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !row->Pacer().pending() && LogTexts().size() == 2; }));
  EXPECT_EQ(LogTexts(), (QStringList{"设置AO输出值失败", "设置AO输出值失败"}));
  EXPECT_EQ(m_records[1].wOutput.Optional(), 4095);
  // Refused at once and at the release alike: the slider and its value back on the module's output.
  EXPECT_EQ(Slider(row)->value(), 4095);
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_VALUE), "20.000");
}

// The range goes first, because the codes that follow are worked out over it. The output is read
// back straight after, and the record changes from 0 to the module's 1234. The QMR-3518 has no
// slope registers, so its sequence ends one write earlier.
TEST_F(AOListsTest, RowSetWritesRangeReadsOutputThenSafePowerOnAndSlope) {
  struct Case {
    int address;
    std::vector<Call> calls;
  };
  const Case cases[] = {
      {k344E, {{6, 987}, {4, 792}, {6, 922}, {6, 857}, {6, 1052}}},
      {k3518, {{6, 987}, {4, 792}, {6, 922}, {6, 857}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    m_records[1] = Held({.wRange = 13, .wSlope = 2});
    SetValue(c.address, bAoValue, 1, 1234);
    auto* list = Params(c.address, Live(c.address));
    CAOParam* row = list->ParamRow(1);
    EXPECT_EQ(kiv::isItemEnabled(row, CAOParam::IDC_SLOPE), c.address == k344E);
    ASSERT_TRUE(kiv::test::type(row, CAOParam::IDC_SAFE, "5"));
    ASSERT_TRUE(kiv::test::type(row, CAOParam::IDC_POWER, "2.5"));
    if (c.address == k344E) {
      ASSERT_TRUE(kiv::test::choose(row, CAOParam::IDC_SLOPE, 4));
    }
    Sent();
    ASSERT_TRUE(kiv::test::click(row, CAOParam::IDC_SET));
    EXPECT_EQ(Sent(), c.calls);
    EXPECT_EQ(Value(c.address, bAoSafe, 1), 4095u) << "the range maximum is code 4095";
    EXPECT_EQ(m_records[1].wPowerOn.Optional(), 2047);
    EXPECT_EQ(m_records[1].wOutput.Optional(), 1234);
    // Without slope registers the record keeps its 2; no new value may be stored for a setting
    // that was not sent.
    EXPECT_EQ(m_records[1].wSlope.Optional(), c.address == k344E ? 4 : 2);
    // The codes the module took, over its range (not the typed texts).
    EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_SAFE_SHOWN), "5.00");
    // 2047 over 0 to 5 V is 2.4994, which shows as 2.50.
    EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_POWER_SHOWN), "2.50");
    m_widgets.clear();
  }
}

TEST_F(AOListsTest, RowSetRefusesValuesOutsideTheRangeAndAFailedRangeWriteStopsIt) {
  m_records[0] = Held({.wRange = 13, .wSafe = 100, .wPowerOn = 200});
  CAOListDlg* live = Live();
  auto* list = Params(k344E, live);
  CAOParam* row = list->ParamRow(0);
  ASSERT_TRUE(kiv::test::type(row, CAOParam::IDC_SAFE, "-1"));
  ASSERT_TRUE(kiv::test::type(row, CAOParam::IDC_POWER, "1"));
  ASSERT_TRUE(kiv::test::click(row, CAOParam::IDC_SET));
  EXPECT_EQ(m_boxes.messages(), QStringList{"安全值超出量程范围"});
  EXPECT_EQ(m_records[0].wSafe.Optional(), 100);
  // The refused -1 gives way to the stored code: 100 * 5 / 4095 = 0.122, shown as 0.12.
  EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_SAFE), "0.12");
  EXPECT_EQ(Value(k344E, bAoPowerOn, 0), 819u) << "the other value of the click is still written";

  m_records[0].wSafe = kiv::ReadOf(uint16_t(4095));  // changed elsewhere; the live row shows it after the set
  FailWrites(k344E, 986, 2);
  Sent();
  ASSERT_TRUE(kiv::test::click(row, CAOParam::IDC_SET));
  // The range write is the whole exchange. Once it fails, nothing after it may be sent, since
  // those codes would be meant for a range the module does not have.
  EXPECT_EQ(Sent(), (std::vector<Call>{{6, 986}}));
  EXPECT_EQ(LogTexts(), QStringList{"设置AO量程失败"});
  // The live row is refreshed even though the set stopped early.
  EXPECT_EQ(kiv::itemText(live->m_pRows[0], CAODlg::IDC_SAFE), "5.000");
}

// A row's own set that the module refuses in part: each refused field shows what the module
// holds again (not the entry), and an output read-back that fails under the range just written
// leaves the output not read.
TEST_F(AOListsTest, ARowSetRefusedInPartShowsWhatTheModuleHolds) {
  struct Case {
    const char* name;
    bool read;  // the request failed is the output's read-back
    int reg;    // of channel 1
    const char* failure;
    const char* safe;      // the edit after the set (an accepted entry stays as typed)
    const char* shown;     // the module's safe value
    int rangeRow, slopeRow;
    bool outputRead;
  };
  // The stored safe code 819 is 1.00 V and the typed 4 becomes 3276, or 4.00 V. A refused range
  // stops the set, so safe value and slope both fall back; a refused safe value or slope falls
  // back alone. A failed read-back stops neither, but the output then counts as not read.
  const Case cases[] = {
      {"range refused", false, 987, "设置AO量程失败", "1.00", "1.00", 0, 2, true},
      {"safe value refused", false, 922, "设置安全值失败", "1.00", "1.00", 0, 5, true},
      {"slope refused", false, 1052, "设置输出斜率失败", "4", "4.00", 0, 2, true},
      {"read-back refused", true, 792, "读取AO输出值失败", "4", "4.00", 0, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_records[1] = Held({.wRange = 13, .wOutput = 1000, .wSafe = 819, .wPowerOn = 1638, .wSlope = 2});
    WithModule(k344E, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailRequestsAt>(c.read ? kiv::test::FailRequestsAt::Reads
                                                                  : kiv::test::FailRequestsAt::Writes,
                                                           c.reg, 1, 1));
    });
    CAOListDlg* live = Live();
    auto* list = Params(k344E, live);
    CAOParam* row = list->ParamRow(1);
    if (c.reg == 987) {
      ASSERT_TRUE(kiv::test::choose(row, CAOParam::IDC_RANGE, 1));  // 0..20 mA
    }
    ASSERT_TRUE(kiv::test::type(row, CAOParam::IDC_SAFE, "4"));
    ASSERT_TRUE(kiv::test::choose(row, CAOParam::IDC_SLOPE, 5));
    // Drops what opening the lists may have logged, so that the set's failure is the one row left.
    ClearLog();
    ASSERT_TRUE(kiv::test::click(row, CAOParam::IDC_SET));
    EXPECT_EQ(LogTexts(), QStringList{c.failure});
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(row, CAOParam::IDC_RANGE)), c.rangeRow);
    EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_SAFE), c.safe);
    // The unit must be V in every case, also after 0 to 20 mA was chosen and refused.
    EXPECT_EQ(kiv::itemText(row, 1270), "V");
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(row, CAOParam::IDC_SLOPE)), c.slopeRow);
    EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_SAFE_SHOWN), QString(c.shown));
    EXPECT_EQ(m_records[1].wOutput.IsRead(), c.outputRead);
    // An output that is not read shows as an empty read-back, not as the old 1000 under a range it
    // may not belong to.
    EXPECT_EQ(kiv::itemText(live->m_pRows[1], CAODlg::IDC_READBACK).isEmpty(), !c.outputRead);
    m_widgets.clear();
  }
}

// Choosing a range does not convert the old codes: 2000 is 9.77 of 20 mA and would be 2.44 of 5 V.
// The edits propose the new minimum instead, while the stored value stays as it was, and nothing
// is sent until the set button is clicked.
TEST_F(AOListsTest, ANewRangeProposesItsMinimumAndSetWritesCodeZero) {
  m_records[0] = Held({.wRange = 11, .wSafe = 2000, .wPowerOn = 3000});
  auto* list = Params();
  CAOParam* row = list->ParamRow(0);
  EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_SAFE), "9.77");
  EXPECT_EQ(kiv::comboItem(row, CAOParam::IDC_SLOPE)->itemText(1), "1:0.0625mA/S");
  Sent();
  ASSERT_TRUE(kiv::test::choose(row, CAOParam::IDC_RANGE, 0));  // 0..5 V
  EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_SAFE), "0.00");
  EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_POWER), "0.00");
  EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_SAFE_SHOWN), "9.77") << "the stored code over the module's range";
  EXPECT_EQ(kiv::comboItem(row, CAOParam::IDC_SLOPE)->itemText(1), "1:0.0625V/S");
  EXPECT_TRUE(Sent().empty());
  ASSERT_TRUE(kiv::test::click(row, CAOParam::IDC_SET));
  EXPECT_EQ(Value(k344E, bAoRange, 0), 13u);
  EXPECT_EQ(Value(k344E, bAoSafe, 0), 0u);
  EXPECT_EQ(Value(k344E, bAoPowerOn, 0), 0u);
}

// Apply-all copies channel 0's record to the other channels, get-all reads each block, and set-all
// writes the rows. Each ends by reading the output codes from 791.
TEST_F(AOListsTest, WorkersWriteAndReadTheBlocksAndEndWithTheOutputCodes) {
  m_records[0] = Held({.wRange = 13, .wOutput = 0, .wSafe = 4095, .wPowerOn = 100, .wSlope = 7});
  auto* list = Params();
  // An entry of 1 V would be code 819. Apply-all works from the record, so channel 1 must receive
  // 4095.
  ASSERT_TRUE(kiv::test::type(list->ParamRow(0), CAOParam::IDC_SAFE, "1"));  // edited, not set
  SetValue(k344E, bAoValue, 1, 333);
  Sent();
  ASSERT_TRUE(RunWorker(list, IDC_APPLY_ALL));
  EXPECT_EQ(Sent(), (std::vector<Call>{{16, 986}, {16, 921}, {16, 856}, {16, 1051}, {4, 791}}));
  EXPECT_EQ(Value(k344E, bAoSafe, 1), 4095u);
  EXPECT_EQ(Value(k344E, bAoSlope, 1), 7u);
  EXPECT_EQ(m_records[1].wRange.Optional(), 13);
  EXPECT_EQ(m_records[1].wOutput.Optional(), 333);

  SetValue(k344E, bAoPowerOn, 1, 55);
  FailWrites(k344E, 921, 1);  // writes only: the reads still go through
  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
  EXPECT_EQ(Sent(), (std::vector<Call>{{4, 986}, {4, 921}, {4, 856}, {4, 1051}, {4, 791}}));
  EXPECT_EQ(m_records[1].wPowerOn.Optional(), 55);
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  // One failed block gives one log row and does not stop the blocks after it, or their absence
  // would be logged too.
  EXPECT_EQ(LogTexts(), QStringList{"设置安全值失败"});

  auto* other = Params(k3518);
  Sent();
  ASSERT_TRUE(RunWorker(other, IDC_GET_ALL));
  EXPECT_EQ(Sent(), (std::vector<Call>{{4, 986}, {4, 921}, {4, 856}, {4, 791}})) << "no slope on this model";
}

// A block write covers both channels, so a refused entry cannot simply be left out: its place is
// filled with the stored code 10. The other entry of the same press, 5 V, still becomes 4095.
TEST_F(AOListsTest, SetAllRefusesAValueOutsideTheRangeAndWritesTheStoredCode) {
  for (auto& r : m_records) r = Held({.wRange = 13, .wSafe = 10, .wPowerOn = 20});
  auto* list = Params();
  ASSERT_TRUE(kiv::test::type(list->ParamRow(1), CAOParam::IDC_SAFE, "-0.5"));
  ASSERT_TRUE(kiv::test::type(list->ParamRow(0), CAOParam::IDC_POWER, "5"));
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  EXPECT_EQ(m_boxes.messages(), QStringList{"安全值超出量程范围"});
  EXPECT_EQ(Value(k344E, bAoSafe, 1), 10u) << "not the wrapped 65535";
  EXPECT_EQ(Value(k344E, bAoPowerOn, 0), 4095u);
  EXPECT_EQ(m_records[0].wPowerOn.Optional(), 4095);
}

TEST_F(AOListsTest, AFileRoundTripShowsTheValuesWithoutWritingThem) {
  m_records[0] = Held({.wRange = 13, .wSafe = 4095, .wPowerOn = 1024, .wSlope = 9});
  m_records[1] = Held({.wRange = 11, .wSafe = 1, .wPowerOn = 2, .wSlope = 15});
  auto* list = Params();
  kiv::test::TempDir dir;
  const QString file = dir.file("ao.ini");
  m_boxes.answerPath(file);
  ASSERT_TRUE(kiv::test::click(list, IDC_EXPORT));
  EXPECT_EQ(m_boxes.requests()[0].file.fileName, "QMR-344E_AO.ini");
  const kiv::Profile ini(file);
  // The file holds raw codes, not volts or milliamperes. The default of -1 is no valid code, so a
  // missing key cannot pass for a value.
  EXPECT_EQ(ini.getInt("0", "SafeVal", -1), 4095);
  EXPECT_EQ(ini.getInt("0", "PowerVal", -1), 1024);
  EXPECT_EQ(ini.getInt("1", "Range", -1), 11);
  EXPECT_EQ(ini.getInt("1", "SlopeType", -1), 15);
  QFile bytes(file);
  ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
  EXPECT_TRUE(bytes.readAll().startsWith("[0]\r\nSafeVal=4095\r\nPowerVal=1024\r\nRange=13\r\nSlopeType=9\r\n[1]"))
      << "keys in the file's order";

  // Get-all overwrites the records with the module's values and redraws the rows. Putting the
  // records back leaves the rows alone, so the values seen after the import must come from the
  // file.
  const auto saved = m_records;
  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));  // rows show other values now
  m_records = saved;
  Sent();
  m_boxes.answerPath(file);
  ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(kiv::itemText(list->ParamRow(0), CAOParam::IDC_SAFE), "5.00");
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(list->ParamRow(0), CAOParam::IDC_RANGE)), 0);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(list->ParamRow(1), CAOParam::IDC_SLOPE)), 15);
  // The module still has 0 although the row shows 5.00: an import fills the rows and leaves the
  // writing to a later set.
  EXPECT_EQ(Value(k344E, bAoSafe, 0), 0u);
}

// Records the module never gave: every row shows nothing to set; the workers and a row's own set
// write none of it, and say so (a log row each, one box a press).
TEST_F(AOListsTest, FieldsTheModuleNeverGaveShowNothingAndAreNotWritten) {
  for (SAOChannelData& r : m_records) r = {};
  m_records[1] = Held({.wRange = 13, .wSafe = 4095, .wPowerOn = 2047, .wSlope = 3});
  // The module holds 77 and 11 where the records hold nothing, so a made-up 0 written to channel 0
  // would be seen.
  SetValue(k344E, bAoSafe, 0, 77);
  SetValue(k344E, bAoRange, 0, 11);
  auto* list = Params();
  CAOParam* row = list->ParamRow(0);
  for (int id : {int(CAOParam::IDC_SAFE), int(CAOParam::IDC_SAFE_SHOWN), int(CAOParam::IDC_POWER), int(CAOParam::IDC_POWER_SHOWN), 1267, 1268,
                 1269, 1270})
    EXPECT_EQ(kiv::itemText(row, id), "") << id;
  for (int id : {CAOParam::IDC_RANGE, CAOParam::IDC_SLOPE})
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(row, id)), -1) << id;
  EXPECT_EQ(kiv::itemText(list->ParamRow(1), CAOParam::IDC_SAFE), "5.00");
  kiv::test::TempDir dir;  // no file of values never read
  m_boxes.answerPath(dir.file("ao.ini"));
  ASSERT_TRUE(kiv::test::click(list, IDC_EXPORT));
  // Channel 1 is fully known, yet one channel not read is enough to refuse the whole file.
  EXPECT_EQ(m_boxes.messages(), QStringList{"导出配置文件失败"});
  EXPECT_FALSE(QFile::exists(dir.file("ao.ini")));

  struct Press {
    const char* name;
    int button;
    std::vector<Call> calls;  // channel 1 alone, then the output codes
    QStringList logged;
  };
  // Set-all skips channel 0, so its blocks start one register later, at 987 instead of 986.
  // Apply-all has channel 0 as its source and therefore writes nothing. The output read from 791
  // happens in both cases.
  const Press presses[] = {
      {"set-all",
       IDC_SET_ALL,
       {{16, 987}, {16, 922}, {16, 857}, {16, 1052}, {4, 791}},
       {"AO0量程未读取也未输入,未设置", "AO0安全值未读取也未输入,未设置", "AO0上电值未读取也未输入,未设置",
        "AO0输出斜率未读取也未输入,未设置"}},
      {"apply-all (channel 0's record)",
       IDC_APPLY_ALL,
       {{4, 791}},
       {"AO0量程未读取,未应用到所有通道", "AO0安全值未读取,未应用到所有通道", "AO0上电值未读取,未应用到所有通道",
        "AO0输出斜率未读取,未应用到所有通道"}},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.name);
    ClearLog();
    m_boxes.clear();
    Sent();
    ASSERT_TRUE(RunWorker(list, p.button));
    EXPECT_EQ(Sent(), p.calls);
    EXPECT_EQ(LogTexts(), p.logged);
    EXPECT_EQ(m_boxes.messages(), QStringList{p.logged.join('\n')});
    EXPECT_EQ(Value(k344E, bAoSafe, 0), 77u);
    EXPECT_EQ(Value(k344E, bAoRange, 0), 11u);
    // The output is left out of this check, because the read at 791 has just filled it.
    EXPECT_FALSE(m_records[0].wRange || m_records[0].wSafe || m_records[0].wSlope);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(row, CAOParam::IDC_RANGE)), -1);
  }

  ClearLog();
  Sent();
  ASSERT_TRUE(kiv::test::click(row, CAOParam::IDC_SET));
  // Without a range no value can be turned into a code, so the set ends at the range and logs that
  // one row.
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(LogTexts(), QStringList{"AO0量程未读取也未输入,未设置"});
  // A range chosen is written; the values still empty are not, and no value is made up for them.
  ASSERT_TRUE(kiv::test::choose(row, CAOParam::IDC_RANGE, 0));
  // Choosing the range proposed a minimum for both values. Emptying the safe value again leaves
  // the power-on value as the one proposal to be written.
  ASSERT_TRUE(kiv::test::type(row, CAOParam::IDC_SAFE, ""));
  ClearLog();
  ASSERT_TRUE(kiv::test::click(row, CAOParam::IDC_SET));
  EXPECT_EQ(Sent(), (std::vector<Call>{{6, 986}, {4, 791}, {6, 856}}));
  EXPECT_EQ(LogTexts(), (QStringList{"AO0安全值未读取也未输入,未设置", "AO0输出斜率未读取也未输入,未设置"}));
  EXPECT_EQ(Value(k344E, bAoSafe, 0), 77u);
  EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_SAFE_SHOWN), "");
  EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_POWER_SHOWN), "0.00") << "the proposed minimum, now written";
}

// A silent module: get-all leaves the rows as they were (nothing read) with a log row per block.
TEST_F(AOListsTest, AGetAllTheModuleDoesNotAnswerLeavesTheRowsNotRead) {
  for (SAOChannelData& r : m_records) r = {};
  auto* list = Params();
  SetSilent(k344E, true);
  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
  // A block without an answer does not end the run: all five reads are tried, in the order of
  // their registers' use.
  EXPECT_EQ(LogTexts(), (QStringList{"获取AO量程失败", "获取安全值失败", "获取上电值失败", "获取输出速率失败", "读取AO输出值失败"}));
  for (int ch = 0; ch < kChannels; ++ch) {
    EXPECT_EQ(kiv::itemText(list->ParamRow(ch), CAOParam::IDC_SAFE_SHOWN), "") << ch;
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(list->ParamRow(ch), CAOParam::IDC_RANGE)), -1) << ch;
    EXPECT_FALSE(m_records[size_t(ch)].wRange || m_records[size_t(ch)].wOutput) << ch;
  }
}

// Imported values on rows the module never gave are the user's entries: they show beside empty
// stored values, and set-all writes them.
TEST_F(AOListsTest, AnImportOnRowsNeverReadShowsItsValuesAndSetAllWritesThem) {
  for (SAOChannelData& r : m_records) r = {};
  auto* list = Params();
  kiv::test::TempDir dir;
  const QString file = dir.file("ao.ini");
  {
    kiv::Profile ini(file);
    for (const char* ch : {"0", "1"}) {
      ASSERT_TRUE(ini.writeString(ch, "SafeVal", "4095"));
      ASSERT_TRUE(ini.writeString(ch, "PowerVal", "2047"));
      ASSERT_TRUE(ini.writeString(ch, "Range", "13"));
      ASSERT_TRUE(ini.writeString(ch, "SlopeType", "5"));
    }
  }
  m_boxes.answerPath(file);
  ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
  CAOParam* row = list->ParamRow(1);
  EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_SAFE), "5.00");
  EXPECT_EQ(kiv::itemText(row, 1270), "V");
  EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_SAFE_SHOWN), "") << "the module's value is still not known";
  EXPECT_EQ(kiv::itemText(row, 1269), "");
  // 13 from the file selects row 0, and the safe code 4095 is shown over that imported range,
  // since the record has none.
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(row, CAOParam::IDC_RANGE)), 0);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(row, CAOParam::IDC_SLOPE)), 5);
  ClearLog();
  m_boxes.clear();
  Sent();
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  // Both channels now have entries, so the blocks start at channel 0 again and no row is reported
  // as missing.
  EXPECT_EQ(Sent(), (std::vector<Call>{{16, 986}, {16, 921}, {16, 856}, {16, 1051}, {4, 791}}));
  EXPECT_TRUE(LogTexts().isEmpty());
  EXPECT_TRUE(m_boxes.messages().isEmpty());
  EXPECT_EQ(Value(k344E, bAoSafe, 1), 4095u);
  EXPECT_EQ(Value(k344E, bAoSlope, 0), 5u);
  // The write that the module accepted is what makes the field count as read, and the stored value
  // appears beside the entry from then on.
  EXPECT_TRUE(m_records[1].wSafe.IsRead());
  EXPECT_EQ(kiv::itemText(row, CAOParam::IDC_SAFE_SHOWN), "5.00");
}

// Checks that both lists can be drawn and saved as pictures; the pixels are not compared. The
// records mix voltage and current ranges with end and middle codes so that the pictures show
// different texts.
TEST_F(AOListsTest, PicturesOfTheAOLists) {
  m_records[0] = Held({.wRange = 13, .wOutput = 2047, .wSafe = 0, .wPowerOn = 4095, .wSlope = 4});
  m_records[1] = Held({.wRange = 11, .wOutput = 1024, .wSafe = 2047, .wPowerOn = 0, .wSlope = 0});
  CAOListDlg* live = Live();
  auto* params = Params(k344E, live);
  for (const auto& [name, w] : {std::pair<const char*, QWidget*>{"ao-live-list.png", live}, {"ao-param-list.png", params}}) {
    // At least 760 wide, and as high as the layout asks for.
    w->resize(w->sizeHint().expandedTo(QSize(760, 0)));
    w->show();
    EXPECT_TRUE(kiv::test::grabToPng(w, kiv::test::screenFile(name)));
  }
}

}  // namespace

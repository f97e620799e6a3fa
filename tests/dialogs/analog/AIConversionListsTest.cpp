// The K/B, conversion-limit, unit and line-resistance lists against the simulated register-level
// AI module: registers and bytes the module gets, what the records keep, the files.
#include "tests/dialogs/analog/AIListFixture.h"

#include "dialogs/analog/CDlgAIConvertUnit.h"
#include "dialogs/analog/CDlgAIConvertUnitList.h"
#include "dialogs/analog/CDlgConvertUpDown.h"
#include "dialogs/analog/CDlgConvertUpDownList.h"
#include "dialogs/analog/CDlgKB.h"
#include "dialogs/analog/CDlgKBList.h"
#include "dialogs/analog/CDlgResistanceCompensationList.h"
#include "platform/CodePage.h"
#include "platform/Profile.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <bit>

using namespace ailist;
using kiv::batch::IDC_APPLY_ALL;
using kiv::batch::IDC_EXPORT;
using kiv::batch::IDC_GET_ALL;
using kiv::batch::IDC_IMPORT;
using kiv::batch::IDC_SET_ALL;

namespace {

// A request the host sent: function, first register, register count.
struct Request {
  int fc, reg, count;
  // Member-wise equality lets EXPECT_EQ compare whole request vectors, so the number and order of
  // the frames are checked along with their contents.
  bool operator==(const Request&) const = default;
};
// GoogleTest finds this through argument-dependent lookup, so a mismatch prints as "fc 16 @5200
// x48" and not as raw bytes.
void PrintTo(const Request& r, std::ostream* os) { *os << "fc " << r.fc << " @" << r.reg << " x" << r.count; }

class ConversionListsTest : public AIListTest {
 protected:
  // Changes the channel count in a copy of the arguments only; the records in m_params stay as
  // many as before, which lets a test look at the record just past the last channel.
  SAIListArgs ArgsFor(int channels) {
    SAIListArgs a = Args();
    a.nChannels = channels;
    return a;
  }
  // Decodes the sent frames: byte 1 is the function, bytes 2-3 the first register and bytes 4-5
  // the count, high byte first. Function 6 is left out because its bytes 4-5 carry a value, not a
  // count. Tests also call this as a bare statement before a worker, to drop the frames sent so
  // far.
  std::vector<Request> Requests() {
    std::vector<Request> v;
    // The uint8_t casts matter where char is signed: register 5521 is 0x1591, and its low byte
    // 0x91 would otherwise become -111 and spoil the OR.
    for (const QByteArray& f : SentFrames())
      if (f.size() >= 6 && uint8_t(f[1]) != 6)
        v.push_back({uint8_t(f[1]), uint8_t(f[2]) << 8 | uint8_t(f[3]), uint8_t(f[4]) << 8 | uint8_t(f[5])});
    return v;
  }
  // A limit row's four edits: data upper, data lower, code upper, code lower.
  static bool TypeLimits(CBatchRow* row, const char* du, const char* dl, const char* cu, const char* cl) {
    // The chain stops at the first edit that cannot be typed into, so callers wrap it in
    // ASSERT_TRUE and never press Set on a half-filled row.
    return kiv::test::type(row, CDlgConvertUpDown::IDC_DATA_UPPER, du) &&
           kiv::test::type(row, CDlgConvertUpDown::IDC_DATA_LOWER, dl) &&
           kiv::test::type(row, CDlgConvertUpDown::IDC_CODE_UPPER, cu) &&
           kiv::test::type(row, CDlgConvertUpDown::IDC_CODE_LOWER, cl);
  }
  // A float as the module keeps it: two registers, low-order first.
  float HoldingFloat(int reg) { return std::bit_cast<float>(uint32_t(Holding(k3518, reg)) | uint32_t(Holding(k3518, reg + 1)) << 16); }
  // The inverse of HoldingFloat: 1.5f is 0x3FC00000, so reg gets 0x0000 and reg + 1 gets 0x3FC0.
  // Keep the word order of the two in step, or checks would pass or fail on swapped halves.
  void SetHoldingFloat(int reg, float v) {
    const uint32_t u = std::bit_cast<uint32_t>(v);
    SetHolding(k3518, reg, uint16_t(u));
    SetHolding(k3518, reg + 1, uint16_t(u >> 16));
  }
  // Text sits in the registers high byte first: a register of 0x6D56 gives "mV". The count is in
  // registers, so the result has twice as many bytes.
  QByteArray HoldingBytes(int reg, int regs) {
    QByteArray b;
    for (int i = 0; i < regs; ++i) {
      const uint16_t v = Holding(k3518, reg + i);
      b += char(v >> 8);
      b += char(v & 0xFF);
    }
    return b;
  }
  // Sets every record, and the tests call it before they make their lists. bConvert stays 1 even
  // for mode 0, so it is the mode alone that tells the cases apart.
  void Mode(int mode) {
    ForEachRecord([&](SAnalogChannelParam& p) {
      p.bConvert = 1;
      p.wConvertMode = uint16_t(mode);
    });
  }
  // Row 3 stands for the rows. The result is true only if the import and get-all buttons, the
  // row's edit and its Set button are all enabled; one disabled control is enough for false.
  bool Usable(CBatchList* list, int editId) {
    return kiv::isItemEnabled(list, IDC_IMPORT) && kiv::isItemEnabled(list, IDC_GET_ALL) &&
           kiv::isItemEnabled(list->Row(3), editId) && kiv::isItemEnabled(list->Row(3), CAIBatchRow::IDC_SET);
  }
};

}  // namespace

TEST_F(ConversionListsTest, EachListIsUsableOnlyInItsConversionMode) {
  struct Case {
    const char* name;
    int mode;
    bool kb, limits, units;
  };
  // Units are expected in both converting modes, while K/B and limits exclude each other.
  const Case cases[] = {{"off", 0, false, false, false}, {"limits", 1, false, true, true}, {"K/B", 2, true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mode(c.mode);
    auto* kb = MakeBatch<CDlgKBList>(Args());
    auto* limits = MakeBatch<CDlgConvertUpDownList>(Args());
    auto* units = MakeBatch<CDlgAIConvertUnitList>(Args());
    // The casts give the braced list one element type; three different pointer types would not
    // deduce.
    for (QWidget* w : {static_cast<QWidget*>(kb), static_cast<QWidget*>(limits), static_cast<QWidget*>(units)}) w->show();
    EXPECT_EQ(Usable(kb, CDlgKB::IDC_K), c.kb);
    EXPECT_EQ(Usable(limits, CDlgConvertUpDown::IDC_CODE_LOWER), c.limits);
    EXPECT_EQ(Usable(units, CDlgAIConvertUnit::IDC_UNIT), c.units);
    // Drops this case's lists, so the next case builds new ones from records already in its own
    // mode.
    m_widgets.clear();
  }
}

// Each channel has four registers from 5200 on, K in the first two and B in the last two, so row 3
// has K at 5200 + 4 * 3 = 5212 and B at 5214.
TEST_F(ConversionListsTest, KBRowWritesKThenBAndAFailingKStillWritesB) {
  Mode(2);
  // A stored K unlike the typed 2.5 shows whether the failed write left the record alone.
  m_params[3].fK = 7;
  auto* list = MakeBatch<CDlgKBList>(Args());
  ASSERT_TRUE(kiv::test::type(list->Row(3), CDlgKB::IDC_K, "2.5"));
  ASSERT_TRUE(kiv::test::type(list->Row(3), CDlgKB::IDC_B, "-0.75"));
  // Only register 5212 refuses writes, so K's write fails while B's, at 5214, goes through.
  FailWrites(k3518, 5212, 1);
  // Empties the call record, so that the next Sent() holds just what the Set button caused.
  Sent();
  ASSERT_TRUE(kiv::test::click(list->Row(3), CDlgKB::IDC_SET));
  EXPECT_EQ(Sent(), (std::vector<Call>{{true, 5212}, {true, 5214}}));
  EXPECT_EQ(LogTexts(), QStringList{"设置K值失败"});
  EXPECT_FLOAT_EQ(m_params[3].fK, 7);
  EXPECT_FLOAT_EQ(m_params[3].fB, -0.75f);
  EXPECT_FLOAT_EQ(HoldingFloat(5214), -0.75f);

  // A factor that is no 32-bit float writes neither K nor B (K = 0 would make every reading B).
  FailWrites(k3518, 0, 0);
  // 1e39 is a well-formed number but lies above the largest 32-bit float, about 3.4e38, so it has
  // to be refused like text that is no number.
  for (const char* typed : {"abc", "", "1e39"}) {
    SCOPED_TRACE(typed);
    ASSERT_TRUE(kiv::test::type(list->Row(3), CDlgKB::IDC_K, typed));
    m_boxes.clear();
    Sent();
    ASSERT_TRUE(kiv::test::click(list->Row(3), CDlgKB::IDC_SET));
    EXPECT_TRUE(Sent().empty());
    ASSERT_EQ(m_boxes.messages().size(), 1);
    EXPECT_TRUE(m_boxes.messages()[0].startsWith(QStringLiteral("请输入"))) << m_boxes.messages()[0].toStdString();
    EXPECT_FLOAT_EQ(m_params[3].fK, 7);
  }
}

TEST_F(ConversionListsTest, KBWorkersMoveOneBlockOfPairs) {
  Mode(2);
  m_params[0].fK = 1.5f, m_params[0].fB = 2;
  auto* list = MakeBatch<CDlgKBList>(Args());
  // Apply-all must spread channel 0's stored factor, 1.5, and not the 9 that only stands in the
  // edit.
  ASSERT_TRUE(kiv::test::type(list->Row(0), CDlgKB::IDC_K, "9"));  // edited, not set
  Requests();
  ASSERT_TRUE(RunWorker(list, IDC_APPLY_ALL));
  // All channels go in one request: two registers for K and two for B make four per channel.
  EXPECT_EQ(Requests(), (std::vector<Request>{{16, 5200, 4 * kChannels}}));
  for (int ch = 0; ch < kChannels; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_FLOAT_EQ(HoldingFloat(5200 + 4 * ch), 1.5f);
    EXPECT_FLOAT_EQ(HoldingFloat(5202 + 4 * ch), 2);
    EXPECT_FLOAT_EQ(m_params[size_t(ch)].fK, 1.5f);
  }
  // 5206 is 5200 + 4 + 2, channel 1's B, changed in the module behind the list's back so that
  // get-all has something new to bring.
  SetHoldingFloat(5206, 4.25f);
  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
  EXPECT_EQ(Requests(), (std::vector<Request>{{3, 5200, 4 * kChannels}}));
  EXPECT_FLOAT_EQ(m_params[1].fB, 4.25f);
  EXPECT_EQ(kiv::itemText(list->Row(1), CDlgKB::IDC_B), "4.25");

  ASSERT_TRUE(kiv::test::type(list->Row(6), CDlgKB::IDC_B, "3.5"));
  // One refused register at the start of the block fails the whole request, as set-all sends all
  // pairs together. Channel 6 must then keep the B of 2 that apply-all gave it.
  FailWrites(k3518, 5200, 1);
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  EXPECT_EQ(LogTexts(), QStringList{"设置KB值失败"});
  EXPECT_FLOAT_EQ(m_params[6].fB, 2) << "a failed block leaves the records";
  // A count of 0 lifts the refusal; from here on a missing write can only come from the list
  // itself.
  FailWrites(k3518, 0, 0);
  ASSERT_TRUE(kiv::test::type(list->Row(5), CDlgKB::IDC_K, "abc"));
  // Typed again, so the check does not depend on what the failed set-all left in this edit. Row 6
  // is valid and serves as the probe for whether anything was written.
  ASSERT_TRUE(kiv::test::type(list->Row(6), CDlgKB::IDC_B, "3.5"));
  m_boxes.clear();
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  EXPECT_FLOAT_EQ(m_params[5].fK, 1.5f) << "a text that is no number keeps the stored factor, never 0";
  ASSERT_EQ(m_boxes.messages().size(), 1) << "the refused row is named in the range box";
  EXPECT_TRUE(m_boxes.messages()[0].startsWith(QStringLiteral("请输入"))) << m_boxes.messages()[0].toStdString();
  EXPECT_FLOAT_EQ(HoldingFloat(5202 + 4 * 6), 2) << "a refused row stops set-all: no channel is written";
  // Mending the one refused row is enough: the next set-all also writes the 3.5 still waiting in
  // row 6.
  ASSERT_TRUE(kiv::test::type(list->Row(5), CDlgKB::IDC_K, "1.5"));
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  EXPECT_FLOAT_EQ(HoldingFloat(5202 + 4 * 6), 3.5f);
}

TEST_F(ConversionListsTest, KBFileKeepsTwoDecimalsAndLimitFileHasItsOwnName) {
  Mode(2);
  // Two decimals cut both ways: 1.2345 is stored as 1.23, and -3 is padded to -3.00.
  m_params[2].fK = 1.2345f, m_params[2].fB = -3;
  kiv::test::TempDir dir;
  const QString file = dir.file("kb.ini");
  auto* kb = MakeBatch<CDlgKBList>(Args());
  // The answer has to be in place before the click, because the file box is asked for while the
  // click is handled.
  m_boxes.answerPath(file);
  ASSERT_TRUE(kiv::test::click(kb, IDC_EXPORT));
  EXPECT_EQ(kiv::Profile(file).getString("2", "KValue"), "1.23");
  EXPECT_EQ(kiv::Profile(file).getString("2", "BValue"), "-3.00");
  // Overwrites the row so that the import has a visible change to make. Import fills the edits
  // only, hence no calls are expected after it.
  ASSERT_TRUE(kiv::test::type(kb->Row(2), CDlgKB::IDC_K, "0"));
  Sent();
  m_boxes.answerPath(file);
  ASSERT_TRUE(kiv::test::click(kb, IDC_IMPORT));
  EXPECT_EQ(kiv::itemText(kb->Row(2), CDlgKB::IDC_K), "1.23");
  EXPECT_TRUE(Sent().empty());

  m_params[0].fDataUpper = 100, m_params[0].fDataLower = 10, m_params[0].fCodeUpper = 5, m_params[0].fCodeLower = 1;
  auto* limits = MakeBatch<CDlgConvertUpDownList>(Args());
  // Drops the K/B list's file boxes, so that requests()[0] below is the one of the limit export.
  m_boxes.clear();
  const QString limitFile = dir.file("limits.ini");
  m_boxes.answerPath(limitFile);
  ASSERT_TRUE(kiv::test::click(limits, IDC_EXPORT));
  ASSERT_FALSE(m_boxes.requests().empty());
  EXPECT_EQ(m_boxes.requests()[0].file.fileName, "QMR-3518_AIConvertUpDown.ini");
  QFile bytes(limitFile);
  // The raw bytes are read, without text mode, because reading through Profile would hide the
  // order of the keys and the line ends.
  ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
  EXPECT_TRUE(bytes.readAll().startsWith(
      "[0]\r\nDataUpVal=100.00\r\nDataDownVal=10.00\r\nLSBUpVal=5.00\r\nLSBDownVal=1.00\r\n[1]"))
      << "keys in the file's order";
}

TEST_F(ConversionListsTest, LimitWorkersGoInGroupsOfEightSizedToTheChannelsLeft) {
  Mode(1);
  struct Case {
    int channels;
    std::vector<Request> writes;
  };
  // A channel takes 8 registers (four floats), so a full group is 64 and the second one starts at
  // 5457 + 64 = 5521. Twelve channels leave four for the second group, 4 * 8 = 32 registers; six
  // channels need one group of 48.
  const Case cases[] = {{6, {{16, 5457, 48}}}, {16, {{16, 5457, 64}, {16, 5521, 64}}}, {12, {{16, 5457, 64}, {16, 5521, 32}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    // Clears what the previous case's apply-all stored; without it the check on the record past
    // the last channel would see an old 4.
    ForEachRecord([](SAnalogChannelParam& p) { p.fDataUpper = 0; });
    // Four different values, in register order: code lower at offset 0, code upper at 2, data
    // lower at 4, data upper at 6. Swapping two of them in the module would show.
    m_params[0].fCodeLower = 1, m_params[0].fCodeUpper = 2, m_params[0].fDataLower = 3, m_params[0].fDataUpper = 4;
    // Set again in each case, because the 16-channel case writes over channel 12.
    SetHoldingFloat(5457 + 8 * 12 + 6, 99);  // channel 12's data upper, beyond a 12-channel module
    auto* list = MakeBatch<CDlgConvertUpDownList>(ArgsFor(c.channels));
    Requests();
    ASSERT_TRUE(RunWorker(list, IDC_APPLY_ALL));
    EXPECT_EQ(Requests(), c.writes);
    EXPECT_FLOAT_EQ(HoldingFloat(5457 + 8 * (c.channels - 1) + 6), 4);
    EXPECT_FLOAT_EQ(m_params[size_t(c.channels - 1)].fDataUpper, 4);
    // The index equals the channel count, so m_params must hold more than 16 records for the
    // 16-channel case.
    EXPECT_FLOAT_EQ(m_params[size_t(c.channels)].fDataUpper, 0) << "no record beyond the channels";
    if (c.channels == 12) {
      EXPECT_FLOAT_EQ(HoldingFloat(5457 + 8 * 12 + 6), 99);
    }
    m_widgets.clear();
  }
}

TEST_F(ConversionListsTest, LimitGetAllLogsAFailedGroupAndStillReadsTheNext) {
  Mode(1);
  // Channel 9 lies in the second group, so 42 can only arrive if reading goes on after the first
  // group failed.
  SetHoldingFloat(5457 + 8 * 9 + 4, 42);  // channel 9's data lower
  auto* list = MakeBatch<CDlgConvertUpDownList>(ArgsFor(16));
  // Decides the module's fault anew for each frame addressed to it: exception 4 for a function 3
  // request that starts at 5457, none for others. A fault left standing would fail the second
  // group as well. The length test comes first because bytes 2 and 3 are read after it.
  struct FailReadsAt : sim::ModuleBehaviour {
    void onBusFrame(sim::SimModule& m, sim::SimTime, const uint8_t* f, size_t n) override {
      if (n >= 4 && f[0] == m.identity.address) m.faults.exception = f[1] == 3 && ((f[2] << 8) | f[3]) == 5457 ? 4 : 0;
    }
  };
  WithModule(k3518, [](sim::SimModule& m, sim::CallModule&) { m.attach(std::make_unique<FailReadsAt>()); });
  // A value the failed group must not overwrite in the record.
  m_params[1].fDataLower = 5;
  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
  EXPECT_EQ(LogTexts(), QStringList{"读取上下限值失败"});
  EXPECT_FLOAT_EQ(m_params[1].fDataLower, 5);
  EXPECT_FLOAT_EQ(m_params[9].fDataLower, 42);

}

TEST_F(ConversionListsTest, LimitRowRefusesUpperNotAboveLowerAndTakesCodeLimitsIntoTheRange) {
  Mode(1);
  struct Case {
    const char* name;
    const char *du, *dl, *cu, *cl;
    bool refused;
    float codeLower, codeUpper;
  };
  // A code limit outside 0..5 goes to its own end of the range, not to the nearest one. With 7 and
  // 6 typed, the upper becomes 5 and the lower 0; taking both to the nearest end would make them
  // equal at 5.
  const Case cases[] = {
      {"equal data limits", "5", "5", "4", "1", true},
      {"data upper below lower", "4", "5", "4", "1", true},
      {"code upper below lower", "9", "5", "1", "4", true},
      {"in range", "100", "0", "4.5", "0.5", false, 0.5f, 4.5f},
      {"code lower above the maximum becomes the minimum", "100", "0", "7", "6", false, 0, 5},
      {"code upper below the minimum becomes the maximum", "100", "0", "-1", "-2", false, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 77 differs from every typed data upper limit, so seeing "77.00" after a refusal proves that
    // the edit was filled from the record.
    ForEachRecord([](SAnalogChannelParam& p) { p.fDataUpper = 77; p.wRange = 13; });  // 0..5 V
    auto* list = MakeBatch<CDlgConvertUpDownList>(Args());
    CBatchRow* row = list->Row(2);
    ASSERT_TRUE(TypeLimits(row, c.du, c.dl, c.cu, c.cl));
    m_boxes.clear();
    Sent();
    ASSERT_TRUE(kiv::test::click(row, CDlgConvertUpDown::IDC_SET));
    if (c.refused) {
      EXPECT_EQ(m_boxes.messages(), QStringList{"通道2有上限值等于或小于下限值的参数,请重新设置。"});
      EXPECT_TRUE(Sent().empty());
      EXPECT_EQ(kiv::itemText(row, CDlgConvertUpDown::IDC_DATA_UPPER), "77.00") << "the edits show the record again";
    } else {
      // The row's four limits go in one write, at channel 2's first register, 5457 + 8 * 2 = 5473.
      EXPECT_EQ(Sent(), (std::vector<Call>{{true, 5457 + 16}}));
      EXPECT_FLOAT_EQ(HoldingFloat(5457 + 16), c.codeLower);
      EXPECT_FLOAT_EQ(HoldingFloat(5457 + 18), c.codeUpper);
      EXPECT_FLOAT_EQ(m_params[2].fCodeLower, c.codeLower);
      // A limit taken to the range's end is shown as "0.00", while one that was in range keeps the
      // text as typed, "0.5" and not "0.50".
      EXPECT_EQ(kiv::itemText(row, CDlgConvertUpDown::IDC_CODE_LOWER), c.codeLower == 0 ? "0.00" : c.cl);
    }
    m_widgets.clear();
  }
  // A limit that is no 32-bit float is refused with the range box before the limit rule; nothing
  // is written (never 0 for "abc").
  for (const char* typed : {"abc", "", "1e39"}) {
    SCOPED_TRACE(typed);
    auto* list = MakeBatch<CDlgConvertUpDownList>(Args());
    CBatchRow* row = list->Row(2);
    // Only data lower is bad and the other three limits are valid, so the single message must be
    // about that edit.
    ASSERT_TRUE(TypeLimits(row, "100", typed, "4", "1"));
    m_boxes.clear();
    Sent();
    ASSERT_TRUE(kiv::test::click(row, CDlgConvertUpDown::IDC_SET));
    EXPECT_TRUE(Sent().empty());
    ASSERT_EQ(m_boxes.messages().size(), 1);
    EXPECT_TRUE(m_boxes.messages()[0].startsWith(QStringLiteral("请输入"))) << m_boxes.messages()[0].toStdString();
    m_widgets.clear();
  }
}

// Set-all refuses equal limits only, compared after a code lower limit below the range and an upper
// one above it are taken to the range's ends (other code limits go as typed); a refused channel
// stops it before any channel is written.
TEST_F(ConversionListsTest, LimitSetAllRefusesEqualLimitsOnlyAndWritesTheStoredOnes) {
  Mode(1);
  struct Case {
    const char* name;
    const char *du, *dl, *cu, *cl;  // channel 4's edits (stored: 20, 10, 9, 1)
    // For a refused case the two values that follow are the stored ones, since neither record nor
    // module may change.
    bool refused;
    float dataUpper, codeLower;     // written for channel 4
  };
  // In the third case 12 is taken to 10, the top of the range, and then equals the lower limit of
  // 10. The refused cases have to stay in front: an accepted one leaves 50 in channel 0's data
  // upper register, nothing in the loop resets it, and the check that nothing was written would
  // then fail.
  const Case cases[] = {
      {"equal data limits", "10", "10", "9", "1", true, 20, 1},
      {"equal code limits", "20", "10", "3", "3", true, 20, 1},
      {"code limits equal once the upper one is taken into the range", "20", "10", "12", "10", true, 20, 1},
      {"a code lower limit below the range is its minimum", "20", "10", "9", "-3", false, 20, 0},
      {"a code lower limit above the range is written as typed", "20", "10", "9", "12", false, 20, 12},
      {"data upper below its lower", "5", "10", "9", "1", false, 5, 1},
      {"code upper below its lower", "20", "10", "2", "8", false, 20, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForEachRecord([](SAnalogChannelParam& p) {
      p.wRange = 14;  // 0..10 V
      p.fCodeLower = 1, p.fCodeUpper = 9, p.fDataLower = 10, p.fDataUpper = 20;
    });
    auto* list = MakeBatch<CDlgConvertUpDownList>(Args());
    // A valid edit in an earlier channel is the probe: 50 reaches register 5463 only if set-all
    // was not stopped by channel 4.
    ASSERT_TRUE(kiv::test::type(list->Row(0), CDlgConvertUpDown::IDC_DATA_UPPER, "50"));
    CBatchRow* row = list->Row(4);
    ASSERT_TRUE(TypeLimits(row, c.du, c.dl, c.cu, c.cl));
    m_boxes.clear();
    ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
    EXPECT_EQ(m_boxes.messages(),
              c.refused ? QStringList{"通道4有上限值等于下限值的参数,请重新设置。"} : QStringList{});
    if (!c.refused) {
      EXPECT_FLOAT_EQ(HoldingFloat(5457 + 6), 50);
      EXPECT_FLOAT_EQ(HoldingFloat(5457 + 8 * 4 + 6), c.dataUpper);
      EXPECT_FLOAT_EQ(HoldingFloat(5457 + 8 * 4), c.codeLower);
    } else {
      EXPECT_NE(HoldingFloat(5457 + 6), 50) << "nothing is written";
    }
    EXPECT_FLOAT_EQ(m_params[4].fDataUpper, c.dataUpper);
    if (c.refused) {
      // Unlike a row's own Set, which puts the record's value back, set-all leaves the refused
      // text in the edit.
      EXPECT_EQ(kiv::itemText(row, CDlgConvertUpDown::IDC_DATA_UPPER), QString::fromUtf8(c.du)) << "kept to be mended";
    }
    m_widgets.clear();
  }
}

TEST_F(ConversionListsTest, UnitFieldsAreCodePageBytesPaddedWithSpacesAndCutAtACharacter) {
  Mode(1);
  struct Case {
    const char* name;
    const char* text;
    // The field's length in bytes; a register holds two of them, so it has to be even.
    int bytes;
    QByteArray field;
    const char* readBack;
  };
  // The lengths count code page bytes, not characters. "a温度" takes 1 + 2 + 2 = 5 bytes; cutting at
  // 4 would split the last character, so it is dropped whole and a space fills the fourth byte.
  // The padding is gone again when the text is read back.
  const Case cases[] = {
      {"short text", "mV", 10, QByteArray("mV        "), "mV"},
      {"empty", "", 10, QByteArray(10, ' '), ""},
      {"degree sign", "℃", 4, QByteArray("\xA1\xE6  "), "℃"},
      {"cut before a split character", "a温度", 4, QByteArray("a\xCE\xC2 "), "a温"},
      {"cut to the field", "kPa/sec", 4, QByteArray("kPa/"), "kPa/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForEachRecord([&](SAnalogChannelParam& p) { p.nUnitBytes = c.bytes; p.strUnit = "x"; });
    auto* list = MakeBatch<CDlgAIConvertUnitList>(Args());
    ASSERT_TRUE(kiv::test::type(list->Row(5), CDlgAIConvertUnit::IDC_UNIT, QString::fromUtf8(c.text)));
    ASSERT_TRUE(kiv::test::click(list->Row(5), CDlgAIConvertUnit::IDC_SET));
    // Channel 5 starts after five fields of the same length: 5 * 10 / 2 gives 7025 and 5 * 4 / 2
    // gives 7010.
    const int reg = 7000 + 5 * c.bytes / 2;
    EXPECT_EQ(HoldingBytes(reg, c.bytes / 2), c.field);
    // The record, the row and what export writes hold the field as the module does.
    EXPECT_EQ(m_params[5].strUnit, QString::fromUtf8(c.readBack));
    EXPECT_EQ(kiv::itemText(list->Row(5), CDlgAIConvertUnit::IDC_UNIT), QString::fromUtf8(c.readBack));
    ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
    EXPECT_EQ(m_params[5].strUnit, QString::fromUtf8(c.readBack));
    // Refused, the row goes back on the unit the module holds.
    FailWrites(k3518, reg, c.bytes / 2);
    ClearLog();
    // "mA" fits both field lengths, so the failure comes from the module's refusal and not from
    // the text.
    ASSERT_TRUE(kiv::test::type(list->Row(5), CDlgAIConvertUnit::IDC_UNIT, "mA"));
    ASSERT_TRUE(kiv::test::click(list->Row(5), CDlgAIConvertUnit::IDC_SET));
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置单位失败")});
    EXPECT_EQ(kiv::itemText(list->Row(5), CDlgAIConvertUnit::IDC_UNIT), QString::fromUtf8(c.readBack));
    EXPECT_EQ(m_params[5].strUnit, QString::fromUtf8(c.readBack));
    // The 4-byte cases share register 7010, so a refusal left on would make the next case's first
    // Set fail.
    FailWrites(k3518, 0, 0);
    m_widgets.clear();
  }
}

TEST_F(ConversionListsTest, UnitWorkersUseEachChannelsFieldLengthAndStoreWhatWasSent) {
  Mode(2);
  ForEachRecord([](SAnalogChannelParam& p) { p.nUnitBytes = 4; });
  // Fields lie one after another without gaps, so one longer field shifts all later ones: channel
  // 1 is at 7002 and channel 2 at 7005. The block is two registers per channel plus the one extra.
  m_params[1].nUnitBytes = 6;  // channel 2 starts after 2 + 3 registers
  auto* list = MakeBatch<CDlgAIConvertUnitList>(Args());
  ASSERT_TRUE(kiv::test::type(list->Row(1), CDlgAIConvertUnit::IDC_UNIT, "m3/h"));
  ASSERT_TRUE(kiv::test::type(list->Row(2), CDlgAIConvertUnit::IDC_UNIT, "kPa/sec"));
  Requests();
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  EXPECT_EQ(Requests(), (std::vector<Request>{{16, 7000, 2 * kChannels + 1}}));
  EXPECT_EQ(HoldingBytes(7002, 3), QByteArray("m3/h  "));
  EXPECT_EQ(HoldingBytes(7005, 2), QByteArray("kPa/"));
  EXPECT_EQ(m_params[2].strUnit, "kPa/") << "set-all stores the text as sent";
  EXPECT_EQ(m_params[1].strUnit, "m3/h");

  SetHolding(k3518, 7005, 'b' << 8 | 0);  // a zero byte reads as a space
  // Blanks the rest of channel 2's field, which still held "a/" from set-all; the unit then reads
  // as "b" alone.
  SetHolding(k3518, 7006, ' ' << 8 | ' ');
  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
  EXPECT_EQ(m_params[2].strUnit, "b");
  EXPECT_EQ(kiv::itemText(list->Row(2), CDlgAIConvertUnit::IDC_UNIT), "b");
}

// A list closed while its worker waits for a silent module: the worker ends by itself and its
// failure row is logged (a list whose calls are its own, not its parameters').
TEST_F(ConversionListsTest, ClosingAUnitListDuringASilentReadKeepsItsFailureRow) {
  Mode(2);
  ForEachRecord([](SAnalogChannelParam& p) {
    p.nUnitBytes = 4;
    p.strUnit = "V";
  });
  auto* list = MakeBatch<CDlgAIConvertUnitList>(Args());
  SetSilent(k3518, true);
  ClearLog();
  // A plain click starts the worker and returns while it is still waiting, which IsBusy()
  // confirms.
  ASSERT_TRUE(kiv::test::click(list, IDC_GET_ALL));
  EXPECT_TRUE(list->IsBusy());
  // Destroys the list in mid-read. The failure row is checked right after, so it must have been
  // logged by the time this returns.
  m_widgets.clear();
  EXPECT_EQ(LogTexts(), QStringList{"获取单位失败"});
  EXPECT_EQ(m_params[0].strUnit, "V");
}

TEST_F(ConversionListsTest, LineResistanceIsSignedSixteenBitsAndRefusesWiderValues) {
  auto* list = MakeBatch<CDlgResistanceCompensationList>(Args());
  using Row = CDlgResistanceCompensation;
  ASSERT_TRUE(kiv::test::type(list->Row(2), Row::IDC_VALUE, "-5"));
  ASSERT_TRUE(kiv::test::click(list->Row(2), Row::IDC_SET));
  // One register per channel from 5008 on, so channel 2 is at 5010; -5 in 16-bit two's complement
  // is 0xFFFB.
  EXPECT_EQ(Holding(k3518, 5010), 0xFFFB);
  EXPECT_EQ(m_params[2].wLineResistance, -5);

  // Cut to 16 bits, 70000 would turn into 4464 and -32769 into 32767, both plausible values, so
  // the range must be checked before narrowing.
  for (const char* wide : {"70000", "-32769"}) {
    SCOPED_TRACE(wide);
    m_boxes.clear();
    Sent();
    ASSERT_TRUE(kiv::test::type(list->Row(2), Row::IDC_VALUE, wide));
    ASSERT_TRUE(kiv::test::click(list->Row(2), Row::IDC_SET));
    EXPECT_EQ(m_boxes.messages(), QStringList{"AI2的线阻补偿值超出范围(-32768~32767)"});
    EXPECT_TRUE(Sent().empty());
  }
  // Row 2 still holds "-32769" from the loop above, and that is what stops this set-all; row 0's
  // 32767 is the largest value allowed and shows whether anything was written.
  ASSERT_TRUE(kiv::test::type(list->Row(0), Row::IDC_VALUE, "32767"));
  m_boxes.clear();
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  EXPECT_EQ(m_boxes.messages(), QStringList{"AI2的线阻补偿值超出范围(-32768~32767)"});
  EXPECT_NE(Holding(k3518, 5008), 32767) << "a refused row stops set-all: nothing is written";
  EXPECT_EQ(Holding(k3518, 5010), 0xFFFB);
  ASSERT_TRUE(kiv::test::type(list->Row(2), Row::IDC_VALUE, "-5"));
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  EXPECT_EQ(Holding(k3518, 5008), 32767);

  kiv::test::TempDir dir;
  const QString file = dir.file("line.ini");
  m_boxes.answerPath(file);
  ASSERT_TRUE(kiv::test::click(list, IDC_EXPORT));
  EXPECT_EQ(kiv::Profile(file).getString("2", "ResistanceCompensation"), "-5");
  // Changes the edit so that the -5 seen after the import must have come from the file.
  ASSERT_TRUE(kiv::test::type(list->Row(2), Row::IDC_VALUE, "0"));
  m_boxes.answerPath(file);
  ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
  EXPECT_EQ(kiv::itemText(list->Row(2), Row::IDC_VALUE), "-5");
  // A file without channel 2's key leaves its row as it is, not at 0 mΩ.
  kiv::Profile(file).deleteKey("2", "ResistanceCompensation");
  ASSERT_TRUE(kiv::test::type(list->Row(2), Row::IDC_VALUE, "-7"));
  m_boxes.answerPath(file);
  ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
  EXPECT_EQ(kiv::itemText(list->Row(2), Row::IDC_VALUE), "-7");
}

TEST_F(ConversionListsTest, ShowingTheLineResistanceListDoesNotReReadTheRecords) {
  m_params[1].wLineResistance = 12;
  auto* list = MakeBatch<CDlgResistanceCompensationList>(Args());
  m_params[1].wLineResistance = 40;  // changed by another dialog
  // The row must still show the 12 it was built with; neither the changed record nor the module is
  // consulted on show. Get-all then brings the 0 held by the module.
  list->show();
  EXPECT_EQ(kiv::itemText(list->Row(1), CDlgResistanceCompensation::IDC_VALUE), "12");
  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
  EXPECT_EQ(kiv::itemText(list->Row(1), CDlgResistanceCompensation::IDC_VALUE), "0");
}

// A key the file lacks leaves the row as it shows the module's value (set-all would otherwise write
// a 0 or an empty unit nobody gave); the keys the file holds, an empty unit among them, are shown.
TEST_F(ConversionListsTest, AnImportKeepsTheRowOfAKeyTheFileLacks) {
  Mode(1);
  ForEachRecord([](SAnalogChannelParam& p) {
    p.fK = 1.5f, p.fDataUpper = 80, p.strUnit = "kPa", p.nUnitBytes = 8, p.wLineResistance = 12;
  });
  struct Case {
    const char* name;
    // The base pointer lets one loop drive all four kinds of list. They are made after the records
    // are filled, so their rows start out showing these values.
    CBatchList* list;
    const char* key;
    int edit;
    const char* shown;  // row 1's text, kept
    const char* taken;  // row 2's value in the file, shown as the row shows it
  };
  const Case cases[] = {
      {"K/B", MakeBatch<CDlgKBList>(Args()), "KValue", CDlgKB::IDC_K, "1.50", "2.50"},
      {"limits", MakeBatch<CDlgConvertUpDownList>(Args()), "DataUpVal", CDlgConvertUpDown::IDC_DATA_UPPER, "80.00",
       "90.00"},
      {"unit", MakeBatch<CDlgAIConvertUnitList>(Args()), "Unit", CDlgAIConvertUnit::IDC_UNIT, "kPa", ""},
      {"line resistance", MakeBatch<CDlgResistanceCompensationList>(Args()), "ResistanceCompensation",
       CDlgResistanceCompensation::IDC_VALUE, "12", "-7"},
  };
  kiv::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = dir.file(QStringLiteral("%1.ini").arg(c.key));
    m_boxes.answerPath(file);
    ASSERT_TRUE(kiv::test::click(c.list, IDC_EXPORT));
    // Starting from a real export keeps all other keys present; only row 1's key is removed and
    // row 2's is replaced.
    kiv::Profile ini(file);
    ASSERT_TRUE(ini.deleteKey("1", c.key));
    // For the unit this writes an empty value under an existing key, which must clear row 2,
    // whereas the deleted key must leave row 1 alone.
    ASSERT_TRUE(ini.writeString("2", c.key, QString::fromUtf8(c.taken)));
    ASSERT_EQ(kiv::itemText(c.list->Row(1), c.edit), QString::fromUtf8(c.shown));
    // Cleared after the export, so the message list compared below holds the import's box only.
    m_boxes.clear();
    Sent();
    m_boxes.answerPath(file);
    ASSERT_TRUE(kiv::test::click(c.list, IDC_IMPORT));
    EXPECT_EQ(kiv::itemText(c.list->Row(1), c.edit), QString::fromUtf8(c.shown));
    EXPECT_EQ(kiv::itemText(c.list->Row(2), c.edit), QString::fromUtf8(c.taken));
    EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("导入配置文件完成")}) << "nothing refused";
    EXPECT_TRUE(Sent().empty());
  }
}

// Esc in a row of the four lists does nothing, as their rows' cancel is empty: the list stays;
// only Esc on the list's own controls hides it, as a list's default cancel does.
TEST_F(ConversionListsTest, EscInARowLeavesTheListShown) {
  Mode(2);
  const std::pair<const char*, CBatchList*> lists[] = {
      {"K/B", MakeBatch<CDlgKBList>(Args())},
      {"limits", MakeBatch<CDlgConvertUpDownList>(Args())},
      {"unit", MakeBatch<CDlgAIConvertUnitList>(Args())},
      {"line resistance", MakeBatch<CDlgResistanceCompensationList>(Args())},
  };
  for (const auto& [name, list] : lists) {
    SCOPED_TRACE(name);
    list->show();
    QLineEdit* edit = list->Row(1)->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(list->isVisible());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(list->isVisible());
    // This has to come last for each list, since it hides the list and the earlier checks need it
    // visible.
    QTest::keyClick(kiv::item(list, IDC_GET_ALL), Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
  }
}

TEST_F(ConversionListsTest, PicturesOfTheFourLists) {
  Mode(1);
  ForEachRecord([](SAnalogChannelParam& p) {
    p.fK = 1.25f, p.fB = -0.5f;
    p.fCodeLower = 0, p.fCodeUpper = 5, p.fDataLower = 0, p.fDataUpper = 100;
    p.strUnit = "kPa", p.nUnitBytes = 8;
    p.wLineResistance = -12;
  });
  const std::pair<const char*, QWidget*> lists[] = {
      {"ai-kb-list.png", MakeBatch<CDlgKBList>(Args())},
      {"ai-limit-list.png", MakeBatch<CDlgConvertUpDownList>(Args())},
      {"ai-unit-list.png", MakeBatch<CDlgAIConvertUnitList>(Args())},
      {"ai-line-resistance-list.png", MakeBatch<CDlgResistanceCompensationList>(Args())},
  };
  for (const auto& [name, list] : lists) {
    // Keeps the hinted height but makes the picture at least 560 wide.
    list->resize(list->sizeHint().expandedTo(QSize(560, 0)));
    list->show();
    EXPECT_TRUE(kiv::test::grabToPng(list, kiv::test::screenFile(name)));
    // The five batch buttons in one row, in their order.
    int x = -1;
    for (int id : {IDC_APPLY_ALL, IDC_GET_ALL, IDC_SET_ALL, IDC_IMPORT, IDC_EXPORT}) {
      const QRect r = kiv::item(list, id)->geometry();
      EXPECT_EQ(r.y(), kiv::item(list, IDC_APPLY_ALL)->geometry().y()) << name << " " << id;
      EXPECT_GT(r.x(), x) << name << " " << id;
      x = r.x();
    }
  }
}

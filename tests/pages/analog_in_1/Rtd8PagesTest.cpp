// The eight-channel RTD pages (rows of the configurable page): range lists, CSV headers, direct
// temperature codes, custom display, the three waveform axis rules and the demo bus.
#include "tests/pages/analog_in_1/EightChannelFixture.h"

#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"

#include "core/DataUnit.h"

#include <QComboBox>
#include <QValueAxis>

using namespace eighttest;
using namespace kiv::analog_in_1;

namespace {

// Three page rows under test, each with its own code. The constants in rtd8 are the bus addresses
// where SetUp places the matching modules.
constexpr uint32_t kCodeM = 0xC79A2E67, kCodeN = 0xC79A2E68, kCodeNS = 0x23E5BFAB;
namespace rtd8 {
constexpr int kM = 1, kN = 2, kNS = 3;
}
// Channels 0 to 2 are reached by adding to this id. The demo test takes channel 6 from the model
// row's id list instead.
constexpr int kFirstValue = 1210;

class Rtd8Pages : public EightChannel {
 protected:
  void SetUp() override {
    m_creators = PageCreators();
    m_modules = {{rtd8::kM, kCodeM}, {rtd8::kN, kCodeN}, {rtd8::kNS, kCodeNS}};
    SimulatedPort::SetUp();
  }
  // Changes the module, not the page. The tests call it before Open, so that the page picks up the
  // mode with its start-up read.
  void SetMode(int address, int mode) { SetScalar(address, qmrmap::sAiTransformMode, uint32_t(mode)); }
  // Passes the address of a local structure, which works because onMessage is a direct call that
  // returns before the structure goes. A posted message would find it gone. A channel equal to the
  // channel count sets all channels.
  static void Format(CEightChannelAIPage* page, int type, int channel, double max = 0, double min = 0) {
    SChannelFormat f{.nFormat = type, .nChannel = channel, .strUnit = QStringLiteral("kPa"), .dMax = max, .dMin = min};
    page->onMessage(WM_FORMAT_CHANGED, WPARAM(&f), 0);
  }
};

TEST_F(Rtd8Pages, RangeListsOfferPt1000OnlyOnTheNPages) {
  struct Case {
    uint32_t code;
    int address;
    int entries;
    int selected;  // of a channel the module reports at code 49
  };
  for (const Case& c : {Case{kCodeM, rtd8::kM, 10, -1}, Case{kCodeN, rtd8::kN, 11, 5}, Case{kCodeNS, rtd8::kNS, 11, 5}}) {
    SCOPED_TRACE(c.address);
    // Written before the page opens, so that code 49 arrives with the start-up read. A list
    // without an entry for it selects nothing (-1), yet the page keeps the code itself in
    // m_Ranges.
    SetValue(c.address, qmrmap::bAiRange, 7, 49);
    auto* page = Open(c.code, c.address);
    ASSERT_NE(page, nullptr);
    QComboBox* box = kiv::comboItem(page, eight_ids::kFirstRange + 7);
    EXPECT_EQ(box->count(), c.entries);
    EXPECT_EQ(kiv::comboSelection(box), c.selected);
    EXPECT_EQ(page->m_Ranges[7].ValueOr(-1), 49);
    // Entry 6 is Cu50 on M (Cu100 there) and Cu50 on N: the code follows the page's own list.
    ASSERT_TRUE(kiv::test::choose(page, eight_ids::kFirstRange + 7, 6));
    // Pt1000 takes entry 5 of the eleven-entry lists and moves the later ones down by one. The
    // same entry 6 therefore writes 65 from the ten-entry list and 64 from the others.
    EXPECT_EQ(Value(c.address, qmrmap::bAiRange, 7), c.entries == 10 ? 65u : 64u);
    ClosePage(page);
  }
}

TEST_F(Rtd8Pages, HeadersOfTheCopyButtonPageNameTheRange) {
  auto* m = Open(kCodeM, rtd8::kM);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(kiv::test::click(m, eight_ids::kFirstEnable + 1));  // AI1 off
  // A raw channel loses its unit in the header, leaving empty brackets, but keeps its range name.
  // AI1, switched off above, has no column at all.
  Format(m, kShowRaw, 2);
  // Longer than a field: kept whole.
  EXPECT_EQ(m->CsvHeader(),
            Fields({"Time", "AI0(℃)(Pt100(-200℃～600℃))", "AI2()(Pt100(-200℃～600℃))", "AI3(℃)(Pt100(-200℃～600℃))",
                    "AI4(℃)(Pt100(-200℃～600℃))", "AI5(℃)(Pt100(-200℃～600℃))", "AI6(℃)(Pt100(-200℃～600℃))",
                    "AI7(℃)(Pt100(-200℃～600℃))"}));
  auto* n = Open(kCodeN, rtd8::kN);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->CsvHeader(), Fields({"Time", "AI0(℃)", "AI1(℃)", "AI2(℃)", "AI3(℃)", "AI4(℃)", "AI5(℃)", "AI6(℃)", "AI7(℃)"}));
  // The copy controls of each page write all eight channels.
  ASSERT_TRUE(kiv::test::click(m, 2289));  // AI0's state (on) to all
  for (int ch = 0; ch < kEightChannels; ++ch) EXPECT_EQ(Value(rtd8::kM, qmrmap::bAiEnable, ch), 1u) << ch;
  ASSERT_TRUE(kiv::test::click(n, 1398));  // all off
  // Entry 5 writes code 49 to channel 0; the button then has to carry that code to the other
  // seven.
  ASSERT_TRUE(kiv::test::choose(n, eight_ids::kFirstRange, 5));
  ASSERT_TRUE(kiv::test::click(n, 2217));
  for (int ch = 0; ch < kEightChannels; ++ch) {
    EXPECT_EQ(Value(rtd8::kN, qmrmap::bAiEnable, ch), 0u) << ch;
    EXPECT_EQ(Value(rtd8::kN, qmrmap::bAiRange, ch), 49u) << ch;
  }
}

TEST_F(Rtd8Pages, DirectCodesAreSignedTenthsAndCustomChannelsGetTheirOwnText) {
  for (const auto& [code, address] : {std::pair{kCodeM, rtd8::kM}, std::pair{kCodeNS, rtd8::kNS}}) {
    SCOPED_TRACE(address);
    SetMode(address, kDirectTemperature);
    // In direct mode the code is the temperature in tenths as a signed 16-bit number: -200.0
    // degrees is -2000, and 65536 - 2000 = 63536 = 0xF830. The raw channel shows that unsigned
    // 63536.
    HoldRaw(address, 0);  // -200 degrees: 0xF830
    auto* page = Open(code, address);
    ASSERT_NE(page, nullptr);
    Format(page, kShowRaw, 1);
    Format(page, kShowCustom, 2, 100, 0);
    Acquire(page);
    EXPECT_EQ(page->m_nCodes[0], 0xF830);
    EXPECT_EQ(Text(page, kFirstValue), QStringLiteral("-200.0"));
    EXPECT_EQ(Text(page, kFirstValue + 1), QStringLiteral("63536"));
    // The custom channel is converted, not left with its neighbour's text.
    float value = 0;
    QString text;
    // The expected text is built from the same model row, code and limits that the page was given.
    // ASSERT stops here if the conversion fails, since value and text would then mean nothing.
    ASSERT_TRUE(ConvertSample(page->ModelRow(), 65535, {.range = 32, .showType = kShowCustom, .max = 100, .min = 0,
                                                        .convertMode = kDirectTemperature}, 0xF830, value, text));
    EXPECT_EQ(Text(page, kFirstValue + 2), text);
    EXPECT_EQ(text, QString::asprintf("%0.3f", double(value)));
    ASSERT_GT(page->WaveForm()->SampleCount(0), 0);
    // With a raw and a custom channel in the mix, channel 0 is plotted in tenths although its box
    // shows degrees.
    EXPECT_EQ(page->WaveForm()->Samples(0).back(), -2000.0);
    ClosePage(page);
  }
}

// Direct mode: M and N hand the record to the panel's mode change, NS only sets the Y range.
TEST_F(Rtd8Pages, DirectAxisRulesOfTheThreePages) {
  struct Case {
    const char* name;
    uint32_t code;
    int address;
    bool allRaw;
    int32_t otherRange;  // channel 3's range
    SWaveRange record;
  };
  // The record holds mode, range code, page code, maximum and minimum. In degrees N ends at 600;
  // in tenths it has a margin of 10, giving 6010 and -2010. M's maximum lies 11 above the range,
  // 611 or 6011. A second range code clears both code fields and widens the maximum to 6510.
  const Case cases[] = {
      {"M engineering", kCodeM, rtd8::kM, false, 32, {0, 32, int32_t(kCodeM), 611, -200}},
      {"M raw", kCodeM, rtd8::kM, true, 32, {1, 32, int32_t(kCodeM), 6011, -2010}},
      {"N engineering", kCodeN, rtd8::kN, false, 32, {0, 32, int32_t(kCodeN), 600, -200}},
      {"N raw", kCodeN, rtd8::kN, true, 32, {1, 32, int32_t(kCodeN), 6010, -2010}},
      {"NS raw", kCodeNS, rtd8::kNS, true, 32, {1, 32, int32_t(kCodeNS), 6010, -2010}},
      {"M mixed", kCodeM, rtd8::kM, false, 33, {1, 0, 0, 6510, -2010}},
      {"N mixed", kCodeN, rtd8::kN, false, 33, {1, 0, 0, 6510, -2010}},
      {"NS mixed", kCodeNS, rtd8::kNS, false, 33, {1, 0, 0, 6510, -2010}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMode(c.address, kDirectTemperature);
    SetValue(c.address, qmrmap::bAiRange, 3, uint32_t(c.otherRange));
    auto* page = Open(c.code, c.address);
    ASSERT_NE(page, nullptr);
    if (c.allRaw) Format(page, kShowRaw, kEightChannels);
    const SWaveRange r = page->WaveAxisRecord();
    EXPECT_EQ(r.nMode, c.record.nMode);
    EXPECT_EQ(r.nReserved1, c.record.nReserved1);
    EXPECT_EQ(r.nReserved2, c.record.nReserved2);
    EXPECT_EQ(r.fMax, c.record.fMax);
    EXPECT_EQ(r.fMin, c.record.fMin);
    const SWaveRange& shown = page->WaveForm()->RangeRecord();
    if (c.code == kCodeNS) {
      // This page moves the axis directly, so the limits are checked on the axis and the panel's
      // own record must still differ.
      EXPECT_EQ(page->WaveForm()->AxisY()->max(), c.record.fMax);
      EXPECT_EQ(page->WaveForm()->AxisY()->min(), c.record.fMin);
      EXPECT_NE(shown.fMax, c.record.fMax);  // the panel's record is not touched
    } else {
      EXPECT_EQ(shown.nMode, c.record.nMode);
      EXPECT_EQ(shown.fMax, c.record.fMax);
      EXPECT_EQ(shown.fMin, c.record.fMin);
      if (c.record.nMode == kShowEngineering) {
        // In engineering mode the panel draws its axis one above the record's maximum: 612 for M
        // and 601 for N.
        EXPECT_EQ(page->WaveForm()->AxisY()->max(), c.record.fMax + 1);
      }
    }
    // The modules outlive the page, and a range left at 33 would make a later case on the same
    // module a mixed one.
    for (int ch = 0; ch < kEightChannels; ++ch) SetValue(c.address, qmrmap::bAiRange, ch, 32);
    ClosePage(page);
  }
}

class Rtd8DemoBus : public EightChannel {
 protected:
  Rtd8DemoBus() { m_demoBus = true; }
};

TEST_F(Rtd8DemoBus, TheNPageAcquiresFromItsModuleAndIsSaved) {
  auto* page = Open(kCodeN, 214);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, eight_ids::kFirstRange + 5)), 5);  // Pt1000
  AcquireAndSave(page, QStringLiteral("QMR-3909N"));
  // The mark of an open sensor, expected on channel 6 of this demo module, while channel 0 must
  // still show a value.
  EXPECT_EQ(Text(page, page->ModelRow().ids.valueIds[6]), QStringLiteral("8888.88"));
  EXPECT_FALSE(Text(page, kFirstValue).isEmpty());
  EXPECT_EQ(LogCount(QStringLiteral("AI数据读取失败!")), 0) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace

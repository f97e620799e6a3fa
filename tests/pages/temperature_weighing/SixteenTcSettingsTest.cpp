// The sixteen-channel thermocouple pages' settings commands on their simulated modules: what each
// writes, what the page keeps when the module refuses, and the typed safe time.
#include "tests/pages/temperature_weighing/TemperatureFixture.h"

#include "core/DataUnit.h"
#include "pages/base/StoredValue.h"
#include "pages/family_bases/AIModuleConfig.h"
#include "platform/Messages.h"
#include "tests/support/FailWritesAt.h"

using namespace twtest;
using qmrmap::bAiRange;
using qmrmap::sAiTransformMode;
using qmrmap::sSafeTime;
using qmrmap::sSampleRate;

namespace {

class Settings : public Temperature {
 protected:
  // Register writes at [first, first + count) of the module refused.
  void FailWrites(int address, int first, int count = 1) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(first, count));
      return 0;
    });
  }
  static void Tick(CTcInputPage* page, int id, bool on) { kiv::setCheck(page, id, on ? kiv::BST_CHECKED : 0); }
};

TEST_F(Settings, CopyingAI8sEnableKeepsAI0ToAI7AsTheyAre) {
  struct Case {
    bool ai8;
    uint16_t written;
  };
  for (const Case& c : {Case{true, 0xFFFF}, Case{false, 0x00FF}}) {
    SCOPED_TRACE(c.ai8);
    const Tc16Member& m = Member("QMR-3622");
    SetModuleEnables(m.address, 0x00FF);
    CTcInputPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    Tick(page, tc16::kChecks[8], c.ai8);
    ASSERT_TRUE(kiv::test::click(page, tc16::kCopyEnableHigh));
    EXPECT_EQ(ModuleEnables(m.address), c.written);
    for (int ch = 8; ch < kTc16Channels; ++ch) EXPECT_EQ(Checked(page, tc16::kChecks[ch]), c.ai8) << ch;
    kiv::test::processEvents();
    EXPECT_EQ(Text(page, tc16::kFirstUnit + 15), c.ai8 ? QStringLiteral("℃") : QString());
    ClosePage(page);
  }
}

TEST_F(Settings, CopyingAI0sEnableSetsEveryChannel) {
  const Tc16Member& m = Member("QMR-3976");
  CTcInputPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, tc16::kChecks[0]));  // AI0 off (written alone)
  EXPECT_EQ(ModuleEnables(m.address), 0xFFFE);
  ASSERT_TRUE(kiv::test::click(page, tc16::kCopyEnableAll));
  EXPECT_EQ(ModuleEnables(m.address), 0);
  for (int id : tc16::kChecks) EXPECT_FALSE(Checked(page, id)) << id;
  FailWrites(m.address, tc16::kEnableReg);
  Tick(page, tc16::kChecks[0], true);
  ASSERT_TRUE(kiv::test::click(page, tc16::kCopyEnableAll));
  EXPECT_EQ(LogCount(QStringLiteral("设置通道AI使能状态失败!")), 1);
  EXPECT_EQ(page->Enabled(1), 0);
}

// The 3622s write every box's state; the 3976 the clicked box's over the page's enables. A refused
// write puts the box and the page's enable back to what the module keeps.
TEST_F(Settings, AChannelBoxWritesTheEnableWordAndARefusalPutsItBack) {
  for (const char* model : {"QMR-3622", "QMR-3976"}) {
    SCOPED_TRACE(model);
    const Tc16Member& m = Member(model);
    const bool clickedOnly = m.row->enableWrite == EnableWrite::ClickedBox;
    CTcInputPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    Tick(page, tc16::kChecks[5], false);  // changed without a click
    ASSERT_TRUE(kiv::test::click(page, tc16::kChecks[2]));
    EXPECT_EQ(ModuleEnables(m.address), clickedOnly ? 0xFFFB : 0xFFDB);
    EXPECT_EQ(page->Enabled(2), 0);
    kiv::test::processEvents();
    EXPECT_EQ(Text(page, tc16::kFirstUnit + 2), QString());

    FailWrites(m.address, tc16::kEnableReg);
    const auto before = page->m_Enables.ValueOr({});
    ASSERT_TRUE(kiv::test::click(page, tc16::kChecks[7]));
    EXPECT_EQ(LogCount(QStringLiteral("设置AI使能状态失败!")), 1);
    EXPECT_EQ(page->m_Enables.ValueOr({}), before);
    for (int ch = 0; ch < kTc16Channels; ++ch)
      EXPECT_EQ(Checked(page, tc16::kChecks[ch]), before[size_t(ch)] != 0) << ch;
    ClearLog();
  }
}

TEST_F(Settings, RangeModeAndRateWritesAndTheirRefusals) {
  const Tc16Member& m = Member("QMR-3622F");
  CTcInputPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::choose(page, tc16::kRange, 4));  // T
  EXPECT_EQ(Value(m.address, bAiRange, 0), 18u);
  EXPECT_EQ(page->m_Range.ValueOr(-1), 18);
  kiv::test::processEvents();
  EXPECT_FLOAT_EQ(page->m_fRangeMin, -200);
  SentFrames();
  ASSERT_TRUE(kiv::test::choose(page, tc16::kRange, 4));  // the row in use is written again
  EXPECT_EQ(SentFrames().size(), 1u);
  ASSERT_TRUE(kiv::test::choose(page, tc16::kConvertMode, 1));
  EXPECT_EQ(Scalar(m.address, sAiTransformMode), 1u);
  ASSERT_TRUE(kiv::test::choose(page, tc16::kAdcRate, 9));
  EXPECT_EQ(Scalar(m.address, sSampleRate), 9u);

  Refuse(m.address, true);
  ASSERT_TRUE(kiv::test::choose(page, tc16::kRange, 0));
  ASSERT_TRUE(kiv::test::choose(page, tc16::kConvertMode, 0));
  ASSERT_TRUE(kiv::test::choose(page, tc16::kAdcRate, 2));
  Refuse(m.address, false);
  EXPECT_EQ(kiv::comboItem(page, tc16::kRange)->currentIndex(), 4);
  EXPECT_EQ(kiv::comboItem(page, tc16::kConvertMode)->currentIndex(), 1);
  EXPECT_EQ(kiv::comboItem(page, tc16::kAdcRate)->currentIndex(), 9);
  EXPECT_EQ(page->m_Range.ValueOr(-1), 18);
  EXPECT_EQ(LogTexts().mid(LogTexts().size() - 3),
            (QStringList{QStringLiteral("修改量程失败"), QStringLiteral("设置数据转换方式失败"),
                         QStringLiteral("修改ADC采集速率失败")}));
}

TEST_F(Settings, TheSafeTimeIsWrittenWhenItFitsTheRegisterAndRefusedOtherwise) {
  const Tc16Member& m = Member("QMR-3622");
  CTcInputPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  struct Case {
    const char* text;
    bool written;
    uint32_t value;
  };
  // The hint's 5~65535 is no check: 3 is written as typed.
  const Case cases[] = {{"50", true, 50},   {"3", true, 3},       {"0", true, 0},     {"120abc", true, 120},
                        {"65535", true, 65535}, {"abc", false, 0}, {"70000", false, 0}, {"-1", false, 0},
                        {"", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetScalar(m.address, sSafeTime, 1234);
    m_boxes.clear();
    SentFrames();
    kiv::setItemText(page, tc16::kSafeTime, QString::fromUtf8(c.text));
    ASSERT_TRUE(kiv::test::click(page, tc16::kSetSafeTime));
    EXPECT_EQ(Scalar(m.address, sSafeTime), c.written ? c.value : 1234u);
    EXPECT_EQ(m_boxes.count(), c.written ? 0 : 1);
    if (!c.written) {
      EXPECT_EQ(m_boxes.messages().value(0), kiv::StoredRangeText(kiv::kOneRegister));
      EXPECT_TRUE(SentFrames().empty());
    }
  }
  EXPECT_EQ(page->m_SafeTime.ValueOr(-1), 65535);
  FailWrites(m.address, tc16::kSafeTimeReg);
  kiv::setItemText(page, tc16::kSafeTime, QStringLiteral("20"));
  ASSERT_TRUE(kiv::test::click(page, tc16::kSetSafeTime));
  EXPECT_EQ(LogCount(QStringLiteral("设置安全通信时间失败")), 1);
  // The module's time read again (it holds 1234 since the last case), not the one the page read before.
  EXPECT_EQ(Text(page, tc16::kSafeTime), QStringLiteral("1234"));
  EXPECT_EQ(page->m_SafeTime.ValueOr(-1), 1234);
}

TEST_F(Settings, DisplayFormatsSetUnitsAndTheWaveformsMode) {
  const Tc16Member& m = Member("QMR-3976");
  SetModuleEnables(m.address, 0xFFFD);  // AI1 off
  CTcInputPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  SChannelFormat raw{.nFormat = tc16::kShowRaw, .nChannel = kTc16Channels, .strUnit = {}, .dMax = 0, .dMin = 0};
  page->onMessage(WM_FORMAT_CHANGED, WPARAM(&raw), 0);
  for (int ch = 0; ch < kTc16Channels; ++ch) EXPECT_EQ(Text(page, tc16::kFirstUnit + ch), QString()) << ch;
  EXPECT_EQ(page->WaveRange().nMode, tc16::kShowRaw);
  // An enable click keeps the raw channels without a unit (also AI1, switched on).
  ASSERT_TRUE(kiv::test::click(page, tc16::kChecks[1]));
  ASSERT_EQ(page->Enabled(1), 1);
  kiv::test::processEvents();
  for (int ch = 0; ch < kTc16Channels; ++ch) EXPECT_EQ(Text(page, tc16::kFirstUnit + ch), QString()) << ch;
  ASSERT_TRUE(kiv::test::click(page, tc16::kChecks[1]));  // off again
  ASSERT_EQ(page->Enabled(1), 0);
  SChannelFormat custom{.nFormat = tc16::kShowCustom, .nChannel = 0, .strUnit = QStringLiteral("x"), .dMax = 5, .dMin = 1};
  page->onMessage(WM_FORMAT_CHANGED, WPARAM(&custom), 0);
  EXPECT_EQ(Text(page, tc16::kFirstUnit), QStringLiteral("℃"));  // the range's unit, not the dialog's
  EXPECT_EQ(page->WaveRange().nMode, tc16::kShowRaw);  // the types differ
  // Restored: every channel shows the range's unit, AI1 (off) too, until its next enable change.
  ASSERT_TRUE(kiv::test::click(page, tc16::kRestoreDisplay));
  for (int ch = 0; ch < kTc16Channels; ++ch) EXPECT_EQ(Text(page, tc16::kFirstUnit + ch), QStringLiteral("℃")) << ch;
  EXPECT_EQ(page->WaveRange().nMode, tc16::kShowEngineering);
  EXPECT_FLOAT_EQ(page->WaveRange().fMax, 1300);
  EXPECT_EQ(page->WaveRange().nReserved2, 0x3976);
  ASSERT_TRUE(kiv::test::click(page, tc16::kChecks[1]));  // on, and off again: no unit beside it
  ASSERT_TRUE(kiv::test::click(page, tc16::kChecks[1]));
  ASSERT_EQ(page->Enabled(1), 0);
  kiv::test::processEvents();
  EXPECT_EQ(Text(page, tc16::kFirstUnit + 1), QString());
}

TEST_F(Settings, DirectModeGivesTheRawAxisInTenthsWithAMargin) {
  const Tc16Member& m = Member("QMR-3622");
  SetScalar(m.address, sAiTransformMode, 1);
  CTcInputPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  SChannelFormat raw{.nFormat = tc16::kShowRaw, .nChannel = kTc16Channels, .strUnit = {}, .dMax = 0, .dMin = 0};
  page->onMessage(WM_FORMAT_CHANGED, WPARAM(&raw), 0);
  EXPECT_EQ(page->WaveRange().nMode, tc16::kShowRaw);
  EXPECT_FLOAT_EQ(page->WaveRange().fMax, 13010);
  EXPECT_FLOAT_EQ(page->WaveRange().fMin, -410);
}

}  // namespace

// After the data format dialog set raw codes on every channel, an enable click (each model's way
// of writing the word) puts no unit back on a raw channel, nor in the recorded header.
TEST_F(Settings, ARawChannelKeepsNoUnitAfterAnEnableClick) {
  for (const Tc16Member& m : kTc16Members) {
    SCOPED_TRACE(m.model);
    SetModuleEnables(m.address, 0xFFFF);
    CTcInputPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    SChannelFormat raw{.nFormat = tc16::kShowRaw, .nChannel = kTc16Channels, .strUnit = QString(), .dMax = 0, .dMin = 0};
    kiv::sendMessage(page, WM_FORMAT_CHANGED, reinterpret_cast<WPARAM>(&raw), 0);
    EXPECT_EQ(Text(page, tc16::kFirstUnit), QString());
    ASSERT_TRUE(kiv::test::click(page, tc16::kChecks[1]));  // AI1 off
    kiv::test::processEvents();
    for (int ch = 0; ch < kTc16Channels; ++ch) EXPECT_EQ(Text(page, tc16::kFirstUnit + ch), QString()) << ch;
    const QString path = Record(page);
    Acquire(page);
    const QStringList lines = kiv::test::RecordedLines(path);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_FALSE(lines[0].contains(QStringLiteral("℃"))) << lines[0].toStdString();
    ClosePage(page);
  }
}

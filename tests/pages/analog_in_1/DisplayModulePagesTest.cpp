// The single-channel display-module pages: LED display, alarm limits and lamp, ambient temperature
// and correction.
#include "pages/analog_in_1/CQMR3209.h"
#include "pages/analog_in_1/CQMR3385.h"
#include "pages/analog_in_1/CQMR3636.h"
#include "pages/base/AnalogRange.h"
#include "pages/family_bases/TcTemperature.h"
#include "platform/StatePicture.h"
#include "tests/pages/analog_in_1/TimerAIFixture.h"
#include "tests/support/FailWritesAt.h"

using namespace aitest;
using namespace qmrmap;
namespace ids = kiv::analog_in_1::ids;

namespace {


// Drives the single-channel display-module pages against simulated modules and compares what a
// page shows, what the module then holds and which rows reach the log. Two plain tests cover the
// text and byte conversions without a bus; the others run on the DisplayModules fixture. Registers
// are seeded before a page is made, because it reads its settings while opening. Silent or
// refusing modules are set up around a single action, after which the page must be back on the
// module's own state. For acquisition, StartManual comes first and each Tick then takes one round.
TEST(DisplayModuleTexts, LedTextIsExactlyFiveCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"12", "   12"}, {"1234567", "34567"}, {"", "     "}, {"12345", "12345"}, {"-1.5", " -1.5"}};
  for (const auto& [typed, sent] : cases)
    EXPECT_EQ(CDisplayModulePage::LedText5(QString::fromUtf8(typed)), QString::fromUtf8(sent)) << typed;
}

// The value is multiplied by ten, cut toward zero and reduced to its low byte: -1.55 gives -15.5,
// then -15, sent as 256 - 15 = 241. Cutting rather than rounding is why 2.56 gives 25 and both
// 0.09 and -0.09 give 0. The ends 12.7 and -12.8 fill the signed byte, 127 and -128 (sent as 128),
// and a NaN must give 0.
TEST(DisplayModuleTexts, CorrectionByteIsTheLowByteOfTruncatedTenths) {
  const std::pair<double, int32_t> cases[] = {{-1.55, 241}, {0.09, 0}, {-0.09, 0}, {12.7, 127},
                                              {-12.8, 128}, {2.56, 25}, {std::nan(""), 0}};
  for (const auto& [value, byte] : cases) EXPECT_EQ(kiv::tc::CalibrationByte(value), byte) << value;
}

class DisplayModules : public TimerAI {
 protected:
  // Reads the display text back from the module itself, so a test does not rely on what the page
  // claims to have sent. Each holding register carries one UTF-16 character, hence the cast of the
  // register array; fromUtf16 copies it, so the local array may go out of scope. Padding blanks
  // are kept, and callers that don't want them trim.
  QString LedText(int address) {
    return WithModule(address, [&](sim::SimModule& m, sim::CallModule& c) {
      uint16_t w[kLedTextRegs] = {};
      c.readRegs(m, sim::Table::Holding, kLedText, kLedTextRegs, w);
      return QString::fromUtf16(reinterpret_cast<const char16_t*>(w), kLedTextRegs);
    });
  }
};

// The same mode number means different things per model: 255 is entry 1 on 0x3636 and also enables
// the value edit and its button, while 0x3209 has 2 as entry 1. An unknown mode 7 leaves 0x3636
// without a selection (-1) but puts 0x3209 on entry 0.
TEST_F(DisplayModules, LedModeAtInitialisationSelectsItsEntry) {
  struct Case {
    uint32_t code;
    int address;
    uint32_t mode;
    int selection;
    bool valueEnabled;
  };
  const Case cases[] = {{0x3636, addr::k3636, 0, 0, false},   {0x3636, addr::k3636, 255, 1, true},
                        {0x3636, addr::k3636, 7, -1, false},  {0x3209, addr::k3209, 2, 1, false},
                        {0x3209, addr::k3209, 7, 0, false},   {0x3385, addr::k3385, 255, -1, false}};  // a mode never read is not shown
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code << " mode " << std::dec << c.mode);
    // The mode has to be in the module before the page is made, since the combo is filled from the
    // read done at opening.
    SetScalar(c.address, sDLedMode, c.mode);
    auto* page = MakePage<CDisplayModulePage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kLedMode)), c.selection);
    EXPECT_EQ(kiv::isItemEnabled(page, ids::kLedValue), c.valueEnabled);
    EXPECT_EQ(kiv::isItemEnabled(page, ids::kSetLedValue), c.valueEnabled);
    ClosePage(page);
  }
}

// Entry 1 writes mode 255, which opens the value edit; only then can a text be typed and sent.
// Going back to entry 0 writes 0, disables the button again and replaces the typed text with the
// prompt, so no stale value looks as if it were on display.
TEST_F(DisplayModules, HostControlSendsTheFiveCharacterText) {
  auto* page = MakePage<CQMR3636>(0x3636, addr::k3636);
  ASSERT_TRUE(kiv::test::choose(page, ids::kLedMode, 1));
  EXPECT_EQ(Scalar(addr::k3636, sDLedMode), 255u);
  ASSERT_TRUE(kiv::test::type(page, ids::kLedValue, QStringLiteral("1234567")));
  ASSERT_TRUE(kiv::test::click(page, ids::kSetLedValue));
  EXPECT_EQ(LedText(addr::k3636), QStringLiteral("34567"));
  EXPECT_EQ(LogCount(QStringLiteral("设置LED显示值成功")), 1);
  ASSERT_TRUE(kiv::test::choose(page, ids::kLedMode, 0));
  EXPECT_EQ(Scalar(addr::k3636, sDLedMode), 0u);
  EXPECT_FALSE(kiv::isItemEnabled(page, ids::kSetLedValue));
  EXPECT_EQ(Text(page, ids::kLedValue), QStringLiteral("请输入显示值"));

  // The RTD display names its caption after the variant and never hands the display to the host.
  auto* rtd = MakePage<CQMR3209>(0x3209, addr::k3209);
  EXPECT_EQ(Text(rtd, ids::kCaption), QStringLiteral("QMR-3209D(1路热电阻输入模块)"));
  ASSERT_TRUE(kiv::test::choose(rtd, ids::kLedMode, 1));
  EXPECT_EQ(Scalar(addr::k3209, sDLedMode), 2u);
  EXPECT_FALSE(kiv::isItemEnabled(rtd, ids::kLedValue));
}

// The display keeps five characters: the edit shows those after a write it took, and goes back on
// them after one it refused, on both host-controlled displays.
TEST_F(DisplayModules, TheLedValueEditShowsTheTextTheDisplayHolds) {
  for (const auto& [code, address] : {std::pair{0x3636u, addr::k3636}, std::pair{0x3385u, addr::k3385}}) {
    SCOPED_TRACE(code);
    auto* page = MakePage<CDisplayModulePage>(code, address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::choose(page, ids::kLedMode, 1));
    // The order matters: "abcde" comes last, so it is the text the module holds when the write of
    // "99" is refused below. For "12" the module holds leading blanks, which the edit does not
    // show, so the held text is trimmed before comparing.
    const struct {
      const char* typed;
      const char* held;
    } cases[] = {{"1234567", "34567"}, {"12", "12"}, {"abcde", "abcde"}};
    for (const auto& c : cases) {
      ASSERT_TRUE(kiv::test::type(page, ids::kLedValue, QString::fromUtf8(c.typed)));
      ASSERT_TRUE(kiv::test::click(page, ids::kSetLedValue));
      EXPECT_EQ(LedText(address).trimmed(), QString::fromUtf8(c.held));
      EXPECT_EQ(Text(page, ids::kLedValue), QString::fromUtf8(c.held)) << c.typed;
    }
    // Attached after the accepted writes, and limited to the text registers, so the mode chosen
    // above stays in force and the edit remains usable.
    WithModule(address, [](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(kLedText, kLedTextRegs));
    });
    ClearLog();
    ASSERT_TRUE(kiv::test::type(page, ids::kLedValue, QStringLiteral("99")));
    ASSERT_TRUE(kiv::test::click(page, ids::kSetLedValue));
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置LED显示值失败")});
    EXPECT_EQ(Text(page, ids::kLedValue), QStringLiteral("abcde")) << "back on the display's text";
    ClosePage(page);
  }
}

// Any level other than 0 lights the lamp, as 3 and 1 both do, and it is Unknown until a first tick
// has read the level. The sequence on, off, on shows that each tick sets the lamp afresh.
TEST_F(DisplayModules, AlarmLampFollowsTheOutputLevelAtEveryTick) {
  auto* page = MakePage<CQMR3636>(0x3636, addr::k3636);
  auto* lamp = kiv::itemAs<kiv::StatePicture>(page, ids::kAlarmLamp);
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->state(), kiv::PictureState::Unknown);
  kiv::test::TempDir dir;
  const QString path = dir.file("tc.csv");
  Record(page, path);
  StartManual(page);
  const std::pair<uint32_t, kiv::PictureState> levels[] = {
      {3, kiv::PictureState::On}, {0, kiv::PictureState::Off}, {1, kiv::PictureState::On}};
  for (const auto& [level, state] : levels) {
    SCOPED_TRACE(level);
    SetScalar(addr::k3636, sAlarmPulse, level);
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(lamp->state(), state);
    // Red disc for an alarm, green for none.
    EXPECT_EQ(lamp->shownPicture(), state == kiv::PictureState::On ? m_pictures.m_hbmDIOn : m_pictures.m_hbmDIOff);
  }
  const QStringList lines = FileLines(path);
  // The header plus one row for each of the three ticks; the silent tick further down must leave
  // the count at 4.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], Fields({"Time", "AI"}));
  SetSilent(addr::k3636, true);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(lamp->state(), kiv::PictureState::Unknown) << "a failed read is no alarm state";
  EXPECT_EQ(FileLines(path).size(), 4);
  // The order of the rows shows that a tick reads the alarm output before the analog value, and
  // that it goes on to the second read although the first one failed.
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("读取报警输出状态失败"), QStringLiteral("读取AD模拟量输入值失败！")}));
}

// Silent for a run of ticks: the alarm read's failure is one row with the reading's, one more when
// the module is back, on every display module.
TEST_F(DisplayModules, AFailedAlarmReadIsOneRowForItsRun) {
  for (const auto& [code, address] : {std::pair{0x3636u, addr::k3636}, std::pair{0x3385u, addr::k3385}}) {
    SCOPED_TRACE(code);
    ClearLog();
    auto* page = MakePage<CTimerAIPage>(code, address);
    ASSERT_NE(page, nullptr);
    // One answered tick comes first, so the silence starts in the middle of a working acquisition.
    // Three silent ticks then form the run, and one more answered tick ends it.
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    SetSilent(address, true);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tick(page));
    EXPECT_EQ(LogCount(QStringLiteral("读取报警输出状态失败")), 1);
    SetSilent(address, false);
    ASSERT_TRUE(Tick(page));
    // The count stays at 1 although the recovery row quotes the same failure text; that row names
    // both failed reads and the run length, 3.
    EXPECT_EQ(LogCount(QStringLiteral("读取报警输出状态失败")), 1);
    EXPECT_EQ(LogTexts().filter(QStringLiteral("模块恢复正常应答（读取报警输出状态失败；读取AD模拟量输入值失败！，连续3次）")).size(), 1)
        << LogTexts().join(QLatin1Char('|')).toStdString();
    ClosePage(page);
  }
}

// The output level is unsigned: the top of its 32 bits reads back as typed, and sets again.
TEST_F(DisplayModules, OutputLevelReadsBackUnsigned) {
  // 4294967295 is 2^32 - 1, which would show as -1 if the level passed through a signed 32-bit
  // integer on its way to the edit.
  SetScalar(addr::k3636, sAlarmPulse, 4294967295u);
  auto* page = MakePage<CQMR3636>(0x3636, addr::k3636);
  EXPECT_EQ(Text(page, ids::kOutputLevel), QStringLiteral("4294967295"));
  // With the module's level put to 0 behind the page's back, the 4294967295 found at the end can
  // come only from the button's write. The empty box list shows that the top value passed the
  // range check.
  SetScalar(addr::k3636, sAlarmPulse, 0);
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(page, ids::kSetOutputLevel));
  EXPECT_TRUE(m_boxes.messages().isEmpty());
  EXPECT_EQ(Scalar(addr::k3636, sAlarmPulse), 4294967295u);
}

// A refused output level puts the edit back on the level the module holds.
TEST_F(DisplayModules, ARefusedOutputLevelGoesBackToTheModulesLevel) {
  for (const auto& [address, code] : {std::pair{addr::k3636, 0x3636u}, std::pair{addr::k3385, 0x3385u}}) {
    SCOPED_TRACE(address);
    SetScalar(address, sAlarmPulse, 3);
    auto* page = MakePage<CDisplayModulePage>(code, address);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(Text(page, ids::kOutputLevel), QStringLiteral("3"));
    kiv::setItemText(page, ids::kOutputLevel, QStringLiteral("5"));
    ClearLog();
    // Writes are refused just for the click. Reads still work, so the module's level 3 remains
    // available to the page.
    WithModule(address, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = true; });
    ASSERT_TRUE(kiv::test::click(page, ids::kSetOutputLevel));
    WithModule(address, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = false; });
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置报警输出电平失败")});
    EXPECT_EQ(Text(page, ids::kOutputLevel), QStringLiteral("3"));
    // The edit and the page's stored level must both be back on 3: a stored 5 would disagree with
    // the module even if the text looked right.
    EXPECT_EQ(page->AlarmLevel().ValueOr(-1), 3);
    EXPECT_EQ(Scalar(address, sAlarmPulse), 3u);
    ClosePage(page);
  }
}

// A display mode the module refuses leaves the combo on the mode it holds.
TEST_F(DisplayModules, RefusedLedModeGoesBackToTheModulesMode) {
  SetScalar(addr::k3636, sDLedMode, 0);
  auto* page = MakePage<CQMR3636>(0x3636, addr::k3636);
  ASSERT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kLedMode)), 0);
  // The module is silent just while the choice is made. The value edit must stay disabled
  // afterwards, because host control was never taken by the module.
  SetSilent(addr::k3636, true);
  ASSERT_TRUE(kiv::test::choose(page, ids::kLedMode, 1));
  SetSilent(addr::k3636, false);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kLedMode)), 0);
  EXPECT_FALSE(kiv::isItemEnabled(page, ids::kLedValue));
  EXPECT_EQ(LogCount(QStringLiteral("设置LED显示模式失败")), 1);
}

// Refused limits leave the edits on the limits the module holds; with the low one taken and the
// high one refused, the low one shows what was written.
TEST_F(DisplayModules, RefusedLimitsGoBackToTheModulesLimits) {
  // Codes 0 and 65535 are the two ends of the range, so the limits open as 0.00 and 1300.00 ℃.
  SetValue(addr::k3636, bAiAlmValLow, 0, 0);
  SetValue(addr::k3636, bAiAlmValHi, 0, 65535);
  auto* page = MakePage<CQMR3636>(0x3636, addr::k3636);  // K type, 0..1300
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(Text(page, ids::kHighLimit), QStringLiteral("1300.00 ℃"));
  struct Case {
    const char* name;
    bool lowTaken;
    const char* low;  // the low edit after the refusal
  };
  // The order of the cases matters: the first writes nothing, so the low limit is still 0 when the
  // second begins. The second does change it, to 100.
  for (const Case& c : {Case{"both refused", false, "0.00 ℃"}, Case{"the high one refused", true, "100.00 ℃"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(kiv::test::type(page, ids::kLowLimit, QStringLiteral("100")));
    ASSERT_TRUE(kiv::test::type(page, ids::kHighLimit, QStringLiteral("1000.5")));
    ClearLog();
    WithModule(addr::k3636, [&](sim::SimModule& m, sim::CallModule&) {
      // The fault lies on the high limit's registers alone, so the low limit's write goes through
      // and its edit has to show the new 100.00, while the high edit returns to 1300.00.
      if (c.lowTaken) m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(bAiAlmValHi, 0), 2, 1));
      else m.faults.refuseWrites = true;
      return 0;
    });
    ASSERT_TRUE(kiv::test::click(page, ids::kSetLimits));
    WithModule(addr::k3636, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = false; });
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置报警上下限值失败")});
    EXPECT_EQ(Text(page, ids::kLowLimit), QString::fromUtf8(c.low));
    EXPECT_EQ(Text(page, ids::kHighLimit), QStringLiteral("1300.00 ℃"));
    EXPECT_EQ(Value(addr::k3636, bAiAlmValHi, 0), 65535u);
  }
  ClosePage(page);
}

// Limits are accepted with or without the unit: "100" and "1000.5 ℃" are both taken and end up in
// the module as 16-bit codes of the page's range.
TEST_F(DisplayModules, LimitsShowInTheRangeAndAreWrittenAsCodes) {
  SetValue(addr::k3636, bAiAlmValLow, 0, 0);
  SetValue(addr::k3636, bAiAlmValHi, 0, 65535);
  SetScalar(addr::k3636, sAlarmPulse, 2);
  auto* page = MakePage<CQMR3636>(0x3636, addr::k3636);  // K type, 0..1300
  EXPECT_EQ(Text(page, ids::kLowLimit), QStringLiteral("0.00 ℃"));
  EXPECT_EQ(Text(page, ids::kHighLimit), QStringLiteral("1300.00 ℃"));
  EXPECT_EQ(Text(page, ids::kOutputLevel), QStringLiteral("2"));
  ASSERT_TRUE(kiv::test::type(page, ids::kLowLimit, QStringLiteral("100")));
  ASSERT_TRUE(kiv::test::type(page, ids::kHighLimit, QStringLiteral("1000.5 ℃")));
  ASSERT_TRUE(kiv::test::click(page, ids::kSetLimits));
  EXPECT_EQ(Value(addr::k3636, bAiAlmValLow, 0), uint32_t(ValueToCode16(17, 100)));
  EXPECT_EQ(Value(addr::k3636, bAiAlmValHi, 0), uint32_t(ValueToCode16(17, 1000.5f)));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置报警上下限值成功")});
  // A limit outside the range has no code, a level that is no number would switch the output off:
  // refused with the range, nothing written.
  struct Refusal {
    int edit, button;
    const char* text;
    const char* box;
  };
  const Refusal refusals[] = {
      {ids::kLowLimit, ids::kSetLimits, "abc", "请输入0~1300范围内的数值"},
      {ids::kHighLimit, ids::kSetLimits, "1300.5", "请输入0~1300范围内的数值"},
      {ids::kLowLimit, ids::kSetLimits, "-1", "请输入0~1300范围内的数值"},
      {ids::kOutputLevel, ids::kSetOutputLevel, "abc", "请输入0~4294967295范围内的整数"},
      {ids::kOutputLevel, ids::kSetOutputLevel, "-1", "请输入0~4294967295范围内的整数"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.text);
    ClearLog();
    m_boxes.clear();
    // Both limits share one button. If "abc" stayed in the low edit, the next case, 1300.5 in the
    // high edit, would be refused because of the low one and prove nothing, so each edit gets its
    // good text back.
    const QString before = Text(page, r.edit);
    ASSERT_TRUE(kiv::test::type(page, r.edit, QString::fromUtf8(r.text)));
    ASSERT_TRUE(kiv::test::click(page, r.button));
    EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(r.box)});
    EXPECT_TRUE(LogTexts().isEmpty());
    kiv::setItemText(page, r.edit, before);
  }
  // Still the codes and the level from before the refusals, so none of the five cases wrote
  // anything.
  EXPECT_EQ(Value(addr::k3636, bAiAlmValLow, 0), uint32_t(ValueToCode16(17, 100)));
  EXPECT_EQ(Value(addr::k3636, bAiAlmValHi, 0), uint32_t(ValueToCode16(17, 1000.5f)));
  EXPECT_EQ(Scalar(addr::k3636, sAlarmPulse), 2u);

  // The electrical-quantity module shows its limits with the full formatter (4..20 mA).
  SetValue(addr::k3385, bAiAlmValHi, 0, 65535);
  // Code 65535 is the top of this range, hence 20.000 mA. The page has no correction edit at all,
  // so the lookup gives null.
  auto* meter = MakePage<CQMR3385>(0x3385, addr::k3385);
  EXPECT_EQ(Text(meter, ids::kHighLimit), QStringLiteral("20.000 mA"));
  EXPECT_EQ(kiv::item(meter, ids::kCorrection), nullptr);
}

// The limits are stored as codes, so their text depends on the input type and has to be read again
// after a change. The reread is put off and runs from the event loop, which is why the test sees
// it pending right after the choice and then waits for it.
TEST_F(DisplayModules, LimitsAreReadAgainAfterAnInputTypeChangeEvenWhenItFailed) {
  auto* page = MakePage<CQMR3636>(0x3636, addr::k3636);
  const int32_t held = page->InputType().ValueOr(-1);
  SetSilent(addr::k3636, true);
  ASSERT_TRUE(kiv::test::choose(page, 1420, 0));
  EXPECT_TRUE(page->IsLimitRereadPending()) << "the pause does not hold the window";
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("修改输入类型失败")});
  // The module is still silent here, so the delayed reread fails as well and adds its two rows
  // after the one for the refused type.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->IsLimitRereadPending(); }));
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("修改输入类型失败"), QStringLiteral("读取报警上下限值失败"),
                                     QStringLiteral("读取报警输出电平失败")}));
  EXPECT_EQ(page->InputType().ValueOr(-1), held) << "the type the module holds";

  SetSilent(addr::k3636, false);
  ClearLog();
  ASSERT_TRUE(kiv::test::choose(page, 1420, 1));  // -50..50 mV
  // A low limit at the bottom of its range reads 0.00 ℃ in the old type and -50.000 mV in the new
  // one. The old text also outlived the failed reread above, unlike a failed read at opening,
  // which leaves the edit empty.
  EXPECT_EQ(Text(page, ids::kLowLimit), QStringLiteral("0.00 ℃")) << "not yet read again";
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, ids::kLowLimit) == QStringLiteral("-50.000 mV"); }));
  EXPECT_EQ(Value(addr::k3636, bAiRange, 0), 2u);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// A setting the opening could not read (one request refused, or the module silent) stays empty, the
// others are read all the same; the first good read of a Start asks again for it.
TEST_F(DisplayModules, WhatTheOpeningCouldNotReadIsAskedAgainOnceStarted) {
  // The first three are register addresses, the last is a marker: being negative, it can't be
  // mistaken for a register.
  constexpr int kLowReg = 0x2714, kHighReg = 0x26d4, kLevelReg = 0x23d4, kSilent = -1;
  struct Case {
    uint32_t code;
    int address;
    int refused;  // a register, or kSilent
    std::vector<int> empty;
    const char* row;
  };
  // The low and high limits are read separately, so one refused register empties one edit. When
  // both fail on a silent module they still share a single log row. The 0x3209 case has no alarm
  // edits to list and is checked through its display mode.
  const Case cases[] = {
      {0x3636, addr::k3636, kLowReg, {ids::kLowLimit}, "读取报警上下限值失败"},
      {0x3636, addr::k3636, kHighReg, {ids::kHighLimit}, "读取报警上下限值失败"},
      {0x3385, addr::k3385, kLevelReg, {ids::kOutputLevel}, "读取报警输出电平失败"},
      {0x3636, addr::k3636, kSilent, {ids::kLowLimit, ids::kHighLimit, ids::kOutputLevel}, "读取报警上下限值失败"},
      {0x3209, addr::k3209, kSilent, {}, "读取LED显示模式失败"},
  };
  const int shown[] = {ids::kLowLimit, ids::kHighLimit, ids::kOutputLevel};
  // Sets all the faults in one call, so a later call replaces the earlier state: a register
  // refuses reads of that register (function 3), kSilent stops all answers, and 0 clears
  // everything.
  const auto refuse = [&](int address, int reg) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseFunction = reg > 0 ? 3 : 0;
      m.faults.refuseRegister = reg > 0 ? reg : 0;
      m.faults.silent = reg == kSilent;
      return 0;
    });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code << " " << c.refused);
    // Opened while the module still answers, this page supplies the expected texts for the page
    // under test. It must come before the fault is set, and it stays open for the comparisons. The
    // log is cleared after it, so the counted row belongs to the second opening.
    auto* answering = MakePage<CDisplayModulePage>(c.code, c.address);
    ASSERT_NE(answering, nullptr);
    const int mode = kiv::comboSelection(kiv::comboItem(answering, ids::kLedMode));
    ClearLog();
    refuse(c.address, c.refused);
    auto* page = MakePage<CDisplayModulePage>(c.code, c.address);
    EXPECT_EQ(LogCount(QString::fromUtf8(c.row)), 1) << LogTexts().join('|').toStdString();
    const bool alarms = page->Display().alarms;
    for (int id : shown) {
      const bool missing = std::find(c.empty.begin(), c.empty.end(), id) != c.empty.end();
      if (alarms) {
        EXPECT_EQ(Text(page, id), missing ? QString() : Text(answering, id)) << id;
      }
    }
    // The stop is needed so that the page can be started a second time below; the settings still
    // missing after this failed run must then be fetched by the later Start.
    if (c.refused == kSilent) {  // started while silent: no reading, nothing read again
      StartManual(page);
      ASSERT_TRUE(Tick(page));
      ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    }
    refuse(c.address, 0);
    StartManual(page);
    // One answered tick has to be enough: after it the edits must match those of the page that
    // opened normally.
    ASSERT_TRUE(Tick(page));
    for (int id : shown) {
      if (alarms) {
        EXPECT_EQ(Text(page, id), Text(answering, id)) << id;
      }
    }
    // On a model whose mode is not read, the combo has nothing from the module to compare with.
    if (page->Display().readLedMode) {
      EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kLedMode)), mode);
    }
    ClosePage(page);
    ClosePage(answering);
  }
}

// The limits 12.7 and -12.8 are the tenths that fit in a signed byte. The text is corrected as
// soon as it is set, without a button: "20" becomes "12.7" with one log row, while "5.5" stays as
// it is and logs nothing.
TEST_F(DisplayModules, CorrectionIsClampedAndSentAsItsByte) {
  auto* page = MakePage<CQMR3636>(0x3636, addr::k3636);
  const std::pair<const char*, const char*> clamps[] = {{"20", "12.7"}, {"-20", "-12.8"}, {"5.5", "5.5"}};
  for (const auto& [typed, shown] : clamps) {
    SCOPED_TRACE(typed);
    ClearLog();
    kiv::setItemText(page, ids::kCorrection, QString::fromUtf8(typed));
    EXPECT_EQ(Text(page, ids::kCorrection), QString::fromUtf8(shown));
    EXPECT_EQ(LogCount(QStringLiteral("范围在12.7~-12.8")), QString::fromUtf8(typed) == shown ? 0 : 1);
  }
  kiv::setItemText(page, ids::kCorrection, QStringLiteral("-1.55"));
  ASSERT_TRUE(kiv::test::click(page, ids::kCalibrate));
  // -1.55 lies within the limits, so it is not clamped; it is cut to -15 tenths and arrives as 256
  // - 15 = 241.
  EXPECT_EQ(Scalar(addr::k3636, sAdjustTemp), 241u);
  ASSERT_TRUE(kiv::test::click(page, ids::kReadAmbient));
  EXPECT_EQ(Text(page, ids::kAmbient), QStringLiteral("25.0"));
  // The edit already shows 25.0 at this point, so the empty text expected next proves that a
  // failed read clears the old temperature.
  SetSilent(addr::k3636, true);
  ASSERT_TRUE(kiv::test::click(page, ids::kReadAmbient));
  EXPECT_EQ(Text(page, ids::kAmbient), QString()) << "a failed read is no temperature";
  EXPECT_EQ(LogCount(QStringLiteral("读取环境温度失败")), 1);
}

}  // namespace

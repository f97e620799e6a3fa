// The output panels against the simulated output modules: typed values, ranges, the slider.
#include "dialogs/analog/CDialogDA.h"
#include "dialogs/analog/CDialogDA_Mini.h"
#include "tests/dialogs/analog/AnalogOutputFixture.h"
#include "tests/support/ReplyFaults.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include <mutex>

using namespace aotest;
using namespace qmrmap;

namespace {

// The helpers put a range and an output code into the simulated module first, then build a panel
// and let it read them, so a test starts from known values on both sides. Expected codes take 4095
// as full scale and drop the fraction: 12 mA in 4 ~ 20 mA is 8 / 16 * 4095 = 2047.5, stored as
// 2047.
class OutputPanels : public AnalogBlocks {
 protected:
  CDialogDA* Full(int ch, uint32_t range, uint32_t code = 0) {
    SetValue(addr::k3201, bAoRange, ch, range);
    SetValue(addr::k3201, bAoValue, ch, code);
    auto* p = Keep(new CDialogDA(addr::k3201, 0, m_port, ch, QStringLiteral("QMR-3201")));
    p->Create(CDialogDA::IDD, nullptr);
    p->ReadRangeAndValue();
    // Drops the frames of the first read, so the next SentFrames() holds only what the test itself
    // causes.
    SentFrames();
    return p;
  }
  // Works as Full does, but takes the module's address, because the compact panel is tested on
  // more than one module.
  CDialogDA_Mini* Mini(int address, int ch, uint32_t range, uint32_t code = 0) {
    SetValue(address, bAoRange, ch, range);
    SetValue(address, bAoValue, ch, code);
    auto* p = Keep(new CDialogDA_Mini(address, 0, m_port, CDialogDA_Mini::PageRanges(), ch, QStringLiteral("QMR-3905")));
    p->Create(CDialogDA_Mini::IDD, nullptr);
    p->ReadOutputValue();
    SentFrames();
    return p;
  }
  // Both panels use the same slider id, but not the same scale: the full panel's position is the
  // value times 1000000, the compact panel's is the output code itself.
  QSlider* Slider(QWidget* p) { return kiv::itemAs<QSlider>(p, CDialogDA::IDC_SLIDER); }
};

// Range 12 is 4 ~ 20 mA, so 25 is cut to 20 before the conversion, which gives the full code 4095.
// Edit and slider are both set again from the clamped value, so the panel shows what was written
// and not what was typed.
TEST_F(OutputPanels, EnterClampsToTheRangeAndWritesTheChannelsOwnRegister) {
  CDialogDA* p = Full(2, 12);
  ASSERT_TRUE(kiv::test::type(p, CDialogDA::IDC_VALUE, QStringLiteral("25")));
  ASSERT_TRUE(kiv::test::pressEnter(p, CDialogDA::IDC_VALUE));
  EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_VALUE), QStringLiteral("20.000"));
  EXPECT_EQ(Value(addr::k3201, bAoValue, 2), 4095u);
  EXPECT_EQ(RegistersOf(SentFrames(), kWrites), std::vector<int>{2});  // register 0 + channel
  EXPECT_EQ(Slider(p)->value(), 20000000);
}

// Code 2047 lies just under the middle: 4 + 16 * 2047 / 4095 = 11.998, while the middle label is
// the exact (4 + 20) / 2 = 12.0. Range 12 is row 2 of this panel's list.
TEST_F(OutputPanels, TheFullPanelsSliderSpansTheRangeInMillionths) {
  CDialogDA* p = Full(0, 12, 2047);
  EXPECT_EQ(Slider(p)->minimum(), 4000000);
  EXPECT_EQ(Slider(p)->maximum(), 20000000);
  EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_LABEL_MIN), QStringLiteral("4.0mA"));
  EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_LABEL_MID), QStringLiteral("12.0mA"));
  EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_LABEL_MAX), QStringLiteral("20.0mA"));
  EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_UNIT), QStringLiteral("mA"));
  EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_VALUE), QStringLiteral("11.998"));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, CDialogDA::IDC_RANGE)), 2);
}

// The range registers start at 200, so channel 1 writes 201 and nothing else. The edit keeps the
// number worked out in the old range, 4 + 16 * 1000 / 4095 = 7.907, while the labels change to the
// new one.
TEST_F(OutputPanels, ARangeChangeWritesTheRangeOnlyAndKeepsTheOutputCode) {
  CDialogDA* p = Full(1, 12, 1000);
  const QString shown = kiv::itemText(p, CDialogDA::IDC_VALUE);
  ASSERT_TRUE(kiv::test::choose(p, CDialogDA::IDC_RANGE, 0));  // 0 ~ 5 V
  EXPECT_EQ(Value(addr::k3201, bAoRange, 1), 13u);
  EXPECT_EQ(Value(addr::k3201, bAoValue, 1), 1000u);
  EXPECT_EQ(RegistersOf(SentFrames(), kWrites), std::vector<int>{201});
  EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_VALUE), shown);
  EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_LABEL_MAX), QStringLiteral("5.0V"));
}

// Enter in the range list or on the slider must neither send a value nor close the panel, as a
// dialog's default key handling could. The panel is shown first, because isVisible() at the end
// would be false otherwise.
TEST_F(OutputPanels, EnterOutsideTheValueEditAndEscapeDoNothing) {
  CDialogDA_Mini* p = Mini(addr::k3905, 0, 11);
  p->show();
  ASSERT_TRUE(kiv::test::pressEnter(p, CDialogDA::IDC_RANGE));
  ASSERT_TRUE(kiv::test::pressEnter(p, CDialogDA::IDC_SLIDER));
  // Runs queued work, so a write posted by the key presses would be caught by the check below.
  kiv::test::processEvents();
  EXPECT_TRUE(SentFrames().empty());
  EXPECT_TRUE(p->isVisible());
}

// After its write the compact panel reads the register back and shows the value of the stored
// code, which makes the dropped fraction visible: 2.5 of 10 V is 1023.75, stored as 1023, and 1023
// * 10 / 4095 is 2.498. The output registers start at 791, so channel 3 uses 794.
TEST_F(OutputPanels, TheCompactPanelWritesItsRegistersAndShowsTheReadBack) {
  struct Case {
    int address;
    int ch;
    uint32_t range;
    const char* typed;
    uint32_t code;
    const char* shown;
  } cases[] = {
      {addr::k3905, 3, 14, "2.5", 1023, "2.498"},   // volts: three decimals
      {addr::k3905, 15, 11, "30", 4095, "20.00"},   // clamped; current: two decimals
      {addr::k3981, 7, 12, "12", 2047, "12.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CDialogDA_Mini* p = Mini(c.address, c.ch, c.range);
    kiv::test::type(p, CDialogDA::IDC_VALUE, QString::fromUtf8(c.typed));
    kiv::test::pressEnter(p, CDialogDA::IDC_VALUE);
    EXPECT_EQ(Value(c.address, bAoValue, c.ch), c.code);
    const auto frames = SentFrames();
    EXPECT_EQ(RegistersOf(frames, kWrites), std::vector<int>{791 + c.ch});
    EXPECT_EQ(RegistersOf(frames, kReads), std::vector<int>{791 + c.ch});  // the read-back
    // The 12 mA case stores 2047, which is 11.998 mA, and still shows 12.00 because a current gets
    // only two decimals here.
    EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_VALUE), QString::fromUtf8(c.shown));
    EXPECT_EQ(Slider(p)->value(), int(c.code));
  }
}

// The button writes as Enter does: 5 of 10 V is 2047.5, so 2047. A range change writes register
// 990 alone, and the kept code is worked out again in the new range, where the full panel leaves
// its old number standing. Range 12 is row 3 here but row 2 in the full panel, so row numbers do
// not carry over between them.
TEST_F(OutputPanels, TheCompactPanelsSetButtonAndRangeChange) {
  CDialogDA_Mini* p = Mini(addr::k3905, 4, 14);
  kiv::test::type(p, CDialogDA::IDC_VALUE, QStringLiteral("5"));
  ASSERT_TRUE(kiv::test::click(p, CDialogDA::IDC_SET));
  EXPECT_EQ(Value(addr::k3905, bAoValue, 4), 2047u);
  SentFrames();
  ASSERT_TRUE(kiv::test::choose(p, CDialogDA::IDC_RANGE, 3));  // 4 ~ 20 mA: the kept code shown in it
  EXPECT_EQ(Value(addr::k3905, bAoRange, 4), 12u);
  EXPECT_EQ(RegistersOf(SentFrames(), kWrites), std::vector<int>{986 + 4});
  EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_VALUE), QStringLiteral("12.00"));
}

// The modules go silent only after both panels have read them, so the writes are what fails. Each
// panel has its own log text, and each text must appear exactly once. The compact edit still says
// 5 and not 5.00, so a failed write does not reformat it.
TEST_F(OutputPanels, FailedWritesAreLoggedWithEachPanelsText) {
  CDialogDA* full = Full(0, 11);
  CDialogDA_Mini* mini = Mini(addr::k3905, 0, 11);
  SetSilent(addr::k3201, true);
  SetSilent(addr::k3905, true);
  kiv::test::type(full, CDialogDA::IDC_VALUE, QStringLiteral("5"));
  kiv::test::pressEnter(full, CDialogDA::IDC_VALUE);
  kiv::test::type(mini, CDialogDA::IDC_VALUE, QStringLiteral("5"));
  kiv::test::pressEnter(mini, CDialogDA::IDC_VALUE);
  EXPECT_EQ(LogCount(QStringLiteral("设置AO输出值失败")), 1);
  EXPECT_EQ(LogCount(QStringLiteral("写入AO输出值失败")), 1);
  EXPECT_EQ(kiv::itemText(mini, CDialogDA::IDC_VALUE), QStringLiteral("5"));  // the typed value stays
}

TEST_F(OutputPanels, TextThatIsNoNumberAndAnUnknownRangeWriteNothing) {
  CDialogDA* p = Full(3, 11, 100);
  kiv::test::type(p, CDialogDA::IDC_VALUE, QStringLiteral("abc"));
  kiv::test::pressEnter(p, CDialogDA::IDC_VALUE);
  EXPECT_EQ(m_boxes.count(), 1);
  CDialogDA* unknown = Full(4, 60000, 321);
  EXPECT_EQ(kiv::itemText(unknown, CDialogDA::IDC_VALUE), QStringLiteral("321"));  // the raw code
  kiv::test::type(unknown, CDialogDA::IDC_VALUE, QStringLiteral("3"));
  kiv::test::pressEnter(unknown, CDialogDA::IDC_VALUE);
  // Building the second panel dropped the frames sent before it, so this check covers channel 4
  // only. That "abc" wrote nothing is proved by channel 3 still holding 100.
  EXPECT_TRUE(RegistersOf(SentFrames(), kWrites).empty());
  EXPECT_EQ(Value(addr::k3201, bAoValue, 3), 100u);
  EXPECT_EQ(Value(addr::k3201, bAoValue, 4), 321u);
}

// A range or code the module did not give shows nothing: no entry, unit, labels or value (not "0",
// not "0.0"). A typed value reads the range first and is written only by a range the module gave;
// without one the typed text stays and nothing is written.
TEST_F(OutputPanels, WhatTheModuleDidNotGiveShowsNothingAndATypedValueReadsTheRangeFirst) {
  struct Case {
    const char* name;
    bool rangeFails, codeFails;
    const char* value;  // shown after the first read
  } cases[] = {
      {"nothing read", true, true, ""},
      {"range not read", true, false, "2047"},  // the code itself, no value of a range never read
      {"code not read", false, true, ""},
  };
  // The spans are shared with the bus and stay in force until they are cleared, so they are
  // changed under its mutex and emptied for each case. Registers from 200 hold the ranges and
  // those from 0 the codes; channel 1 lies inside both spans.
  auto spans = kiv::test::FailedReadSpans(*m_bus, addr::k3201);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->clear();
      if (c.rangeFails) spans->emplace_back(200, 6);
      if (c.codeFails) spans->emplace_back(0, 6);
    }
    CDialogDA* p = Full(1, 11, 2047);  // 0 ~ 20 mA
    EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_VALUE), QString::fromUtf8(c.value));
    // Row -1 means that no entry is chosen; row 1 is range 11.
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, CDialogDA::IDC_RANGE)), c.rangeFails ? -1 : 1);
    for (int id : {CDialogDA::IDC_UNIT, CDialogDA::IDC_LABEL_MIN, CDialogDA::IDC_LABEL_MID, CDialogDA::IDC_LABEL_MAX})
      EXPECT_EQ(kiv::itemText(p, id).isEmpty(), c.rangeFails) << id;
    EXPECT_EQ(LogCount(QStringLiteral("获取AO输出量程失败")), c.rangeFails ? 1 : 0);
    EXPECT_EQ(LogCount(QStringLiteral("获取AO输出值失败")), c.codeFails ? 1 : 0);

    // The code is zeroed behind the panel's back, so a later 3071 can only come from the panel's
    // own write: 15 / 20 * 4095 = 3071.25.
    SetValue(addr::k3201, bAoValue, 1, 0);
    kiv::test::type(p, CDialogDA::IDC_VALUE, QStringLiteral("15"));
    kiv::test::pressEnter(p, CDialogDA::IDC_VALUE);
    // A code that could not be read does not block writing; the range alone is enough to convert
    // the typed value.
    if (!c.rangeFails) {
      EXPECT_EQ(RegistersOf(SentFrames(), kWrites), std::vector<int>{1});
      EXPECT_EQ(Value(addr::k3201, bAoValue, 1), 3071u);
      continue;
    }
    // The range is read again and still not given: nothing written, the typed text stays.
    EXPECT_EQ(RegistersOf(SentFrames(), kWrites), std::vector<int>{});
    EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_VALUE), QStringLiteral("15"));
    // One entry comes from the first read and one from the read that Enter starts. The write that
    // could not be made is logged once as a failed set.
    EXPECT_EQ(LogCount(QStringLiteral("获取AO输出量程失败")), 2);
    EXPECT_EQ(LogCount(QStringLiteral("设置AO输出值失败")), 1);
    EXPECT_EQ(Value(addr::k3201, bAoValue, 1), 0u);
    {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->clear();
    }
    // Nothing is typed again: the 15 left in the edit is used. The only read is the range, so
    // unlike the compact panel this one does not read the code back, and the text stays as typed.
    kiv::test::pressEnter(p, CDialogDA::IDC_VALUE);  // now the range is read, then the value written in it
    const auto frames = SentFrames();
    EXPECT_EQ(RegistersOf(frames, kReads), std::vector<int>{201});
    EXPECT_EQ(RegistersOf(frames, kWrites), std::vector<int>{1});
    EXPECT_EQ(Value(addr::k3201, bAoValue, 1), 3071u);
    EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_UNIT), QStringLiteral("mA"));
    EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_VALUE), QStringLiteral("15"));
  }
}

// A refused range change puts the list back on the module's range; dragging the compact panel's
// slider without a range shows the code, never the value 0.
TEST_F(OutputPanels, ARefusedRangeGoesBackAndASliderWithoutARangeShowsItsCode) {
  CDialogDA* full = Full(0, 12, 100);
  // Only this module goes silent, so the compact panel below still works with its own.
  SetSilent(addr::k3201, true);
  ASSERT_TRUE(kiv::test::choose(full, CDialogDA::IDC_RANGE, 0));
  EXPECT_EQ(LogCount(QStringLiteral("设置输出模式失败")), 1);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(full, CDialogDA::IDC_RANGE)), 2);
  EXPECT_EQ(kiv::itemText(full, CDialogDA::IDC_LABEL_MAX), QStringLiteral("20.0mA"));
  CDialogDA_Mini* mini = Mini(addr::k3905, 2, 60000, 10);  // no such range
  // With no range to convert by, the position goes out as the code. The text follows at once but
  // the write comes later, hence the wait.
  Slider(mini)->setValue(3000);
  EXPECT_EQ(kiv::itemText(mini, CDialogDA::IDC_VALUE), QStringLiteral("3000"));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Value(addr::k3905, bAoValue, 2) == 3000u; }));
}

// The five steps follow each other without the event loop running in between. The text keeps up
// with them at once, while the writes are held back; the last position, 12 mA, must still arrive
// as 2047.
TEST_F(OutputPanels, ADraggedSliderWritesPacedAndAlwaysItsLastPosition) {
  CDialogDA* p = Full(5, 12);
  const int positions[] = {5000000, 6000000, 7000000, 8000000, 12000000};
  for (int pos : positions) Slider(p)->setValue(pos);  // as a drag's steps
  EXPECT_EQ(kiv::itemText(p, CDialogDA::IDC_VALUE), QStringLiteral("12.000"));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Value(addr::k3201, bAoValue, 5) == 2047u; }));
  // Once the last position is written nothing may be left waiting, or a further write would follow
  // it.
  EXPECT_FALSE(p->Pacer().pending());
  // Fewer writes than steps shows that steps were merged. The exact number depends on timing, so
  // it is not fixed here.
  EXPECT_LT(RegistersOf(SentFrames(), kWrites).size(), std::size(positions));
}

// Only the saving is checked; how the panels look is left to whoever opens the pictures. They are
// never shown here, so they are given their preferred size by hand.
TEST_F(OutputPanels, Pictures) {
  CDialogDA* full = Full(0, 12, 2047);
  CDialogDA_Mini* mini = Mini(addr::k3905, 1, 14, 3000);
  full->resize(full->sizeHint());
  mini->resize(mini->sizeHint());
  EXPECT_TRUE(kiv::test::grabToPng(full, kiv::test::screenFile("ao-panel-full.png")));
  EXPECT_TRUE(kiv::test::grabToPng(mini, kiv::test::screenFile("ao-panel-compact.png")));
}

}  // namespace

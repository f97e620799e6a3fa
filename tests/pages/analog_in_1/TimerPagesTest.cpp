// The timer-polled pages of the RTD and current modules: values, CSV rows, ranges, intervals and
// failed reads.
#include "pages/analog_in_1/CQMR3374.h"
#include "pages/analog_in_1/CQMR3741.h"
#include "tests/pages/analog_in_1/TimerAIFixture.h"
#include "tests/support/ReplyFaults.h"

#include <QComboBox>
#include <QRegularExpression>

using namespace aitest;
using namespace qmrmap;

namespace {

// The stamp itself is 19 characters, so in the 20 that the rows below cut off, the comma is the
// twentieth and no padding fits.
const QRegularExpression kTimeField(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d:\\d\\d-\\d\\d-\\d\\d {0,},$"));

// Follows one recording through two converted ticks and a raw one. The file is read back twice, so
// the second reading shows what the later tick added.
TEST_F(TimerAI, RtdValuesAndTheCsvRowsOfTwoTicks) {
  for (int ch = 0; ch < 6; ++ch) HoldRaw(addr::k3374, ch, 32768);
  auto* page = MakePage<CTimerAIPage>(0x3374, addr::k3374);
  ASSERT_NE(page, nullptr);
  // The fallback -1 is no type code, so a type that was not read fails here instead of passing as
  // a default.
  EXPECT_EQ(page->InputType().ValueOr(-1), 32);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1206)), 0);
  kiv::test::TempDir dir;
  const QString path = dir.file("rtd.csv");
  Record(page, path);
  // Recording is already switched on here, yet the header expected below has no AI2: it must take
  // its columns from the channels checked when acquisition runs. The click has to come before the
  // start, which locks the check boxes.
  ASSERT_TRUE(kiv::test::click(page, 1264));  // channel 2 off
  StartManual(page);
  EXPECT_FALSE(kiv::isItemEnabled(page, 1264)) << "channels are locked while acquiring";
  EXPECT_FALSE(kiv::isItemEnabled(page, 1206));
  EXPECT_TRUE(kiv::isItemEnabled(page, 1282)) << "the interval edit stays usable";
  // Text is planted in the unchecked channel's field, so finding it empty later proves that a tick
  // cleared it and not that it was blank from the start.
  kiv::setItemText(page, 1212, QStringLiteral("stale"));
  ASSERT_TRUE(Tick(page));
  ASSERT_TRUE(Tick(page));

  EXPECT_EQ(Text(page, 1210), QStringLiteral("200.01 ℃"));
  EXPECT_EQ(Text(page, 1015), QStringLiteral("200.01 ℃"));
  EXPECT_EQ(Text(page, 1212), QString()) << "an unchecked channel is emptied";
  const QStringList lines = FileLines(path);
  // The header and one row for each of the two ticks.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], Fields({"Time", "AI0", "AI1", "AI3", "AI4", "AI5"}));
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(kTimeField.match(lines[i].left(20)).hasMatch()) << lines[i].toStdString();
    EXPECT_EQ(lines[i].mid(20), Fields({"200.01 ℃", "200.01 ℃", "200.01 ℃", "200.01 ℃", "200.01 ℃"}));
    // The time and five channels fill 20 bytes each, 120 in all. The width is counted in code page
    // 936, where ℃ takes two bytes, so the same line as a QString is shorter than 120 characters.
    EXPECT_EQ(kiv::codepage::cp936Length(lines[i]), 6 * 20);
  }

  // Raw codes from the next tick on; the header is not written again.
  ASSERT_TRUE(kiv::test::choose(page, 1209, 1));
  ASSERT_TRUE(Tick(page));
  // The module still holds 32768, the code that showed as 200.01 ℃; the display choice alone
  // changed.
  EXPECT_EQ(Text(page, 1210), QStringLiteral("32768"));
  ASSERT_TRUE(kiv::test::click(page, 1585));
  EXPECT_TRUE(kiv::isItemEnabled(page, 1264));
  EXPECT_TRUE(kiv::isItemEnabled(page, 1206));
  const QStringList after = FileLines(path);
  ASSERT_EQ(after.size(), 4);
  EXPECT_EQ(after[3].mid(20), Fields({"32768", "32768", "32768", "32768", "32768"}));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// Runs the three RTD modules through one page class and compares what differs between them:
// channel count, value fields and the length of the type list.
TEST_F(TimerAI, RtdMembersShareOnePageWithTheirChannelsAndTables) {
  struct Member {
    uint32_t code;
    int address;
    int channels;
    // The ids do not run on with the channel number: channels 0 to 4 show at 1210 to 1214, channel
    // 5 at 1015. The last field is therefore listed and not computed.
    int lastValueId;
    int tableSize;
    // The row of Cu50 in the list. It is 5 where the list has 10 types and 6 where it has 11, so a
    // row number means different types on different members.
    int cu50Index;
  };
  const Member members[] = {{0x3956, addr::k3956, 3, 1212, 10, 5},
                            {0x3374, addr::k3374, 6, 1015, 11, 6},
                            {0x3909, addr::k3909, 14, 1023, 11, 6}};
  for (const Member& m : members) {
    SCOPED_TRACE(m.channels);
    // The last channel is held at code 0, the bottom of the scale, which must read -50.00 ℃ once
    // Cu50 is chosen. It is the channel a wrong count would miss.
    HoldRaw(m.address, m.channels - 1, 0);
    auto* page = MakePage<CTimerAIPage>(m.code, m.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Channels(), m.channels);
    QComboBox* input = kiv::comboItem(page, 1206);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->count(), m.tableSize);
    EXPECT_EQ(input->itemText(m.cu50Index), QStringLiteral("Cu50(-50℃～150℃)"));
    // Every channel is set, the last one too.
    ASSERT_TRUE(kiv::test::choose(page, 1206, m.cu50Index));
    // 64 is the code the module stores for Cu50, not its row in the list.
    for (int ch = 0; ch < m.channels; ++ch) EXPECT_EQ(Value(m.address, bAiRange, ch), 64u) << ch;
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(Text(page, m.lastValueId), QStringLiteral("-50.00 ℃"));
    ClosePage(page);
  }
}

// Silent while acquiring: the values are not read (not the last tick's), the run of failed ticks
// is one row when it goes and one when the module is back, and the next tick reads again.
TEST_F(TimerAI, AReadThatFailsIsOneRowForItsRunAndTheValuesAreNotRead) {
  HoldRaw(addr::k3374, 0, 32768);
  auto* page = MakePage<CTimerAIPage>(0x3374, addr::k3374);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  // Without a value on show first, the empty field after the failed ticks would prove nothing.
  ASSERT_EQ(Text(page, 1210), QStringLiteral("200.01 ℃"));
  SetSilent(addr::k3374, true);
  // Tick() waits for the page's count of shown results, and a failed read counts as one too, so it
  // succeeds here although the module is silent.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tick(page));
  EXPECT_EQ(LogTexts().filter(QStringLiteral("失败")), QStringList{"读取AD模拟量输入值失败！"});
  EXPECT_EQ(LogModel(QStringLiteral("读取AD模拟量输入值失败！")), QStringLiteral("QMR-3374"));
  EXPECT_EQ(Text(page, 1210), QString()) << "not the last value as if read";
  SetSilent(addr::k3374, false);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1210), QStringLiteral("200.01 ℃"));
  // The closing row quotes the failure it ends and the length of the run, here the three silent
  // ticks.
  EXPECT_EQ(LogCount(QStringLiteral("模块恢复正常应答（读取AD模拟量输入值失败！，连续3次）")), 1);
  // No tick runs between this and the stop, so the silence meets nothing but the type change that
  // follows.
  SetSilent(addr::k3374, true);
  // A failed type change: one row per channel; the page keeps the type the module holds, and its
  // list shows it again.
  ASSERT_TRUE(kiv::test::click(page, 1585));
  ClearLog();
  const int32_t held = page->InputType().ValueOr(-1);
  const int row = kiv::comboSelection(kiv::comboItem(page, 1206));
  // Row 2 must differ from the selected row, or the check that the list goes back to it could not
  // tell a restored selection from an untouched one.
  ASSERT_NE(row, 2);
  ASSERT_TRUE(kiv::test::choose(page, 1206, 2));
  // The 0x3374 has six channels, and a failure on the first does not end the attempts on the
  // others.
  EXPECT_EQ(LogCount(QStringLiteral("修改输入类型失败")), 6);
  EXPECT_EQ(page->InputType().ValueOr(-1), held);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1206)), row);
  EXPECT_TRUE(page->RangesKnown()) << "the module's type still converts";
}

// The same run rule on every timer page, the grounding page too: one row when the module goes,
// one when it is back, and the values shown again.
TEST_F(TimerAI, EveryTimerPageLogsARunOfFailedReadsAsOneRowAndItsEnd) {
  const struct Case {
    uint32_t code;
    int address;
    int valueId;
  } cases[] = {{0x3374, addr::k3374, 1210}, {0x3289, addr::k3289, 1133}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Both pages log the same texts, so the counts below hold for one page only if the log starts
    // empty.
    ClearLog();
    HoldRaw(c.address, 0, 32768);
    auto* page = MakePage<CTimerAIPage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    // The text is kept from the page itself, so the check after recovery needs no expected value
    // for either module's range.
    const QString shown = Text(page, c.valueId);
    ASSERT_FALSE(shown.isEmpty());
    SetSilent(c.address, true);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tick(page));
    EXPECT_EQ(LogCount(QStringLiteral("读取AD模拟量输入值失败！")), 1);
    EXPECT_EQ(Text(page, c.valueId), QString());
    SetSilent(c.address, false);
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(LogCount(QStringLiteral("模块恢复正常应答（读取AD模拟量输入值失败！，连续3次）")), 1);
    EXPECT_EQ(Text(page, c.valueId), shown);
    ClosePage(page);
  }
}

// A text that is no whole number brings the box and leaves the previous interval in force; a good
// one replaces it silently.
TEST_F(TimerAI, StartTakesTheIntervalByThePagesRule) {
  struct Case {
    uint32_t code;
    int address;
    const char* text;
    int interval;  // after a first Start with "300"
    bool box;
  };
  // With 300 in force, "250ms" is refused as a whole and not read as 250, so 300 stays. " 40" is
  // taken as 40, since a leading blank is allowed. An empty text is refused like "abc".
  const Case cases[] = {
      {0x3374, addr::k3374, "250ms", 300, true},  {0x3374, addr::k3374, "abc", 300, true},
      {0x3374, addr::k3374, " 40", 40, false},    {0x3741, addr::k3741, "250", 250, false},
      {0x3741, addr::k3741, "abc", 300, true},    {0x3741, addr::k3741, "250ms", 300, true},
      {0x3636, addr::k3636, "", 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto* page = MakePage<CTimerAIPage>(c.code, c.address);
    const auto& ids = page->ModelRow().ids;
    // This first start and stop puts 300 in force. A refused text can then be told from an
    // accepted one by the interval that remains.
    kiv::setItemText(page, ids.interval, QStringLiteral("300"));
    ASSERT_TRUE(kiv::test::click(page, ids.start));
    ASSERT_TRUE(kiv::test::click(page, ids.stop));
    m_boxes.clear();
    kiv::setItemText(page, ids.interval, QString::fromUtf8(c.text));
    ASSERT_TRUE(kiv::test::click(page, ids.start));
    EXPECT_EQ(page->Interval(), c.interval);
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{QStringLiteral("请输入一个整数。")} : QStringList{});
    ClosePage(page);
  }
}

TEST_F(TimerAI, AnIntervalOfZeroStillTicks) {
  auto* page = MakePage<CTimerAIPage>(0x3374, addr::k3374);
  kiv::setItemText(page, 1282, QStringLiteral("0"));
  ASSERT_TRUE(kiv::test::click(page, 1584));
  EXPECT_EQ(page->Interval(), 0);
  // The ticks come from the page's own timer here, not from Tick(). Waiting for three shows that
  // the timer repeats and does not fire just once.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ResultsShown() >= 3; }));
  ASSERT_TRUE(kiv::test::click(page, 1585));
}

// Gives the four channels different ranges, then copies channel 0's range to the others while the
// module refuses one of them.
TEST_F(TimerAI, CurrentPageConvertsEachChannelByItsOwnRange) {
  struct Channel {
    int32_t range;
    double raw;
    const char* text;
    int selection;
  };
  // A selection of -1 has two causes here. Code 16 is missing from the list but still converts, so
  // its channel shows a value; code 99 has no conversion either, so its channel stays empty.
  const Channel channels[] = {{135, 32768, "0.000 A", 0},
                              {136, 65535, "49.999 A", 1},
                              {16, 0, "8888.8 ℃", -1},
                              {99, 100, "", -1}};
  for (int ch = 0; ch < 4; ++ch) {
    // The page reads the ranges when it opens, so they have to be in the module before MakePage.
    SetValue(addr::k3741, bAiRange, ch, uint32_t(channels[ch].range));
    HoldRaw(addr::k3741, ch, channels[ch].raw);
  }
  auto* page = MakePage<CQMR3741>(0x3741, addr::k3741);
  StartManual(page);
  EXPECT_FALSE(kiv::isItemEnabled(page, 1352));
  // Unlike the RTD page, this one locks its interval edit while acquiring.
  EXPECT_FALSE(kiv::isItemEnabled(page, 1282));
  ASSERT_TRUE(Tick(page));
  for (int ch = 0; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1334 + ch)), channels[ch].selection);
    EXPECT_EQ(Text(page, 1133 + ch), QString::fromUtf8(channels[ch].text));
  }
  // The range controls are locked until acquisition stops, and the choices below need them.
  ASSERT_TRUE(kiv::test::click(page, 1127));

  // Following channel 0 sets every channel as its own combo does: a channel converts with the
  // range once its module took it; a refused one stays on the range it holds, with its row.
  ASSERT_TRUE(kiv::test::choose(page, 1334, 1));
  EXPECT_EQ(Value(addr::k3741, bAiRange, 0), 136u);
  // The refusal covers function 0x10, the Modbus write of several registers, at channel 2's range
  // register alone. Channels 1 and 3 must still take the new range.
  WithModule(addr::k3741, [](sim::SimModule& m, sim::CallModule&) {
    m.faults.refuseFunction = 0x10;
    m.faults.refuseRegister = qmrmap::blockAddr(bAiRange, 2);
  });
  ASSERT_TRUE(kiv::test::click(page, 1352));
  for (int ch = 1; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    // Channel 2 keeps 16, which has no row in the list, so its selection stays -1. Channels 1 and
    // 3 move to 136, channel 3 from a code that did not convert.
    const int32_t held = ch == 2 ? channels[ch].range : 136;
    EXPECT_EQ(Value(addr::k3741, bAiRange, ch), uint32_t(held));
    EXPECT_EQ(page->RangeRead(ch).ValueOr(-1), held);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1334 + ch)), ch == 2 ? channels[ch].selection : 1);
  }
  // One row for the one refused channel; the accepted writes log nothing.
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("修改输入量程失败")});
}

// The pages that read the module's identity at opening log its refusal, though they use nothing of it.
TEST_F(TimerAI, ARefusedIdentityReadIsARow) {
  for (const auto& [code, address] : {std::pair{0x3209u, addr::k3209}, std::pair{0x3672u, addr::k3672}}) {
    SCOPED_TRACE(code);
    ClearLog();
    // The refusal is tied to a single register, so the range reads at the same opening still get
    // their answers.
    WithModule(address, [](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseFunction = 3;
      m.faults.refuseRegister = 0x2328;
      return 0;
    });
    auto* page = MakePage<CTimerAIPage>(code, address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(LogCount(QStringLiteral("获取设备信息失败")), 1) << LogTexts().join('|').toStdString();
    EXPECT_TRUE(page->RangesKnown()) << "the ranges need no identity on these pages";
    ClosePage(page);
  }
}

class FailedTypeRead : public TimerAI {
 protected:
  // A call replaces the faults set before it. With badCrc the replies arrive damaged; unanswered
  // is how many of the next requests get no reply before the module answers again.
  void Faults(int address, bool badCrc, int unanswered = 0) {
    kiv::test::SetReplyFaults(*m_bus, address, badCrc, unanswered);
  }
};

// Three ticks tell the story: values without a type, then raw codes while the type is read, then
// converted values. The recorded file must show the same three stages.
TEST_F(FailedTypeRead, ChannelsShowNothingUntilTheTypeIsReadAgain) {
  for (int ch = 0; ch < 6; ++ch) HoldRaw(addr::k3374, ch, 32768);
  Faults(addr::k3374, true);
  auto* page = MakePage<CTimerAIPage>(0x3374, addr::k3374);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("读取输入类型失败")});
  EXPECT_EQ(LogModel(QStringLiteral("读取输入类型失败")), QStringLiteral("QMR-3374"));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1206)), -1);
  EXPECT_FALSE(page->ConversionRange(0).IsRead());

  // The values come, the types read again at the tick (one per input) do not: no value is converted.
  Faults(addr::k3374, false, 6);
  kiv::test::TempDir dir;
  const QString path = dir.file("unknown.csv");
  Record(page, path);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  // The value read itself succeeded, so the empty fields below come from the missing type and not
  // from a failed read.
  EXPECT_EQ(page->RawCode(0), 32768);
  for (int id : {1210, 1211, 1212, 1213, 1214, 1015}) EXPECT_EQ(Text(page, id), QString()) << id;
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile("qmr3374_type_not_read.png")));
  // Raw codes need no type.
  ASSERT_TRUE(kiv::test::choose(page, 1209, 1));
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1210), QStringLiteral("32768"));
  ASSERT_TRUE(kiv::test::choose(page, 1209, 0));
  EXPECT_TRUE(page->ConversionRange(0).IsRead()) << "the raw tick read the type";
  // The type is known from the raw tick, so this one converts the same code 32768.
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(page->InputType().ValueOr(-1), 32);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1206)), 0);
  EXPECT_EQ(Text(page, 1210), QStringLiteral("200.01 ℃"));

  const QStringList lines = FileLines(path);
  ASSERT_EQ(lines.size(), 4);
  // A channel without a value keeps its column, so the row still lines up with the header.
  EXPECT_EQ(lines[1].mid(20), Fields({"", "", "", "", "", ""}));
  EXPECT_EQ(lines[2].mid(20), Fields({"32768", "32768", "32768", "32768", "32768", "32768"}));
  EXPECT_EQ(lines[3].mid(20), Fields({"200.01 ℃", "200.01 ℃", "200.01 ℃", "200.01 ℃", "200.01 ℃", "200.01 ℃"}));
  EXPECT_EQ(LogCount(QStringLiteral("读取输入类型失败")), 1) << "the reads at the ticks log nothing";
}

// Each page of the family whose ranges were not read: its row, no selection, no value until a
// tick reads the ranges again (here after a first tick whose range reads get no reply).
TEST_F(FailedTypeRead, EveryRangeKindOfTheFamily) {
  struct Case {
    uint32_t code;
    int address;
    const char* row;
    int rangeReads;  // a tick's first reads (of the ranges, or of the identity they depend on)
  };
  const Case cases[] = {{0x3956, addr::k3956, "读取输入类型失败", 1},
                        {0x3741, addr::k3741, "读取输入量程失败", 4},
                        {0x3289, addr::k3289, "读取输入量程失败", 1},  // its identity, read first
                        {0x3636, addr::k3636, "读取输入类型失败", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Two cases share the same row text, so the model code is traced as well.
    SCOPED_TRACE(c.code);
    ClearLog();
    HoldRaw(c.address, 0, 40000);
    Faults(c.address, true);
    auto* page = MakePage<CTimerAIPage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(LogCount(QString::fromUtf8(c.row)), 1) << LogTexts().join('|').toStdString();
    const auto& model = page->ModelRow();
    // Pages with a range per channel list their combos in rangeIds; the others leave it empty and
    // have the one type combo. The value fields below are chosen in the same way.
    QComboBox* range = kiv::comboItem(page, model.rangeIds.empty() ? model.ids.inputType : model.rangeIds[0]);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(kiv::comboSelection(range), -1);
    const int valueId = model.valueIds.empty() ? model.ids.value : model.valueIds[0];
    Faults(c.address, false, c.rangeReads);
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    // This also guards rangeReads: a count too high would swallow the value read as well, and the
    // raw code would not arrive.
    EXPECT_EQ(page->RawCode(0), 40000);
    EXPECT_EQ(Text(page, valueId), QString());
    ASSERT_TRUE(Tick(page));
    EXPECT_TRUE(page->RangesKnown());
    EXPECT_NE(kiv::comboSelection(range), -1);
    EXPECT_FALSE(Text(page, valueId).isEmpty());
    EXPECT_EQ(LogCount(QString::fromUtf8(c.row)), 1);
    ClosePage(page);
  }
}

// A display module's limits are codes over its input type: without the type they show empty and
// are not written; once it is read they show.
TEST_F(FailedTypeRead, ALedModeNotReadSelectsNoModeAndKeepsTheValueOff) {
  // Fails the read of the LED mode alone, so the page opens with the rest known and the value
  // button is off for the mode's sake.
  auto spans = kiv::test::FailedReadSpans(*m_bus, addr::k3636);
  {
    // The list is already in use by the bus, so it is changed under the bus's own lock.
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(scalarAddr(sDLedMode), 2);
  }
  auto* page = MakePage<CTimerAIPage>(0x3636, addr::k3636);
  ASSERT_NE(page, nullptr);
  namespace ids = kiv::timer_ai::ids;
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("读取LED显示模式失败")});
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kLedMode)), -1);
  EXPECT_FALSE(kiv::isItemEnabled(page, ids::kSetLedValue));
}

TEST_F(FailedTypeRead, DisplayModuleLimitsWaitForTheType) {
  // The two ends of the code scale, so the limits shown at the end are the ends of the type's
  // range.
  SetValue(addr::k3636, bAiAlmValLow, 0, 0);
  SetValue(addr::k3636, bAiAlmValHi, 0, 65535);
  Faults(addr::k3636, false, 1);  // the type read only
  auto* page = MakePage<CTimerAIPage>(0x3636, addr::k3636);
  ASSERT_NE(page, nullptr);
  namespace ids = kiv::timer_ai::ids;
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("读取输入类型失败")});
  EXPECT_EQ(Text(page, ids::kLowLimit), QString());
  EXPECT_EQ(Text(page, ids::kHighLimit), QString());
  // Both texts are good numbers in the right order, so the refusal can come only from the missing
  // type.
  kiv::setItemText(page, ids::kLowLimit, QStringLiteral("1"));
  kiv::setItemText(page, ids::kHighLimit, QStringLiteral("2"));
  ASSERT_TRUE(kiv::test::click(page, ids::kSetLimits));
  EXPECT_EQ(LogCount(QStringLiteral("设置报警上下限值失败")), 1);
  EXPECT_EQ(Value(addr::k3636, bAiAlmValHi, 0), 65535u) << "nothing written";
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  // The tick reads the type again and fills the limits from the module's codes, 0 as 0.00 and
  // 65535 as 1300.00, in place of the 1 and 2 typed above.
  EXPECT_EQ(Text(page, ids::kLowLimit), QStringLiteral("0.00 ℃"));
  EXPECT_EQ(Text(page, ids::kHighLimit), QStringLiteral("1300.00 ℃"));
}

}  // namespace

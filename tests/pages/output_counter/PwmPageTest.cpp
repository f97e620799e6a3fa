// The PWM output page: the list from the one read pass, the register of every value, single
// writes and copies, the start/stop button, typed values refused past their registers, and the INI
// file out and back in.
#include "OutputPagesFixture.h"

#include "pages/base/CListCtrlCl.h"
#include "platform/Profile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace aotest {
namespace {

using namespace kiv::output_counter;
namespace ids94 = kiv::output_counter::ids3394;

// The list is looked up again at every call, so a cell read after a click shows what the page
// holds then. The result is used unchecked by the callers, which is why the tests assert the page
// first.
CListCtrlCl* List(QWidget* page) { return kiv::itemAs<CListCtrlCl>(page, ids94::kList); }
// Columns as the tests below use them: 0 name, 1 duty, 2 start state, 3 power-on level, 4
// frequency. The last two belong to a group of four channels and repeat on its rows.
QString Cell(QWidget* page, int row, int col) { return List(page)->itemText(row, col); }
// Returns the entries in combo order, so a comparison with a list also checks their order and
// count.
QStringList Items(QWidget* page, int id) {
  QStringList items;
  QComboBox* combo = kiv::comboItem(page, id);
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// The simulated module starts with duty 100 + 10c, odd channels running, group g at 1000 + g Hz and
// power-on level g % 2.
TEST_F(OutputPages, ThePwmPageListsEveryChannelTheModuleReports) {
  CQMR3394* page = Open3394();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, ids94::kCaption), "QMR-3394(16路PWM输出)");
  // Asserted rather than expected, because the cells read below go up to row 13.
  ASSERT_EQ(List(page)->itemCount(), 16);
  EXPECT_EQ(Items(page, ids94::kGroup), (QStringList{"0-3", "4-7", "8-11", "12-15"}));
  QStringList channels;
  for (int c = 0; c < 16; ++c) channels << QString::number(c);
  EXPECT_EQ(Items(page, ids94::kChannel), channels);
  EXPECT_EQ(List(page)->itemText(0, 0), "PWM0");
  // Channel 13 has duty 100 + 10 * 13 = 230 and is odd, so it runs. Its group is 13 / 4 = 3, which
  // gives level 3 % 2 = 1 and frequency 1003.
  const QStringList row13 = {Cell(page, 13, 0), Cell(page, 13, 1), Cell(page, 13, 2), Cell(page, 13, 3), Cell(page, 13, 4)};
  EXPECT_EQ(row13, (QStringList{"PWM13", "230", "Start", "1", "1003"}));
  // The cell names the state the channel is in, while the start/stop button names what a click
  // would do: a running channel shows "Start" here and "Stop" on the button.
  EXPECT_EQ(Cell(page, 12, 2), "Stop");
  // The whole log is compared, so a failure row from any read of the pass would show up here.
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("读取界面参数......"), QStringLiteral("读取界面参数结束......")}));

  // A count that is not a multiple of four: every channel's duty and start, one group's frequency.
  CQMR3394* six = Open3394(addr::k3394Six);
  ASSERT_NE(six, nullptr);
  // Six channels make 6 / 4 = 1 complete group, so rows 4 and 5 belong to no group the page
  // serves.
  ASSERT_EQ(List(six)->itemCount(), 6);
  EXPECT_EQ(Items(six, ids94::kGroup), QStringList{"0-3"});
  EXPECT_EQ((QStringList{Cell(six, 5, 1), Cell(six, 5, 2), Cell(six, 5, 3), Cell(six, 5, 4)}),
            (QStringList{"150", "Start", "", ""}))
      << "the second group is incomplete: it has no frequency and level to show";
  EXPECT_EQ(Cell(six, 4, 1), "140");
  EXPECT_EQ(Cell(six, 0, 4), "1000");
}

TEST_F(OutputPages, APwmModuleReportingMoreThan64ChannelsIsServedAs64) {
  // Set before the page opens, because opening is when the count is read.
  SetHolding(addr::k3394, pwm::kCountRegister, 80);
  CQMR3394* page = Open3394();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(List(page)->itemCount(), 64);
  // 64 channels in groups of four give 16 entries; the 80 reported would have given 20.
  EXPECT_EQ(kiv::comboItem(page, ids94::kGroup)->count(), 16);
  // The last row has 100 + 630 = 730, so the read pass really reaches channel 63 and does not just
  // add rows.
  EXPECT_EQ(Cell(page, 63, 1), QString::number(100 + 10 * 63));
}

TEST_F(OutputPages, WithoutAChannelCountThePwmPageListsNothingAndWritesNothing) {
  // The last argument is a number of registers: here the count register alone fails, and the
  // module still answers for the others.
  FailReads(addr::k3394, pwm::kCountRegister, 1);
  CQMR3394* page = Open3394();
  ASSERT_NE(page, nullptr);
  // The failed count is logged before the pass starts, and the pass still logs its start and end
  // although it has no channel to read.
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("获取通道数失败"), QStringLiteral("读取界面参数......"),
                                     QStringLiteral("读取界面参数结束......")}));
  EXPECT_EQ(List(page)->itemCount(), 0);
  EXPECT_EQ(kiv::comboItem(page, ids94::kChannel)->count(), 0);
  EXPECT_EQ(kiv::comboItem(page, ids94::kGroup)->count(), 0);
  EXPECT_EQ(Text(page, ids94::kCaption), "QMR-3394(PWM输出)") << "no count the module did not give";
  // A valid number in each edit makes sure that the clicks below write nothing for want of a
  // count, not because a typed value was refused.
  for (int id : {ids94::kDuty, ids94::kFrequency, ids94::kLevel}) ASSERT_TRUE(kiv::test::type(page, id, "5"));
  // Drops the frames sent so far, so that Writes() counts what the clicks send and nothing from
  // the opening.
  SentFrames();
  for (int id : {ids94::kStartStop, ids94::kSetDuty, ids94::kSetFrequency, ids94::kSetLevel, ids94::kCopyStart,
                 ids94::kCopyDuty, ids94::kCopyFrequency, ids94::kCopyLevel})
    ASSERT_TRUE(kiv::test::click(page, id));
  EXPECT_EQ(Writes(), 0);
}

// A page that could not read the count is not stuck: a set, copy, start, export or import click
// once the module answers asks for the count and the groups again (and writes nothing: no module
// register, no file, no "完成" over nothing done); the page then works as one opened on the
// answering module.
TEST_F(OutputPages, APwmClickWithoutTheCountAsksForItAgain) {
  // One button of each kind, each on a page newly opened without a count, since the first click
  // already repairs the page.
  for (int id : {ids94::kSetDuty, ids94::kCopyLevel, ids94::kStartStop, ids94::kExport, ids94::kImport}) {
    SCOPED_TRACE(id);
    FailReads(addr::k3394, pwm::kCountRegister, 1);
    CQMR3394* page = Open3394();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(List(page)->itemCount(), 0);
    // A range of zero registers ends the read failure, so the module answers from here on.
    FailReads(addr::k3394, 0, 0);
    // Typed before the click that asks again: the 5 must not be written by that click, yet must
    // survive it for the set at the end of the round.
    ASSERT_TRUE(kiv::test::type(page, ids94::kDuty, "5"));
    SentFrames();
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::click(page, id));
    // Waits for the list to fill before checking it, so the test does not depend on the read being
    // over when the click returns.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return List(page)->itemCount() == 16; }));
    EXPECT_EQ(Writes(), 0) << "the click only asked again";
    EXPECT_TRUE(m_boxes.requests().isEmpty()) << "no file asked for, no box";
    EXPECT_EQ(Text(page, ids94::kCaption), "QMR-3394(16路PWM输出)");
    EXPECT_EQ(kiv::comboItem(page, ids94::kGroup)->count(), 4);
    // Channel 5 keeps its starting duty of 150 through all rounds; channel 0 would not do here, as
    // each round ends by setting its duty to 5.
    EXPECT_EQ(Cell(page, 5, 1), QString::number(100 + 10 * 5));
    // Nothing is chosen or typed in between: the refilled page stands on channel 0 and the edit
    // still holds the 5.
    ASSERT_TRUE(kiv::test::click(page, ids94::kSetDuty));
    EXPECT_EQ(Holding(addr::k3394, pwm::DutyRegister(0)), 5) << "a set works once the count is known";
    // Closed so that the next round opens a page of its own, again without a count.
    ClosePage(page);
  }
}

// Values a pass could not read are asked for again at the next click: a copy of channel 0's duty
// or a start/stop of a channel whose state was never read writes nothing until the module gave it.
TEST_F(OutputPages, APwmValueNotReadAtOpeningIsAskedForAgainAndNotWritten) {
  for (int id : {ids94::kCopyDuty, ids94::kStartStop}) {
    SCOPED_TRACE(id);
    // The two values sit in different registers, so each round blocks the one its button depends
    // on.
    const int reg = id == ids94::kCopyDuty ? pwm::DutyRegister(0) : pwm::StartRegister(0);
    // Four registers from channel 0 on cover that value for the whole first group; the count and
    // the other values are still read.
    FailReads(addr::k3394, reg, 4);
    CQMR3394* page = Open3394();
    ASSERT_NE(page, nullptr);
    // The column that shows the blocked value: 1 for the duty, 2 for the start state.
    const int cell = id == ids94::kCopyDuty ? 1 : 2;
    // Proves that the value is unknown to the page; without it the first click would be an
    // ordinary copy or start.
    ASSERT_EQ(Cell(page, 0, cell), "");
    FailReads(addr::k3394, 0, 0);
    SentFrames();
    ASSERT_TRUE(kiv::test::click(page, id));
    // The cell filling is the sign that the value has now been read.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !Cell(page, 0, cell).isEmpty(); }));
    EXPECT_EQ(Writes(), 0) << "the click only asked again";
    EXPECT_EQ(Cell(page, 0, 1), "100");
    EXPECT_EQ(Cell(page, 0, 2), "Stop") << "channel 0 is stopped";
    EXPECT_EQ(Text(page, ids94::kStartStop), "Start");
    // The same button again: the first click fetched the value, this one acts on it.
    ASSERT_TRUE(kiv::test::click(page, id));
    // Channel 7 started with duty 170, so a 100 there can have come from the copy alone.
    if (id == ids94::kCopyDuty)
      EXPECT_EQ(Holding(addr::k3394, pwm::DutyRegister(7)), 100) << "channel 0's duty, now read, copied";
    else
      EXPECT_EQ(Holding(addr::k3394, pwm::StartRegister(0)), 1) << "the state read, turned over";
    ClosePage(page);
  }
}

// Sets each value for a channel and a group other than the first, so that an index left at 0 would
// land in the wrong register and fail.
TEST_F(OutputPages, EveryPwmValueGoesToItsOwnRegister) {
  CQMR3394* page = Open3394();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::choose(page, ids94::kChannel, 5));
  ASSERT_TRUE(kiv::test::choose(page, ids94::kGroup, 1));
  // One typed value, the registers it must reach and the cell that must show it. Two registers
  // mark the frequency, which is 32 bits wide.
  struct Case {
    int edit, button;
    const char* typed;
    int reg, cell;  // the register, and the column of row 5 that shows the value
    std::vector<uint16_t> registers;
  };
  // 70000 is 1 * 65536 + 4464, so the frequency goes out low word first as 4464 and 1. In "12ab"
  // the leading digits count, giving 12, and the level takes any 16-bit number, not just 0 and 1.
  const Case cases[] = {{ids94::kDuty, ids94::kSetDuty, "777", 8103, 1, {777}},
                        {ids94::kLevel, ids94::kSetLevel, "3", 8106, 3, {3}},
                        {ids94::kFrequency, ids94::kSetFrequency, "70000", 8107, 4, {70000 & 0xFFFF, 1}},
                        {ids94::kDuty, ids94::kSetDuty, "12ab", 8103, 1, {12}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(kiv::test::type(page, c.edit, c.typed));
    ASSERT_TRUE(kiv::test::click(page, c.button));
    // Wider values lie in consecutive registers, so the frequency is checked at 8107 and 8108.
    for (size_t i = 0; i < c.registers.size(); ++i) EXPECT_EQ(Holding(addr::k3394, c.reg + int(i)), c.registers[i]);
    EXPECT_EQ(Cell(page, 5, c.cell), QString::number(c.registers.size() == 2 ? 70000 : c.registers[0]));
  }
  EXPECT_EQ(Cell(page, 4, 4), "70000") << "a group value is shown on all four of its rows";
  // Row 3 is the last of group 0 and borders on the group written, so it shows that the change
  // stops there.
  EXPECT_EQ(Cell(page, 3, 4), "1000");

  // Start and stop: register 8111 of channel 5; a refused start puts the caption back.
  ASSERT_TRUE(kiv::test::choose(page, ids94::kChannel, 4));  // channel 4 is stopped
  EXPECT_EQ(Text(page, ids94::kStartStop), "Start");
  ASSERT_TRUE(kiv::test::choose(page, ids94::kChannel, 5));  // channel 5 runs
  EXPECT_EQ(Text(page, ids94::kStartStop), "Stop");
  ASSERT_TRUE(kiv::test::click(page, ids94::kStartStop));
  // 0 stops a channel and 1 starts it; the click writes the opposite of the state the page knows.
  EXPECT_EQ(Holding(addr::k3394, 8111), 0);
  EXPECT_EQ(Text(page, ids94::kStartStop), "Start");
  EXPECT_EQ(Cell(page, 5, 2), "Stop");
  // The channel is stopped now, so the next click is a start, and its one register refuses it.
  FailWrites(addr::k3394, 8111, 1);
  ASSERT_TRUE(kiv::test::click(page, ids94::kStartStop));
  EXPECT_EQ(Text(page, ids94::kStartStop), "Start");
  EXPECT_EQ(Cell(page, 5, 2), "Stop");
  // One row in all: the stop that succeeded before logged no failure.
  EXPECT_EQ(LogCount(QStringLiteral("启动输出失败")), 1);
}

TEST_F(OutputPages, TypedPwmValuesPastTheirRegistersAreRefused) {
  CQMR3394* page = Open3394();
  ASSERT_NE(page, nullptr);
  struct Case {
    int edit, button;
    const char* typed;
    const char* box;
  };
  // Each number lies past its limit or below zero: cut to its register, 70000 would become 4464
  // and 4294967296, which is 2 to the power 32, would become 0. Empty text is refused as well and
  // not taken as 0.
  const Case cases[] = {{ids94::kDuty, ids94::kSetDuty, "70000", "请输入0~65535范围内的整数"},
                        {ids94::kLevel, ids94::kSetLevel, "-1", "请输入0~65535范围内的整数"},
                        {ids94::kFrequency, ids94::kSetFrequency, "4294967296", "请输入0~4294967295范围内的整数"},
                        {ids94::kDuty, ids94::kSetDuty, "", "请输入0~65535范围内的整数"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    // Emptied for each case, so that a write or a box belongs to the value being tried.
    SentFrames();
    ASSERT_TRUE(kiv::test::type(page, c.edit, c.typed));
    ASSERT_TRUE(kiv::test::click(page, c.button));
    EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(c.box)});
    EXPECT_EQ(Writes(), 0);
    EXPECT_EQ(Text(page, c.edit), c.typed) << "the edit is kept";
  }
  // The page stands on channel 0, whose duty is still the one read at opening after both refused
  // duties.
  EXPECT_EQ(Cell(page, 0, 1), "100");
}

TEST_F(OutputPages, PwmCopiesWriteChannelOrGroupZerosValueToTheOthers) {
  CQMR3394* six = Open3394(addr::k3394Six);
  ASSERT_NE(six, nullptr);
  SentFrames();
  // Group 0 is the source and the sole complete group of six channels, so there is no target.
  ASSERT_TRUE(kiv::test::click(six, ids94::kCopyFrequency));
  ASSERT_TRUE(kiv::test::click(six, ids94::kCopyLevel));
  EXPECT_EQ(Writes(), 0) << "fewer than eight channels: one group, nothing to copy to";
  ASSERT_TRUE(kiv::test::click(six, ids94::kCopyDuty));
  // Starts at 1, since channel 0 is the source. These channels held 110 to 150 before.
  for (int c = 1; c < 6; ++c) EXPECT_EQ(Holding(addr::k3394Six, pwm::DutyRegister(c)), 100);
  EXPECT_EQ(Cell(six, 5, 1), "100");
  // Channel 0 is stopped: a copy of its state that the module refuses for channels 2 and 3.
  FailWrites(addr::k3394Six, pwm::StartRegister(2), 2);
  ASSERT_TRUE(kiv::test::click(six, ids94::kCopyStart));
  // One row for each channel refused, with the same text although the value copied is a stop. The
  // copy goes on after a failure, as channel 5 below shows.
  EXPECT_EQ(LogCount(QStringLiteral("启动输出失败")), 2);
  EXPECT_EQ(Holding(addr::k3394Six, pwm::StartRegister(1)), 0);
  // The refused channel still runs, and its cell below must say so instead of showing the value
  // that was tried.
  EXPECT_EQ(Holding(addr::k3394Six, pwm::StartRegister(3)), 1);
  EXPECT_EQ(Holding(addr::k3394Six, pwm::StartRegister(5)), 0);
  EXPECT_EQ((QStringList{Cell(six, 1, 2), Cell(six, 3, 2), Cell(six, 5, 2)}), (QStringList{"Stop", "Start", "Stop"}));

  CQMR3394* page = Open3394();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, ids94::kCopyFrequency));
  ASSERT_TRUE(kiv::test::click(page, ids94::kCopyLevel));
  for (int g = 1; g < 4; ++g) {
    // The groups started at 1001 to 1003, so 1000 can have come from group 0 alone.
    EXPECT_EQ(Holding(addr::k3394, pwm::FrequencyRegister(g)), 1000);
    EXPECT_EQ(Holding(addr::k3394, pwm::LevelRegister(g)), 0);
  }
  // Row 15 is in group 3, whose level was 1 and frequency 1003.
  EXPECT_EQ((QStringList{Cell(page, 15, 3), Cell(page, 15, 4)}), (QStringList{"0", "1000"}));

  // A single channel: nothing to copy.
  SetHolding(addr::k3394Six, pwm::kCountRegister, 1);
  // Opened after the count was changed, as a page takes the count when it opens.
  CQMR3394* one = Open3394(addr::k3394Six);
  ASSERT_NE(one, nullptr);
  SentFrames();
  ASSERT_TRUE(kiv::test::click(one, ids94::kCopyDuty));
  ASSERT_TRUE(kiv::test::click(one, ids94::kCopyStart));
  EXPECT_EQ(Writes(), 0);
}

TEST_F(OutputPages, ThePwmIniFileTakesEveryValueOutAndBackIn) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("pwm.ini"));
  {
    QFile old(path);  // a file already there is replaced, not merged
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[99]\r\nx=1\r\n");
  }
  CQMR3394* page = Open3394();
  ASSERT_NE(page, nullptr);
  // Given before the click, because the file box is answered while the click is being handled.
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, ids94::kExport));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("导出配置文件完成")});
  EXPECT_EQ(m_boxes.requests().front().file.fileName, "QMR-3394.ini");
  kiv::Profile ini(path);
  EXPECT_FALSE(ini.hasSection("99"));
  // One section per channel, named by its number, even though level and frequency belong to
  // groups.
  EXPECT_EQ(ini.sections().size(), 16);
  EXPECT_EQ(ini.keys("5"), (QStringList{"占空比", "启动状态", "上电电平", "频率"}));
  // The state is stored as the number 1 and not as the word the list shows. The level and
  // frequency are those of group 1, repeated in each of its channels' sections.
  EXPECT_EQ((QStringList{ini.getString("5", "占空比"), ini.getString("5", "启动状态"), ini.getString("5", "上电电平"),
                         ini.getString("5", "频率")}),
            (QStringList{"150", "1", "1", "1001"}));

  // A section missing, a key missing, values that are no number or past their registers.
  ASSERT_TRUE(ini.deleteSection("2"));
  ASSERT_TRUE(ini.deleteKey("6", "占空比"));
  ASSERT_TRUE(ini.writeString("7", "占空比", "70000"));
  // The largest frequency that still fits, so it must be accepted. Sections 9 to 11 keep 1002, yet
  // the group ends up with this value: the section of a group's first channel decides.
  ASSERT_TRUE(ini.writeString("8", "频率", "4294967295"));
  ASSERT_TRUE(ini.writeString("9", "占空比", "abc"));
  // Taken as an unsigned 16-bit number, -1 would become 65535.
  ASSERT_TRUE(ini.writeString("10", "启动状态", "-1"));
  ASSERT_TRUE(ini.writeString("12", "频率", "4294967296"));
  ASSERT_TRUE(ini.writeString("12", "上电电平", ""));
  // The module is moved away from the exported values before the new page reads it, so that
  // whatever the import writes can be told from what was there.
  for (int c = 0; c < 16; ++c) {
    SetHolding(addr::k3394, pwm::DutyRegister(c), 9);
    SetHolding(addr::k3394, pwm::StartRegister(c), 0);
  }
  for (int g = 0; g < 4; ++g) SetHolding(addr::k3394, pwm::FrequencyRegister(g), 9);
  CQMR3394* fresh = Open3394();
  ASSERT_NE(fresh, nullptr);
  // Opening logs its own rows; they are removed so that the log can be checked for the import
  // alone.
  ClearLog();
  m_boxes.clear();
  m_boxes.answerPath(path);
  SetHolding(addr::k3394, pwm::LevelRegister(3), 1);
  // Taken before the import, to compare the rows of the refused values afterwards.
  const QStringList heldRows{Cell(fresh, 9, 1), Cell(fresh, 10, 2), Cell(fresh, 12, 3), Cell(fresh, 12, 4)};
  ASSERT_TRUE(kiv::test::click(fresh, ids94::kImport));
  const QStringList boxes = m_boxes.messages();
  // Two boxes: first the values refused, all in one message, then the completion. The texts are
  // indexed below, hence the assert.
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[1], QStringLiteral("导入配置文件完成"));
  for (const char* named : {"[7] 占空比=70000", "[9] 占空比=abc", "[10] 启动状态=-1", "[12] 频率=4294967296", "[12] 上电电平="})
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(named)) && boxes[0].contains(path)) << named;
  EXPECT_TRUE(LogTexts().isEmpty()) << "refused before sending: no failure of the module";
  // Cut to 16 bits, 70000 would have left 4464, and "abc" read as a number would have left 0.
  for (int c : {7, 9}) EXPECT_EQ(Holding(addr::k3394, pwm::DutyRegister(c)), 9) << "never cut to 16 bits, never 0";
  EXPECT_EQ(Holding(addr::k3394, pwm::StartRegister(10)), 0) << "never wrapped";
  // Channel 12 is the first of group 3. Its refused frequency is not replaced by the 1003 that
  // sections 13 to 15 still hold.
  EXPECT_EQ(Holding(addr::k3394, pwm::FrequencyRegister(3)), 9);
  EXPECT_EQ(Holding(addr::k3394, pwm::LevelRegister(3)), 1);
  EXPECT_EQ((QStringList{Cell(fresh, 9, 1), Cell(fresh, 10, 2), Cell(fresh, 12, 3), Cell(fresh, 12, 4)}), heldRows)
      << "their rows as they were";
  EXPECT_EQ(Holding(addr::k3394, pwm::DutyRegister(5)), 150);
  EXPECT_EQ(Holding(addr::k3394, pwm::StartRegister(5)), 1);
  EXPECT_EQ(Holding(addr::k3394, pwm::DutyRegister(2)), 9) << "no section: the channel is left alone";
  EXPECT_EQ(Holding(addr::k3394, pwm::DutyRegister(6)), 0) << "a missing key reads 0";
  EXPECT_EQ(Holding(addr::k3394, pwm::FrequencyRegister(1)), 1001);
  // 4294967295 fills both words, the low one here and the high one in the register after it.
  EXPECT_EQ(Holding(addr::k3394, pwm::FrequencyRegister(2)), 0xFFFF);
  EXPECT_EQ(Holding(addr::k3394, pwm::FrequencyRegister(2) + 1), 0xFFFF);
  // Row 9 shows the frequency of group 2 as an unsigned number, although its own duty was refused.
  EXPECT_EQ((QStringList{Cell(fresh, 5, 1), Cell(fresh, 5, 2), Cell(fresh, 2, 1), Cell(fresh, 9, 4)}),
            (QStringList{"150", "Start", "9", "4294967295"}));
}

// Values whose reads failed: their cells stay empty, a copy of one writes nothing, an export
// refuses to write a file holding it; a value the module then takes is shown and copied.
TEST_F(OutputPages, PwmValuesNotReadAreNeitherShownCopiedNorExported) {
  // Seven registers: four duties, one level and two for the frequency. The start states lie
  // outside this range and are still read.
  FailReads(addr::k3394, pwm::GroupRegister(0), 7);  // group 0's duties, level and frequency
  CQMR3394* page = Open3394();
  ASSERT_NE(page, nullptr);
  // One row for each kind of value, not one for each of the four channels.
  for (const char* row : {"获取占空比失败", "获取上电电平失败", "获取频率失败"}) EXPECT_EQ(LogCount(QString::fromUtf8(row)), 1) << row;
  for (int c = 0; c < 4; ++c) {
    for (int col : {1, 3, 4}) EXPECT_EQ(Cell(page, c, col), QString()) << c << " " << col;
    EXPECT_FALSE(Cell(page, c, 2).isEmpty()) << "its start state was read";
  }
  EXPECT_EQ(Cell(page, 13, 1), "230") << "the other groups read";
  page->resize(page->sizeHint());
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("unread_group0_QMR-3394.png"))));
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, ids94::kCopyDuty));
  ASSERT_TRUE(kiv::test::click(page, ids94::kCopyFrequency));
  ASSERT_TRUE(kiv::test::click(page, ids94::kCopyLevel));
  EXPECT_EQ(Writes(), 0) << "no value never read goes to every channel";
  // Channel 13 was read, so an attempted copy of the unknown value would have replaced its 230.
  EXPECT_EQ(Holding(addr::k3394, pwm::DutyRegister(13)), 230);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("pwm.ini"));
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, ids94::kExport));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("导出配置文件失败")});
  // The refusal comes before the file is created, so no partial file is left behind.
  EXPECT_FALSE(QFile::exists(path));

  kiv::setItemText(page, ids94::kDuty, QStringLiteral("77"));
  ASSERT_TRUE(kiv::test::click(page, ids94::kSetDuty));  // channel 0, now held by the module
  // The reads of group 0 still fail, so the 77 shown is the value the module accepted and not one
  // read back.
  EXPECT_EQ(Cell(page, 0, 1), "77");
  ASSERT_TRUE(kiv::test::click(page, ids94::kCopyDuty));
  // The accepted value makes channel 0 known, which is all the copy was waiting for.
  EXPECT_EQ(Holding(addr::k3394, pwm::DutyRegister(13)), 77);
  EXPECT_EQ(Cell(page, 1, 1), "77");
}

TEST_F(OutputPages, APwmExportThatCannotBeWrittenSaysSo) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  CQMR3394* page = Open3394();
  ASSERT_NE(page, nullptr);
  // The folder "missing" does not exist, so the file cannot be created. All values were read, so
  // the failure is that of the file and not of an unread value.
  m_boxes.answerPath(dir.filePath(QStringLiteral("missing/pwm.ini")));
  ASSERT_TRUE(kiv::test::click(page, ids94::kExport));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("导出配置文件失败")});
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(page, ids94::kImport));  // cancelled: nothing happens
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

}  // namespace
}  // namespace aotest

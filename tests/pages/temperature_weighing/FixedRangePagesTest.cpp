// The eight-channel fixed-range input pages (QMR-3769C4 current, QMR-3769V4 voltage) against the
// simulated modules: the module's enables and the one range at start, enable writes, readings by
// display format, CSV rows, the waveform axis, the configuration file and the safe time.
#include "core/DataUnit.h"
#include "pages/family_bases/AIModuleConfig.h"
#include "pages/family_bases/CEightChannelAIPage.h"
#include "platform/Messages.h"
#include "tests/pages/temperature_weighing/TemperatureFixture.h"
#include "tests/support/FailWritesAt.h"

#include <QFile>

using namespace twtest;
using namespace qmrmap;
namespace ec = kiv::eight_channel;

namespace {

// Drives live pages by control id and message, then compares three things: what the page shows,
// what it logs and what the simulated module holds. A test first puts enables, held codes or read
// failures into the module, because Open returns only once the page has shown the parameters it
// took from it. Clicks and SendFormat then change the page. Acquiring tests go through StartFast,
// wait on a count of readings or CSV lines, click Stop and close the page. The fixture's log,
// message boxes and frame list build up over a test, so they are cleared or drained before a check
// that counts them.
constexpr int kEnable = 1262, kEnableAll = 1583, kStart = 1584, kStop = 1585;
// Value fields indexed by channel. The ids are not consecutive, so they need this table, while
// enables and units are reached as first id plus channel.
constexpr int kValueIds[] = {1374, 2453, 1352, 2454, 1355, 2455, 1359, 1362};
constexpr int kFirstUnit = 2209;
// Besides bounding the loops, this value is used as a channel number in SendFormat, where 8, one
// past the last channel, addresses all eight at once.
constexpr int kChannels = 8;
// Picked by position in the shared table: the expectations on captions, ranges and button ids
// below hold only while entry 0 is the current model and entry 1 the voltage model.
const ChannelVariantMember& kC4 = kChannelVariantMembers[0];
const ChannelVariantMember& kV4 = kChannelVariantMembers[1];

class FixedRange : public Temperature {
 protected:
  // Waits for ParamsShown so that a test does not look at controls before the module's parameters
  // have arrived. The checks here are EXPECT because a gtest ASSERT cannot be used in a function
  // that returns a value; callers must therefore assert on null themselves before using the page.
  CEightChannelAIPage* Open(const ChannelVariantMember& m) {
    auto* page = MakePage<CEightChannelAIPage>(m.code, m.address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    }
    return page;
  }
  // Clears the eight channels before setting the listed ones, so the outcome does not depend on
  // the enables the module had. Call it before Open for the page to read these enables at start.
  void SetEnables(int address, std::initializer_list<int> on) {
    for (int ch = 0; ch < kChannels; ++ch) SetValue(address, bAiEnable, ch, 0);
    for (int ch : on) SetValue(address, bAiEnable, ch, 1);
  }
  // Packs channel n into bit n, so channels 0, 1 and 5 give 1 + 2 + 32 = 0x23. It relies on each
  // enable being 0 or 1; a larger value would spill into the bits of the next channels.
  uint32_t ModuleEnables(int address) {
    uint32_t mask = 0;
    for (int ch = 0; ch < kChannels; ++ch) mask |= Value(address, bAiEnable, ch) << ch;
    return mask;
  }
  // The message carries the address of this function's own copy of the format, which is gone once
  // the function returns. The send must therefore be handled before it comes back; a posted
  // message would leave the page with a dangling pointer.
  static void SendFormat(CEightChannelAIPage* page, SChannelFormat format) {
    kiv::sendMessage(page, WM_FORMAT_CHANGED, reinterpret_cast<WPARAM>(&format), 0);
  }
  // Enters a small number in field 1282 before clicking Start, so that readings come quickly. The
  // ASSERT leaves only this helper when it fails; the calling test goes on and then stops at its
  // own wait.
  void StartFast(CEightChannelAIPage* page) {
    page->show();
    kiv::setItemText(page, 1282, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, kStart));
  }
};

// Opens both pages on modules with channels 0 and 5 on, and checks that boxes, waveform traces and
// units agree with that state. The restore, export and import buttons have different ids on the
// two pages, hence the ids in the case table.
TEST_F(FixedRange, PagesShowTheModulesEnablesAndTheirOneRange) {
  struct Case {
    const ChannelVariantMember* member;
    const char* caption;
    const char* range;
    const char* unit;
    int restore, exportId, importId;
  };
  const Case cases[] = {{&kC4, "QMR-3769C4(8路模拟量采集)", "0 ～ 400uA", "uA", 2458, 2456, 2457},
                        {&kV4, "QMR-3769V4(8路模拟量采集)", "0 ～ 400mV", "mV", 1360, 2452, 1357}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member->model);
    SetEnables(c.member->address, {0, 5});
    // Limits the failure check below to the rows this opening writes, leaving out those of the
    // page before it.
    ClearLog();
    auto* page = Open(*c.member);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
    EXPECT_EQ(Text(page, 1463), QString::fromUtf8(c.caption));
    for (int ch = 0; ch < kChannels; ++ch) {
      SCOPED_TRACE(ch);
      QComboBox* range = kiv::comboItem(page, 1334 + ch);
      ASSERT_NE(range, nullptr);
      EXPECT_EQ(range->count(), 1);
      EXPECT_EQ(range->currentText(), QString::fromUtf8(c.range));
      EXPECT_EQ(Text(page, kFirstUnit + ch), QString::fromUtf8(c.unit));
      EXPECT_EQ(Checked(page, kEnable + ch), ch == 0 || ch == 5);
      EXPECT_EQ(page->WaveForm()->IsShown(ch), ch == 0 || ch == 5);
    }
    // Only two of the eight channels are on, so "enable all" has to be clear.
    EXPECT_FALSE(Checked(page, kEnableAll));
    // Channels 0 and 5 share one range and both show engineering values, so the axis takes that
    // range's limits, 0 to 400, on either page.
    const SWaveRange& axis = page->WaveForm()->RangeRecord();
    EXPECT_EQ(axis.nMode, ec::kShowEngineering);
    EXPECT_FLOAT_EQ(axis.fMax, 400);
    EXPECT_FLOAT_EQ(axis.fMin, 0);
    for (int id : {c.restore, c.exportId, c.importId}) EXPECT_NE(kiv::item(page, id), nullptr) << id;
    EXPECT_EQ(kiv::item(page, 2288), nullptr) << "no follow-AI0 button";
    ClosePage(page);
  }
}

// Each box writes the module's enables; "enable all" writes all eight once checked, unchecking
// changes nothing; a refused write puts the box back.
TEST_F(FixedRange, EnablesAreWrittenAndRefusalsPutBack) {
  SetEnables(kC4.address, {0, 5});
  auto* page = Open(kC4);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, kEnable + 1));
  // Channels 0 and 5 were on and channel 1 joins them: bits 0, 1 and 5 make 0x23.
  EXPECT_EQ(ModuleEnables(kC4.address), 0x23u);
  EXPECT_TRUE(page->WaveForm()->IsShown(1));
  ASSERT_TRUE(kiv::test::click(page, kEnableAll));
  EXPECT_EQ(ModuleEnables(kC4.address), 0xFFu);
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_TRUE(Checked(page, kEnable + ch)) << ch;
  SentFrames();  // from here on
  ASSERT_TRUE(kiv::test::click(page, kEnableAll));
  EXPECT_FALSE(Checked(page, kEnableAll));
  EXPECT_TRUE(SentFrames().empty());
  EXPECT_TRUE(Checked(page, kEnable + 3));
  // From here the module rejects writes. Channel 2 is on, so the click tries to switch it off; the
  // box has to come back checked, and the page's own Enabled state has to stay 1 as well.
  Refuse(kC4.address, true);
  ASSERT_TRUE(kiv::test::click(page, kEnable + 2));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("使能AD失败"));
  EXPECT_TRUE(Checked(page, kEnable + 2));
  EXPECT_EQ(page->Enabled(2), 1);
  Refuse(kC4.address, false);
  ClosePage(page);
}

// Engineering values and custom limits with two decimals, raw codes as integers; a disabled channel
// shows nothing and has no column. The boxes stay usable while acquiring: a channel switched off then
// keeps its column of the Start's header, with empty fields.
TEST_F(FixedRange, ReadingsFollowEachChannelsFormatAndEnable) {
  SetEnables(kC4.address, {0, 1, 5});
  // Codes held at known values make the texts predictable. 65535 is full scale, giving 400.00 on
  // the 0 to 400 range. 32768 on channel 5's custom 0 to 100 limits is 32768 * 100 / 65535 =
  // 50.0008, shown as 50.00. Channel 2 also holds full scale, so its empty field can only come
  // from being disabled.
  HoldRaw(kC4.address, 0, 65535);
  HoldRaw(kC4.address, 1, 1234);
  HoldRaw(kC4.address, 2, 65535);
  HoldRaw(kC4.address, 5, 32768);
  auto* page = Open(kC4);
  ASSERT_NE(page, nullptr);
  SendFormat(page, {.nFormat = ec::kShowRaw, .nChannel = 1});
  SendFormat(page, {.nFormat = ec::kShowCustom, .nChannel = 5, .strUnit = QStringLiteral("kPa"), .dMax = 100, .dMin = 0});
  const QString path = m_dir.filePath(QStringLiteral("c4.csv"));
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  StartFast(page);
  // Two lines are the header and the first row; lines[1] below needs both, and that row must be
  // written while channel 5 is still on.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 2; }));
  EXPECT_TRUE(kiv::isItemEnabled(page, kEnable + 5));
  EXPECT_TRUE(kiv::isItemEnabled(page, kEnableAll)) << "usable like the channel boxes";
  ASSERT_TRUE(kiv::test::click(page, kEnable + 5));  // channel 5 off while acquiring
  // Counts the lines after the switch-off and waits for two more, which leaves room for a row
  // already under way, so that the last line belongs to the time when channel 5 was off.
  const int before = int(kiv::test::RecordedLines(path).size());
  ASSERT_TRUE(kiv::test::waitUntil([&] { return int(kiv::test::RecordedLines(path).size()) >= before + 2; }));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 2; }));
  ASSERT_TRUE(kiv::test::click(page, kStop));
  EXPECT_EQ(Text(page, kValueIds[0]), QStringLiteral("400.00"));
  EXPECT_EQ(Text(page, kValueIds[1]), QStringLiteral("1234"));
  EXPECT_EQ(Text(page, kValueIds[2]), QString()) << "disabled: not shown";
  const QStringList lines = kiv::test::RecordedLines(path);
  // Channel 1 shows raw codes and so has no unit in its heading, channel 5 carries its custom
  // unit, and the disabled channels have no column.
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0(uA)", "AI1", "AI5(kPa)"}));
  EXPECT_TRUE(lines[1].endsWith(kiv::test::CsvFields({"400.00", "1234", "50.00"}))) << lines[1].toStdString();
  EXPECT_EQ(lines.filter(QStringLiteral("Time")).size(), 1) << "no new header once channel 5 is off";
  EXPECT_TRUE(lines.last().endsWith(kiv::test::CsvFields({"400.00", "1234", ""}))) << lines.last().toStdString();
  ClosePage(page);
}

// Enables the module does not report: one row, the boxes and "enable all" show no state and stay
// locked, also while acquiring, and every channel is read and shown.
TEST_F(FixedRange, UnreadEnablesShowNoStateAndEveryChannelIsShown) {
  for (const ChannelVariantMember* m : {&kC4, &kV4}) {
    SCOPED_TRACE(m->model);
    SetEnables(m->address, {0, 5});
    WithModule(m->address, [](sim::SimModule& sm, sim::CallModule&) {
      // Two addresses per channel, so this covers the whole enable block. It is attached before
      // Open, since the page reads the enables while starting.
      sm.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bAiEnable, 0), 2 * kMaxChannels));
      return 0;
    });
    ClearLog();
    auto* page = Open(*m);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(LogTexts(), QStringList{"获取AI通道使能状态失败"});
    // Run once after opening and once while acquiring, because starting an acquisition must not
    // unlock the boxes or give them a state.
    const auto locked = [&] {
      for (int id = kEnable; id < kEnable + kChannels; ++id) {
        EXPECT_EQ(kiv::isChecked(page, id), kiv::BST_INDETERMINATE) << id;
        EXPECT_FALSE(kiv::isItemEnabled(page, id)) << id;
      }
      EXPECT_EQ(kiv::isChecked(page, kEnableAll), kiv::BST_INDETERMINATE);
      EXPECT_FALSE(kiv::isItemEnabled(page, kEnableAll));
    };
    locked();
    StartFast(page);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 1; }));
    locked();
    // The module has only channels 0 and 5 on, yet all eight fields must hold text: without a
    // reported state the page cannot leave a channel out.
    for (int ch = 0; ch < kChannels; ++ch) EXPECT_FALSE(Text(page, kValueIds[ch]).trimmed().isEmpty()) << ch;
    ASSERT_TRUE(kiv::test::click(page, kStop));
    ClosePage(page);
  }
}

// One channel's range refused while the rest is answered: a row, and that channel has no unit and
// shows no value.
TEST_F(FixedRange, ARefusedRangeReadIsLoggedAndItsChannelConvertsNothing) {
  for (const ChannelVariantMember* m : {&kC4, &kV4}) {
    SCOPED_TRACE(m->model);
    SetEnables(m->address, {0, 1, 2, 3, 4, 5, 6, 7});
    WithModule(m->address, [](sim::SimModule& sm, sim::CallModule&) {
      // Covers the two addresses of channel 3's range alone, so the other seven channels still get
      // their range and unit.
      sm.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bAiRange, 3), 2));
      return 0;
    });
    ClearLog();
    auto* page = Open(*m);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(LogCount(QStringLiteral("获取AD量程失败")), 1);
    // With the count above, this shows that the refused range is the only failure logged: the
    // other parameters were read without one.
    EXPECT_EQ(LogTexts().filter(QStringLiteral("失败")).size(), 1) << LogTexts().join('|').toStdString();
    EXPECT_EQ(Text(page, kFirstUnit + 3), QString());
    EXPECT_FALSE(Text(page, kFirstUnit).isEmpty());
    StartFast(page);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 1; }));
    // Trimmed, so that a field blanked with a space counts as empty too. Channel 0 is checked next
    // to it to show that readings did arrive.
    EXPECT_EQ(Text(page, kValueIds[3]).trimmed(), QString());
    EXPECT_FALSE(Text(page, kValueIds[0]).trimmed().isEmpty());
    ASSERT_TRUE(kiv::test::click(page, kStop));
    ClosePage(page);
  }
}

// A module that stops answering: each page logs its own text for the failed reading.
TEST_F(FixedRange, AnUnansweredReadingIsLogged) {
  for (const ChannelVariantMember* m : {&kC4, &kV4}) {
    SCOPED_TRACE(m->model);
    ClearLog();
    auto* page = Open(*m);
    ASSERT_NE(page, nullptr);
    StartFast(page);
    // One good reading first, so that the failure logged below comes from the running acquisition
    // and not from opening or starting the page.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 1; }));
    SetSilent(m->address, true);
    // At least one, not exactly one: the acquisition keeps running, so more failed readings may be
    // logged before the wait looks.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("数据读取失败!")) >= 1; }));
    SetSilent(m->address, false);
    ASSERT_TRUE(kiv::test::click(page, kStop));
    ClosePage(page);
  }
}

// The axis takes the range while the enabled channels agree, raw codes once one differs; custom
// limits for all channels go to the axis; restoring the display brings the range's unit back.
TEST_F(FixedRange, TheWaveformAxisFollowsTheEnabledChannelsFormats) {
  SetEnables(kV4.address, {0, 5});
  auto* page = Open(kV4);
  ASSERT_NE(page, nullptr);
  // A reference to the waveform's own record, taken once; the checks after each message read its
  // current content through it. A copy would keep showing the state at opening.
  const SWaveRange& axis = page->WaveForm()->RangeRecord();
  SendFormat(page, {.nFormat = ec::kShowRaw, .nChannel = 3});  // a disabled channel
  EXPECT_EQ(axis.nMode, ec::kShowEngineering);
  // Channel 5 is enabled and now differs from channel 0, which still shows engineering values, so
  // no single scale fits both and the axis falls back to raw codes.
  SendFormat(page, {.nFormat = ec::kShowRaw, .nChannel = 5});
  EXPECT_EQ(axis.nMode, ec::kShowRaw);
  SendFormat(page, {.nFormat = ec::kShowCustom, .nChannel = kChannels, .strUnit = QStringLiteral("%"), .dMax = 100, .dMin = 0});
  EXPECT_EQ(axis.nMode, ec::kShowCustom);
  EXPECT_FLOAT_EQ(axis.fMax, 100);
  EXPECT_FLOAT_EQ(axis.fMin, 0);
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_EQ(Text(page, kFirstUnit + ch), QStringLiteral("%")) << ch;
  // The restore button of the voltage page; the current page has it under 2458.
  ASSERT_TRUE(kiv::test::click(page, 1360));
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_EQ(Text(page, kFirstUnit + ch), QStringLiteral("mV")) << ch;
  EXPECT_EQ(axis.nMode, ec::kShowEngineering);
  EXPECT_FLOAT_EQ(axis.fMax, 400);
  ClosePage(page);
}

// Export and import restore custom limits; a file of four channels leaves the others as they are;
// a refused enable write is reported and the boxes keep the module's enables; a file of another
// model is refused.
TEST_F(FixedRange, TheConfigurationFileRoundTrips) {
  SetEnables(kC4.address, {0, 1, 2, 3, 4, 5, 6, 7});
  auto* page = Open(kC4);
  ASSERT_NE(page, nullptr);
  SendFormat(page, {.nFormat = ec::kShowCustom, .nChannel = 2, .strUnit = QStringLiteral("kPa"), .dMax = 50, .dMin = 10});
  // Switches channel 6 off, so the exported file holds the enables 0xBF and custom limits on
  // channel 2.
  ASSERT_TRUE(kiv::test::click(page, kEnable + 6));
  const QString path = m_dir.filePath(QStringLiteral("QMR-3769C4.ini"));
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, 2456));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导出配置文件成功"));
  // The format and channel 6 are put back before importing. Otherwise the checks after the import
  // would pass even if the file had changed nothing.
  ASSERT_TRUE(kiv::test::click(page, 2458));  // back to engineering values
  ASSERT_TRUE(kiv::test::click(page, kEnable + 6));
  ASSERT_TRUE(Checked(page, kEnableAll));
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, 2457));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导入配置文件完成"));
  EXPECT_FALSE(Checked(page, kEnableAll)) << "the file turned channel 6 off";
  EXPECT_EQ(page->m_nShowType[2], ec::kShowCustom);
  EXPECT_FLOAT_EQ(page->m_fMax[2], 50);
  EXPECT_FLOAT_EQ(page->m_fMin[2], 10);
  EXPECT_EQ(Text(page, kFirstUnit + 2), QStringLiteral("kPa"));
  EXPECT_FALSE(Checked(page, kEnable + 6));
  EXPECT_EQ(ModuleEnables(kC4.address), 0xBFu);

  SAIModuleConfig four;
  four.strModel = QStringLiteral("QMR-3769C4");
  four.nChannelCount = 4;
  // Only channel 0 is switched on in this file, and channels 1 to 3 stay at the structure's
  // default, which the check below expects to be off. Code 119 is also what the module must still
  // hold for channels 4 to 7 afterwards.
  for (int ch = 0; ch < 4; ++ch) four.nRange[ch] = 119;
  four.byEnable[0] = 1;
  const QString fourPath = m_dir.filePath(QStringLiteral("four.ini"));
  ASSERT_EQ(WriteAIModuleConfigIni(fourPath, four), 1);
  m_boxes.answerPath(fourPath);
  ASSERT_TRUE(kiv::test::click(page, 2457));
  // Channel 0 comes on from the file and 1 to 3 go off; 4, 5 and 7 stay on and 6 stays off from
  // the import before: 1 + 16 + 32 + 128 = 0xB1.
  EXPECT_EQ(ModuleEnables(kC4.address), 0xB1u) << "channels 4..7 keep their enables";
  for (int ch = 4; ch < kChannels; ++ch) EXPECT_EQ(Value(kC4.address, bAiRange, ch), 119u) << ch;
  EXPECT_EQ(page->m_nShowType[2], ec::kShowEngineering) << "channel 2 is in the file";

  ClearLog();
  WithModule(kC4.address, [](sim::SimModule& m, sim::CallModule&) {
    // Fails writes to the enable block only, so the rest of the import can still go through.
    m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(bAiEnable, 0), 2 * kMaxChannels));
    return 0;
  });
  m_boxes.clear();
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, 2457));
  EXPECT_TRUE(LogTexts().contains(QStringLiteral("导入AI使能参数失败")));
  // The file has channel 1 on, but the module still holds 0xB1 with channel 1 off. The boxes must
  // follow the module, not the file.
  EXPECT_TRUE(Checked(page, kEnable + 1) == false && Checked(page, kEnable + 0)) << "the module's enables";
  EXPECT_EQ(page->m_nShowType[2], ec::kShowCustom) << "the formats are still imported";

  SAIModuleConfig other;
  other.strModel = QStringLiteral("QMR-3769V4");
  other.nChannelCount = 8;
  const QString otherPath = m_dir.filePath(QStringLiteral("QMR-3769V4.ini"));
  ASSERT_EQ(WriteAIModuleConfigIni(otherPath, other), 1);
  m_boxes.answerPath(otherPath);
  ASSERT_TRUE(kiv::test::click(page, 2457));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导入配置文件失败"));
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件失败")), 1);
  ClosePage(page);
}

// Safe times through the C parser; one that is no number or past the register is refused with
// the register's range, nothing sent.
TEST_F(FixedRange, SafeTimesAreCheckedBeforeTheyAreWritten) {
  auto* page = Open(kC4);
  ASSERT_NE(page, nullptr);
  SetScalar(kC4.address, sSafeTime, 30);
  // An empty text, a number above 65535 and a text with no leading digits: three ways to be
  // refused, with the same message.
  for (const char* refused : {"", "70000", "abc"}) {
    SCOPED_TRACE(refused);
    m_boxes.clear();
    // Drains the frames sent so far, so that the empty check below speaks of this click alone.
    SentFrames();
    kiv::setItemText(page, 1283, QString::fromUtf8(refused));
    ASSERT_TRUE(kiv::test::click(page, 1351));
    EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
    EXPECT_TRUE(SentFrames().empty());
  }
  EXPECT_EQ(Scalar(kC4.address, sSafeTime), 30u);
  // Parsing stops at the first character that is no digit, so "12abc" is accepted and written as
  // 12.
  kiv::setItemText(page, 1283, QStringLiteral("12abc"));
  ASSERT_TRUE(kiv::test::click(page, 1351));
  EXPECT_EQ(Scalar(kC4.address, sSafeTime), 12u);
  EXPECT_EQ(LogTexts().last(), QStringLiteral("设置安全通信时间成功!"));
  ClosePage(page);
}

class FixedRangeDemoBus : public FixedRange {
 protected:
  // Set in the constructor because gtest runs it before SetUp, so the choice is already made when
  // the fixture sets itself up.
  FixedRangeDemoBus() { m_demoBus = true; }
};

// Runs both pages one after the other with the demo bus switched on, checks that they fit a width
// of 960 and saves a picture of each.
TEST_F(FixedRangeDemoBus, BothPagesAcquireFromTheirModulesAndAreSaved) {
  for (const ChannelVariantMember& m : kChannelVariantMembers) {
    SCOPED_TRACE(m.model);
    auto* page = Open(m);
    ASSERT_NE(page, nullptr);
    page->resize(page->sizeHint());
    EXPECT_LE(page->sizeHint().width(), 960);
    page->show();
    kiv::setItemText(page, 1282, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 3; }));
    ASSERT_TRUE(kiv::test::click(page, kStop));
    EXPECT_FALSE(Text(page, kValueIds[0]).isEmpty());
    // Lets pending events, repaints among them, run before the picture is taken.
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m.model))));
    ClosePage(page);
  }
  // The log is not cleared between the two pages, so this one check covers both runs.
  for (const QString& row : LogTexts()) EXPECT_FALSE(row.contains(QStringLiteral("失败"))) << row.toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace

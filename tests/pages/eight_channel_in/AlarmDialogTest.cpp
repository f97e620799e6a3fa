// The alarm-settings dialog of the averaging members on the library's alarm calls, and the page's
// settings commands around it: averaging, enables, history resets, the settings file.
#include "core/DataUnit.h"
#include "tests/pages/eight_channel_in/EightChannelInFixture.h"
#include "pages/base/WindowFailure.h"
#include "tests/support/FailWritesAt.h"

#include <QComboBox>
#include <QTemporaryDir>

#include <optional>

using namespace eightin;
using namespace qmrmap;
using kiv::PictureState;

namespace {

// Drives the alarm-settings dialog and its page against the simulated module and compares the
// calls sent, the values the module ends up holding, and what the screen, message boxes and log
// show. A test seeds the module's blocks, opens the page, and mostly reaches the dialog through
// Show, which waits for the dialog's read. SentFrames hands over the frames gathered so far and
// empties the record, so it is called just before a command whose calls are to be checked. Refuse
// and SetSilent stay in force until switched back, so the steps that follow depend on them.
const kiv::history_ai::SAlarmDialogIds& DialogIds() { return kiv::history_ai::kEightChannelAlarmDialogIds; }
const kiv::history_ai::SAlarmAvgDialogIds& AvgIds() { return kiv::history_ai::kAlarmDialogAvgIds; }

class AlarmDialog : public EightChannelIn {
 protected:
  // The page's dialog shown from its button, its first read shown.
  CAlarmSettingsDlg* Show(CAlarmAIPage* page) {
    CAlarmSettingsDlg* d = page->AlarmDialog();
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    // Taken before the click, so that a read shown by an earlier Show cannot satisfy the wait;
    // some tests show the same dialog twice.
    const int reads = d->ReadsShown();
    EXPECT_TRUE(kiv::test::click(page, aid::kAlarmSettings));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return d->ReadsShown() > reads; }));
    EXPECT_TRUE(d->isVisible());
    return d;
  }
  // Names of the write calls sent since the record was last emptied, in order and without channel
  // or value: 'b' marks a per-channel block, 's' a single value. Calling it empties the record
  // too.
  std::vector<CallName> Writes() { return Requested(SentFrames(), true); }
};

// A limit is shown as minimum + code × span / 65535, and an entry is turned back into a code by
// the inverse, cut to a whole number. On 0 to 1500 mA code 32768 shows as 750.0, but entering
// 750.0 gives 32767.5 and writes 32767, so a shown value need not return to the same code.
TEST_F(AlarmDialog, ChannelLimitsShowAndWriteOverTheChannelsScaleAndAnEntryOffItIsRefused) {
  SetBlock(kA1.address, bAiRange, {117, 121, 117, 117, 117, 117, 117, 117});
  SetBlock(kA1.address, bAiAlmValHi, {32768, 0, 65535, 0, 0, 0, 0, 0});
  SetBlock(kA1.address, bAiAlmValLow, {0, 0, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kA1);
  // Channel 2 gets a scale of its own, -10 to 10 over the same codes, and its entries are
  // converted and range-checked on that instead of the mA range: 5 becomes 15 / 20 × 65535 =
  // 49151.25 and is written as 49151.
  SChannelFormat custom{.nFormat = 2, .nChannel = 2, .strUnit = QStringLiteral("kPa"), .dMax = 10, .dMin = -10};
  p->OnFormatChanged(&custom, 0);
  CAlarmSettingsDlg* d = Show(p);
  ASSERT_NE(d, nullptr);
  const auto& id = DialogIds();
  EXPECT_EQ(Text(d, id.range[0]), "0 ～ 1500mA");
  EXPECT_EQ(Text(d, id.hiValue[0]), "750.0");
  EXPECT_EQ(Text(d, id.loValue[1]), "-1500.0");
  EXPECT_EQ(Text(d, id.custom[2]), "-10.000 ~ 10.000");
  EXPECT_EQ(Text(d, id.custom[0]), "");
  EXPECT_EQ(Text(d, id.hiValue[2]), "10.00");  // custom scale: two decimals on the QMR-3874A1
  struct Case {
    int ch;
    const char* text;
    int64_t code;  // -1: refused with the box, nothing written for it
    const char* box;
  };
  const Case cases[] = {
      {0, "750.0", 32767, nullptr}, {0, "1500", 65535, nullptr}, {0, "0", 0, nullptr},
      {1, "0", 32767, nullptr},     {2, "5", 49151, nullptr},    {0, "-5", -1, "请输入0~1500范围内的数值"},
      {0, "1600", -1, "请输入0~1500范围内的数值"}, {0, "abc", -1, "请输入0~1500范围内的数值"},
      {2, "11", -1, "请输入-10~10范围内的数值"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "AI" << c.ch << " \"" << c.text << "\"");
    // 12345 equals none of the expected codes, so an upper limit that was left alone can be told
    // from one that was written.
    SetValue(kA1.address, bAiAlmValHi, c.ch, 12345);
    m_boxes.clear();
    kiv::setItemText(d, id.hiValue[size_t(c.ch)], QString::fromUtf8(c.text));
    SentFrames();
    ASSERT_TRUE(kiv::test::click(d, id.set[size_t(c.ch)]));
    // The lower limit first, then the upper one (when it is on the scale).
    std::vector<CallName> written = {{'b', bAiAlmValLow}};
    if (c.code >= 0) written.push_back({'b', bAiAlmValHi});
    EXPECT_EQ(Writes(), written);
    EXPECT_EQ(Value(kA1.address, bAiAlmValHi, c.ch), c.code >= 0 ? uint32_t(c.code) : 12345u);
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList{});
  }
}

// The dialog is taken from the page without Show, so its own read has not run and every mode list
// still stands at -1. Apply-to-all must skip such a list, as sending some default mode would
// change the alarms of all channels.
TEST_F(AlarmDialog, ModeBoxesSelectNothingUntilTheModulesModesAreReadSoApplyToAllWritesNoMode) {
  CAlarmAIPage* p = Open(kA5);
  CAlarmSettingsDlg* d = p->AlarmDialog();
  ASSERT_NE(d, nullptr);
  std::vector<int> boxes(DialogIds().hiMode.begin(), DialogIds().hiMode.end());
  boxes.insert(boxes.end(), DialogIds().loMode.begin(), DialogIds().loMode.end());
  boxes.insert(boxes.end(), {AvgIds().hiMode, AvgIds().loMode});
  for (int id : boxes) EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d, id)), -1) << id;
  SentFrames();
  ASSERT_TRUE(kiv::test::click(d, DialogIds().applyAll));
  const CallName modes[] = {{'b', bAiAlmModeHi}, {'b', bAiAlmModeLow}, {'s', sAiAvgAlmModeHi}, {'s', sAiAvgAlmModeLow}};
  // Just the four mode calls are ruled out; whether limits are written is not judged here.
  for (const CallName& w : Writes())
    for (const CallName& mode : modes) EXPECT_NE(w, mode);
}

TEST_F(AlarmDialog, TheAveragesRowNeedsItsRangeAndApplyToAllGivesItChannel0sSettings) {
  // With no channel in the average there is no average range, so an entry in that row cannot be
  // scaled and its set button stops at the box.
  SetBlock(kA5.address, bAiAvgEnable, {0, 0, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kA5);
  CAlarmSettingsDlg* d = Show(p);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Text(d, AvgIds().range), "");
  SentFrames();
  ASSERT_TRUE(kiv::test::click(d, AvgIds().set));
  EXPECT_EQ(m_boxes.messages(), QStringList{"无平均值量程！"});
  EXPECT_TRUE(Writes().empty());
  // Channel 0's modes and limits to every channel and to the average, which has no range.
  const auto& id = DialogIds();
  kiv::setComboSelection(kiv::comboItem(d, id.hiMode[0]), kiv::history_ai::kRealTime);
  kiv::setComboSelection(kiv::comboItem(d, id.loMode[0]), kiv::history_ai::kLatched);
  kiv::setItemText(d, id.hiValue[0], QStringLiteral("750"));
  kiv::setItemText(d, id.loValue[0], QStringLiteral("250"));
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(d, id.applyAll));
  // Channels come before the average, modes before limits, and the lower limit before the upper
  // one. A block call stands once in the list although all eight channels take the value.
  const std::vector<CallName> order = {{'b', bAiAlmModeHi},    {'b', bAiAlmModeLow},    {'b', bAiAlmValLow},
                                       {'b', bAiAlmValHi},     {'s', sAiAvgAlmModeHi},  {'s', sAiAvgAlmModeLow},
                                       {'s', sAiAvgAlmValLow}, {'s', sAiAvgAlmValHi}};
  EXPECT_EQ(Writes(), order);
  EXPECT_TRUE(m_boxes.messages().isEmpty());
  for (int ch = 0; ch < 8; ++ch) {
    // On channel 0's range of 0 to 1000 mA, 750 becomes 49151.25 and is cut to 49151.
    EXPECT_EQ(Value(kA5.address, bAiAlmValHi, ch), 49151u) << ch;
    // The other rows take the text as it was typed; a limit read from the module would show a
    // decimal, as 1000.0 does further down.
    EXPECT_EQ(Text(d, id.loValue[size_t(ch)]), "250") << ch;
    EXPECT_EQ(CAlarmAIPage::ChannelEntry(p->m_HiAlarmMode, int(ch)), 2) << ch;
    EXPECT_EQ(CAlarmAIPage::ChannelEntry(p->m_LoAlarmMode, int(ch)), 1) << ch;
  }
  // Without a range of its own the average takes the codes worked out on channel 0's scale: 49151
  // for 750, and 16383 for 250, cut from 16383.75.
  EXPECT_EQ(Scalar(kA5.address, sAiAvgAlmValHi), 49151u);
  EXPECT_EQ(Scalar(kA5.address, sAiAvgAlmValLow), 16383u);
  EXPECT_EQ(Scalar(kA5.address, sAiAvgAlmModeHi), 2u);
  // The fallback of -1 makes a mode the page holds as unread fail the comparison instead of
  // passing for a real one.
  EXPECT_EQ(p->m_AvgHiAlarmMode.ValueOr(-1), 2);
  EXPECT_EQ(p->m_AvgLoAlarmMode.ValueOr(-1), 1);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d, AvgIds().loMode)), 1);

  // Channels 0 and 1 averaged: the average's row takes their range.
  for (int avg : {kiv::history_ai::kEightChannelAlarmIds.avgEnable[0], kiv::history_ai::kEightChannelAlarmIds.avgEnable[1]})
    ASSERT_TRUE(kiv::test::click(p, avg));
  // Changed in the module behind the dialog's back, so the next Show has to read again to display
  // 1000.0.
  SetScalar(kA5.address, sAiAvgAlmValHi, 65535);
  d = Show(p);
  EXPECT_EQ(Text(d, AvgIds().range), "0 ～ 1000mA");
  EXPECT_EQ(Text(d, AvgIds().hiValue), "1000.0");
  kiv::setItemText(d, AvgIds().hiValue, QStringLiteral("500"));
  // 1200 lies above the range, so the lower limit is refused on its own: the upper one is still
  // written, 500 giving 32767.5 and so 32767, and the module keeps the 16383 from apply-to-all.
  kiv::setItemText(d, AvgIds().loValue, QStringLiteral("1200"));
  m_boxes.clear();
  SentFrames();
  ASSERT_TRUE(kiv::test::click(d, AvgIds().set));
  EXPECT_EQ(m_boxes.messages(), QStringList{"请输入0~1000范围内的数值"});
  EXPECT_EQ(Writes(), (std::vector<CallName>{{'s', sAiAvgAlmValHi}}));
  EXPECT_EQ(Scalar(kA5.address, sAiAvgAlmValHi), 32767u);
  EXPECT_EQ(Scalar(kA5.address, sAiAvgAlmValLow), 16383u);
}

// The page's ranges on the dialog: a range the page holds none of shows none, not the last one.
TEST_F(AlarmDialog, ARangeThePageDoesNotHoldShowsNoCaption) {
  // Two averaged channels give the average a range, so its caption is filled before the cases
  // begin and a stale one would be noticed.
  SetBlock(kA5.address, bAiAvgEnable, {1, 1, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kA5);
  CAlarmSettingsDlg* d = Show(p);
  ASSERT_NE(d, nullptr);
  const QString caption = Text(d, DialogIds().range[0]);
  ASSERT_FALSE(caption.isEmpty());
  ASSERT_FALSE(Text(d, AvgIds().range).isEmpty());
  struct Case {
    std::optional<int32_t> code;
    bool shown;
  };
  // Not read, a code of the table, a code without a row.
  const Case cases[] = {{std::nullopt, false}, {kA5.range0, true}, {9999, false}};
  // The order of the cases matters: the known code in the middle puts the captions back, so the
  // code without a row again finds a caption it has to clear.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.value_or(-1));
    kiv::history_ai::SAlarmDialogInit init;
    // The remaining channels keep a known range, and channel 1's caption shows in each case that
    // clearing channel 0's leaves its neighbours alone.
    init.ranges.fill(kiv::ReadOf(int32_t(kA5.range0)));
    init.ranges[0] = kiv::ReadValue<int32_t>::FromOptional(c.code);
    init.avgRange = init.ranges[0];
    d->InitFromPage(init);
    EXPECT_EQ(Text(d, DialogIds().range[0]), c.shown ? caption : "");
    EXPECT_EQ(Text(d, AvgIds().range), c.shown ? caption : "");
    EXPECT_EQ(Text(d, DialogIds().range[1]), caption);
  }
}

TEST_F(AlarmDialog, RefusedWritesSayWhichAndTheModesStayAsTheModuleKeepsThem) {
  SetBlock(kV1.address, bAiAlmModeHi, {1, 1, 1, 1, 1, 1, 1, 1});
  // Channel 0's alarm is already raised, so there is a lit lamp that must survive the refused mode
  // change.
  SetBlock(kV1.address, bAiAlmStatHi, {1, 0, 0, 0, 0, 0, 0, 0});
  SetScalar(kV1.address, sAiAvgAlmModeHi, 1);
  CAlarmAIPage* p = Open(kV1);
  CAlarmSettingsDlg* d = Show(p);
  ASSERT_NE(d, nullptr);
  const auto& id = DialogIds();
  // Refused modes: the lists go back to the stored modes, the page keeps its lamps.
  Refuse(kV1.address, true);
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::choose(d, id.hiMode[0], kiv::history_ai::kNoAlarm));
  ASSERT_TRUE(kiv::test::choose(d, AvgIds().hiMode, kiv::history_ai::kNoAlarm));
  EXPECT_EQ(m_boxes.messages(), (QStringList{"设置上限报警模式失败", "设置平均值上限报警模式失败"}));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d, id.hiMode[0])), 1);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d, AvgIds().hiMode)), 1);
  EXPECT_EQ(CAlarmAIPage::ChannelEntry(p->m_HiAlarmMode, 0), 1);
  EXPECT_EQ(p->m_AvgHiAlarmMode.ValueOr(-1), 1);
  EXPECT_EQ(Lamp(p, kiv::history_ai::kEightChannelAlarmIds.hiLamp[0]), PictureState::On);
  // A pass that reads nothing: one box names every failed read, in the order of the reads.
  m_boxes.clear();
  // Show waits for the count of shown reads to grow, so a pass in which all reads failed counts as
  // shown too.
  d = Show(p);
  EXPECT_EQ(m_boxes.messages(),
            QStringList{QStringLiteral("获取AI上限报警模式失败\n获取AI下限报警模式失败\n获取AI平均值上限报警模式失败\n"
                                       "获取AI平均值下限报警模式失败\n获取上限报警值失败\n获取下限报警值失败\n"
                                       "获取平均值上限报警值失败\n获取平均值下限报警值失败")});
  Refuse(kV1.address, false);
  // A refused lower limit: its box, and the upper limit is still written.
  WithModule(kV1.address, [](sim::SimModule& m, sim::CallModule&) {
    // The failing addresses start at channel 0's lower limit and take in channel 3's, while the
    // upper limits lie outside them.
    m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(bAiAlmValLow, 0), 2 * kMaxChannels));
    return 0;
  });
  const QString heldLo = Text(d, id.loValue[3]);
  ASSERT_FALSE(heldLo.isEmpty());
  // The held limit must differ from the 0 typed below, or going back to it could not be told from
  // keeping the entry.
  ASSERT_NE(heldLo, "0");
  kiv::setItemText(d, id.hiValue[3], QStringLiteral("35"));
  kiv::setItemText(d, id.loValue[3], QStringLiteral("0"));
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(d, id.set[3]));
  EXPECT_EQ(m_boxes.messages(), QStringList{"设置下限报警值失败！"});
  // 35 is the top of this range, hence the highest code, 65535.
  EXPECT_EQ(Value(kV1.address, bAiAlmValHi, 3), 65535u);
  EXPECT_EQ(Text(d, id.loValue[3]), heldLo) << "the refused limit goes back to the one the module keeps";
  EXPECT_EQ(Text(d, id.hiValue[3]), "35");
  // Closing only hides it.
  d->close();
  EXPECT_FALSE(d->isVisible());
  // The page keeps one dialog for its lifetime and shows the same object again, so a pointer to it
  // stays usable after closing.
  EXPECT_EQ(p->AlarmDialog(), d);
}

// Nothing read shows nothing: no mode ("不报警" would say the alarm is off), no limit ("0.00"); a
// refused apply-to-all names all its refused writes in one box, each also a log row.
TEST_F(AlarmDialog, ASilentModuleShowsNoModeOrLimitAndApplyToAllBoxesItsRefusalsOnce) {
  // Opened while the module still answers, so the page has its ranges and only the dialog's own
  // read fails; the limits typed later can therefore still be converted.
  CAlarmAIPage* p = Open(kV1);
  SetSilent(kV1.address, true);
  m_boxes.clear();
  CAlarmSettingsDlg* d = Show(p);
  ASSERT_NE(d, nullptr);
  const auto& id = DialogIds();
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d, id.hiMode[size_t(ch)])), -1);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d, id.loMode[size_t(ch)])), -1);
    EXPECT_EQ(Text(d, id.hiValue[size_t(ch)]), "");
    EXPECT_EQ(Text(d, id.loValue[size_t(ch)]), "");
  }
  for (int avg : {AvgIds().hiValue, AvgIds().loValue}) EXPECT_EQ(Text(d, avg), "");
  SetSilent(kV1.address, false);
  Refuse(kV1.address, true);
  ASSERT_TRUE(kiv::test::choose(d, id.hiMode[0], 1));  // refused: back to no selection
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d, id.hiMode[0])), -1);
  // Both modes have to be chosen again, because apply-to-all sends nothing for a list without a
  // selection and two of the eight expected refusals would be missing.
  kiv::comboItem(d, id.hiMode[0])->setCurrentIndex(1);
  kiv::comboItem(d, id.loMode[0])->setCurrentIndex(2);
  kiv::setItemText(d, id.hiValue[0], QStringLiteral("3"));
  kiv::setItemText(d, id.loValue[0], QStringLiteral("1"));
  m_boxes.clear();
  ClearLog();
  ASSERT_TRUE(kiv::test::click(d, id.applyAll));
  const QStringList refused{"设置上限报警模式失败", "设置下限报警模式失败", "设置下限报警值失败！", "设置上限报警值失败！",
                            "设置平均值上限报警模式失败", "设置平均值下限报警模式失败", "设置平均值下限报警值失败！",
                            "设置平均值上限报警值失败！"};
  EXPECT_EQ(m_boxes.messages(), QStringList{refused.join('\n')});
  // FailureRow turns the text of a box into that of its log row; the refusals share one box but
  // are logged one by one.
  for (const QString& text : refused) EXPECT_EQ(LogCount(kiv::FailureRow(text)), 1) << text.toStdString();
  Refuse(kV1.address, false);
}

TEST_F(AlarmDialog, RefusedOneChannelWritesPutTheBoxAndTheFlagBack) {
  // Averaging starts off while channel 1's enable is on, so the two cases cover a box that must go
  // back to clear and one that must go back to checked.
  SetBlock(kA5.address, bAiAvgEnable, {0, 0, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kA5);
  const auto& avg = kiv::history_ai::kEightChannelAlarmIds.avgEnable;
  const auto& enable = kiv::history_ai::kEightChannelIds.enable;
  Refuse(kA5.address, true);
  struct Case {
    int box;
    const char* log;
  };
  for (const Case& c : {Case{avg[0], "设置通道AI平均使能状态失败"}, Case{enable[1], "设置通道AI使能状态失败"}}) {
    SCOPED_TRACE(c.box);
    const bool before = Checked(p, c.box);
    ClearLog();
    ASSERT_TRUE(kiv::test::click(p, c.box));
    EXPECT_EQ(Checked(p, c.box), before);
    EXPECT_EQ(LogCount(QString::fromUtf8(c.log)), 1) << LogTexts().join('|').toStdString();
  }
  // The page's own flags are checked apart from the boxes, since a box could be put back while the
  // flag behind it kept the refused state.
  EXPECT_EQ(p->AvgEnabled(0), 0);
  EXPECT_EQ(p->Enabled(1), 1);
  Refuse(kA5.address, false);
  // A history reset before the first display empties its edit rather than reading again.
  const int edit = kiv::history_ai::kEightChannelIds.histMax[2];
  // The edit holds 12.5 and the module 40000, so an empty edit proves that the old text was
  // dropped and the stored value was not fetched.
  kiv::setItemText(p, edit, QStringLiteral("12.5"));
  SetValue(kA5.address, bAiHistMax, 2, 40000);
  SentFrames();
  ASSERT_TRUE(kiv::test::click(p, kiv::history_ai::kEightChannelIds.resetMax[2]));
  EXPECT_EQ(Text(p, edit), "");
  // Reads are counted here as well as writes, so the reset call standing alone shows that no read
  // follows it.
  EXPECT_EQ(Requested(SentFrames()), (std::vector<CallName>{{'b', bAiResetHistMax}}));
}

TEST_F(AlarmDialog, AnImportWritesTheModuleInItsOrderAndAFileOfAnotherModelNothing) {
  // This state goes into the file. The module is later given other values for channel 2's enable
  // and the ranges of channels 0 and 1, so those must come back through the import.
  SetBlock(kA5.address, bAiEnable, {1, 1, 0, 1, 1, 1, 1, 1});
  SetBlock(kA5.address, bAiRange, {110, 110, 108, 108, 108, 108, 108, 108});
  CAlarmAIPage* p = Open(kA5);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("QMR-3874A5.ini"));
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(p, aid::kExport));
  // Closed before the module is changed, so that the page doing the import opens on the new values
  // and holds nothing of the exported ones.
  ClosePage(p);
  SetBlock(kA5.address, bAiEnable, {1, 1, 1, 1, 1, 1, 1, 1});
  SetBlock(kA5.address, bAiRange, {108, 108, 108, 108, 108, 108, 108, 108});
  CAlarmAIPage* q = Open(kA5);
  SentFrames();
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(q, aid::kImport));
  // Enables and ranges go first, then averaging and the alarm modes, and the limits last, the
  // lower before the upper as in the dialog's own writes.
  const std::vector<CallName> order = {{'b', bAiEnable},       {'b', bAiRange},         {'b', bAiAvgEnable},
                                       {'b', bAiAlmModeHi},    {'b', bAiAlmModeLow},    {'s', sAiAvgAlmModeHi},
                                       {'s', sAiAvgAlmModeLow}, {'b', bAiAlmValLow},    {'b', bAiAlmValHi},
                                       {'s', sAiAvgAlmValLow}, {'s', sAiAvgAlmValHi}};
  EXPECT_EQ(Requested(SentFrames(), true), order);
  EXPECT_EQ(Value(kA5.address, bAiEnable, 2), 0u);
  EXPECT_EQ(Value(kA5.address, bAiRange, 1), 110u);
  EXPECT_FALSE(Checked(q, kiv::history_ai::kEightChannelIds.enable[2]));
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件成功")), 1);
  // The file has no section of the QMR-3874V1: nothing is written or changed.
  CAlarmAIPage* v = Open(kV1);
  // Kept from before the import, to show that a failed one leaves the page's ranges alone as well
  // as the module.
  const std::vector<int32_t> ranges = v->RangeCodes();
  SentFrames();
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(v, aid::kImport));
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件失败")), 1);
  // An empty record means that not even a read was sent: the import gives up before it turns to
  // the module.
  EXPECT_TRUE(SentFrames().empty());
  EXPECT_EQ(v->RangeCodes(), ranges);
}

}  // namespace

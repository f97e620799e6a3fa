// The four-channel voltage and current input page (QMR-3769G-4) against the simulated module: its
// own scale, enables read at start (or all on and locked), the channel and range commands and
// their refusals, display formats, the configuration file, the CSV rows and the snapshot.
#include "core/DataUnit.h"
#include "pages/family_bases/AIModuleConfig.h"
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/temperature_weighing/ChannelVariantModels.h"
#include "platform/Messages.h"
#include "tests/pages/temperature_weighing/TemperatureFixture.h"
#include "tests/support/FailWritesAt.h"

#include <QFile>

using namespace twtest;
using namespace qmrmap;
namespace ec = kiv::eight_channel;

namespace {

// Tests the scaling function on its own first, then the page on top of it. Page tests set the
// module up, call Open, which waits until the parameters are shown, and then work the controls by
// id, comparing widgets, log and message boxes with the module's registers. Range combos deal in
// entry numbers and the module in range codes, so the tests check both sides of that mapping.
// FailAt refuses one block of registers while Refuse turns down writes to the module as a whole;
// either has to come after the writes that a test still needs to succeed.
constexpr int kEnable = 1262, kRange = 1334, kFirstValue = 1133, kFirstUnit = 1590;
constexpr int kStart = 1584, kStop = 1585, kCopyEnable = 2289, kFollowAI0 = 2288, kSnapshot = 2240;
// These ids are particular to this page: 1357 restores the display here but is the import button
// on the QMR-3769V4 page.
constexpr int kRestore = 1357, kExport = 1354, kImport = 1356;
// Also used as a channel number in SendFormat, where 4, one past the last channel, means all four.
constexpr int kChannels = 4;
const ChannelVariantMember& kG4 = kFourChannelMember;

// The page's own scale: codes 8, 9, 11..14 over their limits, "%.3f"; any other code 0 and no text.
TEST(FourChannelConversion, TheOwnScaleCustomLimitsAndRawCodes) {
  // A code is scaled as min + raw * (max - min) / 65535. Range 12 runs from 4 to 20, so raw 0
  // gives 4.000. Range 11 runs from 0 to 20, so 32768 gives 10.00015, shown as 10.000. The last
  // row replaces the range's 0 to 5 by custom limits, and full scale becomes 100.
  const struct {
    ec::SChannelShow show;
    int32_t raw;
    const char* text;
    float value;
  } cases[] = {
      {{.range = 13}, 65535, "5.000", 5},
      {{.range = 8}, 0, "-5.000", -5},
      {{.range = 9}, 65535, "10.000", 10},
      {{.range = 12}, 0, "4.000", 4},
      {{.range = 11}, 32768, "10.000", 10.0002f},
      {{.range = 10}, 65535, "", 0},  // not in the page's table
      {{.range = 13, .showType = ec::kShowCustom, .max = 100, .min = 0}, 65535, "100.000", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Start values that no row expects, so a conversion that left its outputs alone would be
    // noticed. This matters for code 10, where 0 and an empty text must really be written.
    float value = -1;
    QString text = QStringLiteral("x");
    ASSERT_TRUE(ec::ConvertSample(kModel3769G4, 65535, c.show, c.raw, value, text));
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    EXPECT_NEAR(value, c.value, 1e-3);
  }
  float value = 7;
  QString text;
  // Raw display fills in the text only: the code itself as an integer, without the three decimals.
  ASSERT_TRUE(ec::ConvertSample(kModel3769G4, 65535, {.range = 13, .showType = ec::kShowRaw}, 1234, value, text));
  EXPECT_EQ(text, QStringLiteral("1234"));
  EXPECT_EQ(value, 7) << "a raw code keeps the last value";
}

class FourChannel : public Temperature {
 protected:
  // Returns once the module's parameters are on the page. It can return null after a failed
  // EXPECT, since ASSERT is not possible in a function with a return value, so callers assert on
  // the result.
  CEightChannelAIPage* Open() {
    auto* page = MakePage<CEightChannelAIPage>(kG4.code, kG4.address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    }
    return page;
  }
  // Reads or writes of `blocks` blocks from `first` on refused (one switch a module).
  void FailAt(bool reads, int first, int blocks = 1) {
    // The length is the distance between two block starts, so `blocks` takes in blocks with
    // consecutive numbers. Two blocks from bAiRange cover the ranges and the enables together.
    const int count = blockAddr(first + blocks, 0) - blockAddr(first, 0);
    WithModule(kG4.address, [&](sim::SimModule& m, sim::CallModule&) {
      if (reads) m.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(first, 0), count));
      else m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(first, 0), count));
      return 0;
    });
  }
  // Passes the address of a local copy, so the page has to take what it needs before the send
  // returns.
  static void SendFormat(CEightChannelAIPage* page, SChannelFormat format) {
    kiv::sendMessage(page, WM_FORMAT_CHANGED, reinterpret_cast<WPARAM>(&format), 0);
  }
  // The entry number in the channel's range combo, or -1 when no entry is selected, which is how
  // an unknown or unread range appears.
  static int Selection(QWidget* page, int ch) { return kiv::comboSelection(kiv::comboItem(page, kRange + ch)); }
};

TEST_F(FourChannel, StartUpShowsTheModulesEnablesRangesAndUnits) {
  SetValue(kG4.address, bAiEnable, 2, 0);
  SetValue(kG4.address, bAiRange, 1, 12);
  // The combo has no entry for this code, so channel 3 must show no selection instead of a wrong
  // range.
  SetValue(kG4.address, bAiRange, 3, 130);  // not in the page's table
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, 1463), QStringLiteral("QMR-3769G-4(4路模拟量采集)"));
  EXPECT_EQ(kiv::item(page, kEnable + 4), nullptr) << "four channels";
  EXPECT_EQ(kiv::comboItem(page, kRange)->count(), 6);
  EXPECT_EQ(kiv::comboItem(page, kRange)->currentText(), QStringLiteral("0 ～ 5V"));
  // Code 12, 4 to 20 mA, is the combo's entry 5: entry numbers and range codes are different
  // things.
  EXPECT_EQ(Selection(page, 1), 5);
  EXPECT_EQ(Selection(page, 3), -1);
  EXPECT_EQ(Text(page, kFirstUnit + 1), QStringLiteral("mA"));
  for (int ch = 0; ch < kChannels; ++ch) {
    EXPECT_EQ(Checked(page, kEnable + ch), ch != 2) << ch;
    EXPECT_TRUE(kiv::isItemEnabled(page, kEnable + ch)) << ch;
  }
  EXPECT_EQ(Text(page, 1282), QStringLiteral("1000"));
  // The page base's watchdog explanation on 1283 beside the page's own tips.
  EXPECT_EQ(kiv::item(page, 1283)->toolTip(), CBaseDlgClass::WatchdogToolText());
  EXPECT_EQ(kiv::item(page, 2289)->toolTip(), QStringLiteral("采样使能向下复制"));
  EXPECT_EQ(kiv::item(page, 2288)->toolTip(), QStringLiteral("量程向下复制"));
  EXPECT_EQ(page->WaveForm()->RangeRecord().nMode, ec::kShowRaw) << "the enabled channels' ranges differ";
  EXPECT_EQ(m_boxes.count(), 0);
  ClosePage(page);
}

// Enables the module does not report: all counted on, the boxes in no state and locked, also after a run; ranges it does
// not report: a box, no entry selected, and "follow AI0" writes nothing.
TEST_F(FourChannel, UnreadableEnablesAndRangesAreShownAsSuch) {
  // Off in the module, but the page cannot learn it: the box must show no state and not an
  // unchecked one.
  SetValue(kG4.address, bAiEnable, 1, 0);
  // FailAt takes one run of consecutive blocks, so covering both with a single call works only
  // while the enables directly follow the ranges.
  static_assert(bAiEnable == bAiRange + 1);
  FailAt(true, bAiRange, 2);  // the ranges and the enables
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  // Only the unread ranges raise a box; the unread enables show in the locked controls alone.
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("获取AD量程失败")});
  for (int ch = 0; ch < kChannels; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::isChecked(page, kEnable + ch), kiv::BST_INDETERMINATE);
    EXPECT_FALSE(kiv::isItemEnabled(page, kEnable + ch));
    EXPECT_EQ(Selection(page, ch), -1);
    EXPECT_EQ(Text(page, kFirstUnit + ch), QString());
  }
  EXPECT_FALSE(kiv::isItemEnabled(page, kCopyEnable));
  page->show();
  kiv::setItemText(page, 1282, QStringLiteral("5"));
  ASSERT_TRUE(kiv::test::click(page, kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 1; }));
  ASSERT_TRUE(kiv::test::click(page, kStop));
  // Checked again after Stop, because the controls released at the end of a run must not include
  // enables whose state is unknown. The range combo is usable, since choosing a range does not
  // need the old one.
  EXPECT_FALSE(kiv::isItemEnabled(page, kEnable));
  EXPECT_FALSE(kiv::isItemEnabled(page, kCopyEnable));
  EXPECT_TRUE(kiv::isItemEnabled(page, kRange));
  // Empties the list of sent frames, so that the next check sees only what "follow AI0" sends.
  // Channel 0 has no selected range to copy, hence nothing may go out.
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, kFollowAI0));
  EXPECT_TRUE(SentFrames().empty());
  ClosePage(page);
}

// A refused write leaves the box or the combo as it was and logs the command's text.
TEST_F(FourChannel, ChannelCommandsWriteTheModuleAndPutRefusalsBack) {
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, kEnable + 1));
  EXPECT_EQ(Value(kG4.address, bAiEnable, 1), 0u);
  // A channel switched off has its value replaced by a single space, so the comparison is with " "
  // and not with an empty text.
  EXPECT_EQ(Text(page, kFirstValue + 1), QStringLiteral(" "));
  ASSERT_TRUE(kiv::test::choose(page, kRange + 2, 5));  // 4..20 mA
  EXPECT_EQ(Value(kG4.address, bAiRange, 2), 12u);
  EXPECT_EQ(Text(page, kFirstUnit + 2), QStringLiteral("mA"));
  // Entry 3 is code 9. "Follow AI0" then copies channel 0's range to the others, replacing the 4
  // to 20 mA just set on channel 2, and module and combos must agree on all four.
  ASSERT_TRUE(kiv::test::choose(page, kRange, 3));  // -10..10 V, then to all
  ASSERT_TRUE(kiv::test::click(page, kFollowAI0));
  for (int ch = 0; ch < kChannels; ++ch) {
    EXPECT_EQ(Value(kG4.address, bAiRange, ch), 9u) << ch;
    EXPECT_EQ(Selection(page, ch), 3) << ch;
  }
  const SWaveRange& axis = page->WaveForm()->RangeRecord();
  // Channel 1 is off, and the three enabled channels now share one range, so the axis can use its
  // limits of -10 to 10.
  EXPECT_EQ(axis.nMode, ec::kShowEngineering);
  EXPECT_EQ(axis.nReserved2, int32_t(0x6BA11D68));
  EXPECT_FLOAT_EQ(axis.fMax, 10);
  EXPECT_FLOAT_EQ(axis.fMin, -10);
  // Refused only now, after the successful commands. The four commands below each log their own
  // text, and the box and the combo must show the old state again.
  Refuse(kG4.address, true);
  ASSERT_TRUE(kiv::test::click(page, kEnable + 3));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("AI3修改使能状态失败"));
  EXPECT_TRUE(Checked(page, kEnable + 3));
  ASSERT_TRUE(kiv::test::click(page, kCopyEnable));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("AI0~AI3修改使能状态失败"));
  ASSERT_TRUE(kiv::test::choose(page, kRange + 1, 0));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("修改量程失败"));
  // Still entry 3 from "follow AI0": the refused choice of entry 0 must not stay on screen.
  EXPECT_EQ(Selection(page, 1), 3);
  ASSERT_TRUE(kiv::test::click(page, kFollowAI0));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("AI0~AI3修改AI量程失败"));
  Refuse(kG4.address, false);
  ClosePage(page);
}

// A format for all four channels; custom limits go to the axis, raw codes drop the unit, and the
// default display brings the range's limits back.
TEST_F(FourChannel, FormatsForAllChannelsAndTheDefaultDisplay) {
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  // Refers to the waveform's live record, so the checks further down see each change without
  // fetching it again.
  const SWaveRange& axis = page->WaveForm()->RangeRecord();
  SendFormat(page, {.nFormat = ec::kShowCustom, .nChannel = kChannels, .strUnit = QStringLiteral("bar"), .dMax = 16, .dMin = 0});
  EXPECT_EQ(axis.nMode, ec::kShowCustom);
  EXPECT_FLOAT_EQ(axis.fMax, 16);
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_EQ(Text(page, kFirstUnit + ch), QStringLiteral("bar")) << ch;
  // One channel on raw codes is enough to take the axis off the custom limits, because the four no
  // longer share a display type.
  SendFormat(page, {.nFormat = ec::kShowRaw, .nChannel = 0});
  EXPECT_EQ(axis.nMode, ec::kShowRaw) << "the four types differ";
  EXPECT_EQ(Text(page, kFirstUnit), QString());
  ASSERT_TRUE(kiv::test::click(page, kRestore));
  for (int ch = 0; ch < kChannels; ++ch) {
    EXPECT_EQ(page->m_nShowType[size_t(ch)], ec::kShowEngineering) << ch;
    EXPECT_EQ(Text(page, kFirstUnit + ch), QStringLiteral("V")) << ch;
  }
  // The channels are back on their 0 to 5 V range, so the axis maximum goes from the custom 16 to
  // 5.
  EXPECT_FLOAT_EQ(axis.fMax, 5);
  ClosePage(page);
}

// With every channel off the CSV has the time alone and the axis is on raw codes; rows of enabled
// channels carry their texts.
TEST_F(FourChannel, RowsCarryTheEnabledChannelsOnly) {
  // Full scale on channel 0's 0 to 5 V gives 5.000, and code 0 on channel 2's -5 to 5 V gives
  // -5.000, so the row shows that each channel is scaled by its own range.
  HoldRaw(kG4.address, 0, 65535);
  HoldRaw(kG4.address, 2, 0);
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::choose(page, kRange + 2, 1));  // -5..5 V
  ASSERT_TRUE(kiv::test::click(page, kEnable + 1));
  ASSERT_TRUE(kiv::test::click(page, kEnable + 3));
  EXPECT_EQ(Text(page, kFirstValue + 1), QStringLiteral(" "));
  const QString path = m_dir.filePath(QStringLiteral("g4.csv"));
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  page->show();
  kiv::setItemText(page, 1282, QStringLiteral("5"));
  ASSERT_TRUE(kiv::test::click(page, kStart));
  // Waits for the header and one row, both of which are indexed below.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 2; }));
  ASSERT_TRUE(kiv::test::click(page, kStop));
  QStringList lines = kiv::test::RecordedLines(path);
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0(V)", "AI2(V)"}));
  EXPECT_TRUE(lines[1].endsWith(kiv::test::CsvFields({"5.000", "-5.000"}))) << lines[1].toStdString();

  // Switches the last two channels off after the run. CsvHeader is asked directly, so no second
  // recording is needed to see that only the time column is left.
  ASSERT_TRUE(kiv::test::click(page, kEnable));
  ASSERT_TRUE(kiv::test::click(page, kEnable + 2));
  EXPECT_EQ(page->WaveForm()->RangeRecord().nMode, ec::kShowRaw);
  EXPECT_EQ(page->CsvHeader(), kiv::test::CsvFields({"Time"}));
  ClosePage(page);
}

// Export and import; enables the module refuses are boxed and logged while the ranges and formats
// are still imported; a file of another model is refused.
TEST_F(FourChannel, TheConfigurationFileAndItsRefusals) {
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  SendFormat(page, {.nFormat = ec::kShowCustom, .nChannel = 1, .strUnit = QStringLiteral("kPa"), .dMax = 50, .dMin = 10});
  // Entry 4 is code 11. Together with the custom limits on channel 1 and channel 2 switched off,
  // it gives the file one change of each kind to bring back.
  ASSERT_TRUE(kiv::test::choose(page, kRange + 3, 4));  // 0..20 mA
  ASSERT_TRUE(kiv::test::click(page, kEnable + 2));
  const QString path = m_dir.filePath(QStringLiteral("QMR-3769G-4.ini"));
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, kExport));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导出配置文件完成"));
  // Undoes the three changes, so that what is seen after the import can only have come from the
  // file.
  ASSERT_TRUE(kiv::test::click(page, kRestore));
  ASSERT_TRUE(kiv::test::click(page, kEnable + 2));
  ASSERT_TRUE(kiv::test::choose(page, kRange + 3, 0));
  // Attached after the click that switches channel 2 on again; earlier, that write would have been
  // refused too. Ranges lie in another block and can still be written.
  FailAt(false, bAiEnable);
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, kImport));
  // The refusal is boxed and logged; no row tells the import done.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogTexts().last() == QStringLiteral("导入AI使能参数失败"); }));
  EXPECT_FALSE(LogTexts().contains(QStringLiteral("导入配置文件完成")));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("导入AI使能参数失败")});
  // The file has channel 2 off, but that write was refused, so the box must keep showing the
  // module's state.
  EXPECT_TRUE(Checked(page, kEnable + 2)) << "the module's enable";
  // The range reached the module as code 11 and the combo as entry 4, although the enables failed.
  EXPECT_EQ(Value(kG4.address, bAiRange, 3), 11u);
  EXPECT_EQ(Selection(page, 3), 4);
  EXPECT_EQ(page->m_nShowType[1], ec::kShowCustom);
  EXPECT_FLOAT_EQ(page->m_fMax[1], 50);
  EXPECT_FLOAT_EQ(page->m_fMin[1], 10);
  EXPECT_EQ(Text(page, kFirstUnit + 1), QStringLiteral("kPa"));

  SAIModuleConfig other;
  other.strModel = QStringLiteral("QMR-3769C4");
  other.nChannelCount = 8;
  const QString otherPath = m_dir.filePath(QStringLiteral("other.ini"));
  ASSERT_EQ(WriteAIModuleConfigIni(otherPath, other), 1);
  m_boxes.answerPath(otherPath);
  ASSERT_TRUE(kiv::test::click(page, kImport));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导入配置文件失败"));
  // Logged once only; together with the line above, this shows the refused file adds no second
  // failure row.
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件失败")), 1);
  ClosePage(page);
}

TEST_F(FourChannel, TheSnapshotSavesTheWaveformAndTheSafeTimeIsChecked) {
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  page->show();
  const QString picture = m_dir.filePath(QStringLiteral("wave.png"));
  m_boxes.answerPath(picture);
  ASSERT_TRUE(kiv::test::click(page, kSnapshot));
  EXPECT_TRUE(QFile::exists(picture));
  SetScalar(kG4.address, sSafeTime, 30);
  // Drops the boxes so far, so that the list compared below holds only the refusal of the safe
  // time.
  m_boxes.clear();
  kiv::setItemText(page, 1283, QStringLiteral("x"));
  ASSERT_TRUE(kiv::test::click(page, 1351));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
  // The refused text must leave the register at the 30 set above; 600 then goes through and
  // replaces it.
  EXPECT_EQ(Scalar(kG4.address, sSafeTime), 30u);
  kiv::setItemText(page, 1283, QStringLiteral("600"));
  ASSERT_TRUE(kiv::test::click(page, 1351));
  EXPECT_EQ(Scalar(kG4.address, sSafeTime), 600u);
  EXPECT_EQ(LogTexts().last(), QStringLiteral("设置安全通信时间成功!"));
  ClosePage(page);
}

class FourChannelDemoBus : public FourChannel {
 protected:
  // The flag has to be set before gtest calls SetUp, which the constructor guarantees.
  FourChannelDemoBus() { m_demoBus = true; }
};

// A complete run with the demo bus switched on: the page must fit a width of 960, show at least
// three readings, and finish without a failure row or a message box.
TEST_F(FourChannelDemoBus, ThePageAcquiresFromItsModuleAndIsSaved) {
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  page->resize(page->sizeHint());
  EXPECT_LE(page->sizeHint().width(), 960);
  page->show();
  kiv::setItemText(page, 1282, QStringLiteral("50"));
  ASSERT_TRUE(kiv::test::click(page, kStart));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 3; }));
  ASSERT_TRUE(kiv::test::click(page, kStop));
  // Trimmed, because a blanked value field holds a space and would otherwise pass as a reading.
  EXPECT_FALSE(Text(page, kFirstValue).trimmed().isEmpty());
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3769G-4.png"))));
  for (const QString& row : LogTexts()) EXPECT_FALSE(row.contains(QStringLiteral("失败"))) << row.toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
  ClosePage(page);
}

}  // namespace

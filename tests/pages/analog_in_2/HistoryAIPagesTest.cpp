/*
 * Exercises the eight-channel analog input pages that keep a minimum and maximum history per
 * channel, against a simulated module. Two tests call plain functions, for code conversion and
 * snapshot naming; the others open a page, act on it by clicks, combo choices or direct handler
 * calls, and compare its controls, log, CSV file and waveform with the simulated module's own
 * blocks. Readings arrive while the event loop runs, so the tests wait for a control state, a row
 * count or file lines before they judge a run. Log and sent frames accumulate, so a test discards
 * the earlier ones before the action it measures.
 */
#include "pages/family_bases/CHistoryAIPage.h"
#include "pages/base/AcquiringPageBodies.h"
#include "pages/family_bases/CCalibratel_AI.h"
#include "core/DataUnit.h"
#include "platform/Messages.h"
#include "pages/base/ReadingState.h"
#include "platform/WindowMessages.h"
#include "tests/pages/analog_in_2/HistoryAIFixture.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImageReader>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace histtest;
using namespace qmrmap;
using namespace kiv::analog_in_2;

namespace {

class HistoryPages : public HistoryAI {
 protected:
  // Gives the selected row of the channel's range combo, or -1 when no row is selected, which is
  // how a range that is unread or not in the model's table shows.
  int ComboRow(CHistoryAIPage* p, int ch) {
    return kiv::comboSelection(kiv::comboItem(p, p->ModelRow().ids->range[size_t(ch)]));
  }
};

TEST(HistoryConversion, ByRangeRawAndCustom) {
  // The position in kMembers matters: later tests also pick the page without a snapshot command by
  // index 1 and the one without calibration by index 3.
  const Member *ac = &kMembers[0], *av = &kMembers[1], *l = &kMembers[2], *m = &kMembers[3];
  struct Case {
    const Member* member;
    int32_t range;
    int showType;
    int32_t code;
    const char* text;
    float value;
    bool known = true;  // the range was read
  };
  // A range case maps 0..65535 linearly onto the range's limits. For range 12, 4 to 20 mA, code
  // 32768 gives 4 + 16 * 32768 / 65535 = 12.000122, shown as "12.000". The number of decimals
  // belongs to the model and range: 500 reads "500.00" on one member and "500.000" on another.
  const Case cases[] = {
      {ac, 12, kShowByRange, 32768, "12.000", 12.000122f},
      {ac, 10, kShowByRange, 0, "-20.000", -20.0f},
      {av, 13, kShowByRange, 65535, "5.0000", 5.0f},
      {av, 130, kShowByRange, 0, "1.0000", 1.0f},
      {av, 9, kShowByRange, 65535, "10.000", 10.0f},
      {l, 5, kShowByRange, 65535, "500.00", 500.0f},
      {l, 8, kShowByRange, 0, "-5.0000", -5.0f},
      {m, 107, kShowByRange, 65535, "500.000", 500.0f},
      // Codes outside the table: 0 and no text, also 13 where the model's row would show four decimals.
      {ac, 99, kShowByRange, 40000, "", 0.0f},
      {m, 13, kShowByRange, 40000, "", 0.0f},
      {ac, 13, kShowByRange, 40000, "", 0.0f},
      {ac, 12, kShowRaw, 40000, "40000", 40000.0f},
      {m, 5, kShowCustom, 65535, "100.00", 100.0f},
      // A range never read converts nothing; the raw code is still the module's.
      {ac, 12, kShowByRange, 32768, "", 0.0f, false},
      {m, 5, kShowCustom, 65535, "", 0.0f, false},
      {ac, 12, kShowRaw, 40000, "40000", 40000.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "range " << c.range << " format " << c.showType << " code " << c.code
                                    << (c.known ? "" : " unread"));
    // Filled beforehand so that the cases expecting an empty text prove that ConvertCode clears
    // the string rather than leaving it untouched.
    QString text = QStringLiteral("stale");
    // The limits 0 and 100 go into the range and raw cases too, where they must have no effect;
    // the custom format turns code 65535 into 100.00 with them.
    const SChannelScale scale{.range = c.range, .showType = c.showType, .max = 100, .min = 0, .known = c.known};
    const float value = ConvertCode(*c.member->row, c.member->code, scale, c.code, text);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    EXPECT_FLOAT_EQ(value, c.value);
  }
}

TEST_F(HistoryPages, ControlsStayLockedUntilTheParametersAreReadThenFollowStartAndStop) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model);
    // The page is handed over before its parameter pass has finished; an ordinary Open would be
    // too late to see state 0.
    auto* p = MakeStillReading<CHistoryAIPage>(m.code, m.address);
    ASSERT_NE(p, nullptr);
    const SHistoryIds& id = *p->ModelRow().ids;
    // 0: before the parameters arrive, in the reading state.
    EXPECT_EQ(p->ControlState(), 0);
    EXPECT_TRUE(kiv::IsReading(p));
    // Samples the first and last channels as well as the shared buttons, so a lock that misses one
    // end of a control array shows up.
    for (int off : {ids::kStart, ids::kStop, ids::kRangeCopy, ids::kReadValues, id.range[0], id.enable[7], id.resetMin[7]})
      EXPECT_FALSE(Enabled(p, off)) << off;
    EXPECT_EQ(Text(p, ids::kInterval), "1000");
    EXPECT_EQ(kiv::isChecked(p, ids::kReadAll), kiv::BST_CHECKED);
    EXPECT_EQ(ComboRow(p, 0), -1);
    // 1: parameters shown.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ControlState() == 1; }));
    EXPECT_FALSE(kiv::IsReading(p));
    EXPECT_EQ(p->findChild<QGroupBox*>()->title(), QString::fromUtf8(m.model) + QStringLiteral("(8路模拟量输入)"));
    // The expected row is looked up from the member's range code, because the same code can sit on
    // a different row in another model's table.
    EXPECT_EQ(ComboRow(p, 0), RangeRow(p->ModelRow().ranges, m.range0));
    EXPECT_EQ(kiv::isChecked(p, id.enable[5]), kiv::BST_CHECKED);
    for (int on : {ids::kStart, ids::kRangeCopy, ids::kResetAllMax, id.resetMin[5], id.range[7]}) EXPECT_TRUE(Enabled(p, on)) << on;
    EXPECT_FALSE(Enabled(p, ids::kStop));
    // 2: acquiring; the history resets and the enable copy-down stay usable.
    StartAndTake(p, 1);
    // Start stays locked here and Stop opens, the reverse of state 1, so a second start cannot be
    // clicked during a run.
    EXPECT_EQ(p->ControlState(), 2);
    EXPECT_TRUE(Enabled(p, ids::kStop));
    for (int off : {ids::kStart, ids::kInterval, ids::kRangeCopy, ids::kReadHistMin, id.range[0], id.enable[0]})
      EXPECT_FALSE(Enabled(p, off)) << off;
    for (int on : {ids::kEnableCopy, ids::kResetAllMin, id.resetMax[0]}) EXPECT_TRUE(Enabled(p, on)) << on;
    // 3: stopped; the resets wait for the next start.
    ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    // Checked without waiting: the Stop click must have ended the acquisition by the time it
    // returns.
    EXPECT_EQ(p->ControlState(), 3);
    EXPECT_FALSE(p->AcquisitionRunning());
    for (int on : {ids::kStart, ids::kEnableCopy, ids::kRangeCopy, id.range[0]}) EXPECT_TRUE(Enabled(p, on)) << on;
    for (int off : {ids::kStop, ids::kResetAllMax, id.resetMax[0], id.resetMin[7]}) EXPECT_FALSE(Enabled(p, off)) << off;
  }
  // The log is not cleared between the loop's pages, so the count is one opening and one closing
  // row for each of the four models.
  EXPECT_EQ(LogCount(QStringLiteral("进行界面参数初始化......")), 4);
  EXPECT_EQ(LogCount(QStringLiteral("结束界面初始化......")), 4);
}

TEST_F(HistoryPages, ParameterReadsThatFailAreLoggedAndTheControlsStillUnlock) {
  // Refused before the page is opened, so the failures hit the parameter pass itself. The pass
  // goes on after a failed read: safe time, range and enable state each leave a row, in that
  // order, before the closing one.
  Refuse(kAC.address, true);
  CHistoryAIPage* p = Open(kAC);
  EXPECT_EQ(LogTexts(), (QStringList{"进行界面参数初始化......", "获取安全通信时间失败", "获取AI量程状态失败",
                                     "获取AI通道使能状态失败", "结束界面初始化......"}));
  EXPECT_EQ(kiv::isChecked(p, p->ModelRow().ids->enable[0]), kiv::BST_INDETERMINATE);  // not read: neither state
  ASSERT_NE(p->WaveForm(), nullptr);
  EXPECT_EQ(kiv::isChecked(p->WaveForm(), CDialogWaveForm::IDC_FIRST_CHECK), kiv::BST_INDETERMINATE) << "no curve shown as on or off";
  EXPECT_EQ(ComboRow(p, 0), -1);
}

TEST_F(HistoryPages, HeaderFollowsEnabledChannelsAndReadBoxesAndRowsHoldWhatWasRead) {
  // With channels 0 and 1 on, the header has the time plus two values, two maxima and two minima,
  // seven columns in all.
  SetBlock(kAC.address, bAiEnable, {1, 1, 0, 0, 0, 0, 0, 0});
  CHistoryAIPage* p = Open(kAC);
  // The later wait for a history text needs a visible page, since a hidden one skips its displays.
  p->show();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("rows.csv"));
  Record(p, path);
  StartAndTake(p, 3);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return FileLines(path).size() >= 3; }));
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
  QStringList lines = FileLines(path);
  EXPECT_EQ(lines[0], Fields({"Time", "AI0(mA)", "AI1(mA)", "HisMax0", "HisMax1", "HisMin0", "HisMin1"}));
  // A row ends in a comma as well, so seven columns make seven commas.
  for (int i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].count(QLatin1Char(',')), 7) << lines[i].toStdString();
  EXPECT_GT(p->WaveForm()->SampleCount(0), 0);

  // Values not read: the histories are shown, but a row stands for a value reading, so none is
  // recorded (nor a file of the other columns' header alone), and no waveform sample.
  kiv::test::click(p, ids::kReadValues);
  // Taken after the first run has stopped, as the baseline that the second run must leave
  // unchanged.
  const QStringList before = FileLines(path);
  const int taken = p->RowsTaken();
  StartAndTake(p, 3);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !Text(p, p->ModelRow().ids->histMax[0]).isEmpty(); }));
  // Counted from the earlier total, because RowsTaken may carry on from the first run. It shows
  // that cycles did go by, so the unchanged file is not just a run that took nothing.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->RowsTaken() >= taken + 3; }));
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
  EXPECT_EQ(FileLines(path), before);
  EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files), QStringList{QStringLiteral("rows.csv")});
  // The first run left samples, so zero also proves that the new start emptied the curve.
  EXPECT_EQ(p->WaveForm()->SampleCount(0), 0);
  EXPECT_EQ(Text(p, p->ModelRow().ids->value[0]), "");
}

// The enable copy-down stays usable while acquiring; the rows keep the columns of their header.
TEST_F(HistoryPages, EnableCopyDownWhileRecordingKeepsTheRowsToTheirHeader) {
  SetBlock(kAC.address, bAiEnable, {1, 1, 0, 0, 0, 0, 0, 0});
  CHistoryAIPage* p = Open(kAC);
  p->show();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("rows.csv"));
  Record(p, path);
  StartAndTake(p, 1);
  ASSERT_TRUE(kiv::test::click(p, ids::kEnableCopy));  // channel 0 is on: every channel on
  EXPECT_EQ(Value(kAC.address, bAiEnable, 7), 1u);
  // Read after the copy-down, so the three rows waited for were taken with the new enables already
  // in force.
  const int rows = p->RowsTaken();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->RowsTaken() >= rows + 3; }));
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
  const QStringList lines = FileLines(path);
  // The header and at least three rows; fewer would leave the comma check below with too little to
  // prove.
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines[0], Fields({"Time", "AI0(mA)", "AI1(mA)", "HisMax0", "HisMax1", "HisMin0", "HisMin1"}));
  for (int i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].count(QLatin1Char(',')), 7) << lines[i].toStdString();
  // The next start takes the new enables.
  StartAndTake(p, 1);
  // Time plus value, maximum and minimum for eight channels is 25 columns, each closed by a comma.
  EXPECT_EQ(p->Recorder()->StoredHeader(CSaveFile::kSingle).count(QLatin1Char(',')), 1 + 3 * 8);
}

TEST_F(HistoryPages, RefusedResetsAreLoggedWithTheChannelCountedFromZero) {
  CHistoryAIPage* p = Open(kAC);
  const SHistoryIds& id = *p->ModelRow().ids;
  struct Case {
    int button;
    const char* text;
  };
  const Case cases[] = {{id.resetMax[0], "复位第0通道的历史最大值失败"}, {id.resetMin[7], "复位第7通道的历史最小值失败"},
                        {ids::kResetAllMax, "复位历史最大值失败"},       {ids::kResetAllMin, "复位历史最小值失败"}};
  // Refused after opening, so the parameter pass succeeds and the resets are what fails.
  Refuse(kAC.address, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ClearLog();
    ASSERT_TRUE(kiv::test::click(p, c.button));
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.text)});
  }
}

TEST_F(HistoryPages, ResetMinimumButtonsOfChannelsFiveToSevenResetTheirOwnChannel) {
  CHistoryAIPage* p = Open(kAC);
  // Control ids for channels 5, 6 and 7, written out because they do not ascend: channel 7 has the
  // lowest, 2477. Computing an id as first plus channel would reset the wrong one.
  const int buttons[] = {2478, 2479, 2477};
  for (int k = 0; k < 3; ++k) {
    const int ch = 5 + k;
    SCOPED_TRACE(ch);
    SetBlock(kAC.address, bAiHistMin, {0, 0, 0, 0, 0, 0, 0, 0});
    // A reset makes the module take its present input as the new minimum, so 777 must turn up in
    // the clicked channel and the zeros must stay in the other seven.
    SetValue(kAC.address, bAiValue, ch, 777);
    ASSERT_TRUE(kiv::test::click(p, buttons[k]));
    for (int other = 0; other < 8; ++other) EXPECT_EQ(Value(kAC.address, bAiHistMin, other), other == ch ? 777u : 0u);
  }
}

TEST_F(HistoryPages, AResetEmptiesOrReadsBackTheEditAndDropsTheNextHistoryUpdateOnce) {
  CHistoryAIPage* p = Open(kAC);
  const int maxEdit = p->ModelRow().ids->histMax[0];
  const int minEdit = p->ModelRow().ids->histMin[0];
  // Full scale on the 4 to 20 mA range, so an update that gets through reads "20.000".
  const std::vector<int32_t> codes(8, 65535);
  // Nothing shown yet: the edit is emptied, not read back.
  kiv::setItemText(p, maxEdit, QStringLiteral("stale"));
  ASSERT_TRUE(kiv::test::click(p, p->ModelRow().ids->resetMax[0]));
  EXPECT_EQ(Text(p, maxEdit), "");
  // The one flag drops the next update of either history, then updates show again.
  p->OnShowHistMin(codes);
  EXPECT_EQ(Text(p, minEdit), "");
  p->OnShowHistMax(codes);
  EXPECT_EQ(Text(p, maxEdit), "20.000");

  // Values shown: the edit shows the module's history read back after the reset.
  p->OnPageShowData();
  // Half scale, so the reset's read-back of "12.000" can be told from the "20.000" of the codes
  // passed in next.
  SetValue(kAC.address, bAiValue, 0, 32768);
  ASSERT_TRUE(kiv::test::click(p, p->ModelRow().ids->resetMax[0]));
  EXPECT_EQ(Text(p, maxEdit), "12.000");
  // Dropped, since the second reset raised the flag again; had it passed, the edit would read
  // "20.000".
  p->OnShowHistMax(codes);
  EXPECT_EQ(Text(p, maxEdit), "12.000");
}

TEST_F(HistoryPages, RefusedRangeAndEnableWritesPutTheControlsBack) {
  CHistoryAIPage* p = Open(kAC);
  const SHistoryIds& id = *p->ModelRow().ids;
  ClearLog();
  Refuse(kAC.address, true);
  // Row 0 is refused, so both the combo and the stored code must return to the previous range, not
  // just the visible one.
  ASSERT_TRUE(kiv::test::choose(p, id.range[2], 0));
  EXPECT_EQ(ComboRow(p, 2), 1);  // 4~20mA again
  EXPECT_EQ(p->RangeCodes()[2], 12);
  ASSERT_TRUE(kiv::test::click(p, id.enable[3]));
  EXPECT_EQ(kiv::isChecked(p, id.enable[3]), kiv::BST_CHECKED);
  EXPECT_EQ(p->Enabled(3), 1);
  EXPECT_EQ(LogTexts(), (QStringList{"修改量程失败", "设置通道AI使能状态失败"}));
  Refuse(kAC.address, false);
  // The refused click left the box checked, so this click switches the channel off, which also
  // empties its unit text.
  ASSERT_TRUE(kiv::test::click(p, id.enable[3]));
  EXPECT_EQ(Value(kAC.address, bAiEnable, 3), 0u);
  EXPECT_EQ(Text(p, id.unit[3]), "");
}

TEST_F(HistoryPages, RangeCopyDownCopiesChannelZerosRowAndNothingWhenItShowsNone) {
  // Code 99 is in no range table, so channel 0 shows no row although its code was read and is
  // kept.
  SetValue(kAC.address, bAiRange, 0, 99);
  CHistoryAIPage* p = Open(kAC);
  ASSERT_EQ(ComboRow(p, 0), -1);
  // Discards the frames of the opening, so the next call lists what the copy-down sent.
  SentFrames();
  ASSERT_TRUE(kiv::test::click(p, ids::kRangeCopy));
  EXPECT_TRUE(SentFrames().empty());
  EXPECT_EQ(p->RangeCodes()[0], 99);
  EXPECT_TRUE(LogTexts().size() == 2);  // the parameter pass only

  // Row 2 is code 10, -20 to 20 mA. Copying it must overwrite the other channels' code 12 and move
  // the waveform's lower limit to -20.
  ASSERT_TRUE(kiv::test::choose(p, p->ModelRow().ids->range[0], 2));
  ASSERT_TRUE(kiv::test::click(p, ids::kRangeCopy));
  for (int ch = 0; ch < 8; ++ch) {
    EXPECT_EQ(Value(kAC.address, bAiRange, ch), 10u) << ch;
    EXPECT_EQ(ComboRow(p, ch), 2) << ch;
  }
  EXPECT_EQ(p->WaveRange().nMode, kShowByRange);
  EXPECT_FLOAT_EQ(p->WaveRange().fMin, -20.0f);
}

TEST_F(HistoryPages, ReadAllSwitchesTheThreeReadBoxes) {
  CHistoryAIPage* p = Open(kAC);
  // The box starts checked, so the first click clears it and the second sets it again; hence the
  // order of the two states.
  for (int state : {kiv::BST_UNCHECKED, kiv::BST_CHECKED}) {
    ASSERT_TRUE(kiv::test::click(p, ids::kReadAll));
    for (int box : {ids::kReadValues, ids::kReadHistMax, ids::kReadHistMin}) EXPECT_EQ(kiv::isChecked(p, box), state);
    EXPECT_EQ(p->m_bReadHistMin, state == kiv::BST_CHECKED ? 1 : 0);
  }
}

TEST(WaveSnapshotName, TimeComPortAddressAndModel) {
  const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
  EXPECT_EQ(kiv::WaveSnapshotFileName(t, 3, 17, QStringLiteral("QMR-3362L")),
            QStringLiteral("20260304050607_COM3_ID17_QMR-3362L_波形.bmp"));
}

TEST_F(HistoryPages, SnapshotSavesThePanelInTheChosenFormatAndCancelSavesNothing) {
  CHistoryAIPage* p = Open(kAC);
  p->show();
  QTemporaryDir dir;
  // The suffix of the chosen path decides the image format, so ".jpg" must give a file that reads
  // back as "jpeg".
  for (const auto& [name, format] : {std::pair{"wave.png", "png"}, {"wave.jpg", "jpeg"}}) {
    SCOPED_TRACE(name);
    const QString path = dir.filePath(QString::fromLatin1(name));
    m_boxes.answerPath(path);
    p->OnBnClickedWaveSnapshot();
    EXPECT_EQ(QImageReader(path).format(), QByteArray(format));
  }
  // The proposed name ends in .bmp even though other formats can be chosen; the pattern leaves the
  // time open as fourteen digits because the clock is not fixed here.
  const QString proposed = m_boxes.requests().last().file.fileName;
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}_COM57_ID1_QMR-3362AC_波形\\.bmp$")).match(proposed).hasMatch())
      << proposed.toStdString();
  // No path has been queued for this request, which counts as a cancel, so the two earlier files
  // remain the only ones.
  p->OnBnClickedWaveSnapshot();  // cancelled
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

  // The QMR-3362AV page has no snapshot command.
  CHistoryAIPage* av = Open(kMembers[1]);
  const int asked = m_boxes.count();
  av->OnBnClickedWaveSnapshot();
  EXPECT_EQ(m_boxes.count(), asked);
}

TEST_F(HistoryPages, CalibrationStopsAcquisitionAndReplacesAnEarlierDialog) {
  CHistoryAIPage* p = Open(kAC);
  StartAndTake(p, 1);
  p->OnBnClickedCalibrate();
  EXPECT_FALSE(p->AcquisitionRunning());
  EXPECT_EQ(p->ControlState(), 3);
  // A QPointer turns null when its object is deleted, so it can tell that the second command
  // destroyed the first dialog instead of merely hiding it.
  QPointer<CCalibratel_AI> first = p->Calibration();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->m_Ranges.size(), 3u);
  p->OnBnClickedCalibrate();
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(p->Calibration(), nullptr);

  CHistoryAIPage* m = Open(kMembers[3]);  // no calibration command
  m->OnBnClickedCalibrate();
  EXPECT_EQ(m->Calibration(), nullptr);
}

TEST_F(HistoryPages, ClosingWhileAcquiringEndsTheWorker) {
  CHistoryAIPage* p = Open(kAC);
  StartAndTake(p, 2, QStringLiteral("0"));
  ASSERT_TRUE(p->AcquisitionRunning());
  p->DestroyWindow();
  EXPECT_FALSE(p->AcquisitionRunning());
  EXPECT_FALSE(p->IsAcquiring());
  // Frames sent before the close are thrown away. Events still queued are then run, and none of
  // them may send to the module from the closed page.
  SentFrames();
  kiv::test::processEvents();
  EXPECT_TRUE(SentFrames().empty());
}

}  // namespace

namespace {

TEST_F(HistoryPages, HiddenPageSkipsDisplaysButShowingItWhileAcquiringShowsTheLastReading) {
  CHistoryAIPage* p = Open(kAC);
  const int edit = p->ModelRow().ids->value[0];
  StartAndTake(p, 3);  // hidden: rows go on, nothing is shown
  EXPECT_EQ(Text(p, edit), "");
  EXPECT_GT(p->WaveForm()->SampleCount(0), 0);
  // Nothing is waited for after this: showing the page must itself put the last reading into the
  // edits.
  p->show();
  EXPECT_FALSE(Text(p, edit).isEmpty());
  EXPECT_EQ(p->m_bVisible, 1);
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
}

// A custom format shows its unit on enabled channels only; a restore shows the range's unit on
// every channel, an off one too, until its next enable change.
TEST_F(HistoryPages, CustomFormatForAllChannelsShowsItsUnitOnEnabledChannelsAndScalesTheWaveform) {
  SetBlock(kAC.address, bAiEnable, {1, 0, 1, 1, 1, 1, 1, 1});
  CHistoryAIPage* p = Open(kAC);
  // Channel 8 is one past the last index, 0 to 7, and addresses the format to all channels at
  // once.
  SChannelFormat custom{.nFormat = kShowCustom, .nChannel = 8, .strUnit = QStringLiteral("kPa"), .dMax = 200, .dMin = 0};
  // The message carries a pointer to a local object, so it has to be handled before the call
  // returns; the checks that follow rely on that too.
  kiv::sendMessage(p, WM_FORMAT_CHANGED, reinterpret_cast<WPARAM>(&custom), 0);
  EXPECT_EQ(Text(p, p->ModelRow().ids->unit[0]), "kPa");
  EXPECT_EQ(Text(p, p->ModelRow().ids->unit[1]), "");
  EXPECT_EQ(p->WaveRange().nMode, kShowCustom);
  EXPECT_FLOAT_EQ(p->WaveRange().fMax, 200.0f);
  ASSERT_TRUE(kiv::test::click(p, ids::kRestore));
  EXPECT_EQ(Text(p, p->ModelRow().ids->unit[0]), "mA") << "the range's unit again";
  EXPECT_EQ(Text(p, p->ModelRow().ids->unit[1]), "mA") << "the off channel's too";
  EXPECT_EQ(p->WaveRange().nMode, kShowByRange);
  // The off channel still shows the unit from the restore. Two clicks bring it back to off through
  // an enable change, which is what clears the text.
  ASSERT_TRUE(kiv::test::click(p, p->ModelRow().ids->enable[1]));  // on, and off again
  ASSERT_TRUE(kiv::test::click(p, p->ModelRow().ids->enable[1]));
  EXPECT_EQ(Text(p, p->ModelRow().ids->unit[1]), "") << "no unit beside a channel switched off";
}

}  // namespace

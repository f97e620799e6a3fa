// The sixteen-channel thermocouple pages on their simulated modules: start-up reads, acquisition
// and display, and the settings commands, each over the family's members.
#include "tests/pages/temperature_weighing/TemperatureFixture.h"

#include "tests/support/FailWritesAt.h"

using namespace twtest;
using qmrmap::bAiRange;
using qmrmap::sAiTransformMode;
using qmrmap::sSafeTime;
using qmrmap::sSampleRate;

namespace {

// Drives the page against simulated modules through start-up, acquisition and the locking of its
// controls. Module registers are set before the page is opened, because start-up reads fill the
// controls from them. Most tests loop over the family and take the differences between models,
// such as the rate box or a locked range, from the member's row instead of naming models. Log and
// message boxes belong to the fixture and build up over a loop, so a test either clears them or
// counts for all its members.
TEST_F(Temperature, StartUpShowsTheModulesSettings) {
  for (const Tc16Member& m : kTc16Members) {
    SCOPED_TRACE(m.model);
    SetScalar(m.address, sSafeTime, 75);
    // Bits 0, 4 to 7 and 15 are set: AI0, AI4 to AI7 and AI15 are on. Both ends and a block in the
    // middle show a reversed or shifted bit order.
    SetModuleEnables(m.address, 0x80F1);
    SetValue(m.address, bAiRange, 0, 18);  // T
    SetScalar(m.address, sAiTransformMode, 1);
    SetScalar(m.address, sSampleRate, 4);
    CTcInputPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, tc16::kSafeTime), QStringLiteral("75"));
    EXPECT_FALSE(kiv::IsReading(page));
    EXPECT_TRUE(page->isEnabled());
    for (int ch = 0; ch < kTc16Channels; ++ch) {
      const bool on = (0x80F1 >> ch) & 1;
      EXPECT_EQ(Checked(page, tc16::kChecks[ch]), on) << ch;
      // The unit label follows the enable: a channel that is off has a blank one.
      EXPECT_EQ(Text(page, tc16::kFirstUnit + ch), on ? QStringLiteral("℃") : QString()) << ch;
    }
    EXPECT_EQ(page->m_Range.ValueOr(-1), 18);
    EXPECT_EQ(kiv::comboItem(page, tc16::kRange)->currentText(), QStringLiteral("T型(-200～400℃)"));
    EXPECT_EQ(kiv::comboItem(page, tc16::kRange)->count(), int(m.row->ranges.size()));
    EXPECT_EQ(kiv::comboItem(page, tc16::kConvertMode)->currentIndex(), 1);
    // Some models show the range but do not let it be changed, so the box is filled for them and
    // yet disabled.
    EXPECT_EQ(kiv::isItemEnabled(page, tc16::kRange), !m.row->rangeLocked);
    EXPECT_TRUE(kiv::isItemEnabled(page, tc16::kStart));
    EXPECT_FALSE(kiv::isItemEnabled(page, tc16::kStop));
    // A model without the rate setting has no such control at all, so its absence is checked, not
    // a disabled state. The text is looked at only where the control exists.
    EXPECT_EQ(kiv::item(page, tc16::kAdcRate) != nullptr, m.row->adcRate);
    if (m.row->adcRate) {
      EXPECT_EQ(kiv::comboItem(page, tc16::kAdcRate)->currentText(), QStringLiteral("160 sps"));
    }
    EXPECT_EQ(kiv::item(page, tc16::kReadBurnout) != nullptr, m.row->burnoutOption);
    EXPECT_EQ(Text(page, tc16::kCaption), QString::fromUtf8(m.model) + QStringLiteral("(16路热电偶输入)"));
  }
  // The log is not cleared in the loop, so there is one closing row for each of the four members.
  EXPECT_EQ(LogCount(QStringLiteral("结束界面初始化......")), 4);
  for (const QString& row : LogTexts()) EXPECT_FALSE(row.contains(QStringLiteral("失败"))) << row.toStdString();
}

// Nothing the module refused is shown as read: no safe time, enables neither ticked nor clear (and
// not writable), no range, mode or rate selected, no unit; one row per refused register.
TEST_F(Temperature, ASilentModuleShowsNothingNotReadAndOneRowPerRefusedRegister) {
  for (const Tc16Member& m : kTc16Members) {
    SCOPED_TRACE(m.model);
    // The rows are compared as a complete list below, so those of the previous member have to go
    // first.
    ClearLog();
    SetSilent(m.address, true);
    CTcInputPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, tc16::kSafeTime), QString());
    EXPECT_FALSE(kiv::IsReading(page)) << "a pass of refused reads still gives the page back";
    EXPECT_TRUE(page->isEnabled());
    for (int id : tc16::kChecks) {
      // The third state of a check box: neither on nor off, since either would claim a setting the
      // module did not give.
      EXPECT_EQ(kiv::isChecked(page, id), kiv::BST_INDETERMINATE) << id;
      EXPECT_FALSE(kiv::isItemEnabled(page, id)) << id;
    }
    // The waveform's boxes of those channels show no state either.
    for (int ch = 0; ch < kTc16Channels; ++ch)
      EXPECT_EQ(kiv::isChecked(page->WaveForm(), CDialogWaveForm::IDC_FIRST_CHECK + ch), kiv::BST_INDETERMINATE) << ch;
    EXPECT_EQ(kiv::comboItem(page, tc16::kRange)->currentIndex(), -1);
    EXPECT_EQ(kiv::comboItem(page, tc16::kConvertMode)->currentIndex(), -1);
    if (m.row->adcRate) {
      EXPECT_EQ(kiv::comboItem(page, tc16::kAdcRate)->currentIndex(), -1);
    }
    EXPECT_EQ(Text(page, tc16::kFirstUnit), QString());
    // In the order in which start-up asks for them; the rate row comes last and only for models
    // that have that setting. The comparison includes the opening and closing rows, so an extra or
    // repeated row fails it too.
    QStringList failures = {QStringLiteral("获取安全通信时间失败！"), QStringLiteral("获取AI通道使能状态失败！"),
                            QStringLiteral("获取AI通道量程失败！"), QStringLiteral("获取数据转换方式失败！")};
    if (m.row->adcRate) failures << QStringLiteral("获取ADC采样速率失败！");
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("进行界面参数初始化......")} + failures +
                              QStringList{QStringLiteral("结束界面初始化......")});
    // The module answers again before the next member is opened.
    SetSilent(m.address, false);
  }
}

TEST_F(Temperature, ARangeNoRowHasSelectsNoRowButTheUnitsFollowTheCode) {
  const Tc16Member& f = Member("QMR-3622F");
  SetValue(f.address, bAiRange, 0, 113);  // B: not among the 3622F's rows
  CTcInputPage* page = Open(f);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->m_Range.ValueOr(-1), 113);
  // The code is kept in m_Range although the list has no row for it; no row is selected, as
  // another row would show a range the module does not have.
  EXPECT_EQ(kiv::comboItem(page, tc16::kRange)->currentIndex(), -1);
  // The lower limit of range 113 comes from the code itself and not from the list, so scaling
  // still works without a selected row.
  EXPECT_FLOAT_EQ(page->m_fRangeMin, 250);
  EXPECT_EQ(Text(page, tc16::kFirstUnit), QStringLiteral("℃"));
}

TEST_F(Temperature, AcquisitionShowsTemperaturesBurnOutMarksAndEmptyDisabledChannels) {
  for (const Tc16Member& m : kTc16Members) {
    SCOPED_TRACE(m.model);
    // 0xFFEF has only bit 4 clear.
    SetModuleEnables(m.address, 0xFFEF);  // AI4 off
    // The two ends of the scale: on the K range 65535 becomes 1300.0 and 0 becomes -40.0, as
    // checked below.
    HoldRaw(m.address, 0, 65535);
    HoldRaw(m.address, 1, 0);
    CTcInputPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    Acquire(page);
    EXPECT_EQ(Text(page, tc16::kValues[0]), QStringLiteral("1300.0"));
    EXPECT_EQ(Text(page, tc16::kValues[1]), QStringLiteral("-40.0"));
    EXPECT_EQ(Text(page, tc16::kValues[3]), QStringLiteral("8888.88"));
    EXPECT_EQ(Text(page, tc16::kValues[4]), QString());
    // One curve point for each reading taken, so none was dropped or drawn twice.
    EXPECT_EQ(page->WaveForm()->SampleCount(0), page->ReadingsTaken());
    EXPECT_TRUE(kiv::isItemEnabled(page, tc16::kStart));
    EXPECT_FALSE(page->IsAcquiring());
  }
  EXPECT_EQ(LogCount(QStringLiteral("数据读取失败!")), 0);
}

TEST_F(Temperature, TheBurnOutOptionOffClearsTheMarksAtTheNextSample) {
  const Tc16Member& m = Member("QMR-3622");
  CTcInputPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  // The option starts on, so a single click turns it off.
  ASSERT_TRUE(kiv::test::click(page, tc16::kReadBurnout));  // off
  SentFrames();
  Acquire(page);
  EXPECT_NE(Text(page, tc16::kValues[3]), QStringLiteral("8888.88"));
  int coilReads = 0;
  // Byte 1 of a Modbus frame is the function code, and 1 is Read Coils. The size is tested first
  // so that a frame too short to have that byte is not indexed.
  for (const QByteArray& f : SentFrames()) coilReads += f.size() > 1 && f[1] == 1;
  // With the option off the flags are not even asked for, which is more than hiding the mark.
  EXPECT_EQ(coilReads, 0);
}

TEST_F(Temperature, ControlsAreLockedWhileAcquiringButTheTemperatureButtons) {
  const Tc16Member& f = Member("QMR-3622F");
  CTcInputPage* page = Open(f);
  ASSERT_NE(page, nullptr);
  page->show();
  kiv::setItemText(page, tc16::kInterval, QStringLiteral("100"));
  ASSERT_TRUE(kiv::test::click(page, tc16::kStart));
  // Controls that change what is being read, how it is shown or the interval are locked for the
  // run; the first and last channel boxes stand for the sixteen.
  for (int id : {tc16::kStart, tc16::kInterval, tc16::kSetSafeTime, tc16::kRange, tc16::kConvertMode, tc16::kAdcRate,
                 tc16::kCopyEnableAll, tc16::kCopyEnableHigh, tc16::kExport, tc16::kImport, tc16::kDataFormat,
                 tc16::kRestoreDisplay, tc16::kChecks[0], tc16::kChecks[15]})
    EXPECT_FALSE(kiv::isItemEnabled(page, id)) << id;
  // These must work during a run: Stop has to end it, and the others may be used between readings.
  for (int id : {tc16::kStop, tc16::kReadBurnout, tc16::kReadEnvTemp, tc16::kReadEnvTempFloat, tc16::kCalibrate})
    EXPECT_TRUE(kiv::isItemEnabled(page, id)) << id;
  ASSERT_TRUE(kiv::test::click(page, tc16::kStop));
  // Stop gives the locked controls back; the rate box, which this model has, is the one looked at.
  EXPECT_TRUE(kiv::isItemEnabled(page, tc16::kAdcRate));
}

TEST_F(Temperature, ANonIntegerIntervalShowsItsBoxKeepsTheOldOneAndStarts) {
  CTcInputPage* page = Open(Member("QMR-3622"));
  ASSERT_NE(page, nullptr);
  kiv::setItemText(page, tc16::kInterval, QStringLiteral("fast"));
  ASSERT_TRUE(kiv::test::click(page, tc16::kStart));
  // The message does not cancel the click. The old interval stays in force and acquisition begins
  // with it.
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入一个整数。")});
  EXPECT_EQ(page->m_nReadInterval, tc16::kIntervalStart);
  EXPECT_TRUE(page->IsAcquiring());
  ASSERT_TRUE(kiv::test::click(page, tc16::kStop));
}

TEST_F(Temperature, ShowingTheHiddenPageWhileAcquiringRefreshesItOnce) {
  for (const Tc16Member& m : kTc16Members) {
    SCOPED_TRACE(m.model);
    CTcInputPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    page->show();
    // With so long an interval no second reading can arrive during the test, so a further rise of
    // the counter must come from showing the page.
    kiv::setItemText(page, tc16::kInterval, QStringLiteral("600000"));  // one reading, then a long wait
    ASSERT_TRUE(kiv::test::click(page, tc16::kStart));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 1; }));
    page->hide();
    kiv::test::processEvents();
    // Taken while the page is hidden and after pending events have run, so a refresh still waiting
    // is not counted as the one caused by show().
    const int shown = page->ReadingsShown();
    page->show();
    kiv::test::processEvents();
    // Exactly one more: zero would leave old values on the screen, and two would mean a repeated
    // refresh.
    EXPECT_EQ(page->ReadingsShown(), shown + 1);
    ASSERT_TRUE(kiv::test::click(page, tc16::kStop));
    page->hide();
    page->show();  // stopped: nothing to refresh
    kiv::test::processEvents();
    // Hiding and showing again after Stop leaves the count where it was, so the refresh depends on
    // a run in progress and not on the page becoming visible.
    EXPECT_EQ(page->ReadingsShown(), shown + 1);
  }
}

}  // namespace

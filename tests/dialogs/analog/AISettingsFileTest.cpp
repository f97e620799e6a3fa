/*
 * Exercises the AI panel's settings: export to an INI file, import from one, and the
 * restore-default button. The tests open a panel on a simulated module, call its handlers
 * directly, and compare file bytes, module registers, panel fields, boxes and log rows with what
 * is expected. An import has two destinations: enables and ranges go to the module, while display
 * type, unit and limits stay in the panel. File dialogs take their answer from m_boxes, so the
 * path is queued before the export or import handler runs.
 */
#include "dialogs/analog/CDialogAI.h"

#include "core/DataUnit.h"
#include "platform/DialogBuilder.h"
#include "platform/Profile.h"
#include "tests/dialogs/analog/AIPanelFixture.h"

#include <QCheckBox>
#include <QFile>

using namespace aitest;
using P = CDialogAI;

namespace {

// A file that cannot be opened reads as empty bytes, so a missing export shows up as a failed
// comparison.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// WriteOnly truncates an existing file, and without the Text flag the CR LF pairs reach the disk
// as written. If the open fails, the ASSERT leaves this helper but the calling test runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
// The limits come maximum first: 100, 0 means 0 to 100. A channel equal to the panel's channel
// count addresses all its channels, and a larger one none.
void ApplyFormat(P* p, int channel, int format, const char* unit, double max, double min) {
  p->OnFormatChanged(SChannelFormat{.nFormat = format, .nChannel = channel, .strUnit = QString::fromUtf8(unit),
                                    .dMax = max, .dMin = min});
}
QCheckBox* Check(QWidget* p, int n) { return kiv::itemAs<QCheckBox>(p, P::IDC_FIRST_CHECK + n); }

class AISettingsFile : public AIPanelTest {
 protected:
  // The ranges must be in the module before the panel is created, because the panel reads its
  // range codes from there; code 13 is 0 to 5 V. The host page is the panel's parent and deletes
  // it, so tests must not.
  P* Open(int channels) {
    SetModuleRanges(addr::k3622, 13);
    return MakeAI(addr::k3622, 0x3622, channels, QStringLiteral("QMR-3622"));
  }
  kiv::test::TempDir m_dir;
};

// Keys in a fixed order, "ChannelEnable" also for a box locked while acquiring, the old file replaced.
TEST_F(AISettingsFile, ExportWritesTheChannelsKeysInOrder) {
  P* ai = Open(2);
  ApplyFormat(ai, 1, 2, "mV", 100, 0);
  ai->EnableChannelControls(2, false);
  const QString path = m_dir.file("QMR-3622.ini");
  // Channel 5 is outside this two-channel panel, so its section would survive if the export merged
  // keys into the old file.
  WriteFile(path, "[Channel5]\r\nSampleRange=4\r\n");
  m_boxes.answerPath(path);
  ai->OnBnClickedExport();
  // Channel 0 still has display type 0 and gets no unit or limits. Channel 1 is custom (2) and
  // gets all three, the limits with three decimals.
  EXPECT_EQ(FileBytes(path), QByteArray("[Channel0]\r\nChannelEnable=1\r\nSampleRange=13\r\nShowType=0\r\n"
                                        "[Channel1]\r\nChannelEnable=1\r\nSampleRange=13\r\nShowType=2\r\nUnit=mV\r\n"
                                        "MaxValue=100.000\r\nMinValue=0.000\r\n"));
  const kiv::DialogRequest save = m_boxes.requests().last();
  EXPECT_EQ(save.kind, kiv::DialogRequest::SaveFile);
  EXPECT_EQ(save.file.fileName, QStringLiteral("QMR-3622.ini"));
  EXPECT_EQ(save.file.filter, QStringLiteral("abc(*.ini)|*.ini"));
}

// An import writes enables and ranges to the module; a custom section without a limit takes the
// one read last in the file (0 before any), not the channel's own.
TEST_F(AISettingsFile, ImportWritesToTheModuleAndAMissingLimitIsTheLastOneRead) {
  P* ai = Open(3);
  // 3 is the channel count, so every channel starts custom with limits 5 and -5. Neither number
  // may come back where the file leaves a limit out.
  ApplyFormat(ai, 3, 2, "kPa", 5, -5);
  m_host->shown.clear();
  const QString path = m_dir.file("in.ini");
  WriteFile(path, "[Channel0]\r\nChannelEnable=0\r\nSampleRange=11\r\nShowType=2\r\nUnit=bar\r\nMaxValue=10\r\n"
                  "[Channel1]\r\nSampleRange=12\r\n"
                  "[Channel2]\r\nSampleRange=13\r\nShowType=2\r\nUnit=mV\r\nMinValue=-1\r\n");
  m_boxes.answerPath(path);
  ai->OnBnClickedImport();
  EXPECT_EQ(Value(addr::k3622, qmrmap::bAiEnable, 0), 0u);
  EXPECT_EQ(Value(addr::k3622, qmrmap::bAiRange, 0), 11u);
  EXPECT_EQ(Value(addr::k3622, qmrmap::bAiRange, 1), 12u);
  // Channel 0 is the one section with an enable key, so the host hears a single message: channel
  // 0, flag 0.
  EXPECT_EQ(m_host->shown, (std::vector<std::pair<int, int>>{{0, 0}}));
  // Channel 0 gives 10 and no minimum, and none was read before it, hence 0. Channel 2 gives -1
  // and no maximum, so it takes the 10 read in channel 0's section.
  const float limits[][2] = {{10, 0}, {10, -1}};  // channels 0 and 2: maximum, minimum
  for (int i = 0; i < 2; ++i) {
    const size_t n = size_t(2 * i);
    EXPECT_EQ(ai->m_fMax[n], limits[i][0]) << n;
    EXPECT_EQ(ai->m_fMin[n], limits[i][1]) << n;
    EXPECT_EQ(ai->m_bCustom[n], 1) << n;
  }
  EXPECT_EQ(ai->m_strUnit[0], QStringLiteral("bar"));
  EXPECT_EQ(kiv::itemText(ai, P::IDC_FIRST_UNIT + 2), QStringLiteral("mV"));
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
  // No "ChannelEnable": checked and out of the user's hands; no "ShowType": no text.
  EXPECT_TRUE(Check(ai, 1)->isChecked());
  EXPECT_FALSE(Check(ai, 1)->isEnabled());
  EXPECT_EQ(ai->m_nShowType[1], -1);
  const uint16_t codes[] = {0, 0, 0};
  float values[3] = {};
  // The texts start as "x" so that an empty result proves the formatter cleared the entry.
  QString texts[3] = {"x", "x", "x"};
  ai->FormatWordCodes(3, 65536, codes, values, texts);
  EXPECT_EQ(texts[1], QString());
  EXPECT_EQ(m_boxes.requests().last().file.filter, QStringLiteral("配置文件(*.ini)|*.ini"));
}

// Custom limits with the minimum above the maximum are refused with their box and change nothing:
// the display type, unit and limits stay, so the next export holds what was shown; an import
// section without a range writes no range.
TEST_F(AISettingsFile, RefusedCustomLimitsChangeNothing) {
  P* ai = Open(2);
  ApplyFormat(ai, 1, 2, "kPa", 5, -5);
  m_boxes.clear();
  // Maximum 1 lies below minimum 9. The refusal is tried on channel 1, already custom, and on
  // channel 0, still engineering, which gives two boxes.
  ApplyFormat(ai, 1, 2, "bar", 1, 9);
  ApplyFormat(ai, 0, 2, "bar", 1, 9);
  EXPECT_EQ(m_boxes.messages(), (QStringList(2, QStringLiteral("自定义最大值最小值不合法，应用无效"))));
  EXPECT_EQ(ai->m_nShowType[0], kiv::analog::kShowEngineering);
  EXPECT_EQ(ai->m_nShowType[1], kiv::analog::kShowCustom);
  EXPECT_EQ(ai->m_strUnit[1], QStringLiteral("kPa"));
  EXPECT_EQ(kiv::itemText(ai, P::IDC_FIRST_UNIT + 1), QStringLiteral("kPa"));
  const QString path = m_dir.file("out.ini");
  m_boxes.answerPath(path);
  ai->OnBnClickedExport();
  EXPECT_EQ(kiv::Profile(path).getString("Channel1", "Unit"), QStringLiteral("kPa"));
  EXPECT_EQ(kiv::Profile(path).getString("Channel0", "ShowType"), QStringLiteral("0"));

  const QString in = m_dir.file("in.ini");
  WriteFile(in, "[Channel0]\r\nShowType=0\r\n[Channel1]\r\nShowType=2\r\nUnit=bar\r\nMaxValue=1\r\nMinValue=9\r\n");
  // The panel opened on code 13 and the module now holds 14, so writing the panel's own code back
  // would be noticed.
  SetModuleRanges(addr::k3622, 14);
  m_boxes.clear();
  ASSERT_TRUE(ai->LoadChannelIni(in));
  EXPECT_EQ(Value(addr::k3622, qmrmap::bAiRange, 0), 14u) << "no range in the file: none written";
  EXPECT_EQ(ai->m_strUnit[1], QStringLiteral("kPa"));
  EXPECT_EQ(m_boxes.messages().value(0), QStringLiteral("自定义最大值最小值不合法，应用无效"));
}

// Two failures: a file that is not there gives a box, and a module that does not answer gives a
// log row per refused setting. In the second case LoadChannelIni still returns true, since the
// file itself was read.
TEST_F(AISettingsFile, ImportFailuresKeepWhatTheModuleHas) {
  P* ai = Open(1);
  m_boxes.answerPath(m_dir.file("missing.ini"));
  ai->OnBnClickedImport();
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("配置文件加载失败!")});

  const QString path = m_dir.file("in.ini");
  WriteFile(path, "[Channel0]\r\nChannelEnable=0\r\nSampleRange=11\r\nShowType=0\r\n");
  SetSilent(addr::k3622, true);
  ASSERT_TRUE(ai->LoadChannelIni(path));
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("AI0修改使能状态失败"), QStringLiteral("修改输入量程失败")}));
  EXPECT_EQ(ai->RangeCode(0).ValueOr(-1), 13);
  // Row 2 of Ranges() is code 13, so the selection is back on the module's range and not on row 0,
  // the imported code 11.
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(ai, P::IDC_FIRST_RANGE)), 2);
  EXPECT_TRUE(Check(ai, 0)->isChecked());
  EXPECT_EQ(ai->Enable(0).ValueOr(255), 1);
}

// A value the check refuses is neither written nor shown, and the one box names it with the file.
TEST_F(AISettingsFile, ImportRefusesValuesThatAreNoNumberOrPastTheirRegister) {
  P* ai = Open(2);
  const QString path = m_dir.file("bad.ini");
  // 65536 is one more than a 16-bit register can hold, -1 is below its lowest value, and abc is no
  // number.
  WriteFile(path, "[Channel0]\r\nChannelEnable=abc\r\nSampleRange=65536\r\n"
                  "[Channel1]\r\nChannelEnable=-1\r\nSampleRange=abc\r\n");
  const uint32_t enabled[] = {Value(addr::k3622, qmrmap::bAiEnable, 0), Value(addr::k3622, qmrmap::bAiEnable, 1)};
  m_boxes.answerPath(path);
  ai->OnBnClickedImport();
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_EQ(Value(addr::k3622, qmrmap::bAiRange, ch), 13u) << ch;
    EXPECT_EQ(Value(addr::k3622, qmrmap::bAiEnable, ch), enabled[ch]) << ch;
  }
  EXPECT_EQ(ai->RangeCode(0).ValueOr(-1), 13);
  EXPECT_EQ(ai->RangeCode(1).ValueOr(-1), 13);
  EXPECT_EQ(ai->Enable(0).ValueOr(255), 1);
  const QStringList boxes = m_boxes.messages();
  ASSERT_EQ(boxes.size(), 1);
  for (const char* named : {"[Channel0] ChannelEnable=abc", "[Channel0] SampleRange=65536", "[Channel1] ChannelEnable=-1",
                            "[Channel1] SampleRange=abc"})
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(named))) << named;
  EXPECT_TRUE(boxes[0].contains(path));
}

// Restore default: every channel back to its range's engineering value; the waveform hears of it.
TEST_F(AISettingsFile, RestoreDefaultShowsEngineeringValuesAgain) {
  SetModuleRanges(addr::k3622, 13);
  CDialogWaveForm* wave = MakeWave(2);
  P* ai = MakeAI(addr::k3622, 0x3622, 2, QStringLiteral("QMR-3622"), wave);
  ApplyFormat(ai, 2, 2, "mV", 100, 0);  // channel = count: every channel
  // Polled, because the waveform may take over the new range after the handler has returned.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return wave->RangeRecord().nMode == 2 && wave->RangeRecord().fMax == 100; }));
  EXPECT_EQ(kiv::itemText(ai, P::IDC_FIRST_UNIT + 1), QStringLiteral("mV"));
  ApplyFormat(ai, 3, 1, "", 0, 0);  // past the count: nothing changes
  EXPECT_EQ(ai->m_nShowType[0], 2);
  ai->OnBnClickedRestoreDefault();
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(ai->m_nShowType[size_t(n)], 0);
    EXPECT_EQ(ai->m_bCustom[size_t(n)], 0);
    EXPECT_EQ(kiv::itemText(ai, P::IDC_FIRST_UNIT + n), QStringLiteral("V"));
  }
  // Code 13 is 0 to 5 V, so the engineering maximum of 5 replaces the custom 100.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return wave->RangeRecord().nMode == 0 && wave->RangeRecord().fMax == 5; }));
}

}  // namespace

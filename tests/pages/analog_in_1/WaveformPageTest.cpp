// The eight-channel current and voltage page: even and odd range tables, its own conversion, the
// unit in the CSV header, the waveform fed with every channel's raw code, a failed read logged.
#include "pages/analog_in_1/CQMR3672.h"
#include "pages/base/CDialogWaveForm.h"
#include "tests/pages/analog_in_1/TimerAIFixture.h"

using namespace aitest;
using namespace qmrmap;

namespace {

TEST_F(TimerAI, CurrentAndVoltageChannelsWithUnitsAndWaveform) {
  const double raw[8] = {32768, 1000, 2000, 0, 4000, 5000, 6000, 7000};
  for (int ch = 0; ch < 8; ++ch) HoldRaw(addr::k3672, ch, raw[ch]);
  SetValue(addr::k3672, bAiRange, 2, 8);  // a code outside the current table
  auto* page = MakePage<CQMR3672>(0x3672, addr::k3672);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, 1463), QStringLiteral("QMR-3672AH "));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1334)), 0);  // 133
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1337)), 0);  // 131
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1336)), -1);
  EXPECT_EQ(page->UnitText(2).ValueOr(QString()), QString());
  EXPECT_EQ(page->UnitText(3).ValueOr(QString()), QStringLiteral("V"));

  kiv::test::TempDir dir;
  const QString path = dir.file("iv.csv");
  Record(page, path);
  for (int ch : {1, 2, 4, 5, 6, 7}) ASSERT_TRUE(kiv::test::click(page, 1262 + ch));
  StartManual(page);
  EXPECT_FALSE(kiv::isItemEnabled(page, 1010)) << "grounding is locked while acquiring";
  EXPECT_FALSE(kiv::isItemEnabled(page, 1334));
  EXPECT_TRUE(kiv::isItemEnabled(page, 1009));
  ASSERT_TRUE(Tick(page));

  EXPECT_EQ(Text(page, 1133), QStringLiteral("0.000"));
  EXPECT_EQ(Text(page, 1136), QStringLiteral("-30.000"));
  EXPECT_EQ(Text(page, 1134), QString());
  const QStringList lines = FileLines(path);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], Fields({"Time", "AI0(A)", "AI3(V)"}));
  EXPECT_EQ(lines[1].mid(20), Fields({"0.000", "-30.000"}));
  // Raw codes of every channel, checked or not.
  CDialogWaveForm* wave = page->WaveForm();
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(wave->DisplayMode(), 1);
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    ASSERT_EQ(wave->SampleCount(ch), 1);
    EXPECT_EQ(wave->Samples(ch).back(), raw[ch]);
  }

  // Raw codes in the edits and the file; the waveform goes on the same way.
  ASSERT_TRUE(kiv::test::choose(page, 1009, 1));
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1136), QStringLiteral("0"));
  EXPECT_EQ(FileLines(path).value(2).mid(20), Fields({"32768", "0"}));
  EXPECT_EQ(wave->SampleCount(0), 2);

  // A failed read is a row, its values not read, nothing recorded, the waveform unchanged.
  ClearLog();
  SetSilent(addr::k3672, true);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1136), QString());
  EXPECT_EQ(wave->SampleCount(0), 2);
  EXPECT_EQ(FileLines(path).size(), 3);
  EXPECT_EQ(LogTexts(), QStringList{"读取AD模拟量输入值失败！"});
}

// A refused range leaves the channel converting with the range it holds.
TEST_F(TimerAI, ARangeChangeSetsOneChannelFromItsKindsTable) {
  auto* page = MakePage<CQMR3672>(0x3672, addr::k3672);
  ASSERT_TRUE(kiv::test::choose(page, 1335, 1));  // voltage channel 1: "0 ～ 30V"
  ASSERT_TRUE(kiv::test::choose(page, 1338, 1));  // current channel 4: "0 ～ 10A"
  EXPECT_EQ(Value(addr::k3672, bAiRange, 1), 132u);
  EXPECT_EQ(Value(addr::k3672, bAiRange, 4), 134u);
  EXPECT_EQ(Value(addr::k3672, bAiRange, 0), 133u);
  SetSilent(addr::k3672, true);
  ASSERT_TRUE(kiv::test::choose(page, 1335, 0));
  EXPECT_EQ(LogCount(QStringLiteral("修改输入量程失败")), 1);
  EXPECT_EQ(page->RangeRead(1).ValueOr(-1), 132) << "the page keeps the code its module holds";
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1335)), 1) << "and shows it again";
}

}  // namespace

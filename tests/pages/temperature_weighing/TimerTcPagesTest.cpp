// The timer-polled pages of this family (QMR-3338 twelve thermocouple and NTC inputs, QMR-3766
// six mixed inputs) against the simulated modules: readings with burn-out and break marks, the
// settings they write at once, the limits of their typed values and refused writes.
#include "pages/base/AnalogRange.h"
#include "tests/pages/temperature_weighing/TimerTcFixture.h"
#include "tests/support/ReplyFaults.h"

#include <QComboBox>
#include <QRegularExpression>

#include <cstring>

using namespace twtest;
using namespace qmrmap;
namespace q3338 = kiv::temperature_weighing::q3338;
namespace q3766 = kiv::temperature_weighing::q3766;

// An S thermocouple with its burn-out flag shows the mark with its blank and records the number;
// raw-code display records the codes.
TEST_F(TimerTc, TwelveChannelPageMarksBurntOutThermocouples) {
  SetValue(kAddr3338, bAiRange, 0, 21);
  SetValue(kAddr3338, bAiBurnout, 0, 1);
  HoldRaw(kAddr3338, 1, 32768);
  auto* page = Open<CQMR3338>(0x3338, kAddr3338);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::comboItem(page, 1334)->currentText(), QStringLiteral("S型(0～1768℃)"));
  for (int ch = 2; ch < 12; ++ch) ASSERT_TRUE(kiv::test::click(page, q3338::kFirstCheck + ch));  // AI0, AI1 only
  const QString path = m_dir.filePath(QStringLiteral("tc12.csv"));
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1210), QStringLiteral("8888.8 "));
  ASSERT_TRUE(kiv::test::choose(page, 1209, 1));
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1211), QString::number(page->RawCode(1)));
  const QStringList lines = kiv::test::RecordedLines(path);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0(℃)", "AI1(℃)"}));
  EXPECT_TRUE(lines[1].contains(kiv::test::CsvFields({"8888.8"}))) << lines[1].toStdString();
  // This page's rows give the time of day with colons.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+-\\d\\d-\\d\\d:\\d\\d:\\d\\d:\\d\\d\\b")).match(lines[1]).hasMatch())
      << lines[1].toStdString();
  EXPECT_TRUE(lines[2].endsWith(PadCsvField(QString::number(page->RawCode(1))))) << lines[2].toStdString();
  ClosePage(page);
}

TEST_F(TimerTc, TwelveChannelPageWritesRangesEnablesAndNtcParameters) {
  auto* page = Open<CQMR3338>(0x3338, kAddr3338);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, q3338::kBValue), QStringLiteral("3435"));
  EXPECT_FLOAT_EQ(page->Rntc().ValueOr(0), 10.0f);
  // Copy row 11 (K) down: code 17 on every channel, each with its unit.
  SetValue(kAddr3338, bAiRange, 5, 2);
  ASSERT_TRUE(kiv::test::choose(page, 1334, 11));
  ASSERT_TRUE(kiv::test::click(page, q3338::kCopyRange));
  for (int ch = 0; ch < 12; ++ch) {
    EXPECT_EQ(Value(kAddr3338, bAiRange, ch), 17u) << ch;
    EXPECT_EQ(page->Unit(ch).ValueOr(QString()), QStringLiteral("℃")) << ch;
  }
  // B value 3435 goes high byte first; one past the register is refused.
  kiv::setItemText(page, q3338::kBValue, QStringLiteral("3435"));
  ASSERT_TRUE(kiv::test::click(page, q3338::kSetBValue));
  EXPECT_EQ(Holding(kAddr3338, 224), 0x0D6B);
  kiv::setItemText(page, q3338::kBValue, QStringLiteral("70000"));
  ASSERT_TRUE(kiv::test::click(page, q3338::kSetBValue));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
  EXPECT_EQ(Holding(kAddr3338, 224), 0x0D6B);
  EXPECT_EQ(page->BValue().ValueOr(0), 3435);
  // The nominal resistance goes as the float's bytes; a text that is no number is refused.
  kiv::setItemText(page, q3338::kRntc, QStringLiteral("4.7"));
  ASSERT_TRUE(kiv::test::click(page, q3338::kSetRntc));
  const float sent = 4.7f;
  uint8_t bytes[4];
  std::memcpy(bytes, &sent, sizeof bytes);
  EXPECT_EQ(Holding(kAddr3338, 225), uint16_t(bytes[0] << 8 | bytes[1]));
  EXPECT_EQ(Holding(kAddr3338, 226), uint16_t(bytes[2] << 8 | bytes[3]));
  m_boxes.clear();
  kiv::setItemText(page, q3338::kRntc, QStringLiteral("abc"));
  ASSERT_TRUE(kiv::test::click(page, q3338::kSetRntc));
  EXPECT_EQ(m_boxes.count(), 1);
  EXPECT_FLOAT_EQ(page->Rntc().ValueOr(0), 4.7f);
  // Refused writes put both edits back on what the module holds.
  kiv::setItemText(page, q3338::kBValue, QStringLiteral("4000"));
  kiv::setItemText(page, q3338::kRntc, QStringLiteral("22"));
  ClearLog();
  Refuse(kAddr3338, true);
  ASSERT_TRUE(kiv::test::click(page, q3338::kSetBValue));
  ASSERT_TRUE(kiv::test::click(page, q3338::kSetRntc));
  Refuse(kAddr3338, false);
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("设置B值失败"), QStringLiteral("设置Rntc失败")}));
  EXPECT_EQ(Text(page, q3338::kBValue), QStringLiteral("3435"));
  EXPECT_EQ(Text(page, q3338::kRntc), QString::asprintf("%f", double(4.7f)));
  // Calibration in tenths, truncated toward zero.
  for (const auto& [text, tenths] : {std::pair{"0.05", 0}, std::pair{"-0.15", -1}, std::pair{"2.57", 25}}) {
    kiv::setItemText(page, q3338::kCalibValue, QString::fromUtf8(text));
    ASSERT_TRUE(kiv::test::click(page, q3338::kCalibrate));
    EXPECT_EQ(int32_t(Scalar(kAddr3338, sCJC)), tenths) << text;
  }
  // A channel switched off goes to the module; the waveform follows the ticked channels.
  ASSERT_TRUE(kiv::test::click(page, q3338::kFirstCheck + 4));
  EXPECT_EQ(Value(kAddr3338, bAiEnable, 4), 0u);
  EXPECT_EQ(page->WaveRange().nMode, 0) << "the ticked channels share K";
  ClosePage(page);
}

// A range or enable the module refuses puts the control and the page's value back.
TEST_F(TimerTc, TimerPagesPutRefusedWritesBack) {
  const std::pair<uint32_t, int> pages[] = {{0x3338, kAddr3338}, {0x3766, kAddr3766}};
  for (const auto& [code, address] : pages) {
    SCOPED_TRACE(address);
    auto* page = Open<CTimerAIPage>(code, address);
    ASSERT_NE(page, nullptr);
    const int row = kiv::comboSelection(kiv::comboItem(page, 1334));
    const int32_t kept = page->RangeRead(0).ValueOr(-1);
    Refuse(address, true);
    ASSERT_TRUE(kiv::test::choose(page, 1334, row == 1 ? 2 : 1));
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1334)), row);
    EXPECT_EQ(page->RangeRead(0).ValueOr(-1), kept);
    ASSERT_TRUE(kiv::test::click(page, 1263));
    EXPECT_TRUE(Checked(page, 1263)) << "the module keeps the channel on";
    Refuse(address, false);
    EXPECT_EQ(LogCount(QStringLiteral("修改输入量程失败")), 1);
    ClearLog();
    ClosePage(page);
  }
}

TEST_F(TimerTc, MixedInputPageFormatsVoltagesAndMarksBrokenSensors) {
  SetValue(kAddr3766, bAiRange, 0, 13);
  SetValue(kAddr3766, bAiRange, 1, 17);
  SetValue(kAddr3766, bAiRange, 2, 11);
  SetValue(kAddr3766, bAiBurnout, 1, 1);
  for (int ch = 0; ch < 3; ++ch) HoldRaw(kAddr3766, ch, 32768);
  auto* page = Open<CQMR3766>(0x3766, kAddr3766);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
  StartManual(page);
  // Acquiring: the channel settings, the interval and Start lock; the rest stays usable.
  for (int id : {1334, 1262, 1282, 1584}) EXPECT_FALSE(kiv::isItemEnabled(page, id)) << id;
  for (int id : {1585, q3766::kFollow, q3766::kApply, q3766::kReadEnvTemp, q3766::kSetSafeTime, 1209})
    EXPECT_TRUE(kiv::isItemEnabled(page, id)) << id;
  ASSERT_TRUE(Tick(page));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d{4}V$")).match(Text(page, 1210)).hasMatch())
      << Text(page, 1210).toStdString();
  EXPECT_EQ(Text(page, 1211), QStringLiteral("8888.8"));
  QString fine;
  FormatRangeValueFine(11, unsigned(page->RawCode(2)), fine);
  EXPECT_EQ(Text(page, 1212), fine) << "a current range keeps the shared text";
  ASSERT_TRUE(kiv::test::click(page, 1585));
  ClosePage(page);
}

TEST_F(TimerTc, MixedInputPageClampsItsTestParametersAndFollowsAI0) {
  auto* page = Open<CQMR3766>(0x3766, kAddr3766);
  ASSERT_NE(page, nullptr);
  kiv::setItemText(page, q3766::kColdFixed, QStringLiteral("61"));
  page->OnEnKillfocusColdFixedValue();
  EXPECT_EQ(Text(page, q3766::kColdFixed), QStringLiteral("60"));
  EXPECT_EQ(LogCount(QStringLiteral("冷端固定值0~60")), 1);
  kiv::setItemText(page, q3766::kFilter, QStringLiteral("7"));
  kiv::setItemText(page, q3766::kCorrection, QStringLiteral("4000"));
  ASSERT_TRUE(kiv::test::click(page, q3766::kApply));
  EXPECT_EQ(Text(page, q3766::kCorrection), QStringLiteral("5000"));
  EXPECT_EQ(TestParamWords(page), (QStringList{"7", "60", "5000"}));
  // A refused record puts every field back on the one the module holds.
  const int frequency = kiv::comboSelection(kiv::comboItem(page, q3766::kFrequency));
  kiv::setItemText(page, q3766::kFilter, QStringLiteral("9"));
  kiv::setItemText(page, q3766::kColdFixed, QStringLiteral("20"));
  kiv::setComboSelection(kiv::comboItem(page, q3766::kFrequency), frequency == 0 ? 1 : 0);
  ClearLog();
  Refuse(kAddr3766, true);
  ASSERT_TRUE(kiv::test::click(page, q3766::kApply));
  Refuse(kAddr3766, false);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置设备测试参数失败")});
  EXPECT_EQ(Text(page, q3766::kFilter), QStringLiteral("7"));
  EXPECT_EQ(Text(page, q3766::kColdFixed), QStringLiteral("60"));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, q3766::kFrequency)), frequency);
  EXPECT_EQ(TestParamWords(page), (QStringList{"7", "60", "5000"}));
  // Channels 1..5 take AI0's row; AI0 keeps its range.
  const uint32_t ai0 = Value(kAddr3766, bAiRange, 0);
  kiv::setComboSelection(kiv::comboItem(page, 1334), 14);  // J, not written
  ASSERT_TRUE(kiv::test::click(page, q3766::kFollow));
  EXPECT_EQ(Value(kAddr3766, bAiRange, 0), ai0);
  for (int ch = 1; ch < 6; ++ch) EXPECT_EQ(Value(kAddr3766, bAiRange, ch), 16u) << ch;
  // The safe time keeps to the register.
  SetScalar(kAddr3766, sSafeTime, 30);
  kiv::setItemText(page, q3766::kSafeTime, QStringLiteral("70000"));
  ASSERT_TRUE(kiv::test::click(page, q3766::kSetSafeTime));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
  EXPECT_EQ(Scalar(kAddr3766, sSafeTime), 30u);
  ClosePage(page);
}

// A refused 应用 puts every test-parameter field back on the record the module holds, with its row.
TEST_F(TimerTc, MixedInputPagePutsARefusedTestParameterRecordBack) {
  auto* page = Open<CQMR3766>(0x3766, kAddr3766);
  ASSERT_NE(page, nullptr);
  const QStringList held = TestParamWords(page);
  const auto combos = [&] {
    QList<int> rows;
    for (int id : {q3766::kFrequency, q3766::kColdSelect, q3766::kColdChannel, q3766::kMeasureMode})
      rows << kiv::comboSelection(kiv::comboItem(page, id));
    return rows;
  };
  const auto edits = [&] {
    return QStringList{Text(page, q3766::kFilter), Text(page, q3766::kColdFixed), Text(page, q3766::kCorrection)};
  };
  const QList<int> shown = combos();
  ASSERT_EQ(edits(), held);
  ASSERT_FALSE(shown.contains(-1));
  for (int id : {q3766::kFrequency, q3766::kColdSelect, q3766::kColdChannel, q3766::kMeasureMode}) {
    QComboBox* c = kiv::comboItem(page, id);
    kiv::setComboSelection(c, (kiv::comboSelection(c) + 1) % c->count());
  }
  kiv::setItemText(page, q3766::kFilter, QStringLiteral("9"));
  kiv::setItemText(page, q3766::kColdFixed, QStringLiteral("33"));
  kiv::setItemText(page, q3766::kCorrection, QStringLiteral("6000"));
  WithModule(kAddr3766, [](sim::SimModule& m, sim::CallModule&) { m.faults.refuseWrites = true; });
  ASSERT_TRUE(kiv::test::click(page, q3766::kApply));
  WithModule(kAddr3766, [](sim::SimModule& m, sim::CallModule&) { m.faults.refuseWrites = false; });
  EXPECT_EQ(LogCount(QStringLiteral("设置设备测试参数失败")), 1);
  EXPECT_EQ(TestParamWords(page), held);
  EXPECT_EQ(edits(), held);
  EXPECT_EQ(combos(), shown);
  ClosePage(page);
}

// Started on a silent module that then answers: the first tick reads again the ranges, the
// enables and the NTC parameters the start-up could not read, and the values come; a tick that
// fails while silent is a row.
TEST_F(TimerTc, TheTwelveChannelPageAsksAgainForWhatItsStartUpCouldNotRead) {
  SetValue(kAddr3338, bAiRange, 0, 21);
  SetSilent(kAddr3338, true);
  auto* page = Open<CQMR3338>(0x3338, kAddr3338);
  ASSERT_NE(page, nullptr);
  ClearLog();
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(LogCount(QStringLiteral("读取AD模拟量输入值失败！")), 1);
  SetSilent(kAddr3338, false);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(kiv::comboItem(page, 1334)->currentText(), QStringLiteral("S型(0～1768℃)"));
  EXPECT_EQ(kiv::isChecked(page, q3338::kFirstCheck), kiv::BST_CHECKED);
  EXPECT_EQ(Text(page, q3338::kBValue), QStringLiteral("3435"));
  ASSERT_TRUE(Tick(page));
  EXPECT_FALSE(Text(page, 1210).isEmpty());
  ClosePage(page);
}

// The same for the six-channel page: its test parameters, enables and safe time come with the ranges.
TEST_F(TimerTc, TheSixChannelPageAsksAgainForWhatItsStartUpCouldNotRead) {
  SetScalar(kAddr3766, sSafeTime, 30);
  SetSilent(kAddr3766, true);
  auto* page = Open<CQMR3766>(0x3766, kAddr3766);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, q3766::kFrequency)), -1);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  SetSilent(kAddr3766, false);
  ASSERT_TRUE(Tick(page));
  EXPECT_GE(kiv::comboSelection(kiv::comboItem(page, q3766::kFrequency)), 0);
  EXPECT_FALSE(Text(page, q3766::kSafeTime).isEmpty());
  EXPECT_EQ(kiv::isChecked(page, q3766::kFirstCheck), kiv::BST_CHECKED);
  ASSERT_TRUE(Tick(page));
  EXPECT_FALSE(Text(page, page->ModelRow().valueIds[0]).trimmed().isEmpty());
  ClosePage(page);
}

TEST_F(TimerTc, SilentTimerModulesLogTheirStartUpFailures) {
  auto* ntc = Open<CQMR3338>(0x3338, kAddr3338 + kSilentTwin);
  ASSERT_NE(ntc, nullptr);
  EXPECT_EQ(LogTexts(), (QStringList{"获取AI通道使能状态失败", "读取输入量程失败", "获取B值失败", "获取Rntc失败"}));
  // Enables not read: no box shows a state, and a click writes none of them.
  for (int ch = 0; ch < 12; ++ch) {
    EXPECT_EQ(kiv::isChecked(ntc, q3338::kFirstCheck + ch), kiv::BST_INDETERMINATE) << ch;
    EXPECT_EQ(kiv::isChecked(ntc->WaveForm(), CDialogWaveForm::IDC_FIRST_CHECK + ch), kiv::BST_INDETERMINATE) << ch;
  }
  SentFrames();
  ASSERT_TRUE(kiv::test::click(ntc, q3338::kFirstCheck + 3));
  EXPECT_EQ(kiv::isChecked(ntc, q3338::kFirstCheck + 3), kiv::BST_INDETERMINATE);
  EXPECT_TRUE(SentFrames().empty());
  ClearLog();
  auto* mixed = Open<CQMR3766>(0x3766, kAddr3766 + kSilentTwin);
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(LogTexts(), (QStringList{"获取设备信息失败，或将引起不可预计问题", "获取设备测试参数失败", "获取AI通道使能状态失败",
                                     "读取输入量程失败", "读取安全通信时间失败"}));
  EXPECT_EQ(kiv::itemText(mixed, q3766::kSafeTime), QString()) << "no time shown that was not read";
  StartManual(mixed);
  ASSERT_TRUE(Tick(mixed));
  EXPECT_EQ(LogCount(QStringLiteral("读取AD模拟量输入值失败！")), 1);
  ClosePage(ntc);
  ClosePage(mixed);
}

// Test parameters the module did not give show nothing, and 应用 writes none of them: it reads
// them first and sends what the module gave beside what the user chose. The environment
// temperature read that fails shows no reading.
TEST_F(TimerTc, MixedInputPageTestParametersNotReadAreNeitherShownNorWritten) {
  auto spans = kiv::test::FailedReadSpans(*m_bus, kAddr3766);
  const auto refuse = [&](bool refused) {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    if (refused) *spans = {{kTestPara, kTestParaRegs}};
    else spans->clear();
  };
  refuse(true);
  auto* page = Open<CQMR3766>(0x3766, kAddr3766);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(LogCount(QStringLiteral("获取设备测试参数失败")), 1);
  for (int id : {q3766::kFrequency, q3766::kColdSelect, q3766::kColdChannel, q3766::kMeasureMode})
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, id)), -1) << id;
  for (int id : {q3766::kColdFixed, q3766::kFilter, q3766::kCorrection}) EXPECT_EQ(Text(page, id), QString()) << id;
  ASSERT_TRUE(kiv::test::choose(page, q3766::kFrequency, 1));  // 60Hz
  SentFrames();
  ClearLog();
  ASSERT_TRUE(kiv::test::click(page, q3766::kApply));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("获取设备测试参数失败")});
  for (const QByteArray& f : SentFrames()) EXPECT_TRUE(f.size() < 2 || (f[1] != 6 && f[1] != 16)) << "a write";
  refuse(false);
  STestParams module{};
  module.b[q3766::kFilterByte] = 9;
  const uint16_t fixed = 33, correction = 7777;
  std::memcpy(module.b + q3766::kColdFixedWord, &fixed, 2);
  std::memcpy(module.b + q3766::kCorrectionWord, &correction, 2);
  ASSERT_NE(QMR8642K_SetTestPara(page->Handle(), page->m_nAddress, &module), 0);
  const QStringList held{"9", "33", "7777"};
  ASSERT_EQ(TestParamWords(page), held);
  ASSERT_TRUE(kiv::test::click(page, q3766::kApply));
  EXPECT_EQ(TestParamWords(page), held) << "the module's values went back as it gave them";
  EXPECT_EQ(page->TestParams().Value().b[q3766::kFrequencyByte], 1) << "the user's choice";
  EXPECT_EQ(Text(page, q3766::kFilter), held.value(0));
  // A reading, then a read that fails: no reading shown.
  ASSERT_TRUE(kiv::test::click(page, q3766::kReadEnvTemp));
  ASSERT_FALSE(Text(page, q3766::kEnvTemp).isEmpty());
  SetSilent(kAddr3766, true);
  ASSERT_TRUE(kiv::test::click(page, q3766::kReadEnvTemp));
  EXPECT_EQ(LogCount(QStringLiteral("读取环境温度失败")), 1);
  EXPECT_EQ(Text(page, q3766::kEnvTemp), QString());
  ClosePage(page);
}

// Enables the module did not give: the boxes show no state and every value stays usable; a click
// reads the enables first and writes only once they are read, the others as the module keeps them.
TEST_F(TimerTc, MixedInputPageReadsUnreadEnablesBeforeItWritesOne) {
  SetValue(kAddr3766, bAiEnable, 4, 0);
  auto spans = std::make_shared<kiv::test::ReadSpans>(kiv::test::ReadSpans{{blockAddr(bAiEnable, 0), 2 * kMaxChannels}});
  WithModule(kAddr3766, [&](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsIn>(spans));
    return 0;
  });
  auto* page = Open<CQMR3766>(0x3766, kAddr3766);
  ASSERT_NE(page, nullptr);
  for (int ch = 0; ch < 6; ++ch) {
    EXPECT_EQ(kiv::isChecked(page, q3766::kFirstCheck + ch), kiv::BST_INDETERMINATE) << ch;
    EXPECT_TRUE(kiv::isItemEnabled(page, page->ModelRow().valueIds[size_t(ch)])) << ch;
  }
  ClearLog();
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, q3766::kFirstCheck + 1));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("获取AI通道使能状态失败")});
  for (const QByteArray& f : SentFrames()) EXPECT_TRUE(f.size() < 2 || (f[1] != 6 && f[1] != 16)) << "a write";
  for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(kiv::isChecked(page, q3766::kFirstCheck + ch), kiv::BST_INDETERMINATE) << ch;
  WithModule(kAddr3766, [&](sim::SimModule&, sim::CallModule&) {
    spans->clear();
    return 0;
  });
  ASSERT_TRUE(kiv::test::click(page, q3766::kFirstCheck + 1));  // no state -> ticked: AI1 on
  for (int ch = 0; ch < 6; ++ch) {
    EXPECT_EQ(Value(kAddr3766, bAiEnable, ch), ch == 4 ? 0u : 1u) << ch;
    EXPECT_EQ(kiv::isChecked(page, q3766::kFirstCheck + ch), ch == 4 ? kiv::BST_UNCHECKED : kiv::BST_CHECKED) << ch;
  }
  EXPECT_FALSE(kiv::isItemEnabled(page, page->ModelRow().valueIds[4]));
  ASSERT_TRUE(kiv::test::click(page, q3766::kFirstCheck + 1));  // a read box is on or off only
  EXPECT_EQ(kiv::isChecked(page, q3766::kFirstCheck + 1), kiv::BST_UNCHECKED);
  EXPECT_EQ(Value(kAddr3766, bAiEnable, 1), 0u);
  ClosePage(page);
}

// The start-up reads go out in the module's order: identity, test parameters, the six ranges,
// the enables, the safe time.
TEST_F(TimerTc, MixedInputPageReadsItsSettingsInOrder) {
  SentFrames();
  auto* page = Open<CQMR3766>(0x3766, kAddr3766);
  ASSERT_NE(page, nullptr);
  std::vector<int> starts;
  for (const QByteArray& f : SentFrames())
    if (f.size() >= 6 && uint8_t(f[0]) == kAddr3766) starts.push_back((uint8_t(f[2]) << 8) | uint8_t(f[3]));
  const auto at = [&](auto is) { return std::find_if(starts.begin(), starts.end(), is) - starts.begin(); };
  const auto identity = at([](int s) { return s >= 9000 && s < kSystem; });
  const auto params = at([](int s) { return s == kTestPara; });
  const auto ranges = at([](int s) { return s == blockAddr(bAiRange, 0); });
  const auto enables = at([](int s) { return s == blockAddr(bAiEnable, 0); });
  const auto safeTime = at([](int s) { return s == scalarAddr(sSafeTime); });
  EXPECT_LT(safeTime, qsizetype(starts.size()));
  EXPECT_LT(identity, params);
  EXPECT_LT(params, ranges);
  EXPECT_LT(ranges, enables);
  EXPECT_LT(enables, safeTime);
  ClosePage(page);
}

// Ranges not read at start-up: no selection and no value until a tick reads them again (here
// after a first tick whose range reads get no reply).
TEST_F(TimerTc, RangesNotReadShowNoValueUntilReadAgain) {
  struct Case {
    uint32_t code;
    int address;
    int rangeReads;  // a tick's reads of the ranges
    bool unitHeader;
  };
  for (const Case c : {Case{0x3338, kAddr3338, 1, true}, Case{0x3766, kAddr3766, 6, false}}) {
    SCOPED_TRACE(c.code);
    ClearLog();
    SetValue(c.address, bAiRange, 0, 13);
    HoldRaw(c.address, 0, 40000);
    const auto faults = [&](bool badCrc, int unanswered) {
      kiv::test::SetReplyFaults(*m_bus, c.address, badCrc, unanswered);
    };
    faults(true, 0);
    auto* page = Open<CTimerAIPage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(LogCount(QStringLiteral("读取输入量程失败")), 1) << LogTexts().join('|').toStdString();
    QComboBox* range = kiv::comboItem(page, page->ModelRow().rangeIds[0]);
    EXPECT_EQ(kiv::comboSelection(range), -1);
    const int value = page->ModelRow().valueIds[0];
    faults(false, c.rangeReads);
    kiv::test::TempDir dir;
    const QString path = dir.file("unknown.csv");
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(page->RawCode(0), 40000);
    EXPECT_EQ(kiv::itemText(page, value), QString());
    ASSERT_TRUE(Tick(page));
    EXPECT_TRUE(page->RangesKnown());
    EXPECT_EQ(page->RangeRead(0).ValueOr(-1), 13);
    EXPECT_EQ(kiv::comboSelection(range), kiv::timer_ai::RangeIndex(page->ModelRow().table, 13));
    EXPECT_FALSE(kiv::itemText(page, value).isEmpty());
    EXPECT_EQ(LogCount(QStringLiteral("读取输入量程失败")), 1);
    // A header with units waits for the codes: it comes with the first row that has them.
    const QStringList lines = kiv::test::RecordedLines(path);
    ASSERT_EQ(lines.size(), c.unitHeader ? 2 : 3) << lines.join('|').toStdString();
    EXPECT_FALSE(lines[0].contains(QStringLiteral("()"))) << lines[0].toStdString();
    ClosePage(page);
  }
}

// The module takes 50 ms to apply a range: the first reading after a range write waits out the
// rest of that pause on the page's clock (the window is not held); later readings do not wait.
TEST_F(TimerTc, MixedInputPageReadsNoSoonerThanItsPauseAfterARangeWrite) {
  const kiv::pages::PageRow* row = kiv::pages::FindPageRow(0x3766);
  ASSERT_NE(row, nullptr);
  CQMR3766* page = nullptr;
  for (const kiv::pages::PageCreatorEntry& e : m_creators)
    if (std::strcmp(e.className, row->className) == 0) page = dynamic_cast<CQMR3766*>(e.create(*row, kCom, kAddr3766));
  ASSERT_NE(page, nullptr);
  page->SetContext(ClockedContext(), row);
  page->Create(row->templateId, nullptr);
  m_pages.push_back(page);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Recorder() != nullptr && page->RangesKnown(); }));
  ASSERT_TRUE(kiv::test::choose(page, page->ModelRow().rangeIds[0], 1));
  const kiv::Clock::time_point written = m_pageClock.now();
  StartManual(page);
  const int before = page->ResultsShown();
  page->OnTimer(kiv::timer_ai::kAcquireTimer);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return m_pageClock.nextDeadline() != kiv::Clock::time_point::max(); }));
  EXPECT_EQ(m_pageClock.nextDeadline() - written, std::chrono::milliseconds(50));
  kiv::test::processEvents();
  EXPECT_EQ(page->ResultsShown(), before) << "no reading inside the pause";
  m_pageClock.set(m_pageClock.nextDeadline());
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ResultsShown() > before; }));
  EXPECT_TRUE(Tick(page)) << "the next reading does not wait";
  ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
}

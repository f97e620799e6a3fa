// The eight-channel sampling pages with a row of controls per channel (QMR-3908HD, QMR-3908HE)
// against the simulated modules: the conversions, the start-up read of a silent module, acquisition
// with signed and 24-bit values, the watchdog's time and mode, the sample rate, the channel
// settings and the configuration file.
#include "pages/family_bases/AIModuleConfig.h"
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/family_bases/EightChannelSampling.h"
#include "pages/temperature_weighing/SamplingChannelModels.h"
#include "tests/pages/temperature_weighing/TemperatureFixture.h"
#include "tests/support/FailWritesAt.h"

using namespace twtest;
using namespace qmrmap;
namespace ec = kiv::eight_channel;

namespace {

// Two modules share this code, so the silent page differs from the answering one only in that its
// module gives no reply.
constexpr uint32_t kCode3908HD = 0x3596037F;
constexpr uint32_t kCode3908HE = 0x4908;
// 61 and 63 answer; 62 is silenced at the end of SetUp, after all three modules were added.
constexpr int kAddr3908HD = 61, kSilent3908HD = 62, kAddr3908HE = 63;
// Control ids of the page. The tests also use some as plain numbers: 1282 is the interval edit,
// 1283 the safe time edit, 1262 + channel the enable box and 1334 + channel the range box, so 1265
// is AI3's enable and 1336 is AI2's range.
constexpr int kStart = 1584, kStop = 1585, kSafeMode = 2449, kSampleRate = 2554;
// Ids of channel 0's value and unit texts; the other channels follow one by one, so channel 2's
// unit is 1590 + 2 = 1592.
constexpr int kFirstValue = 1133, kFirstUnit = 1590;

// Returns the text alone and drops the number. The text starts as "old", so a case that expects an
// empty string proves that the conversion clears it and doesn't just leave it untouched.
QString Convert(const ec::SEightChannelModel& row, const ec::SChannelShow& show, int32_t raw) {
  float value = 0;
  QString text = QStringLiteral("old");
  ec::ConvertSample(row, 65535, show, raw, value, text);
  return text;
}

// Fixture for the page tests. A test first puts values or faults into a simulated module, then
// opens the page, because opening is when the page reads its settings; a fault attached after Open
// meets only later requests. The controls are then driven by id, and the result is checked on the
// page, in the log and in the module's own registers.
class SamplingChannels : public Temperature {
 protected:
  void SetUp() override {
    for (int address : {kAddr3908HD, kSilent3908HD}) AddModule(address, kCode3908HD);
    AddModule(kAddr3908HE, kCode3908HE);
    Temperature::SetUp();
    SetSilent(kSilent3908HD, true);
  }
  // Waits until the page has shown its parameters, so a test can check the controls at once. It
  // returns a value, and ASSERT macros need a void function, so failures here are only recorded;
  // the caller must test the pointer itself. A wait that times out still returns the page.
  CEightChannelAIPage* Open(uint32_t code, int address) {
    auto* page = MakePage<CEightChannelAIPage>(code, address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    }
    return page;
  }
  // Starts at a short interval and waits until `shown` more readings were shown.
  void Acquire(CEightChannelAIPage* page, int shown = 2) {
    page->show();
    // Counted before the click, so readings of an earlier run don't satisfy the wait. Acquisition
    // is still running on return and the caller clicks stop. A failed ASSERT here leaves only this
    // helper, not the test that called it.
    const int from = page->ReadingsShown();
    kiv::setItemText(page, 1282, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= from + shown; }));
  }
};

}  // namespace

// Display types 0 and 2 with the row's format, type 1 the value itself, an unknown type nothing.
TEST(SamplingConversion, SignedValuesOverTheRowsScale) {
  using kiv::temperature_weighing::kModel3908HD;
  // Range 8 expects raw / 10000 with four decimals: 12345 gives 1.2345 and -50000 gives -5.0000.
  // The custom scale divides by 100000, so raw 50000 on 0..100 gives 0 + 100 * 50000 / 100000 =
  // 50, the middle of the scale and not its end.
  const struct {
    ec::SChannelShow show;
    int32_t raw;
    const char* text;
  } cases[] = {
      {{.range = 8}, 12345, "1.2345"},
      {{.range = 8}, -50000, "-5.0000"},
      {{.range = 8}, 50000, "5.0000"},
      {{.range = 8, .showType = ec::kShowRaw}, -50000, "-50000"},
      // min + (max - min) * raw / 100000: raw 0 is the custom minimum
      {{.range = 8, .showType = ec::kShowCustom, .max = 100, .min = 0}, 50000, "50.0000"},
      {{.range = 8, .showType = ec::kShowCustom, .max = 100, .min = 0}, 0, "0.0000"},
      {{.range = 8, .showType = 7}, 12345, ""},
  };
  for (const auto& c : cases) {
    // Raw values repeat between cases (12345 is both the first and the last), so only the raw
    // value and the display type together tell which case failed.
    SCOPED_TRACE(c.raw);
    SCOPED_TRACE(c.show.showType);
    EXPECT_EQ(Convert(kModel3908HD, c.show, c.raw), QString::fromUtf8(c.text));
  }
}

TEST(SamplingConversion, TwentyFourBitCodesOverTheAlternativeRanges) {
  using kiv::temperature_weighing::kModel3908HE;
  // Codes here are unsigned, from 0 to 16777215 (2^24 - 1), and the lowest code is the bottom of
  // the range: on range 8, 0 gives -10 and the top code -10 + 20 = 10. The custom scale spans the
  // same codes, so the top code gives the full 100. The same range number 8 ended at 5 on the
  // other model, so a range code has a meaning only together with its model's row.
  const struct {
    ec::SChannelShow show;
    int32_t raw;
    const char* text;
  } cases[] = {
      {{.range = 8}, 0, "-10.000"},
      {{.range = 8}, 16777215, "10.000"},
      {{.range = 77}, 16777215, "20.000"},
      {{.range = 8, .showType = ec::kShowCustom, .max = 100, .min = 0}, 16777215, "100.000"},
      {{.range = 8, .showType = ec::kShowRaw}, 16777215, "16777215"},
  };
  for (const auto& c : cases) {
    // The expected text names the case because it is different in each one, while the raw value
    // 16777215 occurs in four of the five.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Convert(kModel3908HE, c.show, c.raw), QString::fromUtf8(c.text));
  }
}

TEST_F(SamplingChannels, Page3908HDShowsTheModulesSettingsAndRecordsSignedValues) {
  // Only channels 0 and 1 are on. This decides the columns of the recorded file and leaves channel
  // 2 as the disabled channel whose value must stay empty.
  for (int ch = 0; ch < 8; ++ch) SetValue(kAddr3908HD, bAiEnable, ch, ch < 2 ? 1 : 0);
  SetScalar(kAddr3908HD, sSafeTime, 40);
  SetScalar(kAddr3908HD, sSafeMode, 1);
  HoldRaw(kAddr3908HD, 0, 12345);
  HoldRaw(kAddr3908HD, 1, -50000);
  auto* page = Open(kCode3908HD, kAddr3908HD);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, 1283), QStringLiteral("40"));
  EXPECT_EQ(kiv::comboItem(page, kSafeMode)->currentText(), QStringLiteral("超时后输出安全状态"));
  // Channel 1 is the last one on and channel 2 the first one off, so a box shifted by one channel
  // would fail one of these two checks.
  EXPECT_TRUE(Checked(page, 1263));
  EXPECT_FALSE(Checked(page, 1264));
  EXPECT_EQ(kiv::comboItem(page, 1334)->currentText(), QStringLiteral("-5 ～ +5V"));
  EXPECT_EQ(Text(page, kFirstUnit), QStringLiteral("V"));
  const QString path = m_dir.filePath(QStringLiteral("hd.csv"));
  // Recording is set up before the start, so the recorder is already on when the first reading
  // arrives.
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  Acquire(page);
  // Waits for the header and at least one row. It must be an ASSERT, since lines[0] and lines[1]
  // are indexed below and a shorter list would be read past its end.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 2; }));
  // These three checks belong before the stop click, as they are about the state while acquiring.
  EXPECT_FALSE(kiv::isItemEnabled(page, 1262)) << "the channel boxes lock while acquiring";
  EXPECT_FALSE(kiv::isItemEnabled(page, 1334));
  EXPECT_TRUE(kiv::isItemEnabled(page, kSafeMode)) << "the safe mode stays usable";
  ASSERT_TRUE(kiv::test::click(page, kStop));
  EXPECT_EQ(Text(page, kFirstValue), QStringLiteral("1.2345"));
  EXPECT_EQ(Text(page, kFirstValue + 1), QStringLiteral("-5.0000"));
  EXPECT_EQ(Text(page, kFirstValue + 2), QString()) << "a disabled channel shows nothing";
  const QStringList lines = kiv::test::RecordedLines(path);
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0(V)", "AI1(V)"}));
  // Only the end of the row is compared, because it begins with the time, which differs on every
  // run.
  EXPECT_TRUE(lines[1].endsWith(kiv::test::CsvFields({"1.2345", "-5.0000"}))) << lines[1].toStdString();
  // The waveform's lower raw limit must be negative too, matching the raw value of -5 V on this
  // range.
  EXPECT_EQ(page->WaveForm()->m_nRawMin, -50000);
  ClosePage(page);
}

TEST_F(SamplingChannels, SilentPage3908HDReportsEachUnreadSetting) {
  auto* page = Open(kCode3908HD, kSilent3908HD);
  ASSERT_NE(page, nullptr);
  // One row for each of the four settings: a failed read must neither stop the ones after it nor
  // be reported twice.
  for (const char* text : {"获取安全通信模式失败!", "获取安全通信时间失败!", "获取通道使能状态失败!", "获取通道量程失败!"})
    EXPECT_EQ(LogCount(QString::fromUtf8(text)), 1) << text;
  EXPECT_EQ(Text(page, 1283), QString());
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, kSafeMode)), -1);
  // Failures while opening go to the log only; no message box may hold up the page.
  EXPECT_TRUE(m_boxes.messages().isEmpty());
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::isChecked(page, 1262 + ch), kiv::BST_INDETERMINATE) << "unread enables show no state";
    EXPECT_EQ(page->Enabled(ch), 1) << "and count as on";
  }
  ClosePage(page);
}

// The page's own range: 5..65535 only, anything else "数据错误!" and nothing written.
TEST_F(SamplingChannels, Page3908HDSafeTimeKeepsToItsRange) {
  auto* page = Open(kCode3908HD, kAddr3908HD);
  ASSERT_NE(page, nullptr);
  // Set after the page has opened, as a known value that every refused entry must leave in the
  // module.
  SetScalar(kAddr3908HD, sSafeTime, 30);
  // 4 and 65536 lie just outside the two limits; 0 and "abc" stand for zero and for text that is
  // no number.
  for (const char* refused : {"0", "4", "65536", "abc"}) {
    SCOPED_TRACE(refused);
    // Without this the messages would add up over the loop and the comparison with a single
    // message would fail from the second entry on.
    m_boxes.clear();
    kiv::setItemText(page, 1283, QString::fromUtf8(refused));
    ASSERT_TRUE(kiv::test::click(page, 1351));
    EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("数据错误!")});
    EXPECT_EQ(Scalar(kAddr3908HD, sSafeTime), 30u) << "nothing written";
  }
  // The upper limit itself is accepted.
  kiv::setItemText(page, 1283, QStringLiteral("65535"));
  ASSERT_TRUE(kiv::test::click(page, 1351));
  EXPECT_EQ(Scalar(kAddr3908HD, sSafeTime), 65535u);
  EXPECT_EQ(LogCount(QStringLiteral("设置安全通信时间成功!")), 1);
  ClosePage(page);
}

TEST_F(SamplingChannels, Page3908HDSafeModeGoesBackWhenRefused) {
  // Starts from mode 0, so that choosing entry 1 is a real change and its arrival in the module
  // proves a write.
  SetScalar(kAddr3908HD, sSafeMode, 0);
  auto* page = Open(kCode3908HD, kAddr3908HD);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::choose(page, kSafeMode, 1));
  EXPECT_EQ(Scalar(kAddr3908HD, sSafeMode), 1u);
  // Refusal covers just this one choice. The box has already moved to entry 0 when the write
  // fails, so the page has to put it back to 1.
  Refuse(kAddr3908HD, true);
  ASSERT_TRUE(kiv::test::choose(page, kSafeMode, 0));
  Refuse(kAddr3908HD, false);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, kSafeMode)), 1) << "the mode the module keeps";
  EXPECT_EQ(LogCount(QStringLiteral("设置安全通信模式失败!")), 1);
  EXPECT_EQ(Scalar(kAddr3908HD, sSafeMode), 1u);
  ClosePage(page);
}

// A file of the page's model sets the module's enables and ranges; another model's file is refused.
TEST_F(SamplingChannels, Page3908HDImportWritesTheFilesEnables) {
  auto* page = Open(kCode3908HD, kAddr3908HD);
  ASSERT_NE(page, nullptr);
  SAIModuleConfig cfg;
  cfg.nChannelCount = 8;
  for (int ch = 0; ch < 8; ++ch) {
    // Even channels on, odd ones off. Both files below carry these same settings and differ in the
    // model they name.
    cfg.byEnable[ch] = ch % 2 == 0 ? 1 : 0;
    cfg.nRange[ch] = 8;
    cfg.nShowType[ch] = ch == 2 ? ec::kShowRaw : ec::kShowEngineering;
  }
  const QString foreign = m_dir.filePath(QStringLiteral("other.ini"));
  cfg.strModel = QStringLiteral("QMR-3908HE");
  ASSERT_TRUE(WriteAIModuleConfigIni(foreign, cfg));
  m_boxes.answerPath(foreign);
  ASSERT_TRUE(kiv::test::click(page, 1356));
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件失败")), 1);
  // Channel 1 is the telling one: the file would switch it off, so a 1 here shows that the refused
  // file wrote nothing to it.
  EXPECT_EQ(Value(kAddr3908HD, bAiEnable, 1), 1u) << "nothing written";

  const QString own = m_dir.filePath(QStringLiteral("QMR-3908HD.ini"));
  cfg.strModel = QStringLiteral("QMR-3908HD");
  ASSERT_TRUE(WriteAIModuleConfigIni(own, cfg));
  m_boxes.answerPath(own);
  ASSERT_TRUE(kiv::test::click(page, 1356));
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件完成")), 1);
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Value(kAddr3908HD, bAiEnable, ch), ch % 2 == 0 ? 1u : 0u);
    EXPECT_EQ(Checked(page, 1262 + ch), ch % 2 == 0);
  }
  // Channel 2 is enabled by the file, being even, so its empty unit comes from the raw display
  // type and not from a disabled channel.
  EXPECT_EQ(Text(page, kFirstUnit + 2), QString()) << "a raw-code channel has no unit";
  EXPECT_EQ(Text(page, kFirstUnit), QStringLiteral("V"));
  ClosePage(page);
}

// The 24-bit codes over the alternative range table, through the value registers; a range code of
// no row of the table shows no range but its unit.
TEST_F(SamplingChannels, Page3908HEReadsTwentyFourBitCodes) {
  // Has to be in the module before the page opens, since the range boxes are filled from what the
  // opening reads.
  SetValue(kAddr3908HE, bAiRange, 2, 75);  // "0 ～ +500mV" is not one of the page's ranges
  HoldRaw(kAddr3908HE, 0, 16777215);
  HoldRaw(kAddr3908HE, 1, 0);
  auto* page = Open(kCode3908HE, kAddr3908HE);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::comboItem(page, kSampleRate)->currentText(), QStringLiteral("10Hz"));
  EXPECT_EQ(kiv::comboItem(page, 1334)->currentText(), QStringLiteral("-10 ～ +10V"));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1336)), -1);
  EXPECT_EQ(Text(page, kFirstUnit + 2), QStringLiteral("mV"));
  Acquire(page);
  ASSERT_TRUE(kiv::test::click(page, kStop));
  EXPECT_EQ(Text(page, kFirstValue), QStringLiteral("10.000"));
  EXPECT_EQ(Text(page, kFirstValue + 1), QStringLiteral("-10.000"));
  ClosePage(page);
}

// Only the safe time refused: a row, the edit empty, the other settings read.
TEST_F(SamplingChannels, Page3908HELogsARefusedSafeTimeRead) {
  // The module holds a real 40, so the empty edit below can only come from the refused read.
  SetScalar(kAddr3908HE, sSafeTime, 40);
  WithModule(kAddr3908HE, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(scalarAddr(sSafeTime), 2));
  });
  auto* page = Open(kCode3908HE, kAddr3908HE);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(LogCount(QStringLiteral("获取安全通信时间失败!")), 1);
  EXPECT_EQ(Text(page, 1283), QString());
  EXPECT_EQ(kiv::comboItem(page, kSampleRate)->currentText(), QStringLiteral("10Hz"));
  ClosePage(page);
}

TEST_F(SamplingChannels, Page3908HELogsARefusedSampleRateRead) {
  WithModule(kAddr3908HE, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(scalarAddr(sSampleRate), 1));
  });
  auto* page = Open(kCode3908HE, kAddr3908HE);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(LogCount(QStringLiteral("读取采样率失败")), 1) << LogTexts().join('|').toStdString();
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, kSampleRate)), -1);
  // With no rate ever read the box is locked as well as empty. A rate that was read earlier keeps
  // both its text and its usable box, as the next test shows.
  EXPECT_FALSE(kiv::isItemEnabled(page, kSampleRate));
  ClosePage(page);
}

// Start reads again what the opening could not (here the safe time): a rate read before keeps its
// value when its read again is refused, with the row.
TEST_F(SamplingChannels, Page3908HEKeepsARateReadBeforeWhenItsReadAgainFails) {
  // The safe time serves only to leave something unread at opening; that is what makes the start
  // read the settings again.
  WithModule(kAddr3908HE, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(scalarAddr(sSafeTime), 2));
  });
  auto* page = Open(kCode3908HE, kAddr3908HE);
  ASSERT_NE(page, nullptr);
  // The precondition of the test: the rate must have been read once. The fault on the rate is
  // therefore attached after this line; attached before Open it would give the never-read case of
  // the test above.
  ASSERT_EQ(kiv::comboItem(page, kSampleRate)->currentText(), QStringLiteral("10Hz"));
  WithModule(kAddr3908HE, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(scalarAddr(sSampleRate), 1));
  });
  // One reading is enough, as only the reading again at the start matters here.
  Acquire(page, 1);
  ASSERT_TRUE(kiv::test::click(page, kStop));
  EXPECT_EQ(LogCount(QStringLiteral("读取采样率失败")), 1);
  EXPECT_EQ(kiv::comboItem(page, kSampleRate)->currentText(), QStringLiteral("10Hz"));
  EXPECT_TRUE(kiv::isItemEnabled(page, kSampleRate));
  ClosePage(page);
}

TEST_F(SamplingChannels, Page3908HEWritesOneChannelsEnableAndTheSampleRate) {
  auto* page = Open(kCode3908HE, kAddr3908HE);
  ASSERT_NE(page, nullptr);
  // Taking the frames also drops them, so the count after the click leaves out the requests of the
  // opening.
  SentFrames();  // from here on
  ASSERT_TRUE(kiv::test::click(page, 1265));  // AI3 off
  EXPECT_EQ(SentFrames().size(), 1u) << "one write, of channel 3";
  // Checks all eight channels, so that a write meant for channel 3 that also changed a neighbour
  // would be noticed.
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Value(kAddr3908HE, bAiEnable, ch), ch == 3 ? 0u : 1u) << ch;
  // The entry's position is not the value written: entry 1, "100Hz", is stored in the module as 5.
  ASSERT_TRUE(kiv::test::choose(page, kSampleRate, 1));
  EXPECT_EQ(Scalar(kAddr3908HE, sSampleRate), 5u);
  Refuse(kAddr3908HE, true);
  // The refused choice must leave the box on the rate the module still has, entry 1, and not on
  // the entry just chosen.
  ASSERT_TRUE(kiv::test::choose(page, kSampleRate, 0));
  Refuse(kAddr3908HE, false);
  EXPECT_EQ(LogCount(QStringLiteral("不支持设置采样率")), 1);
  EXPECT_EQ(kiv::comboItem(page, kSampleRate)->currentText(), QStringLiteral("100Hz")) << "the module's rate";
  EXPECT_EQ(Scalar(kAddr3908HE, sSampleRate), 5u);
  // AI0 is still on, so copying its state switches AI3, turned off above, on again.
  ASSERT_TRUE(kiv::test::click(page, 2289));  // every channel as AI0
  EXPECT_EQ(Value(kAddr3908HE, bAiEnable, 3), 1u);
  EXPECT_TRUE(Checked(page, 1265));
  // Counted over the whole test: the button reports once for all its channels, and the earlier
  // click on AI3's box added no such row.
  EXPECT_EQ(LogCount(QStringLiteral("设置通道使能成功!")), 1);
  ClosePage(page);
}

// "跟随AI0" writes channel by channel: a refused channel keeps its range and is reported once.
TEST_F(SamplingChannels, Page3908HERangeFollowsAI0ChannelByChannel) {
  auto* page = Open(kCode3908HE, kAddr3908HE);
  ASSERT_NE(page, nullptr);
  // Changes the box without sending anything; the button then takes the range from the box, not
  // from what the module holds. Entry 11 is written as range code 7.
  kiv::setComboSelection(kiv::comboItem(page, 1334), 11);  // "4 ～ 20mA", not written yet
  WithModule(kAddr3908HE, [](sim::SimModule& m, sim::CallModule&) {
    // The fault is used up by the next request, so it is queued directly before the click. Channel
    // 0 is written first and takes it; the seven writes after it are answered.
    m.faults.scripted.push_back({});  // channel 0's write gets no reply
    return 0;
  });
  ASSERT_TRUE(kiv::test::click(page, 2288));
  EXPECT_EQ(LogCount(QStringLiteral("设置通道量程失败!")), 1);
  EXPECT_EQ(Value(kAddr3908HE, bAiRange, 0), 8u);
  EXPECT_EQ(kiv::comboItem(page, 1334)->currentText(), QStringLiteral("-10 ～ +10V")) << "the range it keeps";
  for (int ch = 1; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Value(kAddr3908HE, bAiRange, ch), 7u);
    EXPECT_EQ(Text(page, kFirstUnit + ch), QStringLiteral("mA"));
  }
  EXPECT_EQ(Text(page, kFirstUnit), QStringLiteral("V"));
  ClosePage(page);
}

// A channel whose range read was refused at opening takes the range "跟随AI0" wrote: the module
// accepted it, so its box and unit show it.
TEST_F(SamplingChannels, Page3908HEShowsTheRangeFollowingAI0WroteOverOneNeverRead) {
  WithModule(kAddr3908HE, [](sim::SimModule& m, sim::CallModule&) {
    // Only channel 3's range read fails, hence the single row, the box without a selection and the
    // empty unit below.
    m.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bAiRange, 3), 2, 1));
  });
  auto* page = Open(kCode3908HE, kAddr3908HE);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(LogCount(QStringLiteral("获取通道量程失败!")), 1);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1334 + 3)), -1);
  EXPECT_EQ(Text(page, kFirstUnit + 3), QString());
  kiv::setComboSelection(kiv::comboItem(page, 1334), 11);  // "4 ～ 20mA"
  ASSERT_TRUE(kiv::test::click(page, 2288));
  // The write succeeds although the old range was never known, so the page must take the new range
  // from the accepted write instead of from an earlier read.
  EXPECT_EQ(Value(kAddr3908HE, bAiRange, 3), 7u);
  EXPECT_EQ(kiv::comboItem(page, 1334 + 3)->currentText(), QStringLiteral("4 ～ 20mA"));
  EXPECT_EQ(Text(page, kFirstUnit + 3), QStringLiteral("mA"));
  ClosePage(page);
}

namespace {

// Derives from Temperature directly, so the three modules of SamplingChannels are not added. The
// flag is set in the constructor because googletest runs that before SetUp.
class SamplingChannelsDemoBus : public Temperature {
 protected:
  SamplingChannelsDemoBus() { m_demoBus = true; }
};

// Both pages on their demo modules, acquiring, saved as pictures to look at.
TEST_F(SamplingChannelsDemoBus, PagesAcquireFromTheirModulesAndAreSaved) {
  const std::pair<uint32_t, int> pages[] = {{kCode3908HD, 52}, {kCode3908HE, 53}};
  for (const auto& [code, address] : pages) {
    SCOPED_TRACE(address);
    auto* page = MakePage<CEightChannelAIPage>(code, address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    page->resize(page->sizeHint());
    EXPECT_LE(page->sizeHint().width(), 960);  // the 1280x800 host with its scroll bar, and a margin
    page->show();
    kiv::setItemText(page, 1282, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, kStart));
    // The page is new in each pass, so its count starts afresh and needs no earlier number
    // subtracted.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 3; }));
    ASSERT_TRUE(kiv::test::click(page, kStop));
    // Lets pending events, such as repaints after the stop, run before the picture is taken. The
    // file is named after the model, so the second page does not overwrite the first.
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(page->m_strModel))));
    ClosePage(page);
  }
  // Covers both pages at once: no log row may contain the word for failure, and no message box may
  // have appeared.
  for (const QString& row : LogTexts()) EXPECT_FALSE(row.contains(QStringLiteral("失败"))) << row.toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace

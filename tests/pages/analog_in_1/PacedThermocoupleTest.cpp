// The thermocouple page read by a paced worker against simulated modules: a CSV row per reading
// with the tab break marker and bare numbers, no display while hidden, back-to-back reading at
// interval 0, the firmware gate of its calibration, the W variant's cold junction, and the K/B
// dialog that names the module "QMR-3444" from this page too.
#include "dialogs/analog/CDlgKBList.h"
#include "pages/analog_in_1/CQMR3444KB.h"
#include "pages/base/AnalogRange.h"
#include "tests/pages/analog_in_1/ThermocoupleFixture.h"
#include "protocol/CallMap.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"

using namespace tctest;

namespace {

constexpr uint32_t kCode = 0x3721;

class PacedThermocouple : public Thermocouple {
 protected:
  // Shown, as the page host shows it: a hidden paced page shows no readings.
  CThermocouplePage* OpenPaced(int address) {
    CThermocouplePage* page = Open(address, kCode);
    if (page) page->show();
    return page;
  }
};

// Channel 0 K type and open, channel 1 millivolts and open, channel 2 K type and closed.
TEST_F(PacedThermocouple, EveryReadingIsARowTheBreakCarriesATabAndValuesAreBareNumbers) {
  CThermocouplePage* page = OpenPaced(kPaced621);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->RangeCode(1), 2);
  HoldRaw(kPaced621, 1, 40000);
  HoldRaw(kPaced621, 2, 20000);
  for (int ch = 3; ch < 8; ++ch) ASSERT_TRUE(kiv::test::click(page, tc::kChecks[ch]));
  kiv::test::TempDir dir;
  const QString path = dir.file(QStringLiteral("paced.csv"));
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  kiv::setItemText(page, tc::kInterval, QStringLiteral("0"));  // back to back
  ASSERT_TRUE(kiv::test::click(page, tc::kStart));
  ASSERT_TRUE(Readings(page, 5));
  QString text;
  const QString mv = QString::asprintf("%.3f", double(FormatRangeValue(2, 40000, text)));
  const QString k = QString::asprintf("%.2f", double(FormatRangeValue(17, 20000, text)));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, tc::kValues[2]) == k; }));
  EXPECT_EQ(Text(page, tc::kValues[0]), QStringLiteral("8888.8\t"));
  EXPECT_EQ(Text(page, tc::kValues[1]), mv);  // a millivolt channel shows its value, open or not
  EXPECT_EQ(Text(page, tc::kValues[3]), QString());
  ASSERT_TRUE(kiv::test::click(page, tc::kStop));
  const int readings = page->ResultsShown();
  const QStringList lines = kiv::test::RecordedLines(path);
  ASSERT_GE(lines.size(), 6);
  EXPECT_EQ(lines.size(), readings + 1);  // the header and one row per reading
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0(℃)", "AI1(mV)", "AI2(℃)"}));
  const QString fields = PadCsvField(QStringLiteral("8888.8\t")) + PadCsvField(mv) + PadCsvField(k);
  EXPECT_TRUE(lines.last().endsWith(fields)) << lines.last().toStdString();
  EXPECT_EQ(lines.last().mid(13, 1), QStringLiteral("-"));  // time "%d-%02d-%02d:%02d-%02d-%02d"
  EXPECT_EQ(lines.last().size(), 4 * 20);
}

TEST_F(PacedThermocouple, AHiddenPageShowsNothingWhileItsRowsGoOn) {
  CThermocouplePage* page = OpenPaced(kPaced621);
  ASSERT_NE(page, nullptr);
  kiv::test::TempDir dir;
  const QString path = dir.file(QStringLiteral("hidden.csv"));
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  kiv::setItemText(page, tc::kInterval, QStringLiteral("0"));
  ASSERT_TRUE(kiv::test::click(page, tc::kStart));
  ASSERT_TRUE(Readings(page, 2));
  page->hide();
  ASSERT_TRUE(Readings(page, 3));  // readings made before the hide are delivered
  kiv::setItemText(page, tc::kValues[2], QStringLiteral("kept"));
  const int before = int(kiv::test::RecordedLines(path).size());
  ASSERT_TRUE(Readings(page, 2));
  EXPECT_EQ(Text(page, tc::kValues[2]), QStringLiteral("kept"));
  EXPECT_GE(int(kiv::test::RecordedLines(path).size()), before + 2);
  page->show();
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, tc::kValues[2]) != QStringLiteral("kept"); }));
  ASSERT_TRUE(kiv::test::click(page, tc::kStop));
}

TEST_F(PacedThermocouple, CalibrationNeedsFirmware621AndTheFactorsAreReadWhateverTheFirmware) {
  struct Case {
    int address;
    bool calibration;
  };
  for (const Case& c : {Case{kPaced621, true}, Case{kPacedW620, false}}) {
    SCOPED_TRACE(c.address);
    SetRegisterFloat(c.address, tc::kKBRegister + 4 * 5, 2.5f);
    WithModule(c.address, [](sim::SimModule& m, sim::CallModule&) { return m.holding[tc::kSecondaryCalRegister] = 2; });
    CThermocouplePage* page = OpenPaced(c.address);
    ASSERT_NE(page, nullptr);
    for (int id : {tc::kOffsetCal, tc::kSecondaryCal, tc::kTwoPointCal})
      EXPECT_EQ(kiv::item(page, id)->isEnabled(), c.calibration) << id;
    EXPECT_FLOAT_EQ(page->ChannelRecord(5).fK, 2.5f);
    EXPECT_EQ(Text(page, tc::kSecondaryCal), QStringLiteral("二次校准"));  // the switch is not read: no state
    EXPECT_EQ(kiv::item(page, tc::kCopyEnable), nullptr);
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(PacedThermocouple, TheWVariantsEnvironmentTemperatureShowsFortyLowerAndTheAdjustmentHasItsOwnBox) {
  CThermocouplePage* page = OpenPaced(kPacedW620);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, tc::kTitle), QStringLiteral("QMR-3721W(8 路热电偶模拟量输入)"));
  ASSERT_TRUE(kiv::test::click(page, tc::kReadColdJunction));
  EXPECT_EQ(Text(page, tc::kColdJunction), QStringLiteral("-1.5"));
  ASSERT_TRUE(kiv::test::type(page, tc::kAdjustValue, QStringLiteral("13")));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("范围在12.7~-12.8")});
  EXPECT_EQ(Text(page, tc::kAdjustValue), QStringLiteral("12.7"));
  ASSERT_TRUE(kiv::test::click(page, tc::kAdjustColdJunction));
  EXPECT_EQ(Scalar(kPacedW620, qmrmap::sAdjustTemp), 0x7Fu);
  SetSilent(kPacedW620, true);
  ASSERT_TRUE(kiv::test::click(page, tc::kReadColdJunction));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("读取环境温度失败")});
  EXPECT_EQ(LogModel(QStringLiteral("读取环境温度失败")), QStringLiteral("QMR-3721W"));
}

TEST_F(PacedThermocouple, AFailedReadIsLoggedAndTheKBDialogNamesTheModuleQMR3444) {
  CThermocouplePage* page = OpenPaced(kPaced621);
  ASSERT_NE(page, nullptr);
  bool ran = false;
  WhenModal<CQMR3444KB>([&](CQMR3444KB& dlg) {
    ran = true;
    SetSilent(kPaced621, true);
    ASSERT_TRUE(kiv::test::click(&dlg.List(), kiv::batch::IDC_GET_ALL));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !dlg.List().IsBusy(); }));
    EXPECT_EQ(LogModel(QStringLiteral("获取KB值失败")), QStringLiteral("QMR-3444"));
    EXPECT_EQ(dlg.List().m_strModel + QStringLiteral("_AIConvertKB.ini"), QStringLiteral("QMR-3444_AIConvertKB.ini"));
  });
  ASSERT_TRUE(kiv::test::click(page, tc::kOffsetCal));
  EXPECT_TRUE(ran);
  ClearLog();
  ASSERT_TRUE(kiv::test::click(page, tc::kStart));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("数据读取失败!")) > 0; }));
  EXPECT_EQ(LogModel(QStringLiteral("数据读取失败!")), QStringLiteral("QMR-3721"));
  ASSERT_TRUE(kiv::test::click(page, tc::kStop));
}

}  // namespace

namespace {

// The register a request frame starts at (address, function, register high, low, ...).
int FrameRegister(const QByteArray& f) { return f.size() < 4 ? -1 : (uint8_t(f[2]) << 8) | uint8_t(f[3]); }

// Each reading asks for the break flags before the codes; the CSV header names the unit of the
// range each channel was given, its write refused or not.
TEST_F(PacedThermocouple, AReadingAsksForTheBreakFlagsFirstAndTheHeaderFollowsTheModulesRange) {
  CThermocouplePage* page = OpenPaced(kPaced621);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->RangeCode(1), 2);  // "-50～+50mV"
  SetSilent(kPaced621, true);
  ASSERT_TRUE(kiv::test::choose(page, tc::kRanges[1], 2));  // "K型(0～1300℃)", lost on a silent line
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("修改输入量程失败")});
  EXPECT_EQ(page->RangeCode(1), 2) << "the range the module holds";
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, tc::kRanges[1])), RangeIndex(kModel3721.ranges, 2));
  SetSilent(kPaced621, false);
  for (int ch = 2; ch < 8; ++ch) ASSERT_TRUE(kiv::test::click(page, tc::kChecks[ch]));
  kiv::test::TempDir dir;
  const QString path = dir.file(QStringLiteral("units.csv"));
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, tc::kStart));
  ASSERT_TRUE(Readings(page, 1));
  ASSERT_TRUE(kiv::test::click(page, tc::kStop));
  const std::vector<QByteArray> frames = SentFrames();
  const int flags = qmrmap::blockAddr(qmrmap::bAiBurnout, 0), codes = qmrmap::blockAddr(qmrmap::bAiValue, 0);
  auto first = [&](int reg) {
    for (size_t i = 0; i < frames.size(); ++i)
      if (FrameRegister(frames[i]) == reg) return int(i);
    return -1;
  };
  ASSERT_GE(first(flags), 0);
  ASSERT_GE(first(codes), 0);
  EXPECT_LT(first(flags), first(codes));
  const QStringList lines = kiv::test::RecordedLines(path);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0(℃)", "AI1(mV)"}));
}

}  // namespace

namespace {

// The break flags decide between a reading and the break text: a reading whose flags were refused
// (the codes answered) is neither shown nor recorded, and the refusal is a log row. Paced and timer
// pages alike.
TEST_F(PacedThermocouple, AReadingWithoutItsBreakFlagsIsNeitherShownNorRecorded) {
  struct Case {
    int address;
    uint32_t code;
    bool paced;
    int channel;          // a closed channel
    const char* failure;  // the log row of the refused flags
  };
  const Case cases[] = {{kPaced621, 0x3721, true, 2, "获取断偶状态失败!"},
                        {kSixC, 0x3374C, true, 0, "获取断偶状态失败!"},
                        {kSixD, 0x3374D, false, 0, "获取断偶状态失败!"},
                        {kFw614, 0x3444, false, 2, "获取断偶状态失败!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    CThermocouplePage* page = Open(c.address, c.code);
    ASSERT_NE(page, nullptr);
    page->show();
    kiv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("breaks.csv"));
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    HoldRaw(c.address, c.channel, 20000);
    const auto reading = [&] { return c.paced ? Readings(page, 2) : Tick(page); };
    if (c.paced) {
      kiv::setItemText(page, tc::kInterval, QStringLiteral("0"));
      ASSERT_TRUE(kiv::test::click(page, tc::kStart));
    } else {
      StartManual(page);
    }
    ASSERT_TRUE(reading());
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !Text(page, tc::kValues[c.channel]).isEmpty(); }));
    const QString shown = Text(page, tc::kValues[c.channel]);
    ClearLog();
    WithModule(c.address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailReadsAt>(qmrmap::blockAddr(qmrmap::bAiBurnout, 0), 64));
      return 0;
    });
    if (!c.paced) {
      ASSERT_TRUE(reading());  // a timer page reads at its tick
    }
    ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QString::fromUtf8(c.failure)) > 0; }));
    ASSERT_TRUE(reading());  // one on its way may still bring its flags
    const qsizetype rows = kiv::test::RecordedLines(path).size();
    HoldRaw(c.address, c.channel, 40000);
    ASSERT_TRUE(reading());
    ASSERT_TRUE(reading());
    // Neither the new value nor the last one: the channel is not read.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, tc::kValues[c.channel]).isEmpty(); })) << shown.toStdString();
    EXPECT_EQ(kiv::test::RecordedLines(path).size(), rows);
    ASSERT_TRUE(kiv::test::click(page, tc::kStop));
    ClosePage(page);
  }
}

}  // namespace

// The sixteen-channel thermocouple pages' records and files: CSV headers and rows, the channel
// configuration's INI file, and the cold junction's reads and calibration.
#include "tests/pages/temperature_weighing/TemperatureFixture.h"

#include "pages/base/StoredValue.h"
#include "platform/CodePage.h"
#include "tests/support/FailWritesAt.h"

#include <QFile>
#include <QRegularExpression>

using namespace twtest;
using qmrmap::bAiRange;
using qmrmap::sAdjustTemp;

namespace {

// Checks what the thermocouple page writes to disk and to its module, and what it takes back from
// them. The tests prepare a simulated module first, then open the page, since its settings are
// read at start-up, and drive it by clicks with the file dialog's answer set beforehand. Results
// are compared on several sides: the file's bytes, the page's fields and boxes, the module's
// registers and the log. RecordLines is the shared way to fill a CSV file; it needs a recorder
// already pointed at the path.
class Files : public Temperature {
 protected:
  // Acquires back to back until the file holds `lines` lines.
  void RecordLines(CTcInputPage* page, const QString& path, int lines) {
    page->show();
    kiv::setItemText(page, tc16::kInterval, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, tc16::kStart));
    // The header counts as a line, so 3 means the header and two rows. The file may hold more by
    // the time Stop is clicked, so callers take the count afresh. An EXPECT lets Stop be clicked
    // even when the wait runs out.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= lines; }));
    ASSERT_TRUE(kiv::test::click(page, tc16::kStop));
  }
  QString Path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
  // A file that cannot be opened gives an empty array. Splitting that yields a single empty line,
  // which the caller's check for at least three lines then catches.
  static QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

TEST_F(Files, RowsCarryTheEnabledChannelsInFieldsOfTwentyBytes) {
  for (const char* model : {"QMR-3622", "QMR-3622D"}) {
    SCOPED_TRACE(model);
    const Tc16Member& m = Member(model);
    SetModuleEnables(m.address, 0x0009);  // AI0 and AI3
    // Full scale on AI0: 65535 on the K range of -40 to 1300 is 1300.0, the first value expected
    // in the row below.
    HoldRaw(m.address, 0, 65535);
    CTcInputPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    const QString path = m_dir.filePath(QString::fromUtf8(model) + QStringLiteral(".csv"));
    // The recorder is given its path before the run starts, so the header and the first reading go
    // to this file.
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    RecordLines(page, path, 3);
    const QByteArray bytes = Bytes(path);
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_GE(lines.size(), 3);
    // "AI3(℃)" takes 7 bytes in CP936, padded to 19, then the comma.
    EXPECT_EQ(kiv::codepage::toCp936(QStringLiteral("AI3(℃)")).size(), 7);
    const QByteArray header = kiv::codepage::toCp936(kiv::test::CsvFields({"Time", "AI0(℃)", "AI3(℃)"}));
    EXPECT_TRUE(lines[0].startsWith(header)) << lines[0].toStdString();
    // Three fields of 20 bytes, for the time and the two enabled channels, make 60; a column for a
    // disabled channel would make it longer. Trimming takes off just the line end, as the last
    // field closes with its comma.
    EXPECT_EQ(lines[0].trimmed().size(), 60);
    const QString row = kiv::codepage::fromCp936(lines[1]).trimmed();
    // Models with this flag write four more digits after the seconds. The time is then 24
    // characters instead of 19, so with its comma the channel fields begin at 25 instead of 20.
    const bool ms = m.row->rowsBeforeNextReading;
    const QRegularExpression time(ms ? QStringLiteral("^\\d{4}-\\d\\d-\\d\\d:\\d\\d-\\d\\d-\\d\\d-\\d{4},")
                                     : QStringLiteral("^\\d{4}-\\d\\d-\\d\\d:\\d\\d-\\d\\d-\\d\\d,"));
    EXPECT_TRUE(time.match(row).hasMatch()) << row.toStdString();
    // The time field uncut (24 characters on the D), then the two channels' fields.
    const QString fields = row.mid(ms ? 25 : 20);
    // AI3 holds an open input, so its field carries the mark 8888.88 and not a temperature. Both
    // sides are trimmed because the padding of the last field goes with the line end.
    EXPECT_EQ(fields, kiv::test::CsvFields({"1300.0", "8888.88"}).trimmed()) << row.toStdString();
  }
}

TEST_F(Files, EveryReadingGivesOneRowAndAFailedReadingNone) {
  const Tc16Member& m = Member("QMR-3622D");
  CTcInputPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  const QString path = Path("rows.csv");
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  RecordLines(page, path, 6);
  kiv::test::processEvents();
  // One line is the header; the rest must equal the page's own count, which shows a reading that
  // was written twice or left out.
  const int rows = int(kiv::test::RecordedLines(path).size()) - 1;
  EXPECT_EQ(rows, page->ReadingsTaken());

  SetSilent(m.address, true);
  kiv::setItemText(page, tc16::kInterval, QStringLiteral("5"));
  ASSERT_TRUE(kiv::test::click(page, tc16::kStart));
  // Waits for the failure to be logged before stopping. Otherwise the run could end before a
  // reading had been tried, and the unchanged line count would prove nothing.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("数据读取失败!")) >= 1; }));
  ASSERT_TRUE(kiv::test::click(page, tc16::kStop));
  const QStringList lines = kiv::test::RecordedLines(path);
  EXPECT_EQ(lines.size(), rows + 1);  // no row, and no second header: the file holds one, at its top
}

// The break flags decide between a temperature and the open mark: a reading whose flags were
// refused is no reading (no row, no sample, its values not read), an open thermocouple's sample
// is the mark the box shows.
TEST_F(Files, AReadingWithoutItsBreakFlagsIsNoneAndAnOpenInputIsNoTemperature) {
  const Tc16Member& m = Member("QMR-3622D");
  CTcInputPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  const QString path = Path("flags.csv");
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  RecordLines(page, path, 3);
  ASSERT_EQ(Text(page, tc16::kValues[3]), QStringLiteral("8888.88"));
  const std::vector<double> samples = page->WaveForm()->Samples(3);
  ASSERT_FALSE(samples.empty());
  // The sample is held as a number near 8888.88, hence the tolerance of 0.01 in place of an exact
  // comparison.
  EXPECT_NEAR(samples.back(), 8888.88, 0.01) << "not 0 ℃";
  const int rows = int(kiv::test::RecordedLines(path).size());
  WithModule(m.address, [](sim::SimModule& s, sim::CallModule&) {
    // The fault is attached after a good run, so the page already shows values and has samples
    // that the failed reading must clear.
    s.attach(std::make_unique<kiv::test::FailReadsAt>(tc16::kBurnoutCoil, kTc16Channels, -1, 1));
    return 0;
  });
  // Empties the log so that the wait below can be satisfied only by a row from this second run.
  ClearLog();
  ASSERT_TRUE(kiv::test::click(page, tc16::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("获取断偶状态失败!")) >= 1; }));
  // The old temperature must leave the box too; left standing, it would look like a current
  // reading.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, tc16::kValues[0]).isEmpty(); }));
  ASSERT_TRUE(kiv::test::click(page, tc16::kStop));
  EXPECT_EQ(kiv::test::RecordedLines(path).size(), rows);  // no row (and the file keeps its one header)
  EXPECT_EQ(page->WaveForm()->SampleCount(0), 0) << "the run began a new curve and took no sample";
}

TEST_F(Files, TheConfigurationFileRoundTripsAndItsRangeAndEnablesGoToTheModule) {
  const Tc16Member& m = Member("QMR-3976");
  // Bits 4 to 14 are set, so AI0 to AI3 and AI15 are off. A mixed pattern shows a swapped or
  // shifted channel, which all ones would not.
  SetModuleEnables(m.address, 0x7FF0);
  SetValue(m.address, bAiRange, 0, 20);  // R
  CTcInputPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  // One channel is switched to raw display so that the types saved in the file are not the same
  // for all sixteen.
  SChannelFormat raw{.nFormat = tc16::kShowRaw, .nChannel = 6, .strUnit = {}, .dMax = 0, .dMin = 0};
  // The message carries the address of a local variable. The handler is called directly, so `raw`
  // is still alive while it runs.
  page->onMessage(WM_FORMAT_CHANGED, WPARAM(&raw), 0);
  const QString path = Path("QMR-3976.ini");
  // The answer is set before the click because the click itself asks for the path; each export or
  // import below gets its own answer.
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, tc16::kExport));
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, tc16::kExport));  // the second export replaces the first
  EXPECT_EQ(LogCount(QStringLiteral("导出配置文件成功")), 2);
  EXPECT_EQ(m_boxes.requests().value(0).file.fileName, QStringLiteral("QMR-3976.ini"));

  // Copies taken before ClosePage, to be compared with what a newly opened page holds after the
  // import.
  const auto enables = page->m_Enables.ValueOr({});
  const auto types = page->m_nShowType;
  ClosePage(page);
  // The module is moved away from the file's contents, to all channels on and range 112. The new
  // page starts with those, so a later match with the file can only come from the import.
  SetModuleEnables(m.address, 0xFFFF);
  SetValue(m.address, bAiRange, 0, 112);
  page = Open(m);
  ASSERT_NE(page, nullptr);
  SentFrames();
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, tc16::kImport));
  kiv::test::processEvents();
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件成功")), 1);
  EXPECT_EQ(page->m_Enables.ValueOr({}), enables);
  EXPECT_EQ(page->m_nShowType, types);
  EXPECT_EQ(page->m_Range.ValueOr(-1), 20);
  EXPECT_EQ(kiv::comboItem(page, tc16::kRange)->currentText(), QStringLiteral("R型(0～1700℃)"));
  EXPECT_FALSE(Checked(page, tc16::kChecks[0]));
  // Read on the module's own range: the file's range and enables were written as the controls write them.
  EXPECT_EQ(Value(m.address, bAiRange, 0), 20);
  EXPECT_EQ(ModuleEnables(m.address), 0x7FF0);

  // A module that refuses keeps its range and enables, and so does the page.
  SetValue(m.address, bAiRange, 0, 112);
  SetModuleEnables(m.address, 0xFFFF);
  ClosePage(page);
  page = Open(m);
  ASSERT_NE(page, nullptr);
  // Set after Open, so the page has read range K and all channels on before the module begins to
  // refuse.
  Refuse(m.address, true);
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, tc16::kImport));
  kiv::test::processEvents();
  EXPECT_EQ(page->m_Range.ValueOr(-1), kRangeK);
  EXPECT_TRUE(Checked(page, tc16::kChecks[0]));
  // The display types are the page's own and need no answer from the module, so they are taken
  // from the file although the range and enables are not.
  EXPECT_EQ(page->m_nShowType, types);
  EXPECT_EQ(LogCount(QStringLiteral("修改量程失败")), 1);
  EXPECT_EQ(LogCount(QStringLiteral("设置AI使能状态失败!")), 1);
}

TEST_F(Files, AnEightChannelFileLeavesTheRestDisabledAndThePagesRange) {
  const Tc16Member& m = Member("QMR-3622");
  CTcInputPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  const QString path = Path("eight.ini");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  QByteArray text = "[QMR-3622]\r\nAIChannelCount=8\r\n";
  // Only AI0 to AI7 get sections, each enabled and with range code 19; the channels after them
  // have nothing in the file to read.
  for (int ch = 0; ch < 8; ++ch) text += "[AI" + QByteArray::number(ch) + "]\r\nChannelEnable=1\r\nSampleRange=19\r\nShowType=0\r\n";
  f.write(text);
  // Closed before the import so that the buffered text is on disk when the page opens the file.
  f.close();
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, tc16::kImport));
  kiv::test::processEvents();
  // Every channel was on when the page opened, so the clear boxes from AI8 up come from the
  // import.
  for (int ch = 0; ch < kTc16Channels; ++ch) EXPECT_EQ(Checked(page, tc16::kChecks[ch]), ch < 8) << ch;
  EXPECT_EQ(page->m_Range.ValueOr(-1), kRangeK);  // channel 15's code 0 is no row of this model
  EXPECT_FLOAT_EQ(page->m_fRangeMax, 1300);
  EXPECT_EQ(Text(page, tc16::kFirstUnit), QStringLiteral("℃"));
  // The first channel without a section: disabled, so its unit is blank as well.
  EXPECT_EQ(Text(page, tc16::kFirstUnit + 8), QString());

  m_boxes.answerPath(Path("missing.ini"));
  ASSERT_TRUE(kiv::test::click(page, tc16::kImport));
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件失败")), 1);
}

TEST_F(Files, TheColdJunctionIsReadInTwoResolutions) {
  const Tc16Member& m = Member("QMR-3622F");
  CTcInputPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  struct Case {
    double ambient;
    const char* shown;
  };
  // As sixteen-bit tenths, 6513.5 is 65135 and -40.0 is 65136 (-400 + 65536). These neighbours pin
  // the point where a code turns from a large positive value to a negative one.
  for (const Case& c : {Case{25.0, "25.0"}, Case{-40.0, "-40.0"}, Case{6513.5, "6513.5"}, Case{-10.0, "-10.0"}}) {
    SCOPED_TRACE(c.shown);
    SetAmbient(m.address, c.ambient);
    ASSERT_TRUE(kiv::test::click(page, tc16::kReadEnvTemp));
    EXPECT_EQ(Text(page, CTcInputPage::kEnvTempEdit), QString::fromUtf8(c.shown));
  }
  // A value with two decimals tells the buttons apart: tenths could not hold 21.25, while this one
  // shows it with three places.
  SetAmbient(m.address, 21.25);
  ASSERT_TRUE(kiv::test::click(page, tc16::kReadEnvTempFloat));
  EXPECT_EQ(Text(page, CTcInputPage::kEnvTempFloatEdit), QStringLiteral("21.250"));
  SetSilent(m.address, true);
  ASSERT_TRUE(kiv::test::click(page, tc16::kReadEnvTemp));
  ASSERT_TRUE(kiv::test::click(page, tc16::kReadEnvTempFloat));
  // Neither keeps the reading before the failed one.
  EXPECT_EQ(Text(page, CTcInputPage::kEnvTempEdit), QString());
  EXPECT_EQ(Text(page, CTcInputPage::kEnvTempFloatEdit), QString());
  // One row for each of the two clicks on the silent module.
  EXPECT_EQ(LogCount(QStringLiteral("读取环境温度失败")), 2);
}

TEST_F(Files, TheCalibrationIsWrittenInTenthsAndKeptWithinItsByte) {
  const Tc16Member& m = Member("QMR-3622");
  CTcInputPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  struct Case {
    const char* text;
    uint32_t written;
  };
  // The tenths are cut off, not rounded, and negatives go out as sixteen-bit two's complement:
  // -1.25 gives -12.5, then -12, which is 0xFFF4. In the same way 0.39 gives 3. The cases 12.7 and
  // -12.8 are the limits of a signed byte, 127 and -128.
  for (const Case& c : {Case{"-1.25", 0xFFF4}, Case{"12.7", 127}, Case{"-12.8", 0xFF80}, Case{"0.39", 3}}) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(kiv::test::type(page, CTcInputPage::kCalibTempEdit, QString::fromUtf8(c.text)));
    ASSERT_TRUE(kiv::test::click(page, tc16::kCalibrate));
    EXPECT_EQ(Scalar(m.address, sAdjustTemp), c.written);
  }
  // Both limits were among the cases, so this also shows that they are accepted without a range
  // message.
  EXPECT_EQ(m_boxes.count(), 0);
  // The range is checked on entry, before any click on Calibrate: 13 brings up the message and is
  // replaced by the nearest limit, 12.7.
  ASSERT_TRUE(kiv::test::type(page, CTcInputPage::kCalibTempEdit, QStringLiteral("13")));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("范围在12.7~-12.8")});
  EXPECT_EQ(Text(page, CTcInputPage::kCalibTempEdit), QStringLiteral("12.7"));
  // A text that is no number writes nothing (0 would silently clear the calibration).
  SetScalar(m.address, sAdjustTemp, 5);
  ASSERT_TRUE(kiv::test::type(page, CTcInputPage::kCalibTempEdit, QStringLiteral("abc")));
  ASSERT_TRUE(kiv::test::click(page, tc16::kCalibrate));
  EXPECT_EQ(Scalar(m.address, sAdjustTemp), 5u);
  // Index 1, because the message about 13 is still in the list at index 0.
  EXPECT_EQ(m_boxes.messages().value(1), kiv::StoredRangeText(-12.8, 12.7));
  SetSilent(m.address, true);
  ASSERT_TRUE(kiv::test::type(page, CTcInputPage::kCalibTempEdit, QStringLiteral("1")));
  ASSERT_TRUE(kiv::test::click(page, tc16::kCalibrate));
  EXPECT_EQ(LogCount(QStringLiteral("校准温度失败")), 1);
}

}  // namespace

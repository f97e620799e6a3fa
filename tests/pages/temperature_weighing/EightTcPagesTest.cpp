// The eight-channel thermocouple pages (QMR-3481H on the named calls, QMR-3627 on its own
// registers) against the simulated modules: the conversions, the start-up read of a silent module,
// acquisition with break flags, the calibration limits and refused writes.
#include "pages/base/ReadingState.h"
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/temperature_weighing/EightTcModels.h"
#include "tests/pages/temperature_weighing/TemperatureFixture.h"
#include "tests/support/FailWritesAt.h"

#include "pages/base/CDialogWaveForm.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"

#include <QFile>
#include <QValueAxis>

using namespace twtest;
using namespace qmrmap;
namespace ec = kiv::eight_channel;

namespace {

constexpr int kAddr3481H = 31, kAddr3627 = 32;
constexpr int kCalibrate = 1353;
constexpr int kStart = 1584, kStop = 1585;

QString Convert(const ec::SEightChannelModel& row, const ec::SChannelShow& show, int32_t raw) {
  float value = 0;
  QString text;
  ec::ConvertSample(row, 65535, show, raw, value, text);
  return text;
}

}  // namespace

TEST(EightTcConversion, CodeToTemperature3627OverEachThermocoupleSpan) {
  const struct {
    int32_t range, raw;
    const char* text;
  } cases[] = {{17, 65535, "1300.00"}, {17, 0, "0.00"},     {18, 32768, "100.00"}, {22, 0, "250.00"},
               {16, 65535, "1200.00"}, {23, 1000, "8888.8"}, {3, 0, "8888.8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    SCOPED_TRACE(c.raw);
    QString text;
    const float value = CodeToTemperature3627(c.range, c.raw, text);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    if (text == QStringLiteral("8888.8")) {
      EXPECT_FLOAT_EQ(value, 8888.8f);
    }
  }
}

// Each row's texts: direct mode tenths, open sensors, custom limits with one decimal.
TEST(EightTcConversion, RowsFormatDirectOpenAndCustomValues) {
  const struct {
    const ec::SEightChannelModel* row;
    ec::SChannelShow show;
    int32_t raw;
    const char* text;
  } cases[] = {
      {&kModel3481H, {.range = 112, .convertMode = ec::kDirectTemperature}, 2534, "253.4"},
      {&kModel3481H, {.range = 112, .convertMode = ec::kDirectTemperature}, 65436, "-10.0"},  // signed tenths
      {&kModel3481H, {.range = 112, .open = true}, 2534, "8888.88"},
      {&kModel3481H, {.range = 112, .showType = ec::kShowRaw}, 2534, "2534"},
      {&kModel3627, {.range = 17}, 65535, "1300.00"},
      {&kModel3627, {.range = 17, .open = true}, 65535, "8888.8"},
      {&kModel3627, {.range = 17, .showType = ec::kShowCustom, .max = 100, .min = 0}, 65535, "100.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Convert(*c.row, c.show, c.raw), QString::fromUtf8(c.text));
  }
}

// A silent module's pages show nothing they did not read: no enable state, no range, no safe time
// (0 would read as "disabled"), no conversion mode or ambient temperature.
TEST_F(Temperature, SilentThermocoupleModulesShowNothingTheyDidNotRead) {
  // While the first reads run, the page is in its reading state and shows no range or mode of
  // the template.
  auto* h = MakeStillReading<CEightChannelAIPage>(0x2481, kAddr3481H + kSilentTwin);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(kiv::IsReading(h));
  EXPECT_FALSE(h->isEnabled());
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(kiv::comboSelection(kiv::comboItem(h, 1334 + ch)), -1) << ch;
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(h, kiv::eight_channel::eight_ids::kConvertMode)), -1);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return h->ParamsShown(); }));
  EXPECT_FALSE(kiv::IsReading(h));
  for (const char* text : {"获取安全通信时间失败", "读取环境温度失败", "获取AI通道使能状态失败", "获取AI量程状态失败",
                           "获取数据转换方式失败"})
    EXPECT_EQ(LogCount(QString::fromUtf8(text)), 1) << text;
  ClearLog();
  auto* r = MakePage<CEightChannelAIPage>(0xF2950E60, kAddr3627 + kSilentTwin);
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return r->ParamsShown(); }));
  for (const char* text : {"获取安全通信时间失败！", "获取AI通道使能状态失败！", "获取AI量程状态失败"})
    EXPECT_EQ(LogCount(QString::fromUtf8(text)), 1) << text;
  for (CEightChannelAIPage* page : {h, r}) {
    SCOPED_TRACE(page->m_strModel.toStdString());
    for (int ch = 0; ch < 8; ++ch) {
      SCOPED_TRACE(ch);
      EXPECT_EQ(kiv::isChecked(page, 1262 + ch), kiv::BST_INDETERMINATE);
      EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1334 + ch)), -1);
    }
    EXPECT_EQ(Text(page, 1283), QString());
  }
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(h, kiv::eight_channel::eight_ids::kConvertMode)), -1);
  EXPECT_EQ(kiv::item(h, 1283)->toolTip(), QString()) << "the QMR-3481H's plain initialisation";
  EXPECT_EQ(Text(h, h->ModelRow().ambient->display), QString());
  // No file of settings the module did not give.
  const QString path = m_dir.filePath(QStringLiteral("unread.ini"));
  ClearLog();
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(h, kiv::eight_channel::eight_ids::kExport));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导出配置文件失败"));
  EXPECT_FALSE(QFile::exists(path));
  // Start reads the settings again; an unanswered reading is logged with the pages' own text.
  for (CEightChannelAIPage* page : {h, r}) {
    ClearLog();
    kiv::setItemText(page, 1282, QStringLiteral("10"));
    ASSERT_TRUE(kiv::test::click(page, kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("数据读取失败!")) >= 1; }, 20000));
    EXPECT_GE(LogCount(QStringLiteral("获取AI量程状态失败")), 1) << "read again";
    ASSERT_TRUE(kiv::test::click(page, kStop));
  }
  ClosePage(h);
  ClosePage(r);
}

// The module's settings come up on the page; a reading shows the code's temperature and an open
// thermocouple's mark, and the CSV row carries the same texts.
TEST_F(Temperature, ThermocouplePage3627ReadsItsRegistersAndRecordsBreakMarks) {
  for (int ch = 0; ch < 8; ++ch) SetValue(kAddr3627, bAiEnable, ch, ch < 3 ? 1 : 0);  // word 220 = 0x0007
  SetValue(kAddr3627, bAiRange, 1, 18);
  SetValue(kAddr3627, bAiBurnout, 2, 1);
  for (int ch = 0; ch < 3; ++ch) HoldRaw(kAddr3627, ch, 65535);
  auto* page = MakePage<CEightChannelAIPage>(0xF2950E60, kAddr3627);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
  EXPECT_TRUE(Checked(page, 1262));
  EXPECT_FALSE(Checked(page, 1265));
  EXPECT_EQ(kiv::comboItem(page, 1335)->currentText(), QStringLiteral("T型(-200～400℃)"));
  const QString path = m_dir.filePath(QStringLiteral("tc8.csv"));
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  page->show();
  kiv::setItemText(page, 1282, QStringLiteral("5"));
  ASSERT_TRUE(kiv::test::click(page, kStart));
  EXPECT_FALSE(kiv::isItemEnabled(page, 1262)) << "the channel boxes lock while acquiring";
  EXPECT_FALSE(kiv::isItemEnabled(page, 2196)) << "the display format waits for Stop";
  EXPECT_FALSE(kiv::isItemEnabled(page, 2629));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 2; }));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 2; }));
  ASSERT_TRUE(kiv::test::click(page, kStop));
  EXPECT_EQ(Text(page, 1374), QStringLiteral("1300.00"));
  EXPECT_EQ(Text(page, 2453), QStringLiteral("400.00"));
  EXPECT_EQ(Text(page, 1352), QStringLiteral("8888.8"));
  EXPECT_EQ(Text(page, 2454), QString()) << "a disabled channel shows nothing";
  const QStringList lines = kiv::test::RecordedLines(path);
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0(℃)", "AI1(℃)", "AI2(℃)"}));
  EXPECT_TRUE(lines[1].endsWith(kiv::test::CsvFields({"1300.00", "400.00", "8888.8"}))) << lines[1].toStdString();
  ClosePage(page);
}

// The break flags decide between a temperature and the open mark: refused while the values are
// answered, the failure is logged and no reading is shown or recorded.
TEST_F(Temperature, ThermocouplePagesTakeNoReadingWithoutItsBreakFlags) {
  struct Case {
    uint32_t code;
    int address;
    int first, count;  // the refused break-flag read
  };
  const Case cases[] = {{0x2481, kAddr3481H, blockAddr(bAiBurnout, 0), kBlockStride}, {0xF2950E60, kAddr3627, 200, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    ClearLog();
    for (int ch = 0; ch < 8; ++ch) HoldRaw(c.address, ch, 30000);
    auto* page = MakePage<CEightChannelAIPage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    WithModule(c.address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailReadsAt>(c.first, c.count));
    });
    const QString path = m_dir.filePath(QStringLiteral("breaks.csv"));
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    page->show();
    kiv::setItemText(page, 1282, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, kStart));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsDone() >= 3; }));
    EXPECT_GE(LogCount(QStringLiteral("获取断偶状态失败!")), 1);
    ASSERT_TRUE(kiv::test::click(page, kStop));
    EXPECT_EQ(Text(page, page->ModelRow().ids.valueIds[0]).trimmed(), QString());
    EXPECT_LE(kiv::test::RecordedLines(path).size(), 1) << "no row beside the header";
    ClosePage(page);
    QFile::remove(path);
  }
}

// Data direct from the start: the curves are drawn on the scale of the axis the page set, degrees
// for a channel shown in degrees, tenths for one shown as codes.
TEST_F(Temperature, ThermocouplePage3481HDrawsItsCurvesInDataDirectFromTheStart) {
  SetScalar(kAddr3481H, sAiTransformMode, uint32_t(ec::kDirectTemperature));
  for (int ch = 0; ch < 8; ++ch) {
    SetValue(kAddr3481H, bAiRange, ch, 112);
    HoldRaw(kAddr3481H, ch, 32768);  // mid-range: about 630 degrees
  }
  auto* page = MakePage<CEightChannelAIPage>(0x2481, kAddr3481H);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
  for (int showType : {ec::kShowEngineering, ec::kShowRaw}) {
    SCOPED_TRACE(showType);
    SChannelFormat all{.nFormat = showType, .nChannel = 8, .strUnit = QString(), .dMax = 0, .dMin = 0};
    page->onMessage(WM_FORMAT_CHANGED, WPARAM(&all), 0);
    page->show();
    kiv::setItemText(page, 1282, QStringLiteral("5"));
    const int from = page->ReadingsShown();
    ASSERT_TRUE(kiv::test::click(page, kStart));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= from + 2; }));
    ASSERT_TRUE(kiv::test::click(page, kStop));
    const QValueAxis* axis = page->WaveForm()->AxisY();
    ASSERT_GT(page->WaveForm()->SampleCount(0), 0);
    const double drawn = page->WaveForm()->Samples(0).back();
    // The edit shows "%0.1f" of degrees or "%d" of the code.
    const double shown = Text(page, page->ModelRow().ids.valueIds[0]).toDouble();
    EXPECT_NEAR(drawn, showType == ec::kShowRaw ? double(int16_t(page->m_nCodes[0])) : shown, 0.05);
    if (showType == ec::kShowEngineering) {
      EXPECT_NEAR(drawn * 10, double(int16_t(page->m_nCodes[0])), 0.5) << "tenths of a degree";
    }
    EXPECT_GE(drawn, axis->min());
    EXPECT_LE(drawn, axis->max());
  }
  ClosePage(page);
}

TEST_F(Temperature, ThermocouplePage3481HCalibrationKeepsToItsEightBits) {
  auto* page = MakePage<CEightChannelAIPage>(0x2481, kAddr3481H);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
  EXPECT_EQ(Text(page, 2429), QStringLiteral("25.0")) << "the ambient without its 40";
  SetScalar(kAddr3481H, sAdjustTemp, 0x55);
  for (const char* refused : {"12.8", "-12.9", "abc"}) {
    SCOPED_TRACE(refused);
    m_boxes.clear();
    kiv::setItemText(page, 2428, QString::fromUtf8(refused));
    ASSERT_TRUE(kiv::test::click(page, kCalibrate));
    EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("范围在12.7~-12.8")});
    EXPECT_EQ(Text(page, 2428), QStringLiteral("0"));
    EXPECT_EQ(Scalar(kAddr3481H, sAdjustTemp), 0x55u) << "nothing written";
  }
  const std::pair<const char*, uint32_t> written[] = {{"-12.8", 0x80}, {"12.7", 127}, {"-0.15", 0xFF}};
  for (const auto& [text, sent] : written) {
    SCOPED_TRACE(text);
    kiv::setItemText(page, 2428, QString::fromUtf8(text));
    ASSERT_TRUE(kiv::test::click(page, kCalibrate));
    EXPECT_EQ(Scalar(kAddr3481H, sAdjustTemp), sent);
  }
  EXPECT_EQ(LogCount(QStringLiteral("校准温度成功")), 3);
  ClosePage(page);
}

TEST_F(Temperature, ThermocouplePage3627CalibrationAndAmbientThroughItsRegisters) {
  auto* page = MakePage<CEightChannelAIPage>(0xF2950E60, kAddr3627);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
  ASSERT_TRUE(kiv::test::click(page, 2624));
  EXPECT_EQ(Text(page, 2625), QStringLiteral("25.0"));
  kiv::setItemText(page, 2626, QStringLiteral("-0.15"));
  ASSERT_TRUE(kiv::test::click(page, kCalibrate));
  EXPECT_EQ(int16_t(Scalar(kAddr3627, sCJC)), -1);
  kiv::setItemText(page, 2626, QStringLiteral("3276.8"));  // past 16 signed bits of tenths
  ASSERT_TRUE(kiv::test::click(page, kCalibrate));
  EXPECT_EQ(m_boxes.count(), 1);
  EXPECT_EQ(int16_t(Scalar(kAddr3627, sCJC)), -1) << "nothing written";
  ClosePage(page);
}

// A failed ambient read is a row and leaves no temperature on show, by either call.
TEST_F(Temperature, ThermocouplePagesShowNoAmbientWhenItsReadFails) {
  struct Case {
    uint32_t code;
    int address, button, display;
  };
  for (const Case& c : {Case{0x2481, kAddr3481H, 1208, 2429}, Case{0xF2950E60, kAddr3627, 2624, 2625}}) {
    SCOPED_TRACE(c.button);
    ClearLog();
    auto* page = MakePage<CEightChannelAIPage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    ASSERT_TRUE(kiv::test::click(page, c.button));
    EXPECT_EQ(Text(page, c.display), QStringLiteral("25.0"));
    SetSilent(c.address, true);
    ASSERT_TRUE(kiv::test::click(page, c.button));
    SetSilent(c.address, false);
    EXPECT_EQ(Text(page, c.display), QString());
    EXPECT_EQ(LogCount(QStringLiteral("读取环境温度失败")), 1);
    ClosePage(page);
  }
}

// A write the module refuses leaves the control and the page's value as the module keeps them.
TEST_F(Temperature, ThermocouplePagesPutRefusedWritesBack) {
  for (const TcMember& m : {kTcMembers[0], kTcMembers[1]}) {
    SCOPED_TRACE(m.model);
    auto* page = MakePage<CEightChannelAIPage>(m.code, m.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    const bool wasOn = Checked(page, 1263);
    const int row = kiv::comboSelection(kiv::comboItem(page, 1334));
    Refuse(m.address, true);
    ASSERT_TRUE(kiv::test::click(page, 1263));
    EXPECT_EQ(Checked(page, 1263), wasOn);
    EXPECT_EQ(page->Enabled(1), wasOn ? 1 : 0);
    ASSERT_TRUE(kiv::test::choose(page, 1334, row == 2 ? 3 : 2));
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1334)), row);
    Refuse(m.address, false);
    ClosePage(page);
  }
}

TEST_F(Temperature, ThermocouplePagesRefuseSafeTimesPastTheRegister) {
  for (const TcMember& m : {kTcMembers[0], kTcMembers[1]}) {
    SCOPED_TRACE(m.model);
    m_boxes.clear();
    auto* page = MakePage<CEightChannelAIPage>(m.code, m.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    SetScalar(m.address, sSafeTime, 30);
    for (const char* text : {"70000", "abc"}) {
      kiv::setItemText(page, 1283, QString::fromUtf8(text));
      ASSERT_TRUE(kiv::test::click(page, 1351));
    }
    EXPECT_EQ(m_boxes.messages(), QStringList(2, QStringLiteral("请输入0~65535范围内的整数")));
    EXPECT_EQ(Scalar(m.address, sSafeTime), 30u);
    kiv::setItemText(page, 1283, QStringLiteral("600"));
    ASSERT_TRUE(kiv::test::click(page, 1351));
    EXPECT_EQ(Scalar(m.address, sSafeTime), 600u);
    ClosePage(page);
  }
}

// The 3627's import writes the file's enables and ranges to the module: the page converts with what
// the module holds. A refused write leaves page and module as they were, with its box and row.
// A refused enable write has its box when it comes, before the range write.
TEST_F(Temperature, ThermocouplePage3481HImportBoxesTheRefusedEnablesBeforeTheRangeWrite) {
  auto* page = MakePage<CEightChannelAIPage>(0x2481, kAddr3481H);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
  const QString path = m_dir.filePath(QStringLiteral("QMR-3481H.ini"));
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, ec::eight_ids::kExport));
  const uint32_t fileRange = Value(kAddr3481H, bAiRange, 0);
  const uint32_t otherRange = fileRange == 112 ? 113 : 112;
  SetValue(kAddr3481H, bAiRange, 0, otherRange);
  WithModule(kAddr3481H, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(bAiEnable, 0), 2 * kMaxChannels));
    return 0;
  });
  // The range the module holds when the box comes up.
  QList<uint32_t> rangeAtBox;
  m_boxes.answerPath(path);
  kiv::DialogHandler previous;
  previous = kiv::setDialogHandler([&](const kiv::DialogRequest& r) {
    if (r.kind == kiv::DialogRequest::MessageBox) rangeAtBox << Value(kAddr3481H, bAiRange, 0);
    return previous(r);
  });
  ASSERT_TRUE(kiv::test::click(page, ec::eight_ids::kImport));
  kiv::setDialogHandler(previous);
  EXPECT_EQ(m_boxes.messages().last(), QStringLiteral("导入AI使能参数失败"));
  ASSERT_EQ(rangeAtBox.size(), 1);
  EXPECT_EQ(rangeAtBox[0], otherRange) << "the box came before the range write";
  EXPECT_EQ(Value(kAddr3481H, bAiRange, 0), fileRange) << "the import went on";
  EXPECT_EQ(LogCount(QStringLiteral("导入AI使能参数失败")), 1);
  ClosePage(page);
}

TEST_F(Temperature, ThermocouplePage3627ImportWritesTheModule) {
  auto* page = MakePage<CEightChannelAIPage>(0xF2950E60, kAddr3627);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
  const QString path = m_dir.filePath(QStringLiteral("QMR-3627.ini"));
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, 2627));  // every channel on K
  SetValue(kAddr3627, bAiRange, 0, 20);
  SetValue(kAddr3627, bAiEnable, 3, 0);
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, 2628));
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件成功")), 1);
  EXPECT_EQ(page->m_Ranges[0].ValueOr(-1), 17);
  EXPECT_EQ(kiv::comboItem(page, 1334)->currentText(), QStringLiteral("K型(0～1300℃)"));
  EXPECT_TRUE(Checked(page, 1265));
  EXPECT_EQ(Value(kAddr3627, bAiRange, 0), 17u) << "the module takes the file's range";
  EXPECT_EQ(Value(kAddr3627, bAiEnable, 3), 1u) << "and its enable";
  // Refused: nothing changes on the page, and no success row.
  SetValue(kAddr3627, bAiRange, 0, 20);
  WithModule(kAddr3627, [](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 4; });
  ClearLog();
  m_boxes.clear();
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, 2628));
  WithModule(kAddr3627, [](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 0; });
  EXPECT_EQ(m_boxes.messages(), (QStringList{"导入AI使能参数失败", "导入AI量程参数失败"}));
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件成功")), 0);
  EXPECT_EQ(LogCount(QStringLiteral("导入AI量程参数失败")), 1);
  EXPECT_EQ(page->m_Ranges[0].ValueOr(-1), 17) << "the page keeps what the module last took";
  ClosePage(page);
}

// A file of four channels sets the display formats of those four: a channel past them goes back to
// its range's unit, not a custom one the file does not give.
TEST_F(Temperature, ThermocouplePagesImportNoCustomUnitTheFileDoesNotSet) {
  for (const auto& [code, address] : {std::pair{0xF2950E60u, kAddr3627}, std::pair{0x2481u, kAddr3481H}}) {
    SCOPED_TRACE(address);
    auto* page = MakePage<CEightChannelAIPage>(code, address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    const QString path = m_dir.filePath(QStringLiteral("four.ini"));
    m_boxes.answerPath(path);
    ASSERT_TRUE(kiv::test::click(page, ec::ExportId(page->ModelRow().ids)));
    kiv::Profile(path).writeInt(page->m_strModel, QStringLiteral("AIChannelCount"), 4);
    SChannelFormat custom{.nFormat = 2, .nChannel = 8, .strUnit = QStringLiteral("kPa"), .dMax = 100, .dMin = 0};
    page->onMessage(WM_FORMAT_CHANGED, WPARAM(&custom), 0);
    m_boxes.answerPath(path);
    ASSERT_TRUE(kiv::test::click(page, ec::ImportId(page->ModelRow().ids)));
    for (int ch : {0, 5}) {
      SCOPED_TRACE(ch);
      EXPECT_EQ(page->m_nShowType[size_t(ch)], ec::kShowEngineering);
      EXPECT_EQ(page->m_strUnit[size_t(ch)], QStringLiteral("℃"));
      EXPECT_EQ(Text(page, page->ModelRow().ids.unitIds[size_t(ch)]), QStringLiteral("℃"));
    }
    QFile::remove(path);
    ClosePage(page);
  }
}

// What each page locks while acquiring: the 3481H's conversion mode with its settings, the 3627's
// display-format and restore buttons; the other page keeps them.
TEST_F(Temperature, ThermocouplePagesLockTheirOwnControlsWhileAcquiring) {
  struct Case {
    int address;
    uint32_t code;
    std::vector<int> locked, usable;
  };
  const Case cases[] = {{kAddr3481H, 0x2481, {1344, 1351, 1354}, {2196, 1357, 1208, kCalibrate}},
                        {kAddr3627, 0xF2950E60, {2196, 2629, 2627, 1351, 1262}, {2624, kCalibrate}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    auto* page = MakePage<CEightChannelAIPage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    for (int id : c.locked) EXPECT_TRUE(kiv::isItemEnabled(page, id)) << id;
    ASSERT_TRUE(kiv::test::click(page, kStart));
    for (int id : c.locked) EXPECT_FALSE(kiv::isItemEnabled(page, id)) << id;
    for (int id : c.usable) EXPECT_TRUE(kiv::isItemEnabled(page, id)) << id;
    ASSERT_TRUE(kiv::test::click(page, kStop));
    for (int id : c.locked) EXPECT_TRUE(kiv::isItemEnabled(page, id)) << id;
    ClosePage(page);
  }
}

// The 3627's unit statics follow the enables (the default display shows them all); a refused safe
// time puts the module's time back.
TEST_F(Temperature, ThermocouplePage3627UnitsFollowTheEnables) {
  SetValue(kAddr3627, bAiEnable, 3, 0);
  SetScalar(kAddr3627, sSafeTime, 30);
  auto* page = MakePage<CEightChannelAIPage>(0xF2950E60, kAddr3627);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
  EXPECT_EQ(Text(page, 2209), QStringLiteral("℃"));
  EXPECT_EQ(Text(page, 2212), QString()) << "a disabled channel shows no unit";
  ASSERT_TRUE(kiv::test::click(page, 1265));
  EXPECT_EQ(Text(page, 2212), QStringLiteral("℃")) << "switched on, its unit comes";
  ASSERT_TRUE(kiv::test::click(page, 1265));
  EXPECT_EQ(Text(page, 2212), QStringLiteral("℃")) << "one channel's notice shows its unit whatever the enable";
  ASSERT_TRUE(kiv::test::click(page, 2288));  // every range after AI0
  EXPECT_EQ(Text(page, 2212), QString()) << "a change of every channel empties a disabled one's unit";
  EXPECT_EQ(Text(page, 2209), QStringLiteral("℃"));
  // The page base's explanation of the watchdog on its safe-time edit; the QMR-3481H has none.
  EXPECT_EQ(kiv::item(page, 1283)->toolTip(), CBaseDlgClass::WatchdogToolText());
  ASSERT_TRUE(kiv::test::click(page, 2629));  // 恢复默认显示
  EXPECT_EQ(Text(page, 2212), QStringLiteral("℃")) << "the default display shows every channel's unit";
  EXPECT_EQ(Text(page, 2209), QStringLiteral("℃"));
  Refuse(kAddr3627, true);
  kiv::setItemText(page, 1283, QStringLiteral("600"));
  ASSERT_TRUE(kiv::test::click(page, 1351));
  Refuse(kAddr3627, false);
  EXPECT_EQ(LogCount(QStringLiteral("设置安全通信时间失败")), 1);
  EXPECT_EQ(Text(page, 1283), QStringLiteral("30")) << "the edit shows the module's time again";
  ClosePage(page);
}

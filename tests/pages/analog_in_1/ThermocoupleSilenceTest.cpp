// The thermocouple pages when their module falls silent: while acquiring no value is shown or
// recorded and the run of failures is one row; settings a silent start-up could not read are read
// at the next reading the module answers; a refused identity read stops no other start-up read.
#include "tests/pages/analog_in_1/ThermocoupleFixture.h"
#include "tests/support/RecorderFile.h"

using namespace tctest;

namespace {

int ShownValues(CThermocouplePage* page, int channels) {
  int n = 0;
  for (int c = 0; c < channels; ++c) n += kiv::itemText(page, tc::kValues[c]).isEmpty() ? 0 : 1;
  return n;
}

TEST_F(Thermocouple, WhileItsModuleIsSilentNoValueIsShownOrRecordedAndTheRunIsOneRow) {
  struct Case {
    const char* name;
    int address;
    uint32_t code;
    bool paced;
    int channels;
  };
  const Case cases[] = {{"timer QMR-3444", kFw614, 0x3444, false, 8},
                        {"paced QMR-3721", kPaced621, 0x3721, true, 8},
                        {"timer QMR-3374D", kSixD, 0x3374D, false, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CThermocouplePage* page = Open(c.address, c.code);
    ASSERT_NE(page, nullptr);
    page->show();
    kiv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("silent.csv"));
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    const auto reading = [&] { return c.paced ? Readings(page, 2) : Tick(page); };
    if (c.paced) {
      kiv::setItemText(page, tc::kInterval, QStringLiteral("20"));
      ASSERT_TRUE(kiv::test::click(page, tc::kStart));
    } else {
      StartManual(page);
    }
    ASSERT_TRUE(reading());
    ASSERT_TRUE(kiv::test::waitUntil([&] { return ShownValues(page, c.channels) == c.channels; }));
    ClearLog();
    SetSilent(c.address, true);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(reading());
    const qsizetype rows = kiv::test::RecordedLines(path).size();
    const QStringList onset = LogTexts();  // the first silent pass's failures
    ASSERT_FALSE(onset.isEmpty());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(reading());
    EXPECT_TRUE(kiv::test::waitUntil([&] { return ShownValues(page, c.channels) == 0; }))
        << kiv::itemText(page, tc::kValues[0]).toStdString();
    EXPECT_EQ(kiv::test::RecordedLines(path).size(), rows);
    EXPECT_EQ(LogTexts(), onset);
    SetSilent(c.address, false);
    EXPECT_TRUE(kiv::test::waitUntil([&] {
      if (!c.paced) Tick(page);
      return ShownValues(page, c.channels) == c.channels;
    }));
    ASSERT_GT(LogTexts().size(), onset.size());
    // The run's end: the module's return, or its row when the first pass back failed a read once more.
    const QString end = LogTexts()[onset.size()], texts = onset.join(QStringLiteral("；"));
    EXPECT_TRUE(end.startsWith(QStringLiteral("模块恢复正常应答（%1，连续").arg(texts)) ||
                end.startsWith(texts + QStringLiteral("（连续")))
        << LogTexts().join('|').toStdString();
    ASSERT_TRUE(kiv::test::click(page, tc::kStop));
    ClosePage(page);
  }
}

// The AD-enable pages opened on a silent module: their enables and safe time come with the first
// reading once the module answers.
TEST_F(Thermocouple, EnablesAndSafeTimeASilentStartUpLackedComeWithTheNextReading) {
  for (int address : {kSixC, kSixD}) {
    SCOPED_TRACE(address);
    SetSilent(address, true);
    CThermocouplePage* page = Open(address, address == kSixC ? 0x3374C : 0x3374D);
    ASSERT_NE(page, nullptr);
    page->show();
    EXPECT_EQ(kiv::isChecked(page, tc::kChecks[0]), kiv::BST_INDETERMINATE);
    EXPECT_TRUE(kiv::itemText(page, tc::kSafeTime).isEmpty());
    kiv::setItemText(page, tc::kInterval, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, tc::kStart));
    ASSERT_TRUE(Readings(page, 1));
    SetSilent(address, false);
    // A reading sent while the module was silent may still fail; the next ones bring the lacking
    // settings and then the values.
    const int back = page->ResultsShown();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return ShownValues(page, 6) > 0; }));
    EXPECT_LE(page->ResultsShown() - back, 3) << "within the reading in flight and two more";
    EXPECT_EQ(kiv::isChecked(page, tc::kChecks[1]), kiv::BST_CHECKED);
    EXPECT_FALSE(kiv::itemText(page, tc::kSafeTime).isEmpty());
    ASSERT_TRUE(kiv::test::click(page, tc::kStop));
    ClosePage(page);
  }
}

// The firmware the identity would give decides nothing when the identity read is refused: the
// factors and the calibration switch are asked for all the same.
TEST_F(Thermocouple, ARefusedIdentityStopsNoOtherStartUpRead) {
  WithModule(kFw614, [](sim::SimModule& m, sim::CallModule&) {
    m.faults.refuseFunction = 3;
    m.faults.refuseRegister = 0x2328;  // the identity block
    return 0;
  });
  SentFrames();
  CThermocouplePage* page = Open(kFw614);
  ASSERT_NE(page, nullptr);
  const std::vector<QByteArray> frames = SentFrames();
  for (int reg : {tc::kKBRegister, tc::kSecondaryCalRegister}) {
    const bool asked = std::any_of(frames.begin(), frames.end(), [&](const QByteArray& f) {
      return f.size() >= 4 && uint8_t(f[1]) == 3 && ((uint8_t(f[2]) << 8) | uint8_t(f[3])) == reg;
    });
    EXPECT_TRUE(asked) << reg;
  }
  EXPECT_EQ(LogCount(QStringLiteral("获取设备信息失败")), 1);
  EXPECT_EQ(LogCount(QStringLiteral("读取KB值失败")), 0);
  ClosePage(page);
}

}  // namespace

namespace {

// A cold-junction read that fails after one that answered: a row, and the edit no longer shows the
// earlier temperature as the module's.
TEST_F(Thermocouple, AFailedColdJunctionReadLeavesNoEarlierTemperature) {
  struct Case {
    int address;
    uint32_t code;
    STcColdJunctionIds ids;
  };
  const Case cases[] = {{kFw614, 0x3444, kModel3444.coldJunctionIds},   // the input register
                        {kPaced621, 0x3721, kModel3721.coldJunctionIds},  // the environment temperature
                        {kOneType, 0x3578, kModel3578F.coldJunctionIds}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CThermocouplePage* page = Open(c.address, c.code);
    ASSERT_NE(page, nullptr);
    ClearLog();
    ASSERT_TRUE(kiv::test::click(page, c.ids.read));
    EXPECT_FALSE(kiv::itemText(page, c.ids.temperature).isEmpty());
    SetSilent(c.address, true);
    ASSERT_TRUE(kiv::test::click(page, c.ids.read));
    SetSilent(c.address, false);
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("读取环境温度失败")});
    EXPECT_EQ(kiv::itemText(page, c.ids.temperature), QString());
    ClosePage(page);
  }
}

}  // namespace

namespace {

// A W module whose identity read was refused: the page does not know the variant that decides the
// cold junction's 40 ℃ offset, so the temperature it reads shows as not read, never 40 ℃ off;
// the read button asks who the module is again, and once it answers shows the temperature.
TEST_F(Thermocouple, AColdJunctionOfAnUnknownVariantIsNotShown) {
  struct Case {
    int address;
    uint32_t code;
    const char* shown;
  };
  for (const Case& c : {Case{kW612, 0x3444, "-41.5"}, Case{kPacedW620, 0x3721, "-1.5"}}) {
    SCOPED_TRACE(c.code);
    WithModule(c.address, [](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseFunction = 3;
      m.faults.refuseRegister = 0x2328;  // the identity block
      return 0;
    });
    CThermocouplePage* page = Open(c.address, c.code);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->IsW());
    ClearLog();
    ASSERT_TRUE(kiv::test::click(page, tc::kReadColdJunction));
    EXPECT_EQ(kiv::itemText(page, tc::kColdJunction), QString());
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("获取设备信息失败")});  // the temperature read answered
    WithModule(c.address, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseFunction = 0; });
    ASSERT_TRUE(kiv::test::click(page, tc::kReadColdJunction));
    EXPECT_TRUE(page->IsW());
    EXPECT_EQ(kiv::itemText(page, tc::kColdJunction), QString::fromUtf8(c.shown));
    EXPECT_TRUE(kiv::itemText(page, tc::kTitle).contains(QStringLiteral("W("))) << kiv::itemText(page, tc::kTitle).toStdString();
    ClosePage(page);
  }
}

}  // namespace

// The eight-thermocouple page of the extended series on its simulated module: the eight-channel
// template, readings and their texts, the copy button, the settings' refusals and the
// configuration file.
#include "pages/later_series/CQMRE3721N.h"
#include "tests/pages/later_series/LaterSeriesFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/FailWritesAt.h"

#include "core/DataUnit.h"
#include "pages/base/StoredValue.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <utility>

using namespace later;
namespace tc = kiv::tc_input;
using qmrmap::bAiBurnout;
using qmrmap::bAiRange;
using qmrmap::bAiEnable;
using qmrmap::sAiTransformMode;
using qmrmap::sSafeTime;
using qmrmap::sSampleRate;

namespace {

// Runs the page against a simulated module at address 40 and compares the page's controls, the
// values the module stores, and the frames, boxes and log rows produced on the way. Values meant
// for start-up go into the module first, because the page reads them while it opens, and Open
// waits until they are shown. Later steps act through the controls, while ModuleEnables and Value
// look at the module itself, so a control that changed without a write is noticed. Frames and
// boxes pile up, so they are emptied before a check that counts them.
constexpr uint32_t kCode = 0xF9FC9424;
constexpr int kAddress = 40;

class EightThermocouple : public LaterSeries {
 protected:
  // The module is added before the base set-up, which appends its own boards to the same list and
  // then goes on to ReadingPages::SetUp. The reference is not used after that, as appending could
  // move the entry.
  void SetUp() override {
    kiv::test::BusModule& module = m_modules.emplace_back();
    module.address = kAddress;
    module.code = kCode;
    module.extra = "Ambient=25";
    LaterSeries::SetUp();
  }
  // The && keeps the wait from touching a null page. A failed expectation does not end the test,
  // so callers check the returned pointer with ASSERT_NE before using it.
  CQMRE3721N* Open() {
    auto* page = MakePage<CQMRE3721N>(kCode, kAddress);
    EXPECT_TRUE(page && kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    return page;
  }
  // Back-to-back reads until one more reading was shown.
  void Acquire(CQMRE3721N* page) {
    page->show();
    // Counted before Start, so earlier readings do not satisfy the wait: with 3 shown it ends at
    // 4. The wait is an EXPECT so that a timeout still reaches the Stop click.
    const int from = page->ReadingsShown();
    kiv::setItemText(page, tc::kInterval, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, tc::kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() > from; }));
    ASSERT_TRUE(kiv::test::click(page, tc::kStop));
  }
  uint16_t ModuleEnables() {
    uint16_t mask = 0;
    for (int ch = 0; ch < 8; ++ch)
      if (Value(kAddress, bAiEnable, ch)) mask |= uint16_t(1u << ch);
    return mask;
  }
  void SetModuleEnables(uint16_t mask) {
    for (int ch = 0; ch < 8; ++ch) SetValue(kAddress, bAiEnable, ch, (mask >> ch) & 1);
  }
  // The attached object passes to the module and nothing here takes it off again, so call this
  // after the steps that need their writes accepted.
  void FailWrites(int reg) {
    WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(reg, 1));
      return 0;
    });
  }
  static bool Checked(QWidget* page, int id) { return kiv::isChecked(page, id) == kiv::BST_CHECKED; }
  QString Path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

  // Each test gets a new fixture and the directory is deleted with it, so one test cannot import a
  // file another exported.
  QTemporaryDir m_dir;
};

TEST_F(EightThermocouple, StartUpShowsTheEightChannelTemplateAndTheModulesSettings) {
  SetScalar(kAddress, sSafeTime, 75);
  // 0xF1 is 1111 0001: AI0 and AI4 to AI7 on, AI1 to AI3 off. Reading the bits in reverse order
  // would give 1000 1111 and fail.
  SetModuleEnables(0x00F1);
  SetValue(kAddress, bAiRange, 0, 18);  // T
  SetScalar(kAddress, sSampleRate, 4);
  CQMRE3721N* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::itemText(page, tc::kCaption), QStringLiteral("QMR-E3721N(8路热电偶输入)"));
  EXPECT_EQ(kiv::itemText(page, tc::kSafeTime), QStringLiteral("75"));
  for (int ch = 0; ch < 8; ++ch) {
    EXPECT_EQ(Checked(page, tc::kChecks[ch]), ((0xF1 >> ch) & 1) != 0) << ch;
    EXPECT_NE(kiv::item(page, tc::kValues[ch]), nullptr) << ch;
  }
  EXPECT_EQ(kiv::item(page, tc::kChecks[8]), nullptr);
  EXPECT_EQ(kiv::item(page, tc::kCopyEnableHigh), nullptr);
  EXPECT_EQ(kiv::item(page, tc::kCopyEnableAll)->property("kivToolText").toString(),
            QStringLiteral("通道采样使能状态向下复制(AI0~AI15)"));
  EXPECT_EQ(kiv::comboItem(page, tc::kRange)->currentText(), QStringLiteral("T型(-200～400℃)"));
  EXPECT_EQ(kiv::comboItem(page, tc::kRange)->count(), 8);
  EXPECT_EQ(kiv::comboItem(page, tc::kAdcRate)->currentText(), QStringLiteral("160 sps"));
  EXPECT_TRUE(Checked(page, tc::kReadBurnout));
  for (const QString& row : LogTexts()) EXPECT_FALSE(row.contains(QStringLiteral("失败"))) << row.toStdString();
}

TEST_F(EightThermocouple, ReadingsShowTemperaturesBurnOutMarksAndTheUnconvertibleRange) {
  struct Case {
    const char* name;
    int32_t range;
    int mode;
    uint16_t code;
    bool readBurnout;
    const char* shown;       // AI0
    const char* brokenShown;  // AI7, whose thermocouple is open
  };
  // For range 112, code 0 gives -40.0 and 65535 gives 1300.0, the two ends of its scale. The T
  // case fits a span of -200 to 400: -200 + 600 * 17421 / 65535 is about -40.5. In the last case
  // the decimals tell the marks apart, and the open thermocouple's 8888.88 wins over the range's
  // 8888.8.
  const Case cases[] = {
      {"K at full scale", 112, tc::kLinear, 65535, true, "1300.0", "8888.88"},
      {"direct tenths, negative (T)", 18, tc::kDirect, 17421, true, "-40.5", "8888.88"},
      {"break flags not read", 112, tc::kLinear, 0, false, "-40.0", "-40.0"},
      {"a range without a conversion", 17, tc::kLinear, 1000, true, "8888.8", "8888.88"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetValue(kAddress, bAiRange, 0, uint32_t(c.range));
    SetScalar(kAddress, sAiTransformMode, uint32_t(c.mode));
    // AI0 and AI7 hold the same code, so AI7's break flag is what makes their texts differ.
    HoldRaw(kAddress, 0, c.code);
    HoldRaw(kAddress, 7, c.code);
    SetValue(kAddress, bAiBurnout, 7, 1);
    // A new page for each case reads the range and mode just set, and its break-flag box starts
    // checked again, so the single click below turns it off.
    CQMRE3721N* page = Open();
    ASSERT_NE(page, nullptr);
    if (!c.readBurnout) {
      ASSERT_TRUE(kiv::test::click(page, tc::kReadBurnout));
    }
    Acquire(page);
    EXPECT_EQ(kiv::itemText(page, tc::kValues[0]), QString::fromUtf8(c.shown));
    EXPECT_EQ(kiv::itemText(page, tc::kValues[7]), QString::fromUtf8(c.brokenShown));
    ClosePage(page);
  }
  // The log is not cleared between cases, so this covers all four: a break or an unconvertible
  // range is shown as a value, not logged as a failed read.
  EXPECT_EQ(LogCount(QStringLiteral("数据读取失败!")), 0);
}

TEST_F(EightThermocouple, CopyingAI0sEnableWritesTheEightChannelsWord) {
  CQMRE3721N* page = Open();
  ASSERT_NE(page, nullptr);
  // Copying "off" first gives the second copy a known start, from which it has to turn all eight
  // channels on.
  kiv::setCheck(page, tc::kChecks[0], kiv::BST_UNCHECKED);
  ASSERT_TRUE(kiv::test::click(page, tc::kCopyEnableAll));
  EXPECT_EQ(ModuleEnables(), 0);
  for (int ch = 0; ch < 8; ++ch) EXPECT_FALSE(Checked(page, tc::kChecks[ch])) << ch;
  kiv::setCheck(page, tc::kChecks[0], kiv::BST_CHECKED);
  // Drops the frames of opening and of the first copy, which would otherwise be counted below.
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, tc::kCopyEnableAll));
  const std::vector<kiv::test::SentRequest> sent = SentRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].reg, tc::kEnableReg);
  EXPECT_EQ(ModuleEnables(), 0x00FF);
  for (int ch = 0; ch < 8; ++ch) EXPECT_TRUE(Checked(page, tc::kChecks[ch])) << ch;
}

// What the module stores is refused before it is written, or put back when the module refuses it.
TEST_F(EightThermocouple, RefusedSettingsWriteNothingOrPutTheControlBack) {
  CQMRE3721N* page = Open();
  ASSERT_NE(page, nullptr);
  // Changed after the page has opened, so a write of the value the page still shows would replace
  // 1234 and be seen.
  SetScalar(kAddress, sSafeTime, 1234);
  m_boxes.clear();
  SentFrames();
  kiv::setItemText(page, tc::kSafeTime, QStringLiteral("70000"));
  ASSERT_TRUE(kiv::test::click(page, tc::kSetSafeTime));
  EXPECT_EQ(m_boxes.messages(), QStringList{kiv::StoredRangeText(kiv::kOneRegister)});
  EXPECT_TRUE(SentFrames().empty());
  EXPECT_EQ(Scalar(kAddress, sSafeTime), 1234u);

  m_boxes.clear();
  // The limits are not symmetric: in tenths they are 127 and -128. 13 is over the upper one and is
  // pulled back to 12.7, while -12.8 is exactly the lower one and is taken without a box.
  ASSERT_TRUE(kiv::test::type(page, CTcInputPage::kCalibTempEdit, QStringLiteral("13")));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("范围在12.7~-12.8")});
  EXPECT_EQ(kiv::itemText(page, CTcInputPage::kCalibTempEdit), QStringLiteral("12.7"));
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::type(page, CTcInputPage::kCalibTempEdit, QStringLiteral("-12.8")));
  EXPECT_EQ(m_boxes.count(), 0);
  EXPECT_EQ(kiv::itemText(page, CTcInputPage::kCalibTempEdit), QStringLiteral("-12.8"));

  FailWrites(tc::kRangeReg);
  ASSERT_TRUE(kiv::test::choose(page, tc::kRange, 2));  // R
  // The combo, the page's own m_Range and the module's value are checked separately, since one
  // could go back without the others.
  EXPECT_EQ(kiv::comboItem(page, tc::kRange)->currentIndex(), 0);
  EXPECT_EQ(page->m_Range.ValueOr(-1), tc::kRangeK);
  EXPECT_EQ(Value(kAddress, bAiRange, 0), uint32_t(tc::kRangeK));
  EXPECT_EQ(LogCount(QStringLiteral("修改量程失败")), 1);
}

// The file's enables, AI7's range and the display types come back; the range and enables through
// the module's own writes, so readings stay on the range the module measures.
TEST_F(EightThermocouple, TheConfigurationFileRoundTripsThroughTheModule) {
  SetModuleEnables(0x00F0);
  SetValue(kAddress, bAiRange, 0, 20);  // R
  CQMRE3721N* page = Open();
  ASSERT_NE(page, nullptr);
  SChannelFormat raw{.nFormat = tc::kShowRaw, .nChannel = 6, .strUnit = {}, .dMax = 0, .dMin = 0};
  page->onMessage(WM_FORMAT_CHANGED, WPARAM(&raw), 0);
  const QString path = Path("QMR-E3721N.ini");
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, tc::kExport));
  EXPECT_EQ(LogCount(QStringLiteral("导出配置文件成功")), 1);
  const auto types = page->m_nShowType;
  ClosePage(page);

  // The module now differs from the file in both settings, AI0 to AI3 on and K in place of R, so
  // the values checked below must come from the import.
  SetModuleEnables(0x00FF);
  SetValue(kAddress, bAiRange, 0, 112);
  page = Open();
  ASSERT_NE(page, nullptr);
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, tc::kImport));
  kiv::test::processEvents();
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件成功")), 1);
  EXPECT_EQ(page->m_nShowType, types);
  EXPECT_EQ(page->m_Range.ValueOr(-1), 20);
  EXPECT_EQ(Value(kAddress, bAiRange, 0), 20u);
  EXPECT_EQ(ModuleEnables(), 0x00F0);
  EXPECT_EQ(kiv::comboItem(page, tc::kRange)->currentText(), QStringLiteral("R型(0～1700℃)"));
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Checked(page, tc::kChecks[ch]), ch >= 4) << ch;

  // A file without this model's section changes nothing.
  QFile other(Path("other.ini"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("[QMR-3622]\r\nAIChannelCount=16\r\n");
  other.close();
  SentFrames();
  m_boxes.answerPath(Path("other.ini"));
  ASSERT_TRUE(kiv::test::click(page, tc::kImport));
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件失败")), 1);
  EXPECT_TRUE(SentFrames().empty());
  EXPECT_EQ(page->m_Range.ValueOr(-1), 20);
}

// The file holds what peers read: the alarm and average fields 0 and the units of the channels
// without a custom scale empty. A custom-scale channel keeps its unit and limits, which the
// import takes back for it (empty ones would leave it a scale of 0 to 0).
TEST_F(EightThermocouple, TheConfigurationFileKeepsOnlyACustomChannelsUnitAndLimits) {
  SetValue(kAddress, bAiRange, 0, 20);  // R
  CQMRE3721N* page = Open();
  ASSERT_NE(page, nullptr);
  SChannelFormat custom{.nFormat = tc::kShowCustom, .nChannel = 2, .strUnit = {}, .dMax = 0, .dMin = 0};
  page->onMessage(WM_FORMAT_CHANGED, WPARAM(&custom), 0);
  // The message carried an empty unit and limits of 0, so the values to compare are taken from the
  // page. The asserts stop the test if there is no unit or span to keep, as the comparisons would
  // then prove little.
  const QString unit = page->m_strUnit[2];
  const float max = page->m_fRangeMax, min = page->m_fRangeMin;
  ASSERT_FALSE(unit.isEmpty());
  ASSERT_GT(max, min);
  const QString path = Path("QMR-E3721N.ini");
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, tc::kExport));
  ClosePage(page);

  const kiv::Profile ini(path);
  for (int ch : {0, 2}) {
    SCOPED_TRACE(ch);
    const QString s = QStringLiteral("AI%1").arg(ch);
    const bool kept = ch == 2;
    EXPECT_EQ(ini.getString(s, "Unit"), kept ? unit : QString());
    EXPECT_EQ(ini.getString(s, "MaxValue"), kept ? QString::number(double(max), 'f', 3) : QString());
    EXPECT_EQ(ini.getString(s, "MinValue"), kept ? QString::number(double(min), 'f', 3) : QString());
    // The default of -1 makes a missing key fail, where a default of 0 would pass for a written 0.
    for (const char* key : {"UpAlarmMode", "DownAlarmMode", "UpAlarmVal", "DownAlarmVal"})
      EXPECT_EQ(ini.getInt(s, QString::fromLatin1(key), -1), 0) << key;
  }

  page = Open();
  ASSERT_NE(page, nullptr);
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, tc::kImport));
  kiv::test::processEvents();
  EXPECT_EQ(page->m_nShowType[2], tc::kShowCustom);
  EXPECT_EQ(page->m_strUnit[2], unit);
  EXPECT_EQ((std::pair{page->m_fRangeMax, page->m_fRangeMin}), (std::pair{max, min}));
}

class EightThermocoupleDemo : public LaterSeries {
 protected:
  // Set in the constructor because gtest runs it before SetUp, where the base chooses between the
  // demo bus and its simulated boards.
  EightThermocoupleDemo() { m_demoBus = true; }
};

TEST_F(EightThermocoupleDemo, ThePageAcquiresFromTheDemoModuleAndIsSaved) {
  auto* page = MakePage<CQMRE3721N>(kCode, 136);
  ASSERT_NE(page, nullptr);
  page->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
  kiv::setItemText(page, tc::kInterval, QStringLiteral("200"));
  ASSERT_TRUE(kiv::test::click(page, tc::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 2; }));
  // The demo module's AI7 shows the open-thermocouple mark, so the picture saved next includes it.
  // It is taken before Stop, while the page is still acquiring.
  EXPECT_EQ(kiv::itemText(page, tc::kValues[7]), QStringLiteral("8888.88"));
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-E3721N.png"))));
  ASSERT_TRUE(kiv::test::click(page, tc::kStop));
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

}  // namespace

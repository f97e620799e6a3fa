// The eight-channel sampling pages with a channel panel on the simulator: the identity's caption
// and range table, value texts and CSV columns, the sample rate, the safe-time check, the channel
// controls locked while acquiring and the calibration dialog.
#include "tests/pages/temperature_weighing/TemperatureFixture.h"

#include "dialogs/analog/CDialogAIAMM.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/temperature_weighing/CQMR3908C1.h"
#include "pages/temperature_weighing/CSamplingAIPage.h"

#include <QComboBox>
#include <QElapsedTimer>

using namespace twtest;

namespace {

constexpr uint32_t kC1 = 0x359600BD, kHA = 0x2908, kHB = 0x1908, kHF = 0x35960381;
constexpr int kSampleRate = 1344;

struct SamplingMember {
  const char* name;
  uint32_t code;
  int address;
  const char* suffix;  // null: the row's
  const char* extra;
};
constexpr SamplingMember kMembers[] = {
    {"C1", kC1, 61, nullptr, ""},
    {"HA", kHA, 62, nullptr, ""},
    {"HB", kHB, 63, nullptr, "Firmware=0x606"},
    {"HF", kHF, 64, nullptr, ""},
    {"HB 0x605", kHB, 65, nullptr, "Firmware=0x605"},
    {"HB other suffix", kHB, 66, "HC", "Firmware=0x606"},
    {"HA other suffix", kHA, 67, "HX", ""},
    {"C1 without sample rate", kC1, 68, nullptr, "NoSampleRate=1"},
};
const SamplingMember& Member(const char* name) {
  for (const SamplingMember& m : kMembers)
    if (QString::fromUtf8(m.name) == QString::fromUtf8(name)) return m;
  return kMembers[0];
}

class Sampling : public Temperature {
 protected:
  void SetUp() override {
    for (const SamplingMember& m : kMembers)
      m_modules.push_back({.address = m.address, .code = m.code, .variant = m.suffix, .extra = m.extra});
    Temperature::SetUp();
  }
  COneTemplatePage* Open(const SamplingMember& m) {
    return OpenOneTemplate({m.name, m.code, nullptr, m.address});
  }
  // Starts at a short interval and waits for a good reading.
  bool Acquire(COneTemplatePage* page) {
    const int from = page->Readings();
    if (!StartOneTemplate(page)) return false;
    return kiv::test::waitUntil([&] { return page->Readings() > from; });
  }
  static QComboBox* RangeCombo(COneTemplatePage* page) {
    return kiv::comboItem(page->AIPanel(), CAIPanel::IDC_FIRST_RANGE);
  }
};

// Caption and range table by the module's suffix and firmware; the HA builds its panel whatever it
// reports, the HB keeps thirteen ranges and says so when the identity cannot be read.
TEST_F(Sampling, TheIdentityChoosesCaptionAndRangeTable) {
  struct Case {
    const char* member;
    bool silent;
    const char* caption;
    int ranges;
    const char* box;
  };
  const Case cases[] = {
      {"HB", false, "QMR-3908HB（8路模拟量采集）", 17, nullptr},
      {"HB 0x605", false, "QMR-3908HB（8路模拟量采集）", 13, nullptr},
      {"HB other suffix", false, "QMR-3908HB(8路模拟量采集)", 13, nullptr},
      {"HB", true, "QMR-3908HB(8路模拟量采集)", 13, "获取设备型号信息失败"},
      {"HA", false, "QMR-3908HA（8路模拟量采集）", 15, nullptr},
      {"HA other suffix", false, "QMR-3908HA(8路模拟量采集)", 15, nullptr},
      {"HF", false, "QMR-3908HF(8路模拟量采集)", 17, nullptr},
      {"C1", false, "QMR-3908C1(8路模拟量采集)", 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + (c.silent ? " silent" : ""));
    const SamplingMember& m = Member(c.member);
    SetSilent(m.address, c.silent);
    m_boxes.clear();
    COneTemplatePage* page = Open(m);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->AIPanel(), nullptr);
    EXPECT_EQ(Text(page, page->ModelRow().ids.caption), QString::fromUtf8(c.caption));
    EXPECT_EQ(RangeCombo(page)->count(), c.ranges);
    EXPECT_EQ(dynamic_cast<CDialogAIAMM*>(page->AIPanel()) != nullptr, m.code != kHA);
    if (c.box) {
      EXPECT_TRUE(m_boxes.messages().contains(QString::fromUtf8(c.box))) << m_boxes.messages().join('|').toStdString();
      // No range read: no unit, not even its brackets.
      for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Text(page->AIPanel(), CAIPanel::IDC_FIRST_UNIT + ch), QString()) << ch;
    } else {
      EXPECT_EQ(m_boxes.count(), 0) << m_boxes.messages().join('|').toStdString();
    }
    SetSilent(m.address, false);
    ClosePage(page);
  }
}

// A held code through the member's conversion and value format, and its CSV column: the C1 by its
// current table, the HB with four decimals on voltage ranges and three on current ones.
TEST_F(Sampling, ValuesAndColumnsFollowTheMembersTableAndFormat) {
  const HeldValue cases[] = {
      {"C1 0~1A", "C1", 0, 108, 65535, "1.0000", "AI0(A)"},
      {"C1 -3~3A", "C1", 3, 100, 0, "-3.0000", "AI3(A)"},
      {"HA 4~20mA", "HA", 1, 7, 65535, "20.000", "AI1(mA)"},
      {"HA -10~+10V", "HA", 2, 8, 49152, "5.000", "AI2(V)"},
      {"HB 0~20mA", "HB", 4, 77, 65535, "20.000", "AI4(mA)"},
      {"HB 0~5V", "HB", 5, 73, 65535, "5.0000", "AI5(V)"},
      {"HF 0~+2.5V", "HF", 6, 69, 65535, "2.5000", "AI6(V)"},
      {"HF -15~15V: code 21 of the second table", "HF", 7, 21, 65535, "15.0000", "AI7(V)"},
  };
  for (const HeldValue& c : cases) {
    SCOPED_TRACE(c.name);
    const SamplingMember& m = Member(c.member);
    ExpectHeldValue({m.name, m.code, nullptr, m.address}, c);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// The combo shows the module's rate and writes selection + 4; a module without the function leaves
// it disabled, and a refused write is logged with the combo back on the module's rate.
TEST_F(Sampling, SampleRateShowsAndWritesTheModulesCode) {
  for (const char* name : {"C1", "HB"}) {
    SCOPED_TRACE(name);
    const SamplingMember& m = Member(name);
    SetScalar(m.address, qmrmap::sSampleRate, 5);
    COneTemplatePage* page = Open(m);
    ASSERT_NE(page, nullptr);
    QComboBox* rate = kiv::comboItem(page, kSampleRate);
    ASSERT_NE(rate, nullptr);
    EXPECT_TRUE(rate->isEnabled());
    EXPECT_EQ(rate->currentText(), QStringLiteral("100Hz"));
    ASSERT_TRUE(kiv::test::choose(page, kSampleRate, 0));
    EXPECT_EQ(Scalar(m.address, qmrmap::sSampleRate), 4u);
    ASSERT_TRUE(kiv::test::choose(page, kSampleRate, 1));
    EXPECT_EQ(Scalar(m.address, qmrmap::sSampleRate), 5u);
    EXPECT_TRUE(LogTexts().isEmpty());
    SetSilent(m.address, true);
    ASSERT_TRUE(kiv::test::choose(page, kSampleRate, 0));
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("不支持设置采样率")});
    EXPECT_EQ(rate->currentText(), QStringLiteral("100Hz"));
    SetSilent(m.address, false);
    ClearLog();
    ClosePage(page);
  }
  for (const char* name : {"C1 without sample rate", "HA"}) {
    SCOPED_TRACE(name);
    COneTemplatePage* page = Open(Member(name));
    ASSERT_NE(page, nullptr);
    QComboBox* rate = kiv::comboItem(page, kSampleRate);
    EXPECT_TRUE(rate ? !rate->isEnabled() : Member(name).code == kHA);
    ClosePage(page);
  }
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("读取采样率失败")}) << "the module without it refuses the read";
}

// Opened on a silent module the rate is not read (a row, the combo off); the next Start asks again
// for it and shows the module's, which a refused write then goes back to.
TEST_F(Sampling, ASampleRateNotReadAtOpeningIsReadAgainAtStart) {
  for (const char* name : {"C1", "HB"}) {
    SCOPED_TRACE(name);
    const SamplingMember& m = Member(name);
    SetScalar(m.address, qmrmap::sSampleRate, 5);
    SetSilent(m.address, true);
    m_boxes.clear();
    auto* page = dynamic_cast<CSamplingAIPage*>(Open(m));
    ASSERT_NE(page, nullptr);
    QComboBox* rate = kiv::comboItem(page, kSampleRate);
    EXPECT_FALSE(rate->isEnabled());
    EXPECT_EQ(kiv::comboSelection(rate), -1);
    EXPECT_EQ(LogCount(QStringLiteral("读取采样率失败")), 1) << LogTexts().join('|').toStdString();
    SetSilent(m.address, false);
    ASSERT_TRUE(Acquire(page));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->SampleRateRead(); }));
    EXPECT_TRUE(rate->isEnabled());
    EXPECT_EQ(rate->currentText(), QStringLiteral("100Hz"));
    EXPECT_EQ(LogCount(QStringLiteral("读取采样率失败")), 1);
    // A refused write then puts the combo back on the rate that Start read.
    SetSilent(m.address, true);
    ASSERT_TRUE(kiv::test::choose(page, kSampleRate, 0));
    EXPECT_EQ(LogCount(QStringLiteral("不支持设置采样率")), 1);
    EXPECT_EQ(rate->currentText(), QStringLiteral("100Hz"));
    SetSilent(m.address, false);
    ClearLog();
    ClosePage(page);
  }
}

// The leading number is written (0 switches it off); a text that is no number or above one register
// is refused with the box, nothing sent. Success is logged on all but the HA.
TEST_F(Sampling, SafeTimeWritesTheLeadingNumberAndRefusesTheRest) {
  struct Case {
    const char* text;
    uint32_t sent;  // 999: not written
  };
  const Case cases[] = {{"0", 0}, {"65535", 65535}, {"12abc", 12}, {"abc", 999}, {"65536", 999}};
  for (const char* name : {"C1", "HA", "HB", "HF"}) {
    const SamplingMember& m = Member(name);
    COneTemplatePage* page = Open(m);
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + " " + c.text);
      SetScalar(m.address, qmrmap::sSafeTime, 999);
      ClearLog();
      m_boxes.clear();
      kiv::setItemText(page, page->ModelRow().ids.safeTime, QString::fromUtf8(c.text));
      ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.setSafeTime));
      EXPECT_EQ(Scalar(m.address, qmrmap::sSafeTime), c.sent);
      if (c.sent == 999) {
        EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
        EXPECT_TRUE(LogTexts().isEmpty());
      } else {
        EXPECT_EQ(m_boxes.count(), 0);
        EXPECT_EQ(LogTexts(), m.code == kHA ? QStringList{} : QStringList{QStringLiteral("设置安全通信时间成功!")});
      }
    }
    ClosePage(page);
  }
}

// While acquiring, every member locks the panel's enable boxes, range combos and both copy buttons,
// so the rows keep the columns of the header: a channel off at Start is in neither.
TEST_F(Sampling, ChannelControlsLockWhileAcquiringAndColumnsFollowTheChannelsOn) {
  for (const char* name : {"C1", "HA", "HB", "HF"}) {
    SCOPED_TRACE(name);
    const SamplingMember& m = Member(name);
    SetValue(m.address, qmrmap::bAiEnable, 2, 0);
    COneTemplatePage* page = Open(m);
    ASSERT_NE(page, nullptr);
    CAIPanel* panel = page->AIPanel();
    const QString path = Record(page);
    ASSERT_TRUE(Acquire(page));
    for (int id : {CAIPanel::IDC_FIRST_CHECK, CAIPanel::IDC_FIRST_CHECK + 7, CAIPanel::IDC_FIRST_RANGE,
                   CAIPanel::IDC_RANGE_LIKE_AI0, CAIPanel::IDC_ENABLE_ALL})
      EXPECT_FALSE(kiv::isItemEnabled(panel, id)) << id;
    ASSERT_TRUE(kiv::test::waitUntil([&] { return FileLines(path).size() >= 3; }));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    for (int id : {CAIPanel::IDC_FIRST_CHECK, CAIPanel::IDC_FIRST_RANGE, CAIPanel::IDC_ENABLE_ALL})
      EXPECT_TRUE(kiv::isItemEnabled(panel, id)) << id;
    const QStringList header = CsvLineFields(FileLines(path)[0]);
    EXPECT_EQ(header.size(), 8);  // the time and seven channels
    EXPECT_FALSE(header.join('|').contains(QStringLiteral("AI2(")));
    EXPECT_EQ(CsvLineFields(FileLines(path)[2]).size(), header.size());
    ClosePage(page);
  }
}

// "数据校准" ends acquisition and opens the calibration dialog; a second press replaces it.
TEST_F(Sampling, CalibrationEndsAcquisitionAndKeepsOneDialog) {
  auto* page = dynamic_cast<CQMR3908C1*>(Open(Member("C1")));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Acquire(page));
  ASSERT_TRUE(kiv::test::click(page, CQMR3908C1::IDC_CALIBRATE));
  EXPECT_FALSE(page->IsRunning());
  EXPECT_TRUE(kiv::isItemEnabled(page, page->ModelRow().ids.start));
  QPointer<CCalibratel_AI> first = page->Calibration();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  QComboBox* ranges = kiv::comboItem(first, CCalibratel_AI::IDC_RANGE);
  ASSERT_NE(ranges, nullptr);
  EXPECT_EQ(ranges->count(), 4);
  EXPECT_EQ(ranges->itemText(3), QStringLiteral("-3 ～ 3A"));
  ASSERT_TRUE(kiv::test::click(page, CQMR3908C1::IDC_CALIBRATE));
  EXPECT_TRUE(first.isNull());
  EXPECT_NE(page->Calibration(), nullptr);
  EXPECT_EQ(page->findChildren<CCalibratel_AI*>().size(), 1);
  ClosePage(page);
}

// A calibration step of every channel still running when the page goes ends paced: each
// channel's frame and row, 200 ms apart, then the step's last row, before the page is gone.
TEST_F(Sampling, ClosingThePageLetsACalibrationStepEndPaced) {
  auto* page = dynamic_cast<CQMR3908C1*>(Open(Member("C1")));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, CQMR3908C1::IDC_CALIBRATE));
  CCalibratel_AI* dlg = page->Calibration();
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(kiv::test::click(dlg, CCalibratel_AI::IDC_ENTER_CALIBRATION));
  ASSERT_TRUE(kiv::isItemEnabled(dlg, CCalibratel_AI::IDC_SET_RANGE)) << LogTexts().join('|').toStdString();
  ASSERT_TRUE(kiv::test::choose(dlg, CCalibratel_AI::IDC_CHANNEL, 8));  // "All"
  ASSERT_TRUE(kiv::test::click(dlg, CCalibratel_AI::IDC_SET_CHANNEL));
  ClearLog();
  QElapsedTimer since;
  since.start();
  ASSERT_TRUE(kiv::test::click(dlg, CCalibratel_AI::IDC_SET_RANGE));
  ClosePage(page);
  EXPECT_GE(since.elapsed(), 7 * CCalibratel_AI::kPaceMs) << "the pauses between the channels were kept";
  const QStringList log = LogTexts();
  EXPECT_EQ(log.filter(QStringLiteral("成功设置通道")).size(), 8) << log.join('|').toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("**退出设置量程功能，请继续其它操作**"))) << log.join('|').toStdString();
}

class SamplingDemoBus : public Temperature {
 protected:
  SamplingDemoBus() { m_demoBus = true; }
};

TEST_F(SamplingDemoBus, EveryPageAcquiresFromItsModuleAndIsSaved) {
  const VariantMember pages[] = {{"QMR-3908C1", kC1, nullptr, 29},
                                 {"QMR-3908HA", kHA, nullptr, 30},
                                 {"QMR-3908HB", kHB, nullptr, 31},
                                 {"QMR-3908HF", kHF, nullptr, 32}};
  for (const VariantMember& m : pages) {
    SCOPED_TRACE(m.model);
    COneTemplatePage* page = OpenOneTemplate(m);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->WaveForm()->m_strModelText, QString::fromUtf8(m.model));
    EXPECT_LE(page->sizeHint().width(), 960);  // the 1280x800 host with its scroll bar, and a margin
    kiv::setItemText(page, page->ModelRow().ids.interval, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->Displays() >= 3; }));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m.model))));
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace

// The eight-channel one-template input pages on the simulator: the variant by the model suffix,
// value texts and CSV columns by the variant's table and conversion, and the safe-time check.
#include "tests/pages/temperature_weighing/TemperatureFixture.h"

#include "dialogs/analog/CDialogAIAMM.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/temperature_weighing/VariantAIModels.h"

using namespace twtest;

namespace {

const VariantMember& Variant(const char* model) {
  for (const VariantMember& m : kVariantMembers)
    if (QString::fromUtf8(m.model) == QString::fromUtf8(model)) return m;
  return kVariantMembers[0];
}

// Model text (waveform, recorder file, log), caption, panel and range table by the suffix.
TEST_F(Temperature, TheSuffixChoosesTheVariantsTextPanelAndRanges) {
  struct Case {
    const char* member;
    const char* model;
    const char* caption;
    bool averaging;
    int ranges;
    const char* firstRange;
  };
  const Case cases[] = {
      {"QMR-3769", "QMR-3769", "QMR-3769（8路模拟量采集）", false, 12, "-5 ～ +5V"},
      {"QMR-3769Y", "QMR-3769Y", "QMR-3769Y（8路模拟量采集）", true, 11, "-10 ～ +10V"},
      {"QMR-3769N", "QMR-3769", "QMR-3769（8路模拟量采集）", false, 12, "-5 ～ +5V"},  // no such variant
      {"QMR-3769-1", "QMR-3769-1", "QMR-3769-1(8路模拟量采集)", false, 1, "0 ～ 200mA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const VariantMember& m = Variant(c.member);
    COneTemplatePage* page = OpenOneTemplate(m);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(&page->ModelRow(), m.code == 0x37691 ? &kModel3769_1 : &kModel3769);
    EXPECT_EQ(Text(page, page->ModelRow().ids.caption), QString::fromUtf8(c.caption));
    EXPECT_EQ(dynamic_cast<CDialogAIAMM*>(page->AIPanel()) != nullptr, c.averaging);
    QComboBox* range = kiv::comboItem(page->AIPanel(), CAIPanel::IDC_FIRST_RANGE);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->count(), c.ranges);
    EXPECT_EQ(range->itemText(0), QString::fromUtf8(c.firstRange));
    EXPECT_EQ(page->WaveForm()->m_strModelText, QString::fromUtf8(c.model));
    EXPECT_TRUE(page->Recorder()->GetPath(CSaveFile::kSingle).contains(QString::fromUtf8(c.model)));
    // The log names the variant too.
    SetSilent(m.address, true);
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.setSafeTime));
    EXPECT_EQ(LogModel(QStringLiteral("设置安全通信时间失败")), QString::fromUtf8(c.model));
    SetSilent(m.address, false);
    ClearLog();
    ClosePage(page);
  }
  // An identity that cannot be read gives the plain variant.
  const VariantMember& y = Variant("QMR-3769Y");
  SetSilent(y.address, true);
  COneTemplatePage* page = OpenOneTemplate(y);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, page->ModelRow().ids.caption), QStringLiteral("QMR-3769（8路模拟量采集）"));
  EXPECT_EQ(dynamic_cast<CDialogAIAMM*>(page->AIPanel()), nullptr);
  ClosePage(page);
}

// A held code through the variant's conversion and format; the CSV column of the channel names its
// unit and, on the QMR-3769, the range text (empty for a code of no table row).
TEST_F(Temperature, ValuesAndColumnsFollowTheVariantsTableAndConversion) {
  const HeldValue cases[] = {
      {"plain 1~5V", "QMR-3769", 3, 130, 65535, "5.000", "AI3(V)(1 ～ 5V)"},
      {"plain code in no table row", "QMR-3769", 4, 15, 65535, "2.500", "AI4(V)()"},
      // Code 21 of the main table, as every page reads it: a temperature, not the second table's volts.
      {"plain code 21", "QMR-3769", 5, 21, 65535, "1768.000", "AI5(℃)()"},
      // -10~+10 V in the second table: 5 V, not the 2.5 V of the main table's code 8.
      {"Y -10~+10V", "QMR-3769Y", 0, 8, 49152, "5.000", "AI0(V)(-10 ～ +10V)"},
      {"Y 4~20mA", "QMR-3769Y", 1, 7, 65535, "20.000", "AI1(mA)(4 ～ 20mA)"},
      {"3769-1 0~200mA", "QMR-3769-1", 2, 115, 32768, "100.0", "AI2(mA)"},
  };
  for (const HeldValue& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectHeldValue(Variant(c.member), c);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// The leading number of the text is written; a text that is no number or above one register is
// refused with the box naming the module's range, and nothing is sent.
TEST_F(Temperature, SafeTimeWritesTheLeadingNumberAndRefusesTheRest) {
  struct Case {
    const char* text;
    uint32_t sent;  // 999: not written
  };
  const Case cases[] = {{"12abc", 12}, {"", 999}, {"70000", 999}, {"x5", 999}};
  for (const char* member : {"QMR-3769", "QMR-3769-1"}) {
    const VariantMember& m = Variant(member);
    COneTemplatePage* page = OpenOneTemplate(m);
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(member) + " " + c.text);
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
        EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置安全通信时间成功!")});
      }
    }
    ClosePage(page);
  }
}

class VariantDemoBus : public Temperature {
 protected:
  VariantDemoBus() { m_demoBus = true; }
};

TEST_F(VariantDemoBus, EveryPageAcquiresFromItsModuleAndIsSaved) {
  const VariantMember pages[] = {{"QMR-3769", 0x3769, nullptr, 94}, {"QMR-3769Y", 0x3769, nullptr, 95},
                                 {"QMR-3769-1", 0x37691, nullptr, 96}};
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

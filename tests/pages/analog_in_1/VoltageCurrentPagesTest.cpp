// The four- and eight-channel voltage and current pages (rows of the configurable page): variants
// and their conversion, enables read from the module or kept on the page, and the import.
#include "tests/pages/analog_in_1/EightChannelFixture.h"

#include "core/DataUnit.h"
#include "pages/family_bases/AIModuleConfig.h"
#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"
#include "tests/support/FailWritesAt.h"

#include <QComboBox>
#include <QFile>

using namespace eighttest;
using namespace kiv::analog_in_1;

namespace {

// The module code picks the page: 0x3639 opens the four-channel one and 0x2639 the eight-channel
// one. The BH and AH variants share these codes, so a code alone does not tell the model.
constexpr uint32_t kCode3639 = 0x3639, kCode3639P = 0x2639;
namespace vc {
constexpr int k3639 = 1, kBH = 2, kAH = 3, kP = 4, kPBH = 5;
}
// Each is channel 0's control in a run of consecutive ids: channel 1's unit, for example, is
// kFirstUnit + 1 = 1591.
constexpr int kFirstValue = 1133, kFirstUnit = 1590;

class VoltageCurrentPages : public EightChannel {
 protected:
  // The creators and the five modules must be in place before SimulatedPort::SetUp runs, since the
  // simulated bus is set up there.
  void SetUp() override {
    m_creators = PageCreators();
    m_modules = {{vc::k3639, kCode3639}, {vc::kBH, kCode3639, "BH"},     {vc::kAH, kCode3639, "AH"},
                 {vc::kP, kCode3639P},   {vc::kPBH, kCode3639P, "BH"}};
    SimulatedPort::SetUp();
  }
  static bool Enabled(QWidget* page, int id) { return kiv::isItemEnabled(page, id); }
  // Sets the simulated module directly, not through a page, so call it before Open for the page to
  // find these codes when it reads its ranges. It fills eight channels on a four-channel module
  // too.
  void SetRanges(int address, uint32_t code) {
    for (int ch = 0; ch < kEightChannels; ++ch) SetValue(address, qmrmap::bAiRange, ch, code);
  }
};

// Each row presets channel 0's range and raw code, opens a page of its own and acquires once, so a
// row depends on nothing the previous page kept.
TEST_F(VoltageCurrentPages, VariantsScaleTheirCodes) {
  struct Case {
    const char* name;
    uint32_t code;
    int address;
    uint32_t range;
    double raw;
    const char* text;
    const char* model;
    int rawMax;  // the waveform's raw axis
  };
  // The same range 9 reaches 10.000 at raw 4095 on the BH modules and at 65535 on the others, so a
  // wrong divisor for a variant shows at once. Raw 0 checks the lower end: -5.000 for code 8 and
  // 4.000 for code 12. The BH module behind the P code is still named QMR-3639BH, without the P.
  const Case cases[] = {
      {"BH full scale", kCode3639, vc::kBH, 9, 4095, "10.000", "QMR-3639BH", 4095},
      {"plain full scale", kCode3639, vc::k3639, 9, 65535, "10.000", "QMR-3639", 65535},
      {"AH full scale", kCode3639, vc::kAH, 9, 65535, "10.000", "QMR-3639AH", 65535},
      {"P-page BH", kCode3639P, vc::kPBH, 9, 4095, "10.000", "QMR-3639BH", 4095},
      {"P plain", kCode3639P, vc::kP, 9, 65535, "10.000", "QMR-3639P", 65535},
      {"-5..5 V at 0", kCode3639, vc::k3639, 8, 0, "-5.000", "QMR-3639", 65535},
      {"4..20 mA at 0", kCode3639P, vc::kP, 12, 0, "4.000", "QMR-3639P", 65535},
      {"outside the list", kCode3639, vc::k3639, 15, 30000, "", "QMR-3639", 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetValue(c.address, qmrmap::bAiRange, 0, c.range);
    HoldRaw(c.address, c.raw);
    auto* page = Open(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_strModel, QString::fromUtf8(c.model));
    EXPECT_EQ(page->WaveForm()->m_nRawMax, c.rawMax);
    Acquire(page);
    EXPECT_EQ(Text(page, kFirstValue), QString::fromUtf8(c.text));
    // Only the row with code 15 gets here: with no known range the value must be 0 as well as the
    // text empty, not 30000 scaled by some other range.
    if (!*c.text) {
      EXPECT_EQ(page->m_fValues[0], 0.0f);
    }
    ClosePage(page);
  }
}

TEST_F(VoltageCurrentPages, TheFourChannelPageWritesEnablesAndRangesAndPutsRefusalsBack) {
  SetRanges(vc::k3639, 9);
  auto* page = Open(kCode3639, vc::k3639);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, eight_ids::kCaption), QStringLiteral("QMR-3639(4路模拟量输入)"));
  EXPECT_EQ(kiv::comboItem(page, eight_ids::kFirstRange)->count(), 7);
  EXPECT_EQ(kiv::item(page, eight_ids::kFirstRange + 4), nullptr);  // four channels
  // The box starts checked, so this click switches AI2 off. The write reaches the module, and
  // AI2's column drops out of the CSV header.
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 2));
  EXPECT_EQ(Value(vc::k3639, qmrmap::bAiEnable, 2), 0u);
  EXPECT_EQ(page->CsvHeader(), Fields({"Time", "AI0(V)", "AI1(V)", "AI3(V)"}));
  // The list index is not the range code: entry 6, the last of seven, writes code 12.
  ASSERT_TRUE(kiv::test::choose(page, eight_ids::kFirstRange + 1, 6));  // 4..20 mA
  EXPECT_EQ(Value(vc::k3639, qmrmap::bAiRange, 1), 12u);
  EXPECT_EQ(Text(page, kFirstUnit + 1), QStringLiteral("mA"));
  // From here on the module refuses. Each control must fall back to what the module still holds:
  // AI2 unchecked, and channel 1 on entry 6 rather than the newly chosen 0.
  Refuse(vc::k3639, true);
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 2));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("AI2修改使能状态失败"));
  EXPECT_FALSE(Checked(page, eight_ids::kFirstEnable + 2));
  ASSERT_TRUE(kiv::test::choose(page, eight_ids::kFirstRange + 1, 0));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("修改量程失败"));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, eight_ids::kFirstRange + 1)), 6);
  // 2288 copies a range to all channels and 2289 does so for the enable, so their failure rows
  // name the whole span AI0~AI3 and not one channel.
  ASSERT_TRUE(kiv::test::click(page, 2288));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("AI0~AI3修改AI量程失败"));
  ASSERT_TRUE(kiv::test::click(page, 2289));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("AI0~AI3修改使能状态失败"));
}

TEST_F(VoltageCurrentPages, UnreadableEnablesLeaveEveryChannelOnAndLocked) {
  WithModule(vc::k3639, [](sim::SimModule& m, sim::CallModule&) {
    // Only reads of the enable block fail. The range reads still succeed, which is why no message
    // box is expected below.
    m.attach(std::make_unique<kiv::test::FailReadsAt>(qmrmap::blockAddr(qmrmap::bAiEnable, 0), 2 * qmrmap::kMaxChannels));
    return 0;
  });
  // Channel 1 is off in the module, yet the page must report it as enabled, which shows that the
  // fallback does not depend on the stored value.
  SetValue(vc::k3639, qmrmap::bAiEnable, 1, 0);
  auto* page = Open(kCode3639, vc::k3639);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(m_boxes.count(), 0);  // the ranges were read
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(page->Enabled(ch), 1) << ch;
    EXPECT_EQ(kiv::isChecked(page, eight_ids::kFirstEnable + ch), kiv::BST_INDETERMINATE) << ch;
    EXPECT_FALSE(Enabled(page, eight_ids::kFirstEnable + ch)) << ch;
  }
  EXPECT_FALSE(Enabled(page, 2289));
  // Finishing an acquisition unlocks the start button and the ranges. That unlocking must not also
  // free the enables, whose state is still unknown.
  Acquire(page);
  EXPECT_TRUE(Enabled(page, page->ModelRow().ids.start));
  EXPECT_TRUE(Enabled(page, eight_ids::kFirstRange));
  EXPECT_FALSE(Enabled(page, eight_ids::kFirstEnable));
  EXPECT_FALSE(Enabled(page, 2289));
}

// Channel 4 is off in the module but checked on the page. After everything is switched off on the
// page, the module still holds 0 for channel 4 and 1 for the others, so no enable was written in
// either direction.
TEST_F(VoltageCurrentPages, TheEightChannelPageKeepsEnablesToItself) {
  SetValue(vc::kP, qmrmap::bAiEnable, 4, 0);
  auto* page = Open(kCode3639P, vc::kP);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(Checked(page, eight_ids::kFirstEnable + 4));  // not read from the module
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 1));
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable));
  ASSERT_TRUE(kiv::test::click(page, 2289));  // AI0 (off) to all
  for (int ch = 0; ch < kEightChannels; ++ch) {
    EXPECT_EQ(page->Enabled(ch), 0) << ch;
    EXPECT_EQ(Value(vc::kP, qmrmap::bAiEnable, ch), ch == 4 ? 0u : 1u) << ch;
  }
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("使能")).isEmpty());
}

TEST_F(VoltageCurrentPages, ImportWithRefusedRangesStillAppliesEnablesAndFormats) {
  SetRanges(vc::k3639, 9);
  auto* page = Open(kCode3639, vc::k3639);
  ASSERT_NE(page, nullptr);
  SAIModuleConfig cfg;
  cfg.strModel = QStringLiteral("QMR-3639");
  cfg.nChannelCount = 4;
  // The file differs from the page in three ways, each checked separately: channel 3 off, range 13
  // in place of 9, and channel 1 shown raw.
  for (int ch = 0; ch < 4; ++ch) {
    cfg.byEnable[ch] = ch != 3;
    cfg.nRange[ch] = 13;
  }
  cfg.nShowType[1] = kShowRaw;
  const QString path = m_dir.filePath(QStringLiteral("QMR-3639.ini"));
  ASSERT_EQ(WriteAIModuleConfigIni(path, cfg), 1);
  // Attached after the page has opened, and for range writes only, so the enable writes of the
  // same import still go through.
  WithModule(vc::k3639, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(qmrmap::blockAddr(qmrmap::bAiRange, 0), 2 * qmrmap::kMaxChannels));
    return 0;
  });
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kImport));
  // The refusal has its box and its log row; the import is not told as done.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return LogTexts().contains(QStringLiteral("导入AI量程参数失败")); }));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("导入AI量程参数失败")});
  EXPECT_FALSE(LogTexts().contains(QStringLiteral("导入配置文件完成")));
  // The refused ranges do not stop the rest: channel 3's enable reaches the module, while channel
  // 0 keeps code 9. Channel 1 loses its unit text because raw codes have none.
  EXPECT_EQ(Value(vc::k3639, qmrmap::bAiEnable, 3), 0u);
  EXPECT_FALSE(Checked(page, eight_ids::kFirstEnable + 3));
  EXPECT_EQ(Value(vc::k3639, qmrmap::bAiRange, 0), 9u);
  EXPECT_EQ(page->m_nShowType[1], kShowRaw);
  EXPECT_EQ(Text(page, kFirstUnit + 1), QString());
  // Export names the variant and logs its own text.
  const QString out = m_dir.filePath(QStringLiteral("out.ini"));
  m_boxes.answerPath(out);
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kExport));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导出配置文件完成"));
  EXPECT_TRUE(QFile::exists(out));
}

// Derives from EightChannel and not from VoltageCurrentPages, whose SetUp would list the five
// simulated modules.
class VoltageCurrentDemoBus : public EightChannel {
 protected:
  // Set in the constructor because googletest runs it before SetUp, where the choice of bus is
  // made.
  VoltageCurrentDemoBus() { m_demoBus = true; }
};

TEST_F(VoltageCurrentDemoBus, TheBHPageAcquiresFromItsModuleAndIsSaved) {
  auto* page = Open(kCode3639, 215);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->m_strModel, QStringLiteral("QMR-3639BH"));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, eight_ids::kFirstRange + 1)), 6);  // 4..20 mA
  AcquireAndSave(page, QStringLiteral("QMR-3639BH"));
  // Any reading will do here; the exact conversions are checked against held raw codes in
  // VariantsScaleTheirCodes.
  EXPECT_FALSE(Text(page, kFirstValue).trimmed().isEmpty());
  EXPECT_EQ(LogCount(QStringLiteral("AI数据读取失败!")), 0) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace
